// VokStateMgr: the game-state manager: the packed game state word, which changes only
// through kMsgID_ChangeGameStates requests, its stack of saved words, the launch options,
// the four local player slots with their player records, and the return to the launcher.
#pragma once

#include <cstdint>
#include <fstream>
#include <istream>
#include <memory>
#include <ostream>

#include "core/containers/KQArray.h"
#include "core/text/KQString.h"
#include "frame/manager/KQManager.h"
#include "state/IVokStateMgr.h"
#include "state/records/KQCharacterInfo.h"
#include "state/records/VokGameInfo.h"
#include "state/player/PlatformOptions.h"
#include "state/statemgr/VokLocalPlayerSlot.h"
#include "state/VokPaths.h"
#include "state/player/VokPlayerInfo.h"
#include "state/statemgr/VokSaveGameHeader.h"
#include "state/statemgr/VokSetupTimer.h"

class KQGameMessage;
class KQXSavedGameMgr;

inline constexpr std::uint16_t kClassID_VokStateMgr = 163;

class VokStateMgr : public IVokStateMgr, public KQManager {
public:
    static constexpr std::uint32_t kLaunchLineSize = 255;  // 254 characters and the terminator
    static constexpr std::uint32_t kInitialGameState = 0x01000100;  // Init phase, Splash screen
    static constexpr std::uint32_t kLauncherDataSize = 3072;

    // The existing manager, or a new one installed behind IVokStateMgr::Get.
    static VokStateMgr* Create();
    static VokStateMgr* Get() { return IVokStateMgr::InstalledAs<VokStateMgr>(); }
    ~VokStateMgr() override;

    // Runs the manager phases, keeps and parses the launch line (the first argument is
    // not used); 0 or the failing phase's status.
    std::int32_t Initialize(const char* title, const char* launchLine);
    VokStateMgr* GetManager() override { return this; }
    std::int32_t RegisterMessageHandlers() override;
    // The game records that travel: character info (23), game description (129) and
    // player record (130).
    std::int32_t RegisterClasses() override;
    // The local game description back to its defaults.
    void PostInitialize() override { mLocalGameInfo->SetDefaults(); }
    void Update() override;
    void Reset() override;
    void Shutdown() override;
    const char* GetName() const override { return "Game State"; }
    std::uint16_t GetClassID() const override { return kClassID_VokStateMgr; }

    // --- The game state word.
    std::uint32_t GetGameState() const override { return mGameState; }
    std::uint32_t GetPreviousGameState() const override { return mPreviousGameState; }
    // Makes the word current: the previous word is kept, a new phase empties the stack,
    // and the change is written on channel 0. Only the request processor calls it.
    void ChangeGameState(std::uint32_t word);
    // The word on channel 0: mode, phase, screen and status names on one line.
    static void PrintGameState(std::uint32_t word);
    void PrintGameStateStack() const;

    // The stack of saved words; its top is the last pushed.
    void ClearGameStateStack() { mStateStack.Clear(); }
    void PushGameState() override;
    // Removes and answers the top word; the current word when the stack is empty.
    std::uint32_t PopGameState();
    // The word `depth` places from the top (1 = top); 0 past the bottom and for depth 0.
    std::uint32_t PeekGameState(std::uint32_t depth) const;
    std::uint32_t GetGameStateStackSize() const { return mStateStack.Size(); }

    // Ends the mission: restores a campaign's squad to the roster it had when the mission was
    // reached, rebuilds the TOE file from the squad, clears the load-game-pending flag, pushes
    // the current word and requests it with the post-shell phase.
    void EndMission();
    // Leaves the shell for the mission the host locked: requests the current word with the
    // post-shell phase (the root then opens the loading screen).
    void StartMission();
    // Set by the front end when the mission about to start comes from the preloaded saved game.
    bool IsLoadGamePending() const { return mLoadGamePending; }
    void SetLoadGamePending(bool on) { mLoadGamePending = on; }
    // Two flags without a fixed meaning: the first is never set; the second belongs to the
    // root container and the in-game menus.
    bool IsSpareFlagSet() const { return mSpareFlag; }
    bool IsSpareFlag2Set() const { return mSpareFlag2; }
    void SetSpareFlag2(bool on) { mSpareFlag2 = on; }

