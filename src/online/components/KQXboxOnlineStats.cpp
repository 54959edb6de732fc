/*
 * Reads and writes Live leaderboard ratings through asynchronous platform tasks, whose ends come
 * back as status messages. An upload reads the players' present ratings, lets the ELO calculator
 * adjust them by the game's scores, then writes them back, on a server with a record of the game.
 * A download fills the leaderboard rows from a page of leaders or from a stat read over friends or
 * local players, and ends with a completion message. Both directions share one pair of request
 * arrays, so an upload and a download must not overlap; the two state members guard this.
 */
#include "online/components/KQXboxOnlineStats.h"

#include <cstring>
#include <sstream>

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/files/KQModSystem.h"
#include "core/object/KQPrimitives.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/KQMessageSend.h"
#include "netgame/IKQXboxOnlineMgr.h"
#include "online/tasks/KQXbOnlineTask.h"
#include "online/tasks/KQXbOnlineTaskIDs.h"
#include "platform/online/LiveWire.h"
#include "platform/online/OnlineMessages.h"
#include "sim/IVokObjectMgr.h"
#include "sim/objects/ISimHuman.h"
#include "state/IVokNetworkMgr.h"
#include "state/IVokStateMgr.h"
#include "state/player/KQXbOnlineUserInfo.h"
#include "state/player/VokPlayerInfo.h"
#include "state/records/VokForce.h"
#include "state/rules/VokRulesMgr.h"
#include "state/statemgr/VokStateMgr.h"

namespace {

constexpr std::uint32_t kNumPorts = 4;

IKQXboxOnlineMgr* Live() { return IKQXboxOnlineMgr::Get(); }

// The guest bit takes part in the comparison, so a guest and a full account with the same qwUserID
// count as two users. Other flag bits are ignored, because the same player may carry different
// ones in an XUID from the server and in the local one.
bool SameUser(const plat::XUID& a, const plat::XUID& b) {
    return a.qwUserID == b.qwUserID && (a.dwUserFlags & kXbOnlineUserFlags_Guest) == (b.dwUserFlags & kXbOnlineUserFlags_Guest);
}

// The local player of the port when signed in to Live and not a guest, else null.
const VokPlayerInfo* SignedInPlayer(std::uint32_t port) {
    VokStateMgr* state = VokStateMgr::Get();
    if (!state || port >= kNumPorts) return nullptr;
    const VokPlayerInfo& player = state->GetLocalPlayerInfo(port);
    if (!player.IsLoggedInToLive() || player.GetOnlineUserInfo().IsOnlineGuest()) return nullptr;
    return &player;
}

// The one payload tells the receiver whether mLeaderBoardEntries was rebuilt. It goes out with
// false for a refused or failed download as well, so a requester that waits for the message is not
// left hanging in those cases.
void SendDownloadComplete(bool rebuilt) {
    KQSendMessage(kMsgID_DownloadStatsFromOnlineServiceComplete, KQMessageRoute::SendLocal(),
                  [&](KQGameMessage* msg) { msg->AddPayload(rebuilt); });
}

// The failure paths start with a null handle, and a platform call that fails may leave it so; the
// test lets them call this without knowing how far the call got.
void CloseTask(plat::OnlineTaskHandle task) {
    if (task) plat::OnlineTaskClose(task);
}

}  // namespace

// Handlers are taken off the bus only if RegisterMessageHandlers put them there, and only while
// the bus still exists. The list of ids must match the registrations, or the bus would keep a
// pointer to a destroyed object.
KQXboxOnlineStats::~KQXboxOnlineStats() {
    if (!mHandlersRegistered) return;
    if (IKQGameMessageMgr* bus = IKQGameMessageMgr::Get())
        for (std::uint16_t id : {kMsgID_XboxOnlineStatusUpdate, kMsgID_SendStatsToOnlineService,
                                 kMsgID_DownloadStatsFromOnlineService, kMsgID_XboxOnlineTaskShutdown})
            bus->UnregisterProcessor(id, this);
}

// Loads the table that turns a rating into a rank range. When this returns false the object still
// works in part: SetRating then gives rank range 0 and UploadStats refuses to rate a game, while
// downloads still deliver ratings and ranks.
bool KQXboxOnlineStats::Initialize() {
    KQModSystem* files = KQModSystem::Get();
    std::istream* is = files ? files->OpenForReadText(KQString("elorankings.xml")) : nullptr;
    KQASSERT_TEXT(is != nullptr, "NULL != is");
    if (!is) return false;
    const bool result = mELO.LoadRankRanges(*is);
    // The stream is closed before the result is looked at, so a file that does not parse is
    // released too.
    files->CloseForRead(is);
    KQASSERT(result);
    if (!result) KQChannelLine(0, "KQXboxOnlineStats: elorankings.xml does not read; no ranks");
    return result;
}

// A second call does nothing, which keeps each message from being handled twice. The flag set at
// the end is also what the destructor goes by.
std::int32_t KQXboxOnlineStats::RegisterMessageHandlers() {
    if (mHandlersRegistered) return 0;
    using Handler = KQGameMessageHandler<KQXboxOnlineStats>;
    Handler::Register(this, kMsgID_XboxOnlineStatusUpdate, &KQXboxOnlineStats::OnStatusUpdate);
    // Every console of the game gets the end of a ranked game from the simulation's master.
    Handler::Register(this, kMsgID_SendStatsToOnlineService, &KQXboxOnlineStats::SendStatsToOnlineService,
                      KQSenderRights::Host());
    // No sender rights are given for this message or the next; their handlers test for a local
    // sender themselves with KQMaySend before they read a payload.
    Handler::Register(this, kMsgID_DownloadStatsFromOnlineService, &KQXboxOnlineStats::DownloadStatsFromOnlineService);
    Handler::Register(this, kMsgID_XboxOnlineTaskShutdown, &KQXboxOnlineStats::OnTaskShutdown);
    mHandlersRegistered = true;
    return 0;
}

