// IVokStateMgr: the game-state manager as the rest of the game reaches it: the packed game
// state word and its predicates, the launch flags and the local players. Get never
// answers null; controllers outside 0-3 get the answers of an absent player.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "frame/manager/KQServiceSlot.h"
#include "frame/system/KQPlayerID.h"

// The game state word: phase in bits 24-31, mode in 16-23, screen in 8-15, status in 0-7.
inline constexpr std::uint8_t kGameStatePhase_Init = 1;
inline constexpr std::uint8_t kGameStatePhase_PreShell = 2;
inline constexpr std::uint8_t kGameStatePhase_Shell = 3;
inline constexpr std::uint8_t kGameStatePhase_PostShell = 4;
inline constexpr std::uint8_t kGameStatePhase_PreAction = 5;
inline constexpr std::uint8_t kGameStatePhase_Action = 6;
inline constexpr std::uint8_t kGameStatePhase_PostAction = 7;
inline constexpr std::uint8_t kGameStatePhase_Term = 8;

inline constexpr std::uint8_t kGameStateMode_SinglePlayer = 1;
inline constexpr std::uint8_t kGameStateMode_MultiplayerServer = 2;
inline constexpr std::uint8_t kGameStateMode_MultiplayerClient = 3;

// Screens 6, 25 to 28 and 31 have no name here; the multiplayer front end still uses
// 25 to 28.
inline constexpr std::uint8_t kGameStateScreen_Splash = 1;
inline constexpr std::uint8_t kGameStateScreen_MainMenu = 2;
inline constexpr std::uint8_t kGameStateScreen_SinglePlayerMenu = 3;
inline constexpr std::uint8_t kGameStateScreen_Menu4 = 4;
inline constexpr std::uint8_t kGameStateScreen_MultiplayerMenu = 5;
inline constexpr std::uint8_t kGameStateScreen_OptionsMenu = 7;
inline constexpr std::uint8_t kGameStateScreen_CreditsMenu = 8;
inline constexpr std::uint8_t kGameStateScreen_Briefing = 9;
inline constexpr std::uint8_t kGameStateScreen_Platoon = 10;
inline constexpr std::uint8_t kGameStateScreen_Kit = 11;
inline constexpr std::uint8_t kGameStateScreen_MissionSetup = 12;
inline constexpr std::uint8_t kGameStateScreen_Debriefing = 13;
inline constexpr std::uint8_t kGameStateScreen_ServerSetup = 14;
inline constexpr std::uint8_t kGameStateScreen_MultiplayerSetup = 15;
inline constexpr std::uint8_t kGameStateScreen_Pregame = 16;
inline constexpr std::uint8_t kGameStateScreen_MPConnect = 17;
inline constexpr std::uint8_t kGameStateScreen_MPGameName = 18;
inline constexpr std::uint8_t kGameStateScreen_MPGameSearch = 19;
inline constexpr std::uint8_t kGameStateScreen_MPGameType = 20;
inline constexpr std::uint8_t kGameStateScreen_MPGameSelect = 21;
inline constexpr std::uint8_t kGameStateScreen_MPJoin = 22;
inline constexpr std::uint8_t kGameStateScreen_MPBriefing = 23;
inline constexpr std::uint8_t kGameStateScreen_MPRoster = 24;
inline constexpr std::uint8_t kGameStateScreen_MissionLoading = 29;
inline constexpr std::uint8_t kGameStateScreen_ActionMenu = 30;

inline constexpr std::uint8_t kGameStateStatus_Waiting = 1;
inline constexpr std::uint8_t kGameStateStatus_Loading = 2;
inline constexpr std::uint8_t kGameStateStatus_Running = 3;

// Bits of the launch-option word, set by the launch-line parser (4 by the journal).
enum VokLaunchFlag : std::uint32_t {
    kLaunchFlag_Mission = 0x1,
    kLaunchFlag_Toe = 0x2,
    kLaunchFlag_PlayJournal = 0x4,
    kLaunchFlag_Stencil = 0x10,
    kLaunchFlag_AutoServe = 0x20,
    kLaunchFlag_ModSet = 0x40,
    kLaunchFlag_Server = 0x80,
    kLaunchFlag_Client = 0x100,
    kLaunchFlag_BuildBinary = 0x800,
    kLaunchFlag_ServerScript = 0x1000,
    kLaunchFlag_SplitScreen = 0x2000,
    // "-server" or "-client" over Xbox Live instead of system link.
    kLaunchFlag_Live = 0x4000,
    // With "-live -server": the hosted game uploads its players' ratings (a ranked game).
    kLaunchFlag_Ranked = 0x8000,
};