    // Messages kept until the mission is reset (kMsgID_ResetMission releases them all).
    // KeepMessage takes a reference; null is ignored.
    void KeepMessage(KQGameMessage* msg);
    KQGameMessage* GetKeptMessage(std::uint32_t index) const;
    std::uint32_t GetKeptMessageCount() const { return mKeptMessages.Size(); }

    // --- The lobby's launch and its setup timer (the host's side).
    // Starts the timer and tells every console the time remaining.
    void StartSetupTimer();
    void PauseSetupTimer() { mSetupTimer.Pause(); }
    void ResetSetupTimer() { mSetupTimer.Reset(); }
    void StopSetupTimer() { mSetupTimer.Stop(); }
    const VokSetupTimer& GetSetupTimer() const { return mSetupTimer; }
    VokSetupTimer& GetSetupTimer() { return mSetupTimer; }
    // The local game's launch countdown runs.
    bool IsLaunching() const { return mLocalGameInfo->IsLaunching(); }
    // Asks the simulation channel to start (or stop) the launch when that differs from now.
    void SetLaunchGame(bool launch);
    // A launch to carry out outside the shell phase; starting one first re-initialises the
    // objectives on the simulation channel.
    void SetResumeLaunch(bool resume);
    bool IsResumeLaunch() const { return mResumeLaunch; }
    bool IsLaunchRequested() const { return mLaunchRequested; }
    bool IsLaunchDecided() const { return mLaunchDecided; }

    // On the master of the channel: sends kMsgID_SyncState with the current word and the
    // four take-field flags at once to the channel's scope-3 set. Elsewhere nothing.
    void SyncState(std::uint8_t channel, bool takePhase, bool takeMode, bool takeScreen, bool takeStatus) override;

    // --- Launch options (flags of IVokStateMgr.h) and their arguments.
    bool IsLaunchFlagSet(std::uint32_t mask) const override { return (mLaunchFlags & mask) != 0; }
    void SetLaunchFlag(std::uint32_t mask, bool on) { mLaunchFlags = on ? (mLaunchFlags | mask) : (mLaunchFlags & ~mask); }
    std::uint32_t GetLaunchFlags() const { return mLaunchFlags; }
    // Keeps a launch line (at most 254 characters; a longer one is cut and the cut is
    // logged) and marks it present and not parsed. Null or "" keeps nothing.
    void KeepLaunchLine(const char* line);
    const char* GetLaunchLine() const { return mLaunchLine; }
    bool HasLaunchLine() const { return mHasLaunchLine; }
    void SetHasLaunchLine(bool on) { mHasLaunchLine = on; }
    bool IsLaunchLineParsed() const { return mLaunchLineParsed; }
    void SetLaunchLineParsed(bool on) { mLaunchLineParsed = on; }
    // Parses the kept line once; nothing without a line or after the first parse.
    void ParseLaunchOptions();
    const KQString& GetMissionFileName() const { return mMissionFileName; }
    const KQString& GetTOEFileName() const { return mTOEFileName; }
    const KQString& GetServerAddress() const { return mServerAddress; }
    const KQString& GetModSetFileName() const { return mModSetFileName; }
    const KQString& GetServerScriptFileName() const { return mServerScriptFileName; }
    bool IsPlayerNameGiven() const { return mPlayerNameGiven; }
    const KQString& GetLaunchPlayerName() const { return mLaunchPlayerName; }

