// The default device source: game controllers through SDL2's game-controller layer,
// mapped onto the console pad (Black and White on the right and left shoulders), and
// the debug keyboard from SDL's key events once the video subsystem (a window) exists.
// With a window and no controller in port 0, the window's keyboard and mouse are the pad
// in port 0 (KeyboardPad.h); a controller plugged into port 0 takes it over.
// Controllers are found by comparing SDL's device list with the ports every poll, so
// nothing depends on who else drains SDL's event queue.
#include <SDL2/SDL.h>

#include <cstring>

#include "platform/input/InputDevices.h"
#include "platform/input/KeyboardPad.h"

namespace plat {

namespace {

// SDL limits one rumble request to this long; the source renews a running rumble
// before it runs out, since the console's motors keep their speed until told otherwise.
constexpr Uint32 kRumbleRequestMs = 0xFFFF;
constexpr Uint32 kRumbleRenewMs = 30000;

struct SdlPort {
    SDL_JoystickID instance = -1;  // -1: no controller in the port
    SDL_GameController* controller = nullptr;
    bool open = false;             // opened by the caller
    PadState last;
    Uint16 rumbleLeft = 0;
    Uint16 rumbleRight = 0;
    Uint32 rumbleTick = 0;
};

std::int16_t NegateAxis(Sint16 value) {
    // SDL's sticks point down for positive Y; the pad points up. -(-32768) does not fit.
    return static_cast<std::int16_t>(value == -32768 ? 32767 : -value);
}

std::uint8_t TriggerByte(Sint16 value) { return static_cast<std::uint8_t>(value <= 0 ? 0 : value >> 7); }

std::uint8_t ButtonByte(SDL_GameController* controller, SDL_GameControllerButton button) {
    return SDL_GameControllerGetButton(controller, button) ? 255 : 0;
}

// The pad key of a scan code (the key's place, whatever the layout says on it); Count for
// a key the pad does not read.
PadKey PadKeyOf(SDL_Scancode code) {
    static const struct {
        SDL_Scancode code;
        PadKey key;
    } kKeys[] = {
        {SDL_SCANCODE_W, PadKey::W},          {SDL_SCANCODE_A, PadKey::A},          {SDL_SCANCODE_S, PadKey::S},
        {SDL_SCANCODE_D, PadKey::D},          {SDL_SCANCODE_LSHIFT, PadKey::Shift}, {SDL_SCANCODE_RSHIFT, PadKey::Shift},
        {SDL_SCANCODE_LCTRL, PadKey::Ctrl},   {SDL_SCANCODE_RCTRL, PadKey::Ctrl},   {SDL_SCANCODE_UP, PadKey::Up},
        {SDL_SCANCODE_DOWN, PadKey::Down},    {SDL_SCANCODE_LEFT, PadKey::Left},    {SDL_SCANCODE_RIGHT, PadKey::Right},
        {SDL_SCANCODE_SPACE, PadKey::Space},  {SDL_SCANCODE_C, PadKey::C},          {SDL_SCANCODE_Q, PadKey::Q},
        {SDL_SCANCODE_E, PadKey::E},          {SDL_SCANCODE_F, PadKey::F},          {SDL_SCANCODE_R, PadKey::R},
        {SDL_SCANCODE_1, PadKey::One},        {SDL_SCANCODE_N, PadKey::N},          {SDL_SCANCODE_G, PadKey::G},
        {SDL_SCANCODE_Z, PadKey::Z},          {SDL_SCANCODE_H, PadKey::H},          {SDL_SCANCODE_ESCAPE, PadKey::Escape},
        {SDL_SCANCODE_TAB, PadKey::Tab},      {SDL_SCANCODE_O, PadKey::O},
    };
    for (const auto& k : kKeys)
        if (k.code == code) return k.key;
    return PadKey::Count;
}

SDL_Scancode ScancodeOf(PadKey key) {
    for (int code = 0; code < SDL_NUM_SCANCODES; ++code)
        if (PadKeyOf(static_cast<SDL_Scancode>(code)) == key) return static_cast<SDL_Scancode>(code);
    return SDL_SCANCODE_UNKNOWN;
}

SDL_Window* gInputWindow = nullptr;

class SdlSource final : public InputDeviceSource {
public:
    ~SdlSource() override { Shutdown(); }

