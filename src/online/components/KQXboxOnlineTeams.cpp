/*
 * Keeps cached Live teams, one slot per local port plus one for an arbitrary team, and runs the
 * online tasks that fetch, create, change and delete them. A public call starts a task and records
 * what its answer will need in a state machine or a pending field. OnStatusUpdate later passes the
 * finished task to the matching Complete method, which updates the cache and usually posts a
 * completion message. Fetches wait in a list that Update serves from its end, so whatever must run
 * last is pushed first. Creating a team and changing a motto share one state machine and therefore
 * exclude each other.
 */
#include "online/components/KQXboxOnlineTeams.h"

#include <cstdio>
#include <cstdlib>

#include "core/console/KQConsole.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/math/KQRandom.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "netgame/IKQXboxOnlineMgr.h"
#include "online/components/IKQXboxMessageMgr.h"
#include "online/messages/KQXboxMessage.h"
#include "online/tasks/KQXbOnlineTask.h"
#include "online/tasks/KQXbOnlineTaskIDs.h"
#include "platform/online/LiveWire.h"
#include "platform/online/OnlineMessages.h"
#include "platform/online/OnlineTeams.h"
#include "state/player/KQXbOnlineUserInfo.h"
#include "state/statemgr/VokStateMgr.h"

namespace {

// A get request's completion message when it has none.
constexpr std::uint16_t kMsgID_Illegal = 0;

IKQXboxOnlineMgr* Live() { return IKQXboxOnlineMgr::Get(); }

// Without a clock the time reads 0. That still satisfies a mNextContinuousUpdate of 0, so the
// first refresh of a continuous update goes out even then.
float Now() {
    const KQClockMgr* clock = KQClockMgr::Get();
    return clock ? clock->GetCurrentTime() : 0.0f;
}

// The receiver gets the small code from ResultCode, not the raw status. Passing kMsgID_Illegal is
// an error here, which is why the get requests test their completion id before calling: a request
// that is only one step of a chain has no message of its own.
void PostCompletion(std::uint16_t msgID, std::int32_t result) {
    KQASSERT_TEXT(kMsgID_Illegal != msgID, "kMsgID_Illegal != msgID");
    if (msgID == kMsgID_Illegal) return;
    const int code = KQXboxOnlineTeams::ResultCode(result);
    KQSendMessage(msgID, KQMessageRoute::SendLocal(), [&](KQGameMessage* msg) { msg->AddPayload(code); });
}

// A task that did not start: its handle (if the call left one) closed.
void CloseFailed(plat::OnlineTaskHandle task) {
    if (task) plat::OnlineTaskClose(task);
}

// Hands a started task over under the id that OnStatusUpdate switches on when the task reports
// back. With no online manager nobody would own the handle, so it is closed here instead of
// leaking.
void AddTask(plat::OnlineTaskHandle task, std::uint16_t id) {
    if (IKQXboxOnlineMgr* live = Live())
        live->AddTask(task, id, false);
    else
        plat::OnlineTaskClose(task);
}

// Counterpart of AddTask. The handle must not be used after this call, so it has to follow the
// reading of the task's results.
void RemoveTask(plat::OnlineTaskHandle task) {
    if (IKQXboxOnlineMgr* live = Live())
        live->RemoveTask(task);
    else
        plat::OnlineTaskClose(task);
}

plat::FileTime SystemTime() {
    plat::FileTime now{};
    plat::OnlineGetSystemTimeAsFileTime(&now);
    return now;
}

// A function-local static, so the reference that the const GetTeam returns for a bad index stays
// valid after the call.
const KQXboxTeam& InvalidTeam() {
    static const KQXboxTeam kInvalid;
    return kInvalid;
}

}  // namespace

// Turns a service status into the code a completion message carries. Zero and above become 0, six
// particular failures get -1 to -6, and the others share -7. The switch works on the unsigned form
// because these constants have the top bit set: a status of 0x8015210B is negative as an int32, is
// cast back to unsigned, matches its case and gives -6.
std::int32_t KQXboxOnlineTeams::ResultCode(std::int32_t result) {
    if (result >= 0) return 0;
    switch (static_cast<std::uint32_t>(result)) {
        case 0x8015210Du: return -1;
        case 0x80157102u: return -2;
        case 0x8015210Fu: return -3;
        case 0x8015210Au: return -4;
        case 0x80152003u: return -5;
        case 0x8015210Bu: return -6;
        default: return -7;
    }
}

// A recruit message still held for a running recruitment is freed here; deleting a null pointer
// does nothing. The status handler must be taken off the bus as well, because the bus would
// otherwise keep calling into a destroyed object.
KQXboxOnlineTeams::~KQXboxOnlineTeams() {
    delete mRecruitMessage;
    if (mHandlersRegistered)
        if (IKQGameMessageMgr* bus = IKQGameMessageMgr::Get()) bus->UnregisterProcessor(kMsgID_XboxOnlineStatusUpdate, this);
}

std::int32_t KQXboxOnlineTeams::RegisterMessageHandlers() {
    // A repeated call returns early, so the status handler is not registered twice and each
    // finished task is handled once.
    if (mHandlersRegistered) return 0;
    KQGameMessageHandler<KQXboxOnlineTeams>::Register(this, kMsgID_XboxOnlineStatusUpdate,
                                                      &KQXboxOnlineTeams::OnStatusUpdate);
    mHandlersRegistered = true;
    return 0;
}

bool KQXboxOnlineTeams::IsSignedIn(std::uint8_t port) const {
    VokStateMgr* state = VokStateMgr::Get();
    // The port is tested before it is used as a player index, so an out-of-range port simply
    // counts as not signed in.
    return port < kMaxSplitScreenViews && state && state->GetLocalPlayerInfo(port).IsLoggedInToLive();
}

// Gives a zeroed id when there is no state manager or the port is out of range. Callers that pass
// the result to the service therefore depend on the port having been checked first.
plat::XUID KQXboxOnlineTeams::UserXUID(std::uint8_t port) const {
    VokStateMgr* state = VokStateMgr::Get();
    if (!state || port >= kMaxSplitScreenViews) return plat::XUID{};
    return state->GetLocalPlayerInfo(port).GetOnlineUserInfo().GetOnlineUserId();
}

// --- The cached teams

const KQXboxTeam& KQXboxOnlineTeams::GetTeam(std::uint8_t index) const {
    // The read-only form answers a bad index with the shared invalid team, so a caller can test
    // IsValid on the result without checking the index itself.
    KQASSERT_TEXT(index <= kArbitraryTeamCacheIdx, "port <= kArbitraryTeamCacheIdx");
    return index < kNumCachedTeams ? mTeams[index] : InvalidTeam();
}

KQXboxTeam& KQXboxOnlineTeams::GetTeam(std::uint8_t index) {
    KQASSERT_TEXT(index <= kArbitraryTeamCacheIdx, "port <= kArbitraryTeamCacheIdx");
    // The writable form cannot hand out the shared invalid team, since a write would change it for
    // everyone. A bad index is redirected to the arbitrary-team slot, so writing through it alters
    // that slot's contents.
    return mTeams[index < kNumCachedTeams ? index : kArbitraryTeamCacheIdx];
}

const KQXboxTeam& KQXboxOnlineTeams::GetArbitraryTeam() const {
    KQASSERT_TEXT(IsTeamCacheValid(kArbitraryTeamCacheIdx), "IsTeamCacheValid( kArbitraryTeamCacheIdx )");
    return mTeams[kArbitraryTeamCacheIdx];
}

bool KQXboxOnlineTeams::IsATeamMember(std::uint8_t port) const {
    KQASSERT_TEXT(port < kMaxSplitScreenViews, "port < kMaxSplitScreenViews");
    return port < kMaxSplitScreenViews && mTeams[port].IsValid();
}