    // --- Local players. Controllers outside 0-3 are refused with an assertion (and get
    // the answers of an inactive slot).
    bool IsPlayerActive(std::uint32_t controller) const override;
    bool InObserverMode(std::uint32_t controller) const override;
    bool StartedAsObserver(std::uint32_t controller) const override;
    void SetPlayerObserving(std::uint32_t controller) override;
    std::uint32_t GetAvatarID(std::uint32_t controller) const override;
    std::uint32_t GetFollowedHumanID(std::uint32_t controller) const override;
    std::uint8_t GetFirstActivePlayerNdx() const override;
    std::uint8_t GetControlLayout(std::uint32_t controller) const override;
    bool GetVoiceFlag(std::uint32_t controller) const override;
    bool IsLoadingSavedGame() const override { return mLoadingSavedGame; }
    VokGameInfo* GetGameDescription() const override { return mLocalGameInfo; }
    // Set around the read of a saved game by its loader.
    void SetLoadingSavedGame(bool loading) { mLoadingSavedGame = loading; }
    // The name a joining controller's record takes ("defPlaya" once the state manager is
    // made; "playerName" stores another).
    static const KQUnicodeString& GetDefaultPlayerName();
    static void SetDefaultPlayerName(const char16_t* name);
    // Activates the controller's slot: its record takes the default name and, when not signed
    // in, gets a substitute online id; the lowest active controller is kept.
    void ActivatePlayer(std::uint32_t controller);
    void DeactivateAllPlayers();
    std::uint32_t GetActivePlayerCount() const;
    // Bit i set for each active controller i.
    void GetActivePlayerMask(std::uint8_t& mask) const;
    // The record's player id when the slot is active, else 255.
    void GetPlayerID(std::uint8_t& playerID, std::uint32_t controller) const;
    // The first controller whose slot holds the id; 255 when none.
    std::uint8_t FindPlayerByAvatar(std::uint32_t id) const;
    std::uint8_t FindPlayerByFollowedHuman(std::uint32_t id) const;
    void ActivateObserverMode(std::uint32_t controller);
    void DeactivateObserverMode(std::uint32_t controller);
    // kMsgID_ActivateController and kMsgID_DeactivateController to this console: every
    // controller; the active ones; only the given one when it is active.
    void ActivateAllControllers();
    void ActivateControllersOfActivePlayers() override;
    void ActivateControllerOfPlayer(std::uint32_t controller) override;
    // From the player's record: the Live sign-in flag, and a guest's online identity.
    bool IsPlayerSignedInToLive(std::uint32_t controller) const override;
    bool IsPlayerLiveGuest(std::uint32_t controller) const override;
    void TogglePlayerOnlineFlag(std::uint32_t controller) override;
    std::uint8_t GetPlayerOnlineFlag(std::uint32_t controller) const override;
    VokPlayerOptions& GetPlayerOptions(std::uint32_t controller);
    VokPlayerInfo& GetLocalPlayerInfo(std::uint32_t controller);
    // The record of a player of this console (asserts that the id is local and its slot
    // active; another console's id gets the record of its controller all the same).
    VokPlayerInfo& GetLocalPlayerInfo(KQPlayerID player);
    // In a multiplayer game: the controller plays (not observing, following a soldier) and
    // its simulated object reports itself dead. False in single-player mode.
    bool IsPlayerDeadInMultiplayer(std::uint32_t controller) const;
    bool IsPlayerCountRefreshPending() const { return mRefreshPlayerCount; }

    // The network link as the update last saw it (checked every half second of real time).
    bool GetLinkStatus() const { return mLinkUp; }
    // Takes the network manager's current link status (up without a network manager).
    void UpdateConnectionStatus();
    // The screen (bits 8-15) and status (bits 0-7) of a packed state word.
    static constexpr std::uint8_t GetStateScreen(std::uint32_t word) { return GetGameStateScreen(word); }
    static constexpr std::uint8_t GetStateStatus(std::uint32_t word) { return GetGameStateStatus(word); }
    // The lobby's launch countdown: 0 idle; the lobby sets the other states.
    bool IsLobbyCountdownState(std::uint8_t state) const { return mLobbyCountdownState == state; }
    void SetLobbyCountdownState(std::uint8_t state) { mLobbyCountdownState = state; }
    // The map and environment files of the mission being loaded ("" before any).
    const KQString& GetMapFileName() const { return mMapFileName; }
    void ClearMapFileName() override { mMapFileName.Clear(); }
    const KQString& GetEnvironmentFileName() const { return mEnvironmentFileName; }
    // The game allows the threat indicator and the player's options turn it on.
    bool IsThreatIndicatorOn(std::uint32_t controller) const;

