/*
 * Holds the description of a game session: its settings, player list, change tracking and stream
 * form. Most setters compare the new value with the stored one before assigning and raise a change
 * bit when they differ. One set of bits belongs to the streamed record, the other to the
 * matchmaking attributes, and a setting may raise either or both. BuildSessionAttributes turns the
 * current settings into the attribute array, and ClearSessionAttributeChanges is the step after
 * the array has been used. Write and ReadChecked are two halves of one untagged layout, so a field
 * added to one must be added to the other at the same place.
 */
#include "state/records/VokGameInfo.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "data/mission/MissionFile.h"
#include "state/IVokNetworkMgr.h"
#include "state/IVokDataMgr.h"
#include "state/IVokRulesMgr.h"
#include "state/VokConstants.h"
#include "state/player/VokPlayerInfo.h"
#include "frame/messages/VokStreamReader.h"
#include "state/statemgr/VokStateMgr.h"

namespace {

// The ids of the 13 matchmaking attributes, in record order.
constexpr std::uint32_t kAttributeIDs[kGameInfoSessionAttributeCount] = {
    2, 3, 4, 9, 7, 8, 6, kSessionAttribute_String | 5, kSessionAttribute_String | 1, 10, 11, 12, 13};

// Falls back to 0xFFFF when the constants are not available. SetDefaults, SetMissionLobbyIndex and
// Print all ask here, so they agree on which index means no mission.
std::uint16_t NullMissionIndex() {
    const VokConstants* constants = VokConstants::Get();
    return constants ? constants->GetNullMissionFileIndex() : 0xFFFF;
}

// The game type file named by a mission lobby entry; empty when the entry is missing.
KQString GameTypeFileOf(std::uint16_t missionIndex) {
    // A missing data manager and a missing entry both give the empty name, which
    // SetMissionLobbyIndex takes as a request for the default game type.
    IVokDataMgr* data = IVokDataMgr::Get();
    const MissionFile* mission = data ? data->GetMissionLobby(missionIndex) : nullptr;
    return mission ? mission->GetGTFName() : KQString();
}

// Each byte becomes one UTF-16 unit; multi-byte sequences are not decoded. The cast to unsigned
// char prevents sign extension: where char is signed, byte 0xE9 would otherwise become 0xFFE9
// instead of 0x00E9.
std::u16string Widen(const KQString& text) {
    std::u16string wide;
    for (std::uint16_t i = 0; i < text.Length(); ++i) wide.push_back(static_cast<unsigned char>(text[i]));
    return wide;
}

// Callers name T explicitly, so the width on the stream is visible at the call and does not
// silently follow a change of the member's type.
template <typename T>
void Put(std::ostream& out, T value) {
    VokPut<T>(out, value);
}

}  // namespace

// Only the player list and the attributes are set up here. Session settings come from SetDefaults,
// which CreateWithDefaults adds; ReadChecked uses a plain object as scratch space.
VokGameInfo::VokGameInfo() {
    ClearPlayers();
    InstallSessionAttributeIDs();
}

// The caller owns the returned object; the other two factories hand on the same ownership.
VokGameInfo* VokGameInfo::Create() { return new VokGameInfo; }

VokGameInfo* VokGameInfo::CreateWithDefaults() {
    VokGameInfo* info = Create();
    info->SetDefaults();
    return info;
}

// Defaults go in first because ReadChecked replaces only the streamed fields. Values that do not
// travel, such as mTournamentMatches (-1) and the host address (zeros), keep their defaults. The
// result of the read is not passed on: the pointer comes back either way.
VokGameInfo* VokGameInfo::CreateFromStream(std::istream& in) {
    VokGameInfo* info = CreateWithDefaults();
    info->Read(in);
    return info;
}

// Replaces each attribute with a fresh one before clearing the wide strings, because mString in
// two of them may still point into those strings. All pending attribute changes are dropped as
// well.
void VokGameInfo::InstallSessionAttributeIDs() {
    for (std::uint32_t i = 0; i < kGameInfoSessionAttributeCount; ++i) {
        mSessionAttributes[i] = VokSessionAttribute();
        // The position in the table is the contract with BuildSessionAttributes, which fills
        // entries by number. Index 8, for example, has string id 1 and receives the game name, so
        // reordering the table means renumbering there.
        mSessionAttributes[i].mAttributeID = kAttributeIDs[i];
    }
    mAttributeChanges = 0;
    mWideGameName.clear();
    mWideGameType.clear();
    std::memset(mPackages, 0, sizeof mPackages);
}

// Assigns the members directly instead of calling the setters, so resetting raises no change bits.
// Both change sets of the record are zeroed here, and the attribute changes are cleared by
// InstallSessionAttributeIDs at the end.
void VokGameInfo::SetDefaults() {
    mLocalOrigin = 1;
    mFlags = kGameInfoFlag_Initialized | kGameInfoFlag_ObserversAllowed | kGameInfoFlag_ThreatIndicatorAllowed;
    mChangedFlags = 0;
    mLobbyRules = 0;
    mChangedFields = 0;
    mGameName = "[NUL game]";
    mMOTD.Clear();
    mMultiplayerGameType = "[unnamed type]";
    mMultiplayerGameTypeId = -1;
    // The three counts must add up: 16 public + 0 private = 16. All places are public because the
    // flags set above do not include the private one.
    mMaxPlayers = 16;
    mMaxPublicPlayers = 16;
    mMaxPrivatePlayers = 0;
    mPrivatePlayersFilled = 0;
    mNumPlayersInGame = 0;
    std::memset(mHostAddress, 0, sizeof mHostAddress);
    std::memset(mSessionID, 0, sizeof mSessionID);
    std::memset(mSessionKey, 0, sizeof mSessionKey);
    std::memset(mPackagesActive, 0, sizeof mPackagesActive);
    mServerSetupSemaphore = 0xFF;
    mTimeLimit = 900.0f;
    mElapsedTime = 0.0f;
    mSetupTime = 0.0f;
    mAutoStartTime = 0.0f;
    mLobbyConfig = kLobbyMultiplayerTeam;
    mGameStatus = kMPStatusNone;
    mRespawnType = 0;
    mRespawnCount = 1;
    mDifficulty = 0;
    mIFFType = 2;
    mMissionLobbyIndex = NullMissionIndex();
    mKitRestriction = "kr_01_no_restrictions.wsf";
    mMapRotationType = 0;
    mNumMapReps = 1;
    mKillLimit = 0;
    mVoiceSetting = 0;
    mScriptType = 3;
    mServerRecommendedMaxPlayers = 0;
    mTournamentMatches = -1;
    mAARTimer = 0.0f;
    mMinRespawnTimer = 0.0f;
    mMaxRespawnTimer = 0.0f;
    mInvulnerabilityTimer = 0.0f;
    mVictoryCondition = 0;
    mVictoryLimit = 0;
    mNumTournamentMatches = 0;
    mAverageRank = 0;
    mRadarSetting = 0;
    for (KQString& file : mTeamCMSFiles) file.Clear();
    mInfoIsValid = 1;
    mFlags |= kGameInfoFlag_FriendlyFireLethal;
    ClearPlayers();
    InstallSessionAttributeIDs();
}

// --- Option bits.