bool KQXboxOnlineTeams::IsTeamMember(std::uint32_t port, const plat::XUID& user) const {
    if (port >= kMaxSplitScreenViews) return false;
    const KQXboxTeam& team = mTeams[port];
    // The valid flag is tested before the member list because a deleted or departed team is merely
    // marked invalid; its old data can still be in the slot.
    return team.IsValid() && team.FindMember(user) != nullptr;
}

bool KQXboxOnlineTeams::LocalPlayerIsGeneral(std::uint8_t port) const {
    KQASSERT_TEXT(IsSignedIn(port), "IVokStateMgr::Get()->GetLocalPlayerInfo( port )->IsLoggedInToLive()");
    KQASSERT_TEXT(port < kMaxSplitScreenViews && mTeams[port].IsValid(), "IsATeamMember( port )");
    // The answer comes from the cached team, not from the service, so it is as recent as the last
    // fetch or local change. The bounds test is repeated in the return because it guards the array
    // index.
    return port < kMaxSplitScreenViews && mTeams[port].IsGeneral(UserXUID(port));
}

bool KQXboxOnlineTeams::LocalPlayerIsCaptain(std::uint8_t port) const {
    KQASSERT_TEXT(IsSignedIn(port), "IVokStateMgr::Get()->GetLocalPlayerInfo( port )->IsLoggedInToLive()");
    KQASSERT_TEXT(port < kMaxSplitScreenViews && mTeams[port].IsValid(), "IsATeamMember( port )");
    return port < kMaxSplitScreenViews && mTeams[port].IsCaptain(UserXUID(port));
}

bool KQXboxOnlineTeams::LocalPlayerIsOfficer(std::uint8_t port) const {
    return LocalPlayerIsGeneral(port) || LocalPlayerIsCaptain(port);
}

// The lowest signed-in port with a valid team wins. The pointer leads into the cache itself, so
// what it shows changes when a later task refreshes or invalidates that slot; copy the team to
// keep a snapshot.
const KQXboxTeam* KQXboxOnlineTeams::FindLocalTeam() const {
    for (std::uint8_t port = 0; port < kMaxSplitScreenViews; ++port)
        if (IsSignedIn(port) && mTeams[port].IsValid()) return &mTeams[port];
    return nullptr;
}

bool KQXboxOnlineTeams::GetTeamXUID(std::uint8_t port, plat::XUID& out) const {
    KQASSERT_TEXT(IsTeamCacheValid(port), "IsTeamCacheValid( port )");
    // On failure the output id is left as the caller had it, so the return value has to be checked
    // before the id is used.
    if (!IsTeamCacheValid(port)) return false;
    out = mTeams[port].GetTeamXUID();
    return true;
}

// --- Get requests

void KQXboxOnlineTeams::PushRequest(std::uint32_t type, std::uint8_t port, std::uint8_t cacheSlot,
                                    const plat::XUID& team, std::uint16_t completion) {
    // Adding to the end makes this the next request to be started, because Update takes the last
    // element. A chain of requests is therefore pushed in the reverse of the order in which it
    // should run. A zero team id makes a team-info request look the team up through the port's
    // user.
    GetStateMachine::Request request;
    request.type = type;
    request.port = port;
    request.cacheSlot = cacheSlot;
    request.teamXUID = team;
    request.completionMessage = completion;
    mGetStateMachine.pendingRequests.Add(request);
}

bool KQXboxOnlineTeams::QueryTeamMembershipStatus(const KQArray<std::uint8_t>& ports) {
    // Asks for the team of each given port. An empty list returns false and queues nothing, so in
    // that case no completion message should be waited for.
    KQASSERT_TEXT(GetStateMachine::kIdle == mGetStateMachine.state, "GetStateMachine::kIdle == mGetStateMachine.state");
    KQASSERT_TEXT(mGetStateMachine.pendingRequests.Size() == 0, "mGetStateMachine.pendingRequests.IsEmpty()");
    if (ports.Size() == 0) return false;
    for (std::uint32_t ii = 0; ii < ports.Size(); ++ii) {
        const std::uint8_t port = ports[ii];
        if (port >= kMaxSplitScreenViews) continue;
        // The completion goes on the first port pushed, since that one is served last. With ports
        // {0, 2}, port 2 is looked up first without a message, then port 0 is looked up and posts
        // kMsgID_QueryTeamMembershipStatusComplete, by which time both slots have been handled.
        PushRequest(GetStateMachine::kTeamInfo, port, port, plat::XUID{},
                    ii == 0 ? static_cast<std::uint16_t>(kMsgID_QueryTeamMembershipStatusComplete) : kMsgID_Illegal);
    }
    return true;
}

bool KQXboxOnlineTeams::RequestArbitraryTeam(std::uint8_t port, const plat::XUID& team) {
    KQASSERT_TEXT(IsSignedIn(port), "IVokStateMgr::Get()->GetLocalPlayerInfo( port )->IsLoggedInToLive()");
    // The member request is pushed first so that it runs second. It needs the team id that the
    // team-info request stores in the arbitrary slot, which is also why it carries no id itself.
    // Swapping the two lines would list the members of whatever team the slot held before. The one
    // completion message follows the member list.
    PushRequest(GetStateMachine::kTeamMembers, port, kArbitraryTeamCacheIdx, plat::XUID{}, kMsgID_GetArbitraryTeamComplete);
    PushRequest(GetStateMachine::kTeamInfo, port, kArbitraryTeamCacheIdx, team, kMsgID_Illegal);
    return true;
}

bool KQXboxOnlineTeams::StartContinuousUpdate(std::uint8_t port) {
    KQASSERT_TEXT(!mContinuousUpdate, "! mContinuousUpdate");
    KQASSERT_TEXT(kMaxSplitScreenViews == mContinuousUpdatePort, "kMaxSplitScreenViews == mContinuousUpdatePort");
    mContinuousUpdate = true;
    mContinuousUpdatePort = port;
    // Zero makes the next Update due at once, so the caller does not wait a full interval for the
    // first member list.
    mNextContinuousUpdate = 0.0f;
    return true;
}

void KQXboxOnlineTeams::StopContinuousUpdate() {
    KQASSERT_TEXT(mContinuousUpdate, "mContinuousUpdate");
    KQASSERT_TEXT(kMaxSplitScreenViews != mContinuousUpdatePort, "kMaxSplitScreenViews != mContinuousUpdatePort");
    mContinuousUpdate = false;
    // kMaxSplitScreenViews is the value for no port; StartContinuousUpdate asserts that it finds
    // it here, and Update refuses to refresh while it is set.
    mContinuousUpdatePort = kMaxSplitScreenViews;
    mNextContinuousUpdate = 0.0f;
}

// Does two separate things: it queues the periodic member refresh when one is due, then starts at
// most one waiting request. The refresh is queued first, so with nothing else running it can start
// within the same call.
void KQXboxOnlineTeams::Update() {
    if (mContinuousUpdate && mContinuousUpdatePort < kMaxSplitScreenViews) {
        const float now = Now();
        if (now >= mNextContinuousUpdate) {
            // The next time is counted from now and not from the previous due time, so a long
            // pause leads to one refresh instead of a burst of overdue ones.
            mNextContinuousUpdate = now + kContinuousUpdateSeconds;
            PushRequest(GetStateMachine::kTeamMembers, mContinuousUpdatePort, mContinuousUpdatePort, plat::XUID{},
                        kMsgID_GetTeamMembersComplete);
        }
    }
    // One fetch runs at a time. The state leaves kIdle when a task has been started and returns to
    // it in that task's Complete method.
    if (mGetStateMachine.state != GetStateMachine::kIdle || mGetStateMachine.pendingRequests.Size() == 0) return;
    const GetStateMachine::Request& next = mGetStateMachine.pendingRequests[mGetStateMachine.pendingRequests.Size() - 1];
    if (next.type == GetStateMachine::kTeamInfo)
        StartTeamInfo();
    else if (next.type == GetStateMachine::kTeamMembers)
        StartTeamMembers();
    else {
        KQASSERT_TEXT(false, "false");
        // A request of unknown type is dropped, because it would otherwise sit at the end of the
        // list and block those before it.
        mGetStateMachine.pendingRequests.RemoveAt(mGetStateMachine.pendingRequests.Size() - 1);
    }
}