// Routes the end of a task to the step that waits for it. An id of another component leaves
// through the default case before RemoveTask, so that its owner can still use the handle. For our
// own ids the task is removed last, since the steps above read their results from it.
void KQXboxOnlineStats::OnStatusUpdate(KQGameMessage* msg) {
    constexpr const char* kWho = "KQXboxOnlineStats::OnStatusUpdate";
    KQXbOnlineTaskStatus update;
    if (!update.Read(msg, kWho)) return;
    const std::uint16_t taskID = update.taskID;
    const std::int32_t status = update.status;
    plat::OnlineTaskHandle task = update.task;
    switch (taskID) {
        case kTaskID_StatFriendsEnumerate:
            KQASSERT_TEXT(StatDownloadState::kDownloadingFriends == mStatDownloadState.state,
                          "StatDownloadState::kDownloadingFriends == mStatDownloadState.state");
            // A friends list that arrives outside this state is ignored, though its task is still
            // removed below. On success FriendsEnumerate starts a stat read of its own; that new
            // task is a different handle, so removing this one does not disturb it.
            if (mStatDownloadState.state == StatDownloadState::kDownloadingFriends) FriendsEnumerate(task, status);
            break;
        case kTaskID_StatRead: {
            // The flag must be taken before StatRead runs, because a failed read ends the download
            // and would make it look like an upload's read afterwards.
            const bool downloading = mStatDownloadState.InProgress();
            StatRead(task, status);
            if (downloading) {
                // A failed read has ended the download already.
                if (mStatDownloadState.InProgress()) FillEntriesFromStatRead();
            } else if (mStatUploadState == kStatUploadState_Downloading) {
                // This is reached only if the read went well: a failed one has called ResetUpload,
                // the state is then idle, and the test above is false. UploadStats expects the
                // state set here, and leaves it as uploading or idle.
                mStatUploadState = kStatUploadState_Downloaded;
                UploadStats();
            }
            break;
        }
        case kTaskID_StatLeaderEnumerate: StatLeaderEnumerate(task, status); break;
        case kTaskID_StatWrite:
            KQASSERT_TEXT(XONLINETASK_S_SUCCESS == status, "XONLINETASK_S_SUCCESS == status");
            KQASSERT_TEXT(kStatUploadState_Uploading == mStatUploadState, "kStatUploadState_Uploading == mStatUploadState");
            if (status != XONLINETASK_S_SUCCESS)
                KQChannelPrintf(0, "KQXboxOnlineStats: the stats write failed: 0x%08x\n", static_cast<unsigned>(status));
            // The upload is over whether or not the write succeeded. A failed write is logged and
            // not tried again, and the object becomes free for the next upload or download.
            ResetUpload();
            break;
        default: return;
    }
    if (IKQXboxOnlineMgr* live = Live()) live->RemoveTask(task);
}

void KQXboxOnlineStats::OnTaskShutdown(KQGameMessage* msg) {
    constexpr const char* kWho = "KQXboxOnlineStats::OnTaskShutdown";
    if (!KQMaySend(msg, KQSenderRight::LocalOnly(), kWho) || !KQHasPayloads(msg, {kClassID_KQUShort}, kWho)) return;
    // The Live manager closed a running task of ours (a log-off): its upload or download ends.
    switch (msg->GetPayloadUShort(0)) {
        case kTaskID_StatFriendsEnumerate:
        case kTaskID_StatLeaderEnumerate:
        case kTaskID_StatRead:
            // A stat read serves both directions, so the task id alone does not tell which one was
            // cut off; the download state does. The request arrays are emptied before EndDownload,
            // as EndDownload resets only the download state and the next StartStatRead expects
            // them empty.
            if (mStatDownloadState.InProgress()) {
                mStatRequests.Clear();
                mStatRequestsStatLists.Clear();
                EndDownload(false);
            } else {
                ResetUpload();
            }
            break;
        case kTaskID_StatWrite: ResetUpload(); break;
        default: break;
    }
}

// --- The upload

void KQXboxOnlineStats::SendStatsToOnlineService(KQGameMessage* msg) {
    // Gathers the scores of a finished game and starts the upload for the leaderboards named in
    // the message. Each payload is one leaderboard id, so a message with two integers asks for two
    // boards. Without a Live connection it returns silently; a malformed message or a busy object
    // is logged and refused with nothing changed.
    constexpr const char* kWho = "KQXboxOnlineStats::SendStatsToOnlineService";
    IKQXboxOnlineMgr* live = Live();
    if (!live || !live->IsOnline()) return;
    const std::uint32_t boards = msg->GetPayloadCount();
    bool wellFormed = boards >= 1 && boards <= kMaxUploadLeaderBoards;
    // The loop stops at the first bad payload. The class is tested before GetPayloadInt, so a
    // payload of another class is never read as an integer.
    for (std::uint32_t ii = 0; wellFormed && ii < boards; ++ii) {
        const KQObject* payload = msg->GetPayload(ii);
        wellFormed = payload && payload->GetClassID() == kClassID_KQInt &&
                     msg->GetPayloadInt(ii) >= kLeaderBoard_UniversalELO;
    }
    if (!wellFormed) {
        KQChannelLine(0, kWho, " - refused: 1 to 8 leaderboard ids of at least 1");
        return;
    }
    VokStateMgr* state = VokStateMgr::Get();
    const VokGameInfo* gameInfo = state ? state->GetGameDescription() : nullptr;
    KQASSERT_TEXT(gameInfo && gameInfo->UploadScoresToLive(), "IVokStateMgr::Get()->GetLocalGameInfo()->UploadScoresToLive()");
    // A running read's groups stay untouched until its task ends.
    if (mStatUploadState != kStatUploadState_Idle || IsStatReadRunning() || mStatDownloadState.InProgress()) {
        KQChannelLine(0, kWho, " - refused: a stat read or an upload is running");
        return;
    }
    KQASSERT_TEXT(mGameScores.Size() == 0, "mGameScores.IsEmpty()");
    mGameScores.Clear();
    // A console that no longer hosts never uploads an old game's record.
    mUploadGameInfo = false;

    // The rated players: the signed-in, non-guest players of each company's players' platoon.
    KQArray<plat::XUID> playersWithScores;
    VokRulesMgr* rules = VokRulesMgr::Get();
    IVokObjectMgr* objects = IVokObjectMgr::Get();
    IVokNetworkMgr* network = IVokNetworkMgr::Get();
    // Without a rules manager there are no companies, the score list stays empty, and StartUpload
    // goes straight back to idle.
    const std::uint32_t companies = rules ? rules->GetNumberOfCompanies() : 0;
    for (std::uint32_t cc = 0; cc < companies; ++cc) {
        const Company* company = rules->GetCompany(cc);
        // Only companies whose first platoon belongs to players are rated. The layout expected
        // here is one platoon with one fire team per company; only index 0 of each is looked at.
        if (!company || !rules->IsPlayerPlatoon(cc, 0)) continue;
        KQASSERT_TEXT(1 == company->GetNumberOfPlatoons(), "1 == company->GetNumberOfPlatoons()");
        const Platoon* platoon = company->GetPlatoon(0);
        KQASSERT_TEXT(platoon != nullptr, "NULL != platoon");
        if (!platoon) continue;
        KQASSERT_TEXT(1 == platoon->GetNumberOfFireTeams(), "1 == platoon->GetNumberOfFireTeams()");
        const FireTeam* fireteam = platoon->GetFireTeam(0);
        KQASSERT_TEXT(fireteam != nullptr, "NULL != fireteam");
        if (!fireteam) continue;
        for (std::uint32_t mm = 0; mm < fireteam->GetNumberOfMembers(); ++mm) {
            const std::int32_t id = fireteam->GetMemberID(mm);
            ISimHuman* human = objects && id >= 0 ? objects->GetSimHuman(static_cast<std::uint32_t>(id)) : nullptr;
            KQASSERT_TEXT(human != nullptr, "NULL != human");
            // The squad's AI soldiers have no player to rate.
            if (!human || human->IsAIControlled()) continue;
            const std::uint8_t playerID = human->GetPlayerID();
            // This value is filtered out before a KQPlayerID is made of it, so a human without a
            // usable player id is passed over and does not reach the lookup and its assertion.
            if (playerID == 0xFF) continue;
            const VokPlayerInfo* playerInfo = network ? network->GetPlayerInfo(KQPlayerID(playerID)) : nullptr;
            KQASSERT_TEXT(playerInfo != nullptr, "NULL != playerInfo");
            if (!playerInfo || !playerInfo->IsLoggedInToLive() || playerInfo->GetOnlineUserInfo().IsOnlineGuest())
                continue;
            ELOScore score;
            score.first = playerInfo->GetOnlineUserInfo().GetOnlineUserId();
            // Every rated member gets the score of the whole company, not a personal one. If a
            // company with two rated players scored 50, two entries of 50 are added, and the two
            // players are level in the actual placings.
            score.second = static_cast<std::uint32_t>(company->GetScore());
            mGameScores.Add(score);
            playersWithScores.Add(score.first);
        }
    }
    KQASSERT_TEXT(playersWithScores.Size() == mGameScores.Size(), "playersWithScores.size() == mGameScores.size()");
    KQArray<std::int32_t> boardIDs;
    for (std::uint32_t ii = 0; ii < boards; ++ii) boardIDs.Add(msg->GetPayloadInt(ii));
    StartUpload(boardIDs);
}