    bool Initialize() override {
        if (mStarted) return true;
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
        // The ports are polled; SDL's own controller events would only pile up.
        SDL_GameControllerEventState(SDL_IGNORE);
        SDL_JoystickEventState(SDL_IGNORE);
        mStarted = true;
        Refresh();
        mInserted = 0;  // what is present at start is not an insertion
        mRemoved = 0;
        return true;
    }

    void Shutdown() override {
        if (!mStarted) return;
        for (SdlPort& port : mPorts) {
            if (port.controller) SDL_GameControllerClose(port.controller);
            port = SdlPort();
        }
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        mStarted = false;
    }

    std::uint32_t GetDevices(InputDeviceType type) override {
        if (!mStarted) return 0;
        if (type == InputDeviceType::Keyboard) {
            std::uint32_t present = KeyboardPresent();
            mKeyboardSeen = present;
            return present;
        }
        Refresh();
        std::uint32_t present = PresentMask();
        mInserted &= ~present;  // reported here, so not again as a change
        return present;
    }

    bool GetDeviceChanges(InputDeviceType type, std::uint32_t& inserted, std::uint32_t& removed) override {
        inserted = removed = 0;
        if (!mStarted) return false;
        if (type == InputDeviceType::Keyboard) {
            std::uint32_t present = KeyboardPresent();
            inserted = present & ~mKeyboardSeen;
            removed = mKeyboardSeen & ~present;
            mKeyboardSeen = present;
            return inserted != 0 || removed != 0;
        }
        Refresh();
        inserted = mInserted;
        removed = mRemoved;
        mInserted = mRemoved = 0;
        return inserted != 0 || removed != 0;
    }

    bool Open(InputDeviceType type, std::uint32_t port) override {
        if (!mStarted || port >= kMaxGamepadPorts) return false;
        if (type == InputDeviceType::Keyboard) return (KeyboardPresent() >> port) & 1u;
        if (port == 0 && KeyboardPadActive()) {
            mKeyboardPadOpen = true;
            return true;
        }
        if (!mPorts[port].controller) return false;
        mPorts[port].open = true;
        return true;
    }

    void Close(InputDeviceType type, std::uint32_t port) override {
        if (type != InputDeviceType::Gamepad || port >= kMaxGamepadPorts) return;
        if (port == 0) mKeyboardPadOpen = false;
        SdlPort& p = mPorts[port];
        if (p.controller && (p.rumbleLeft || p.rumbleRight)) SDL_GameControllerRumble(p.controller, 0, 0, 0);
        p.open = false;
        p.rumbleLeft = p.rumbleRight = 0;
    }