bool KQXboxOnlineTeams::StartTeamInfo() {
    KQASSERT_TEXT(GetStateMachine::kIdle == mGetStateMachine.state, "GetStateMachine::kIdle == mGetStateMachine.state");
    // Taken as a copy, not a reference, so it stays usable whatever later happens to the list. The
    // request itself remains in the list while its task runs, because TeamInfoComplete reads it
    // again; OnStatusUpdate removes it.
    const GetStateMachine::Request request = mGetStateMachine.pendingRequests[mGetStateMachine.pendingRequests.Size() - 1];
    KQASSERT_TEXT(GetStateMachine::kTeamInfo == request.type, "GetStateMachine::kTeamInfo == requestDetails.type");
    KQASSERT_TEXT(IsSignedIn(request.port),
                  "IVokStateMgr::Get()->GetLocalPlayerInfo( requestDetails.port )->IsLoggedInToLive()");
    plat::OnlineTaskHandle task = nullptr;
    std::int32_t result = 0;
    // A given id asks for that team directly, as RequestArbitraryTeam needs. A zero id asks for
    // the team the port's own user belongs to, which is how a membership query works before any
    // team id is known.
    if (request.teamXUID.qwUserID != 0)
        result = plat::OnlineTeamEnumerate(request.port, 1, &request.teamXUID, &task);
    else
        result = plat::OnlineTeamEnumerateByUserXUID(request.port, UserXUID(request.port), &task);
    if (result < 0) {
        CloseFailed(task);
        return false;
    }
    AddTask(task, kTaskID_TeamInfo);
    mGetStateMachine.state = GetStateMachine::kRunning;
    return true;
}

void KQXboxOnlineTeams::TeamInfoComplete(plat::OnlineTaskHandle task, std::int32_t status) {
    KQASSERT_TEXT(GetStateMachine::kRunning == mGetStateMachine.state, "GetStateMachine::kRunning == mGetStateMachine.state");
    if (mGetStateMachine.pendingRequests.Size() == 0) {
        mGetStateMachine.state = GetStateMachine::kIdle;
        return;
    }
    const GetStateMachine::Request request = mGetStateMachine.pendingRequests[mGetStateMachine.pendingRequests.Size() - 1];
    KQASSERT_TEXT(GetStateMachine::kTeamInfo == request.type, "GetStateMachine::kTeamInfo == currentRequest.type");
    // Shared exit for the failing and the successful paths. The state goes back to idle before the
    // message is posted, so a receiver finds the machine free, and a request without a completion
    // id ends silently.
    const auto post = [&](std::int32_t result) {
        mGetStateMachine.state = GetStateMachine::kIdle;
        if (request.completionMessage != kMsgID_Illegal) PostCompletion(request.completionMessage, result);
    };
    plat::XUID teams[plat::kLiveMaxTeamIDs] = {};
    std::uint32_t teamCount = 0;
    // The results are read only from a task that succeeded. Otherwise its status becomes the
    // result, so one test below covers both a failed task and a failed read.
    std::int32_t result = status < 0 ? status : plat::OnlineTeamEnumerateGetResults(task, plat::kLiveMaxTeamIDs, teams, &teamCount);
    if (result < 0) {
        KQChannelLine(0, "Failed to enumerate teams");
        return post(result);
    }
    KQASSERT_TEXT(teamCount <= 1, "teamCount <= 1");
    KQXboxTeam& cached = mTeams[request.cacheSlot < kNumCachedTeams ? request.cacheSlot : kArbitraryTeamCacheIdx];
    if (teamCount == 0) {
        // No team is a valid answer and not an error: the slot is emptied and the completion still
        // reports success, so the receiver has to look at the cached team to tell the two cases
        // apart.
        cached.Clear();
    } else {
        XOnlineTeam record{};
        result = plat::OnlineTeamGetDetails(task, teams[0], &record);
        if (result < 0) {
            KQChannelLine(0, "Failed to get team details");
            return post(result);
        }
        // The assignment replaces the whole slot, so the valid flag and the local member id have
        // to be set after it. Done before, they would be overwritten.
        cached = KQXboxTeam(record);
        cached.SetValid(true);
        // Only the slots that belong to a port have a local member. A team fetched into the
        // arbitrary slot may be someone else's, and its tag must not end up on the local user.
        if (request.cacheSlot < kMaxSplitScreenViews) {
            KQASSERT_TEXT(request.port == request.cacheSlot, "currentRequest.port == currentRequest.cacheSlot");
            cached.SetLocalMemberXUID(UserXUID(request.port));
            if (VokStateMgr* state = VokStateMgr::Get())
                state->GetLocalPlayerInfo(request.port).GetOnlineUserInfo().SetTeamTag(cached.GetTag());
        }
    }
    post(result);
}

// Unlike the team-info fetch, this one takes its team id from the cache slot and not from the
// request, so the slot has to hold a valid team first.
bool KQXboxOnlineTeams::StartTeamMembers() {
    KQASSERT_TEXT(GetStateMachine::kIdle == mGetStateMachine.state, "GetStateMachine::kIdle == mGetStateMachine.state");
    const GetStateMachine::Request request = mGetStateMachine.pendingRequests[mGetStateMachine.pendingRequests.Size() - 1];
    KQASSERT_TEXT(IsSignedIn(request.port),
                  "IVokStateMgr::Get()->GetLocalPlayerInfo( requestDetails.port )->IsLoggedInToLive()");
    // With no valid team there is no id to list members for. The whole list of waiting requests is
    // dropped, not just this one.
    if (!IsTeamCacheValid(request.cacheSlot)) {
        mGetStateMachine.pendingRequests.RemoveAll();
        return false;
    }
    const plat::XUID team = mTeams[request.cacheSlot].GetTeamXUID();
    plat::OnlineTaskHandle task = nullptr;
    const std::int32_t result =
        plat::OnlineTeamMembersEnumerate(request.port, team, plat::XONLINE_TEAM_MEMBERS_RECRUITS, &task);
    if (result < 0) {
        CloseFailed(task);
        KQChannelLine(0, "Failed to get team members:", result);
        return false;
    }
    AddTask(task, kTaskID_TeamMembers);
    mGetStateMachine.state = GetStateMachine::kRunning;
    return true;
}

