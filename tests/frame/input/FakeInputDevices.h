// A device source for tests: pads that tests insert, remove and set by hand, keyboards
// that hold queued keystrokes, and a record of the rumble requests. Installs itself for
// its lifetime. Also a settable clock for the input layer's two clocks.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/input/InputDevices.h"

namespace tavrin::test {

// Device sets are masks with bit n for port n, so port 2 is 4. A pad must be present and opened
// before its state can be read or its motors set. Gamepad ports must be below kMaxGamepadPorts,
// the length of the arrays.
class FakeInputDevices : public plat::InputDeviceSource {
public:
    FakeInputDevices() { plat::SetInputDeviceSource(this); }
    // Clears the source and does not restore an earlier one, so two instances must not overlap.
    ~FakeInputDevices() override { plat::SetInputDeviceSource(nullptr); }

    void Insert(std::uint32_t port) {
        mPresent |= 1u << port;
        mInserted |= 1u << port;
    }
    // Also closes the port and resets its pad, so a later insertion does not start with old
    // buttons held.
    void Remove(std::uint32_t port) {
        mPresent &= ~(1u << port);
        mRemoved |= 1u << port;
        mOpen &= ~(1u << port);
        pads[port] = plat::PadState();
    }
    // Present from the start, without a change to report.
    void Plug(std::uint32_t port) { mPresent |= 1u << port; }
    void SetKeyboard(bool present) { mKeyboard = present ? 1u : 0u; }
    void QueueKey(char ascii, std::uint8_t virtualKey = 0) { mKeys.push_back({virtualKey, ascii, 0}); }

    bool Initialize() override { return true; }
    void Shutdown() override {}
    std::uint32_t GetDevices(plat::InputDeviceType type) override {
        return type == plat::InputDeviceType::Gamepad ? mPresent : mKeyboard;
    }
    bool GetDeviceChanges(plat::InputDeviceType type, std::uint32_t& inserted, std::uint32_t& removed) override {
        if (type == plat::InputDeviceType::Keyboard) {
            // Keyboards never report a change; they are found through GetDevices or Open.
            inserted = removed = 0;
            return false;
        }
        inserted = mInserted;
        removed = mRemoved;
        // A change is reported once: after Insert(2) the first call gives 4 and the next gives 0.
        mInserted = mRemoved = 0;
        return inserted || removed;
    }
    bool Open(plat::InputDeviceType type, std::uint32_t port) override {
        // Leaves opens and mOpen alone, so both speak of pads only.
        if (type == plat::InputDeviceType::Keyboard) return (mKeyboard >> port) & 1u;
        if (!((mPresent >> port) & 1u)) return false;
        ++opens;
        mOpen |= 1u << port;
        return true;
    }
    void Close(plat::InputDeviceType type, std::uint32_t port) override {
        if (type == plat::InputDeviceType::Gamepad) mOpen &= ~(1u << port);
    }
    bool GetState(std::uint32_t port, plat::PadState& state) override {
        if (!((mOpen >> port) & 1u)) return false;
        state = pads[port];
        return true;
    }
    bool SetState(std::uint32_t port, plat::PadFeedback& feedback) override {
        if (!((mOpen >> port) & 1u)) return false;
        ++setStates;
        motorLeft[port] = feedback.leftMotorSpeed;
        motorRight[port] = feedback.rightMotorSpeed;
        // Lets a test play motors that are still busy by setting feedbackStatus to pending; the
        // request is counted and recorded all the same.
        feedback.status = feedbackStatus;
        return true;
    }
    bool GetKeystroke(std::uint32_t port, plat::Keystroke& keystroke) override {
        // Keys are served in queue order on port 0 alone, whether or not a keyboard is set as
        // present.
        if (port != 0 || mKeys.empty()) return false;
        keystroke = mKeys.front();
        mKeys.pop_front();
        return true;
    }

    plat::PadState pads[plat::kMaxGamepadPorts];
    std::uint16_t motorLeft[plat::kMaxGamepadPorts] = {};
    std::uint16_t motorRight[plat::kMaxGamepadPorts] = {};
    std::uint32_t feedbackStatus = 0;
    int setStates = 0;
    int opens = 0;

private:
    std::uint32_t mPresent = 0;
    std::uint32_t mInserted = 0;
    std::uint32_t mRemoved = 0;
    std::uint32_t mOpen = 0;
    std::uint32_t mKeyboard = 0;
    std::deque<plat::Keystroke> mKeys;
};

// One settable millisecond clock for both clocks of the input layer.
struct FakeInputClock {
    // Shared by the whole test program and not reset here, so tests should advance it relative to
    // its current value.
    static inline std::uint32_t now = 1000;
    static std::uint32_t Read() { return now; }
};

}  // namespace tavrin::test
