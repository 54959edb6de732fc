// The host's answers to the lobby and server requests of the consoles: server access and
// its password, locks, options, kicks, readiness, squads, observers, names, AI set-up and
// votes. A client asks; the host checks the sender and the settings and re-broadcasts an
// assign message that every console applies.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/files/KQPath.h"
#include "core/object/KQPrimitives.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/KQMessageSend.h"
#include "state/IVokNetworkMgr.h"
#include "data/campaign/CampaignStateFile.h"
#include "data/gametype/GameTypeFile.h"
#include "data/equipment/WeaponSetFile.h"
#include "data/mission/MissionFile.h"
#include "state/IVokDataMgr.h"
#include "state/IVokStateMgr.h"
#include "state/VokConstants.h"
#include "state/player/VokPlayerInfo.h"
#include "state/rules/VokRulesMgr.h"
#include "ui/IKQStringTable.h"

namespace {

// Denial codes of a squad request.
constexpr std::int32_t kDenied_TeamsLocked = 2;
constexpr std::int32_t kDenied_RandomTeams = 3;
constexpr std::int32_t kDenied_PlayerReady = 5;
constexpr std::int32_t kDenied_ObserverSquad = 6;
// Refusal codes of a server-access request.
constexpr std::int32_t kRefused_NoPassword = 0;
constexpr std::int32_t kRefused_WrongPassword = 1;
constexpr std::int32_t kRefused_InUse = 2;
constexpr std::int32_t kRefused_RemoteOff = 3;
// Squads 0, 1 and 2 pass the range test of a team request; 3 and above, and negative numbers, are
// dropped.
constexpr std::int32_t kSquadCount = 3;

// The state manager must exist before this is called, since it is used without a test. The
// description itself may be null, so each caller tests it or goes through HostFlag.
VokGameInfo* HostGameInfo() { return IVokStateMgr::Get()->GetGameDescription(); }

// With no game description a flag reads as clear. Observer requests are then refused, since
// observers are not allowed, while the launch countdown blocks no kick.
bool HostFlag(std::uint32_t flag) {
    const VokGameInfo* info = HostGameInfo();
    return info && info->IsFlagSet(flag);
}

// Writes the line and nothing more; the caller still has to return by itself.
void Dropped(const char* who, const char* reason) { KQChannelLine(0, who, " - ", reason); }

// The file name of a path: what follows the last slash or backslash.
const char* FileNameOf(const char* path) {
    // Starting with the whole string lets a bare name come back unchanged. "a/b\c.mis" gives
    // "c.mis", and a path that ends in a slash gives an empty string. The result points into the
    // argument, so it lives only as long as that string.
    const char* name = path;
    for (const char* c = path; *c; ++c)
        if (*c == '/' || *c == '\\') name = c + 1;
    return name;
}

}  // namespace

// --- Shared checks.

KQSystemIDValue VokRulesMgr::SenderOf(const KQGameMessage* msg) const {
    // A message that is not incoming was raised on this console, so its sender is the local
    // system. The rights checks rest on this value and not on a payload, because a payload holds
    // whatever the sender chose to write there.
    return msg->IsIncoming() ? msg->GetSender() : GetLocalSystemID();
}

// Host means master of the Sim channel here. The caller must leave on false, before it reads a
// payload or sends anything.
bool VokRulesMgr::HostOnly(const char* who) const {
    if (IsMaster(kSystemChannel_Sim)) return true;
    Dropped(who, "Only server should handle this");
    return false;
}

// The id must be storable and the semaphore must be in use, not merely equal to the id, so a free
// semaphore gives rights to nobody.
bool VokRulesMgr::HoldsServerAccess(KQSystemIDValue system) const {
    const VokGameInfo* info = HostGameInfo();
    return info && KQPlayerIDSet::IsStorableID(system) && info->IsServerSetupInUse() &&
           info->GetServerSetupSempahore() == system;
}

// The host passes even while a client holds access. The options update and the voting request call
// HoldsServerAccess instead, so there the host passes only while it holds access itself.
bool VokRulesMgr::IsPrivileged(KQSystemIDValue sender) const {
    return sender == GetMasterSystemID(kSystemChannel_Sim) || HoldsServerAccess(sender);
}

// A player id carries the system it belongs to, so ownership needs no lookup and no connected
// player. A true result therefore does not prove that the player exists; handlers that need the
// record call FindPlayer afterwards.
bool VokRulesMgr::MayActForPlayer(const KQGameMessage* msg, std::uint8_t player, const char* who) const {
    const KQSystemIDValue sender = SenderOf(msg);
    if (KQPlayerID(player).mSystemID == sender || IsPrivileged(sender)) return true;
    KQChannelLine(0, who, " - player ", static_cast<std::uint32_t>(player), " does not belong to system ", static_cast<int>(sender),
                  ", ignored");
    return false;
}

// Takes an integer of whichever width the sender packed and widens it to 64 bits, so the caller
// can test the range before it narrows. On false, for a missing payload or one that is no integer,
// value keeps what the caller put there.
bool VokRulesMgr::PayloadInteger(const KQGameMessage* msg, std::uint32_t index, std::int64_t& value) {
    const KQObject* payload = msg ? msg->GetPayload(index) : nullptr;
    if (!payload) return false;
    switch (payload->GetClassID()) {
        // Whether plain char is signed depends on the platform; the cast makes the byte 0xFF read
        // as -1 on all of them.
        case kClassID_KQChar: value = static_cast<signed char>(msg->GetPayloadChar(index)); return true;
        case kClassID_KQUChar: value = msg->GetPayloadUChar(index); return true;
        case kClassID_KQShort: value = msg->GetPayloadShort(index); return true;
        case kClassID_KQUShort: value = msg->GetPayloadUShort(index); return true;
        case kClassID_KQInt: value = msg->GetPayloadInt(index); return true;
        case kClassID_KQUInt: value = msg->GetPayloadUInt(index); return true;
        case kClassID_KQLong: value = msg->GetPayloadLong(index); return true;
        case kClassID_KQULong: value = msg->GetPayloadULong(index); return true;
        default: return false;
    }
}