void KQXboxOnlineTeams::TeamMemberEnumerationComplete(plat::OnlineTaskHandle task, std::int32_t status) {
    KQASSERT_TEXT(GetStateMachine::kRunning == mGetStateMachine.state, "GetStateMachine::kRunning == mGetStateMachine.state");
    KQASSERT_TEXT(mGetStateMachine.pendingRequests.Size() >= 1, "mGetStateMachine.pendingRequests.size() >= 1");
    if (mGetStateMachine.pendingRequests.Size() == 0) {
        mGetStateMachine.state = GetStateMachine::kIdle;
        return;
    }
    const GetStateMachine::Request request = mGetStateMachine.pendingRequests[mGetStateMachine.pendingRequests.Size() - 1];
    KQASSERT_TEXT(GetStateMachine::kTeamMembers == request.type, "GetStateMachine::kTeamMembers == currentRequest.type");
    const auto post = [&](std::int32_t result) {
        mGetStateMachine.state = GetStateMachine::kIdle;
        if (request.completionMessage != kMsgID_Illegal) PostCompletion(request.completionMessage, result);
    };
    if (status < 0) {
        KQASSERT_TEXT(kMsgID_Illegal != request.completionMessage, "kMsgID_Illegal != currentRequest.completionMessage");
        KQChannelLine(0, "KQXboxOnlineTeams::TeamMemberEnumerationComplete failed: ", status);
        return post(status);
    }
    // The arrays are sized for the largest team the platform allows and that same limit is passed
    // to the call, so the count it returns stays within them.
    plat::XUID members[plat::kLiveMaxTeamMembers] = {};
    std::uint32_t count = 0;
    std::int32_t result = plat::OnlineTeamMembersEnumerateGetResults(task, plat::kLiveMaxTeamMembers, members, &count);
    if (result < 0) {
        KQASSERT_TEXT(kMsgID_Illegal != request.completionMessage, "kMsgID_Illegal != currentRequest.completionMessage");
        KQChannelLine(0, "KQXboxOnlineTeams::TeamMemberEnumerationComplete XOnlineTeamMembersEnumerateGetResults failed: ",
                      result);
        return post(result);
    }
    KQXboxTeam& cached = mTeams[request.cacheSlot < kNumCachedTeams ? request.cacheSlot : kArbitraryTeamCacheIdx];
    // The fetched list replaces the old one, since adding to it would repeat members on each
    // refresh. It is cleared only after the ids have been read, so a failed fetch leaves the
    // previous list in place.
    cached.ClearMembers();
    for (std::uint32_t ii = 0; ii < count; ++ii) {
        XOnlineTeamMember record{};
        result = plat::OnlineTeamMemberGetDetails(task, members[ii], &record);
        KQASSERT_TEXT(IsSameXboxUser(members[ii], record.xuidTeamMember) || result < 0,
                      "XOnlineAreUsersIdentical( &teamMembers[ii], &memberInfo.xuidTeamMember )");
        cached.AddMember(KQXboxTeamMember(record));
    }
    post(result);
}

// --- Creation and the motto

bool KQXboxOnlineTeams::CreateTeam(std::uint8_t port, const KQUnicodeString& name, const KQUnicodeString& tag,
                                   const KQUnicodeString& motto) {
    // First of two steps: the service checks the tag, and the team is created in TagVerifyComplete
    // once the check has passed. A return of true means the check was started; the outcome arrives
    // as kMsgID_CreateTeamComplete. A return of false posts nothing.
    KQASSERT_TEXT(IsSignedIn(port), "IVokStateMgr::Get()->GetLocalPlayerInfo( port )->IsLoggedInToLive()");
    KQASSERT_TEXT(CreationStateMachine::kIdle == mCreationStateMachine.state,
                  "CreationStateMachine::kIdle == mCreationStateMachine.state");
    if (mCreationStateMachine.state != CreationStateMachine::kIdle) return false;
    const char16_t* texts[1] = {tag.CStr()};
    plat::OnlineTaskHandle task = nullptr;
    const std::int32_t result = plat::OnlineStringVerify(port, 1, texts, KQXboxMessage::kLanguage, &task);
    if (result < 0) {
        CloseFailed(task);
        KQChannelLine(0, "Failed to verify tag");
        return false;
    }
    AddTask(task, kTaskID_TeamTagCheck);
    // The name, tag and motto are kept here because the creation call is made later from a status
    // update, when the caller's arguments are gone.
    mCreationStateMachine.port = port;
    mCreationStateMachine.team.Clear();
    mCreationStateMachine.team.SetName(name);
    mCreationStateMachine.team.SetTag(tag);
    mCreationStateMachine.team.SetMotto(motto);
    mCreationStateMachine.state = CreationStateMachine::kVerifyingTag;
    return true;
}

// The port and the state are what mark the machine as free. The stored team is left alone, as
// CreateTeam clears it before filling it again.
void KQXboxOnlineTeams::ResetCreation() {
    mCreationStateMachine.port = kMaxSplitScreenViews;
    mCreationStateMachine.state = CreationStateMachine::kIdle;
}

void KQXboxOnlineTeams::TagVerifyComplete(plat::OnlineTaskHandle task, std::int32_t status) {
    KQASSERT_TEXT(CreationStateMachine::kVerifyingTag == mCreationStateMachine.state,
                  "CreationStateMachine::kVerifyingTag == mCreationStateMachine.state");
    KQASSERT_TEXT(kMaxSplitScreenViews != mCreationStateMachine.port, "kMaxSplitScreenViews != mCreationStateMachine.port");
    if (mCreationStateMachine.state != CreationStateMachine::kVerifyingTag) return;
    if (status < 0) {
        KQChannelLine(0, "Team tag '", mCreationStateMachine.team.GetTag(), "' failed xbox verification");
        ResetCreation();
        return PostCompletion(kMsgID_CreateTeamComplete, status);
    }
    std::int32_t verdict = 0;
    std::int32_t result = plat::OnlineStringVerifyGetResults(task, 1, &verdict);
    // The check can fail in two ways: the call itself fails, or it works and the verdict on the
    // tag is negative. Copying the verdict into the result sends both down the same path, so a
    // refused tag reaches the receiver as a ResultCode of its verdict.
    if (result >= 0 && verdict < 0) result = verdict;
    if (result < 0) {
        KQChannelLine(0, "Team tag '", mCreationStateMachine.team.GetTag(), "' failed xbox verification");
        ResetCreation();
        return PostCompletion(kMsgID_CreateTeamComplete, result);
    }
    XOnlineTeamProperties properties{};
    mCreationStateMachine.team.FillProperties(properties);
    XOnlineTeamMemberProperties creator{};
    // The creation gets a handle of its own. The finished check task still belongs to
    // OnStatusUpdate, which removes it after this method returns, so a failed start closes only
    // this new handle.
    plat::OnlineTaskHandle create = nullptr;
    result = plat::OnlineTeamCreate(mCreationStateMachine.port, plat::kLiveMaxTeamMembers, properties, creator, &create);
    if (result < 0) {
        CloseFailed(create);
        KQChannelLine(0, "Failed to create team");
        ResetCreation();
        return PostCompletion(kMsgID_CreateTeamComplete, result);
    }
    AddTask(create, kTaskID_TeamCreate);
    mCreationStateMachine.state = CreationStateMachine::kCreatingTeam;
}

void KQXboxOnlineTeams::CreateComplete(plat::OnlineTaskHandle task, std::int32_t status) {
    KQASSERT_TEXT(CreationStateMachine::kCreatingTeam == mCreationStateMachine.state,
                  "CreationStateMachine::kCreatingTeam == mCreationStateMachine.state");
    std::int32_t result = status;
    // Copied before ResetCreation sets the stored port back to the no-port value.
    const std::uint8_t port = mCreationStateMachine.port;
    if (status >= 0) {
        XOnlineTeam record{};
        result = plat::OnlineTeamCreateGetResults(task, &record);
        if (result >= 0 && port < kMaxSplitScreenViews) {
            mTeams[port] = KQXboxTeam(record);
            mTeams[port].SetValid(true);
            mTeams[port].SetLocalMemberXUID(UserXUID(port));
            // The creator is the new team's one member, its General, until the list is fetched.
            KQXboxTeamMember general;
            // Building this member locally makes LocalPlayerIsGeneral usable right after creation,
            // without waiting for a member fetch.
            general.SetXUID(UserXUID(port));
            general.SetPrivileges(KQXboxTeamMember::kGeneralPrivileges);
            // Field by field: the packed record's time sits off its alignment.
            general.SetJoinedTime(plat::FileTime{record.ftCreated.dwLowDateTime, record.ftCreated.dwHighDateTime});
            if (VokStateMgr* state = VokStateMgr::Get()) {
                KQXbOnlineUserInfo& user = state->GetLocalPlayerInfo(port).GetOnlineUserInfo();
                general.SetGamertag(user.GetGamertag());
                user.SetTeamTag(mTeams[port].GetTag());
            }
            mTeams[port].AddMember(general);
        }
    }
    // The machine is freed before the message goes out, so a receiver may start another creation
    // or a motto change in answer to it. Success and failure both pass through here.
    ResetCreation();
    PostCompletion(kMsgID_CreateTeamComplete, result);
}

