// PadScriptDevices: a device source that plays a pad script (PadScript.h): pad 0, and
// any other pad the script names, is present from the start and holds, each frame, the
// state the script's lines up to that frame give it. A script with typed keys has a
// keyboard in port 0 that gives each of them once its frame has come; else no keyboard. The development
// option --input-script installs it; tests install it by hand.
#pragma once

#include <cstdint>
#include <string>

#include "platform/input/InputDevices.h"
#include "platform/input/PadScript.h"

namespace plat {

class PadScriptDevices : public InputDeviceSource {
public:
    // The script is read at Initialize: from the host file, or from the script given.
    explicit PadScriptDevices(const char* hostPath, PadScriptLog log);
    explicit PadScriptDevices(const PadScript& script);

    bool Initialize() override;
    void Shutdown() override {}
    void NextFrame() override;

    std::uint32_t GetDevices(InputDeviceType type) override;
    bool GetDeviceChanges(InputDeviceType type, std::uint32_t& inserted, std::uint32_t& removed) override;
    bool Open(InputDeviceType type, std::uint32_t port) override;
    void Close(InputDeviceType type, std::uint32_t port) override;
    bool GetState(std::uint32_t port, PadState& state) override;
    // Rumble goes nowhere; the request is taken at once.
    bool SetState(std::uint32_t port, PadFeedback& feedback) override;
    bool GetKeystroke(std::uint32_t port, Keystroke& keystroke) override;

    // A game that starts later than the program (a hosted game waits in its lobby) holds
    // the script: it goes back to its frame 0 and stays there, the pads in that frame's
    // state, until Resume; the frame after Resume is the script's frame 1.
    void Hold();
    void Resume() { mHeld = false; }
    bool IsHeld() const { return mHeld; }

    // The frame being played: 0 until the first NextFrame.
    std::uint32_t GetFrame() const { return mFrame; }
    const PadScript& GetScript() const { return mScript; }

private:
    void PlayUpTo(std::uint32_t frame);

    std::string mHostPath;
    PadScriptLog mLog = nullptr;
    bool mLoaded = false;
    PadScript mScript;
    std::size_t mNextStep = 0;
    std::size_t mNextKey = 0;
    bool mKeyboardOpen = false;
    std::uint32_t mFrame = 0;
    bool mHeld = false;
    std::uint32_t mPresent = 1;  // pad 0 and the pads the script names
    std::uint32_t mOpen = 0;
    // Pads the script plugged or unplugged since the last GetDeviceChanges.
    std::uint32_t mInserted = 0;
    std::uint32_t mRemoved = 0;
    PadState mPads[kMaxGamepadPorts];
};

}  // namespace plat
