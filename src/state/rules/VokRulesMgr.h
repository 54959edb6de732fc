// VokRulesMgr: the referee and book-keeper of the consoles in a game: this console's system
// id, the master and player sets of each channel, the mission's limits, toggles and results.
// One per console, made by the game manager; messages from other consoles are checked first.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>

#include "core/containers/KQArray.h"
#include "core/math/KQVector.h"
#include "core/text/KQString.h"
#include "frame/manager/KQManager.h"
#include "frame/system/KQPlayerIDSet.h"
#include "state/IVokRulesMgr.h"
#include "state/records/VokForce.h"
#include "state/records/VokGameInfo.h"
#include "state/records/VokShooterTable.h"

class GameTypeFile;
class VokPlayerInfo;
struct VokSoldierFacts;

inline constexpr std::uint16_t kClassID_VokRulesMgr = 162;

// Human players the force can place in fire teams.
inline constexpr std::uint32_t kMaxHumanPlayers = 16;
// Invitations of online friends in flight.
inline constexpr std::uint32_t kMaxInvitedFriends = 18;
// System ids that the end of a mission moves from the waiting channel into the game.
inline constexpr std::int32_t kPromotedSystemIDCount = 61;

// Squads of a company.
inline constexpr std::int32_t kSquad_Blue = 0;
inline constexpr std::int32_t kSquad_Gold = 1;
inline constexpr std::int32_t kSquad_None = 2;

// The milliseconds between two score broadcasts of a kind, and the delay of the first
// partial one after the Action phase begins.
inline constexpr std::uint32_t kScoreBroadcastPeriodMs = 5000;
inline constexpr std::uint32_t kFirstScoreUpdateDelayMs = 2500;
// The shortest mission whose statistics go to the online service.
inline constexpr float kMinUploadedMissionSeconds = 30.0f;

class VokRulesMgr : public IVokRulesMgr, public KQManager {
public:
    // A human player placed in a fire team.
    struct HumanEntry {
        std::uint8_t mPlayerID = kPlayerID_Undefined;
        std::uint32_t mCompany = 0;
        std::uint32_t mPlatoon = 0;
        std::uint32_t mFireTeam = 0;
        std::int32_t mSquad = kSquad_Blue;
        std::uint8_t mOnThisConsole = 0;
        std::uint8_t mUsed = 0;
        bool operator==(const HumanEntry&) const = default;
    };
    // A mission objective's id and state, and a decoration given to a player.
    // The colour and target travel with no stream: a console resolves them itself.
    struct Objective {
        std::uint32_t mID = 0;
        std::int32_t mState = 0;
        std::int32_t mColour = 2;
        std::uint8_t mHasTarget = 0;
        std::int32_t mTargetObject = kForceNoObject;
        std::int32_t mTargetZone = -1;
        // The target could not be found in the mission (logged once).
        std::uint8_t mTargetReported = 0;
        bool operator==(const Objective&) const = default;
    };
    // Where a soldier stands in the force: company, platoon, fire team, its position in
    // the team and in the platoon (counted through the fire teams in order).
    struct Placement {
        std::uint32_t mCompany = 0;
        std::uint32_t mPlatoon = 0;
        std::uint32_t mFireTeam = 0;
        std::uint32_t mTeamMember = 0;
        std::uint32_t mPlatoonMember = 0;
    };
    struct Decoration {
        std::uint32_t mPlayerValue = 0;
        std::int32_t mDecorationID = 0;
        bool operator==(const Decoration&) const = default;
    };
    // The existing manager, or a new one installed behind IVokRulesMgr::Get.
    static VokRulesMgr* Create();
    static VokRulesMgr* Get() { return IVokRulesMgr::InstalledAs<VokRulesMgr>(); }
    ~VokRulesMgr() override;

    // Runs the manager phases; on success keeps the four values, writes "Game version = "
    // with the version's four bytes, highest first, on channel 0 and resets the systems.
    std::int32_t Initialize(const char* name, std::int32_t launchOption, std::uint32_t version,
                            std::uint32_t requiredVersion);
    VokRulesMgr* GetManager() override { return this; }
    std::int32_t RegisterMessageHandlers() override;
    // The leader update (188) that kMsgID_UpdatePlatoonLeader carries.
    std::int32_t RegisterClasses() override;
    void Update() override;
    void Shutdown() override;
    const char* GetName() const override { return "Rules"; }
    std::uint16_t GetClassID() const override { return kClassID_VokRulesMgr; }

    const KQString& GetGameName() const { return mGameName; }
    std::int32_t GetLaunchOption() const override { return mLaunchOption; }
    std::uint32_t GetVersion() const override { return mVersion; }
    std::uint32_t GetRequiredVersion() const override { return mRequiredVersion; }
    void SetGameTick(std::uint32_t tick) { mGameTick = tick; }
    std::uint32_t GetGameTick() const { return mGameTick; }
    std::int32_t GetFrontEndValue() const { return mFrontEndValue; }
    void SetFrontEndValue(std::int32_t value) { mFrontEndValue = value; }
    std::int32_t GetDifficultyLevel() const { return mDifficulty; }
    // Normal (0) or hard (1); any other level is refused with a line and changes nothing.
    bool SetDifficultyLevel(std::int32_t level);