bool KQXboxOnlineTeams::UpdateMotto(std::uint8_t port, const KQUnicodeString& motto) {
    KQASSERT_TEXT(IsSignedIn(port), "IVokStateMgr::Get()->GetLocalPlayerInfo( port )->IsLoggedInToLive()");
    KQASSERT_TEXT(IsTeamCacheValid(port), "IsTeamCacheValid( port )");
    // The cached team supplies the id and the other properties sent below, so nothing can be
    // changed without a valid one.
    if (!IsTeamCacheValid(port) || port >= kMaxSplitScreenViews) return false;
    KQASSERT_TEXT(LocalPlayerIsOfficer(port), "LocalPlayerIsOfficer( port )");
    KQASSERT_TEXT(CreationStateMachine::kIdle == mCreationStateMachine.state,
                  "CreationStateMachine::kIdle == mCreationStateMachine.state");
    if (mCreationStateMachine.state != CreationStateMachine::kIdle) return false;
    KQASSERT_TEXT(motto.Length() < XONLINE_MAX_TEAM_MOTTO_SIZE, "motto.Length() < XONLINE_MAX_TEAM_MOTTO_SIZE");
    KQUnicodeString kept = motto;
    // A motto that is too long is shortened, not refused: one of XONLINE_MAX_TEAM_MOTTO_SIZE
    // characters or more keeps its first XONLINE_MAX_TEAM_MOTTO_SIZE - 1.
    if (kept.Length() >= XONLINE_MAX_TEAM_MOTTO_SIZE)
        kept = KQUnicodeString(motto.CStr(), static_cast<unsigned short>(XONLINE_MAX_TEAM_MOTTO_SIZE - 1));
    // The change is made on a copy. The properties are sent together, so they start from the
    // cached team, while the cache itself keeps the old motto until MottoComplete learns that the
    // service accepted the new one.
    KQXboxTeam changed = mTeams[port];
    changed.SetMotto(kept);
    XOnlineTeamProperties properties{};
    changed.FillProperties(properties);
    plat::OnlineTaskHandle task = nullptr;
    const std::int32_t result = plat::OnlineTeamSetProperties(port, mTeams[port].GetTeamXUID(), properties, &task);
    if (result < 0) {
        CloseFailed(task);
        KQChannelLine(0, "Failed to update team motto", result);
        return false;
    }
    AddTask(task, kTaskID_TeamMotto);
    mCreationStateMachine.port = port;
    // Only the motto of the shared machine's team is set; MottoComplete copies it into the cache.
    // The shortened text is stored, so the cache matches what was sent.
    mCreationStateMachine.team.SetMotto(kept);
    mCreationStateMachine.state = CreationStateMachine::kUpdatingMotto;
    return true;
}

// The cache and the team's members learn of the new motto only after the service accepted it. All
// of this must come before ResetCreation, which forgets the port.
void KQXboxOnlineTeams::MottoComplete(std::int32_t status) {
    const std::uint8_t port = mCreationStateMachine.port;
    if (status >= 0 && port < kMaxSplitScreenViews && mTeams[port].IsValid()) {
        mTeams[port].SetMotto(mCreationStateMachine.team.GetMotto());
        SendMottoToTeam(port);
    }
    ResetCreation();
    PostCompletion(kMsgID_UpdateTeamMottoComplete, status);
}

// Tells the team about a new motto by message. This is an extra to the motto change: when the
// mailbox or the message is unavailable it returns quietly, and the change is still reported as
// complete.
void KQXboxOnlineTeams::SendMottoToTeam(std::uint8_t port) {
    KQASSERT_TEXT(IsSignedIn(port), "IVokStateMgr::Get()->GetLocalPlayerInfo( port )->IsLoggedInToLive()");
    KQASSERT_TEXT(IsTeamCacheValid(port), "IsTeamCacheValid( port )");
    IKQXboxOnlineMgr* live = Live();
    IKQXboxMessageMgr* mailbox = live ? live->Messages() : nullptr;
    if (!mailbox || !IsTeamCacheValid(port)) return;
    KQXboxMessage* message = nullptr;
    if (!mailbox->CreateTeamMessageOfTheDay(message, mTeams[port].GetMotto(), nullptr) || !message) return;
    KQArray<KQXboxTeamMember> members;
    // The complement of kRecruits selects every kind of member except recruits, who have been
    // invited but have not joined.
    mTeams[port].GetMembers(members, ~IKQXboxTeam::kRecruits);
    KQArray<plat::XUID> recipients;
    for (std::uint32_t ii = 0; ii < members.Size(); ++ii) recipients.Add(members[ii].GetXUID());
    recipients.Add(UserXUID(port));
    mailbox->SendMessage(port, message, recipients);
}

// --- Deletion, recruitment, answers, removal

bool KQXboxOnlineTeams::DeleteTeam(std::uint8_t port) {
    // Only starts the deletion. The cached team stays valid until DeleteComplete hears from the
    // service, so a refused deletion loses nothing locally.
    KQASSERT_TEXT(IsSignedIn(port), "IVokStateMgr::Get()->GetLocalPlayerInfo( port )->IsLoggedInToLive()");
    KQASSERT_TEXT(IsTeamCacheValid(port), "IsTeamCacheValid( port )");
    if (!IsTeamCacheValid(port) || port >= kMaxSplitScreenViews) return false;
    KQASSERT_TEXT(LocalPlayerIsGeneral(port), "LocalPlayerIsGeneral( port )");
    plat::XUID team{};
    GetTeamXUID(port, team);
    plat::OnlineTaskHandle task = nullptr;
    const std::int32_t result = plat::OnlineTeamDelete(port, team, &task);
    if (result < 0) {
        CloseFailed(task);
        KQChannelLine(0, "Failed to delete team");
        return false;
    }
    AddTask(task, kTaskID_TeamDelete);
    // Remembered because the status update carries no port; DeleteComplete needs it to find the
    // slot.
    mPendingTeamPort = port;
    return true;
}

void KQXboxOnlineTeams::DeleteComplete(std::int32_t status) {
    // The slot is marked invalid and not emptied. Readers therefore have to go by IsValid, not by
    // whether a name or id is present.
    if (status >= 0 && mPendingTeamPort < kMaxSplitScreenViews) mTeams[mPendingTeamPort].SetValid(false);
    mPendingTeamPort = kMaxSplitScreenViews;
    PostCompletion(kMsgID_DeleteTeamComplete, status);
}