// A game-object id that names nothing.
inline constexpr std::uint32_t kInvalidGameObjectID = 0xFFFFFFFFu;
// A controller index that names no local player.
inline constexpr std::uint8_t kNoLocalPlayer = 255;

class VokGameInfo;

class IVokStateMgr : public KQServiceSlot<IVokStateMgr> {
public:
    virtual ~IVokStateMgr() = default;

    // The current word, and the word it replaced (0 before the first change).
    virtual std::uint32_t GetGameState() const = 0;
    virtual std::uint32_t GetPreviousGameState() const = 0;
    // True when any bit of the mask is set in the launch-option word.
    virtual bool IsLaunchFlagSet(std::uint32_t mask) const = 0;

    // Local players (controllers 0-3).
    virtual bool IsPlayerActive(std::uint32_t controller) const = 0;
    // The observer flag of an active player.
    virtual bool InObserverMode(std::uint32_t controller) const = 0;
    // The player joined the game as an observer.
    virtual bool StartedAsObserver(std::uint32_t controller) const = 0;
    // Marks the active local player as observing (asserts that the player is active).
    virtual void SetPlayerObserving(std::uint32_t controller) = 0;
    // The object the player controls, and the soldier its view follows.
    virtual std::uint32_t GetAvatarID(std::uint32_t controller) const = 0;
    virtual std::uint32_t GetFollowedHumanID(std::uint32_t controller) const = 0;
    // The lowest active controller; 0 when none is active.
    virtual std::uint8_t GetFirstActivePlayerNdx() const = 0;
    // From the player's options: which of the four in-game button layouts (0-3) the
    // player chose, and the voice flag.
    virtual std::uint8_t GetControlLayout(std::uint32_t controller) const = 0;
    virtual bool GetVoiceFlag(std::uint32_t controller) const = 0;
    // The appear-online flag of the local player's online user information (1 set, 0 clear;
    // 0 outside controllers 0-3), and its toggle. None kept by default.
    virtual std::uint8_t GetPlayerOnlineFlag(std::uint32_t controller) const {
        (void)controller;
        return 0;
    }
    virtual void TogglePlayerOnlineFlag(std::uint32_t controller) { (void)controller; }
    // The local player of the controller is signed in to Live, and signs in as a guest of
    // another account. Neither by default.
    virtual bool IsPlayerSignedInToLive(std::uint32_t controller) const {
        (void)controller;
        return false;
    }
    virtual bool IsPlayerLiveGuest(std::uint32_t controller) const {
        (void)controller;
        return false;
    }
    // kMsgID_ActivateController and kMsgID_DeactivateController to this console: the
    // controllers of the active players take input, the others none; or only the given
    // controller (when its player is active). Nothing by default.
    virtual void ActivateControllersOfActivePlayers() {}
    virtual void ActivateControllerOfPlayer(std::uint32_t controller) { (void)controller; }
    // True while a saved game is being read (records then skip their version checks).
    virtual bool IsLoadingSavedGame() const { return false; }
    // A training mission runs: its message boxes are the training box's.
    virtual bool IsTrainingMode() const { return false; }
    // The local game description; null when this state manager keeps none.
    virtual VokGameInfo* GetGameDescription() const { return nullptr; }
    // Forgets the map of the mission (the simulation's end of a mission unloads it).
    virtual void ClearMapFileName() {}
    // The master's state for the other systems: the current word pushed on the state stack,
    // and (on the master of the channel only) the other systems told to take the fields of
    // the current word whose flags are set. Nothing by default.
    virtual void PushGameState() {}
    virtual void SyncState(std::uint8_t channel, bool takePhase, bool takeMode, bool takeScreen, bool takeStatus) {
        (void)channel, (void)takePhase, (void)takeMode, (void)takeScreen, (void)takeStatus;
    }