    // --- Systems, masters and player sets.
    bool IsMaster(std::uint8_t channel) const override {
        return channel < kSystemChannelCount && mMasterSystemID[channel] == GetLocalSystemID();
    }
    KQSystemIDValue GetMasterSystemID(std::uint8_t channel) const override {
        return channel < kSystemChannelCount ? mMasterSystemID[channel] : kSystemID_Undefined;
    }
    using IVokRulesMgr::GetPlayerIDSet;
    KQPlayerIDSet GetPlayerIDSet(std::uint8_t channel, std::uint8_t scope) const override;
    // Every channel's players of the old local system leave its local and all scopes;
    // the new system's local players join (All, all) and (All, local), and
    // kMsgID_UpdateLocalSystemID goes to this console. The masters stay. Ids above 17
    // are refused with a line.
    void SetLocalSystemID(KQSystemIDValue id);
    // The system becomes the channel's master; its players (exactly the given set,
    // which names that system alone) move to the master and all scopes of every channel.
    void SetMaster(KQSystemIDValue id, const KQPlayerIDSet& masterPlayers, std::uint8_t channel);
    // This system again, master of every channel, alone in every scope but the slaves.
    void ResetSystems();
    // The active local players of this console, or the local system with all four
    // controllers when none is active.
    KQPlayerIDSet GetLocalPlayerSet() const;
    // The system's entry of (All, all).
    KQPlayerIDSet GetSystemPlayerSet(KQSystemIDValue id) const;
    // Channel 5 has slave systems: consoles waiting for the next mission.
    bool HasWaitingSystems() const;

    // --- Chat. Modes: -1 nobody, 0 everyone, 1 company, 2 platoon, 3 spectators, 4 the
    // living players of the game; others as 0.
    KQPlayerIDSet GetChatDestinationSet(KQPlayerID player, std::int32_t mode, bool spectator) const override;
    KQPlayerIDSet GetVoiceChatGroup(KQPlayerID player, std::int32_t mode) const override;
    // On the server: 0 outside the Action phase; 3 for an observer, a dead player or a
    // waiting console's player; 1 in co-operative and team lobbies; 4 otherwise.
    std::uint8_t GetVoiceChatGroupType(KQPlayerID talker) const override;
    const KQPlayerIDSet& GetDeadPlayers() const { return mDeadPlayers; }
    const KQPlayerIDSet& GetObserverPlayers() const { return mObserverPlayers; }
    void SetPlayerDead(KQPlayerID player) { mDeadPlayers.AddPlayer(player); }
    void SetPlayerObserver(KQPlayerID player) { mObserverPlayers.AddPlayer(player); }
    bool IsSystemAlive(KQSystemIDValue id) const {
        return !KQSystemID::SetIncludesID(mDeadPlayers.GetSystemIDSet(), id);
    }

    // --- Invited friends (online user ids, 0 never names a friend).
    bool AddInvitedFriend(std::uint64_t userID, std::uint8_t invitingPlayer);
    std::int32_t FindInvitedFriend(std::uint64_t userID) const;
    bool IsInvitedFriend(std::uint64_t userID) const { return FindInvitedFriend(userID) >= 0; }
    bool IsNotInvitedFriend(std::uint64_t userID) const { return !IsInvitedFriend(userID); }
    bool SetInvitedFriendAnswer(std::uint64_t userID, std::uint8_t playerID);
    bool RemoveInvitedFriend(std::uint64_t userID, std::uint8_t invitingPlayer);
    std::uint32_t RemoveInvitationsOf(std::uint8_t playerID);
    bool FreeAnsweredInvitation(std::uint8_t playerID);
    std::uint32_t CountUnansweredInvitations() const;
    void ClearInvitedFriends();

    // --- Passwords: kind 0 to join, kind 1 for server access; kept and compared, never
    // written anywhere.
    void SetPassword(int type, const char* text) override;
    bool MatchesPassword(int type, const char* text) const override;
    bool MatchesPasswordProof(int type, const std::uint8_t* challenge, std::size_t challengeSize,
                              const char* proof) const override;
    bool IsPasswordRequired(int type) const { return IsPasswordType(type) && mPasswords[type].mRequired != 0; }
    void SetPasswordRequired(int type, bool required) {
        if (IsPasswordType(type)) mPasswords[type].mRequired = required ? 1 : 0;
    }
    bool IsPasswordValid(int type) const { return IsPasswordType(type) && mPasswords[type].mValid != 0; }
    // The stored text ("" for a kind outside 0-1); compared with IsPassword, exactly.
    const KQString& GetPassword(int type) const;
    bool IsPassword(int type, const char* text) const { return MatchesPassword(type, text); }