    // The script type of the local game description (not its lobby configuration).
    std::int32_t GetLocalScriptType() const { return mLocalGameInfo->GetScriptType(); }
    bool IsScriptType0() const { return GetLocalScriptType() == 0; }
    bool IsScriptType1() const { return GetLocalScriptType() == 1; }
    bool IsScriptType2() const { return GetLocalScriptType() == 2; }
    // Every debug command is allowed to every player: the simulation's debug handlers
    // ask before they act.
    bool IsCommandAllowed(std::int32_t player, std::int32_t command) const {
        (void)player;
        (void)command;
        return true;
    }

    VokGameInfo& GetLocalGameInfo() { return *mLocalGameInfo; }
    KQCharacterInfo& GetLocalCharacterInfo() { return *mLocalCharacterInfo; }
    // The console-wide settings, read from their file at initialisation.
    PlatformOptions& GetPlatformOptions() { return mPlatformOptions; }
    // The data directories, with the root chosen at initialisation.
    VokPaths& GetPaths() { return mPaths; }

    // --- Saved games. A saved game is one record of at most kMaxSaveGameSize bytes in the
    // data manager's saved-game store: the body written by SaveGame (stream). Failures
    // send kMsgID_SaveError or kMsgID_LoadError with a code to this console: 7 a name
    // too long for the header, 9 out of memory, 10 the body could not be written or
    // read, any other the store's code. Nothing here throws.
    static constexpr std::uint32_t kMaxSaveGameSize = 250000;
    static constexpr std::int32_t kSaveError_NameTooLong = 7;
    static constexpr std::int32_t kSaveError_OutOfMemory = 9;
    static constexpr std::int32_t kSaveError_Body = 10;
    // 0.2 added the random streams; 0.3 the command map in the display slot; 0.4 the idle
    // soldiers' look and fidget times; 0.5 the awareness passes' times; 0.6 the vehicles'
    // awareness numbers; 0.7 the loose props' places and motion. An older body is refused.
    static constexpr float GetSaveGameVersion() { return 0.7f; }
    static constexpr float GetZeroVersion(float) { return 0.0f; }
    float GetLoadedSaveGameVersion() const { return mLoadedSaveGameVersion; }
    // The root of the managers' group (the game manager): its stream form is the
    // in-mission part of a saved game, and a restore resets, starts and resumes it.
    void SetGameManager(KQManager* game) { mGameManager = game; }
    // kMsgID_SaveGame: wide name, overwrite, save type.
    void HandleSaveGame(KQGameMessage* msg);
    // Saves the running game under the name; true when the store took it. A save
    // that fails leaves an earlier save of the name as it was.
    bool SaveGame(const char16_t* name, bool overwrite, std::int32_t saveType);
    // Writes the body (header, names, campaign state, the in-mission part when the
    // header says so, the game description); false when the stream failed.
    bool SaveGame(std::ostream& out, bool toJournal);
    // The body of a save of the running game as SaveGame(name, ...) makes it (its header
    // filled in the same way), written to the stream instead of the store.
    bool SaveGameBody(std::ostream& out, std::int32_t saveType);
    // Restores a body: checks what it can before anything changes, reads it, starts
    // and resumes the managers. False (with a line) for a damaged, old or too new body.
    bool LoadGameFromStream(std::istream& in, bool fromJournal);
    // Reads the whole record of store entry `slot` into the preloaded data; 0 or the
    // store's code.
    std::uint32_t LoadGame(std::uint32_t slot);
    const std::uint8_t* GetPreloadedSaveGameData() const { return mPreloadedSaveGameData.get(); }
    std::uint32_t GetPreloadedSaveGameDataSize() const { return mPreloadedSaveGameDataSize; }
    void FreePreloadedSaveGameData();
    // Keeps a saved game's record as the preloaded data (what LoadGame read from the store).
    void TakePreloadedSaveGameData(std::unique_ptr<std::uint8_t[]> data, std::uint32_t size);
    // The header of the preloaded data; false (out zeroed) when the data is no longer
    // than a header.
    bool GetPreloadedSaveGameHeader(VokSaveGameHeader& out) const;
    // Reads the names and the campaign state of the preloaded data; false when damaged.
    bool PreloadCampaignState();
    // kMsgID_LoadGame: restores the preloaded game, then frees the data.
    void LoadGameFromPreloaded(KQGameMessage* msg);
    bool IsSavingGame() const { return mSavingGame; }
    bool IsLoadingGame() const { return mLoadingSavedGame; }
    bool IsSavingToJournal() const { return mSavingToJournal; }
    bool IsLoadingFromJournal() const { return mLoadingFromJournal; }
    const VokSaveGameHeader& GetSaveGameHeader() const { return mSaveGameHeader; }
    const KQString& GetSavedMissionFileName() const { return mSavedMissionFileName; }
    const KQString& GetSavedGameTypeName() const { return mSavedGameTypeName; }
    // Play time of the mission as "HH:MM:SS" (hours modulo 100).
    static void FormatPlayTime(std::uint32_t seconds, char16_t (&out)[9]);