bool KQXboxOnlineTeams::RecruitMember(std::uint8_t port, const plat::XUID& user, const KQUnicodeString& name,
                                      KQXboxMessage* message) {
    // Takes ownership of the message from the moment of the call: it is deleted on both failing
    // paths and kept in mRecruitMessage on success. The caller must not delete or use it
    // afterwards, whatever the return value.
    KQASSERT_TEXT(IsSignedIn(port), "IVokStateMgr::Get()->GetLocalPlayerInfo( port )->IsLoggedInToLive()");
    KQASSERT_TEXT(IsTeamCacheValid(port), "IsTeamCacheValid( port )");
    // A mRecruitPort other than kMaxSplitScreenViews means a recruitment is still running. There
    // is one set of recruit fields, shared with RecruitMemberByName, so a second one is refused
    // until ResetRecruit has run.
    if (!IsTeamCacheValid(port) || port >= kMaxSplitScreenViews || mRecruitPort != kMaxSplitScreenViews) {
        delete message;
        return false;
    }
    KQASSERT_TEXT(LocalPlayerIsOfficer(port), "LocalPlayerIsOfficer( port )");
    const plat::XUID team = mTeams[port].GetTeamXUID();
    XOnlineTeamMemberProperties properties{};
    plat::OnlineMessageHandle handle = message ? message->CreateHandle() : nullptr;
    plat::OnlineTaskHandle task = nullptr;
    const std::int32_t result = plat::OnlineTeamMemberRecruit(port, team, user, properties, handle, &task);
    if (result < 0) {
        CloseFailed(task);
        KQChannelLine(0, "Failed to recruit team member by name:", result);
        delete message;
        return false;
    }
    AddTask(task, kTaskID_TeamRecruit);
    mRecruitPort = port;
    mRecruitXUID = user;
    // The message is kept for as long as the task runs, since the handle passed to the service was
    // made from it; ResetRecruit frees it.
    mRecruitMessage = message;
    mRecruitName = name;
    return true;
}

bool KQXboxOnlineTeams::RecruitMemberByName(std::uint8_t port, const KQUnicodeString& gamertag) {
    KQASSERT_TEXT(IsSignedIn(port), "IVokStateMgr::Get()->GetLocalPlayerInfo( port )->IsLoggedInToLive()");
    KQASSERT_TEXT(IsTeamCacheValid(port), "IsTeamCacheValid( port )");
    if (!IsTeamCacheValid(port) || port >= kMaxSplitScreenViews || mRecruitPort != kMaxSplitScreenViews) return false;
    KQASSERT_TEXT(LocalPlayerIsOfficer(port), "LocalPlayerIsOfficer( port )");
    // The service call takes narrow text. The extra, zeroed element keeps the text terminated when
    // the gamertag fills the limit. Characters from 0x80 up cannot be carried over and become '?',
    // so a name spelled Z, o, U+00EB, 7 is sent as Zo?7.
    char narrow[plat::kLiveMaxGamertagText + 1] = {};
    for (std::uint16_t ii = 0; ii < gamertag.Length() && ii < plat::kLiveMaxGamertagText; ++ii)
        narrow[ii] = gamertag[ii] < 0x80 ? static_cast<char>(gamertag[ii]) : '?';
    XOnlineTeamMemberProperties properties{};
    plat::OnlineTaskHandle task = nullptr;
    const std::int32_t result =
        plat::OnlineTeamMemberRecruitByName(port, mTeams[port].GetTeamXUID(), narrow, properties, &task);
    if (result < 0) {
        CloseFailed(task);
        KQChannelLine(0, "Failed to recruit team member by name:", result);
        return false;
    }
    AddTask(task, kTaskID_TeamRecruit);
    mRecruitPort = port;
    // The user's id is unknown when recruiting by name, so the recruit that RecruitComplete adds
    // to the cache has a zero id and is told apart by gamertag until the members are fetched
    // again.
    mRecruitXUID = plat::XUID{};
    mRecruitName = gamertag;
    return true;
}

// Ends a recruitment of either kind. The pointer is nulled after the delete because the destructor
// and the next reset delete it again.
void KQXboxOnlineTeams::ResetRecruit() {
    mRecruitPort = kMaxSplitScreenViews;
    mRecruitXUID = plat::XUID{};
    delete mRecruitMessage;
    mRecruitMessage = nullptr;
    mRecruitName.Clear();
}

// On success the recruit is added to the cached team straight away, with no privileges and the
// console's own time as the joining time, so a list can show it before the next fetch. The reset
// comes last because the new member is built from the recruit fields.
void KQXboxOnlineTeams::RecruitComplete(std::int32_t status) {
    if (status >= 0 && mRecruitPort < kMaxSplitScreenViews) {
        KQXboxTeamMember member;
        member.SetXUID(mRecruitXUID);
        member.SetGamertag(mRecruitName);
        member.SetPrivileges(0);
        member.SetJoinedTime(SystemTime());
        member.SetRecruit(true);
        mTeams[mRecruitPort].AddMember(member);
    }
    PostCompletion(kMsgID_TeamMemberRecruitComplete, status);
    ResetRecruit();
}

// The answer is passed on unchanged. No valid cached team is required, unlike in the other
// changes, because a player answering an invitation may not have a team yet.
bool KQXboxOnlineTeams::AnswerRecruit(std::uint8_t port, const plat::XUID& team, std::uint32_t answer) {
    KQASSERT_TEXT(IsSignedIn(port), "IVokStateMgr::Get()->GetLocalPlayerInfo( port )->IsLoggedInToLive()");
    if (port >= kMaxSplitScreenViews) return false;
    plat::OnlineTaskHandle task = nullptr;
    const std::int32_t result = plat::OnlineTeamMemberAnswerRecruit(port, team, answer, &task);
    if (result < 0) {
        CloseFailed(task);
        KQChannelLine(0, "Failed to answer recruit message", result);
        return false;
    }
    AddTask(task, kTaskID_TeamRecruitAnswer);
    mPendingTeamPort = port;
    return true;
}

// A successful answer can change which team the player belongs to, so the port's slot is fetched
// anew before the caller is told.
void KQXboxOnlineTeams::AnswerComplete(std::int32_t status) {
    const std::uint8_t port = mPendingTeamPort;
    mPendingTeamPort = kMaxSplitScreenViews;
    // Failure is reported at once. On success the message is left to the member request, so it
    // comes after the refresh and not directly after the answer.
    if (status < 0 || port >= kMaxSplitScreenViews) return PostCompletion(kMsgID_AnswerTeamRecruitComplete, status);
    // Pushed in reverse, as in RequestArbitraryTeam: the team info runs first and fills the slot,
    // then the members of that team are listed and the completion is posted.
    PushRequest(GetStateMachine::kTeamMembers, port, port, plat::XUID{}, kMsgID_AnswerTeamRecruitComplete);
    PushRequest(GetStateMachine::kTeamInfo, port, port, plat::XUID{}, kMsgID_Illegal);
}

bool KQXboxOnlineTeams::RemoveMember(std::uint8_t port, const plat::XUID& member) {
    KQASSERT_TEXT(IsSignedIn(port), "IVokStateMgr::Get()->GetLocalPlayerInfo( port )->IsLoggedInToLive()");
    if (!IsTeamCacheValid(port) || port >= kMaxSplitScreenViews) return false;
    // Players may remove themselves, which is how one leaves a team; removing somebody else takes
    // an officer. The General is not to be removed at all.
    KQASSERT_TEXT(IsSameXboxUser(member, UserXUID(port)) || LocalPlayerIsOfficer(port),
                  "XOnlineAreUsersIdentical( &xuid, &localXUID ) || LocalPlayerIsOfficer( port )");
    KQASSERT_TEXT(!mTeams[port].IsGeneral(member), "! mTeams[port].IsGeneral( xuid )");
    plat::OnlineTaskHandle task = nullptr;
    const std::int32_t result = plat::OnlineTeamMemberRemove(port, mTeams[port].GetTeamXUID(), member, &task);
    if (result < 0) {
        CloseFailed(task);
        KQChannelLine(0, "Failed to remove team member", result);
        return false;
    }
    AddTask(task, kTaskID_TeamMemberRemove);
    // The port and the member are borrowed from the rank-change machine, but its state is left
    // alone. RemoveComplete uses that state to see whether a rank change is using the machine.
    mModificationStateMachine.port = port;
    mModificationStateMachine.member = member;
    return true;
}

