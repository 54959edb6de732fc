// An input manager for the tests of the layers that switch the pads' binding sets: it
// records each switch as a line ("action 0", "game 0", "dead 2 off", "menu 255", "clear"),
// answers the analogue zoom switch and the any-button state the test sets, and does
// nothing else.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/input/IVokInputMgr.h"

namespace tavrin::test {

class RecordingInputMgr : public IVokInputMgr {
public:
    std::int32_t Initialize(std::uint32_t) override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    void UnsupportedOperation() override {}
    void NotifyVoiceOverSpeakers(bool) override {}
    void RegisterCheatSequences() override {}
    void SetActionMenuControls(std::uint8_t player) override { Record("action", player); }
    void SetCommandMenuControls() override {}
    void SetScoreboardControls() override {}
    void SetFrontEndControls(bool, std::uint8_t controller) override { Record("menu", controller); }
    void SetConsoleControls() override {}
    void ResetAndSetConsoleControls() override {}
    void SetCommandMapControls() override {}
    void SetGameControls(std::uint8_t player) override { Record("game", player); }
    void SetSpawnZoneControls(std::uint8_t, bool) override {}
    void SetDeadPlayerControls(std::uint8_t port, bool on) override {
        mCalls.push_back("dead " + std::to_string(port) + (on ? " on" : " off"));
    }
    bool IsAnalogZoomOn() const override { return mAnalogZoom; }
    void ClearControls() override { mCalls.push_back("clear"); }
    void SetQuitOnlyControls() override {}
    void SetAcceptOnlyControls(std::uint8_t) override {}
    void ResetAvatarActions(std::uint8_t) override {}
    void ResetAllAvatarActions() override {}
    void NotifyMenuShown(bool) override {}
    void GetLastKeyPress(std::int32_t& key, std::int32_t& state) override { key = state = 0; }
    bool IsAnyButtonPressed() override { return mAnyButton; }
    void StartKeyPressReporting() override {}
    void StopKeyPressReporting() override {}
    void SkipNextUpdate() override {}
    void GetConnectedControllers(bool& a, bool& b, bool& c, bool& d) override { a = b = c = d = false; }
    void SetUIXEngine(ILiveEngine*) override {}

    std::vector<std::string> mCalls;
    bool mAnalogZoom = false;
    bool mAnyButton = false;

private:
    void Record(const char* what, std::uint8_t player) { mCalls.push_back(std::string(what) + " " + std::to_string(player)); }
};

}  // namespace tavrin::test