// Starts the read of the present ratings, one request for each pair of board and player: two
// boards and three players make six requests, the three of the first board coming first. It
// expects mGameScores to be filled, and leaves the upload either downloading or idle. The rating
// itself follows in UploadStats once the read has ended.
void KQXboxOnlineStats::StartUpload(const KQArray<std::int32_t>& boards) {
    KQChannelWrite(0, [&](KQDebugger& out) {
        out << "Scores:\n";
        for (std::uint32_t ii = 0; ii < mGameScores.Size(); ++ii)
            out << "\tId:" << std::uint64_t{mGameScores[ii].first.qwUserID} << " Score:" << mGameScores[ii].second << "\n";
    });
    KQASSERT_TEXT(mLeaderBoardRequests.Size() == 0, "mLeaderBoardRequests.IsEmpty()");
    // With nobody to rate there is nothing to read. ResetUpload leaves the state idle, which the
    // two-argument StartUpload reports to its caller as false.
    if (mGameScores.Size() == 0) {
        ResetUpload();
        return;
    }
    KQArray<StatUserRequest> requests;
    for (std::uint32_t ii = 0; ii < boards.Size(); ++ii) {
        const std::int32_t id = boards.Get(ii);
        KQASSERT_TEXT(id >= kLeaderBoard_UniversalELO, "id >= kLeaderBoard_UniversalELO");
        mLeaderBoardRequests.Add(id);
        for (std::uint32_t pp = 0; pp < mGameScores.Size(); ++pp) {
            StatUserRequest request;
            request.first = mGameScores[pp].first;
            request.second = id;
            requests.Add(request);
        }
    }
    VokStateMgr* state = VokStateMgr::Get();
    const VokGameInfo* gameInfo = state ? state->GetGameDescription() : nullptr;
    if (state && IVokStateMgr::GetGameStateMode(state->GetGameState()) == kGameStateMode_MultiplayerServer && gameInfo) {
        // Only a multiplayer server sends the game record, so a game has one sender for it. The
        // description is copied now because the write happens in a later message, when the state
        // manager may already describe another game.
        mUploadGameInfo = true;
        mGameInfo.Copy(gameInfo);
    }
    if (StartStatRead(requests))
        mStatUploadState = kStatUploadState_Downloading;
    else
        ResetUpload();
}

// Starts an upload from scores supplied by the caller instead of a game message, under the same
// rule that nothing else may be running. The record flag is cleared first and can only be set
// again by the other StartUpload. False means that the request was refused, had no scores, or its
// read could not be started.
bool KQXboxOnlineStats::StartUpload(const KQArray<ELOScore>& gameScores, const KQArray<std::int32_t>& boards) {
    if (mStatUploadState != kStatUploadState_Idle || IsStatReadRunning() || mStatDownloadState.InProgress()) return false;
    mUploadGameInfo = false;
    mGameScores = gameScores;
    StartUpload(boards);
    return mStatUploadState != kStatUploadState_Idle;
}

// Lays out the empty stats of one group, for reading and writing alike. The order matters:
// UploadStats fills entry 0 as the rating and sends just that entry, so the rating must stay
// first. The usage tracker instead gets a full group of 64-bit slots with ids counting up from 0,
// which carry the bytes of the game record.
void KQXboxOnlineStats::BuildStatList(std::int32_t leaderBoardID, KQArray<plat::OnlineStat>& statList) {
    KQASSERT_TEXT(statList.Size() == 0, "statList.IsEmpty()");
    statList.Clear();
    if (leaderBoardID == kLeaderBoard_UsageTracker) {
        for (std::uint16_t id = 0; id < plat::XONLINE_STAT_MAX_STATS_IN_GROUP; ++id)
            statList.Add(plat::OnlineStat{id, 0, plat::XONLINE_STAT_LONGLONG, 0});
        return;
    }
    statList.Add(plat::OnlineStat{kLeaderBoardStat_ELOScore, 0, plat::XONLINE_STAT_LONGLONG, 0});
    statList.Add(plat::OnlineStat{kLeaderBoardStat_Rank, 0, plat::XONLINE_STAT_LONG, 0});
}

// Turns the requests into platform groups and starts the read. The groups and their stat lists
// live in members because the results are fetched into them when the task ends, long after this
// returns. A call over the group limit is refused whole, not split. If the platform call fails,
// both arrays are emptied again so that the next read finds them clean.
bool KQXboxOnlineStats::StartStatRead(const KQArray<StatUserRequest>& requests) {
    KQASSERT_TEXT(mStatRequests.Size() == 0, "mStatRequests.IsEmpty()");
    KQASSERT_TEXT(mStatRequestsStatLists.Size() == 0, "mStatRequestsStatLists.IsEmpty()");
    KQASSERT_TEXT(requests.Size() != 0, "!requests.IsEmpty()");
    if (IsStatReadRunning() || requests.Size() == 0 || requests.Size() > plat::XONLINE_STAT_MAX_GROUPS) return false;
    // Sized once: each group's stats point into its list.
    mStatRequests.SetSize(requests.Size());
    mStatRequestsStatLists.SetSize(requests.Size());
    for (std::uint32_t ii = 0; ii < requests.Size(); ++ii) {
        plat::OnlineStatGroup& group = mStatRequests[ii];
        group.xuid = requests.Get(ii).first;
        group.dwLeaderBoardID = static_cast<std::uint32_t>(requests.Get(ii).second);
        KQASSERT_TEXT(mStatRequestsStatLists[ii].Size() == 0, "mStatRequestsStatLists[ii].IsEmpty()");
        mStatRequestsStatLists[ii].Clear();
        BuildStatList(requests.Get(ii).second, mStatRequestsStatLists[ii]);
        group.dwNumStats = mStatRequestsStatLists[ii].Size();
        // The address is taken after the list has been filled, since adding entries could move its
        // storage. BuildStatList has put entries in for either kind of board, so index 0 exists.
        group.pStats = &mStatRequestsStatLists[ii][0];
    }
    plat::OnlineTaskHandle task = nullptr;
    const std::int32_t hr = plat::OnlineStatRead(mStatRequests.Size(), &mStatRequests[0], &task);
    if (hr < 0) {
        KQChannelPrintf(0, "XOnlineStatRead failed: 0x%08x\n", static_cast<unsigned>(hr));
        CloseTask(task);
        mStatRequests.Clear();
        mStatRequestsStatLists.Clear();
        return false;
    }
    if (IKQXboxOnlineMgr* live = Live())
        live->AddTask(task, kTaskID_StatRead, false);
    else
        CloseTask(task);
    return true;
}

