// VokGameInfo: the description of one game session: the game set up in the lobby, the game
// a host runs and each game a client finds. Setters raise change bits only when a value
// differs; the description travels as a streamed object whose first item is the writer's
// develop version, and a description from another develop version is marked invalid.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "core/object/KQObject.h"
#include "core/text/KQString.h"
#include "data/gametype/GameTypeFile.h"  // the lobby configurations
#include "frame/system/KQPlayerID.h"
#include "frame/system/KQSystemID.h"

inline constexpr std::uint16_t kClassID_VokGameInfo = 129;

// Players a description lists, and the largest value of its one-byte fields.
inline constexpr std::uint32_t kGame_MaxPlayers = 16;
inline constexpr std::int32_t kMaxUInt8Value = 255;

// Option bits of mFlags.
inline constexpr std::uint32_t kGameInfoFlag_Initialized = 1u << 0;       // set on construction and by SetDefaults
inline constexpr std::uint32_t kGameInfoFlag_PasswordRequired = 1u << 1;
inline constexpr std::uint32_t kGameInfoFlag_ObserversAllowed = 1u << 2;
inline constexpr std::uint32_t kGameInfoFlag_Private = 1u << 3;           // every slot is private
inline constexpr std::uint32_t kGameInfoFlag_TeamsLocked = 1u << 4;
inline constexpr std::uint32_t kGameInfoFlag_ServerLocked = 1u << 5;
inline constexpr std::uint32_t kGameInfoFlag_DedicatedServer = 1u << 6;   // an unattended host ("-autoserve")
inline constexpr std::uint32_t kGameInfoFlag_Voting = 1u << 7;
inline constexpr std::uint32_t kGameInfoFlag_RemoteAccess = 1u << 8;      // remote server administration
inline constexpr std::uint32_t kGameInfoFlag_AutoStart = 1u << 9;
inline constexpr std::uint32_t kGameInfoFlag_RandomInsertion = 1u << 10;
inline constexpr std::uint32_t kGameInfoFlag_Arcade = 1u << 11;
inline constexpr std::uint32_t kGameInfoFlag_AIBackup = 1u << 12;
inline constexpr std::uint32_t kGameInfoFlag_RandomTeams = 1u << 13;
inline constexpr std::uint32_t kGameInfoFlag_ThreatIndicatorAllowed = 1u << 14;
inline constexpr std::uint32_t kGameInfoFlag_LaunchHold = 1u << 15;       // the lobby skips its start checks
inline constexpr std::uint32_t kGameInfoFlag_LaunchCountdown = 1u << 16;
inline constexpr std::uint32_t kGameInfoFlag_FriendlyFireLethal = 1u << 17;
inline constexpr std::uint32_t kGameInfoFlag_FirstPersonOnly = 1u << 18;
inline constexpr std::uint32_t kGameInfoFlag_UploadScores = 1u << 19;
inline constexpr std::uint32_t kGameInfoFlag_WeaponSwapping = 1u << 20;
inline constexpr std::uint32_t kGameInfoFlag_Competition = 1u << 21;
// Bits whose setters raise no changed-flag bit.
inline constexpr std::uint32_t kGameInfoFlags_Untracked = kGameInfoFlag_Initialized | kGameInfoFlag_Private |
                                                          kGameInfoFlag_LaunchHold | kGameInfoFlag_LaunchCountdown |
                                                          kGameInfoFlag_Competition;