// Gives null when there is no network manager or the id is undefined, so callers need one test for
// all these cases. The record is not owned by the caller.
VokPlayerInfo* VokRulesMgr::FindPlayer(std::uint8_t player) {
    const IVokNetworkMgr* network = IVokNetworkMgr::Get();
    if (!network || player == kPlayerID_Undefined) return nullptr;
    return network->GetPlayerInfo(KQPlayerID(player));
}

// The payloads are taken from the request as they stand, so a handler must have checked their
// types, their values and the sender's rights before it calls this.
void VokRulesMgr::Rebroadcast(const KQGameMessage* msg, std::uint16_t id, std::uint8_t channel) {
    KQSendMessage(id, KQMessageRoute::MasterSendAll(channel), [&](KQGameMessage* out) {
        out->AddPayloadsFrom(msg);
    });
}

// Sends the same message that a granted squad request is relayed as, player first and squad
// second. With kSquad_None it takes the player out of the squad.
void VokRulesMgr::SendTeamAssignment(std::uint8_t player, std::int32_t squad) {
    KQSendMessage(kMsgID_MPTeamAssignment, KQMessageRoute::MasterSendAll(kSystemChannel_Players),
                  [&](KQGameMessage* msg) {
        msg->AddPayload(static_cast<unsigned char>(player));
        msg->AddPayload(static_cast<int>(squad));
    });
}

bool VokRulesMgr::HasNonObserverPlayer() const {
    const IVokNetworkMgr* network = IVokNetworkMgr::Get();
    if (!network) return false;
    // The last index is inclusive, and a slot within the range may hold no player, hence the null
    // test on each one.
    for (std::int32_t i = 0; i <= network->GetLastPlayerIndex(); ++i) {
        const VokPlayerInfo* player = network->GetPlayerInfoAt(i);
        if (player && !player->StartedAsObserver()) return true;
    }
    return false;
}

const KQString& VokRulesMgr::GetPassword(int type) const {
    static const KQString kNone;
    // The assert reports a bad type, and the line after it tests again so that a build without
    // asserts does not index past the array. The static empty string gives that case a reference
    // that stays valid after the return.
    KQASSERT(IsPasswordType(type));
    return IsPasswordType(type) ? mPasswords[type].mText : kNone;
}

// Looks the file up by name on each call and keeps no pointer, so the answer follows the data
// manager. Null is a normal result when no game type is set, and callers must test for it.
GameTypeFile* VokRulesMgr::GetGameTypeFile() const {
    IVokDataMgr* data = IVokDataMgr::Get();
    return data && HasGameTypeFile() ? data->GetGameTypeByName(mGameTypeFile) : nullptr;
}

void VokRulesMgr::GetGameTypeName(KQUnicodeString& name) const {
    if (const GameTypeFile* gameType = GetGameTypeFile()) {
        name = gameType->GetDisplayName();
        return;
    }
    // Without a game type the mission's own kind names the game.
    static constexpr std::int32_t kVehicleMissionName = IKQStringTable::MakeId(14, 798);
    static constexpr std::int32_t kMissionName = IKQStringTable::MakeId(14, 492);
    IVokDataMgr* data = IVokDataMgr::Get();
    const bool vehicle = data && data->IsCurrentMissionSinglePlayerVehicle();
    // Cleared first, so that without a string table the caller gets an empty name and not its old
    // text.
    name.Clear();
    if (const IKQStringTable* strings = IKQStringTable::Get()) strings->GetText(vehicle ? kVehicleMissionName : kMissionName, name);
}

// Tests in turn that the mission exists, that the lobby configuration suits its game type or its
// kind, that the mission's own switches allow that configuration, and that the remaining options
// are in range. The first failure ends it.
bool VokRulesMgr::IsGameInfoPlayable(const VokGameInfo& info) const {
    IVokDataMgr* data = IVokDataMgr::Get();
    const MissionFile* mission = data ? data->GetMissionLobby(info.GetMissionLobbyIndex()) : nullptr;
    if (!mission) return false;
    const std::int32_t lobby = info.GetLobbyConfig();
    const std::uint16_t index = info.GetMissionLobbyIndex();
    // A mission that names a game type must find it loaded, with the very lobby configuration
    // asked for. A mission without one is looked up among the co-op or single-player missions;
    // team and solo set-ups pass this step and are held to the switches below.
    if (!mission->GetGTFName().IsEmpty()) {
        const GameTypeFile* gameType = data->GetGameTypeByName(mission->GetGTFName());
        if (!gameType || gameType->GetLobbyConfig() != lobby) return false;
    } else if (lobby == kLobbyMultiplayerCoop || lobby == 5) {
        if (!data->IsCoopMission(index)) return false;
    } else if (lobby == kLobbySinglePlayer) {
        if (!data->IsSinglePlayerMission(index) && !data->IsSinglePlayerVehicleMission(index)) return false;
    }
    // The entry itself must allow the configuration.
    if ((lobby == kLobbyMultiplayerCoop || lobby == 5) && !mission->GetCoop()) return false;
    if (lobby == kLobbyMultiplayerTeam && !mission->GetTeam()) return false;
    if (lobby == kLobbyMultiplayerSolo && !mission->GetSolo()) return false;
    return ValidateServerOptions(info);
}

namespace {

// What a host's set-up (the server screen, the shipped server scripts) can produce; a
// description from the wire beyond it is refused whole.
constexpr std::int32_t kMaxLobbyConfig = 5;
// Comes to 86400 seconds, one full day.
constexpr float kMaxTimeLimit = 24.0f * 3600.0f;  // -1 is "no limit" in the server scripts
constexpr float kMaxRespawnSeconds = 300.0f;
constexpr float kMaxShellSeconds = 600.0f;

// Both bounds are included. NaN fails both comparisons, so it counts as outside.
bool Within(float value, float low, float high) { return value >= low && value <= high; }

}  // namespace