void VokGameInfo::SetFlagBit(std::uint32_t flag, bool on) {
    // The old state has to be read before mFlags is overwritten. The flag must be a single bit,
    // since the tests below compare it for equality; SetFlag takes care of splitting masks.
    const bool was = (mFlags & flag) != 0;
    mFlags = on ? (mFlags | flag) : (mFlags & ~flag);
    // Untracked flags still change value, but they leave no change bit and skip the side effects
    // below.
    if (flag & kGameInfoFlags_Untracked) return;
    // Bits in mChangedFlags accumulate: a flag turned on and off again is still listed as changed.
    // A server lock is reported to matchmaking only, AI backup to the record only.
    if (was != on) {
        mChangedFlags |= flag;
        if (flag == kGameInfoFlag_ServerLocked) RaiseAttribute(kGameInfoChanged_ServerLocked);
        if (flag == kGameInfoFlag_AIBackup) Raise(kGameInfoChanged_AIBackup);
    }
    // This runs even when the flag was already on. It sets 0x8 and clears 0x2, so rules of 0x3E
    // become 0x3C. Turning the flag off does not restore the earlier rules.
    if (flag == kGameInfoFlag_AIBackup && on) {
        mLobbyRules = static_cast<std::uint16_t>((mLobbyRules | 0x8) & ~0x2);
    }
}

// Splits a mask into single bits, lowest first, because SetFlagBit recognises special flags by
// equality. A mask of 0x5 makes two calls, with 0x1 and 0x4; an empty mask does nothing.
void VokGameInfo::SetFlag(std::uint32_t flags, bool on) {
    for (std::uint32_t bit = 0; bit < 32; ++bit)
        if (flags & (1u << bit)) SetFlagBit(1u << bit, on);
}

// --- Settings with change bits.

void VokGameInfo::SetGameName(const KQString& name) {
    // The name is both a streamed field and a matchmaking attribute, so both sets are told. The
    // comparison must come before the assignment.
    if (mGameName != name) {
        Raise(kGameInfoChanged_GameName);
        RaiseAttribute(kGameInfoChanged_GameName);
    }
    mGameName = name;
}

// Only the record's change bit is involved, since no matchmaking attribute carries this text.
void VokGameInfo::SetMOTD(const KQString& motd) { Track(mMOTD, motd, kGameInfoChanged_MOTD); }

void VokGameInfo::SetMaxPlayers(std::int32_t count) {
    // A slot count travels in one byte.
    if (count < 0) count = 0;
    // The limits are applied before the comparison, so asking for too many places while already at
    // the limit raises no change.
    if (count > kMaxUInt8Value) count = kMaxUInt8Value;
    if (count != mMaxPlayers) {
        Raise(kGameInfoChanged_MaxPlayers);
        RaiseAttribute(kGameInfoChanged_MaxPlayers);
    }
    mMaxPlayers = count;
    // The whole count goes to one side: 8 places in a private game become 0 public and 8 private.
    // Any split built up by MovePrivateSlotToPublic is lost, and the private flag must be set
    // before this call, since changing the flag does not divide the places again.
    if (!IsPrivateGame()) {
        mMaxPublicPlayers = count;
        mMaxPrivatePlayers = 0;
    } else {
        mMaxPrivatePlayers = count;
        mMaxPublicPlayers = 0;
    }
}

void VokGameInfo::SetTimeLimit(float seconds) {
    // Differences up to 0.01 seconds do not count as a change, but the new value is stored all the
    // same. The comparison is with the last stored value, so a series of tiny steps raises
    // nothing.
    if (std::fabs(seconds - mTimeLimit) > 0.01f) Raise(kGameInfoChanged_TimeLimit);
    mTimeLimit = seconds;
}

void VokGameInfo::SetSetupTime(float seconds) {
    if (std::fabs(seconds - mSetupTime) > 0.01f) Raise(kGameInfoChanged_SetupTime);
    mSetupTime = seconds;
}

// A type other than 0 adds rule bit 0x2; type 0 leaves the bit as it is. SetLobbyConfig overwrites
// the rules, so it has to be called before this.
void VokGameInfo::SetRespawnType(std::int32_t type) {
    Track(mRespawnType, type, kGameInfoChanged_RespawnType);
    if (type != 0) mLobbyRules |= 0x2;
}

// The rules are replaced as a whole on each call, even when the configuration stays the same. Bits
// added by SetRespawnType or by the AI backup flag are lost, so those calls belong after this one,
// as in Copy. An unlisted configuration gets rules of 0.
void VokGameInfo::SetLobbyConfig(std::int32_t config) {
    if (config != mLobbyConfig) {
        Raise(kGameInfoChanged_LobbyConfig);
        RaiseAttribute(kGameInfoChanged_LobbyConfig);
    }
    mLobbyConfig = config;
    switch (config) {
        case kLobbyMultiplayerCoop: mLobbyRules = 0x2B; break;
        case kLobbyMultiplayerSolo: mLobbyRules = 0x32; break;
        case kLobbyMultiplayerTeam: mLobbyRules = 0x3E; break;
        default: mLobbyRules = 0; break;
    }
}

// The attribute bit raised here also makes BuildSessionAttributes mark the elapsed time as
// changed, even when the new status is not the playing one.
void VokGameInfo::SetGameStatus(std::int32_t status) {
    if (status != mGameStatus) {
        Raise(kGameInfoChanged_GameStatus);
        RaiseAttribute(kGameInfoChanged_GameStatus);
    }
    mGameStatus = status;
}

void VokGameInfo::SetMissionLobbyIndex(std::uint16_t index) {
    // Fetched once so that the tests below use the same null value. Selecting a mission does more
    // than store an index: it also picks the game type and resets the respawn rule.
    const std::uint16_t null = NullMissionIndex();
    if (index != mMissionLobbyIndex) {
        Raise(kGameInfoChanged_MissionLobbyIndex);
        // The old mission's file is needed for this comparison, so it happens before the index is
        // overwritten. Two missions with the same game type file raise only the mission bit, and
        // so does the first choice after the null index.
        if (mMissionLobbyIndex != null) {
            KQASSERT(index != null);
            if (GameTypeFileOf(mMissionLobbyIndex) != GameTypeFileOf(index)) Raise(kGameInfoChanged_GameType);
        }
    }
    mMissionLobbyIndex = index;
    // Clearing the mission stops here and keeps the game type and respawn values that were in
    // force.
    if (index == null) return;
    std::int32_t respawnType = 0;
    const KQString file = GameTypeFileOf(index);
    // With no file name only the id is replaced; the stored type name stays. The respawn type
    // remains 0 in this case.
    if (file.IsEmpty()) {
        mMultiplayerGameTypeId = kStringID_DefaultGameType;
    } else if (IVokDataMgr* data = IVokDataMgr::Get()) {
        // A game type the data manager does not know leaves the type as it was.
        if (const GameTypeFile* type = data->GetGameTypeByName(file)) {
            mMultiplayerGameType = type->GetName();
            mMultiplayerGameTypeId = type->GetNameId();
            // A type with respawn gives 3, otherwise 0. A file unknown to the data manager also
            // ends with 0, although the type name and id stay.
            respawnType = type->GetRespawn() ? 3 : 0;
        }
    }
    // These run for any index but the null one, even for the index already selected. A caller that
    // wants its own respawn type or count must set it after choosing the mission.
    SetRespawnType(respawnType);
    SetRespawnCount(0);
}

