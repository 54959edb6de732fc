/*
 * Polls the controller ports once a frame and turns button edges and stick positions into a queue
 * of events, looked up in a binding table for each port. Update drives it: it empties the queue,
 * polls the pads, sends motor speeds, then records the frame's events or adds those of a script.
 * Message handlers do not touch the devices; they check the payloads and change the shake, rumble
 * and enabled state that the next Update acts on. Initialize must come first, since it registers
 * those handlers, opens the devices and loads the script. Two replaceable clocks are used: one for
 * rumble and idle time, one for scripts.
 */
#include "frame/input/KQInputImplx.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <sstream>
#include <string>

#include "core/console/KQConsole.h"
#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/object/KQPrimitives.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/input/IVoiceManager.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "platform/kernel/KernelTime.h"

// Recording and playback exclude each other: each console command sets its own switch and clears
// the other, and Initialize asserts it.
bool gRecordInput = false;
bool gPlayInputScript = false;
char gInputScriptName[kInputScriptNameSize] = "";

namespace {

KQInputImplx::Clock gSystemClock = nullptr;
// "rumbleOff": vibration off for every player, whatever each one's own option says.
bool gVibrationSwitchedOff = false;
KQConsoleVariable gRumbleOffVariable("rumbleOff", &gVibrationSwitchedOff, "bool", 0);
KQInputImplx::Clock gRealClock = nullptr;

void LogLine(const char* text) {
    KQChannelLine(0, text);
}

// Console output when the console exists, the main log otherwise.
void PrintLine(const char* text) {
    if (KQConsole* console = KQConsole::GetInstancePointer()) {
        console->Print("%s\n", text);
    } else {
        LogLine(text);
    }
}

void LogValue(const char* text, std::int64_t value) {
    KQChannelLine(0, text, value);
}

// The 64-bit signed parameter takes both signed and unsigned callers without changing the value:
// -1 stays negative and 4294967295 stays large, so both are refused.
bool ControllerInRange(std::int64_t controller, const char* where) {
    if (controller >= 0 && controller < static_cast<std::int64_t>(kMaxInputControllers)) return true;
    KQChannelLine(0, where, ": controller out of range, ignored: ", controller);
    return false;
}

// a is earlier than b on a wrapping millisecond clock.
bool TickBefore(std::uint32_t a, std::uint32_t b) { return static_cast<std::int32_t>(a - b) < 0; }

// Milliseconds of a duration in seconds from a message: negative or not-a-number gives
// 0; more than a day is held at a day.
std::uint32_t DurationMs(float seconds) {
    if (!(seconds > 0.0f)) return 0;
    // The cap keeps the product below within 32 bits. It also keeps the end tick less than 2^31 ms
    // ahead of the start, which TickBefore needs to order the two correctly.
    if (seconds > 86400.0f) return 86400000u;
    return static_cast<std::uint32_t>(seconds * 1000.0f);
}

// Fades a motor speed in a straight line from full at start to 0 at end. With speed 60000, start
// 1000 and end 3000, the result at 2000 is 60000 * 1000 / 2000 = 30000, and at 2500 it is 15000.
std::uint16_t FalloffSpeed(std::uint16_t speed, std::uint32_t start, std::uint32_t end, std::uint32_t now) {
    // This test also protects the subtraction below: past the end, end - now would wrap to a huge
    // number.
    if (!TickBefore(now, end)) return 0;
    std::uint32_t span = end - start;
    if (span == 0) return 0;
    // The product needs 64 bits: 65535 times a day of milliseconds is far beyond 32.
    return static_cast<std::uint16_t>(static_cast<std::uint64_t>(speed) * (end - now) / span);
}

// The pad's digital buttons and analogue buttons in processing order, with their ids,
// previous-state slots and where their pressed value comes from.
struct ButtonSource {
    std::int32_t id;
    // Index into both mPreviousButtons and mPageButtons, so it must be unique in the table and
    // below 16.
    std::uint32_t slot;
    std::uint16_t mask;      // digital: the button's bit
    std::int32_t analog;     // analogue: index in analogButtons, -1 for digital
};
// Table order is also the order in which buttons pressed in the same frame enter the event queue,
// so when the queue fills up, the later rows are the ones that lose their events.
constexpr ButtonSource kButtonSources[] = {
    {kXbButtonLeftThumb, 0, plat::kPadLeftThumb, -1},
    {kXbButtonRightThumb, 1, plat::kPadRightThumb, -1},
    {kXbButtonStart, 2, plat::kPadStart, -1},
    {kXbButtonBack, 3, plat::kPadBack, -1},
    {kXbButtonDPadUp, 4, plat::kPadDPadUp, -1},
    {kXbButtonDPadDown, 5, plat::kPadDPadDown, -1},
    {kXbButtonDPadLeft, 6, plat::kPadDPadLeft, -1},
    {kXbButtonDPadRight, 7, plat::kPadDPadRight, -1},
    {kXbButtonA, 8, 0, plat::kPadA},
    {kXbButtonB, 9, 0, plat::kPadB},
    {kXbButtonX, 10, 0, plat::kPadX},
    {kXbButtonY, 11, 0, plat::kPadY},
    {kXbButtonBlack, 12, 0, plat::kPadBlack},
    {kXbButtonWhite, 13, 0, plat::kPadWhite},
    {kXbButtonLeftTrigger, 14, 0, plat::kPadLeftTrigger},
    {kXbButtonRightTrigger, 15, 0, plat::kPadRightTrigger},
};

// The range test relies on the ids from A to White being consecutive. Releases of other buttons
// are left out of the history, so A, Start, B still matches the sequence A, B.
bool CountsForSequences(std::int32_t button) {
    return (button >= kXbButtonA && button <= kXbButtonWhite) || button == kXbButtonLeftTrigger ||
           button == kXbButtonRightTrigger;
}

// Stick limits are in the scaled units of ProcessAxis, where full deflection is about 1000, so the
// dead zone is a fifth of the travel.
constexpr std::int32_t kDeadZone = 200;
constexpr std::int32_t kActiveStick = 600;  // beyond this a stick counts as input for the idle timer
// From this value up an analogue button counts as pressed for events. The lower limit below serves
// IsAnyButtonPressed, so a button held at 50 counts there but makes no event.
constexpr std::uint8_t kAnalogPressed = 128;
constexpr std::uint8_t kAnalogHeld = 30;

// The ids the device set processes, and those it takes without doing anything.
constexpr std::uint16_t kProcessedIDs[] = {kMsgID_SetGamepadShakeWithFalloff, kMsgID_SetGamepadRumble,
                                           kMsgID_StopGamepadRumble,          kMsgID_ActivateController,
                                           kMsgID_DeactivateController,       kMsgID_VoiceDefaultSettings,
                                           kMsgID_GameStateChanged,           kMsgID_RemovePlayer};

// The handlers call this before the typed payload getters, so a message with a missing, null or
// wrongly typed payload is never read as something else.
bool PayloadIs(const KQGameMessage* msg, std::uint32_t index, std::uint16_t classID) {
    if (!msg || index >= msg->GetPayloadCount()) return false;
    const KQObject* payload = msg->GetPayload(index);
    return payload && payload->GetClassID() == classID;
}

}  // namespace