// All or nothing: the first bad value refuses the whole description, and neither the description
// nor the host's state is changed. Difficulty and non-finite timers are refused without a log
// line, the others with one that names the field.
bool VokRulesMgr::ValidateServerOptions(const VokGameInfo& info) {
    const std::int32_t difficulty = info.GetDifficulty();
    if (difficulty < kDifficultyNormal || difficulty > kDifficultyHard) return false;
    // Infinity and NaN are stopped before the ranges are looked at. Each of these seven timers
    // also has a range below, where the same values would fail but with a log line.
    for (float seconds : {info.GetSetupTime(), info.GetTimeLimit(), info.GetAutoStartTime(), info.GetAARTimer(),
                          info.GetMinRespawnTimer(), info.GetMaxRespawnTimer(), info.GetInvulnerabilityTimer()}) {
        if (!std::isfinite(seconds)) return false;
    }
    // Returns false every time, so a check can log and refuse in one statement.
    const auto refuse = [](const char* what) {
        KQChannelLine(0, "VokRulesMgr::ValidateServerOptions - ", what, " out of range, the options are refused");
        return false;
    };
    if (info.GetLobbyConfig() < 0 || info.GetLobbyConfig() > kMaxLobbyConfig) return refuse("lobby configuration");
    if (info.GetMaxPlayers() < 1 || info.GetMaxPlayers() > static_cast<std::int32_t>(kGame_MaxPlayers))
        return refuse("maximum players");
    // Any value from -1 to 86400 passes, fractions and 0 included. Those below 1 are later taken
    // as no limit when the options are applied.
    if (!Within(info.GetTimeLimit(), -1.0f, kMaxTimeLimit)) return refuse("time limit");
    for (float seconds : {info.GetMinRespawnTimer(), info.GetMaxRespawnTimer(), info.GetInvulnerabilityTimer()})
        if (!Within(seconds, 0.0f, kMaxRespawnSeconds)) return refuse("respawn timer");
    for (float seconds : {info.GetSetupTime(), info.GetAARTimer(), info.GetAutoStartTime()})
        if (!Within(seconds, 0.0f, kMaxShellSeconds)) return refuse("set-up timer");
    IVokDataMgr* data = IVokDataMgr::Get();
    // Without a data manager there are no tables to compare with, so the numeric checks alone
    // decide.
    if (!data) return true;
    // Names are checked against what the data manager has loaded (none loaded: nothing to
    // hold them against).
    const KQString& kit = info.GetKitRestriction();
    // An empty name means no restriction. Any other needs both the tag at the start of its file
    // name and an entry in the loaded table.
    if (!kit.IsEmpty() && data->GetNumKitRestrictions() > 0 &&
        (!KQGetFileName(kit).StartsWith(kKitRestrictionTag) || data->GetKitRestrictionIndex(kit) == kNullDataIndex))
        return refuse("kit restriction");
    for (std::uint32_t team : {0u, 1u}) {
        const KQString& cms = info.GetTeamCMSFile(team);
        // Looked up as given and then by file name alone, so a name with a folder in front passes
        // when the table lists just the file. It is refused only when both lookups fail.
        if (!cms.IsEmpty() && data->GetNumMPCharacterModelSets() > 0 &&
            data->GetMPCharacterModelSetIndex(cms) == kNullDataIndex && data->GetMPCharacterModelSetIndex(KQGetFileName(cms)) == kNullDataIndex)
            return refuse("team character set");
    }
    const std::uint16_t mission = info.GetMissionLobbyIndex();
    const VokConstants* constants = VokConstants::Get();
    // Two values stand for no mission chosen, the null index and the index of the null mission
    // file. Both skip the range test below, where with 12 lobbies 0 to 11 pass and 12 is refused.
    const bool none = mission == kNullDataIndex || (constants && mission == constants->GetNullMissionFileIndex());
    if (!none && data->GetNumMissionLobbies() > 0 && mission >= data->GetNumMissionLobbies())
        return refuse("mission lobby index");
    return true;
}

// A level out of range leaves mDifficulty as it was and returns false, so callers may pass on a
// number they have not checked.
bool VokRulesMgr::SetDifficultyLevel(std::int32_t level) {
    if (level < kDifficultyNormal || level > kDifficultyHard) {
        KQChannelLine(0, "VokRulesMgr::SetDifficultyLevel - difficulty ", level, " out of range, ignored");
        return false;
    }
    mDifficulty = level;
    return true;
}

// --- Server access.

void VokRulesMgr::ReleaseServerAccess(KQSystemIDValue who, std::int32_t code) {
    KQASSERT(who != kSystemID_Undefined && IsMaster( kSystemChannel_Sim ));
    // Repeats the asserted conditions, so that a build without asserts also sends nothing for an
    // undefined console or from a console that is not the host.
    if (who == kSystemID_Undefined || !IsMaster(kSystemChannel_Sim)) return;
    SendServerAccessRelease(who, code);
}

void VokRulesMgr::SendServerSemaphore(bool take) {
    if (!take) {
        // The release names its console: a hold is ended only by the console that took it.
        KQSendMessage(kMsgID_ReleaseServerSemaphore, KQMessageRoute::MasterSendAll(kSystemChannel_Sim),
                      [](KQGameMessage* msg) {
            // The builder captures nothing and so asks the rules manager for the local id; if
            // there is none yet, the id sent is 0.
            const IVokRulesMgr* rules = IVokRulesMgr::Get();
            msg->AddPayload(static_cast<char>(rules ? rules->GetLocalSystemID() : 0));
        });
        return;
    }
    KQSendMessage(kMsgID_TakeServerSemaphore, KQMessageRoute::MasterSendAll(kSystemChannel_Sim), [](KQGameMessage* msg) {
        const IVokRulesMgr* rules = IVokRulesMgr::Get();
        msg->AddPayload(static_cast<char>(rules ? rules->GetLocalSystemID() : 0));
    });
}

// Two messages in a fixed order: the first frees the semaphore, the second takes the access away.
// The second has a varying length: code 0 gives the holder and false, code 2 gives the holder,
// true and 2. A reader must look at the bool before it asks for a third payload.
void VokRulesMgr::SendServerAccessRelease(KQSystemIDValue holder, std::int32_t code) {
    KQSendMessage(kMsgID_ReleaseServerSemaphore, KQMessageRoute::MasterSendAll(kSystemChannel_Sim),
                  [&](KQGameMessage* release) { release->AddPayload(static_cast<char>(holder)); });
    KQSendMessage(kMsgID_TakeServerAccess, KQMessageRoute::MasterSendAll(kSystemChannel_Sim), [&](KQGameMessage* take) {
        take->AddPayload(static_cast<char>(holder));
        take->AddPayload(code != 0);
        if (code != 0) take->AddPayload(static_cast<int>(code));
    });
}