    // An integer payload of any integer class; false when missing or of another class.
    static bool PayloadInteger(const KQGameMessage* msg, std::uint32_t index, std::int64_t& value);

    // --- Host requests (VokRulesRequests.cpp).
    // Frees the server-setup semaphore on every console and tells who the outcome: the
    // refusal code when not 0.
    void ReleaseServerAccess(KQSystemIDValue who, std::int32_t code);
    // Sends the release of the server setup and tells its holder (with a refusal code,
    // or 0) that it may ask again; the host's own checks are the caller's.
    static void SendServerAccessRelease(KQSystemIDValue holder, std::int32_t code);
    // Takes (with this console's system id) or releases the server setup semaphore, to every
    // system of the simulation channel.
    static void SendServerSemaphore(bool take);
    // Sends the online-session status update (message 1183) with its flag to every
    // console of the simulation channel.
    static void SendOnlineSessionStatus(bool flag);
    // The system holds the host's server-setup semaphore.
    bool HoldsServerAccess(KQSystemIDValue system) const;
    // At least one connected player did not join as an observer.
    bool HasNonObserverPlayer() const;
    // The options a console may ask the host to take: a known difficulty and finite times.
    static bool ValidateServerOptions(const VokGameInfo& info);
    // The description's mission allows its lobby configuration (and the game type file
    // the mission names, if any, is of that configuration).
    bool IsGameInfoPlayable(const VokGameInfo& info) const;
    // The game type file of the locked mission: its path ("" for none).
    bool HasGameTypeFile() const { return !mGameTypeFile.IsEmpty(); }
    bool HasGameType() const override { return HasGameTypeFile(); }
    const KQString& GetGameTypeFilePath() const {
        KQASSERT(IsServer());
        return mGameTypeFile;
    }
    // Set on every console by the data manager when the host locks a mission.
    void SetGameTypeFileName(const KQString& name) override { mGameTypeFile = name; }
    // The data manager's game type file of that path, or null.
    GameTypeFile* GetGameTypeFile() const;
    // The game type file's display name; without one, the text of a single-player
    // vehicle mission or of any other mission.
    void GetGameTypeName(KQUnicodeString& name) const;

    // --- Mission limits and clock.
    void SetTimeLimit(bool enabled, std::uint32_t seconds) {
        mTimeLimitEnabled = enabled ? 1 : 0;
        mTimeLimitSeconds = seconds;
    }
    bool IsTimeLimitEnabled() const { return mTimeLimitEnabled != 0; }
    bool IsTimeLimitReached() const { return mTimeLimitReached != 0; }
    std::uint32_t GetTimeLimitSeconds() const { return mTimeLimitSeconds; }
    void SetScoreLimit(bool enabled, std::uint16_t score) {
        mScoreLimitEnabled = enabled ? 1 : 0;
        mScoreLimit = score;
    }
    bool IsScoreLimitReached() const { return mScoreLimitReached != 0; }
    float GetMissionStartTime() const { return mMissionStartTime; }
    float GetMissionEndTime() const { return mMissionEndTime; }
    std::uint32_t GetNextFullScoreTick() const { return mNextFullScoreTick; }
    std::uint32_t GetNextScoreUpdateTick() const { return mNextScoreUpdateTick; }
    // The joinable state must be announced again at the next update (the server only).
    void MarkJoinableStateDirty() { mJoinableStateDirty = 1; }
    bool IsJoinableStateDirty() const { return mJoinableStateDirty != 0; }
    // Whether a game with this description and this many connected players can be
    // joined: -1 not at all, 0 on public places, 1 on private places (invited
    // friends), 2 on both. A server-locked game takes nobody, a private one only
    // invited friends.
    static std::int32_t ComputeJoinableState(const VokGameInfo& info, std::int32_t playerCount);