// Bit numbers of the changed-fields mask (and of the attribute-change mask where noted).
enum GameInfoChangedBit : std::uint32_t {
    kGameInfoChanged_GameName = 0,  // also an attribute change
    kGameInfoChanged_MOTD = 1,
    kGameInfoChanged_MaxPlayers = 2,  // also an attribute change
    kGameInfoChanged_Semaphore = 3,
    kGameInfoChanged_TimeLimit = 4,
    kGameInfoChanged_SetupTime = 5,
    kGameInfoChanged_PrivateSlots = 6,  // attribute mask only
    kGameInfoChanged_RespawnType = 7,
    kGameInfoChanged_LobbyConfig = 8,  // also an attribute change
    kGameInfoChanged_GameStatus = 9,   // also an attribute change
    kGameInfoChanged_Difficulty = 10,
    kGameInfoChanged_RespawnCount = 11,
    kGameInfoChanged_KitRestriction = 12,
    kGameInfoChanged_GameType = 13,
    kGameInfoChanged_MissionLobbyIndex = 14,
    kGameInfoChanged_IFFType = 15,
    kGameInfoChanged_MapRotationType = 16,
    kGameInfoChanged_NumMapReps = 17,
    kGameInfoChanged_KillLimit = 21,
    kGameInfoChanged_VoiceSetting = 22,
    kGameInfoChanged_AIBackup = 25,
    kGameInfoChanged_ServerLocked = 26,  // attribute mask only
    kGameInfoChanged_VictoryCondition = 27,
    kGameInfoChanged_AARTimer = 28,
    kGameInfoChanged_VictoryLimit = 30,
    kGameInfoChanged_NumTournamentMatches = 31,
    kGameInfoChanged_MinRespawnTimer = 32,
    kGameInfoChanged_MaxRespawnTimer = 33,
    kGameInfoChanged_InvulnerabilityTimer = 34,
    kGameInfoChanged_PackagesActive = 35,
    kGameInfoChanged_BlueSoloCMS = 36,
    kGameInfoChanged_GoldCMS = 37,
    kGameInfoChanged_RadarSetting = 38,
};

enum MPGameStatus : std::int32_t {
    kMPStatusNone = 0,
    kMPStatusTesting = 1,
    kMPStatusDown = 2,
    kMPStatusJoining = 3,
    kMPStatusPlaying = 4,
};

// The string id of the display name of a mission without a game type file.
inline constexpr std::int32_t kStringID_DefaultGameType = 0xE00275;
// The number of matchmaking attributes a description publishes.
inline constexpr std::uint32_t kGameInfoSessionAttributeCount = 13;
// The string-attribute bit of an attribute id.
inline constexpr std::uint32_t kSessionAttribute_String = 0x00100000;

// One matchmaking attribute as the online service takes it: an id, whether it changed,
// and a 64-bit value or a wide string (pointing into the description).
struct VokSessionAttribute {
    std::uint32_t mAttributeID = 0;
    std::uint32_t mChanged = 0;
    std::uint64_t mInteger = 0;
    const char16_t* mString = nullptr;
};

class VokGameInfo : public KQObject {
public:
    VokGameInfo();
    ~VokGameInfo() override = default;
    VokGameInfo(const VokGameInfo&) = delete;
    VokGameInfo& operator=(const VokGameInfo&) = delete;

    // A new reference-counted description: as constructed, with the defaults, or read
    // from a stream (defaults first).
    static VokGameInfo* Create();
    static VokGameInfo* CreateWithDefaults();
    static VokGameInfo* CreateFromStream(std::istream& in);

    std::uint16_t GetClassID() const override { return kClassID_VokGameInfo; }
    std::uint16_t GetTypeID() const { return kClassID_VokGameInfo; }

    // The stream form. Read stops after the develop version when it differs from this
    // console's (outside a saved-game load): the description is then invalid and nothing
    // else changes. A read that does not fit the bytes left changes nothing and returns
    // false; ReadChecked reports both outcomes (true only for a complete valid read).
    void Write(std::ostream& out) const override;
    // A refused record fails the stream, so that whoever reads the object in a larger
    // record (a message, a saved game) drops the whole of it.
    void Read(std::istream& in) override {
        if (!ReadChecked(in)) in.setstate(std::ios::failbit);
    }
    bool ReadChecked(std::istream& in);
    void Print(std::ostream& out) const override;

    // Every setting to its default (observers, threat indicator and friendly fire on),
    // nothing marked changed.
    void SetDefaults();
    // Takes every setting of info through the tracking setters, so that exactly the
    // differing settings raise their bits. Null is refused with an assertion.
    void Copy(const VokGameInfo* info);
    void Copy(const VokGameInfo& info) { Copy(&info); }
    // Same settings (times within 0.01, whole-second timers), ignoring elapsed time,
    // ping, version texts, slot counts, the player list and the average rank.
    bool IsSameAs(const VokGameInfo& other) const;
    bool DiffersFrom(const VokGameInfo& other) const { return !IsSameAs(other); }

    // --- Change masks.
    std::uint64_t GetChangedFields() const { return mChangedFields; }
    std::uint32_t GetChangedFlags() const { return mChangedFlags; }
    bool IsFieldChanged(std::uint32_t bit) const { return bit < 64 && ((mChangedFields >> bit) & 1u) != 0; }
    bool IsAttributeChanged(std::uint32_t bit) const { return bit < 64 && ((mAttributeChanges >> bit) & 1u) != 0; }
    void ClearChanges() {
        mChangedFields = 0;
        mChangedFlags = 0;
    }