void VokRulesMgr::SendOnlineSessionStatus(bool flag) {
    KQSendMessage(kMsgID_UpdateOnlineSessionStatus, KQMessageRoute::MasterSendScope0(kSystemChannel_Sim),
                  [&](KQGameMessage* status) {
        status->AddPayload(flag);
    });
}

namespace {
std::uint32_t RealTicks() {
    const KQClockMgr* clock = KQClockMgr::Get();
    return clock ? clock->GetRealTicks() : 0;
}
}  // namespace

// The system id indexes the array directly, so the caller must have found it storable first.
bool VokRulesMgr::IsLockedOut(KQSystemIDValue system) const {
    const PasswordGuesses& guesses = mPasswordGuesses[system];
    // Ticks wrap after 49 days: the difference, not the raw value, decides.
    return guesses.mWrong > kFreePasswordGuesses &&
           static_cast<std::int32_t>(guesses.mLockedUntil - RealTicks()) > 0;
}

// Called only when the password decided the request. A right guess wipes the record, so that
// console starts again with all its free guesses; a wrong one beyond the free ones sets a new
// deadline counted from now.
void VokRulesMgr::CountPasswordGuess(KQSystemIDValue system, bool right) {
    PasswordGuesses& guesses = mPasswordGuesses[system];
    if (right) {
        guesses = PasswordGuesses{};
        return;
    }
    // The count stops at 65535. If it wrapped to 0, the console would get its free guesses back.
    if (guesses.mWrong < 0xFFFFu) ++guesses.mWrong;
    if (guesses.mWrong <= kFreePasswordGuesses) return;
    // The return above guarantees that mWrong exceeds the free guesses, so this cannot go below 0.
    // The first guess too many gives 0 doublings and the plain first lock-out, the second gives 1
    // and twice that, the third gives 2 and four times that, up to the longest.
    const std::uint32_t doublings = guesses.mWrong - kFreePasswordGuesses - 1;
    // From nine doublings on the longest lock-out is taken without shifting. The count can reach
    // 65535, and shifting a 32-bit value by 32 or more is undefined.
    const std::uint32_t lockOut =
        doublings >= 9 ? kLongestLockOutMs : std::min(kFirstLockOutMs << doublings, kLongestLockOutMs);
    guesses.mLockedUntil = RealTicks() + lockOut;
    KQChannelLine(0, "VokRulesMgr::HandleRequestServerAccess - system ", static_cast<int>(system), " gave ",
                  guesses.mWrong, " wrong passwords, its requests are refused for ", lockOut / 1000, " s");
}

// The host is granted access without a password; a client needs remote access switched on, a free
// semaphore and the right password. A grant goes to every console, a refusal to the asker alone.
void VokRulesMgr::HandleRequestServerAccess(KQGameMessage* msg) {
    static const char* const kWho = "VokRulesMgr::HandleRequestServerAccess";
    if (!HostOnly(kWho)) return;
    const KQSystemIDValue sender = SenderOf(msg);
    // Leaves before the id is used as an index into the password records or as a destination.
    if (!KQPlayerIDSet::IsStorableID(sender)) return;
    const VokGameInfo* info = HostGameInfo();
    bool grant = false;
    // Stays at this value only on a grant, where no refusal is sent; each path that refuses sets
    // another code.
    std::int32_t code = kRefused_NoPassword;
    if (sender == GetMasterSystemID(kSystemChannel_Sim)) {
        // Only the assert states that nobody should hold access at this moment; the grant below
        // does not depend on it.
        KQASSERT(!info || !info->IsServerSetupInUse());
        grant = true;
    } else {
        if (!KQHasPayloads(msg, {kClassID_KQStr}, kWho)) return;
        const bool remote = info && info->IsFlagSet(kGameInfoFlag_RemoteAccess);
        const bool inUse = info && info->IsServerSetupInUse();
        // The lock-out is looked at only when the password would decide. With remote access off or
        // the semaphore taken, a locked-out console gets the same code as any other.
        if (remote && !inUse && IsLockedOut(sender)) {
            // Refused as a wrong password, the guess unread: a console that guesses
            // learns nothing while it is locked out.
            KQChannelLine(0, kWho, " - system ", static_cast<int>(sender), " is locked out after wrong passwords");
            grant = false;
            code = kRefused_WrongPassword;
        } else {
            const bool match = MatchesPassword(1, msg->GetPayloadString(0));
            grant = remote && !inUse && match;
            // The first reason that applies wins: remote access off, then in use, then wrong
            // password. A console that gives the right password while another holds access is told
            // only that it is in use.
            code = !remote ? kRefused_RemoteOff : inUse ? kRefused_InUse : !match ? kRefused_WrongPassword : kRefused_NoPassword;
            // A guess counts only when the password decided the answer, so asking while access is
            // taken costs nothing and does not clear earlier wrong guesses either.
            if (remote && !inUse) CountPasswordGuess(sender, match);
        }
    }
    if (grant) {
        // The semaphore message goes first, so the holder is announced before access is given to
        // it. Both carry the same system id.
        for (std::uint16_t id : {kMsgID_TakeServerSemaphore, kMsgID_GiveServerAccess}) {
            KQSendMessage(id, KQMessageRoute::MasterSendAll(kSystemChannel_Sim), [&](KQGameMessage* out) {
                out->AddPayload(static_cast<char>(sender));
            });
        }
        return;
    }
    // Goes to the asking console alone, since the other consoles have nothing to change after a
    // refusal.
    KQSendMessage(kMsgID_RefuseServerAccess, KQMessageRoute::MasterSend(kSystemChannel_Sim, true),
                  [&](KQGameMessage* refuse) {
        refuse->AddPayload(static_cast<int>(code));
        refuse->SetDestinationSystem(sender);
    });
}