// Gives the log text for a known failure code, or null, upon which the caller logs the number. The
// status is signed and failures are negative, so it is cast to unsigned to match the hexadecimal
// case labels.
const char* KQXboxOnlineStats::StatReadFailureText(std::int32_t status) {
    switch (static_cast<std::uint32_t>(status)) {
        case 0x80159001u:
            return "KQXboxOnlineStats::StatRead failed: XONLINE_E_STAT_BAD_REQUEST The message might be empty, the "
                   "attribute count might be zero, or there might be another problem. Check the values you are "
                   "passing in. If the values are all correct, this error might indicate a problem on the server.";
        case 0x80159002u:
            return "KQXboxOnlineStats::StatRead failed: XONLINE_E_STAT_INVALID_TITLE_OR_LEADERBOARD // title or "
                   "leaderboard id were not recognized by the server.";
        case 0x80159003u: return "KQXboxOnlineStats::StatRead failed: XONLINE_E_STAT_USER_NOT_FOUND // user not found.";
        case 0x80159004u:
            return "KQXboxOnlineStats::StatRead failed: XONLINE_E_STAT_TOO_MANY_SPECS You are trying to get too many "
                   "groups in a single call. Send fewer groups per call.";
        case 0x80159005u:
            return "KQXboxOnlineStats::StatRead failed: XONLINE_E_STAT_TOO_MANY_STATS You are trying to read too many "
                   "stats for a given user or team. Send fewer stats per user or team.";
        case 0x80159100u:
            return "KQXboxOnlineStats::StatRead failed: XONLINE_E_STAT_SET_FAILED_0 // set operation failed on group "
                   "index 0";
        case 0x80159200u:
            return "KQXboxOnlineStats::StatRead failed: XONLINE_E_STAT_PERMISSION_DENIED // operation failed because "
                   "of credentials. UserId is not logged in or this operation is not supported in production (e.g. "
                   "userId=0 in XOnlineStatReset)";
        case 0x80159201u:
            return "KQXboxOnlineStats::StatRead failed: XONLINE_E_STAT_LEADERBOARD_WAS_RESET // operation failed "
                   "because user was logged on before the leaderboard was reset.";
        case 0x80159204u: return "KQXboxOnlineStats::StatRead failed: XONLINE_E_STAT_TOO_MANY_PARAMETERS";
        case 0x80159205u: return "KQXboxOnlineStats::StatRead failed: XONLINE_E_STAT_TOO_MANY_PROCEDURES";
        case 0x80159206u: return "KQXboxOnlineStats::StatRead failed: XONLINE_E_STAT_STAT_POST_PROC_ERROR";
        case 0x8015000Au: return "KQXboxOnlineStats::StatRead failed: XONLINE_E_SERVER_ERROR";
        default: return nullptr;
    }
}

// Fetches the result of a stat read into mStatRequests, for an upload or a download. It only
// collects: OnStatusUpdate decides afterwards, from the two states, whether the values are rated
// or turned into rows.
void KQXboxOnlineStats::StatRead(plat::OnlineTaskHandle task, std::int32_t status) {
    KQASSERT_TEXT((kStatUploadState_Downloading == mStatUploadState && !mStatDownloadState.InProgress()) ||
                      (StatDownloadState::kDownloading == mStatDownloadState.state &&
                       kStatUploadState_Idle == mStatUploadState),
                  "( kStatUploadState_Downloading == mStatUploadState && ! mStatDownloadState.InProgress() ) || ( "
                  "StatDownloadState::kDownloading == mStatDownloadState.state && kStatUploadState_Idle == "
                  "mStatUploadState )");
    KQASSERT_TEXT(XONLINETASK_S_SUCCESS == status, "XONLINETASK_S_SUCCESS == status");
    if (status != XONLINETASK_S_SUCCESS) {
        if (const char* text = StatReadFailureText(status))
            KQChannelLine(0, text);
        else
            KQChannelLine(0, "KQXboxOnlineStats::StatRead failed: ", status);
        const bool downloading = mStatDownloadState.InProgress();
        // This is called for a download too, as it empties the request arrays that both directions
        // use. The upload state is already idle in that case, so setting it again changes nothing.
        ResetUpload();
        if (downloading) EndDownload(false);
        return;
    }
    // The groups passed here are the ones the read was started with, and their pStats receive the
    // values. An empty array is turned into an error first, because element 0 would not exist.
    const std::int32_t result =
        mStatRequests.Size() == 0 ? plat::kOnline_Error
                                  : plat::OnlineStatReadGetResult(task, mStatRequests.Size(), &mStatRequests[0]);
    KQASSERT_TEXT(result >= 0, "SUCCEEDED(result)");
    if (result < 0) {
        KQChannelLine(0, "XOnlineStatReadGetResult failed with ", result);
        ResetUpload();
    }
}

// Serialises the game description into bytes, which UploadStats then spreads over 64-bit stats. If
// the text is too long the function returns false and the buffer is empty; it is never cut short,
// since a partial record could not be read back.
bool KQXboxOnlineStats::PackGameInfo(const VokGameInfo& info, KQArray<std::uint8_t>& buffer) {
    std::ostringstream stream;
    info.Write(stream);
    const std::string bytes = stream.str();
    KQASSERT_TEXT(bytes.size() < kMaxGameInfoBytes,
                  "stream.pcount() >= 0 && stream.pcount() < sizeof(ULONGLONG) * XONLINE_STAT_MAX_STATS_IN_GROUP");
    buffer.Clear();
    if (bytes.size() > kMaxGameInfoBytes) return false;
    buffer.SetSize(static_cast<std::uint32_t>(bytes.size()));
    // An empty record has no element 0 to take the address of, so the copy is skipped; the result
    // is still a success with an empty buffer.
    if (!bytes.empty()) std::memcpy(&buffer[0], bytes.data(), bytes.size());
    return true;
}