// Outside multiplayer, or without a state manager, the answer is 2 whatever is stored. Write,
// Copy, IsSameAs and Print use the stored member instead, so the setting is kept and compared
// independently of the mode.
std::int32_t VokGameInfo::GetIFFType() const {
    const IVokStateMgr* state = IVokStateMgr::Get();
    return state && state->InMultiplayerMode() ? mIFFType : 2;
}

void VokGameInfo::SetPackagesActive(const std::uint8_t packages[8]) {
    // The size is taken from the member because an array parameter is really a pointer, and its
    // sizeof would be the pointer's size.
    if (std::memcmp(packages, mPackagesActive, sizeof mPackagesActive) != 0) Raise(kGameInfoChanged_PackagesActive);
    std::memcpy(mPackagesActive, packages, sizeof mPackagesActive);
}

// There are two settings behind three entries: index 1 stands alone, while 0 and 2 are written
// together. Any other index is treated as 0. Because the pair stays equal, the stream needs to
// carry only entries 0 and 1.
void VokGameInfo::SetTeamCMSFile(std::uint32_t index, const KQString& file) {
    if (index == 1) {
        Track(mTeamCMSFiles[1], file, kGameInfoChanged_GoldCMS);
        return;
    }
    // Only the entry that was addressed is compared; the change bit is the same for both.
    const std::uint32_t checked = index == 2 ? 2 : 0;
    if (mTeamCMSFiles[checked] != file) Raise(kGameInfoChanged_BlueSoloCMS);
    mTeamCMSFiles[0] = file;
    mTeamCMSFiles[2] = file;
}

// Kept within one byte for the stream: -3 becomes 0. No change bit is raised, because
// BuildSessionAttributes marks this count as changed on each build.
void VokGameInfo::SetNumPlayersInGame(std::int32_t count) {
    mNumPlayersInGame = count < 0 ? 0 : (count > kMaxUInt8Value ? kMaxUInt8Value : count);
}

void VokGameInfo::SetServerRecommendedMaxPlayers(std::int32_t count) {
    mServerRecommendedMaxPlayers = count < 0 ? 0 : (count > kMaxUInt8Value ? kMaxUInt8Value : count);
}

// --- Slots.

void VokGameInfo::PrivatePlayerJoined() {
    // Only the filled count grows here. The division into public and private places changes when a
    // player leaves.
    ++mPrivatePlayersFilled;
    RaiseAttribute(kGameInfoChanged_PrivateSlots);
}

void VokGameInfo::PrivatePlayerLeft() {
    // The filled count stops at 0, but a place is moved even then if a private one is left. With 8
    // private and 0 public places, one departure gives 7 and 1, and the total stays 8.
    if (mPrivatePlayersFilled > 0) --mPrivatePlayersFilled;
    MovePrivateSlotToPublic();
}

void VokGameInfo::MovePrivateSlotToPublic() {
    // The sum stays the maximum: a private place that does not exist is not moved.
    if (mMaxPrivatePlayers > 0) {
        --mMaxPrivatePlayers;
        ++mMaxPublicPlayers;
    }
    // Whatever sets mMaxPlayers must also set the split, or this sum no longer holds;
    // SetMaxPlayers and ReadChecked both do so.
    KQASSERT(mMaxPublicPlayers + mMaxPrivatePlayers == mMaxPlayers);
    RaiseAttribute(kGameInfoChanged_PrivateSlots);
}

// --- Semaphore and players.

void VokGameInfo::TakeServerSetupSemaphore(KQSystemIDValue who) {
    // There is no test for a current holder: the new one simply replaces it. The id is narrowed to
    // a byte before the comparison because that is the stored and streamed form.
    KQASSERT(who != kSystemID_Undefined);
    const auto holder = static_cast<std::uint8_t>(who);
    if (holder != mServerSetupSemaphore) Raise(kGameInfoChanged_Semaphore);
    mServerSetupSemaphore = holder;
}

// The memset fills the list correctly because each entry is one byte, so the undefined id can be
// repeated byte by byte.
void VokGameInfo::ClearPlayers() {
    mNumPlayers = 0;
    mDeadPlayerMask = 0;
    std::memset(mPlayerIDs, kPlayerID_Undefined, sizeof mPlayerIDs);
}

// A full list refuses the player and changes nothing. Duplicates are not looked for, and
// IsPlayerDead would answer for the first entry.
bool VokGameInfo::AddPlayer(KQPlayerID id, bool dead) {
    if (mNumPlayers >= kGame_MaxPlayers) return false;
    mPlayerIDs[mNumPlayers] = id.GetByte();
    // The bit number is the position in the list, not the player id: a dead player added third
    // sets 1 << 2 = 4. The mask has 16 bits, so kGame_MaxPlayers must not exceed 16, and the list
    // must not be reordered without the mask.
    if (dead) mDeadPlayerMask = static_cast<std::uint16_t>(mDeadPlayerMask | (1u << mNumPlayers));
    ++mNumPlayers;
    return true;
}

// A player who is not listed counts as not dead. With mask 4, the player at position 2 gives (4 >>
// 2) & 1 = 1.
bool VokGameInfo::IsPlayerDead(KQPlayerID id) const {
    for (std::uint32_t i = 0; i < mNumPlayers && i < kGame_MaxPlayers; ++i)
        if (mPlayerIDs[i] == id.GetByte()) return ((mDeadPlayerMask >> i) & 1u) != 0;
    return false;
}

// --- Copy and comparison.