void VokRulesMgr::HandleReleaseServerAccess(KQGameMessage* msg) {
    static const char* const kWho = "VokRulesMgr::HandleReleaseServerAccess";
    if (!HostOnly(kWho)) return;
    const KQSystemIDValue sender = SenderOf(msg);
    // Being the host is not enough: only the console that holds the semaphore can give it back. A
    // late or repeated release is logged and has no other effect.
    if (!HoldsServerAccess(sender)) {
        KQChannelLine(0, kWho, " - system ", static_cast<int>(sender), " does not hold server access, ignored");
        return;
    }
    // Code 0 makes this a plain release: the message that follows carries false and no code.
    ReleaseServerAccess(sender, 0);
}

// --- Lobby settings of the server-access holder.

void VokRulesMgr::HandleRequestToLockMission(KQGameMessage* msg) {
    static const char* const kWho = "VokRulesMgr::HandleRequestToLockMission";
    if (!HostOnly(kWho)) return;
    if (!IsPrivileged(SenderOf(msg))) {
        Dropped(kWho, "Server access not granted");
        return;
    }
    if (!KQHasPayloads(msg, {kClassID_KQStr, kClassID_KQBool}, kWho)) return;
    const bool hasGameType = msg->GetPayloadBool(1);
    // The layout is checked in two steps because the third payload is required only when the bool
    // says there is a game type; reading the bool already needs the first check.
    if (hasGameType && !KQHasPayloads(msg, {kClassID_KQStr, kClassID_KQBool, kClassID_KQStr}, kWho)) return;
    // The game type goes on to every console as a file name of its table, never a path.
    if (hasGameType && !KQIsBareFileName(KQString(msg->GetPayloadString(2)))) {
        Dropped(kWho, "Game type is not a file name");
        return;
    }
    // Any folder is cut off, so "missions/x.mis" goes out as "x.mis". The pointer leads into the
    // request's own string, so the request must stay alive until both messages below are built.
    const char* mission = FileNameOf(msg->GetPayloadString(0));
    const bool sent = KQSendMessage(kMsgID_MissionLocked, KQMessageRoute::MasterSendAll(kSystemChannel_Sim),
                                    [&](KQGameMessage* locked) {
        locked->AddPayload(mission);
        locked->AddPayload(hasGameType);
        if (hasGameType) locked->AddPayload(msg->GetPayloadString(2));
    });
    // The mission index follows only if the lock itself went out, so no console gets an index for
    // a lock that was not sent.
    if (!sent) return;
    IVokDataMgr* data = IVokDataMgr::Get();
    KQSendMessage(kMsgID_MissionNameAssign, KQMessageRoute::MasterSendAll(kSystemChannel_Sim),
                  [&](KQGameMessage* name) {
        // The index is looked up from the bare file name on the host. 0xFFFF goes out when there
        // is no data manager.
        name->AddPayload(static_cast<unsigned short>(data ? data->GetMissionLobbyIndex(KQString(mission)) : 0xFFFF));
    });
}

void VokRulesMgr::HandleLockTeamsRequest(KQGameMessage* msg) {
    static const char* const kWho = "VokRulesMgr::HandleLockTeamsRequest";
    if (!HostOnly(kWho)) return;
    // The host itself, or the console it gave server access to.
    if (!IsPrivileged(SenderOf(msg))) {
        Dropped(kWho, "Server access not granted");
        return;
    }
    if (!KQHasPayloads(msg, {kClassID_KQBool}, kWho)) return;
    // A request for the state already in force is dropped, so repeated presses cause no traffic.
    // Without a game description the teams count as unlocked.
    if (msg->GetPayloadBool(0) == HostFlag(kGameInfoFlag_TeamsLocked)) return;
    Rebroadcast(msg, kMsgID_LockTeamsAssign, kSystemChannel_Sim);
}

void VokRulesMgr::HandleServerLockRequest(KQGameMessage* msg) {
    static const char* const kWho = "VokRulesMgr::HandleServerLockRequest";
    if (!HostOnly(kWho)) return;
    // The host itself, or the console it gave server access to.
    if (!IsPrivileged(SenderOf(msg))) {
        Dropped(kWho, "Server access not granted");
        return;
    }
    if (!KQHasPayloads(msg, {kClassID_KQBool}, kWho)) return;
    // Leaving here when nothing changes also spares the session update and the joinable mark
    // below.
    if (msg->GetPayloadBool(0) == HostFlag(kGameInfoFlag_ServerLocked)) return;
    Rebroadcast(msg, kMsgID_ServerLockAssign, kSystemChannel_Sim);
    // Unlike the team lock, the server lock also bears on who can join, so the online session
    // status goes out and the joinable state is marked for renewal.
    SendOnlineSessionStatus(true);
    MarkJoinableStateDirty();
}

