// IVokInputMgr: the input manager as other subsystems see it: the binding sets they switch
// to, cursors, key-press reporting and the controllers present. Get answers null until
// VokInputMgr::Create has made the manager.
#pragma once

#include <cstdint>

#include "frame/manager/KQServiceSlot.h"

class KQManager;
class ILiveEngine;

// Controller argument of SetFrontEndControls meaning every connected controller, and
// player argument of SetGameControls meaning every active local player.
inline constexpr std::uint8_t kInputAllControllers = 255;
inline constexpr std::uint8_t kInputAllPlayers = 255;

class IVokInputMgr : public KQServiceSlot<IVokInputMgr> {
public:
    virtual std::int32_t Initialize(std::uint32_t window) = 0;
    virtual KQManager* GetManager() = 0;
    virtual void UnsupportedOperation() = 0;
    virtual void NotifyVoiceOverSpeakers(bool on) = 0;
    virtual void RegisterCheatSequences() = 0;
    virtual void SetActionMenuControls(std::uint8_t player) = 0;
    virtual void SetCommandMenuControls() = 0;
    virtual void SetScoreboardControls() = 0;
    virtual void SetFrontEndControls(bool clearFirst, std::uint8_t controller) = 0;
    virtual void SetConsoleControls() = 0;
    virtual void ResetAndSetConsoleControls() = 0;
    virtual void SetCommandMapControls() = 0;
    virtual void SetGameControls(std::uint8_t player) = 0;
    virtual void SetSpawnZoneControls(std::uint8_t player, bool on) = 0;
    // The controls of a player whose soldier died (controller port 0-3); by default the
    // game controls stay.
    virtual void SetDeadPlayerControls(std::uint8_t port, bool on) { (void)port, (void)on; }
    // The analogue zoom switch ("analogzoom"): while it is on, a local player's analogue
    // zoom steers his view's camera alone and his soldier leaves it be. Off by default.
    virtual bool IsAnalogZoomOn() const { return false; }
    virtual void ClearControls() = 0;
    virtual void SetQuitOnlyControls() = 0;
    virtual void SetAcceptOnlyControls(std::uint8_t controller) = 0;
    virtual void ResetAvatarActions(std::uint8_t player) = 0;
    virtual void ResetAllAvatarActions() = 0;
    virtual void NotifyMenuShown(bool shown) = 0;
    virtual void GetLastKeyPress(std::int32_t& key, std::int32_t& state) = 0;
    virtual bool IsAnyButtonPressed() = 0;
    virtual void StartKeyPressReporting() = 0;
    virtual void StopKeyPressReporting() = 0;
    virtual void SkipNextUpdate() = 0;
    virtual void GetConnectedControllers(bool& a, bool& b, bool& c, bool& d) = 0;
    virtual void SetUIXEngine(ILiveEngine* engine) = 0;

protected:
    IVokInputMgr() = default;
    virtual ~IVokInputMgr() = default;
    IVokInputMgr(const IVokInputMgr&) = delete;
    IVokInputMgr& operator=(const IVokInputMgr&) = delete;
};