    // --- The force, objectives and results as far as the rules keep them.
    std::uint32_t GetNumberOfCompanies() const { return mCompanyList.Size(); }
    // The company at index, or null (asserted) outside the list.
    Company* GetCompany(std::uint32_t index) const;
    // Appends a company of the force; the rules own it until the mission is reset.
    Company* AddCompany(const KQString& name, std::int32_t allegiance);
    void SetCompanyScore(std::uint32_t company, std::int32_t score);
    std::uint32_t GetHumanPlayerCount() const { return mHumanPlayerCount; }
    // The entry at index, or null outside 0 to 15.
    const HumanEntry* GetHumanEntry(std::uint32_t index) const {
        return index < kMaxHumanPlayers ? &mHumanPlayers[index] : nullptr;
    }
    // Places a human player in the next free entry; false when all 16 are used.
    bool AddHumanEntry(const HumanEntry& entry);
    std::uint32_t GetNumberOfObjectives() const { return mObjectives.Size(); }
    const Objective& GetObjective(std::uint32_t index) const { return mObjectives[index]; }
    void AddObjective(std::uint32_t id, std::int32_t state) { mObjectives.Add(Objective{id, state}); }
    std::uint32_t GetNumberOfDecorations() const { return mDecorations.Size(); }
    const Decoration& GetDecoration(std::uint32_t index) const { return mDecorations[index]; }
    void AddDecoration(std::uint32_t playerValue, std::int32_t id) { mDecorations.Add(Decoration{playerValue, id}); }
    const KQString& GetEndGameMovieName() const { return mEndGameMovieName; }
    void SetEndGameMovieName(const KQString& path) { mEndGameMovieName = path; }
    bool IsEndGameReceived() const { return mEndGameReceived != 0; }
    std::int32_t GetEndGameResult() const { return mEndGameResult; }
    std::int32_t GetEndGameMovie() const { return mEndGameMovie; }
    void SetEndGame(std::int32_t result, std::int32_t movie, const KQString& text);
    std::int32_t GetPreviousEndGameResult() const { return mPreviousEndGameResult; }
    float GetMissionElapsedAtSync() const { return mMissionElapsedAtSync; }

    // --- Force queries (VokRulesForces.cpp).
    KQSystemIDSet GetCompanyPlayerSystems(std::uint32_t company, std::uint8_t channel) const;
    KQSystemIDSet GetPlatoonPlayerSystems(std::uint32_t company, std::uint32_t platoon, std::uint8_t channel) const;
    KQSystemIDSet GetAllCompanyPlayerSystems() const;
    KQPlayerIDSet GetCompanyPlayerSet(std::uint32_t company, std::uint8_t channel) const;
    KQPlayerIDSet GetPlatoonPlayerSet(std::uint32_t company, std::uint32_t platoon, std::uint8_t channel) const;
    void RemovePlayerFromAllCompanies(KQPlayerID player, std::uint8_t channel);
    std::uint32_t GetNumberOfPlatoons(std::uint32_t company) const;
    std::uint32_t GetNumberOfFireTeams(std::uint32_t company, std::uint32_t platoon) const;
    std::uint32_t GetNumberOfFireTeamMembers(std::uint32_t company, std::uint32_t platoon, std::uint32_t team) const;
    std::int32_t GetFireTeamMemberID(std::uint32_t company, std::uint32_t platoon, std::uint32_t team,
                                     std::uint32_t member) const;
    bool GetFireTeamMemberFlag(std::uint32_t company, std::uint32_t platoon, std::uint32_t team,
                               std::uint32_t member) const;
    bool IsMemberInPlay(std::uint32_t company, std::uint32_t platoon, std::uint32_t team, std::uint32_t member) const;
    std::uint32_t GetNumberOfVehicles(std::uint32_t company) const;
    Platoon* GetPlatoon(std::uint32_t company, std::uint32_t platoon) const;
    FireTeam* GetFireTeam(std::uint32_t company, std::uint32_t platoon, std::uint32_t team) const;
    bool CompanyHasPlayers(std::uint32_t company) const;
    bool IsPlayerPlatoon(std::uint32_t company, std::uint32_t platoon) const;
    std::int32_t FindCompanyOfPlayer(KQPlayerID player, std::uint8_t channel) const;
    std::int32_t FindPlatoonOfPlayer(KQPlayerID player, std::uint32_t company, std::uint8_t channel) const;
    // The soldier's place in the force; false when no fire team lists it.
    bool FindSoldier(std::int32_t id, Placement& placement) const;
    // Out is 2 (none) unless the soldier is found; then its company's squad.
    bool GetSquadOfSoldier(std::int32_t id, std::int32_t& squad) const;
    bool GetPlayerCompany(std::int32_t& company) const;
    // The company and its first players' platoon, with GetPlayerCompany's restriction.
    bool GetPlayerPlatoon(std::int32_t& company, std::int32_t& platoon) const;
    // Where the human entry at index stands; false when the entry is free.
    bool GetHumanEntry(std::uint32_t index, std::uint32_t& company, std::uint32_t& platoon, std::uint32_t& team) const;
    // Where the local player of the controller stands.
    bool GetLocalPlayerEntryPlacement(std::uint32_t controller, std::uint32_t& company, std::uint32_t& platoon,
                                      std::uint32_t& team) const {
        return GetHumanEntryPlacement(GetLocalPlayerID(controller), company, platoon, team);
    }
    bool GetHumanEntryPlacement(KQPlayerID player, std::uint32_t& company, std::uint32_t& platoon,
                                std::uint32_t& team) const;
    // From the first used human entry of the controller's local player; false when none.
    bool GetLocalPlayerCompanyPlatoon(std::uint32_t controller, std::uint32_t& company, std::uint32_t& platoon) const;
    bool GetLocalPlayerCompany(std::uint32_t controller, std::uint32_t& company) const;
    bool AnyPlayersLeftToContinue() const;
    bool CanRespawn(std::int32_t soldier) const;
    std::int32_t DetermineInitialObservee() const override;
    std::uint32_t CountCompaniesInPlay() const;
    std::uint32_t CountCompanyMembersInPlay(std::uint32_t company) const;
    std::uint32_t CountMembersInPlay() const;
    // End of game.
    const KQString& GetEndGameText() const { return mEndGameText; }
    std::int32_t GetObjectiveState(std::uint32_t index) const {
        return index < mObjectives.Size() ? mObjectives[index].mState : 0;
    }
    std::int32_t GetObjectiveColour(std::uint32_t index) const {
        return index < mObjectives.Size() ? mObjectives[index].mColour : 2;
    }
    // The objective's text: its definition's string-table text, or its own text when it
    // names no string; empty without a definition. The string id is -1 then.
    KQUnicodeString GetObjectiveText(std::uint32_t index) const;
    std::int32_t GetObjectiveTextID(std::uint32_t index) const;
    // Whether the objective's definition marks it secondary; false without a definition.
    bool GetObjectiveDefinitionFlag(std::uint32_t index) const;
    // The target queries first connect an objective that has no target to the one its
    // definition names (ResolveObjectiveTarget).
    // An open objective pointing at an object, or at a zone.
    bool IsObjectiveTargetActive(std::uint32_t index) const;
    bool IsObjectiveZoneTargetActive(std::uint32_t index) const;
    bool HasObjectiveTargetObject(std::uint32_t index) const;
    std::int32_t GetObjectiveTargetZone(std::uint32_t index) const;
    // The target object's position, else the target zone's centre, else the origin.
    KQVector3 GetObjectiveTargetLocation(std::uint32_t index) const;
    void CompleteAllObjectives() {
        for (Objective& objective : mObjectives) objective.mState = 1;
    }