    // --- The state word's fields. Each argument of MakeGameState is cut to 8 bits.
    static constexpr std::uint32_t MakeGameState(std::uint32_t phase, std::uint32_t mode, std::uint32_t screen,
                                                 std::uint32_t status) {
        return (phase & 0xFF) << 24 | (mode & 0xFF) << 16 | (screen & 0xFF) << 8 | (status & 0xFF);
    }
    static constexpr std::uint8_t GetStatePhase(std::uint32_t word) { return static_cast<std::uint8_t>(word >> 24); }
    static constexpr std::uint8_t GetGameStateMode(std::uint32_t word) { return static_cast<std::uint8_t>(word >> 16); }
    static constexpr std::uint8_t GetGameStateScreen(std::uint32_t word) { return static_cast<std::uint8_t>(word >> 8); }
    static constexpr std::uint8_t GetGameStateStatus(std::uint32_t word) { return static_cast<std::uint8_t>(word); }
    static constexpr bool IsGameStatePhase(std::uint32_t word, std::uint8_t phase) { return GetStatePhase(word) == phase; }
    static constexpr bool IsGameStateMode(std::uint32_t word, std::uint8_t mode) { return GetGameStateMode(word) == mode; }
    static constexpr bool IsGameStateScreen(std::uint32_t word, std::uint8_t screen) {
        return GetGameStateScreen(word) == screen;
    }
    static constexpr bool IsGameStateStatus(std::uint32_t word, std::uint8_t status) {
        return GetGameStateStatus(word) == status;
    }
    static constexpr bool IsMultiplayerModeValue(std::uint8_t mode) {
        return mode == kGameStateMode_MultiplayerServer || mode == kGameStateMode_MultiplayerClient;
    }
    // The word with its phase, mode or screen byte replaced. Each writes that it is
    // deprecated on channel 0.
    static std::uint32_t ChangeGameStatePhase(std::uint32_t word, std::uint8_t phase) {
        WriteDeprecated("IVokStateMgr::ChangeGameStatePhase() deprecated\n");
        return (word & 0x00FFFFFFu) | (static_cast<std::uint32_t>(phase) << 24);
    }
    static std::uint32_t ChangeGameStateMode(std::uint32_t word, std::uint8_t mode) {
        WriteDeprecated("IVokStateMgr::ChangeGameStateMode() deprecated\n");
        return (word & 0xFF00FFFFu) | (static_cast<std::uint32_t>(mode) << 16);
    }
    static std::uint32_t ChangeGameStateScreen(std::uint32_t word, std::uint8_t screen) {
        WriteDeprecated("IVokStateMgr::ChangeGameStateScreen() deprecated\n");
        return (word & 0xFFFF00FFu) | (static_cast<std::uint32_t>(screen) << 8);
    }

    // --- The fields of the current and the previous word.
    bool HasGameStateChanged() const { return GetPreviousGameState() != GetGameState(); }
    std::uint8_t GetGameStatePhase() const { return GetStatePhase(GetGameState()); }
    std::uint8_t GetPreviousGameStatePhase() const { return GetStatePhase(GetPreviousGameState()); }
    bool HasGameStatePhaseChanged() const { return GetPreviousGameStatePhase() != GetGameStatePhase(); }
    std::uint8_t GetCurrentGameStateMode() const { return GetGameStateMode(GetGameState()); }
    std::uint8_t GetPreviousGameStateMode() const { return GetGameStateMode(GetPreviousGameState()); }
    bool HasGameStateModeChanged() const { return GetPreviousGameStateMode() != GetCurrentGameStateMode(); }
    std::uint8_t GetCurrentGameStateScreen() const { return GetGameStateScreen(GetGameState()); }
    std::uint8_t GetPreviousGameStateScreen() const { return GetGameStateScreen(GetPreviousGameState()); }
    bool HasGameStateScreenChanged() const { return GetPreviousGameStateScreen() != GetCurrentGameStateScreen(); }
    std::uint8_t GetCurrentGameStateStatus() const { return GetGameStateStatus(GetGameState()); }
    std::uint8_t GetPreviousGameStateStatus() const { return GetGameStateStatus(GetPreviousGameState()); }
    bool HasGameStateStatusChanged() const { return GetPreviousGameStateStatus() != GetCurrentGameStateStatus(); }