    // --- Option bits. SetFlag sets or clears every bit of flags, each through its own
    // setter: tracked bits raise their changed-flag bit when they change (server locked
    // also attribute bit 26, AI backup also field bit 25 and the lobby rules); bits 0, 3,
    // 15, 16 and 21 change silently.
    void SetFlag(std::uint32_t flags, bool on);
    bool IsFlagSet(std::uint32_t flag) const { return (mFlags & flag) != 0; }
    std::uint32_t GetFlags() const { return mFlags; }
    void SetPlayerPasswordRequired(bool on) { SetFlag(kGameInfoFlag_PasswordRequired, on); }
    void SetObserversAllowed(bool on) { SetFlag(kGameInfoFlag_ObserversAllowed, on); }
    void SetTeamsLocked(bool on) { SetFlag(kGameInfoFlag_TeamsLocked, on); }
    void SetServerLocked(bool on) { SetFlag(kGameInfoFlag_ServerLocked, on); }
    void SetDedicatedServer(bool on) { SetFlag(kGameInfoFlag_DedicatedServer, on); }
    void SetAIBackup(bool on) { SetFlag(kGameInfoFlag_AIBackup, on); }
    void SetRandomTeams(bool on) { SetFlag(kGameInfoFlag_RandomTeams, on); }
    void SetUploadScoresToLive(bool on) { SetFlag(kGameInfoFlag_UploadScores, on); }
    bool UploadScoresToLive() const { return IsFlagSet(kGameInfoFlag_UploadScores); }
    bool ThreatIndicatorAllowed() const { return IsFlagSet(kGameInfoFlag_ThreatIndicatorAllowed); }
    bool IsPrivateGame() const { return IsFlagSet(kGameInfoFlag_Private); }
    // The host's launch countdown (bit 16): set and cleared without a changed bit.
    bool IsLaunching() const { return IsFlagSet(kGameInfoFlag_LaunchCountdown); }
    void SetLaunching(bool on) { SetFlag(kGameInfoFlag_LaunchCountdown, on); }