    // --- Scores (VokRulesScores.cpp).
    ShooterData& GetShooterRecord(std::uint32_t row, std::uint32_t column) { return mShooters->At(row, column); }
    const ShooterData& GetShooterRecord(std::uint32_t row, std::uint32_t column) const {
        return mShooters->At(row, column);
    }
    // The soldier's record; null when the soldier keeps none (an unknown soldier, an
    // enemy company, a column past 15). Events are recorded only through this.
    ShooterData* FindShooterRecord(std::int32_t soldier);
    // The soldier's record, or the first of row 0 for the screens that show one anyway.
    ShooterData& GetShooterRecordOf(std::int32_t soldier);
    std::uint32_t CountPresentRecords(std::uint32_t row) const;
    void RecordShot(std::int32_t soldier, bool thrown);
    // The soldier's round (kind 0) or thrown or placed item (kind 1) into his record.
    void CountItemUse(const ISimHuman* soldier, std::uint8_t kind) override;
    // A resolved hit on a soldier into the victim's and the attacker's records (gunfire mode
    // 0, a blast mode 1): a kill is the hit's first flag, a teammate's the second, a head
    // shot the third.
    void RecordHit(const ISimHuman* victim, const ISimHuman* attacker, bool killed, bool byTeammate, bool headshot,
                   bool explosion) override;
    void RecordCasualty(std::int32_t victim, std::int32_t other, bool first, bool second, bool third, std::int32_t mode);
    void RecordShooterEvent(std::int32_t vehicle, std::int32_t attacker, bool first, bool second, std::int32_t mode);
    void SendScoresNow();
    // The end of a linked game: the final scores go out before the review (the host only).
    void EndGame() override { SendScoresNow(); }
    // Ranks (solo: by company score; team: squad against squad) into the records.
    void ComputePlaces();
    // The soldier records of the mission's companies take their current state.
    void RefreshShooterRecords();
    void ResetShooterRecords();
    // The console command "setPlayerScore".
    void SetPlayerScoreCommand(const char* argument);

    // --- Platoon leaders and votes (VokRulesVotes.cpp).
    // The election over the listed players' votes: the most-voted living candidate;
    // 255 when nobody qualifies. In single player the current local player.
    std::uint8_t ElectPlatoonLeader(const VokPlayerInfo* const* players, std::uint32_t count) const;
    bool IsLocalPlayerPlatoonLeader(std::uint32_t company, std::uint32_t platoon, std::uint32_t controller) const;
    bool IsPlatoonLeader(std::uint32_t company, std::uint32_t platoon, KQPlayerID player) const;
    // Host: a new leader for the platoon in place of the leaving player (255: none yet).
    void ChooseNewPlatoonLeader(std::uint32_t company, std::uint32_t platoon, std::uint8_t leaving);
    // Host: every player platoon's leader is announced to every console.
    void AnnouncePlatoonLeaders();

    // --- Debug toggles.
    std::uint8_t GetDebugToggle(DebugToggle toggle) const override {
        return toggle < kToggleCount ? mDebugToggles[toggle] : 0;
    }

