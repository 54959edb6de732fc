/*
 * Plays a parsed pad script as an input source, moving forward through its steps and keys as
 * frames pass. Initialize loads the script and applies frame 0; each NextFrame then advances one
 * frame and lets PlayUpTo apply the steps that have come due. A pad must be opened before GetState
 * reads it, and an unplug in the script closes it again. Hold rewinds to frame 0 and stops the
 * count until Resume.
 */
#include "platform/input/PadScriptDevices.h"

#include <cstring>
#include <string>

namespace plat {

// A null path becomes an empty one, which Load reports as no file named.
PadScriptDevices::PadScriptDevices(const char* hostPath, PadScriptLog log) : mHostPath(hostPath ? hostPath : ""), mLog(log) {}

// No log is set, so a script handed over this way plays without log lines.
PadScriptDevices::PadScriptDevices(const PadScript& script) : mLoaded(true), mScript(script) {}

// Succeeds even when the file cannot be read: pad 0 is then present and at rest. The file is read
// once, and a later call replays the script already in memory.
bool PadScriptDevices::Initialize() {
    if (!mLoaded) {
        mScript.Load(mHostPath.c_str(), mLog);
        mLoaded = true;
    }
    mPresent = 1u | mScript.GetPortsUsed();
    // Cleared before frame 0 plays, so being present at the start is no insertion, while an unplug
    // at frame 0 is still reported.
    mInserted = mRemoved = 0;
    mNextStep = 0;
    mNextKey = 0;
    mFrame = 0;
    for (PadState& pad : mPads) pad = PadState();
    PlayUpTo(0);  // frame 0 holds from the start
    return true;
}

void PadScriptDevices::Hold() {
    mHeld = true;
    // The pads the script pulled out are back.
    const std::uint32_t all = 1u | mScript.GetPortsUsed();
    // Only pads now missing are reported: with pads 0 and 1 in the script and pad 1 pulled out,
    // just bit 1 is set. Such a pad must be opened again.
    mInserted |= all & ~mPresent;
    mPresent = all;
    mNextStep = 0;
    mNextKey = 0;
    mFrame = 0;
    // The pads start over, but their packets keep counting up, so that a reader sees the
    // state change.
    for (PadState& pad : mPads) {
        const auto packet = pad.packetNumber;
        pad = PadState();
        pad.packetNumber = packet + 1;
    }
    PlayUpTo(0);
}

void PadScriptDevices::NextFrame() {
    if (mHeld) return;
    // Stopping at the limit keeps the count from wrapping to 0.
    if (mFrame < PadScript::kMaxFrame) ++mFrame;
    PlayUpTo(mFrame);
}

// Applies steps from mNextStep on until one lies after the frame. It cannot go back; a rewind has
// to reset mNextStep and the pads first, as Hold does.
void PadScriptDevices::PlayUpTo(std::uint32_t frame) {
    const auto& steps = mScript.GetSteps();
    bool changed[kMaxGamepadPorts] = {};
    std::string played[kMaxGamepadPorts];  // what changed, for the log
    for (; mNextStep < steps.size() && steps[mNextStep].frame <= frame; ++mNextStep) {
        const PadScriptStep& step = steps[mNextStep];
        if (step.port >= kMaxGamepadPorts) continue;
        const PadState before = mPads[step.port];
        if (step.control == PadScriptStep::Control::Plug) {
            const std::uint32_t bit = 1u << step.port;
            const bool present = (mPresent & bit) != 0;
            // Plugging a pad that is already in, or pulling one that is out, is no device change.
            if (present != (step.value != 0)) {
                mPresent ^= bit;
                (step.value ? mInserted : mRemoved) |= bit;
                // After this GetState fails for the pad, and putting it back does not reopen it;
                // the caller has to call Open.
                if (!step.value) mOpen &= ~bit;
                changed[step.port] = true;
                if (mLog) played[step.port] += " " + PadScript::Describe(step);
            }
            PadScript::Apply(step, mPads[step.port]);
            continue;
        }
        PadScript::Apply(step, mPads[step.port]);
        // Neither copy has a new packet number yet, so equal bytes mean the step changed nothing,
        // such as "press a" on a button already at 255.
        if (std::memcmp(&before, &mPads[step.port], sizeof before) == 0) continue;
        changed[step.port] = true;
        if (mLog) played[step.port] += " " + PadScript::Describe(step);
    }
    for (std::uint32_t port = 0; port < kMaxGamepadPorts; ++port) {
        if (!changed[port]) continue;
        // One packet a call however many steps the pad had, so changes that share a frame reach
        // the reader as one new state.
        ++mPads[port].packetNumber;
        if (mLog) {
            const std::string line = "input script: frame " + std::to_string(frame) + " pad " + std::to_string(port) +
                                     played[port];
            mLog(line.c_str());
        }
    }
}

std::uint32_t PadScriptDevices::GetDevices(InputDeviceType type) {
    if (type == InputDeviceType::Keyboard) return mScript.GetKeys().empty() ? 0u : 1u;
    return mPresent;
}

// Gives one due key a call and moves on. Keys not fetched in their frame wait, in order, for later
// calls.
bool PadScriptDevices::GetKeystroke(std::uint32_t port, Keystroke& keystroke) {
    const auto& keys = mScript.GetKeys();
    if (port != 0 || !mKeyboardOpen || mNextKey >= keys.size() || keys[mNextKey].frame > mFrame) return false;
    keystroke = keys[mNextKey++].stroke;
    return true;
}

bool PadScriptDevices::GetDeviceChanges(InputDeviceType type, std::uint32_t& inserted, std::uint32_t& removed) {
    inserted = removed = 0;
    if (type != InputDeviceType::Gamepad) return false;
    // The pads are there from the start and stay, but for the script's unplug and plug.
    inserted = mInserted;
    removed = mRemoved;
    // Reading takes the changes, so each is reported once.
    mInserted = mRemoved = 0;
    return inserted != 0 || removed != 0;
}

bool PadScriptDevices::Open(InputDeviceType type, std::uint32_t port) {
    if (type == InputDeviceType::Keyboard) {
        mKeyboardOpen = port == 0 && !mScript.GetKeys().empty();
        return mKeyboardOpen;
    }
    // A pad the script has pulled out cannot be opened until it is plugged back in.
    if (type != InputDeviceType::Gamepad || port >= kMaxGamepadPorts || !((mPresent >> port) & 1u)) return false;
    mOpen |= 1u << port;
    return true;
}

void PadScriptDevices::Close(InputDeviceType type, std::uint32_t port) {
    if (type == InputDeviceType::Keyboard && port == 0) mKeyboardOpen = false;
    if (type == InputDeviceType::Gamepad && port < kMaxGamepadPorts) mOpen &= ~(1u << port);
}

// Reading does not advance the script, so repeated reads within a frame give the same state and
// packet number.
bool PadScriptDevices::GetState(std::uint32_t port, PadState& state) {
    if (port >= kMaxGamepadPorts || !((mOpen >> port) & 1u)) return false;
    state = mPads[port];
    return true;
}

bool PadScriptDevices::SetState(std::uint32_t port, PadFeedback& feedback) {
    if (port >= kMaxGamepadPorts || !((mOpen >> port) & 1u)) return false;
    feedback.status = 0;
    return true;
}

}  // namespace plat