void VokGameInfo::Copy(const VokGameInfo* info) {
    // Most values go through the setters, so this object's change bits record what the copy
    // altered; the source's change bits are not taken over. Members assigned directly change
    // without notice. The order of the calls matters, because several setters overwrite what
    // others have set.
    KQASSERT(info);
    if (!info || info == this) return;
    const VokGameInfo& o = *info;
    mVersion = o.mVersion;
    mLocalOrigin = o.mLocalOrigin;
    mRequiredVersion = o.mRequiredVersion;
    // Only the initialized bit is taken here. The other flags follow one at a time through
    // SetFlag, so that their changes are tracked.
    mFlags = (mFlags & ~kGameInfoFlag_Initialized) | (o.mFlags & kGameInfoFlag_Initialized);
    mPingTime = o.mPingTime;
    SetGameName(o.mGameName);
    SetMOTD(o.mMOTD);
    mMultiplayerGameType = o.mMultiplayerGameType;
    mMultiplayerGameTypeId = o.mMultiplayerGameTypeId;
    SetFlag(kGameInfoFlag_PasswordRequired, o.IsFlagSet(kGameInfoFlag_PasswordRequired));
    // The private bit first: it decides how SetMaxPlayers splits the places, and the
    // copied counts follow below.
    SetFlag(kGameInfoFlag_Private, o.IsFlagSet(kGameInfoFlag_Private));
    SetMaxPlayers(o.mMaxPlayers);
    KQASSERT(o.mNumPlayers <= kGame_MaxPlayers);
    // The count is limited because it later serves as an index bound. The whole id array is
    // copied, and the dead mask with it, since its bits refer to positions in that array.
    mNumPlayers = o.mNumPlayers <= kGame_MaxPlayers ? o.mNumPlayers : kGame_MaxPlayers;
    std::memcpy(mPlayerIDs, o.mPlayerIDs, sizeof mPlayerIDs);
    mDeadPlayerMask = o.mDeadPlayerMask;
    SetFlag(kGameInfoFlag_ObserversAllowed, o.IsFlagSet(kGameInfoFlag_ObserversAllowed));
    std::memcpy(mHostAddress, o.mHostAddress, sizeof mHostAddress);
    std::memcpy(mSessionID, o.mSessionID, sizeof mSessionID);
    std::memcpy(mSessionKey, o.mSessionKey, sizeof mSessionKey);
    for (std::uint32_t flag : {kGameInfoFlag_TeamsLocked, kGameInfoFlag_ServerLocked, kGameInfoFlag_DedicatedServer,
                               kGameInfoFlag_Voting, kGameInfoFlag_RemoteAccess})
        SetFlag(flag, o.IsFlagSet(flag));
    // Done by hand because TakeServerSetupSemaphore asserts that there is a holder, which a copied
    // description need not have.
    if (o.mServerSetupSemaphore != mServerSetupSemaphore) Raise(kGameInfoChanged_Semaphore);
    mServerSetupSemaphore = o.mServerSetupSemaphore;
    mElapsedTime = o.mElapsedTime;
    SetTimeLimit(o.mTimeLimit);
    SetPackagesActive(o.mPackagesActive);
    SetFlag(kGameInfoFlag_AutoStart, o.IsFlagSet(kGameInfoFlag_AutoStart));
    SetSetupTime(o.mSetupTime);
    mAutoStartTime = o.mAutoStartTime;
    mNumPlayersInGame = o.mNumPlayersInGame;
    // These replace the split made by SetMaxPlayers. If the source has 3 public and 5 private
    // places, that call made them 0 and 8, and here they return to 3 and 5.
    mMaxPublicPlayers = o.mMaxPublicPlayers;
    mMaxPrivatePlayers = o.mMaxPrivatePlayers;
    mPrivatePlayersFilled = o.mPrivatePlayersFilled;
    mInfoIsValid = o.mInfoIsValid;
    // mLobbyRules is not copied but rebuilt by the setters. This call comes first because it
    // overwrites the rules to which the respawn type and AI backup calls below add their bits.
    SetLobbyConfig(o.mLobbyConfig);
    SetGameStatus(o.mGameStatus);
    SetDifficulty(o.mDifficulty);
    SetRespawnCount(o.mRespawnCount);
    SetFlag(kGameInfoFlag_RandomInsertion, o.IsFlagSet(kGameInfoFlag_RandomInsertion));
    SetFlag(kGameInfoFlag_Arcade, o.IsFlagSet(kGameInfoFlag_Arcade));
    SetRespawnType(o.mRespawnType);
    SetFlag(kGameInfoFlag_AIBackup, o.IsFlagSet(kGameInfoFlag_AIBackup));
    SetFlag(kGameInfoFlag_RandomTeams, o.IsFlagSet(kGameInfoFlag_RandomTeams));
    SetIFFType(o.mIFFType);
    SetFlag(kGameInfoFlag_ThreatIndicatorAllowed, o.IsFlagSet(kGameInfoFlag_ThreatIndicatorAllowed));
    // The test avoids the setter's side effects when the mission is already the same, since that
    // call would reset the respawn values and could raise further change bits.
    if (o.mMissionLobbyIndex != mMissionLobbyIndex) SetMissionLobbyIndex(o.mMissionLobbyIndex);
    // The mission's side effects set the respawn rule; the copied values win.
    SetRespawnType(o.mRespawnType);
    SetRespawnCount(o.mRespawnCount);
    // Assigned a second time because SetMissionLobbyIndex may just have replaced both with the
    // values of a game type file.
    mMultiplayerGameType = o.mMultiplayerGameType;
    mMultiplayerGameTypeId = o.mMultiplayerGameTypeId;
    SetKitRestriction(o.mKitRestriction);
    SetNumMapReps(o.mNumMapReps);
    SetMapRotationType(o.mMapRotationType);
    SetFlag(kGameInfoFlag_LaunchHold, o.IsFlagSet(kGameInfoFlag_LaunchHold));
    SetKillLimit(o.mKillLimit);
    SetVoiceSetting(o.mVoiceSetting);
    mScriptType = o.mScriptType;
    mTournamentMatches = o.mTournamentMatches;
    SetFlag(kGameInfoFlag_LaunchCountdown, o.IsFlagSet(kGameInfoFlag_LaunchCountdown));
    mServerRecommendedMaxPlayers = o.mServerRecommendedMaxPlayers;
    SetFlag(kGameInfoFlag_FirstPersonOnly, o.IsFlagSet(kGameInfoFlag_FirstPersonOnly));
    SetAARTimer(o.mAARTimer);
    SetVictoryCondition(o.mVictoryCondition);
    SetVictoryLimit(o.mVictoryLimit);
    SetNumTournamentMatches(o.mNumTournamentMatches);
    SetMinRespawnTimer(o.mMinRespawnTimer);
    SetMaxRespawnTimer(o.mMaxRespawnTimer);
    SetInvulnerabilityTimer(o.mInvulnerabilityTimer);
    SetFlag(kGameInfoFlag_FriendlyFireLethal, o.IsFlagSet(kGameInfoFlag_FriendlyFireLethal));
    SetFlag(kGameInfoFlag_UploadScores, o.IsFlagSet(kGameInfoFlag_UploadScores));
    mAverageRank = o.mAverageRank;
    SetFlag(kGameInfoFlag_WeaponSwapping, o.IsFlagSet(kGameInfoFlag_WeaponSwapping));
    SetRadarSetting(o.mRadarSetting);
    SetFlag(kGameInfoFlag_Competition, o.IsFlagSet(kGameInfoFlag_Competition));
    // Entries 0 and 2 are written together, so the last pass leaves the source's entry 2 in both.
    // They are equal in any source filled by SetTeamCMSFile or ReadChecked.
    for (std::uint32_t i = 0; i < 3; ++i) SetTeamCMSFile(i, o.mTeamCMSFiles[i]);
}