    // Everything of the mission back to its start: results kept as the previous ones,
    // companies, human entries, objectives, decorations, limits' reached flags, toggles,
    // dead and observer players.
    void ResetMission();
    // Deletes every company and empties the list.
    void ClearCompanies();

    // --- Streamed form (raw little-endian). ReadRules refuses, with a line and without
    // changing anything, a stream whose counts pass the 16 human entries or the bytes
    // left, or that ends early; Read is ReadRules for callers of the object form.
    void Write(std::ostream& out) const override;
    void Read(std::istream& in) override { ReadRules(in); }
    bool ReadRules(std::istream& in);
    // A saved game's part: read and checked as ReadRules does, kept until applied.
    bool ReadSaved(std::istream& in) override;
    void ApplySaved() override;
    void DropSaved() override;

    // --- Processors.
    void OnGameStateChanged(KQGameMessage* msg) override;
    void OnReset(KQGameMessage* msg) override;
    void HandleChangeGameStates(KQGameMessage* msg);
    void HandleResetMission(KQGameMessage* msg);
    void HandleAddPhysicalSystem(KQGameMessage* msg);
    void HandleAddLogicalSystem(KQGameMessage* msg);
    void HandleRemoveLogicalSystem(KQGameMessage* msg);
    void HandleRemovePhysicalSystem(KQGameMessage* msg);
    void HandleActivateController(KQGameMessage* msg);
    void HandleDeactivateController(KQGameMessage* msg);
    void HandleVoiceDevice(KQGameMessage* msg);
    void HandleToggle(KQGameMessage* msg);
    void HandleSetNoHumanDamage(KQGameMessage* msg);
    void HandleToggleInfiniteAmmo(KQGameMessage* msg);
    // Host requests.
    void HandleRequestServerAccess(KQGameMessage* msg);
    void HandleReleaseServerAccess(KQGameMessage* msg);
    void HandleRequestToLockMission(KQGameMessage* msg);
    void HandleLockTeamsRequest(KQGameMessage* msg);
    void HandleServerLockRequest(KQGameMessage* msg);
    void HandleRequestServerOptionsUpdate(KQGameMessage* msg);
    void HandleRequestKickPlayer(KQGameMessage* msg);
    void HandlePlayerVotingRequest(KQGameMessage* msg);
    void HandlePlayerReadyRequest(KQGameMessage* msg);
    void HandleRequestTeamAssignment(KQGameMessage* msg);
    void HandleRequestObserverMode(KQGameMessage* msg);
    void HandleRequestPlatoonLeaderVote(KQGameMessage* msg);
    void HandleRequestPlayerNameUpdate(KQGameMessage* msg);
    void HandleAISetupRequest(KQGameMessage* msg);
    void HandleNotifyServerUsingVoiceOverSpeakers(KQGameMessage* msg);
    void HandleRequestActorKit(KQGameMessage*) {}
    void HandleDifficultyAssign(KQGameMessage* msg);
    void HandlePasswordRequest(KQGameMessage* msg);
    // The force, objectives and the end of the game.
    void HandleAddCompany(KQGameMessage* msg);
    void HandleAddPlatoon(KQGameMessage* msg);
    void HandleAddFireTeam(KQGameMessage* msg);
    void HandleAddHumanToFireTeam(KQGameMessage* msg);
    void HandleAddVehicleToCompany(KQGameMessage* msg);
    void HandleHumanDamaged(KQGameMessage* msg);
    void HandleControllerDamaged(KQGameMessage* msg);
    void HandleHumanRouted(KQGameMessage* msg);
    void HandleRespawnHuman(KQGameMessage* msg);
    void HandleSwapTeamMembers(KQGameMessage* msg);
    void HandleHumanChangeTeams(KQGameMessage* msg);
    void HandleHumanChangeTeamWithinCompany(KQGameMessage* msg);
    void HandleAllActorsSent(KQGameMessage* msg);
    void HandleEndGameAll(KQGameMessage* msg);
    void HandleSetLocalGameResult(KQGameMessage* msg);
    void HandleSetEndGameMovie(KQGameMessage* msg);
    void HandleAwardDecoration(KQGameMessage* msg);
    void HandleObjective(KQGameMessage* msg);
    void HandleInitializeObjectives(KQGameMessage* msg);
    void HandleChangeObjectiveColor(KQGameMessage* msg);
    void HandleObjectiveSetTarget(KQGameMessage* msg);
    void HandleObjectiveSetTargetZone(KQGameMessage* msg);
    void HandleObjectiveClearTarget(KQGameMessage* msg);
    // Scores.
    void HandleDownloadScoreBoardStats(KQGameMessage* msg);
    void HandleSetCompanyScore(KQGameMessage* msg);
    void HandleSynchData(KQGameMessage* msg);
    void HandleAvatarKill(KQGameMessage* msg);
    // Leaders.
    void HandleUpdatePlatoonLeader(KQGameMessage* msg);

private:
    // The streamed form as read, before it is taken (owns its companies until then).
    struct StreamedRules {
        StreamedRules() = default;
        StreamedRules(const StreamedRules&) = delete;
        StreamedRules& operator=(const StreamedRules&) = delete;
        ~StreamedRules() {
            for (Company* company : companies) delete company;
        }
        std::uint8_t timeLimitEnabled = 0;
        std::uint32_t timeLimitSeconds = 0;
        std::uint8_t timeLimitReached = 0;
        KQArray<Company*> companies{2};
        std::uint8_t endGameReceived = 0;
        std::int32_t endGameResult = 0;
        std::int32_t endGameMovie = 0;
        std::uint8_t toggles[kToggleCount] = {};
        std::int32_t difficulty = 0;
        std::uint8_t humanCount = 0;
        HumanEntry humans[kMaxHumanPlayers];
        KQArray<Objective> objectives{6};
        KQArray<Decoration> decorations{4};
        KQString movieName;
        float elapsed = 0.0f;
    };
    static bool ParseRules(std::istream& in, StreamedRules& out);
    void TakeRules(StreamedRules& rules);
    std::unique_ptr<StreamedRules> mSavedRules;