// The request is checked in full, then the separate assign messages go out, then the host's own
// description is overwritten, and last the whole description is sent. The player moves in between
// compare the settings from before and after the overwrite, so that order matters.
void VokRulesMgr::HandleRequestServerOptionsUpdate(KQGameMessage* msg) {
    static const char* const kWho = "VokRulesMgr::HandleRequestServerOptionsUpdate";
    if (!HostOnly(kWho)) return;
    if (!HoldsServerAccess(SenderOf(msg))) {
        Dropped(kWho, "Server access not granted");
        return;
    }
    const auto* info = static_cast<const VokGameInfo*>(msg->GetPayloadChecked(0, kClassID_VokGameInfo));
    // Up to this point nothing has been sent or changed, so a refused request leaves only its log
    // line. A missing payload is refused here as well.
    if (!info || !ValidateServerOptions(*info) || !info->InfoIsValid()) {
        Dropped(kWho, "Invalid GameInfo in request");
        return;
    }
    VokGameInfo* local = HostGameInfo();
    if (!local) return;

    KQSendMessage(kMsgID_AutoStartAssign, KQMessageRoute::MasterSendAll(kSystemChannel_Players),
                  [&](KQGameMessage* autoStart) {
        autoStart->AddPayload(info->IsFlagSet(kGameInfoFlag_AutoStart));
    });
    if (info->IsFieldChanged(kGameInfoChanged_SetupTime)) {
        // To the nearest whole second, within the byte that carries it.
        // A time that is no number (NaN fails every comparison) goes out as 0.
        float seconds = info->GetSetupTime() + 0.5f;
        // With the half added above, the cast to a byte below rounds: 12.4 becomes 12.9 and goes
        // out as 12, 12.5 becomes 13.0 and goes out as 13, and 300 is held at 255. Without the
        // bounds the cast would be undefined for values a byte cannot hold.
        seconds = !(seconds >= 0.0f) ? 0.0f : seconds > 255.0f ? 255.0f : seconds;
        KQSendMessage(kMsgID_SetupTimeAssign, KQMessageRoute::MasterSendAll(kSystemChannel_Players),
                      [&](KQGameMessage* setup) {
            setup->AddPayload(static_cast<unsigned char>(seconds));
        });
    }
    // Condition 0 arms the time limit and clears the score limit, condition 1 does the reverse.
    // Any other value leaves both limits as they are.
    if (info->GetVictoryCondition() == 0) {
        // No time limit (0, the co-op choice "None", or a script's -1) leaves the limit
        // disarmed: armed with 0 seconds it would end the mission in its first frame.
        const float limit = info->GetTimeLimit();
        // 600.7 arms a limit of 600 seconds, while 0.5 would be cut to 0 and so counts as no
        // limit. The upper bound keeps the cast within 32 bits.
        const bool timed = limit >= 1.0f && limit < 4.0e9f;
        SetTimeLimit(timed, timed ? static_cast<std::uint32_t>(limit) : 0);
        SetScoreLimit(false, 0);
    } else if (info->GetVictoryCondition() == 1) {
        SetTimeLimit(false, 0);
        SetScoreLimit(true, info->GetVictoryLimit());
    }

    // These three must be read before the copy below overwrites them; afterwards the old and new
    // values would be the same and no change would be seen.
    const bool randomBefore = local->IsFlagSet(kGameInfoFlag_RandomTeams);
    const std::int32_t lobbyBefore = local->GetLobbyConfig();
    const std::int32_t maxPlayersBefore = local->GetMaxPlayers();
    // The request changes settings, never who holds server access.
    const std::uint8_t holder = local->GetServerSetupSempahore();
    local->Copy(info);
    // The copy also brings in the semaphore as the sender had it, so the host's own is put back in
    // both cases, 0xFF meaning that it was free.
    if (holder == 0xFF) local->ReleaseServerSetupSemaphore();
    else local->TakeServerSetupSemaphore(static_cast<KQSystemIDValue>(holder));

    KQSendMessage(kMsgID_DifficultyAssign, KQMessageRoute::MasterSendAll(kSystemChannel_Sim),
                  [&](KQGameMessage* difficulty) {
        difficulty->AddPayload(static_cast<int>(local->GetDifficulty()));
    });
    const IVokNetworkMgr* network = IVokNetworkMgr::Get();
    // Without a network manager the last index is -1, so neither loop below runs and the null
    // pointer is not used.
    const std::int32_t last = network ? network->GetLastPlayerIndex() : -1;
    // Acts only when random teams go from off to on. Assigned players then lose their squad; an
    // update that merely keeps the setting on moves nobody.
    if (!randomBefore && local->IsFlagSet(kGameInfoFlag_RandomTeams)) {
        for (std::int32_t i = 0; i <= last; ++i) {
            const VokPlayerInfo* player = network->GetPlayerInfoAt(i);
            if (player && player->IsFlagSet(kPlayerFlag_Assigned)) SendTeamAssignment(player->GetPlayerID(), kSquad_None);
        }
    }
    const std::int32_t lobby = local->GetLobbyConfig();
    // A change to a team lobby keeps the squads. On a change to any other, gold is emptied, and
    // blue too if the new lobby is solo; in a co-op lobby blue players stay where they are.
    if (lobby != lobbyBefore && lobby != kLobbyMultiplayerTeam) {
        for (std::int32_t i = 0; i <= last; ++i) {
            const VokPlayerInfo* player = network->GetPlayerInfoAt(i);
            if (!player) continue;
            if (player->GetSquad() == kSquad_Gold || (player->GetSquad() == kSquad_Blue && lobby == kLobbyMultiplayerSolo))
                SendTeamAssignment(player->GetPlayerID(), kSquad_None);
        }
    }
    // Sent after the copy and the semaphore repair, so the consoles get the settings as the host
    // now has them, with the real holder.
    KQSendMessage(kMsgID_ServerOptionsUpdate, KQMessageRoute::MasterSendScope3(kSystemChannel_Players),
                  [&](KQGameMessage* update) {
        update->AddPayload(static_cast<KQObject*>(local));
    });
    // Of the settings changed here, only the player limit leads to a new session status, so other
    // updates skip this.
    if (local->GetMaxPlayers() != maxPlayersBefore) {
        SendOnlineSessionStatus(true);
        MarkJoinableStateDirty();
    }
}

void VokRulesMgr::HandleRequestKickPlayer(KQGameMessage* msg) {
    static const char* const kWho = "VokRulesMgr::HandleRequestKickPlayer";
    if (!HostOnly(kWho)) return;
    if (!IsPrivileged(SenderOf(msg))) {
        Dropped(kWho, "Only server is allowed this privelege");
        return;
    }
    if (!KQHasPayloads(msg, {kClassID_KQUChar}, kWho)) return;
    const std::uint8_t player = msg->GetPayloadUChar(0);
    // Nobody is kicked while the game launches.
    if (HostFlag(kGameInfoFlag_LaunchCountdown)) return;
    // Only a connected player of another console: the host never kicks its own.
    const KQSystemIDValue system = player & 63;
    // The low six bits of a player id are its system: id 69, which is 64 + 5, belongs to system 5.
    if (!FindPlayer(player) || !KQPlayerIDSet::IsStorableID(system)) {
        KQChannelLine(0, kWho, " - no connected player ", static_cast<std::uint32_t>(player), ", ignored");
        return;
    }
    if (system == GetMasterSystemID(kSystemChannel_Sim) || system == GetLocalSystemID()) {
        KQChannelLine(0, kWho, " - player ", static_cast<std::uint32_t>(player), " is the host's own, ignored");
        return;
    }
    // The kick names the system and not the player, so it concerns the console as a whole. It is
    // addressed to that console.
    KQSendMessage(kMsgID_KickPlayer, KQMessageRoute::MasterSend(kSystemChannel_Sim), [&](KQGameMessage* kick) {
        kick->AddPayload(static_cast<char>(system));
        kick->SetDestinationScope2(kSystemChannel_Sim);
        kick->AddDestinationSystemID(system);
    });
}