bool VokGameInfo::IsSameAs(const VokGameInfo& o) const {
    // Compares settings rather than running state. Elapsed time, ping, average rank, the public
    // and private split, the change bits and the player ids are left out; of the player list only
    // the count matters.
    if (this == &o) return true;
    const auto flagsEqual = [&](std::uint32_t mask) { return (mFlags & mask) == (o.mFlags & mask); };
    // The same 0.01 tolerance as in SetTimeLimit and SetSetupTime, so a difference that raises no
    // change there is none here either.
    const auto near = [](float a, float b) { return std::fabs(a - b) <= 0.01f; };
    // Fractions are cut off, not rounded: 4.1 and 4.9 are equal, 4.9 and 5.0 are not.
    const auto whole = [](float a, float b) { return static_cast<std::int64_t>(a) == static_cast<std::int64_t>(b); };
    // The masks cover 0x3C00, 0xC000 and 0x1E0000. Bit 16 lies between them and is in none of the
    // three, so renumbering flags changes what is compared.
    constexpr std::uint32_t kBits10To13 = 0xFu << 10;
    constexpr std::uint32_t kBits14And15 = 0x3u << 14;
    constexpr std::uint32_t kBits17To20 = 0xFu << 17;
    return mGameName == o.mGameName && mMOTD == o.mMOTD && mMultiplayerGameType == o.mMultiplayerGameType &&
           mMultiplayerGameTypeId == o.mMultiplayerGameTypeId && flagsEqual(kGameInfoFlag_PasswordRequired) &&
           mMaxPlayers == o.mMaxPlayers && mNumPlayers == o.mNumPlayers &&
           flagsEqual(kGameInfoFlag_ObserversAllowed) &&
           std::memcmp(mHostAddress, o.mHostAddress, sizeof mHostAddress) == 0 &&
           std::memcmp(mSessionID, o.mSessionID, sizeof mSessionID) == 0 &&
           std::memcmp(mSessionKey, o.mSessionKey, sizeof mSessionKey) == 0 &&
           flagsEqual(kGameInfoFlag_TeamsLocked | kGameInfoFlag_ServerLocked | kGameInfoFlag_Voting |
                      kGameInfoFlag_RemoteAccess) &&
           mServerSetupSemaphore == o.mServerSetupSemaphore && near(mTimeLimit, o.mTimeLimit) &&
           std::memcmp(mPackagesActive, o.mPackagesActive, sizeof mPackagesActive) == 0 &&
           flagsEqual(kGameInfoFlag_AutoStart) && near(mSetupTime, o.mSetupTime) &&
           mNumPlayersInGame == o.mNumPlayersInGame && mRespawnType == o.mRespawnType &&
           mLobbyConfig == o.mLobbyConfig && mGameStatus == o.mGameStatus && mDifficulty == o.mDifficulty &&
           mRespawnCount == o.mRespawnCount && flagsEqual(kBits10To13) && mKitRestriction == o.mKitRestriction &&
           mMissionLobbyIndex == o.mMissionLobbyIndex && mIFFType == o.mIFFType && flagsEqual(kBits14And15) &&
           mMapRotationType == o.mMapRotationType && mNumMapReps == o.mNumMapReps && mKillLimit == o.mKillLimit &&
           mVoiceSetting == o.mVoiceSetting && mScriptType == o.mScriptType && whole(mAARTimer, o.mAARTimer) &&
           whole(mMinRespawnTimer, o.mMinRespawnTimer) && whole(mMaxRespawnTimer, o.mMaxRespawnTimer) &&
           whole(mInvulnerabilityTimer, o.mInvulnerabilityTimer) && mVictoryCondition == o.mVictoryCondition &&
           mVictoryLimit == o.mVictoryLimit && mNumTournamentMatches == o.mNumTournamentMatches &&
           flagsEqual(kBits17To20) && mRadarSetting == o.mRadarSetting && flagsEqual(kGameInfoFlag_Competition) &&
           mTeamCMSFiles[0] == o.mTeamCMSFiles[0] && mTeamCMSFiles[1] == o.mTeamCMSFiles[1] &&
           mTeamCMSFiles[2] == o.mTeamCMSFiles[2];
}

// --- Matchmaking attributes.

void VokGameInfo::ComputeAverageRank() {
    // Without a network manager both totals stay 0 and the average becomes 0.
    std::uint32_t sum = 0;
    std::uint32_t count = 0;
    if (const IVokNetworkMgr* network = IVokNetworkMgr::Get()) {
        const std::int32_t last = network->GetLastPlayerIndex();
        // The last index is included, and gaps in the player table are skipped.
        for (std::int32_t i = 0; i <= last; ++i) {
            const VokPlayerInfo* player = network->GetPlayerInfoAt(i);
            if (!player) continue;
            const KQXbOnlineUserInfo& user = player->GetOnlineUserInfo();
            // Guests and players with rank 0 count neither in the sum nor in the number of
            // players, so they do not pull the average down.
            if (user.IsOnlineGuest() || user.GetRank() == 0) continue;
            sum += user.GetRank();
            ++count;
        }
    }
    // Adding 0.5 before the cast rounds to the nearest whole rank: 3 and 4 give 3.5 + 0.5 = 4,
    // while 3, 3 and 4 give about 3.83, which becomes 3. The test for 0 prevents a division by
    // zero.
    mAverageRank = count == 0 ? 0 : static_cast<std::uint8_t>(static_cast<float>(sum) / count + 0.5f);
    KQChannelLine(0, "Average Rank: ", static_cast<std::uint32_t>(mAverageRank), "(", count, " players)");
}

// Returns this object's own array, so the result lives no longer than the object and is rewritten
// by the next build. Change marks are only read from the tracking bits here;
// ClearSessionAttributeChanges must be called to reset them.
const VokSessionAttribute* VokGameInfo::BuildSessionAttributes(std::uint64_t onlineTeamID) {
    VokSessionAttribute* a = mSessionAttributes;
    const auto changed = [this](std::uint32_t bit) { return IsAttributeChanged(bit) ? 1u : 0u; };
    a[0].mChanged = changed(kGameInfoChanged_LobbyConfig);
    a[0].mInteger = static_cast<std::uint64_t>(static_cast<std::int64_t>(mLobbyConfig));
    a[1].mChanged = changed(kGameInfoChanged_GameStatus);
    a[1].mInteger = static_cast<std::uint64_t>(static_cast<std::int64_t>(mGameStatus));
    a[8].mChanged = changed(kGameInfoChanged_GameName);
    mWideGameName = Widen(mGameName);
    // The attribute holds only a pointer, so the wide text must be a member: a local string would
    // be gone on return. The pointer must also be taken after the assignment, which may move the
    // buffer.
    a[8].mString = mWideGameName.c_str();
    const IVokRulesMgr* rules = IVokRulesMgr::Get();  // never null
    // Marked on each build because no change bit tracks the rules version. The player count and
    // the average rank are handled the same way.
    a[2].mChanged = 1;
    a[2].mInteger = rules ? rules->GetVersion() : 0;
    a[3].mChanged = changed(kGameInfoChanged_ServerLocked);
    a[3].mInteger = IsFlagSet(kGameInfoFlag_ServerLocked) ? 1 : 0;
    a[4].mChanged = changed(kGameInfoChanged_MaxPlayers);
    a[4].mInteger = static_cast<std::uint64_t>(static_cast<std::int64_t>(mMaxPlayers));
    a[5].mChanged = 1;
    a[5].mInteger = static_cast<std::uint64_t>(static_cast<std::int64_t>(mNumPlayersInGame));
    a[7].mChanged = changed(kGameInfoChanged_GameType);
    const KQUnicodeString display = GetGameTypeDisplayName();
    // The display name is a local object, so its text is copied into the member before the
    // attribute points to it.
    mWideGameType.assign(display.CStr(), display.Length());
    a[7].mString = mWideGameType.c_str();
    // The mark is set but not cleared here, so one from an earlier build lasts until
    // ClearSessionAttributeChanges. It is set while the game is being played, and once more when
    // the status changes.
    if (mGameStatus == kMPStatusPlaying || IsAttributeChanged(kGameInfoChanged_GameStatus)) a[6].mChanged = 1;
    // Converting a NaN, an infinity or a value outside the integer's range is undefined in C++, so
    // non-finite and negative times become 0. Other times lose their fraction: 12.9 is sent as 12.
    a[6].mInteger = std::isfinite(mElapsedTime) && mElapsedTime > 0.0f
                        ? static_cast<std::uint64_t>(static_cast<std::int64_t>(mElapsedTime))
                        : 0;
    // Must run before the rank is stored below, since it refreshes mAverageRank from the current
    // players.
    ComputeAverageRank();
    a[9].mChanged = 1;
    a[9].mInteger = mAverageRank;
    // This mark comes from mChangedFlags, not from the attribute bits, so
    // ClearSessionAttributeChanges does not reset its source.
    a[10].mChanged = (mChangedFlags & kGameInfoFlag_UploadScores) ? 1 : 0;
    a[10].mInteger = UploadScoresToLive() ? 1 : 0;
    std::memcpy(mPackages, mPackagesActive, sizeof mPackages);
    a[11].mChanged = 0;
    // The bytes are copied as they lie in memory, so on a little-endian machine the first package
    // byte is the lowest byte of the integer. The value is filled in, but not marked as changed.
    std::memcpy(&a[11].mInteger, mPackages, sizeof mPackages);
    a[12].mChanged = 0;
    a[12].mInteger = onlineTeamID;
    return mSessionAttributes;
}

