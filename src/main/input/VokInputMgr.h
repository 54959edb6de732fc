// VokInputMgr: the input manager: each frame it polls the controller layer and sends one
// game message per input event on this console, keeps a cursor per controller, and
// chooses the binding set (front end, console, game layouts, menus, command map...).
#pragma once

#include <cstdint>
#include <string>

#include "core/containers/KQArray.h"
#include "core/text/KQString.h"
#include "frame/input/IVokInputMgr.h"
#include "frame/input/KQInput.h"
#include "frame/manager/KQManager.h"
#include "simulation/avatars/SimAvatarView.h"

class KQGameMessage;

inline constexpr std::uint16_t kClassID_VokInputMgr = 153;

// Milliseconds between the first and the second press of a double click.
inline constexpr std::uint32_t kDoubleClickWindowMs = 400;

class VokInputMgr : public IVokInputMgr, public KQManager {
public:
    // Makes the manager on the first call; answers the same one afterwards.
    static VokInputMgr* Create();
    static VokInputMgr* Get() { return InstalledAs<VokInputMgr>(); }

    ~VokInputMgr() override;

    // IVokInputMgr
    std::int32_t Initialize(std::uint32_t window) override;
    KQManager* GetManager() override { return this; }
    void UnsupportedOperation() override;
    void NotifyVoiceOverSpeakers(bool on) override;
    bool IsAnalogZoomOn() const override;
    void RegisterCheatSequences() override;
    void SetActionMenuControls(std::uint8_t player) override;
    void SetCommandMenuControls() override;
    void SetScoreboardControls() override;
    void SetFrontEndControls(bool clearFirst, std::uint8_t controller) override;
    void SetConsoleControls() override;
    void ResetAndSetConsoleControls() override;
    void SetCommandMapControls() override;
    void SetGameControls(std::uint8_t player) override;
    void SetSpawnZoneControls(std::uint8_t player, bool on) override;
    void ClearControls() override;
    void SetQuitOnlyControls() override;
    void SetAcceptOnlyControls(std::uint8_t controller) override;
    void ResetAvatarActions(std::uint8_t player) override;
    void ResetAllAvatarActions() override;
    void NotifyMenuShown(bool shown) override;
    void GetLastKeyPress(std::int32_t& key, std::int32_t& state) override;
    bool IsAnyButtonPressed() override;
    void StartKeyPressReporting() override;
    void StopKeyPressReporting() override;
    void SkipNextUpdate() override { mSkipNextUpdate = true; }
    void GetConnectedControllers(bool& a, bool& b, bool& c, bool& d) override;
    void SetUIXEngine(ILiveEngine* engine) override;

    // The common processor of the ids that RegisterMessageHandlers registers.
    virtual void HandleMessage(KQGameMessage* msg);

    // KQManager
    void Update() override;
    void Shutdown() override;
    const char* GetName() const override { return "Input"; }
    std::int32_t Initialize() override { return KQManager::Initialize(); }
    std::int32_t RegisterMessageHandlers() override;
    std::int32_t RegisterLateMessageHandlers() override;
    void OnGameStateChanged(KQGameMessage* msg) override;

    // KQStreamable: the manager has no binary form.
    std::uint16_t GetClassID() const override { return kClassID_VokInputMgr; }
    void Read(std::istream&) override {}
    void Write(std::ostream&) const override {}

    // The "cheats" command: the debug sequences, reformatted on first use to a name and
    // button letters ("ChickenMode B B A A").
    static const KQArray<KQString>& GetCheatDescriptions();
    static void FormatCheatDescriptions();
    // One cheat text in the form "cheats" prints it.
    static std::string FormatCheatDescription(const std::string& description);
    // The command itself: "Cheats:" and each description on the console.
    static void PrintCheats();

    // Inspection for tools and tests.
    std::int32_t GetCursorX(std::uint32_t controller) const { return mCursorX[controller & 3u]; }
    std::int32_t GetCursorY(std::uint32_t controller) const { return mCursorY[controller & 3u]; }
    bool IsFrontEndRebindPending() const { return mFrontEndRebindPending; }
    void SetDoubleClickWindow(std::uint32_t milliseconds) { mDoubleClickWindow = milliseconds; }

protected:
    VokInputMgr();

private:
    void OnGamePadInserted(KQGameMessage* msg);
    void OnSetLetterBoxMode(KQGameMessage* msg);
    void OnActivateObserverMode(KQGameMessage* msg);

    void SetRebindGuards();
    void ClearRebindGuards();
    void BindAll(std::int32_t button, std::int32_t msgID, std::uint32_t flags);
    void BindGameLayout(std::uint32_t controller);
    void BindObserverLayout(std::uint32_t controller);
    void BindSpawnZoneLayout(std::uint32_t controller);
    void BindPlayerLayout(std::uint32_t player);
    std::uint32_t LayoutOf(std::uint32_t player) const;
    void CentreCursor(std::uint32_t controller);
    void UpdateCursors();
    std::int32_t ScaledValue(std::int32_t value, std::uint32_t flags, std::int32_t width, std::int32_t height) const;
    std::int32_t DoubleClick(std::int32_t msgID);
    void SendEventMessage(std::int32_t msgID, std::int32_t value, std::int32_t button, std::uint32_t flags,
                          std::uint32_t controller);
    void SendVoiceDefaults(bool post, bool second, bool third);
    void UnregisterMessageHandlers();

    bool mFrontEndRebindPending = false;
    std::int32_t mCursorX[kMaxInputControllers] = {};
    std::int32_t mCursorY[kMaxInputControllers] = {};
    bool mHasFocus = true;
    bool mActive = true;
    bool mSkipNextUpdate = false;
    bool mRebindGuard[kMaxInputControllers] = {};
    bool mIgnoreInput = false;
    bool mRecentreCursors = true;
    bool mReportKeyPresses = false;
    std::int32_t mLastKeyPress[2] = {-1, 0};
    bool mDoubleClickEnabled = false;
    std::int32_t mDoubleClickState = 0;
    std::uint32_t mDoubleClickWindow = kDoubleClickWindowMs;
    std::uint32_t mDoubleClickFirstPress = 0;
    bool mHandlersRegistered = false;

    // What the bindings need beyond this manager to reach the player's soldier: the view
    // the UI manager's stick handling asks about (installed while the manager lives).
    SimAvatarView mAvatarView;
    // The object each controller's game input was last said to reach.
    std::uint32_t mReportedTarget[kMaxInputControllers] = {};
    bool mTargetReported[kMaxInputControllers] = {};
};