void VokRulesMgr::HandlePlayerVotingRequest(KQGameMessage* msg) {
    static const char* const kWho = "VokRulesMgr::HandlePlayerVotingRequest";
    if (!HostOnly(kWho)) return;
    // Narrower than IsPrivileged: the host itself must hold server access to switch voting.
    if (!HoldsServerAccess(SenderOf(msg))) {
        Dropped(kWho, "Server access not granted");
        return;
    }
    // Relayed only in the form every console takes: the voting switch.
    if (!KQHasPayloads(msg, {kClassID_KQBool}, kWho)) return;
    Rebroadcast(msg, kMsgID_PlayerVotingAssign, kSystemChannel_Sim);
}

// --- Requests about one player.

void VokRulesMgr::HandlePlayerReadyRequest(KQGameMessage* msg) {
    static const char* const kWho = "VokRulesMgr::HandlePlayerReadyRequest";
    if (!HostOnly(kWho)) return;
    if (!KQHasPayloads(msg, {kClassID_KQUChar, kClassID_KQBool}, kWho)) return;
    const std::uint8_t player = msg->GetPayloadUChar(0);
    // Stricter than MayActForPlayer: neither the host nor the holder of server access can set
    // readiness for a player of another console.
    if (KQPlayerID(player).mSystemID != SenderOf(msg)) {
        Dropped(kWho, "Ready request received from another system - ignoring");
        return;
    }
    const VokPlayerInfo* record = FindPlayer(player);
    // Only going ready is barred to an observer; a request to stop being ready is relayed.
    if (msg->GetPayloadBool(1) && record && record->StartedAsObserver()) {
        Dropped(kWho, "Observer is not allowed to go ready");
        return;
    }
    Rebroadcast(msg, kMsgID_PlayerReadyAssign, kSystemChannel_Sim);
}

void VokRulesMgr::HandleRequestTeamAssignment(KQGameMessage* msg) {
    static const char* const kWho = "VokRulesMgr::HandleRequestTeamAssignment";
    if (!HostOnly(kWho)) return;
    std::int64_t squad = 0;
    // The player must be an unsigned byte, but the squad may come as any integer type, so it is
    // read through PayloadInteger and not listed in the check.
    if (!KQHasPayloads(msg, {kClassID_KQUChar}, kWho) || !PayloadInteger(msg, 1, squad)) {
        // The result is not used; the call states the full layout that was expected, a byte and an
        // int.
        KQHasPayloads(msg, {kClassID_KQUChar, kClassID_KQInt}, kWho);
        return;
    }
    if (squad < 0 || squad >= kSquadCount) {
        KQChannelLine(0, kWho, " - squad ", squad, " out of range, ignored");
        return;
    }
    const std::uint8_t player = msg->GetPayloadUChar(0);
    if (!MayActForPlayer(msg, player, kWho)) return;
    const VokPlayerInfo* record = FindPlayer(player);
    if (!record) {
        KQChannelLine(0, kWho, " - no player ", static_cast<std::uint32_t>(player), ", ignored");
        return;
    }
    const bool privileged = IsPrivileged(SenderOf(msg));
    const bool locked = HostFlag(kGameInfoFlag_TeamsLocked);
    std::int32_t denial = 0;
    // The order decides which code is sent. While teams are locked only a privileged sender gets
    // past this test, and the observer and ready tests are then skipped, so it can move a ready
    // player. While they are unlocked, a ready player is refused with 5 even if the host asks.
    // Random teams refuse the host as well, locked or not.
    if (locked && !privileged) {
        denial = kDenied_TeamsLocked;
    } else if (record->StartedAsObserver() && !locked && squad != kSquad_None) {
        // Asking for kSquad_None does not lead here, so an observer can still be taken out of a
        // squad.
        denial = kDenied_ObserverSquad;
    } else if (HostFlag(kGameInfoFlag_RandomTeams)) {
        denial = kDenied_RandomTeams;
    } else if (record->IsReady() && !locked) {
        Dropped(kWho, "Player is ready. not allowed to change team assignment");
        denial = kDenied_PlayerReady;
    }
    if (denial == 0) {
        Rebroadcast(msg, kMsgID_MPTeamAssignment, kSystemChannel_Players);
        return;
    }
    // The answer is addressed to the player in the request, who need not be on the console that
    // sent it when the host or the access holder asked for them.
    KQSendMessage(kMsgID_PlayerAssignmentRequestDenied, KQMessageRoute::MasterSend(kSystemChannel_Sim, true),
                  [&](KQGameMessage* denied) {
        denied->AddPayload(static_cast<int>(denial));
        KQPlayerIDSet requester;
        requester.AddPlayer(KQPlayerID(player));
        denied->SetDestinationSet(requester);
    });
}

void VokRulesMgr::HandleRequestObserverMode(KQGameMessage* msg) {
    static const char* const kWho = "VokRulesMgr::HandleRequestObserverMode";
    if (!HostOnly(kWho)) return;
    if (!KQHasPayloads(msg, {kClassID_KQUChar}, kWho)) return;
    if (!HostFlag(kGameInfoFlag_ObserversAllowed)) {
        Dropped(kWho, "Observers are not allowed");
        return;
    }
    const std::uint8_t player = msg->GetPayloadUChar(0);
    if (!MayActForPlayer(msg, player, kWho)) return;
    const VokPlayerInfo* record = FindPlayer(player);
    if (!record) {
        KQChannelLine(0, kWho, " - no player ", static_cast<std::uint32_t>(player), ", ignored");
        return;
    }
    if (HostFlag(kGameInfoFlag_TeamsLocked) && !IsPrivileged(SenderOf(msg))) {
        Dropped(kWho, "Server has locked teams");
        return;
    }
    // The player leaves the squad first, so the observer message is not sent for someone who still
    // counts as a squad member.
    if (record->IsFlagSet(kPlayerFlag_Assigned)) SendTeamAssignment(player, kSquad_None);
    Rebroadcast(msg, kMsgID_ObserverModeAssignment, kSystemChannel_Players);
}