// Second half of the upload: for each board it collects the ratings just read, has mELO work out
// the adjustments, adds them and makes one group per player. The game record may follow as one
// more group, and everything goes out in a single write. Whenever it cannot go on it calls
// ResetUpload, so no upload is left half done.
void KQXboxOnlineStats::UploadStats() {
    KQASSERT_TEXT(kStatUploadState_Downloaded == mStatUploadState, "kStatUploadState_Downloaded == mStatUploadState");
    KQASSERT_TEXT(mStatRequests.Size() != 0, "! mStatRequests.IsEmpty()");
    KQASSERT_TEXT(mLeaderBoardRequests.Size() != 0, "! mLeaderBoardRequests.IsEmpty()");
    if (mStatRequests.Size() == 0 || mLeaderBoardRequests.Size() == 0) {
        ResetUpload();
        return;
    }
    // Without rank ranges there are no predicted places to rate the game by.
    if (!mELO.HasRankRanges()) {
        KQChannelLine(0, "KQXboxOnlineStats::UploadStats - no rank ranges: the ratings are not uploaded");
        ResetUpload();
        return;
    }
    KQArray<plat::OnlineStatGroup> groups;
    KQArray<KQArray<plat::OnlineStat>> stats;
    // Sized once for the largest possible need, because the groups keep pointers into these lists
    // and a later resize could move them. Two boards with three players need six lists, and a game
    // record makes seven.
    stats.SetSize(mStatRequests.Size() + (mUploadGameInfo ? 1 : 0));
    std::uint32_t statsIdx = 0;
    for (std::uint32_t bb = 0; bb < mLeaderBoardRequests.Size(); ++bb) {
        const std::int32_t board = mLeaderBoardRequests[bb];
        // The usage tracker holds record bytes and no rating, so it takes no part in the ELO
        // calculation even when it was among the boards asked for.
        if (board == kLeaderBoard_UsageTracker) continue;
        KQArray<ELOScore> eloScores;
        for (std::uint32_t ss = 0; ss < mStatRequests.Size(); ++ss) {
            const plat::OnlineStatGroup& group = mStatRequests[ss];
            if (group.dwLeaderBoardID != static_cast<std::uint32_t>(board)) continue;
            for (std::uint32_t kk = 0; kk < group.dwNumStats; ++kk) {
                const plat::OnlineStat& stat = group.pStats[kk];
                if (stat.wID != kLeaderBoardStat_ELOScore) continue;
                ELOScore score;
                score.first = group.xuid;
                // A stat of type NONE means that the player has no rating on this board yet, and
                // the calculation starts from the initial score instead of the meaningless value.
                score.second = stat.type != plat::XONLINE_STAT_NONE ? static_cast<std::uint32_t>(stat.value)
                                                                    : kInitialELOScore;
                eloScores.Add(score);
            }
        }
        if (eloScores.Size() == 0) continue;
        // The calculator is shared by the boards, so what the previous one left must go first. The
        // predicted placings come from the old ratings of this board, the actual ones from the
        // game's scores, which are the same for each board; the adjustments need both.
        mELO.Clear();
        mELO.ComputePredictedPlacings(eloScores);
        mELO.ComputeActualPlacings(mGameScores);
        const KQArray<ELOAdjustment>& eloAdjustments = mELO.GetELOAdjustments();
        KQASSERT_TEXT(eloAdjustments.Size() == eloScores.Size(), "eloAdjustments.Size() == eloScores.Size()");
        for (std::uint32_t aa = 0; aa < eloAdjustments.Size(); ++aa) {
            const ELOAdjustment& adjustment = eloAdjustments.Get(aa);
            for (std::uint32_t ee = 0; ee < eloScores.Size(); ++ee) {
                ELOScore& score = eloScores[ee];
                // Adjustments are matched by user and not by index, so the result does not depend
                // on the order in which the calculator returns them.
                if (!SameUser(score.first, adjustment.first)) continue;
                // The sum relies on unsigned wrap-around to subtract: with a rating of 1500 and an
                // adjustment of -16, the cast gives 4294967280, and the 32-bit sum is 1484.
                const std::uint32_t sum = score.second + static_cast<std::uint32_t>(adjustment.second);
                KQChannelLine(0, "ELO score: ", std::uint64_t{score.first.qwUserID}, " ", score.second, " + ", adjustment.second,
                              " = ", sum);
                score.second = sum;
            }
        }
        for (std::uint32_t ee = 0; ee < eloScores.Size() && statsIdx < stats.Size(); ++ee) {
            BuildStatList(board, stats[statsIdx]);
            KQASSERT_TEXT(2 == stats[statsIdx].Size(), "2 == stats[statsIdx].Size()");
            KQASSERT_TEXT(stats[statsIdx][0].wID == kLeaderBoardStat_ELOScore,
                          "stats[statsIdx][0].wID == kLeaderBoardStat_ELOScore");
            stats[statsIdx][0].value = eloScores[ee].second;
            plat::OnlineStatGroup group{};
            group.xuid = eloScores[ee].first;
            group.dwLeaderBoardID = static_cast<std::uint32_t>(board);
            // The list holds rating and rank, but only the first entry is sent. The rank is read
            // from the service and never written by this code.
            group.dwNumStats = 1;
            group.pStats = &stats[statsIdx][0];
            groups.Add(group);
            ++statsIdx;
        }
    }
    // The record uses the extra list reserved above. The index test also protects that
    // reservation: statsIdx must still name a free list here.
    if (mUploadGameInfo && statsIdx < stats.Size()) {
        KQArray<std::uint8_t> buffer;
        const bool packed = PackGameInfo(mGameInfo, buffer);
#if KQ_BUILD_DEBUG
        if (packed) {
            VokGameInfo testGI;
            // The empty buffer is handled apart, as it has no first element to point at. The debug
            // build reads the packed bytes back to prove that Write and Read of the description
            // agree.
            std::istringstream in(std::string(buffer.Size() ? reinterpret_cast<const char*>(&buffer[0]) : "", buffer.Size()));
            testGI.Read(in);
            KQASSERT_TEXT(testGI.IsSameAs(mGameInfo), "testGI == mGameInfo");
        }
#endif
        // The record goes as the first signed-in, non-guest player's of the game.
        const VokPlayerInfo* owner = nullptr;
        if (IVokNetworkMgr* network = IVokNetworkMgr::Get()) {
            // The last index is inclusive, hence the <= in the loop, and inactive slots are
            // stepped over. The loop ends with the first match, so the lowest qualifying slot owns
            // the record.
            const std::int32_t last = network->GetLastPlayerIndex();
            for (std::int32_t ii = 0; ii <= last && !owner; ++ii) {
                const VokPlayerInfo* player = network->IsPlayerActiveAt(ii) ? network->GetPlayerInfoAt(ii) : nullptr;
                if (player && player->IsLoggedInToLive() && !player->GetOnlineUserInfo().IsOnlineGuest()) owner = player;
            }
        }
        if (packed && owner) {
            BuildStatList(kLeaderBoard_UsageTracker, stats[statsIdx]);
            // Eight bytes go into each stat, rounded up: a record of 20 bytes needs 20 / 8 = 2
            // full stats and one more for the remaining 4 bytes.
            std::uint32_t numStats = buffer.Size() / 8 + (buffer.Size() % 8 != 0 ? 1 : 0);
            KQASSERT_TEXT(numStats <= plat::XONLINE_STAT_MAX_STATS_IN_GROUP,
                          "numStats <= XONLINE_STAT_MAX_STATS_IN_GROUP");
            for (std::uint32_t kk = 0; kk < numStats; ++kk) {
                std::uint8_t bytes[8] = {};
                const std::uint32_t from = kk * 8;
                // The last stat may be only partly filled. With 20 bytes, the third one starts at
                // 16 and copies 4; the other 4 stay zero from the initialiser, so nothing beyond
                // the buffer is read.
                const std::uint32_t count = buffer.Size() - from < 8 ? buffer.Size() - from : 8;
                std::memcpy(bytes, &buffer[from], count);
                std::uint64_t value = 0;
                // Builds the value with the first byte lowest, whatever the byte order of the
                // machine. The bytes 01 02 followed by zeros become 0x0201. A reader of the record
                // must take the bytes out in the same order.
                for (int bb = 7; bb >= 0; --bb) value = (value << 8) | bytes[bb];
                stats[statsIdx][kk].value = value;
            }
            // An empty record still names one stat.
            if (numStats == 0) numStats = 1;
            plat::OnlineStatGroup group{};
            group.xuid = owner->GetOnlineUserInfo().GetOnlineUserId();
            group.dwLeaderBoardID = static_cast<std::uint32_t>(kLeaderBoard_UsageTracker);
            // The list has a full group of slots, but only those that carry bytes are sent.
            group.dwNumStats = numStats;
            group.pStats = &stats[statsIdx][0];
            groups.Add(group);
        } else {
            KQChannelLine(0, "KQXboxOnlineStats::UploadStats - the game record is left out: ",
                          packed ? "no signed-in player holds a slot" : "it is too long");
        }
    }
    // With no group at all, for example when no rating was found and there is no record, the
    // platform is not called and the attempt ends like a failed write.
    plat::OnlineTaskHandle task = nullptr;
    const std::int32_t result =
        groups.Size() == 0 ? plat::kOnline_Error : plat::OnlineStatWrite(groups.Size(), &groups[0], &task);
    KQASSERT_TEXT(result >= 0, "SUCCEEDED(result)");
    if (result < 0) {
        KQChannelLine(0, "Failed to upload stats to live!");
        CloseTask(task);
        ResetUpload();
        return;
    }
    // The request carries the stats: the arrays may go.
    if (IKQXboxOnlineMgr* live = Live())
        live->AddTask(task, kTaskID_StatWrite, false);
    else
        CloseTask(task);
    // The read's groups are finished with, so they are released before the write ends. The scores
    // and board ids stay until ResetUpload, which the end of the write task calls.
    mStatRequests.Clear();
    mStatRequestsStatLists.Clear();
    mStatUploadState = kStatUploadState_Uploading;
}