    // --- Settings with change bits.
    void SetGameName(const KQString& name);
    const KQString& GetGameName() const { return mGameName; }
    void SetMOTD(const KQString& motd);
    const KQString& GetMOTD() const { return mMOTD; }
    // Also moves every slot to the public side (or, in a private game, the private one).
    void SetMaxPlayers(std::int32_t count);
    std::int32_t GetMaxPlayers() const { return mMaxPlayers; }
    void SetTimeLimit(float seconds);
    float GetTimeLimit() const { return mTimeLimit; }
    void SetSetupTime(float seconds);
    float GetSetupTime() const { return mSetupTime; }
    void SetRespawnType(std::int32_t type);
    std::int32_t GetRespawnType() const { return mRespawnType; }
    // Also rebuilds the lobby rules from the configuration.
    void SetLobbyConfig(std::int32_t config);
    std::int32_t GetLobbyConfig() const { return mLobbyConfig; }
    std::uint16_t GetLobbyRules() const { return mLobbyRules; }
    void SetGameStatus(std::int32_t status);
    std::int32_t GetGameStatus() const { return mGameStatus; }
    void SetDifficulty(std::int32_t difficulty) { Track(mDifficulty, difficulty, kGameInfoChanged_Difficulty); }
    std::int32_t GetDifficulty() const { return mDifficulty; }
    void SetRespawnCount(std::int32_t count) { Track(mRespawnCount, count, kGameInfoChanged_RespawnCount); }
    std::int32_t GetRespawnCount() const { return mRespawnCount; }
    void SetKitRestriction(const KQString& file) { Track(mKitRestriction, file, kGameInfoChanged_KitRestriction); }
    const KQString& GetKitRestriction() const { return mKitRestriction; }
    // Raises bit 14; a change between two missions of different game types also raises
    // bit 13. A real mission takes its game type, display name id and respawn rule.
    void SetMissionLobbyIndex(std::uint16_t index);
    std::uint16_t GetMissionLobbyIndex() const { return mMissionLobbyIndex; }
    void SetIFFType(std::int32_t type) { Track(mIFFType, type, kGameInfoChanged_IFFType); }
    // The stored type in a multiplayer game, names (2) otherwise.
    std::int32_t GetIFFType() const;
    // The stored type whatever the game.
    std::int32_t GetIFFSetting() const { return mIFFType; }
    void SetMapRotationType(std::int32_t type) { Track(mMapRotationType, type, kGameInfoChanged_MapRotationType); }
    std::int32_t GetMapRotationType() const { return mMapRotationType; }
    void SetNumMapReps(std::int32_t count) { Track(mNumMapReps, count, kGameInfoChanged_NumMapReps); }
    std::int32_t GetNumMapReps() const { return mNumMapReps; }
    void SetKillLimit(std::int32_t limit) { Track(mKillLimit, limit, kGameInfoChanged_KillLimit); }
    std::int32_t GetKillLimit() const { return mKillLimit; }
    void SetVoiceSetting(std::int32_t setting) { Track(mVoiceSetting, setting, kGameInfoChanged_VoiceSetting); }
    std::int32_t GetVoiceSetting() const { return mVoiceSetting; }
    void SetVictoryCondition(std::int32_t c) { Track(mVictoryCondition, c, kGameInfoChanged_VictoryCondition); }
    std::int32_t GetVictoryCondition() const { return mVictoryCondition; }
    void SetVictoryLimit(std::uint16_t limit) { Track(mVictoryLimit, limit, kGameInfoChanged_VictoryLimit); }
    std::uint16_t GetVictoryLimit() const { return mVictoryLimit; }
    void SetNumTournamentMatches(std::uint8_t n) { Track(mNumTournamentMatches, n, kGameInfoChanged_NumTournamentMatches); }
    std::uint8_t GetNumTournamentMatches() const { return mNumTournamentMatches; }
    void SetRadarSetting(std::int32_t setting) { Track(mRadarSetting, setting, kGameInfoChanged_RadarSetting); }
    std::int32_t GetRadarSetting() const { return mRadarSetting; }
    // The timers raise their bits when their whole seconds differ.
    void SetAARTimer(float seconds) { TrackWhole(mAARTimer, seconds, kGameInfoChanged_AARTimer); }
    float GetAARTimer() const { return mAARTimer; }
    void SetMinRespawnTimer(float seconds) { TrackWhole(mMinRespawnTimer, seconds, kGameInfoChanged_MinRespawnTimer); }
    float GetMinRespawnTimer() const { return mMinRespawnTimer; }
    void SetMaxRespawnTimer(float seconds) { TrackWhole(mMaxRespawnTimer, seconds, kGameInfoChanged_MaxRespawnTimer); }
    float GetMaxRespawnTimer() const { return mMaxRespawnTimer; }
    void SetInvulnerabilityTimer(float seconds) {
        TrackWhole(mInvulnerabilityTimer, seconds, kGameInfoChanged_InvulnerabilityTimer);
    }
    float GetInvulnerabilityTimer() const { return mInvulnerabilityTimer; }
    bool MinRespawnTimerActive() const { return static_cast<std::int32_t>(mMinRespawnTimer) != 0; }
    bool MaxRespawnTimerActive() const { return static_cast<std::int32_t>(mMaxRespawnTimer) != 0; }
    bool InvulnerabilityTimerActive() const { return static_cast<std::int32_t>(mInvulnerabilityTimer) != 0; }
    // Package n is bit n mod 8 of byte n div 8.
    void SetPackagesActive(const std::uint8_t packages[8]);
    const std::uint8_t* GetPackagesActive() const { return mPackagesActive; }
    // Index 1 is the gold team's file; any other index writes the blue and the solo file.
    void SetTeamCMSFile(std::uint32_t index, const KQString& file);
    const KQString& GetTeamCMSFile(std::uint32_t index) const { return mTeamCMSFiles[index < 3 ? index : 2]; }

    // A get-with-change: the value, and whether its changed bit is set.
    template <typename T>
    bool GetWithChange(const T& field, T& out, std::uint32_t bit) const {
        out = field;
        return IsFieldChanged(bit);
    }