    // --- Replay journals: a saved-game body in a file of the journal directory, which
    // the network manager continues with the messages it records.
    static constexpr const char* kDefaultJournalFileName = "defaultReplay.rpf";
    void SetJournalInputFileName(const KQString& name) { mJournalInputFileName = name; }
    const KQString& GetJournalInputFileName() const { return mJournalInputFileName; }
    void SetJournalOutputFileName(const KQString& name) { mJournalOutputFileName = name; }
    const KQString& GetJournalOutputFileName() const { return mJournalOutputFileName; }
    const KQString& GetDefaultJournalFileName() const { return mDefaultJournalFileName; }
    // The journal directory: the replay directory of the paths.
    const KQString& GetJournalDirectory() const { return mPaths.GetReplayDirectory(); }
    // Opens the input journal; false, with a line, when it cannot be read (the failed
    // stream stays held until it is closed).
    bool OpenJournalInputStream();
    std::istream* GetJournalInputStream();
    bool HasJournalInputStream() const { return mJournalInputStream != nullptr; }
    void CloseJournalInputStream();
    // Creates the journal directory when missing and opens the output journal, emptied.
    bool OpenJournalOutputStream();
    std::ostream* GetJournalOutputStream();
    bool IsJournalOutputOpen() const { return mJournalOutputStream.is_open(); }
    void CloseJournalOutputStream();
    void HandleJournalRecordRequest(KQGameMessage* msg);
    void HandleJournalPlayRequest(KQGameMessage* msg);
    void HandleToggleJournalRecord(KQGameMessage* msg);

    // --- The lobby of a multiplayer game: the host's assignments applied on every
    // console, and on the host the auto-start, the launch decision and the countdown.
    // Runs every frame of a multiplayer mode from Update.
    void UpdateLobby();
    bool IsLaunchNotPending() const { return !mLaunchPending; }
    bool IsLobbyInfoChanged() const { return mLobbyInfoChanged; }
    std::int16_t GetLaunchCountdown() const { return mCountdown; }
    bool HasTournamentMatches() const { return mLocalGameInfo->GetTournamentMatches() != -1; }
    bool TournamentMatchesAgree() const {
        return !HasTournamentMatches() ||
               static_cast<std::uint32_t>(mLocalGameInfo->GetTournamentMatches()) == mStoredTournamentMatches;
    }
    std::uint32_t GetStoredTournamentMatches() const { return mStoredTournamentMatches; }
    void HandleUpdateServerStatus(KQGameMessage* msg);
    void HandleMPTeamAssignment(KQGameMessage* msg);
    void HandlePlatoonLeaderVoteAssignment(KQGameMessage* msg);
    void HandleSetSetupTimeRemaining(KQGameMessage* msg);
    void HandlePlayerReadyAssign(KQGameMessage* msg);
    void HandlePlayerNameUpdate(KQGameMessage* msg);
    void HandleMissionNameAssign(KQGameMessage* msg);
    void HandleAutoStartAssign(KQGameMessage* msg);
    void HandleSetupTimeAssign(KQGameMessage* msg);
    void HandleLockTeamsAssign(KQGameMessage* msg);
    void HandleServerLockAssign(KQGameMessage* msg);
    void HandleActorKitAssignment(KQGameMessage* msg);
    void HandleHostGameInfo(KQGameMessage* msg);
    void HandlePlayerVotingAssign(KQGameMessage* msg);
    void HandleObserverModeAssignment(KQGameMessage* msg);
    void HandleGameInfoUpdated(KQGameMessage* msg);
    void HandleResetMPSetup(KQGameMessage* msg);
    void HandleTakeServerSemaphore(KQGameMessage* msg);
    void HandleReleaseServerSemaphore(KQGameMessage* msg);
    void HandleLaunchGame(KQGameMessage* msg);
    void HandleServerOptionsUpdate(KQGameMessage* msg);
    void HandleSynchData(KQGameMessage* msg);