// The attribute values and their string pointers stay usable. The record's own change sets,
// mChangedFields and mChangedFlags, are not touched.
void VokGameInfo::ClearSessionAttributeChanges() {
    mAttributeChanges = 0;
    for (VokSessionAttribute& attribute : mSessionAttributes) attribute.mChanged = 0;
}

KQUnicodeString VokGameInfo::GetGameTypeDisplayName() const {
    // The string tables live above this layer; the type name stands in for the text of
    // a string id until they can be reached from here.
    KQUnicodeString wide;
    const std::u16string text = Widen(mMultiplayerGameType);
    wide.Set(text.c_str());
    return wide;
}

// Write puts this text at the head of the record and ReadChecked compares it with its own, so both
// must format it identically. Without a network manager a default version is used.
KQString VokGameInfo::GetDevelopVersion() {
    const IVokNetworkMgr* network = IVokNetworkMgr::Get();
    const VokProtocolVersion version = network ? network->GetProtocolVersion() : VokProtocolVersion();
    char text[32];
    // The star takes the field width from the argument 2, so both numbers are padded with zeros:
    // 1, 5 and revision 'b' give 01.05b.
    std::snprintf(text, sizeof text, "%0*d.%0*d%c", 2, version.mMajor, 2, version.mMinor, version.mRevision);
    return KQString(text);
}

// --- Stream form.

std::uint32_t VokGameInfo::WholeSeconds(float seconds) {
    // Rounds to the nearest second, halves upward: 2.4 becomes 2 and 2.5 becomes 3.
    const float rounded = seconds + 0.5f;
    // Written as a negated comparison so that NaN, for which every ordered comparison is false,
    // also gives 0.
    if (!(rounded >= 0.0f)) return 0;
    // As a float this constant is 4294967296, the first value that does not fit 32 bits. Casting
    // it would be undefined, so it is capped here.
    if (rounded >= 4294967295.0f) return 0xFFFFFFFFu;
    return static_cast<std::uint32_t>(rounded);
}

// The layout has no tags or field lengths to skip by, so ReadChecked depends on this exact order
// and on these widths. The version text comes first so that a reader can stop before misreading
// the rest.
void VokGameInfo::Write(std::ostream& out) const {
    KQString::WriteBinary(out, GetDevelopVersion());
    // The change sets travel with the record, but they do not shorten it: all the fields below are
    // written whether they changed or not.
    Put<std::uint64_t>(out, mChangedFields);
    Put<std::uint32_t>(out, mChangedFlags);
    Put<std::uint32_t>(out, mFlags);
    KQString::WriteBinary(out, mGameName);
    KQString::WriteBinary(out, mMOTD);
    KQASSERT(mMaxPlayers <= kMaxUInt8Value);
    Put<std::uint8_t>(out, static_cast<std::uint8_t>(mMaxPlayers));
    KQASSERT(mNumPlayersInGame <= kMaxUInt8Value);
    Put<std::uint8_t>(out, static_cast<std::uint8_t>(mNumPlayersInGame));
    KQASSERT(mNumPlayers <= kMaxUInt8Value);
    // The limited number is both the streamed count and the loop bound, so they cannot disagree,
    // and it keeps to the maximum that ReadChecked passes for its count.
    const std::uint8_t listed = static_cast<std::uint8_t>(mNumPlayers <= kGame_MaxPlayers ? mNumPlayers : kGame_MaxPlayers);
    Put<std::uint8_t>(out, listed);
    for (std::uint32_t i = 0; i < listed; ++i) Put<std::uint8_t>(out, mPlayerIDs[i]);
    Put<std::uint16_t>(out, mDeadPlayerMask);
    Put<std::uint8_t>(out, mServerSetupSemaphore);
    Put<float>(out, mElapsedTime);
    Put<float>(out, mTimeLimit);
    out.write(reinterpret_cast<const char*>(mPackagesActive), sizeof mPackagesActive);
    Put<float>(out, mSetupTime);
    Put<float>(out, mAutoStartTime);
    // Four values of 3 bits and one of 4 fill the 16 bits exactly. Status 4, lobby 4, respawn 3,
    // rotation 0 and IFF 2 give 4 + 32 + 192 + 0 + 8192 = 0x20E4. Higher bits of a value are cut
    // off, so a value above 7 (15 for IFF) would not survive.
    Put<std::uint16_t>(out, static_cast<std::uint16_t>((mGameStatus & 0x7) | (mLobbyConfig & 0x7) << 3 |
                                                       (mRespawnType & 0x7) << 6 | (mMapRotationType & 0x7) << 9 |
                                                       (mIFFType & 0xF) << 12));
    // Uses the lower 9 bits; the upper 7 are zero. A script type of 3 alone gives 3 << 6 = 0xC0.
    Put<std::uint16_t>(out,
                       static_cast<std::uint16_t>((mDifficulty & 0x7) | (mVoiceSetting & 0x7) << 3 | (mScriptType & 0x7) << 6));
    KQASSERT(mRespawnCount <= kMaxUInt8Value);
    Put<std::uint8_t>(out, static_cast<std::uint8_t>(mRespawnCount));
    Put<std::uint16_t>(out, mMissionLobbyIndex);
    KQString::WriteBinary(out, mKitRestriction);
    KQASSERT(mNumMapReps <= kMaxUInt8Value);
    Put<std::uint8_t>(out, static_cast<std::uint8_t>(mNumMapReps));
    Put<std::int32_t>(out, mMultiplayerGameTypeId);
    // The name follows only when the id is -1. The reader makes the same test on the id it has
    // just read, so the two conditions must stay alike.
    if (mMultiplayerGameTypeId == -1) KQString::WriteBinary(out, mMultiplayerGameType);
    KQASSERT(mKillLimit <= kMaxUInt8Value);
    Put<std::uint8_t>(out, static_cast<std::uint8_t>(mKillLimit));
    Put<std::uint16_t>(out, mLobbyRules);
    KQASSERT(mServerRecommendedMaxPlayers <= kMaxUInt8Value);
    Put<std::uint8_t>(out, static_cast<std::uint8_t>(mServerRecommendedMaxPlayers));
    // This timer and the three respawn and invulnerability timers travel as whole seconds, so 4.6
    // arrives as 5. The elapsed, limit, setup and auto-start times above keep their fractions.
    Put<std::uint32_t>(out, WholeSeconds(mAARTimer));
    Put<std::uint8_t>(out, static_cast<std::uint8_t>(mVictoryCondition));
    Put<std::uint16_t>(out, mVictoryLimit);
    Put<std::uint32_t>(out, WholeSeconds(mMinRespawnTimer));
    Put<std::uint32_t>(out, WholeSeconds(mMaxRespawnTimer));
    Put<std::uint32_t>(out, WholeSeconds(mInvulnerabilityTimer));
    // The third file is not sent; the reader fills it from the first.
    KQString::WriteBinary(out, mTeamCMSFiles[0]);
    KQString::WriteBinary(out, mTeamCMSFiles[1]);
    Put<std::uint8_t>(out, static_cast<std::uint8_t>(mRadarSetting));
}