void VokRulesMgr::HandleRequestPlatoonLeaderVote(KQGameMessage* msg) {
    static const char* const kWho = "VokRulesMgr::HandleRequestPlatoonLeaderVote";
    if (!HostOnly(kWho)) return;
    if (!KQHasPayloads(msg, {kClassID_KQUChar, kClassID_KQUChar}, kWho)) return;
    const std::uint8_t voter = msg->GetPayloadUChar(0);
    if (!MayActForPlayer(msg, voter, kWho)) return;
    // The voter is a playing controller and the candidate one of its squad, or none (a
    // vote taken back); every console stores what is relayed.
    const VokPlayerInfo* voterRecord = FindPlayer(voter);
    if (!voterRecord) {
        KQChannelLine(0, kWho, " - no player ", static_cast<std::uint32_t>(voter), ", ignored");
        return;
    }
    const std::uint8_t candidateID = msg->GetPayloadUChar(1);
    const VokPlayerInfo* candidate = FindPlayer(candidateID);
    // FindPlayer gives null both for an undefined id and for an unknown player. Only the second is
    // an error; the first is a vote taken back and goes on.
    if (candidateID != kPlayerID_Undefined && !candidate) {
        KQChannelLine(0, kWho, " - no candidate ", static_cast<std::uint32_t>(candidateID), ", ignored");
        return;
    }
    // A candidate from another squad is dropped without a log line, as is a vote from a player who
    // is already ready.
    if (candidate && voterRecord->GetSquad() != candidate->GetSquad()) return;
    if (voterRecord->IsReady()) return;
    Rebroadcast(msg, kMsgID_PlatoonLeaderVoteAssignment, kSystemChannel_Sim);
}

void VokRulesMgr::HandleRequestPlayerNameUpdate(KQGameMessage* msg) {
    static const char* const kWho = "VokRulesMgr::HandleRequestPlayerNameUpdate";
    if (!HostOnly(kWho)) return;
    // The first payload names the player whose name changes.
    if (!KQHasPayloads(msg, {kClassID_KQUChar, kClassID_KQUIStr}, kWho)) return;
    // Reading the payload here relies on the layout check just above. The host or the holder of
    // server access may also rename a player of another console.
    if (!MayActForPlayer(msg, msg->GetPayloadUChar(0), kWho)) return;
    if (!VokPlayerInfo::IsAcceptableName(msg->GetPayloadUIStr(1))) {
        Dropped(kWho, "name too long");
        return;
    }
    Rebroadcast(msg, kMsgID_PlayerNameUpdate, kSystemChannel_Players);
}

void VokRulesMgr::HandleAISetupRequest(KQGameMessage* msg) {
    static const char* const kWho = "VokRulesMgr::HandleAISetupRequest";
    if (!HostOnly(kWho)) return;
    // The set-up travels as its text, the only form a console takes.
    if (!KQHasPayloads(msg, {kClassID_KQStr}, kWho)) return;
    // The set-up names no player this console can check: only the host and the holder
    // of server access change it.
    if (!IsPrivileged(SenderOf(msg))) {
        Dropped(kWho, "Server access not granted");
        return;
    }
    Rebroadcast(msg, kMsgID_AISetupAssign, kSystemChannel_Sim);
}

void VokRulesMgr::HandleNotifyServerUsingVoiceOverSpeakers(KQGameMessage* msg) {
    static const char* const kWho = "VokRulesMgr::HandleNotifyServerUsingVoiceOverSpeakers";
    // Mastership of the Players channel is tested here and not that of the Sim channel as in
    // HostOnly; the relay below goes out on the same channel.
    if (!IsMaster(kSystemChannel_Players)) {
        Dropped(kWho, "Only server should handle this");
        return;
    }
    if (!KQHasPayloads(msg, {kClassID_KQUChar}, kWho)) return;
    if (!MayActForPlayer(msg, msg->GetPayloadUChar(0), kWho)) return;
    Rebroadcast(msg, kMsgID_PlayerUsingVoiceOverSpeakers, kSystemChannel_Players);
}

// --- Messages every console takes.

void VokRulesMgr::HandleDifficultyAssign(KQGameMessage* msg) {
    static const char* const kWho = "VokRulesMgr::HandleDifficultyAssign";
    std::int64_t level = 0;
    // Any integer type is accepted, although the host sends an int.
    if (!PayloadInteger(msg, 0, level)) {
        KQHasPayloads(msg, {kClassID_KQInt}, kWho);
        return;
    }
    // Without this test 4294967297, which is 2^32 + 1, would narrow to 1 and could pass as a real
    // level.
    if (level != static_cast<std::int32_t>(level)) level = -1;  // refused below, with its line
    SetDifficultyLevel(static_cast<std::int32_t>(level));
}

void VokRulesMgr::HandlePasswordRequest(KQGameMessage* msg) {
    static const char* const kWho = "VokRulesMgr::HandlePasswordRequest";
    // Only the host may ask a client for a password.
    if (!IVokStateMgr::Get()->InMultiplayerClientMode()) {
        Dropped(kWho, "not a multiplayer client, ignored");
        return;
    }
    // Starts outside the valid kinds, so a value that was not read could not pick a password.
    std::int64_t kind = -1;
    if (!PayloadInteger(msg, 0, kind)) {
        KQHasPayloads(msg, {kClassID_KQUChar}, kWho);
        return;
    }
    // The second comparison catches numbers too large for an int: 4294967296 would narrow to 0 and
    // look like a valid kind. Below, kind indexes the password array, so both tests must pass
    // first.
    if (!IsPasswordType(static_cast<int>(kind)) || kind != static_cast<int>(kind)) {
        KQChannelLine(0, kWho, " - password kind ", kind, " out of range, ignored");
        return;
    }
    KQSendMessage(kMsgID_PasswordReply, KQMessageRoute::SendLocal(), [&](KQGameMessage* reply) {
        // The kind goes back ahead of the text, so the reader can tell which password the text is
        // for.
        reply->AddPayload(static_cast<char>(kind));
        reply->AddPayload(mPasswords[kind].mText);
    });
}