    // --- Processors.
    void OnGameStateChanged(KQGameMessage* msg) override;
    void OnReset(KQGameMessage* msg) override;
    void ProcessMessage(KQGameMessage* msg);  // kMsgID_ChangeGameStates
    void HandleSyncState(KQGameMessage* msg);
    void HandleRebootToDashboard(KQGameMessage* msg);
    void HandleToggleObserverMode(KQGameMessage* msg);
    void HandleLocalControlAvatar(KQGameMessage* msg);
    void HandleFollowHuman(KQGameMessage* msg);
    void HandleUpdateLocalSystemID(KQGameMessage* msg);
    void HandlePlayerAddedVoiceDevice(KQGameMessage* msg);
    void HandlePlayerRemovedVoiceDevice(KQGameMessage* msg);
    void HandlePlayerUsingVoiceOverSpeakers(KQGameMessage* msg);
    void HandleAddLogicalSystem(KQGameMessage* msg);
    void HandleRemoveLogicalSystem(KQGameMessage* msg);
    void HandleServerJoinableStateUpdate(KQGameMessage* msg);
    void HandleXboxLogoffComplete(KQGameMessage* msg);
    void HandleLoadMap(KQGameMessage* msg);
    void HandleLoadEnvironment(KQGameMessage* msg);
    void HandleResetMission(KQGameMessage* msg);
    void HandleXboxClearAttributeFlags(KQGameMessage* msg);
    void HandleAISetupAssign(KQGameMessage* msg);

    // The return to the console's dashboard with the 3072-byte block: there is none here, so
    // it is only logged and the game goes on.
    void LaunchDashboard(const std::uint8_t* launchData);

private:
    // The header of a save of the running game: its description, type, names, difficulty
    // and whether it was made in a mission; false (with the error sent) for a name too long.
    bool FillSaveGameHeader(std::int32_t saveType);
    VokStateMgr();
    using KQManager::Initialize;
    void UnregisterMessageHandlers();
    // The controller when it is 0-3; otherwise asserts and answers false.
    static bool IsController(std::uint32_t controller);
    // The sender check and payloads (system id as char or byte, channel, scope) of 141 and 142.
    static bool ReadSystemMessage(KQGameMessage* msg, std::uint8_t& system, const char* processor);
    void SendControllerMessages(std::uint8_t activeMask);
    // A voice-device message's local player record, or null for another console's player.
    VokPlayerInfo* LocalRecordOf(KQGameMessage* msg, const char* processor);
    void ResetPlayerSlots();
    void ReleaseKeptMessages();

    // The lobby's steps (the host's launch, the one-second tick, the player list) and
    // the checks its assignment handlers share.
    enum class LaunchReason : std::uint8_t { kNone, kAutoStart, kAllReady };
    enum class CountdownResult : std::uint8_t { kNotYet, kLaunchNow };
    void UpdateHostLaunch();
    void UpdateResumeLaunch();
    void UpdateLobbyTick(float now);
    void UpdatePlayerList();
    CountdownResult StepCountdown();
    bool AllPlayersReady() const;
    void StartLaunchSynchronisation() const;
    // The player-id byte names a player of this console; else "Not for me" when asked.
    bool ForMe(std::uint8_t playerID, const char* handler, bool logOther) const;
    void TellUI() const;

