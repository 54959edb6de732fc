// The console's peripheral ports on this machine: four game-controller ports and four
// debug-keyboard ports, read through one installable InputDeviceSource (SDL2 by default).
// Callers poll from the main thread; ports are 0-3 and anything else is refused.
#pragma once

#include <cstdint>

namespace plat {

inline constexpr std::uint32_t kMaxGamepadPorts = 4;
inline constexpr std::uint32_t kMaxKeyboardPorts = 4;

// Bits of PadState::buttons, the pad's digital buttons.
enum PadDigitalButton : std::uint16_t {
    kPadDPadUp = 0x01,
    kPadDPadDown = 0x02,
    kPadDPadLeft = 0x04,
    kPadDPadRight = 0x08,
    kPadStart = 0x10,
    kPadBack = 0x20,
    kPadLeftThumb = 0x40,
    kPadRightThumb = 0x80,
};

// Positions in PadState::analogButtons; each byte is 0 (up) to 255 (fully down).
enum PadAnalogButton : std::uint32_t {
    kPadA = 0,
    kPadB = 1,
    kPadX = 2,
    kPadY = 3,
    kPadBlack = 4,
    kPadWhite = 5,
    kPadLeftTrigger = 6,
    kPadRightTrigger = 7,
    kPadAnalogButtonCount = 8,
};

// One controller's state. Sticks run from -32768 to 32767, up and right positive.
struct PadState {
    std::uint32_t packetNumber = 0;  // changes whenever the state changes
    std::uint16_t buttons = 0;
    std::uint8_t analogButtons[kPadAnalogButtonCount] = {};
    std::int16_t thumbLX = 0;
    std::int16_t thumbLY = 0;
    std::int16_t thumbRX = 0;
    std::int16_t thumbRY = 0;
};

// Rumble request. SetState fills status: 0 done, kFeedbackPending while the motors
// have not taken the request yet.
inline constexpr std::uint32_t kFeedbackPending = 997;
struct PadFeedback {
    std::uint32_t status = 0;
    std::uint16_t leftMotorSpeed = 0;
    std::uint16_t rightMotorSpeed = 0;
};

// A key press of a debug keyboard: a virtual key code and its character (0 when none).
struct Keystroke {
    std::uint8_t virtualKey = 0;
    char ascii = 0;
    std::uint8_t flags = 0;  // kKeystrokeKeyUp and the like; only key downs are reported
};

enum class InputDeviceType { Gamepad, Keyboard };

class InputDeviceSource {
public:
    virtual ~InputDeviceSource() = default;

    // Starts the device services; called once before the first query. True when the
    // source can deliver devices (a source without any device still answers true).
    virtual bool Initialize() = 0;
    virtual void Shutdown() = 0;
    // Called once at the start of each input update, before the queries of that frame;
    // a source that plays recorded input steps to its next frame here.
    virtual void NextFrame() {}

    // Bit n set: a device of that type is present in port n.
    virtual std::uint32_t GetDevices(InputDeviceType type) = 0;
    // Ports whose device was inserted or removed since the last call for that type.
    // A device pulled and put back between two calls shows in both masks.
    virtual bool GetDeviceChanges(InputDeviceType type, std::uint32_t& inserted, std::uint32_t& removed) = 0;

    virtual bool Open(InputDeviceType type, std::uint32_t port) = 0;
    virtual void Close(InputDeviceType type, std::uint32_t port) = 0;

    // The pad's current state; false when no open pad is in the port.
    virtual bool GetState(std::uint32_t port, PadState& state) = 0;
    // Sets the rumble motors; false when no open pad is in the port.
    virtual bool SetState(std::uint32_t port, PadFeedback& feedback) = 0;
    // Takes the oldest key press of an open keyboard; false when there is none.
    virtual bool GetKeystroke(std::uint32_t port, Keystroke& keystroke) = 0;
};

// A source with no devices at all: every port stays empty (headless runs, tests).
class NoInputDevices : public InputDeviceSource {
public:
    bool Initialize() override { return true; }
    void Shutdown() override {}
    std::uint32_t GetDevices(InputDeviceType) override { return 0; }
    bool GetDeviceChanges(InputDeviceType, std::uint32_t& inserted, std::uint32_t& removed) override {
        inserted = removed = 0;
        return true;
    }
    bool Open(InputDeviceType, std::uint32_t) override { return false; }
    void Close(InputDeviceType, std::uint32_t) override {}
    bool GetState(std::uint32_t, PadState&) override { return false; }
    bool SetState(std::uint32_t, PadFeedback&) override { return false; }
    bool GetKeystroke(std::uint32_t, Keystroke&) override { return false; }
};

// The source in use: the installed one, else the SDL2 source (made on first use).
InputDeviceSource& GetInputDevices();
// Installs a source (tests, tools); null goes back to the SDL2 source.
void SetInputDeviceSource(InputDeviceSource* source);

}  // namespace plat