void KQXboxOnlineTeams::RemoveComplete(std::int32_t status) {
    const std::uint8_t port = mModificationStateMachine.port;
    if (status >= 0 && port < kMaxSplitScreenViews) {
        KQXboxTeam& team = mTeams[port];
        team.RemoveMember(mModificationStateMachine.member);
        // When the removed member is the local player, the team is no longer theirs. The slot is
        // marked invalid, so IsATeamMember turns false without a new fetch.
        if (IsSameXboxUser(mModificationStateMachine.member, team.GetLocalMemberXUID())) team.SetValid(false);
    }
    if (mModificationStateMachine.state == ModificationStateMachine::kIdle) ResetModification();
    PostCompletion(kMsgID_TeamMemberRemoveComplete, status);
}

// --- Ranks

bool KQXboxOnlineTeams::PromoteToCaptain(std::uint8_t port, const plat::XUID& member) {
    KQASSERT_TEXT(IsSignedIn(port), "IVokStateMgr::Get()->GetLocalPlayerInfo( port )->IsLoggedInToLive()");
    if (!IsTeamCacheValid(port) || port >= kMaxSplitScreenViews) return false;
    KQASSERT_TEXT(LocalPlayerIsGeneral(port), "LocalPlayerIsGeneral( port )");
    KQASSERT_TEXT(!mTeams[port].IsOfficer(member), "! mTeams[port].IsOfficer( xuid )");
    // The machine is filled before the task starts, because ModifyMemberPrivilegesComplete reads
    // from it which member to update in the cache and with what privileges.
    mModificationStateMachine.state = ModificationStateMachine::kSettingPrivileges;
    mModificationStateMachine.privileges = KQXboxTeamMember::kCaptainPrivileges;
    mModificationStateMachine.port = port;
    mModificationStateMachine.member = member;
    return ModifyMemberPrivileges(port, member, KQXboxTeamMember::kCaptainPrivileges);
}

bool KQXboxOnlineTeams::DemoteCaptain(std::uint8_t port, const plat::XUID& member) {
    KQASSERT_TEXT(IsSignedIn(port), "IVokStateMgr::Get()->GetLocalPlayerInfo( port )->IsLoggedInToLive()");
    if (!IsTeamCacheValid(port) || port >= kMaxSplitScreenViews) return false;
    KQASSERT_TEXT(LocalPlayerIsGeneral(port), "LocalPlayerIsGeneral( port )");
    KQASSERT_TEXT(!mTeams[port].IsGeneral(member), "! mTeams[port].IsGeneral( xuid )");
    // Together with the check above this leaves just Captains: an officer who is not the General.
    // Zero privileges make an ordinary member.
    KQASSERT_TEXT(mTeams[port].IsOfficer(member), "mTeams[port].IsOfficer( xuid )");
    mModificationStateMachine.state = ModificationStateMachine::kSettingPrivileges;
    mModificationStateMachine.privileges = 0;
    mModificationStateMachine.port = port;
    mModificationStateMachine.member = member;
    return ModifyMemberPrivileges(port, member, 0);
}

// Hands over the General's rank in two tasks. The first raises the chosen member and the second,
// started from ModifyMemberPrivilegesComplete, lowers the former General. In this order the team
// is not left without a General between the two steps.
bool KQXboxOnlineTeams::PromoteToGeneral(std::uint8_t port, const plat::XUID& member) {
    KQASSERT_TEXT(IsSignedIn(port), "IVokStateMgr::Get()->GetLocalPlayerInfo( port )->IsLoggedInToLive()");
    KQASSERT_TEXT(IsTeamCacheValid(port), "IsTeamCacheValid( port )");
    if (!IsTeamCacheValid(port) || port >= kMaxSplitScreenViews) return false;
    KQASSERT_TEXT(LocalPlayerIsGeneral(port), "LocalPlayerIsGeneral( port )");
    KQASSERT_TEXT(nullptr != mTeams[port].FindMember(member), "NULL != mTeams[port].FindMember( promotee )");
    mModificationStateMachine.state = ModificationStateMachine::kPromotingGeneral;
    mModificationStateMachine.privileges = KQXboxTeamMember::kGeneralPrivileges;
    // Stored now because the machine's member field holds the promoted player during the first
    // step. The former General is the local player, as asserted above.
    mModificationStateMachine.formerGeneral = UserXUID(port);
    mModificationStateMachine.port = port;
    mModificationStateMachine.member = member;
    return ModifyMemberPrivileges(port, member, KQXboxTeamMember::kGeneralPrivileges);
}

// Common start of the rank changes, including the second step of a promotion to General. It
// touches neither the cache nor the machine, so the callers set the machine up and the Complete
// method applies the result.
bool KQXboxOnlineTeams::ModifyMemberPrivileges(std::uint8_t port, const plat::XUID& member, std::uint32_t privileges) {
    XOnlineTeamMemberProperties properties{};
    properties.dwPrivileges = privileges;
    plat::OnlineTaskHandle task = nullptr;
    const std::int32_t result =
        plat::OnlineTeamMemberSetProperties(port, mTeams[port].GetTeamXUID(), member, properties, &task);
    if (result < 0) {
        CloseFailed(task);
        KQChannelLine(0, "Failed to update member properties", result);
        return false;
    }
    AddTask(task, kTaskID_TeamPrivileges);
    return true;
}

void KQXboxOnlineTeams::ResetModification() {
    // Assigning a fresh machine restores all fields to their defaults at once, including the state
    // and the former General.
    mModificationStateMachine = ModificationStateMachine();
}

// Ends a rank change, or moves a promotion to General on to its second step. Example: A is General
// and promotes B. The first call gives B the General's privileges in the cache and starts a task
// for A with 0. The second call finds kDemotingFormerGeneral, sets A to 0 in the cache, resets the
// machine and posts the one completion message.
void KQXboxOnlineTeams::ModifyMemberPrivilegesComplete(std::int32_t status) {
    ModificationStateMachine& machine = mModificationStateMachine;
    if (status < 0) {
        if (static_cast<std::uint32_t>(status) == 0x80152112u)
            KQChannelLine(0, "KQXboxOnlineTeams::ModifyMemberPrivileges failed: XONLINE_E_TEAMS_NO_ADMIN");
        else
            KQChannelLine(0, "KQXboxOnlineTeams::ModifyMemberPrivileges failed: ", status);
        ResetModification();
        return PostCompletion(kMsgID_TeamMemberUpdateComplete, status);
    }
    if (machine.port >= kMaxSplitScreenViews) {
        KQASSERT_TEXT(false, "mModificationStateMachine.port >= 0 && mModificationStateMachine.port < kMaxSplitScreenViews");
        ResetModification();
        return PostCompletion(kMsgID_TeamMemberUpdateComplete, status);
    }
    // Applied after the service agreed and before the machine is changed below, as the member and
    // privileges still describe the step that has just finished.
    mTeams[machine.port].SetMemberPrivileges(machine.member, machine.privileges);
    if (machine.state == ModificationStateMachine::kPromotingGeneral) {
        // The former General steps down next; the completion follows that step. A second step
        // that cannot start ends the change without a message, as it stands.
        const plat::XUID former = machine.formerGeneral;
        if (!ModifyMemberPrivileges(machine.port, former, 0)) {
            ResetModification();
            return;
        }
        // The machine now describes the second step. The new state keeps the next completion from
        // starting yet another demotion, and the member and privileges make the line above update
        // the former General.
        machine.state = ModificationStateMachine::kDemotingFormerGeneral;
        machine.privileges = 0;
        machine.member = former;
        return;
    }
    ResetModification();
    PostCompletion(kMsgID_TeamMemberUpdateComplete, status);
}