// Brings the upload back to idle from any point, after success as well as failure. It closes no
// task and sends no message. The record flag is left alone because both ways of starting an upload
// clear it anew.
void KQXboxOnlineStats::ResetUpload() {
    mStatRequests.Clear();
    mStatRequestsStatLists.Clear();
    mLeaderBoardRequests.Clear();
    mGameScores.Clear();
    mStatUploadState = kStatUploadState_Idle;
}

// --- The downloads

void KQXboxOnlineStats::EndDownload(bool rebuilt) {
    // The state is reset before the message goes out, so that a receiver which asks for another
    // download at once is not refused because of this one.
    mStatDownloadState.Reset();
    SendDownloadComplete(rebuilt);
}

void KQXboxOnlineStats::SetRating(UserStatistic& row, std::uint64_t rating) const {
    // The row keeps the full 64-bit rating, while the rank lookup works on its low 32 bits. Rank
    // range 0 stands for no loaded table.
    row.rating = rating;
    row.rankRange = mELO.HasRankRanges() ? static_cast<std::int32_t>(mELO.GetRank(static_cast<std::uint32_t>(rating))) : 0;
}

// Starts one of four downloads; the payloads are the leaderboard id and the kind. A message with
// the wrong sender, payloads or kind is dropped without an answer, while a busy object or a player
// who is not signed in gets a completion message with false. On success the answer comes later,
// from the end of the task.
void KQXboxOnlineStats::DownloadStatsFromOnlineService(KQGameMessage* msg) {
    constexpr const char* kWho = "KQXboxOnlineStats::DownloadStatsFromOnlineService";
    if (!KQMaySend(msg, KQSenderRight::LocalOnly(), kWho) || !KQHasPayloads(msg, {kClassID_KQInt, kClassID_KQInt}, kWho))
        return;
    const std::int32_t id = msg->GetPayloadInt(0);
    const std::int32_t kind = msg->GetPayloadInt(1);
    if (kind != kStatDownload_Top && kind != kStatDownload_AroundUser && kind != kStatDownload_Friends &&
        kind != kStatDownload_LocalUsers) {
        KQASSERT(false);
        KQChannelLine(0, kWho, " - kind ", kind, " is not downloaded");
        return;
    }
    KQASSERT_TEXT(!mStatDownloadState.InProgress(), "! mStatDownloadState.InProgress()");
    // A running read's groups stay untouched until its task ends.
    if (mStatDownloadState.InProgress() || IsStatReadRunning() || mStatUploadState != kStatUploadState_Idle) {
        KQChannelLine(0, kWho, " - refused: a download, an upload or a stat read is running");
        SendDownloadComplete(false);
        return;
    }
    switch (kind) {
        case kStatDownload_Top: StartLeaderEnumerate(nullptr, id); break;
        case kStatDownload_AroundUser:
        case kStatDownload_Friends: {
            // The sender's player index doubles as the local port. These two kinds are centred on
            // one player, so the port must be in range and signed in before its user id is used as
            // pivot or its friends are listed.
            const std::uint8_t port = msg->GetSenderPlayerNdx();
            VokStateMgr* state = VokStateMgr::Get();
            const bool signedIn = port < kNumPorts && state && state->GetLocalPlayerInfo(port).IsLoggedInToLive();
            KQASSERT_TEXT(signedIn, "IVokStateMgr::Get()->GetLocalPlayerInfo(port)->IsLoggedInToLive()");
            if (!signedIn) {
                SendDownloadComplete(false);
                return;
            }
            if (kind == kStatDownload_Friends) {
                StartFriendsEnumerate(port, id);
            } else {
                const plat::XUID pivot = state->GetLocalPlayerInfo(port).GetOnlineUserInfo().GetOnlineUserId();
                StartLeaderEnumerate(&pivot, id);
            }
            break;
        }
        default: DownloadLocalUsersStats(id); break;
    }
}