    bool InInitPhase() const { return IsGameStatePhase(GetGameState(), kGameStatePhase_Init); }
    bool InShellPhase() const { return IsGameStatePhase(GetGameState(), kGameStatePhase_Shell); }
    bool InPostShellPhase() const { return IsGameStatePhase(GetGameState(), kGameStatePhase_PostShell); }
    bool InPreActionPhase() const { return IsGameStatePhase(GetGameState(), kGameStatePhase_PreAction); }
    bool InActionPhase() const { return IsGameStatePhase(GetGameState(), kGameStatePhase_Action); }
    bool InPostActionPhase() const { return IsGameStatePhase(GetGameState(), kGameStatePhase_PostAction); }
    bool InTermPhase() const { return IsGameStatePhase(GetGameState(), kGameStatePhase_Term); }
    bool InSinglePlayerMode() const { return IsGameStateMode(GetGameState(), kGameStateMode_SinglePlayer); }
    bool InMultiplayerServerMode() const { return IsGameStateMode(GetGameState(), kGameStateMode_MultiplayerServer); }
    bool InMultiplayerClientMode() const { return IsGameStateMode(GetGameState(), kGameStateMode_MultiplayerClient); }
    bool InMultiplayerMode() const { return InMultiplayerServerMode() || InMultiplayerClientMode(); }
    bool InWaitingStatus() const { return IsGameStateStatus(GetGameState(), kGameStateStatus_Waiting); }
    bool InLoadingStatus() const { return IsGameStateStatus(GetGameState(), kGameStateStatus_Loading); }
    bool InRunningStatus() const { return IsGameStateStatus(GetGameState(), kGameStateStatus_Running); }
    // The screen of the current word, and of the previous one.
    bool InScreen(std::uint8_t screen) const { return IsGameStateScreen(GetGameState(), screen); }
    bool WasInScreen(std::uint8_t screen) const { return IsGameStateScreen(GetPreviousGameState(), screen); }
    bool InSplashScreen() const { return InScreen(kGameStateScreen_Splash); }
    bool InMainMenuScreen() const { return InScreen(kGameStateScreen_MainMenu); }
    bool InSinglePlayerMenuScreen() const { return InScreen(kGameStateScreen_SinglePlayerMenu); }
    bool InMenu4Screen() const { return InScreen(kGameStateScreen_Menu4); }
    bool InMultiplayerMenuScreen() const { return InScreen(kGameStateScreen_MultiplayerMenu); }
    bool InOptionsMenuScreen() const { return InScreen(kGameStateScreen_OptionsMenu); }
    bool InCreditsMenuScreen() const { return InScreen(kGameStateScreen_CreditsMenu); }
    bool InBriefingScreen() const { return InScreen(kGameStateScreen_Briefing); }
    bool InPlatoonScreen() const { return InScreen(kGameStateScreen_Platoon); }
    bool InKitScreen() const { return InScreen(kGameStateScreen_Kit); }
    bool InMissionSetupScreen() const { return InScreen(kGameStateScreen_MissionSetup); }
    bool InDebriefingScreen() const { return InScreen(kGameStateScreen_Debriefing); }
    bool InServerSetupScreen() const { return InScreen(kGameStateScreen_ServerSetup); }
    bool InMultiplayerSetupScreen() const { return InScreen(kGameStateScreen_MultiplayerSetup); }
    bool InPregameScreen() const { return InScreen(kGameStateScreen_Pregame); }
    bool InMPConnectScreen() const { return InScreen(kGameStateScreen_MPConnect); }
    bool InMPGameNameScreen() const { return InScreen(kGameStateScreen_MPGameName); }
    bool InMPGameSearchScreen() const { return InScreen(kGameStateScreen_MPGameSearch); }
    bool InMPGameTypeScreen() const { return InScreen(kGameStateScreen_MPGameType); }
    bool InMPGameSelectScreen() const { return InScreen(kGameStateScreen_MPGameSelect); }
    bool InMPJoinScreen() const { return InScreen(kGameStateScreen_MPJoin); }
    bool InMPBriefingScreen() const { return InScreen(kGameStateScreen_MPBriefing); }
    bool InMPRosterScreen() const { return InScreen(kGameStateScreen_MPRoster); }
    bool InMissionLoadingScreen() const { return InScreen(kGameStateScreen_MissionLoading); }
    bool InActionMenuScreen() const { return InScreen(kGameStateScreen_ActionMenu); }
    // The same screens on the previous word (the mission-loading screen has none).
    bool WasInSplashScreen() const { return WasInScreen(kGameStateScreen_Splash); }
    bool WasInMainMenuScreen() const { return WasInScreen(kGameStateScreen_MainMenu); }
    bool WasInSinglePlayerMenuScreen() const { return WasInScreen(kGameStateScreen_SinglePlayerMenu); }
    bool WasInMenu4Screen() const { return WasInScreen(kGameStateScreen_Menu4); }
    bool WasInMultiplayerMenuScreen() const { return WasInScreen(kGameStateScreen_MultiplayerMenu); }
    bool WasInOptionsMenuScreen() const { return WasInScreen(kGameStateScreen_OptionsMenu); }
    bool WasInCreditsMenuScreen() const { return WasInScreen(kGameStateScreen_CreditsMenu); }
    bool WasInBriefingScreen() const { return WasInScreen(kGameStateScreen_Briefing); }
    bool WasInPlatoonScreen() const { return WasInScreen(kGameStateScreen_Platoon); }
    bool WasInKitScreen() const { return WasInScreen(kGameStateScreen_Kit); }
    bool WasInMissionSetupScreen() const { return WasInScreen(kGameStateScreen_MissionSetup); }
    bool WasInDebriefingScreen() const { return WasInScreen(kGameStateScreen_Debriefing); }
    bool WasInServerSetupScreen() const { return WasInScreen(kGameStateScreen_ServerSetup); }
    bool WasInMultiplayerSetupScreen() const { return WasInScreen(kGameStateScreen_MultiplayerSetup); }
    bool WasInPregameScreen() const { return WasInScreen(kGameStateScreen_Pregame); }
    bool WasInMPConnectScreen() const { return WasInScreen(kGameStateScreen_MPConnect); }
    bool WasInMPGameNameScreen() const { return WasInScreen(kGameStateScreen_MPGameName); }
    bool WasInMPGameSearchScreen() const { return WasInScreen(kGameStateScreen_MPGameSearch); }
    bool WasInMPGameTypeScreen() const { return WasInScreen(kGameStateScreen_MPGameType); }
    bool WasInMPGameSelectScreen() const { return WasInScreen(kGameStateScreen_MPGameSelect); }
    bool WasInMPJoinScreen() const { return WasInScreen(kGameStateScreen_MPJoin); }
    bool WasInMPBriefingScreen() const { return WasInScreen(kGameStateScreen_MPBriefing); }
    bool WasInMPRosterScreen() const { return WasInScreen(kGameStateScreen_MPRoster); }
    bool WasInActionMenuScreen() const { return WasInScreen(kGameStateScreen_ActionMenu); }