// Collects the cached members who are neither the local player nor already a friend. Recruits are
// included, since everyone is asked for. The output is emptied first, so it holds no old entries
// when the checks fail and 0 is returned. The friends list has to be ready, or the comparison
// means nothing.
std::uint32_t KQXboxOnlineTeams::GetPotentialFriends(std::uint8_t port, KQArray<KQXboxTeamMember>& out) {
    KQASSERT_TEXT(IsSignedIn(port), "IVokStateMgr::Get()->GetLocalPlayerInfo( port )->IsLoggedInToLive()");
    KQASSERT_TEXT(IsTeamCacheValid(port), "IsTeamCacheValid( port )");
    IKQXboxOnlineMgr* live = Live();
    KQASSERT_TEXT(live && live->FriendsListIsReady(), "IKQXboxOnlineMgr::Get()->FriendsListIsReady()");
    out.RemoveAll();
    if (!live || !IsTeamCacheValid(port) || port >= kMaxSplitScreenViews) return 0;
    const KQXboxTeam& team = mTeams[port];
    KQArray<KQXboxTeamMember> members;
    team.GetMembers(members, IKQXboxTeam::kEveryone);
    for (std::uint32_t ii = 0; ii < members.Size(); ++ii) {
        if (IsSameXboxUser(members[ii].GetXUID(), team.GetLocalMemberXUID())) continue;
        // IsFriend takes a user record and not an id, so a temporary one is filled with just the
        // member's id.
        KQXbOnlineUserInfo user;
        user.SetOnlineUserId(members[ii].GetXUID());
        if (!live->IsFriend(user)) out.Add(members[ii]);
    }
    return out.Size();
}

// --- Status messages

void KQXboxOnlineTeams::OnStatusUpdate(KQGameMessage* msg) {
    // Receives the status of online tasks in general, also those started elsewhere, and picks out
    // its own by task id. This is the single place where the tasks started in this class are
    // finished.
    KQXbOnlineTaskStatus update;
    if (!update.Read(msg, "KQXboxOnlineTeams::OnStatusUpdate")) return;
    // Relies on the team task ids forming one unbroken range from kTaskID_TeamInfo to
    // kTaskID_TeamMemberRemove. A new team task needs an id inside that range, or this line has to
    // change along with the switch. Tasks outside it must be left to their owners and not removed
    // here.
    if (update.taskID < kTaskID_TeamInfo || update.taskID > kTaskID_TeamMemberRemove) return;
    plat::OnlineTaskHandle task = update.task;
    const std::int32_t status = update.status;
    switch (update.taskID) {
        case kTaskID_TeamInfo: TeamInfoComplete(task, status); break;
        case kTaskID_TeamTagCheck: TagVerifyComplete(task, status); break;
        case kTaskID_TeamCreate: CreateComplete(task, status); break;
        case kTaskID_TeamDelete: DeleteComplete(status); break;
        case kTaskID_TeamRecruit: RecruitComplete(status); break;
        case kTaskID_TeamRecruitAnswer: AnswerComplete(status); break;
        case kTaskID_TeamMembers: TeamMemberEnumerationComplete(task, status); break;
        case kTaskID_TeamMotto: MottoComplete(status); break;
        case kTaskID_TeamPrivileges: ModifyMemberPrivilegesComplete(status); break;
        case kTaskID_TeamMemberRemove: RemoveComplete(status); break;
        default: break;
    }
    // Must come after the switch, because several Complete methods still read their results from
    // the task.
    RemoveTask(task);
    // A finished fetch, successful or not, gives up its place in the list here. The Complete
    // methods cannot do it themselves without losing the request they read from the end. The other
    // tasks have no entry in that list.
    if (update.taskID == kTaskID_TeamInfo || update.taskID == kTaskID_TeamMembers) {
        if (mGetStateMachine.pendingRequests.Size() > 0)
            mGetStateMachine.pendingRequests.RemoveAt(mGetStateMachine.pendingRequests.Size() - 1);
    }
}

// --- The test team

void KQXboxOnlineTeams::GenerateFakeTeam(std::uint32_t count, float threshold, KQRandom& random) {
    // Fills port 0's slot with invented members, to try out team lists without the service. A
    // running continuous update is stopped first, since its next answer would replace them.
    if (mContinuousUpdate) StopContinuousUpdate();
    KQXboxTeam& team = mTeams[0];
    if (count > plat::kLiveMaxTeamMembers) count = plat::kLiveMaxTeamMembers;
    team.SetName(KQUnicodeString(u"Fake Team Numero Uno"));
    team.SetTag(KQUnicodeString(u"<#1#>"));
    KQArray<KQXboxTeamMember> members;
    std::uint32_t mates = 0, recruits = 0;
    for (std::uint32_t ii = 0; ii < count; ++ii) {
        char name[48];
        KQXboxTeamMember member;
        // The threshold is the share of recruits to expect: with 0.1, about one entry in ten falls
        // at or below it and becomes a recruit, and the others become team mates.
        if (random.UnitFloat(__FILE__, __LINE__) > threshold) {
            std::snprintf(name, sizeof name, "TeamMate %u", mates);
            std::uint32_t privileges = 0;
            // The first team mate is the General, so a team made up entirely of recruits has none.
            if (mates == 0) {
                std::snprintf(name, sizeof name, "TeamMate %u (C)", mates);
                privileges = KQXboxTeamMember::kGeneralPrivileges;
            } else if ((mates + 1) % 10 == 0) {
                // Every tenth team mate is a Captain. The numbering starts at 0, so these are the
                // mates 9, 19, 29 and so on; recruits have their own numbering and do not shift
                // it.
                std::snprintf(name, sizeof name, "TeamMate %u (L)", mates);
                privileges = KQXboxTeamMember::kCaptainPrivileges;
            }
            member.SetPrivileges(privileges);
            ++mates;
        } else {
            std::snprintf(name, sizeof name, "Recruit %u", recruits++);
            member.SetRecruit(true);
        }
        KQUnicodeString text;
        text.Set(name);
        member.SetGamertag(text);
        members.Add(member);
    }
    // Recruits are left out of the member count although they are in the list, so the count can be
    // smaller than the number of entries.
    team.SetMemberCount(mates);
    team.SetMembers(members);
    // Posts the message that a real member fetch ends with, so whoever shows the list refreshes as
    // usual.
    PostCompletion(kMsgID_GetTeamMembersComplete, 0);
}

namespace {

// Console form: an optional count, then an optional threshold, with 100 and 0.1 when they are not
// given.
void GenerateFakeTeamCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    IKQXboxOnlineMgr* live = Live();
    // The manager hands out its team component through an interface, while GenerateFakeTeam
    // belongs to this class. The cast gives null for a different implementation, and the command
    // then does nothing.
    auto* teams = live ? dynamic_cast<KQXboxOnlineTeams*>(live->Teams()) : nullptr;
    if (!teams) return;
    std::uint32_t count = 100;
    float threshold = 0.1f;
    if (argc > 1) {
        const long value = std::strtol(argv[1], nullptr, 10);
        // Limits the count to 0 through 100: -3 gives 0 and 250 gives 100. Text that is not a
        // number is read as 0 and makes an empty team.
        count = value < 0 ? 0u : static_cast<std::uint32_t>(value < 100 ? value : 100);
    }
    if (argc > 2) threshold = static_cast<float>(std::atof(argv[2]));
    teams->GenerateFakeTeam(count, threshold, gRandom);
}

KQConsoleFunction gGenerateFakeTeam("generateFakeTeam", GenerateFakeTeamCommand, 0, false);

}  // namespace