    // --- Plain settings.
    void SetVersion(const KQString& text) { mVersion = text; }
    const KQString& GetVersion() const { return mVersion; }
    void SetRequiredVersion(const KQString& text) { mRequiredVersion = text; }
    const KQString& GetRequiredVersion() const { return mRequiredVersion; }
    void SetPingTime(std::int32_t ms) { mPingTime = ms; }
    std::int32_t GetPingTime() const { return mPingTime; }
    void SetElapsedTime(float seconds) { mElapsedTime = seconds; }
    float GetElapsedTime() const { return mElapsedTime; }
    void SetAutoStartTime(float seconds) { mAutoStartTime = seconds; }
    float GetAutoStartTime() const { return mAutoStartTime; }
    void SetTournamentMatches(std::int32_t value) { mTournamentMatches = value; }
    std::int32_t GetTournamentMatches() const { return mTournamentMatches; }
    void SetMultiplayerGameType(const KQString& name) { mMultiplayerGameType = name; }
    const KQString& GetMultiplayerGameType() const { return mMultiplayerGameType; }
    void SetMultiplayerGameTypeId(std::int32_t id) { mMultiplayerGameTypeId = id; }
    std::int32_t GetMultiplayerGameTypeId() const { return mMultiplayerGameTypeId; }
    // The players in the running game (at most 255).
    void SetNumPlayersInGame(std::int32_t count);
    std::int32_t GetNumPlayersInGame() const { return mNumPlayersInGame; }
    void SetScriptType(std::int32_t type) { mScriptType = type; }
    std::int32_t GetScriptType() const { return mScriptType; }
    void SetServerRecommendedMaxPlayers(std::int32_t count);
    std::int32_t GetServerRecommendedMaxPlayers() const { return mServerRecommendedMaxPlayers; }
    std::uint8_t GetAverageRank() const { return mAverageRank; }
    bool InfoIsValid() const { return mInfoIsValid != 0; }

    // --- Slots. Public plus private places make the maximum; the raw setters exist for
    // Copy and tests, the bookkeeping operations keep the sum.
    std::int32_t GetMaxPublicPlayers() const { return mMaxPublicPlayers; }
    void SetMaxPublicPlayers(std::int32_t count) { mMaxPublicPlayers = count; }
    std::int32_t GetMaxPrivatePlayers() const { return mMaxPrivatePlayers; }
    void SetMaxPrivatePlayers(std::int32_t count) { mMaxPrivatePlayers = count; }
    std::int32_t GetPrivatePlayersFilled() const { return mPrivatePlayersFilled; }
    void SetPrivatePlayersFilled(std::int32_t count) { mPrivatePlayersFilled = count; }
    // A private player joined; a private player left (one private place becomes public);
    // an invitation was released (one private place becomes public). Attribute bit 6.
    void PrivatePlayerJoined();
    void PrivatePlayerLeft();
    void MovePrivateSlotToPublic();

    // --- Origin: set by construction and by the defaults, kept by Copy, cleared when the
    // settings are read from a stream (another machine's).
    bool IsLocalOrigin() const { return mLocalOrigin != 0; }

    // --- Server-setup semaphore: 255 when free.
    void TakeServerSetupSemaphore(KQSystemIDValue who);
    void ReleaseServerSetupSemaphore() { mServerSetupSemaphore = 0xFF; }
    std::uint8_t GetServerSetupSempahore() const { return mServerSetupSemaphore; }
    bool IsServerSetupInUse() const { return mServerSetupSemaphore != 0xFF; }

    // --- Listed players (the host refreshes them every few seconds).
    void ClearPlayers();
    // False when 16 players are listed.
    bool AddPlayer(KQPlayerID id, bool dead);
    bool IsPlayerDead(KQPlayerID id) const;
    std::uint16_t GetNumPlayers() const { return mNumPlayers; }
    KQPlayerID GetPlayerID(std::uint32_t index) const {
        return index < kGame_MaxPlayers ? KQPlayerID(mPlayerIDs[index]) : KQPlayerID(kPlayerID_Undefined);
    }
    std::uint16_t GetDeadPlayerMask() const { return mDeadPlayerMask; }

    // --- Platform records (address 36 bytes, key id 8, key 16), filled by the network.
    std::uint8_t* GetHostAddress() { return mHostAddress; }
    std::uint8_t* GetSessionID() { return mSessionID; }
    std::uint8_t* GetSessionKey() { return mSessionKey; }

    // --- Matchmaking attributes.
    // Fills the 13 records from the current settings and returns them (count 13). The last
    // is the 64-bit id of the Live team of the first signed-in local player who has one (0
    // for none): the Live teams know it, and the Live session code that publishes the
    // records passes it.
    const VokSessionAttribute* BuildSessionAttributes(std::uint64_t onlineTeamID);
    const VokSessionAttribute* GetSessionAttributes() const { return mSessionAttributes; }
    std::uint32_t GetNumSessionAttributes() const { return kGameInfoSessionAttributeCount; }
    void ClearSessionAttributeChanges();
    bool HasSessionAttributeChanges() const { return mAttributeChanges != 0; }
    std::uint64_t GetAttributeChanges() const { return mAttributeChanges; }
    // The average online rank of the connected players who are ranked and not guests.
    void ComputeAverageRank();