    bool GetState(std::uint32_t port, PadState& state) override {
        if (port == 0 && mKeyboardPadOpen && KeyboardPadActive()) {
            Gather();
            // What was pressed since the last read counts as held this once.
            KeyboardPadInput read = mKeyboard;
            for (std::size_t k = 0; k < static_cast<std::size_t>(PadKey::Count); ++k) read.keys[k] = read.keys[k] || mTapped.keys[k];
            read.mouseLeft = read.mouseLeft || mTapped.mouseLeft;
            read.mouseRight = read.mouseRight || mTapped.mouseRight;
            mTapped = KeyboardPadInput();
            PadState now = MapKeyboardPad(read);
            mKeyboard.mouseDX = mKeyboard.mouseDY = 0;
            now.packetNumber = mKeyboardPadLast.packetNumber;
            if (std::memcmp(&now, &mKeyboardPadLast, sizeof(PadState)) != 0) ++now.packetNumber;
            mKeyboardPadLast = now;
            state = now;
            return true;
        }
        if (port >= kMaxGamepadPorts || !mPorts[port].open || !mPorts[port].controller) return false;
        SdlPort& p = mPorts[port];
        SDL_GameControllerUpdate();
        SDL_GameController* c = p.controller;
        PadState now;
        struct { SDL_GameControllerButton button; std::uint16_t bit; } digital[] = {
            {SDL_CONTROLLER_BUTTON_DPAD_UP, kPadDPadUp},       {SDL_CONTROLLER_BUTTON_DPAD_DOWN, kPadDPadDown},
            {SDL_CONTROLLER_BUTTON_DPAD_LEFT, kPadDPadLeft},   {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kPadDPadRight},
            {SDL_CONTROLLER_BUTTON_START, kPadStart},          {SDL_CONTROLLER_BUTTON_BACK, kPadBack},
            {SDL_CONTROLLER_BUTTON_LEFTSTICK, kPadLeftThumb},  {SDL_CONTROLLER_BUTTON_RIGHTSTICK, kPadRightThumb},
        };
        for (const auto& d : digital) {
            if (SDL_GameControllerGetButton(c, d.button)) now.buttons = static_cast<std::uint16_t>(now.buttons | d.bit);
        }
        now.analogButtons[kPadA] = ButtonByte(c, SDL_CONTROLLER_BUTTON_A);
        now.analogButtons[kPadB] = ButtonByte(c, SDL_CONTROLLER_BUTTON_B);
        now.analogButtons[kPadX] = ButtonByte(c, SDL_CONTROLLER_BUTTON_X);
        now.analogButtons[kPadY] = ButtonByte(c, SDL_CONTROLLER_BUTTON_Y);
        now.analogButtons[kPadBlack] = ButtonByte(c, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
        now.analogButtons[kPadWhite] = ButtonByte(c, SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
        now.analogButtons[kPadLeftTrigger] = TriggerByte(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
        now.analogButtons[kPadRightTrigger] = TriggerByte(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
        now.thumbLX = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
        now.thumbLY = NegateAxis(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
        now.thumbRX = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX);
        now.thumbRY = NegateAxis(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTY));
        now.packetNumber = p.last.packetNumber;
        if (std::memcmp(&now, &p.last, sizeof(PadState)) != 0) ++now.packetNumber;
        p.last = now;
        state = now;
        if ((p.rumbleLeft || p.rumbleRight) && SDL_GetTicks() - p.rumbleTick > kRumbleRenewMs) {
            SDL_GameControllerRumble(c, p.rumbleLeft, p.rumbleRight, kRumbleRequestMs);
            p.rumbleTick = SDL_GetTicks();
        }
        return true;
    }

    bool SetState(std::uint32_t port, PadFeedback& feedback) override {
        if (port == 0 && mKeyboardPadOpen && KeyboardPadActive()) {
            feedback.status = 0;  // a keyboard has no motors
            return true;
        }
        if (port >= kMaxGamepadPorts || !mPorts[port].open || !mPorts[port].controller) return false;
        SdlPort& p = mPorts[port];
        // A pad without motors refuses the request; the game carries on without rumble.
        SDL_GameControllerRumble(p.controller, feedback.leftMotorSpeed, feedback.rightMotorSpeed, kRumbleRequestMs);
        p.rumbleLeft = feedback.leftMotorSpeed;
        p.rumbleRight = feedback.rightMotorSpeed;
        p.rumbleTick = SDL_GetTicks();
        feedback.status = 0;  // SDL applies the speeds at once
        return true;
    }

    bool GetKeystroke(std::uint32_t port, Keystroke& keystroke) override {
        if (port != 0 || !KeyboardPresent()) return false;
        Gather();
        if (mPressCount == 0) return false;
        const SDL_Keysym key = mPresses[0];
        std::memmove(mPresses, mPresses + 1, sizeof(SDL_Keysym) * --mPressCount);
        keystroke = Keystroke();
        SDL_Keycode sym = key.sym;
        bool shift = (key.mod & KMOD_SHIFT) != 0;
        if (sym >= 'a' && sym <= 'z') {
            keystroke.virtualKey = static_cast<std::uint8_t>(sym - 'a' + 'A');
            keystroke.ascii = static_cast<char>(shift ? sym - 'a' + 'A' : sym);
        } else if (sym >= 32 && sym < 127) {
            keystroke.virtualKey = static_cast<std::uint8_t>(sym >= '0' && sym <= '9' ? sym : 0);
            keystroke.ascii = static_cast<char>(sym);
        } else {
            struct { SDL_Keycode sym; std::uint8_t vk; char ascii; } keys[] = {
                {SDLK_RETURN, 0x0D, '\r'}, {SDLK_BACKSPACE, 0x08, '\b'}, {SDLK_TAB, 0x09, '\t'},
                {SDLK_ESCAPE, 0x1B, 27},   {SDLK_LEFT, 0x25, 0},         {SDLK_UP, 0x26, 0},
                {SDLK_RIGHT, 0x27, 0},     {SDLK_DOWN, 0x28, 0},         {SDLK_DELETE, 0x2E, 0},
                {SDLK_HOME, 0x24, 0},      {SDLK_END, 0x23, 0},          {SDLK_PAGEUP, 0x21, 0},
                {SDLK_PAGEDOWN, 0x22, 0},
            };
            for (const auto& k : keys) {
                if (k.sym == sym) {
                    keystroke.virtualKey = k.vk;
                    keystroke.ascii = k.ascii;
                }
            }
            if (sym >= SDLK_F1 && sym <= SDLK_F12) keystroke.virtualKey = static_cast<std::uint8_t>(0x70 + (sym - SDLK_F1));
        }
        return true;
    }

private:
    std::uint32_t KeyboardPresent() const { return SDL_WasInit(SDL_INIT_VIDEO) ? 1u : 0u; }
    // The window's keyboard and mouse stand in for a pad in port 0 while no controller is there.
    bool KeyboardPadActive() const { return KeyboardPresent() && !mPorts[0].controller; }

    // Takes the window's key and mouse events: the keys held and the presses the debug
    // keyboard reads, the mouse's motion since the last pad read and its buttons.
    void Gather() {
        SDL_PumpEvents();
        SDL_Event events[32];
        int count = 0;
        while ((count = SDL_PeepEvents(events, 32, SDL_GETEVENT, SDL_KEYDOWN, SDL_KEYUP)) > 0) {
            for (int i = 0; i < count; ++i) {
                const SDL_KeyboardEvent& key = events[i].key;
                const PadKey pad = PadKeyOf(key.keysym.scancode);
                if (pad != PadKey::Count) {
                    mKeyboard.keys[static_cast<std::size_t>(pad)] = key.type == SDL_KEYDOWN;
                    if (key.type == SDL_KEYDOWN) mTapped.keys[static_cast<std::size_t>(pad)] = true;
                }
                if (key.type == SDL_KEYDOWN && mPressCount < kMaxPresses) mPresses[mPressCount++] = key.keysym;
            }
        }
        while ((count = SDL_PeepEvents(events, 32, SDL_GETEVENT, SDL_MOUSEMOTION, SDL_MOUSEBUTTONUP)) > 0) {
            for (int i = 0; i < count; ++i) {
                const SDL_Event& e = events[i];
                if (e.type == SDL_MOUSEMOTION) {
                    mKeyboard.mouseDX += e.motion.xrel;
                    mKeyboard.mouseDY += e.motion.yrel;
                } else if (e.button.button == SDL_BUTTON_LEFT) {
                    mKeyboard.mouseLeft = e.type == SDL_MOUSEBUTTONDOWN;
                    mTapped.mouseLeft = mTapped.mouseLeft || mKeyboard.mouseLeft;
                } else if (e.button.button == SDL_BUTTON_RIGHT) {
                    mKeyboard.mouseRight = e.type == SDL_MOUSEBUTTONDOWN;
                    mTapped.mouseRight = mTapped.mouseRight || mKeyboard.mouseRight;
                }
            }
        }
    }

    std::uint32_t PresentMask() const {
        std::uint32_t mask = KeyboardPadActive() ? 1u : 0u;
        for (std::uint32_t i = 0; i < kMaxGamepadPorts; ++i) {
            if (mPorts[i].controller) mask |= 1u << i;
        }
        return mask;
    }

    // Brings the ports in line with SDL's device list, noting removals and insertions.
    void Refresh() {
        SDL_GameControllerUpdate();
        int count = SDL_NumJoysticks();
        for (std::uint32_t i = 0; i < kMaxGamepadPorts; ++i) {
            SdlPort& p = mPorts[i];
            if (!p.controller) continue;
            if (SDL_GameControllerGetAttached(p.controller)) continue;
            SDL_GameControllerClose(p.controller);
            p = SdlPort();
            mRemoved |= 1u << i;
        }
        for (int device = 0; device < count; ++device) {
            if (!SDL_IsGameController(device)) continue;
            SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device);
            bool known = false;
            for (const SdlPort& p : mPorts) known = known || (p.controller && p.instance == id);
            if (known) continue;
            for (std::uint32_t i = 0; i < kMaxGamepadPorts; ++i) {
                if (mPorts[i].controller) continue;
                SDL_GameController* controller = SDL_GameControllerOpen(device);
                if (!controller) break;
                mPorts[i].controller = controller;
                mPorts[i].instance = id;
                mInserted |= 1u << i;
                break;
            }
        }
        // The keyboard pad comes with the window and goes when a controller takes port 0.
        const bool keyboardPad = KeyboardPadActive();
        if (keyboardPad && !mKeyboardPadSeen) mInserted |= 1u;
        if (!keyboardPad && mKeyboardPadSeen && !mPorts[0].controller) mRemoved |= 1u;
        if (!keyboardPad) mKeyboardPadOpen = false;
        mKeyboardPadSeen = keyboardPad;
    }

    bool mStarted = false;
    SdlPort mPorts[kMaxGamepadPorts];
    std::uint32_t mInserted = 0;
    std::uint32_t mRemoved = 0;
    std::uint32_t mKeyboardSeen = 0;
    // The keyboard pad of port 0.
    bool mKeyboardPadSeen = false;
    bool mKeyboardPadOpen = false;
    KeyboardPadInput mKeyboard;
    KeyboardPadInput mTapped;  // the keys and buttons pressed since the last pad read
    PadState mKeyboardPadLast;
    // Key presses not yet taken by the debug keyboard (the oldest first).
    static constexpr int kMaxPresses = 64;
    SDL_Keysym mPresses[kMaxPresses] = {};
    int mPressCount = 0;
};

}  // namespace

bool OpenInputWindow() {
    if (gInputWindow) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    gInputWindow = SDL_CreateWindow("tavrin input", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
    if (gInputWindow) return true;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
}

void CloseInputWindow() {
    if (!gInputWindow) return;
    SDL_DestroyWindow(gInputWindow);
    gInputWindow = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool PushWindowKey(PadKey key, bool down) {
    const SDL_Scancode code = ScancodeOf(key);
    if (code == SDL_SCANCODE_UNKNOWN) return false;
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = code;
    event.key.keysym.sym = SDL_GetKeyFromScancode(code);
    return SDL_PushEvent(&event) == 1;
}

bool PushWindowMouse(std::int32_t dx, std::int32_t dy, int button, bool down) {
    SDL_Event event{};
    if (button == 0) {
        event.type = SDL_MOUSEMOTION;
        event.motion.xrel = dx;
        event.motion.yrel = dy;
    } else {
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = static_cast<Uint8>(button == 1 ? SDL_BUTTON_LEFT : SDL_BUTTON_RIGHT);
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    }
    return SDL_PushEvent(&event) == 1;
}

InputDeviceSource& SdlInputDevices() {
    // Never destroyed: the game's input layer closes its open ports from its own static
    // destructor at exit, which may run after this one would have.
    static SdlSource* source = new SdlSource;
    return *source;
}

}  // namespace plat