// Reads into a scratch object and copies the fields over only when the whole record was read, so a
// record that ends early does not leave a mixture of old and new settings. On failure only
// mLocalOrigin and, for a foreign version, mInfoIsValid have changed.
bool VokGameInfo::ReadChecked(std::istream& in) {
    static const char* const kWho = "VokGameInfo::Read";
    VokStreamReader r(in, kWho);
    // Cleared before anything is read, so the description no longer counts as local even if the
    // read fails.
    mLocalOrigin = 0;
    const KQString version = r.Text(64);
    if (!r.Ok()) return false;
    const IVokStateMgr* state = IVokStateMgr::Get();
    // While a saved game is loading, a different version is accepted and the record is read with
    // the present layout.
    if (!(state && state->IsLoadingSavedGame()) && version != GetDevelopVersion()) {
        // The rest of the record cannot be located: whoever carries it drops the rest.
        mInfoIsValid = 0;
        KQChannelLine(0, kWho, " - develop version ", version.CStr(), " differs from ", GetDevelopVersion().CStr(),
                      ", description marked invalid");
        return false;
    }
    VokGameInfo read;
    read.mChangedFields = r.Get<std::uint64_t>();
    read.mChangedFlags = r.Get<std::uint32_t>();
    read.mFlags = r.Get<std::uint32_t>();
    read.mGameName = r.Text();
    read.mMOTD = r.Text();
    read.mMaxPlayers = r.Get<std::uint8_t>();
    read.mNumPlayersInGame = r.Get<std::uint8_t>();
    // The limit matters for the loop below, which uses the count to index the fixed player array.
    const std::uint32_t listed = r.Count<std::uint8_t>(1, kGame_MaxPlayers, "player count");
    read.mNumPlayers = static_cast<std::uint16_t>(listed);
    for (std::uint32_t i = 0; i < listed; ++i) read.mPlayerIDs[i] = r.Get<std::uint8_t>();
    read.mDeadPlayerMask = r.Get<std::uint16_t>();
    read.mServerSetupSemaphore = r.Get<std::uint8_t>();
    read.mElapsedTime = r.Get<float>();
    read.mTimeLimit = r.Get<float>();
    r.Bytes(read.mPackagesActive, sizeof read.mPackagesActive);
    read.mSetupTime = r.Get<float>();
    read.mAutoStartTime = r.Get<float>();
    // The mirror of the packing in Write: from 0x20E4 come status 4, lobby (0x20E4 >> 3) & 7 = 4,
    // respawn 3, rotation 0 and IFF 2. The masks also bound each value, so no further range check
    // follows.
    const auto packedA = r.Get<std::uint16_t>();
    read.mGameStatus = packedA & 0x7;
    read.mLobbyConfig = (packedA >> 3) & 0x7;
    read.mRespawnType = (packedA >> 6) & 0x7;
    read.mMapRotationType = (packedA >> 9) & 0x7;
    read.mIFFType = (packedA >> 12) & 0xF;
    const auto packedB = r.Get<std::uint16_t>();
    read.mDifficulty = packedB & 0x7;
    read.mVoiceSetting = (packedB >> 3) & 0x7;
    read.mScriptType = (packedB >> 6) & 0x7;
    read.mRespawnCount = r.Get<std::uint8_t>();
    read.mMissionLobbyIndex = r.Get<std::uint16_t>();
    read.mKitRestriction = r.Text();
    read.mNumMapReps = r.Get<std::uint8_t>();
    read.mMultiplayerGameTypeId = r.Get<std::int32_t>();
    if (read.mMultiplayerGameTypeId == -1) read.mMultiplayerGameType = r.Text();
    read.mKillLimit = r.Get<std::uint8_t>();
    read.mLobbyRules = r.Get<std::uint16_t>();
    read.mServerRecommendedMaxPlayers = r.Get<std::uint8_t>();
    read.mAARTimer = static_cast<float>(r.Get<std::uint32_t>());
    read.mVictoryCondition = r.Get<std::uint8_t>();
    read.mVictoryLimit = r.Get<std::uint16_t>();
    read.mMinRespawnTimer = static_cast<float>(r.Get<std::uint32_t>());
    read.mMaxRespawnTimer = static_cast<float>(r.Get<std::uint32_t>());
    read.mInvulnerabilityTimer = static_cast<float>(r.Get<std::uint32_t>());
    read.mTeamCMSFiles[0] = r.Text();
    read.mTeamCMSFiles[1] = r.Text();
    read.mRadarSetting = r.Get<std::uint8_t>();
    // One test after the last field is enough, because everything so far went into the scratch
    // object.
    if (!r.Ok()) return false;

    // Everything fitted: take the streamed fields; the rest of this description stays.
    mChangedFields = read.mChangedFields;
    // Direct assignment keeps the sender's change sets as they came. The setters would add bits of
    // their own, and SetMissionLobbyIndex would replace the respawn values.
    mChangedFlags = read.mChangedFlags;
    mFlags = read.mFlags;
    mGameName = read.mGameName;
    mMOTD = read.mMOTD;
    mMaxPlayers = read.mMaxPlayers;
    mNumPlayersInGame = read.mNumPlayersInGame;
    mNumPlayers = read.mNumPlayers;
    // Entries beyond the count hold the undefined id, because the scratch object's constructor
    // cleared the whole list.
    std::memcpy(mPlayerIDs, read.mPlayerIDs, sizeof mPlayerIDs);
    mDeadPlayerMask = read.mDeadPlayerMask;
    mServerSetupSemaphore = read.mServerSetupSemaphore;
    mElapsedTime = read.mElapsedTime;
    mTimeLimit = read.mTimeLimit;
    std::memcpy(mPackagesActive, read.mPackagesActive, sizeof mPackagesActive);
    mSetupTime = read.mSetupTime;
    mAutoStartTime = read.mAutoStartTime;
    mGameStatus = read.mGameStatus;
    mLobbyConfig = read.mLobbyConfig;
    mRespawnType = read.mRespawnType;
    mMapRotationType = read.mMapRotationType;
    mIFFType = read.mIFFType;
    mDifficulty = read.mDifficulty;
    mVoiceSetting = read.mVoiceSetting;
    mScriptType = read.mScriptType;
    mRespawnCount = read.mRespawnCount;
    mMissionLobbyIndex = read.mMissionLobbyIndex;
    mKitRestriction = read.mKitRestriction;
    mNumMapReps = read.mNumMapReps;
    mMultiplayerGameTypeId = read.mMultiplayerGameTypeId;
    // For any other id no name was sent, so the name already held here stays.
    if (mMultiplayerGameTypeId == -1) mMultiplayerGameType = read.mMultiplayerGameType;
    mKillLimit = read.mKillLimit;
    mLobbyRules = read.mLobbyRules;
    mServerRecommendedMaxPlayers = read.mServerRecommendedMaxPlayers;
    mAARTimer = read.mAARTimer;
    mVictoryCondition = read.mVictoryCondition;
    mVictoryLimit = read.mVictoryLimit;
    mMinRespawnTimer = read.mMinRespawnTimer;
    mMaxRespawnTimer = read.mMaxRespawnTimer;
    mInvulnerabilityTimer = read.mInvulnerabilityTimer;
    mTeamCMSFiles[0] = read.mTeamCMSFiles[0];
    mTeamCMSFiles[1] = read.mTeamCMSFiles[1];
    // Restores the pairing that SetTeamCMSFile keeps between entries 0 and 2.
    mTeamCMSFiles[2] = read.mTeamCMSFiles[0];
    mRadarSetting = read.mRadarSetting;
    // The sender's places are its own; here they must still add up.
    if (IsPrivateGame()) {
        // The flags and the maximum must already have been taken over, as both are used here. A
        // private game for 16 gets 16 private and 0 public places, which satisfies the sum
        // asserted in MovePrivateSlotToPublic.
        mMaxPrivatePlayers = mMaxPlayers;
        mMaxPublicPlayers = 0;
    } else {
        mMaxPublicPlayers = mMaxPlayers;
        mMaxPrivatePlayers = 0;
    }
    // The flag is not set back to 1 here: a description marked invalid earlier still answers
    // false, even though its fields were replaced. SetDefaults makes it valid again.
    return mInfoIsValid != 0;
}