    struct Password {
        std::uint8_t mRequired = 0;
        std::uint8_t mValid = 1;
        KQString mText;
    };
    struct InvitedFriend {
        std::uint64_t mUserID = 0;
        std::uint8_t mInvitingPlayer = kPlayerID_Undefined;
        std::uint8_t mUsed = 0;
        std::uint8_t mAnsweringPlayer = kPlayerID_Undefined;
    };

    VokRulesMgr();
    using KQManager::Initialize;
    void UnregisterMessageHandlers();
    static bool IsPasswordType(int type) { return type >= 0 && type < kPasswordType_Count; }

    // Book operations on (channel, scope).
    void MergeInto(std::uint8_t channel, std::uint8_t scope, const KQPlayerIDSet& set);
    void RemoveSystemPlayers(std::uint8_t channel, std::uint8_t scope, KQSystemIDValue id);
    // The system of the first payload when it is a char or byte below 18; else a line.
    static bool ReadSystemID(KQGameMessage* msg, KQSystemIDValue& id, const char* processor);
    void ApplyAddLogicalSystem(KQSystemIDValue id, std::uint8_t channel, std::uint8_t scope);
    void ApplyRemoveLogicalSystem(KQSystemIDValue id, std::uint8_t channel);
    // The company's players as the chat rules see them (none until the force exists).
    KQPlayerIDSet ChatSetOfMode(KQPlayerID player, std::int32_t mode) const;
    // The first company (and its first platoon) whose chat-channel players hold the
    // player; -1 when none does.
    std::int32_t ChatCompanyOf(KQPlayerID player) const;
    std::int32_t ChatPlatoonOf(KQPlayerID player, std::uint32_t company) const;
    // Every connected player is put in no squad (random teams at the end of a game).
    void SendRandomTeamResets();
    // The sending system of a message: this console for one made here.
    KQSystemIDValue SenderOf(const KQGameMessage* msg) const;
    // On a console that is not the host, writes "<who> - Only server should handle
    // this" and answers false.
    bool HostOnly(const char* who) const;
    // The host, or the holder of server access.
    bool IsPrivileged(KQSystemIDValue sender) const;
    // The player belongs to the sender, or the sender is privileged; else a line.
    bool MayActForPlayer(const KQGameMessage* msg, std::uint8_t player, const char* who) const;
    // The connected player's record, or null.
    static VokPlayerInfo* FindPlayer(std::uint8_t player);
    // Sends a copy of msg's payloads under a new id by MasterSendAll on the channel.
    static void Rebroadcast(const KQGameMessage* msg, std::uint16_t id, std::uint8_t channel);
    void SendTeamAssignment(std::uint8_t player, std::int32_t squad);
    void LeaveSimulation(KQSystemIDValue id, const KQPlayerIDSet& players);
    // Scores.
    void SendScoreTable(KQSystemIDValue only);
    void ClearChangedBits();
    void MarkPresentRecords();
    // The record's row and column for the soldier (the solo lobby by company); false when
    // it keeps none.
    bool ShooterPlace(std::int32_t soldier, std::uint32_t& row, std::uint32_t& column) const;
    void RefreshSoldier(std::int32_t soldier, const Company& company);
    // Leaders.
    void SendPlatoonLeader(std::uint32_t company, std::uint32_t platoon, std::uint8_t leader, std::int32_t soldier);
    Objective* FindObjective(std::uint32_t id);
    // Connects an objective without a target to the mission entry its definition names
    // by script id: an actor, then a vehicle, whose game object exists, then a zone.
    void ResolveObjectiveTarget(std::uint32_t index) const;