    // The installed state manager, or, before one is installed, a front end with no
    // local player (VokStateStandIn's defaults).
    static IVokStateMgr* Get();

private:
    static void WriteDeprecated(const char* text) { KQWriteChannel0(text); }
};

// A state manager whose answers are set by hand: the game before the state manager
// exists, and the games that tests play.
class VokStateStandIn : public IVokStateMgr {
public:
    struct Player {
        bool mActive = false;
        bool mObserver = false;
        bool mStartedAsObserver = false;
        std::uint32_t mAvatarID = kInvalidGameObjectID;
        std::uint32_t mFollowedHumanID = kInvalidGameObjectID;
        std::uint8_t mControlLayout = 0;
        bool mVoiceFlag = false;
        bool mAppearOnline = false;
        bool mSignedInToLive = false;
        bool mLiveGuest = false;
    };

    std::uint32_t GetGameState() const override { return mGameState; }
    std::uint32_t GetPreviousGameState() const override { return mPreviousGameState; }
    bool IsLaunchFlagSet(std::uint32_t mask) const override { return (mLaunchFlags & mask) != 0; }
    bool IsPlayerActive(std::uint32_t controller) const override { return At(controller).mActive; }
    bool InObserverMode(std::uint32_t controller) const override {
        return At(controller).mActive && At(controller).mObserver;
    }
    bool StartedAsObserver(std::uint32_t controller) const override { return At(controller).mStartedAsObserver; }
    void SetPlayerObserving(std::uint32_t controller) override {
        KQASSERT(IsPlayerActive(controller) && "IsPlayerActive( avatarNdx )");
        if (IsPlayerActive(controller)) PlayerAt(controller).mObserver = true;
    }
    std::uint32_t GetAvatarID(std::uint32_t controller) const override { return At(controller).mAvatarID; }
    std::uint32_t GetFollowedHumanID(std::uint32_t controller) const override {
        return At(controller).mFollowedHumanID;
    }
    std::uint8_t GetFirstActivePlayerNdx() const override { return mFirst < kMaxSplitScreenViews ? mFirst : 0; }
    std::uint8_t GetControlLayout(std::uint32_t controller) const override { return At(controller).mControlLayout; }
    bool GetVoiceFlag(std::uint32_t controller) const override { return At(controller).mVoiceFlag; }
    std::uint8_t GetPlayerOnlineFlag(std::uint32_t controller) const override {
        return At(controller).mAppearOnline ? 1 : 0;
    }
    void TogglePlayerOnlineFlag(std::uint32_t controller) override {
        if (controller < kMaxSplitScreenViews) mPlayers[controller].mAppearOnline = !mPlayers[controller].mAppearOnline;
    }
    bool IsPlayerSignedInToLive(std::uint32_t controller) const override { return At(controller).mSignedInToLive; }
    bool IsPlayerLiveGuest(std::uint32_t controller) const override { return At(controller).mLiveGuest; }
    // Recorded in the requests below: "activate players", "activate only N".
    void ActivateControllersOfActivePlayers() override { mStateRequests.push_back("activate players"); }
    void ActivateControllerOfPlayer(std::uint32_t controller) override {
        mStateRequests.push_back("activate only " + std::to_string(controller));
    }
    bool IsLoadingSavedGame() const override { return mLoadingSavedGame; }
    void SetLoadingSavedGame(bool loading) { mLoadingSavedGame = loading; }
    bool IsTrainingMode() const override { return mTraining; }
    bool mTraining = false;
    VokGameInfo* GetGameDescription() const override { return mGameDescription; }
    VokGameInfo* mGameDescription = nullptr;
    // The pushes and synchronisations asked for, in order: "push", or "sync C" and the
    // letters of the fields taken (p phase, m mode, s screen, t status).
    void PushGameState() override { mStateRequests.push_back("push"); }
    void SyncState(std::uint8_t channel, bool takePhase, bool takeMode, bool takeScreen, bool takeStatus) override {
        std::string line = "sync " + std::to_string(channel) + " ";
        if (takePhase) line += 'p';
        if (takeMode) line += 'm';
        if (takeScreen) line += 's';
        if (takeStatus) line += 't';
        mStateRequests.push_back(line);
    }
    std::vector<std::string> mStateRequests;