    // The game type's display name: the type name widened, or its string-table text.
    KQUnicodeString GetGameTypeDisplayName() const;
    // This console's develop version text: "MM.mmR" from the network protocol version.
    static KQString GetDevelopVersion();

private:
    void Raise(std::uint32_t bit) { mChangedFields |= std::uint64_t{1} << bit; }
    void RaiseAttribute(std::uint32_t bit) { mAttributeChanges |= std::uint64_t{1} << bit; }
    template <typename T>
    void Track(T& field, const T& value, std::uint32_t bit) {
        if (!(field == value)) Raise(bit);
        field = value;
    }
    void TrackWhole(float& field, float value, std::uint32_t bit) {
        if (static_cast<std::int64_t>(field) != static_cast<std::int64_t>(value)) Raise(bit);
        field = value;
    }
    void SetFlagBit(std::uint32_t flag, bool on);
    void InstallSessionAttributeIDs();
    static std::uint32_t WholeSeconds(float seconds);

    std::uint64_t mChangedFields = 0;
    std::uint32_t mChangedFlags = 0;
    KQString mVersion;
    KQString mRequiredVersion{"[unknown]"};
    std::int32_t mPingTime = 0;
    KQString mGameName{"[NUL game]"};
    KQString mMOTD;
    KQString mMultiplayerGameType{"[unnamed type]"};
    std::int32_t mMultiplayerGameTypeId = -1;
    std::uint16_t mMissionLobbyIndex = 0xFFFF;
    std::int32_t mMaxPlayers = 16;
    std::int32_t mNumPlayersInGame = 0;
    std::uint8_t mPlayerIDs[kGame_MaxPlayers];
    std::uint16_t mDeadPlayerMask = 0;
    std::uint16_t mNumPlayers = 0;
    std::int32_t mMaxPublicPlayers = 16;
    std::int32_t mMaxPrivatePlayers = 0;
    std::int32_t mPrivatePlayersFilled = 0;
    std::int32_t mServerRecommendedMaxPlayers = 0;
    std::uint8_t mHostAddress[36] = {};
    std::uint8_t mSessionID[8] = {};
    std::uint8_t mSessionKey[16] = {};
    std::uint8_t mServerSetupSemaphore = 0xFF;
    float mElapsedTime = 0.0f;
    float mTimeLimit = 900.0f;
    std::uint8_t mPackagesActive[8] = {};
    std::int32_t mScriptType = 3;
    float mSetupTime = 0.0f;
    float mAutoStartTime = 0.0f;
    std::uint16_t mLobbyRules = 0;
    std::int32_t mKillLimit = 0;
    std::int32_t mTournamentMatches = -1;
    std::uint32_t mFlags = kGameInfoFlag_Initialized;
    std::uint8_t mLocalOrigin = 1;
    std::int32_t mRespawnType = 0;
    std::int32_t mLobbyConfig = kLobbyMultiplayerTeam;
    std::int32_t mGameStatus = kMPStatusNone;
    std::int32_t mRespawnCount = 1;
    KQString mKitRestriction{"kr_01_no_restrictions.wsf"};
    std::int32_t mIFFType = 2;
    std::int32_t mMapRotationType = 0;
    std::int32_t mNumMapReps = 1;
    std::int32_t mVoiceSetting = 0;
    KQString mTeamCMSFiles[3];
    std::int32_t mDifficulty = 0;
    float mAARTimer = 0.0f;
    std::int32_t mVictoryCondition = 0;
    std::uint16_t mVictoryLimit = 0;
    std::uint8_t mNumTournamentMatches = 0;
    float mMinRespawnTimer = 0.0f;
    float mMaxRespawnTimer = 0.0f;
    float mInvulnerabilityTimer = 0.0f;
    std::uint8_t mAverageRank = 0;
    std::int32_t mRadarSetting = 0;
    VokSessionAttribute mSessionAttributes[kGameInfoSessionAttributeCount];
    std::uint64_t mAttributeChanges = 0;
    // What the string attributes point at, and the packages' copy.
    std::u16string mWideGameName;
    std::u16string mWideGameType;
    std::uint8_t mPackages[8] = {};
    std::uint8_t mInfoIsValid = 1;
};