// Requests one page of the leaderboard. A null pivot gives the page from the first place on;
// otherwise the page is chosen around the pivot user. A failed start resets the state and reports
// false, so the caller has nothing more to do.
void KQXboxOnlineStats::StartLeaderEnumerate(const plat::XUID* pivot, std::int32_t leaderBoardID) {
    KQASSERT_TEXT(!mStatDownloadState.InProgress(), "! mStatDownloadState.InProgress()");
    // Two stats are asked for per user. StatLeaderEnumerate steps through the results in pairs, so
    // a stat added here also changes its buffer size and its indices.
    const std::uint16_t ids[2] = {kLeaderBoardStat_ELOScore, kLeaderBoardStat_Rank};
    plat::OnlineTaskHandle task = nullptr;
    const std::int32_t hr = plat::OnlineStatLeaderEnumerate(pivot, 1, kLeaderPageSize,
                                                            static_cast<std::uint32_t>(leaderBoardID), 2, ids, &task);
    if (hr < 0) {
        KQChannelLine(0, "Could not create a task for XOnlineStatLeaderEnumerate");
        CloseTask(task);
        EndDownload(false);
        return;
    }
    if (IKQXboxOnlineMgr* live = Live()) live->AddTask(task, kTaskID_StatLeaderEnumerate, false);
    mStatDownloadState.state = StatDownloadState::kDownloading;
}

// Turns a finished page into leaderboard rows. The old rows are kept until the results have been
// fetched, so a failure leaves the previous list in place and only reports false.
void KQXboxOnlineStats::StatLeaderEnumerate(plat::OnlineTaskHandle task, std::int32_t status) {
    if (status != XONLINETASK_S_SUCCESS) {
        if (status == XONLINE_E_STAT_USER_NOT_FOUND)
            KQChannelLine(0, "KQXboxOnlineStats::StatLeaderEnumerate failed: XONLINE_E_STAT_USER_NOT_FOUND The user "
                             "specified by the pxuidPagePivot parameter does not exist on the leaderboard specified by "
                             "the dwLeaderboardID parameter ");
        else
            KQChannelLine(0, "KQXboxOnlineStats::StatLeaderEnumerate failed: ", status);
        EndDownload(false);
        return;
    }
    // The buffers are static to keep a whole page off the stack. They are shared between calls,
    // which works because only one download runs at a time and the rows copy what they need before
    // the function returns.
    static std::uint8_t users[kLeaderPageSize * plat::kOnlineLeaderUserSize];
    static plat::OnlineStat stats[2 * kLeaderPageSize];
    std::uint32_t total = 0, returned = 0;
    const std::int32_t result = plat::OnlineStatLeaderEnumerateGetResults(task, kLeaderPageSize, users,
                                                                          2 * kLeaderPageSize, stats, &total, &returned);
    // A pivot user who is not on the board is an ordinary outcome and does not assert, but it
    // still ends the download without new rows.
    KQASSERT_TEXT(result >= 0 || result == XONLINE_E_STAT_USER_NOT_FOUND, "SUCCEEDED(result)");
    if (result < 0) {
        EndDownload(false);
        return;
    }
    mLeaderBoardEntries.Clear();
    for (std::uint32_t ii = 0; ii < returned; ++ii) {
        UserStatistic row;
        const std::uint8_t* record = users + ii * plat::kOnlineLeaderUserSize;
        // A user record is raw bytes: first the XUID, then the gamertag in the rest. It is copied
        // out because a byte buffer promises no alignment for an XUID.
        std::memcpy(&row.xuid, record, sizeof row.xuid);
        // One byte more than the field, zeroed, so the name is terminated even when it fills the
        // field completely.
        char gamertag[plat::kOnlineLeaderUserSize - sizeof(plat::XUID) + 1] = {};
        std::memcpy(gamertag, record + sizeof(plat::XUID), sizeof gamertag - 1);
        row.gamertag.Set(gamertag);
        // User ii owns the stats 2 * ii and 2 * ii + 1: for the fourth user, ii is 3 and the loop
        // visits 6 and 7.
        const std::uint32_t endIdx = 2 * ii + 2;
        KQASSERT_TEXT(endIdx <= 2 * returned, "endIdx <= statCount");
        for (std::uint32_t ss = 2 * ii; ss < endIdx; ++ss) {
            const plat::OnlineStat& stat = stats[ss];
            if (stat.type == plat::XONLINE_STAT_NONE) continue;
            if (stat.wID == kLeaderBoardStat_ELOScore)
                SetRating(row, stat.value);
            else if (stat.wID == kLeaderBoardStat_Rank)
                row.rank = static_cast<std::int32_t>(stat.value & 0xFFFFFFFFu);
            else
                KQASSERT(false);
        }
        mLeaderBoardEntries.Add(row);
    }
    EndDownload(true);
}

// First of two steps of a friends download: the list comes first, the ratings afterwards. The port
// and the board are stored in the state because the message that ends this task brings neither,
// and both are needed for the stat read and for the rows.
void KQXboxOnlineStats::StartFriendsEnumerate(std::uint8_t port, std::int32_t leaderBoardID) {
    KQASSERT_TEXT(!mStatDownloadState.InProgress(), "! mStatDownloadState.InProgress()");
    plat::OnlineTaskHandle task = nullptr;
    const std::int32_t hr = plat::OnlineFriendsEnumerate(port, &task);
    if (hr < 0) {
        KQChannelLine(0, "Could not start friends enumeration.");
        CloseTask(task);
        EndDownload(false);
        return;
    }
    if (IKQXboxOnlineMgr* live = Live()) live->AddTask(task, kTaskID_StatFriendsEnumerate, false);
    mStatDownloadState.state = StatDownloadState::kDownloadingFriends;
    mStatDownloadState.port = port;
    mStatDownloadState.leaderBoardID = leaderBoardID;
}