    // phase, mode, screen and status packed into the state word.
    void SetGameState(std::uint8_t phase, std::uint8_t mode, std::uint8_t screen = 0, std::uint8_t status = 0) {
        mGameState = MakeGameState(phase, mode, screen, status);
    }
    void SetGameStateWord(std::uint32_t state) { mGameState = state; }
    bool mLoadingSavedGame = false;
    void SetPreviousGameStateWord(std::uint32_t state) { mPreviousGameState = state; }
    void SetLaunchFlags(std::uint32_t flags) { mLaunchFlags = flags; }
    void SetFirstActivePlayerNdx(std::uint8_t index) { mFirst = index; }
    // The player record to change; indices outside 0-3 reach a scratch record.
    Player& PlayerAt(std::uint32_t controller) {
        return controller < kMaxSplitScreenViews ? mPlayers[controller] : mScratch;
    }

private:
    const Player& At(std::uint32_t controller) const {
        static const Player absent;
        return controller < kMaxSplitScreenViews ? mPlayers[controller] : absent;
    }

    std::uint32_t mGameState = 0;
    std::uint32_t mPreviousGameState = 0;
    std::uint32_t mLaunchFlags = 0;
    std::uint8_t mFirst = kNoLocalPlayer;
    Player mPlayers[kMaxSplitScreenViews];
    Player mScratch;
};

inline IVokStateMgr* IVokStateMgr::Get() {
    static VokStateStandIn frontEnd;
    IVokStateMgr* state = Installed();
    return state ? state : &frontEnd;
}