    void UpdateLimits();
    void UpdateScoreBroadcasts();
    void UpdateJoinableState();
    void SendScores(std::uint8_t channel);
    void PromoteWaitingSystems();
    // At the end of the Action phase, the host has every player's statistics sent to the
    // online service when the game uploads scores and lasted long enough.
    void SendStatsToOnlineService();
    static std::uint32_t NowTicks();
    static float NowSeconds();

    // Owned: deleted by a mission reset and with the manager.
    KQArray<Company*> mCompanyList{2};
    std::uint8_t mTimeLimitEnabled = 0;
    std::uint8_t mTimeLimitReached = 0;
    std::uint32_t mTimeLimitSeconds = 60;
    std::uint8_t mScoreLimitEnabled = 0;
    std::uint8_t mScoreLimitReached = 0;
    std::uint16_t mScoreLimit = 0;
    HumanEntry mHumanPlayers[kMaxHumanPlayers];
    std::uint8_t mHumanPlayerCount = 0;
    std::uint8_t mEndGameReceived = 0;
    std::int32_t mEndGameResult = 0;
    std::int32_t mEndGameMovie = -1;
    KQString mEndGameText;
    std::int32_t mPreviousEndGameResult = 0;
    std::int32_t mPreviousEndGameMovie = -1;
    KQString mPreviousEndGameText;
    std::int32_t mFrontEndValue = 0;
    std::uint8_t mDebugToggles[kToggleCount] = {};
    std::int32_t mDifficulty = 0;
    float mMissionStartTime = 0.0f;
    float mMissionEndTime = 0.0f;
    KQString mGameTypeFile;
    std::uint32_t mNextFullScoreTick = 0;
    std::uint32_t mNextScoreUpdateTick = 0;
    float mMissionElapsedAtSync = 0.0f;
    // Mutable: the target queries connect targets the first time they are asked.
    mutable KQArray<Objective> mObjectives{6};
    // The score table: rows 0-2 by squad, row 3 the solo players.
    VokShooterTable* mShooters = VokShooterTable::Create();
    // The force-announce flag: leader updates are announced even when unchanged.
    std::uint8_t mForceAnnounce = 0;
    KQArray<Decoration> mDecorations{4};
    KQString mEndGameMovieName;
    KQPlayerIDSet mDeadPlayers;
    KQPlayerIDSet mObserverPlayers;
    KQString mGameName{"<unnamed>"};
    std::uint32_t mVersion = 0;
    std::uint32_t mRequiredVersion = 0;
    std::uint32_t mGameTick = 0;
    std::int32_t mLaunchOption = -1;
    std::uint8_t mJoinableStateDirty = 0;
    Password mPasswords[kPasswordType_Count];
    // Wrong server-access passwords by console: after kFreePasswordGuesses the console's
    // requests are refused unread for a time that doubles with every further wrong one.
    struct PasswordGuesses {
        std::uint32_t mWrong = 0;
        std::uint32_t mLockedUntil = 0;  // real-clock milliseconds
    };
    static constexpr std::uint32_t kFreePasswordGuesses = 3;
    static constexpr std::uint32_t kFirstLockOutMs = 2000;
    static constexpr std::uint32_t kLongestLockOutMs = 10u * 60u * 1000u;
    PasswordGuesses mPasswordGuesses[kPlayerIDSetSystemCount];
    // Counts a wrong guess (and locks the console out when it is one too many) or clears
    // the count of a right one.
    void CountPasswordGuess(KQSystemIDValue system, bool right);
    bool IsLockedOut(KQSystemIDValue system) const;
    KQSystemIDValue mMasterSystemID[kSystemChannelCount] = {};
    // The player sets by channel and scope. Every access that may write moves the sets'
    // revision (IVokRulesMgr::GetSetsRevision), so nothing derived from them goes stale.
    class PlayerIDSetTable {
    public:
        using Row = KQPlayerIDSet[kSystemScopeCount];
        explicit PlayerIDSetTable(VokRulesMgr* owner) : mOwner(owner) { mOwner->NoteSetsChanged(); }
        PlayerIDSetTable(const PlayerIDSetTable&) = delete;
        PlayerIDSetTable& operator=(const PlayerIDSetTable&) = delete;
        Row& operator[](std::size_t channel) {
            mOwner->NoteSetsChanged();
            return mSets[channel];
        }
        const Row& operator[](std::size_t channel) const { return mSets[channel]; }
        Row* begin() {
            mOwner->NoteSetsChanged();
            return mSets;
        }
        Row* end() { return mSets + kSystemChannelCount; }
        const Row* begin() const { return mSets; }
        const Row* end() const { return mSets + kSystemChannelCount; }

    private:
        VokRulesMgr* mOwner;
        KQPlayerIDSet mSets[kSystemChannelCount][kSystemScopeCount];
    };
    PlayerIDSetTable mPlayerIDSets{this};
    InvitedFriend mInvitedFriends[kMaxInvitedFriends];
    bool mHandlersRegistered = false;
};