KQInputImplx& KQInputImplx::Instance() {
    static KQInputImplx instance;
    return instance;
}

// The idle time counts from construction, not from tick 0, so a machine that has been up for long
// does not look idle at once.
KQInputImplx::KQInputImplx() : mLastInputTick(SystemTicks()) { ClearReleaseHistory(); }

// Shutdown takes this object off the message bus, which would otherwise keep a pointer to it.
KQInputImplx::~KQInputImplx() { Shutdown(); }

void KQInputImplx::SetVibrationSwitchedOff(bool off) { gVibrationSwitchedOff = off; }
bool KQInputImplx::IsVibrationSwitchedOff() { return gVibrationSwitchedOff; }

void KQInputImplx::SetSystemClock(Clock clock) { gSystemClock = clock; }
void KQInputImplx::SetRealClock(Clock clock) { gRealClock = clock; }
std::uint32_t KQInputImplx::SystemTicks() { return gSystemClock ? gSystemClock() : plat::TickCountMs(); }
// The replacement clock comes first, then the clock manager, and the platform's tick while there
// is no manager yet.
std::uint32_t KQInputImplx::RealTicks() {
    if (gRealClock) return gRealClock();
    KQClockMgr* clock = KQClockMgr::Get();
    return clock ? clock->GetRealTicks() : plat::TickCountMs();
}

// Returns true even when the devices or the script file fail; such failures are logged and the
// game goes on.
bool KQInputImplx::Initialize(std::uint32_t window) {
    (void)window;  // the display's window means nothing to the pads here
    plat::InputDeviceSource& devices = plat::GetInputDevices();
    if (!devices.Initialize()) LogLine("KQInputImplx::Initialize - the input devices could not be started");

    RegisterProcessors();
    OpenPresentControllers();

    std::uint32_t keyboards = devices.GetDevices(plat::InputDeviceType::Keyboard);
    for (std::uint32_t port = 0; port < plat::kMaxKeyboardPorts; ++port) {
        // Ports already open are passed over, so a second Initialize neither opens nor counts a
        // keyboard twice.
        if (!((keyboards >> port) & 1u) || mKeyboardOpen[port]) continue;
        mKeyboardOpen[port] = devices.Open(plat::InputDeviceType::Keyboard, port);
        KQASSERT(mKeyboardOpen[port]);
        if (mKeyboardOpen[port]) ++mKeyboardCount;
    }
    // ReadKeystroke returns 0 until this is set.
    mKeyboardsOpened = true;

    if (gRecordInput) {
        KQASSERT(gPlayInputScript == false);
        std::ofstream out;
        // Opened without appending, which starts an empty script. The stream closes at the end of
        // this block, and RecordEvents opens the file again to append.
        if (!KQOpenInputScriptForWrite(kInputScriptPath, false, out)) {
            LogLine("KQInputImplx::Initialize - could not create the input script");
        }
    }
    if (gPlayInputScript) {
        KQASSERT(gRecordInput == false);
        // PlayScript takes a clock lower than this value for a restart, so it must hold the
        // present time before the first frame.
        mLastScriptClock = RealTicks();
        LoadScript();
    }
    return true;
}