// Second step of a friends download: builds one stat request for the requester and one for each
// friend, and starts the read. The names are cached by user id, since the stat results carry only
// XUIDs and FillEntriesFromStatRead needs names for its rows.
void KQXboxOnlineStats::FriendsEnumerate(plat::OnlineTaskHandle task, std::int32_t status) {
    KQASSERT_TEXT(mStatDownloadState.gamerTagCache.Begin() == mStatDownloadState.gamerTagCache.End(),
                  "mStatDownloadState.gamerTagCache.IsEmpty()");
    // The list has arrived when the task ends without a failure.
    if (status < 0) {
        KQChannelLine(0, "KQXboxOnlineStats::FriendsEnumerate failed: ", status);
        EndDownload(false);
        return;
    }
    std::vector<plat::OnlineFriend> friends;
    const std::uint8_t port = mStatDownloadState.port;
    const VokPlayerInfo* requester = port < kNumPorts ? &VokStateMgr::Get()->GetLocalPlayerInfo(port) : nullptr;
    if (plat::OnlineFriendsGetResults(task, friends) < 0 || friends.size() > kMaxFriends || !requester) {
        KQChannelLine(0, "KQXboxOnlineStats::FriendsEnumerate failed: the friends list does not read");
        EndDownload(false);
        return;
    }
    mStatDownloadState.gamerTagCache.Clear();
    KQArray<StatUserRequest> requests;
    StatUserRequest self;
    self.first = requester->GetOnlineUserInfo().GetOnlineUserId();
    self.second = mStatDownloadState.leaderBoardID;
    // The requester is added to the requests but not to the name cache; the row later takes the
    // name from the local player's own record.
    requests.Add(self);
    for (const plat::OnlineFriend& entry : friends) {
        // A friend listed twice is asked for once.
        if (mStatDownloadState.gamerTagCache.Find(entry.xuid.qwUserID) != mStatDownloadState.gamerTagCache.End()) continue;
        StatUserRequest request;
        request.first = entry.xuid;
        request.second = mStatDownloadState.leaderBoardID;
        requests.Add(request);
        char gamertag[sizeof entry.gamertag + 1] = {};
        std::memcpy(gamertag, entry.gamertag, sizeof entry.gamertag);
        KQUnicodeString wide;
        wide.Set(gamertag);
        mStatDownloadState.gamerTagCache.Insert(entry.xuid.qwUserID, wide);
    }
    // The state moves on to downloading only after the read has started. Until then it still says
    // that friends are being fetched, and a failure here resets it together with the rest of the
    // download.
    if (!StartStatRead(requests)) {
        EndDownload(false);
        return;
    }
    mStatDownloadState.state = StatDownloadState::kDownloading;
}

// Asks for the ratings of the signed-in, non-guest players on this console, at most one request
// per port. No requesting port is stored, as these rows belong to several players;
// FillEntriesFromStatRead therefore leaves their names and relation flags unset. With nobody
// signed in the download ends with false.
void KQXboxOnlineStats::DownloadLocalUsersStats(std::int32_t leaderBoardID) {
    KQASSERT_TEXT(!mStatDownloadState.InProgress(), "! mStatDownloadState.InProgress()");
    KQArray<StatUserRequest> requests;
    for (std::uint32_t port = 0; port < kNumPorts; ++port) {
        const VokPlayerInfo* player = SignedInPlayer(port);
        if (!player) continue;
        StatUserRequest request;
        request.first = player->GetOnlineUserInfo().GetOnlineUserId();
        request.second = leaderBoardID;
        requests.Add(request);
    }
    if (requests.Size() == 0 || !StartStatRead(requests)) {
        EndDownload(false);
        return;
    }
    mStatDownloadState.state = StatDownloadState::kDownloading;
    mStatDownloadState.leaderBoardID = leaderBoardID;
}

// Last step of the friends and local-player downloads: makes a row of each group that has a value,
// in the order of the requests, so the rows are not sorted by rank. Where the title-wide board was
// read, it also updates the local players' ranks.
void KQXboxOnlineStats::FillEntriesFromStatRead() {
    KQASSERT_TEXT(StatDownloadState::kDownloading == mStatDownloadState.state,
                  "StatDownloadState::kDownloading == mStatDownloadState.state");
    mLeaderBoardEntries.Clear();
    VokStateMgr* state = VokStateMgr::Get();
    const std::uint8_t port = mStatDownloadState.port;
    for (std::uint32_t ii = 0; ii < mStatRequests.Size(); ++ii) {
        const plat::OnlineStatGroup& group = mStatRequests[ii];
        KQASSERT_TEXT(mStatDownloadState.leaderBoardID == static_cast<std::int32_t>(group.dwLeaderBoardID),
                      "mStatDownloadState.leaderBoardID == static_cast<LeaderBoardID>(mStatRequests[ii].dwLeaderBoardID)");
        UserStatistic row;
        row.xuid = group.xuid;
        // A stored port marks a friends download. Its requests were the requester and the friends,
        // so a user who is not the requester must be a friend and is looked up in the name cache.
        if (port != StatDownloadState::kNoPort && port < kNumPorts && state) {
            const KQXbOnlineUserInfo& local = state->GetLocalPlayerInfo(port).GetOnlineUserInfo();
            if (SameUser(local.GetOnlineUserId(), row.xuid)) {
                row.gamertag = local.GetGamertag();
                row.isRequester = true;
            } else {
                KQUnicodeString gamertag;
                const bool cached = mStatDownloadState.gamerTagCache.Lookup(row.xuid.qwUserID, gamertag);
                KQASSERT_TEXT(cached, "NULL != mStatDownloadState.gamerTagCache.Find(userStatistic.xuid.qwUserID)");
                row.gamertag = gamertag;
                row.isFriend = true;
            }
        }
        bool hasValue = false;
        for (std::uint32_t jj = 0; jj < group.dwNumStats; ++jj) {
            const plat::OnlineStat& stat = group.pStats[jj];
            if (stat.type == plat::XONLINE_STAT_NONE) continue;
            if (stat.wID == kLeaderBoardStat_ELOScore) {
                KQASSERT_TEXT(plat::XONLINE_STAT_LONGLONG == stat.type,
                              "XONLINE_STAT_LONGLONG == mStatRequests[ii].pStats[jj].type");
                SetRating(row, stat.value);
                hasValue = true;
            } else if (stat.wID == kLeaderBoardStat_Rank) {
                KQASSERT_TEXT(plat::XONLINE_STAT_LONG == stat.type, "XONLINE_STAT_LONG == mStatRequests[ii].pStats[jj].type");
                row.rank = static_cast<std::int32_t>(stat.value & 0xFFFFFFFFu);
                hasValue = true;
            } else {
                KQASSERT(false);
            }
        }
        // A user without any value has no place on this board and gets no row, so the list can be
        // shorter than the requests, or empty in a successful download.
        if (!hasValue) continue;
        mLeaderBoardEntries.Add(row);
        // The ratings of the title-wide board set the local players' ranks.
        if (group.dwLeaderBoardID != static_cast<std::uint32_t>(kLeaderBoard_UniversalELO) || !state) continue;
        // The user is looked for on all ports, so a friends download refreshes the rank of the
        // requester, and of a friend who is signed in on the same console.
        for (std::uint32_t pp = 0; pp < kNumPorts; ++pp) {
            VokPlayerInfo& player = state->GetLocalPlayerInfo(pp);
            if (player.IsLoggedInToLive() && SameUser(player.GetOnlineUserInfo().GetOnlineUserId(), row.xuid))
                player.GetOnlineUserInfo().SetRank(static_cast<std::uint8_t>(row.rankRange));
        }
    }
    // The arrays are emptied before the completion message is sent, because a receiver may start
    // the next read at once and StartStatRead expects to find them empty.
    mStatRequests.Clear();
    mStatRequestsStatLists.Clear();
    EndDownload(true);
}
