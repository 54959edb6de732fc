// The default device source: game controllers through SDL2's game-controller layer,
// mapped onto the console pad (Black and White on the right and left shoulders), and
// the debug keyboard from SDL's key events once the video subsystem (a window) exists.
// Controllers are found by comparing SDL's device list with the ports every poll, so
// nothing depends on who else drains SDL's event queue.
#include <SDL2/SDL.h>

#include <cstring>

#include "platform/input/InputDevices.h"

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
        if (!mPorts[port].controller) return false;
        mPorts[port].open = true;
        return true;
    }

    void Close(InputDeviceType type, std::uint32_t port) override {
        if (type != InputDeviceType::Gamepad || port >= kMaxGamepadPorts) return;
        SdlPort& p = mPorts[port];
        if (p.controller && (p.rumbleLeft || p.rumbleRight)) SDL_GameControllerRumble(p.controller, 0, 0, 0);
        p.open = false;
        p.rumbleLeft = p.rumbleRight = 0;
    }

    bool GetState(std::uint32_t port, PadState& state) override {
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
        SDL_PumpEvents();
        SDL_Event event;
        if (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_KEYDOWN, SDL_KEYDOWN) != 1) return false;
        keystroke = Keystroke();
        SDL_Keycode sym = event.key.keysym.sym;
        bool shift = (event.key.keysym.mod & KMOD_SHIFT) != 0;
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

    std::uint32_t PresentMask() const {
        std::uint32_t mask = 0;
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
    }

    bool mStarted = false;
    SdlPort mPorts[kMaxGamepadPorts];
    std::uint32_t mInserted = 0;
    std::uint32_t mRemoved = 0;
    std::uint32_t mKeyboardSeen = 0;
};

}  // namespace

InputDeviceSource& SdlInputDevices() {
    static SdlSource source;
    return source;
}

}  // namespace plat