// Reads the whole script into mScript and starts at its first entry. When the file can't be
// opened, playback is switched off, so Update no longer calls PlayScript.
void KQInputImplx::LoadScript() {
    mScript.Clear();
    mScriptPosition = 0;
    mWaitingForClockRestart = false;
    char name[kInputScriptNameSize];
    std::size_t n = 0;
    // The limit leaves room for the terminator. The cast to unsigned char matters because tolower
    // is undefined for negative values, which a plain char may hold.
    for (; n + 1 < sizeof name && gInputScriptName[n]; ++n) {
        name[n] = static_cast<char>(std::tolower(static_cast<unsigned char>(gInputScriptName[n])));
    }
    name[n] = '\0';
    std::ifstream in;
    if (!KQOpenInputScriptForRead(name, in)) {
        LogLine("KQInputImplx: input script not found, playback off");
        gPlayInputScript = false;
        return;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    KQReadInputScript(text.data(), text.size(), mScript);
}

// May run twice, as when the destructor follows an explicit call: a pad is closed only while its
// record is open, and the record is marked closed here.
void KQInputImplx::Shutdown() {
    plat::InputDeviceSource& devices = plat::GetInputDevices();
    for (std::uint32_t port = 0; port < kMaxInputControllers; ++port) {
        Controller& record = mControllers[port];
        if (record.mOpen) devices.Close(plat::InputDeviceType::Gamepad, port);
        record.mOpen = false;
        record.mHasPreviousState = false;
    }
    mConnectedMask = 0;
    mControllerCount = 0;
    mKeyboardCount = 0;
    UnregisterProcessors();
}

// Without a message bus nothing is registered and mProcessorsRegistered stays false, so
// UnregisterProcessors has nothing to undo.
void KQInputImplx::RegisterProcessors() {
    if (!IKQGameMessageMgr::Get()) return;
    // The host shakes and rumbles the pads of the soldiers it hits on their own consoles.
    KQGameMessageHandler<KQInputImplx>::Register(this, kMsgID_SetGamepadShakeWithFalloff, &KQInputImplx::OnShake,
                                                 KQSenderRights::Host(), 0);
    KQGameMessageHandler<KQInputImplx>::Register(this, kMsgID_SetGamepadRumble, &KQInputImplx::OnRumble,
                                                 KQSenderRights::Host(), 0);
    KQGameMessageHandler<KQInputImplx>::Register(this, kMsgID_StopGamepadRumble, &KQInputImplx::OnStopRumble,
                                                 KQSenderRights::Host(), 0);
    KQGameMessageHandler<KQInputImplx>::Register(this, kMsgID_ActivateController, &KQInputImplx::OnControllerEnable, 0);
    KQGameMessageHandler<KQInputImplx>::Register(this, kMsgID_DeactivateController, &KQInputImplx::OnControllerEnable,
                                                 0);
    for (std::uint16_t id : {kMsgID_VoiceDefaultSettings, kMsgID_GameStateChanged, kMsgID_RemovePlayer}) {
        KQGameMessageHandler<KQInputImplx>::Register(this, id, &KQInputImplx::OnIgnored, KQSenderRights::Anyone(), 0);
    }
    mProcessorsRegistered = true;
}

void KQInputImplx::UnregisterProcessors() {
    IKQGameMessageMgr* bus = IKQGameMessageMgr::Get();
    if (!mProcessorsRegistered || !bus) return;
    // kProcessedIDs must list every id that RegisterProcessors registers; one left out would stay
    // on the bus and trip the assert below.
    for (std::uint16_t id : kProcessedIDs) bus->UnregisterProcessor(id, this);
    KQASSERT(!IKQGameMessageMgr::Get()->IsProcessorRegistered(this));
    mProcessorsRegistered = false;
}

// Payloads in order: port, left speed, right speed, left seconds, right seconds. If one is missing
// or of another type, the whole message is dropped.
void KQInputImplx::OnShake(KQGameMessage* msg) {
    if (!PayloadIs(msg, 0, kClassID_KQUChar) || !PayloadIs(msg, 1, kClassID_KQUShort) ||
        !PayloadIs(msg, 2, kClassID_KQUShort) || !PayloadIs(msg, 3, kClassID_KQFloat) ||
        !PayloadIs(msg, 4, kClassID_KQFloat)) {
        return;
    }
    SetShakeWithFalloff(msg->GetPayloadUChar(0), msg->GetPayloadUShort(1), msg->GetPayloadUShort(2),
                        msg->GetPayloadFloat(3), msg->GetPayloadFloat(4));
}

// The port comes as a signed int here, unlike in the other messages, so it can be negative; the
// range check in SetRumble refuses that.
void KQInputImplx::OnRumble(KQGameMessage* msg) {
    if (!PayloadIs(msg, 0, kClassID_KQInt) || !PayloadIs(msg, 1, kClassID_KQUShort) ||
        !PayloadIs(msg, 2, kClassID_KQUShort)) {
        return;
    }
    SetRumble(msg->GetPayloadInt(0), msg->GetPayloadUShort(1), msg->GetPayloadUShort(2));
}

void KQInputImplx::OnStopRumble(KQGameMessage* msg) {
    if (PayloadIs(msg, 0, kClassID_KQUChar)) StopRumble(msg->GetPayloadUChar(0));
}

// Serves both the activate and the deactivate message, and the id tells which. One message can
// name several ports; a payload of another type is skipped and the rest still count.
void KQInputImplx::OnControllerEnable(KQGameMessage* msg) {
    bool enable = msg->GetMessageID() == kMsgID_ActivateController;
    for (std::uint32_t i = 0; i < msg->GetPayloadCount(); ++i) {
        if (PayloadIs(msg, i, kClassID_KQUChar)) SetControllerEnabled(msg->GetPayloadUChar(i), enable);
    }
}

void KQInputImplx::OnIgnored(KQGameMessage* msg) { (void)msg; }

// Opens pads that are already plugged in, without sending an inserted message. A port that fails
// to open stays closed and is tried again on later frames while no pad is open.
void KQInputImplx::OpenPresentControllers() {
    plat::InputDeviceSource& devices = plat::GetInputDevices();
    std::uint32_t present = devices.GetDevices(plat::InputDeviceType::Gamepad);
    for (std::uint32_t port = 0; port < kMaxInputControllers; ++port) {
        Controller& record = mControllers[port];
        if (!((present >> port) & 1u) || record.mOpen) continue;
        if (!devices.Open(plat::InputDeviceType::Gamepad, port)) continue;
        record.mOpen = true;
        record.mHasPreviousState = false;
        ++mControllerCount;
        mConnectedMask |= 1u << port;
    }
}

void KQInputImplx::Update() {
    // The queue lasts one frame: what was read through GetEvents, and what others queued since the
    // last Update, is gone from here on.
    mEventCount = 0;
    // Cleared before the pads are polled, so a port that is skipped this frame reports no flags
    // instead of those of the last frame.
    std::memset(mUIXInputFlags, 0, sizeof mUIXInputFlags);
    if (gVoiceManager) gVoiceManager->Update();
    UpdateControllers();
    UpdateRumble();
    // Recording comes before playback, so events put in by a script are not written out again.
    if (gRecordInput && mEventCount > 0) RecordEvents();
    if (gPlayInputScript) PlayScript();
}

void KQInputImplx::UpdateControllers() {
    plat::InputDeviceSource& devices = plat::GetInputDevices();
    devices.NextFrame();
    // While no pad is open, the ports are looked over every frame in addition to the change report
    // below.
    if (mControllerCount == 0) OpenPresentControllers();

    std::uint32_t inserted = 0, removed = 0;
    devices.GetDeviceChanges(plat::InputDeviceType::Gamepad, inserted, removed);
    for (std::uint32_t port = 0; port < kMaxInputControllers; ++port) {
        Controller& record = mControllers[port];
        // Removal is handled before insertion, so a port reported in both masks in one frame is
        // closed and then opened afresh.
        if ((removed >> port) & 1u) {
            if (record.mOpen) {
                devices.Close(plat::InputDeviceType::Gamepad, port);
                --mControllerCount;
            }
            record.mOpen = false;
            record.mHasPreviousState = false;
            mConnectedMask &= ~(1u << port);
            SendControllerMessage(kMsgID_GamePadRemoved, port);
        }
        if ((inserted >> port) & 1u) {
            // A pad that was opened already (found present this frame) is not opened twice.
            if (!record.mOpen && devices.Open(plat::InputDeviceType::Gamepad, port)) {
                record.mOpen = true;
                // The first poll after opening then only stores the pad's state, so buttons
                // already held make no press.
                record.mHasPreviousState = false;
                ++mControllerCount;
            }
            if (record.mOpen) {
                mConnectedMask |= 1u << port;
                SendControllerMessage(kMsgID_GamePadInserted, port);
            }
        }
    }

    for (std::uint32_t port = 0; port < kMaxInputControllers; ++port) {
        Controller& record = mControllers[port];
        if (!record.mOpen) {
            // A port without a pad still gives the Live pages their frame (a neutral pad):
            // the end of a feature started for it, such as a silent sign-in, is reported
            // through its port's work flags even where no pad is plugged in.
            if (mUIXEngine && mUIXEngine->SetInput(port, plat::PadState{}) >= 0) mUIXEngine->DoWork(mUIXInputFlags[port]);
            continue;
        }
        // mEnabledMask starts at 0, so a pad makes no events until its port is activated. A
        // disabled pad stays open and can still rumble.
        if (!((mEnabledMask >> port) & 1u)) continue;
        if (!devices.GetState(port, record.mState)) continue;
        if (mUIXEngine) {
            if (mUIXEngine->SetInput(port, record.mState) < 0) {
                LogLine("KQInputImplx::UpdateControllers - UIX SetInput failed");
                continue;
            }
            // DoWork has to run before the flags are tested below, since Update set them to 0 at
            // the start of the frame.
            mUIXEngine->DoWork(mUIXInputFlags[port]);
        }
        const plat::PadState& state = record.mState;
        const bool consumed = (mUIXInputFlags[port] & kLiveWorkFlag_InputConsumed) != 0;
        for (const ButtonSource& source : kButtonSources) {
            std::uint8_t pressed;
            if (source.analog < 0) {
                // The bit is kept where it stands, so a digital press need not have the value 1: a
                // mask of 0x10 gives 16. The cast to eight bits requires masks in the low byte.
                pressed = static_cast<std::uint8_t>(state.buttons & source.mask);
            } else {
                pressed = state.analogButtons[source.analog] >= kAnalogPressed ? 1 : 0;
            }
            // A button the pages took stays theirs until it is let go: the press that ends a
            // page makes no press, nor release, in the game once the page has gone.
            bool& page = record.mPageButtons[source.slot];
            // Say A is pressed while the pages take input: page becomes true. The pages close with
            // A still down, and the press is skipped because page is set. When A comes up, page
            // turns false and the release is skipped too. The next press of A goes to the game.
            if (consumed || page) {
                // The slot is set to released so that the first press after the pages is seen as
                // an edge. A button let go on the very frame the pages take over keeps its old
                // value, so the game gets that release once they are done.
                if (pressed || page) record.mPreviousButtons[source.slot] = 0;
                page = pressed != 0;
                continue;
            }
            ProcessButton(port, source.id, source.slot, pressed);
        }
        if (consumed) continue;
        ProcessAxis(port, kXbAxisLeftX, 0, state.thumbLX);
        ProcessAxis(port, kXbAxisLeftY, 1, state.thumbLY);
        ProcessAxis(port, kXbAxisRightX, 2, state.thumbRX);
        ProcessAxis(port, kXbAxisRightY, 3, state.thumbRY);
        // Set after all buttons and axes have been stored, since it tells ProcessButton and
        // ProcessAxis that their previous values can be compared.
        record.mHasPreviousState = true;
    }
}

// Sends an event when a bound button changes. BothEdges is tested first, then ReleaseOnly, then
// PressOnly; with none of them, both edges send the main message. With BothEdges, message 50 and
// alternate 51, a press sends 50 and a release 51; without an alternate, the release sends 50 with
// value 0.
void KQInputImplx::ProcessButton(std::uint32_t port, std::int32_t id, std::uint32_t slot, std::uint8_t pressed) {
    Controller& record = mControllers[port];
    const KQInputBinding& binding = record.mBindings[id];
    std::uint8_t& previous = record.mPreviousButtons[slot];
    if (binding.mMsgID != kInputNoMessage && record.mHasPreviousState && pressed != previous) {
        std::int32_t msgID = binding.mMsgID;
        bool goesOn = true;
        if (binding.mFlags & kInputFlag_BothEdges) {
            if (!pressed && binding.mAltMsgID != kInputNoMessage) msgID = binding.mAltMsgID;
        } else if (binding.mFlags & kInputFlag_ReleaseOnly) {
            goesOn = pressed == 0;
        } else if (binding.mFlags & kInputFlag_PressOnly) {
            goesOn = pressed != 0;
        }
        if (goesOn) {
            // Input counts against idle time even when a running script holds back the event
            // below.
            mLastInputTick = SystemTicks();
            // While a script plays, the pads' buttons make no events of their own.
            if (!(gPlayInputScript && mScriptPosition < mScript.Size())) {
                QueueEvent(port, msgID, pressed, id, binding.mFlags, false, binding.mMarked);
            }
        }
    }
    // Stands outside the binding test, so sequences also see buttons that are bound to nothing.
    if (mSequenceDetection && pressed != previous) SequenceStep(id, pressed);
    // Stored even when the flags or a full queue stopped the event, so the same edge is not tried
    // again next frame.
    previous = pressed;
}

// Scales the raw value to about -1000 to 1000 and takes off the dead zone, then sends the
// position, or the change since the last event if the binding is relative. Raw 16384 scales to 500
// and gives 300.
void KQInputImplx::ProcessAxis(std::uint32_t port, std::int32_t id, std::uint32_t slot, std::int16_t raw) {
    Controller& record = mControllers[port];
    const KQInputBinding& binding = record.mBindings[id];
    if (binding.mMsgID == kInputNoMessage) return;
    // Adding a half makes the uneven range -32768 to 32767 symmetric about zero.
    std::int32_t s = static_cast<std::int32_t>((static_cast<float>(raw) + 0.5f) / 32.7675f);
    std::int32_t v = 0;
    // Subtracting the zone lets the value grow from its edge without a jump: 201 gives 1 and 1000
    // gives 800.
    if (s > kDeadZone) v = s - kDeadZone;
    if (s < -kDeadZone) v = s + kDeadZone;
    std::int16_t& previous = record.mPreviousAxes[slot];
    if (!record.mHasPreviousState) {
        previous = static_cast<std::int16_t>(v);
        return;
    }
    std::int16_t change = static_cast<std::int16_t>(v - previous);
    bool relative = (binding.mFlags & kInputFlag_Relative) != 0;
    bool goesOn;
    if (relative && change != 0) {
        goesOn = true;
    } else {
        // An axis sends on every frame while the stick is outside the dead zone, not just when it
        // moves. Coming back from 500 to the centre, previous is 300, so one last event with 0
        // goes out; after that both are inside and it falls silent.
        goesOn = !(std::abs(previous) <= kDeadZone && std::abs(s) <= kDeadZone);
    }
    if (!goesOn) return;
    // Kept for the idle test below, because the next line overwrites previous.
    std::int32_t before = previous;
    previous = static_cast<std::int16_t>(v);
    QueueEvent(port, binding.mMsgID, relative ? change : v, id, binding.mFlags, true, false);
    if (std::abs(before) > kActiveStick || std::abs(s) > kActiveStick) mLastInputTick = SystemTicks();
}

// Runs on releases, not presses. The releases of all pads go into one history, newest first, and
// each sequence is compared from its last button backwards. For A, B, X the history must read X,
// B, A.
void KQInputImplx::SequenceStep(std::int32_t button, std::uint8_t pressed) {
    if (pressed != 0 || !CountsForSequences(button)) return;
    // Moves from the far end so that no entry is overwritten before it has been copied; the oldest
    // drops out.
    for (std::int32_t i = kMaxSequenceButtons - 1; i > 0; --i) mReleaseHistory[i] = mReleaseHistory[i - 1];
    mReleaseHistory[0].mSeconds = static_cast<float>(SystemTicks()) / 1000.0f;
    mReleaseHistory[0].mButton = button;
    for (const KQButtonSequence& sequence : mSequences) {
        // Relies on AddButtonSequence refusing lengths below 1, which would make this index
        // negative.
        if (sequence.mButtons[sequence.mLength - 1] != button) continue;
        bool match = true;
        for (std::int32_t k = 0; k < sequence.mLength && match; ++k) {
            match = sequence.mButtons[sequence.mLength - 1 - k] == mReleaseHistory[k].mButton;
        }
        if (!match) continue;
        if (mEventCount < kMaxInputEvents) {
            // The event is always given to controller 0 with value 1, whichever pad finished the
            // sequence.
            QueueEvent(0, sequence.mMsgID, 1, button, kInputFlag_PayloadPressed, false, false);
        }
        // Cleared even if the queue was full, so these releases can't count towards another
        // sequence. When several sequences match, the one added first wins.
        ClearReleaseHistory();
        return;
    }
}

void KQInputImplx::ClearReleaseHistory() {
    for (ReleaseRecord& record : mReleaseHistory) record = ReleaseRecord();
}

// Works out each open pad's motor speeds from the fading shake and the constant rumble, and sends
// them while a shake runs or after something has changed.
void KQInputImplx::UpdateRumble() {
    plat::InputDeviceSource& devices = plat::GetInputDevices();
    std::uint32_t now = SystemTicks();
    for (std::uint32_t port = 0; port < kMaxInputControllers; ++port) {
        Controller& record = mControllers[port];
        if (!record.mOpen) continue;
        // Fresh for IsAnyButtonPressed, enabled or not.
        devices.GetState(port, record.mState);
        // The pad is still busy with the last request. The dirty flag stays set, so the latest
        // speeds go out once it has finished.
        if (mFeedback[port].status == plat::kFeedbackPending) continue;
        if (!mShakeActive[port] && !mRumbleDirty[port]) continue;
        std::uint16_t shakeLeft = 0, shakeRight = 0;
        if (mShakeActive[port]) {
            // The shake lasts as long as either motor has time left; the motor that ends first
            // gets 0 from FalloffSpeed.
            if (!TickBefore(mShakeEndLeft[port], now) || !TickBefore(mShakeEndRight[port], now)) {
                shakeLeft = FalloffSpeed(mShakeLeft[port], mShakeStartLeft[port], mShakeEndLeft[port], now);
                shakeRight = FalloffSpeed(mShakeRight[port], mShakeStartRight[port], mShakeEndRight[port], now);
            } else {
                // The code goes on to send speeds once more, which stops the motors or returns
                // them to the constant rumble. Without that they would keep the last shake speed.
                mShakeActive[port] = false;
            }
        }
        std::uint16_t left = 0, right = 0;
        if (mShakeActive[port] && mConstantRumbleOn[port]) {
            // The stronger pair by total is taken whole, motors are not mixed, and a tie goes to
            // the shake. Constant 10000 and 10000 loses to a shake of 30000 and 0, and wins once
            // that shake has faded below 20000. The sums need 32 bits because two speeds can pass
            // 65535.
            bool constant = static_cast<std::uint32_t>(mConstantLeft[port]) + mConstantRight[port] >
                            static_cast<std::uint32_t>(shakeLeft) + shakeRight;
            left = constant ? mConstantLeft[port] : shakeLeft;
            right = constant ? mConstantRight[port] : shakeRight;
        } else if (mShakeActive[port]) {
            left = shakeLeft;
            right = shakeRight;
        } else if (mConstantRumbleOn[port]) {
            left = mConstantLeft[port];
            right = mConstantRight[port];
        }
        mFeedback[port].leftMotorSpeed = left;
        mFeedback[port].rightMotorSpeed = right;
        devices.SetState(port, mFeedback[port]);
        mRumbleDirty[port] = false;
    }
}

// All events of a frame get the same time. The file is opened and closed for each such frame, so
// what was recorded is written out before the next one.
void KQInputImplx::RecordEvents() {
    std::ofstream out;
    if (!KQOpenInputScriptForWrite(kInputScriptPath, true, out)) {
        LogLine("KQInputImplx: could not append to the input script");
        return;
    }
    std::uint32_t now = RealTicks();
    for (std::int32_t i = 0; i < mEventCount; ++i) KQWriteInputScriptEvent(out, now, mEvents[i]);
}

// Queues the entries whose time has passed. Recorded times fall where the real clock restarted
// during recording: with 900, 950, 20, the entry at 20 must wait after 950 until the clock is seen
// to go back here too, or it would play at once.
void KQInputImplx::PlayScript() {
    std::uint32_t now = RealTicks();
    if (mLastScriptClock > now) mWaitingForClockRestart = false;
    while (!mWaitingForClockRestart && mScriptPosition < mScript.Size()) {
        const KQInputScriptEntry& entry = mScript[mScriptPosition];
        // Strictly later: an entry at 500 plays from 501 on.
        if (!(now > entry.mTime)) break;
        if (!QueueEvent(entry.mController, entry.mMsgID, entry.mValue, entry.mButton, entry.mFlags, entry.mAnalog,
                        entry.mMarked)) {
            break;  // the frame is full: the entry waits for the next one
        }
        std::uint32_t played = entry.mTime;
        ++mScriptPosition;
        if (mScriptPosition < mScript.Size() && mScript[mScriptPosition].mTime < played) mWaitingForClockRestart = true;
    }
    mLastScriptClock = now;
}

// Hands out the internal array, which stays owned here and is refilled by the next Update; callers
// must copy what they want to keep.
void KQInputImplx::GetEvents(const KQInputEvent*& events, std::int32_t& count) {
    events = mEvents;
    count = mEventCount;
}

// The old flags and alternate message stay in the table but have no effect, since ProcessButton
// and ProcessAxis test mMsgID first and Bind rewrites every field.
void KQInputImplx::ClearBindings(std::uint32_t controller) {
    if (!ControllerInRange(controller, "KQInputImplx::ClearBindings")) return;
    for (KQInputBinding& binding : mControllers[controller].mBindings) {
        binding.mMsgID = kInputNoMessage;
        binding.mMarked = false;
    }
}

void KQInputImplx::ClearAllBindings() {
    for (std::uint32_t controller = 0; controller < kMaxInputControllers; ++controller) ClearBindings(controller);
}

// The result tells whether the id was bound before, not whether the call worked: a first binding
// returns false, as a refused one does. Binding kInputNoMessage unbinds the id.
bool KQInputImplx::Bind(std::uint32_t controller, std::int32_t id, std::int32_t msgID, std::uint32_t flags,
                        std::int32_t altMsgID) {
    if (!ControllerInRange(controller, "KQInputImplx::Bind")) return false;
    if (id < 0 || id >= kMaxInputBindings) {
        LogValue("KQInputImplx::Bind: button id out of range, ignored: ", id);
        return false;
    }
    KQInputBinding& binding = mControllers[controller].mBindings[id];
    bool wasBound = binding.mMsgID != kInputNoMessage;
    binding.mMsgID = msgID;
    binding.mFlags = flags;
    binding.mAltMsgID = altMsgID;
    binding.mMarked = id == kXbMarkedIDA || id == kXbMarkedIDB;
    return wasBound;
}

// Null for anything out of range, without a log line. The pointer leads into the live table, so
// later Bind calls show through it.
const KQInputBinding* KQInputImplx::GetBinding(std::uint32_t controller, std::int32_t id) const {
    if (controller >= kMaxInputControllers || id < 0 || id >= kMaxInputBindings) return nullptr;
    return &mControllers[controller].mBindings[id];
}

// Returns false and stores nothing for a bad controller or a full queue. PlayScript depends on
// that to keep an entry for the next frame.
bool KQInputImplx::QueueEvent(std::uint32_t controller, std::int32_t msgID, std::int32_t value, std::int32_t id,
                              std::uint32_t flags, bool analog, bool marked) {
    if (!ControllerInRange(controller, "KQInputImplx::QueueEvent")) return false;
    if (mEventCount >= kMaxInputEvents) return false;
    KQInputEvent& event = mEvents[mEventCount++];
    event.mMsgID = msgID;
    event.mButton = id;
    event.mValue = value;
    event.mFlags = flags;
    event.mAnalog = analog;
    event.mMarked = marked;
    event.mController = static_cast<std::uint8_t>(controller);
    return true;
}

void KQInputImplx::SetPointerPosition(std::int32_t x, std::int32_t y) { (void)x, (void)y; }

void KQInputImplx::GetPointerPosition(std::int32_t& x, std::int32_t& y) { x = y = 0; }

// Keyboard state is not tracked here: the answer is always key -1, state 0. ReadKeystroke is the
// way to typed characters.
void KQInputImplx::GetLastKeyPress(std::int32_t& key, std::int32_t& state) {
    key = -1;
    state = 0;
}

// Looks at the copies of the pad states from the last Update, which refreshes those of disabled
// pads as well.
bool KQInputImplx::IsAnyButtonPressed() {
    for (const Controller& record : mControllers) {
        if (record.mState.buttons != 0) return true;
        for (std::uint8_t value : record.mState.analogButtons) {
            if (value > kAnalogHeld) return true;
        }
    }
    return false;
}

// The history is emptied on either change, so releases from before can't complete a sequence
// afterwards.
void KQInputImplx::SetSequenceDetection(bool on) {
    ClearReleaseHistory();
    mSequenceDetection = on;
}

// Returns one keystroke per call, from the lowest port that has one, or 0 for none. It handles
// keyboards being plugged in and pulled out itself, since Update does not look at them.
char KQInputImplx::ReadKeystroke() {
    if (!mKeyboardsOpened) return 0;
    plat::InputDeviceSource& devices = plat::GetInputDevices();
    std::uint32_t inserted = 0, removed = 0;
    devices.GetDeviceChanges(plat::InputDeviceType::Keyboard, inserted, removed);
    for (std::uint32_t port = 0; port < plat::kMaxKeyboardPorts; ++port) {
        if (((removed >> port) & 1u) && mKeyboardOpen[port]) {
            devices.Close(plat::InputDeviceType::Keyboard, port);
            mKeyboardOpen[port] = false;
            --mKeyboardCount;
        }
        if (((inserted >> port) & 1u) && !mKeyboardOpen[port]) {
            mKeyboardOpen[port] = devices.Open(plat::InputDeviceType::Keyboard, port);
            if (mKeyboardOpen[port]) ++mKeyboardCount;
        }
    }
    for (std::uint32_t port = 0; port < plat::kMaxKeyboardPorts; ++port) {
        if (!mKeyboardOpen[port] || !devices.GetKeystroke(port, mKeystroke)) continue;
        if (mKeystroke.ascii != 0) return mKeystroke.ascii;
        // Keys without a character are returned as their virtual key code cut to a char, so the
        // caller can't tell the two kinds apart.
        if (mKeystroke.virtualKey != 0) return static_cast<char>(mKeystroke.virtualKey);
    }
    return 0;
}

bool KQInputImplx::IsIdleTimeExpired() {
    if (mIdleTimeout == 0) return false;
    // Unsigned subtraction stays right when the tick wraps: from 0xFFFFFF00 to 0x100 it gives 512
    // ms. A timeout of 0 switches the test off.
    return SystemTicks() - mLastInputTick > mIdleTimeout;
}

void KQInputImplx::GetConnectedControllers(bool& a, bool& b, bool& c, bool& d) {
    a = (mConnectedMask & 1u) != 0;
    b = (mConnectedMask & 2u) != 0;
    c = (mConnectedMask & 4u) != 0;
    d = (mConnectedMask & 8u) != 0;
}

void KQInputImplx::AddButtonSequence(std::int32_t msgID, std::int32_t length, std::int32_t b1, std::int32_t b2,
                                     std::int32_t b3, std::int32_t b4, std::int32_t b5) {
    if (length < 1 || length > kMaxSequenceButtons) {
        LogValue("KQInputImplx::AddButtonSequence: length out of range, ignored: ", length);
        return;
    }
    KQButtonSequence sequence;
    sequence.mMsgID = msgID;
    sequence.mLength = length;
    const std::int32_t buttons[kMaxSequenceButtons] = {b1, b2, b3, b4, b5};
    // Buttons passed beyond the length are replaced by -1, so callers may fill the spare arguments
    // with anything.
    for (std::int32_t i = 0; i < kMaxSequenceButtons; ++i) sequence.mButtons[i] = i < length ? buttons[i] : -1;
    mSequences.Add(sequence);
}

void KQInputImplx::SetUIXEngine(ILiveEngine* engine) {
    if (mUIXEngine != nullptr) KQASSERT(mUIXEngine == NULL);
    mUIXEngine = engine;
}

void KQInputImplx::GetUIXInputFlags(std::uint32_t flags[kMaxInputControllers]) {
    // The size is taken from the member because an array parameter is really a pointer. The caller
    // must provide room for kMaxInputControllers values.
    std::memcpy(flags, mUIXInputFlags, sizeof mUIXInputFlags);
}

// Starts a shake whose motors fade separately, each over its own time. The new speeds replace
// those of a running shake unless both are lower.
void KQInputImplx::SetShakeWithFalloff(std::uint32_t controller, std::uint16_t left, std::uint16_t right,
                                       float leftSeconds, float rightSeconds) {
    if (!ControllerInRange(controller, "KQInputImplx::SetShakeWithFalloff")) return;
    // Compared with the speeds the running shake began with, not the faded ones. During a shake of
    // 40000 and 20000, a request for 30000 and 10000 is ignored, while 30000 and 25000 takes over.
    if (mShakeActive[controller] && left < mShakeLeft[controller] && right < mShakeRight[controller]) return;
    std::uint32_t now = SystemTicks();
    mShakeLeft[controller] = left;
    mShakeRight[controller] = right;
    mShakeStartLeft[controller] = mShakeStartRight[controller] = now;
    mShakeEndLeft[controller] = now + DurationMs(leftSeconds);
    mShakeEndRight[controller] = now + DurationMs(rightSeconds);
    mShakeActive[controller] = true;
    mRumbleDirty[controller] = true;
}

// The rumble has no end time: it goes on until StopRumble or another SetRumble, and shows again
// after a shake that was stronger.
void KQInputImplx::SetRumble(std::int32_t controller, std::uint16_t left, std::uint16_t right) {
    if (!ControllerInRange(controller, "KQInputImplx::SetRumble")) return;
    mConstantLeft[controller] = left;
    mConstantRight[controller] = right;
    mConstantRumbleOn[controller] = true;
    mRumbleDirty[controller] = true;
}

void KQInputImplx::StopRumble(std::uint32_t controller) {
    if (!ControllerInRange(controller, "KQInputImplx::StopRumble")) return;
    mConstantLeft[controller] = mConstantRight[controller] = 0;
    mConstantRumbleOn[controller] = false;
    // Makes UpdateRumble send the new speeds once, which is what stops the motors. A shake still
    // running is not cut short.
    mRumbleDirty[controller] = true;
}

// Does not ask whether a pad is present, so a port can be enabled before its pad is plugged in and
// the setting outlasts a removal.
void KQInputImplx::SetControllerEnabled(std::uint32_t controller, bool enabled) {
    if (!ControllerInRange(controller, "KQInputImplx::SetControllerEnabled")) return;
    if (enabled) {
        mEnabledMask |= 1u << controller;
    } else {
        mEnabledMask &= ~(1u << controller);
    }
}

void KQInputImplx::RecordInputCommand() {
    gRecordInput = true;
    gPlayInputScript = false;
}

// The script name is argv[1], as argv[0] is the command itself. A refused call leaves the switches
// and the earlier name as they were.
bool KQInputImplx::PlayInputScriptCommand(std::int32_t argc, const char* const* argv) {
    if (argc < 2 || !argv || !argv[1] || !argv[1][0]) {
        PrintLine("Usage: playinputscript <script file>");
        return false;
    }
    std::size_t length = std::strlen(argv[1]);
    if (length >= kInputScriptNameSize) {
        // Cut, it would name another file: refused with the usage.
        PrintLine("playinputscript: the script name is too long (at most 127 characters)");
        PrintLine("Usage: playinputscript <script file>");
        return false;
    }
    // The extra byte copies the terminator; the length check above made sure it fits.
    std::memcpy(gInputScriptName, argv[1], length + 1);
    gPlayInputScript = true;
    gRecordInput = false;
    return true;
}

void KQInputImplx::SendControllerMessage(std::int32_t msgID, std::uint32_t port) {
    KQSendMessage(static_cast<std::uint16_t>(msgID), KQMessageRoute::SendLocal(), [&](KQGameMessage* msg) {
        // The port travels as an unsigned char, the same type the controller messages handled in
        // this class use.
        msg->AddPayload(static_cast<unsigned char>(port));
    });
}