// --- Text dump.

void VokGameInfo::Print(std::ostream& out) const {
    // These tables are indexed by the stored numbers, so their order must follow the values of the
    // settings.
    static const char* const kStatus[] = {"Unknown", "kMPStatusTesting", "kMPStatusDown", "kMPStatusJoining",
                                          "kMPStatusPlaying"};
    static const char* const kLobby[] = {"kLobbyNone", "kLobbySinglePlayer", "kLobbyMultiplayerCoop",
                                         "kLobbyMultiplayerSolo", "kLobbyMultiplayerTeam"};
    static const char* const kIFF[] = {"Off", "Reticule", "Names", "INVALID"};
    static const char* const kRadar[] = {"Full Radar", "No enemies", "No Radar", "Unknown"};
    // Any value outside the table, negative ones included, gives the last entry: an IFF type of 7
    // prints INVALID.
    const auto pick = [](const char* const* names, std::int32_t count, std::int32_t value) {
        return value >= 0 && value < count ? names[value] : names[count - 1];
    };
    const auto bit = [this](std::uint32_t flag) { return IsFlagSet(flag) ? 1 : 0; };
    const auto onOff = [this](std::uint32_t flag) { return IsFlagSet(flag) ? "on" : "off"; };
    out << "[ VokGameInfo: " << " mGameName = " << mGameName.CStr() << " mVersion = " << mVersion.CStr()
        << " mRequiredVersion = " << mRequiredVersion.CStr() << " mPingTime = " << mPingTime
        << " mTeamsLocked = " << bit(kGameInfoFlag_TeamsLocked) << " mServerLocked = " << bit(kGameInfoFlag_ServerLocked)
        << " mMultiplayerGameType = " << mMultiplayerGameType.CStr()
        << " mMultiplayerGameTypeId = " << mMultiplayerGameTypeId
        << " mPlayerPasswordRequired = " << bit(kGameInfoFlag_PasswordRequired) << " mMaxPlayers = " << mMaxPlayers
        << " mNumPlayers = " << mNumPlayers << " mPackagesActive = ";
    // Prints 64 digits, the lowest bit of each byte first, so a first byte of 0x05 appears as
    // 10100000.
    for (std::uint32_t n = 0; n < 64; ++n) out << (((mPackagesActive[n / 8] >> (n % 8)) & 1) ? '1' : '0');
    out << "\n";
    out << " Dedicated Server: " << (IsFlagSet(kGameInfoFlag_DedicatedServer) ? "true" : "false")
        << " Time Limit: " << mTimeLimit << " Voting: " << (IsFlagSet(kGameInfoFlag_Voting) ? "enabled" : "disabled")
        << "\n";
    // The semaphore is one byte wide and would be printed as a character without the cast.
    out << " MOTD: " << mMOTD.CStr() << " Setup time: " << mSetupTime << " Time before auto-start: " << mAutoStartTime
        << " Server Setup Semaphore holder: " << static_cast<std::uint32_t>(mServerSetupSemaphore) << "\n";
    out << " Auto-start enabled: " << bit(kGameInfoFlag_AutoStart)
        << " Observers allowed: " << (IsFlagSet(kGameInfoFlag_ObserversAllowed) ? "yes" : "no")
        << " Remote Server Access Enabled: " << bit(kGameInfoFlag_RemoteAccess) << "\n";
    out << " Develop version: " << GetDevelopVersion().CStr() << " Elapsed Time: " << mElapsedTime
        << " Game Status: " << pick(kStatus, 5, mGameStatus) << " Lobby Configuration: " << pick(kLobby, 5, mLobbyConfig)
        << " Respawn Type: " << mRespawnType << "\n";
    // Difficulty 1 prints as Hard and any other value as Normal. The IFF type shown is the stored
    // one, which may differ from what GetIFFType answers outside multiplayer.
    out << " Difficulty: " << (mDifficulty == 1 ? "Hard" : "Normal") << " Respawn Count: " << mRespawnCount
        << " Current Kit Restriction: " << mKitRestriction.CStr()
        << " Random insertion zones enabled: " << bit(kGameInfoFlag_RandomInsertion)
        << " Arcade mode enabled: " << bit(kGameInfoFlag_Arcade) << " AI Backup enabled: " << bit(kGameInfoFlag_AIBackup)
        << " Teams randomized: " << bit(kGameInfoFlag_RandomTeams) << " IFF type: " << pick(kIFF, 4, mIFFType)
        << " Threat Indicator enabled: " << bit(kGameInfoFlag_ThreatIndicatorAllowed);
    if (mMissionLobbyIndex == NullMissionIndex()) {
        out << "Mission lobby index: Uninitialized";
    } else {
        out << "Mission lobby index: " << mMissionLobbyIndex;
    }
    out << " mKillLimit = " << mKillLimit << " mVoiceSetting = " << mVoiceSetting << " mScriptType = " << mScriptType
        << " mTournamentMatches = " << mTournamentMatches << " mRadarSetting = " << pick(kRadar, 4, mRadarSetting)
        << " mServerRecommendedMaxPlayers = " << mServerRecommendedMaxPlayers << "\n";
    // Only condition 1 is shown as score; any other value is shown as time.
    out << "Victory Condition type is " << (mVictoryCondition == 1 ? "score" : "time")
        << " Victory limit is " << mVictoryLimit << "\n";
    out << "mAARTimer = " << mAARTimer << " Minimum respawn timer is " << mMinRespawnTimer
        << " Max respawn timer is " << mMaxRespawnTimer << " Invulnerability timer is " << mInvulnerabilityTimer
        << "\n";
    out << "Number of tournament matches is " << static_cast<std::uint32_t>(mNumTournamentMatches)
        << " Friendly Fire Lethal is " << onOff(kGameInfoFlag_FriendlyFireLethal)
        << " First Person Only is " << onOff(kGameInfoFlag_FirstPersonOnly)
        << " Upload Scores to Live is " << onOff(kGameInfoFlag_UploadScores) << "\n";
    out << "Blue Team CMS File: " << mTeamCMSFiles[0].CStr() << " Gold Team CMS File: " << mTeamCMSFiles[1].CStr()
        << " Solo CMS FIle: " << mTeamCMSFiles[2].CStr() << "\n";
}
