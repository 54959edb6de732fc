// VokRootContainer: the game's root of the interface: on top of the base root's screen stack
// it opens the screens of each game phase, turns the sticks into menu navigation, runs the
// quit button, the five-button legend, the message boxes and the pad and cable dialogs.
#pragma once

#include <cstdint>

#include "core/text/KQString.h"
#include "render/KQComPtr.h"
#include "ui/IVokTextInputHost.h"
#include "ui/component/KQRootContainer.h"

class IKQSurface;
class KQGameMessage;
class KQScreenSpaceModel;
class TextInputCircle;

class VokRootContainer : public KQRootContainer, public IVokTextInputHost {
public:
    static constexpr std::uint32_t kLegendButtons = 5;
    static constexpr std::uint32_t kLegendA = 0, kLegendB = 1, kLegendY = 2, kLegendX = 3, kLegendStart = 4;
    static constexpr std::uint32_t kLegendStringIDs[kLegendButtons] = {0xE0041F, 0xE00421, 0xE00422, 0xE00424,
                                                                       0xE00426};
    static constexpr std::uint32_t kNavigationRepeatMs = 300;
    static constexpr std::int32_t kStickDeadZone = 25;
    static constexpr std::uint32_t kNoStringID = 0xFFFFFFFFu;
    static constexpr std::uint32_t kPadTextID = 0xE0031D;
    static constexpr std::uint32_t kCableTextID = 0xE003A5;
    static constexpr std::uint32_t kTrainingTokenTextID = 0xE00322;
    static constexpr std::uint32_t kAnnunciatorTextID = 0xE000C6;
    static constexpr std::int32_t kMaxAnnunciator = 21;
    static constexpr float kConnectionLossSeconds = 4.0f;
    static constexpr std::uint32_t kCableDialogMs = 4000;
    // The longest text a message box takes; the rest of a longer one is cut.
    static constexpr std::uint32_t kMaxBoxText = 512;

    // The game root, or null before Create.
    static VokRootContainer* Get();
    // The game root, made on the first call and recorded as the process's KQRootContainer.
    static VokRootContainer* Create();

    VokRootContainer();
    ~VokRootContainer() override;

    void Initialize() override;
    // The steps after the resource is read: the development autoexec lines, the console,
    // the children's Finish, the counterpart texture, the bound screens, the hidden legend.
    void Finish() override;
    // Every child releases its quads except the HUD boxes that keep theirs across a load.
    void ReleaseRenderNode() override;
    void Update() override;
    void ProcessMessage(KQGameMessage* msg) override;
    void RegisterHandlers() override;
    void UnregisterHandlers() override;

    // The text input circle that receives the sticks while it shows (IVokTextInputHost).
    void SetTextInputCircle(TextInputCircle* circle) override { mTextInputCircle = circle; }
    TextInputCircle* GetTextInputCircle() const { return mTextInputCircle; }

    // The legend: drawn while enabled, each button by its flag.
    void ShowButtonLegend(bool on) { mLegendEnabled = on; }
    bool IsButtonLegendShown() const { return mLegendEnabled; }
    void SetLegendButtons(bool a, bool b, bool y, bool x, bool start);
    bool IsLegendA() const { return mLegendFlags[kLegendA]; }
    bool IsLegendB() const { return mLegendFlags[kLegendB]; }
    bool IsLegendY() const { return mLegendFlags[kLegendY]; }
    bool IsLegendX() const { return mLegendFlags[kLegendX]; }
    bool IsLegendStart() const { return mLegendFlags[kLegendStart]; }
    // A caption by text or by string id for one legend button (kLegendA .. kLegendStart).
    void SetLegendText(std::uint32_t button, const KQUnicodeString& text);
    void SetLegendTextID(std::uint32_t button, std::uint32_t stringID);
    void ResetLegendTexts();
    // Whether the legend draws this frame (its rules of Update).
    bool IsLegendDrawn() const;

    // The start screen's Accept: the first quit press no longer asks its space question.
    void ClearQuitFlags() { mQuitGuard = mStartScreenQuitPending = false; }
    bool IsStartScreenQuitPending() const { return mStartScreenQuitPending; }
    bool IsShellMenuVisible() const;
    // How the multiplayer screens play: 0 split screen, 1 system link, 2 online (also set by
    // a join from the friends pages).
    static constexpr std::int32_t kNetworkKind_Online = 2;
    void SetNetworkKind(std::int32_t kind) { mNetworkKind = kind; }
    std::int32_t GetNetworkKind() const { return mNetworkKind; }
    // The game mode screen reached from the online match choice only records the lobby
    // configuration (2 co-op, 3 solo, 4 team) for the search that follows.
    void SetCameFromLiveSelect(bool on) { mCameFromLiveSelect = on; }
    bool CameFromLiveSelect() const { return mCameFromLiveSelect; }
    void SetGameType(std::int32_t type) { mGameType = type; }
    std::int32_t GetGameType() const { return mGameType; }
    // The online road's way in, chosen on the Live select screen: 0 quick match, 1 search with
    // criteria, 4 host.
    void SetLiveSearchMode(std::int32_t mode) { mLiveSearchMode = mode; }
    std::int32_t GetLiveSearchMode() const { return mLiveSearchMode; }
    // The screens turn the queued message boxes on while they are shown and not busy.
    void SetMessageBoxesEnabled(bool on) { mMessageBoxesEnabled = on; }
    bool AreMessageBoxesEnabled() const { return mMessageBoxesEnabled; }
    bool IsEquipSetupVisible() const;
    void SetEquipmentDelay(float seconds);
    // Whether a mission's start opens the kit screen: not in a -mission or -client launch.
    static bool KitScreenAtStart();
    void RequestEquipmentScreen() { mEquipmentCountdown = 1; }
    std::int32_t GetEquipmentCountdown() const { return mEquipmentCountdown; }
    bool IsShellReleasing() const { return mShellReleasing; }
    bool IsSavedGameLoading() const { return mSavedGameLoading; }
    bool IsPadRemovedPending(std::uint32_t controller) const {
        return controller < kMaxControllers && mPadRemovedPending[controller];
    }
    bool IsConnectionLossPending() const { return mConnectionLossPending; }
    // The Live icon over the game: drawn in the Action phase while shown. The change into
    // Action shows it for a game played over the Live service.
    void SetLiveIconShown(bool on) { mLiveIconShown = on; }
    bool IsLiveIconShown() const { return mLiveIconShown; }
    const KQScreenSpaceModel* GetLiveIcon() const { return mXBoxLiveIcon; }
    // The PDA's counterpart pictures, held from Finish on (null without a renderer).
    IKQSurface* GetCounterpartTexture() const { return mCounterpartTexture.Get(); }
    // The visible screen on top, null for none.
    KQComponent* FirstVisibleChild() const { return GetTopScreen(); }