    // The saved-game body in its two halves and the check made before a restore.
    bool WriteBody(std::ostream& out);
    // inMission: the body was saved in a mission, which the load starts again.
    bool ReadBody(std::istream& in, bool& inMission);
    bool CheckBody(std::istream& in);
    void SendSaveError(std::int32_t code) const;
    void SendLoadError(std::int32_t code) const;
    KQXSavedGameMgr* GetSavedGameStore() const;
    // Opens the output journal and writes the snapshot into it; false when either failed.
    bool StartJournalRecording();

    std::uint32_t mGameState = kInitialGameState;
    std::uint32_t mPreviousGameState = 0;
    KQArray<std::uint32_t> mStateStack{8};

    std::uint32_t mLaunchFlags = 0;
    char mLaunchLine[kLaunchLineSize] = "";
    bool mHasLaunchLine = false;
    bool mLaunchLineParsed = false;
    KQString mMissionFileName;
    KQString mTOEFileName;
    KQString mServerAddress;
    KQString mModSetFileName;
    KQString mServerScriptFileName;
    bool mPlayerNameGiven = false;
    KQString mLaunchPlayerName;

    VokLocalPlayerSlot mSlots[kMaxSplitScreenViews];
    VokPlayerInfo mPlayerInfo[kMaxSplitScreenViews];
    std::uint8_t mFirstActivePlayer = kNoLocalPlayer;
    bool mRefreshPlayerCount = false;

    bool mLinkUp = true;
    std::uint8_t mLobbyCountdownState = 0;
    float mLastLinkCheck = 0.0f;
    KQString mMapFileName;
    KQString mEnvironmentFileName;

    bool mLoadGamePending = false;
    bool mSpareFlag = false;
    bool mSpareFlag2 = false;
    KQArray<KQGameMessage*> mKeptMessages{4};

    VokSetupTimer mSetupTimer;
    bool mLaunchRequested = false;
    bool mLaunchDecided = false;
    bool mResumeLaunch = false;

    VokGameInfo* mLocalGameInfo;
    KQCharacterInfo* mLocalCharacterInfo;
    bool mLoadingSavedGame = false;
    PlatformOptions mPlatformOptions;
    VokPaths mPaths;
    bool mHandlersRegistered = false;

    // Saved games.
    KQManager* mGameManager = nullptr;
    VokSaveGameHeader mSaveGameHeader;
    KQString mSavedMissionFileName;
    KQString mSavedGameTypeName;
    std::unique_ptr<std::uint8_t[]> mPreloadedSaveGameData;
    std::uint32_t mPreloadedSaveGameDataSize = 0;
    float mLoadedSaveGameVersion = 0.0f;
    bool mSavingGame = false;
    bool mSavingToJournal = false;
    bool mLoadingFromJournal = false;
    std::uint8_t mSavedByte = 1;
    KQString mVehicleGridFileName;
    KQString mSoundFileName;

    // The lobby.
    float mLobbyClock = 0.0f;
    bool mLobbyInfoChanged = false;
    bool mLaunchPending = false;
    std::int16_t mCountdown = 0;
    float mCountdownLastTick = 0.0f;
    bool mCountdownForce = false;
    float mHostClockAtArrival = 0.0f;
    float mHostElapsedAtArrival = 0.0f;
    std::uint32_t mLastPlayerListRefresh = 0;
    std::uint32_t mStoredTournamentMatches = 0;
    // Why the host's launch under way was decided, for calling it off.
    LaunchReason mLaunchReason = LaunchReason::kNone;

    // Replay journals.
    KQString mJournalInputFileName{kDefaultJournalFileName};
    std::unique_ptr<std::ifstream> mJournalInputStream;
    KQString mJournalOutputFileName{kDefaultJournalFileName};
    std::ofstream mJournalOutputStream;
    const KQString mDefaultJournalFileName{kDefaultJournalFileName};
};