    // The handlers.
    void HandleGameStateChange(KQGameMessage* msg);
    void HandleDisplayMessageBox(KQGameMessage* msg);
    void HandleXboxConnectionStatus(KQGameMessage* msg);
    // Shows the dialog of a removed pad for an active player (again after a phase change).
    void HandleGamePadRemoved(std::uint32_t controller);
    void OnGamePadRemoved(KQGameMessage* msg);
    void OnGamePadInserted(KQGameMessage* msg);
    void OnSetupError(KQGameMessage* msg);
    void OnQuit(KQGameMessage* msg);
    void OnLoadGame(KQGameMessage* msg);
    void OnExitToShell(KQGameMessage* msg);
    void OnAnnunciator(KQGameMessage* msg);
    void OnLaunchFriendsList(KQGameMessage* msg);
    void OnUIXExited(KQGameMessage* msg);

    // The training box's text cut into its four lines: each controls token starts a line
    // and is replaced by its button text for the configuration (0-3); a text that does not
    // start with a token starts on line 0, tokens past the fourth stay on line 3.
    static void SplitTrainingText(const KQUnicodeString& text, std::int32_t configuration, KQUnicodeString lines[4]);

    // The game held (kMsgID_AboutToPauseAction, the game manager suspended) and let go again
    // (kMsgID_AboutToResumeAction, resumed), in single player or offline only; the root's
    // full-screen menus and the in-game pause menus share them.
    void PauseIfOffline();
    void Resume();

private:
    void OnMessage(KQGameMessage* msg) { ProcessMessage(msg); }
    void ChangePhase(std::uint8_t phase, std::uint8_t previous);
    void OnSetPlayerState(KQGameMessage* msg);
    void OnKeyPressed(KQGameMessage* msg);
    void OnShowScoreBoard(KQGameMessage* msg);
    void OnShowEquipSetup(KQGameMessage* msg);
    void ForwardToTop(KQGameMessage* msg);
    void SendNavigation(KQComponent* top, std::uint8_t player, std::int32_t direction);
    // The mission's own movie at the start of the Action phase (single player or offline),
    // with the game held until it ends; false when there is none to play.
    bool StartMissionMovie();
    void OpenPadDialog(std::uint32_t controller, bool paused);
    bool HandleNextPendingPad();
    void EndPadDialog(std::uint32_t controller);
    void RestoreInput(std::uint32_t controller);
    void CheckConnectionLoss();
    void StepEquipment();
    void DrawLegend();
    void BuildLiveIcon();
    void SnapshotShellModels();
    void DrawLiveIcon();
    bool IsChildVisible(const char* name) const;
    void ShowMessageBoxLine(const char* verb, const KQUnicodeString& text) const;

    bool mPadRemovedPending[kMaxControllers] = {};
    std::int32_t mLastStickX[kMaxControllers] = {};
    std::int32_t mLastStickY[kMaxControllers] = {};
    std::uint32_t mLastRepeatTime = 0;
    KQComponent* mBound[8] = {};
    TextInputCircle* mTextInputCircle = nullptr;
    KQComPtr<IKQSurface> mCounterpartTexture;
    bool mLegendEnabled = false;
    bool mSavedGameLoading = false;
    std::int32_t mEquipmentCountdown = 0;
    float mEquipmentTime = 0.0f;
    KQScreenSpaceModel* mXBoxLiveIcon = nullptr;
    bool mLiveIconShown = false;
    bool mQuitGuard = true;
    bool mStartScreenQuitPending = true;
    bool mShellReleasing = false;
    bool mConnectionLossPending = false;
    float mConnectionLossTime = 0.0f;
    bool mLiveListOpenedInGame = false;
    std::uint32_t mShellEntries = 0;
    KQComponent* mLegendButtons[kLegendButtons] = {};
    bool mLegendFlags[kLegendButtons] = {};
    bool mHandlersRegistered = false;
    std::int32_t mNetworkKind = 0;
    bool mCameFromLiveSelect = false;
    std::int32_t mGameType = 2;
    bool mMessageBoxesEnabled = false;
    std::int32_t mLiveSearchMode = 0;
};
