/*
 * Turns statistics and mute list calls into Live service requests and unpacks the replies into the
 * caller's memory. A statistics call starts a task, the caller polls it with OnlineTaskContinue,
 * and the matching result function then copies the values out. A mute list has no result function:
 * MutelistDelivered fills the buffers given to OnlineMutelistGet. Stats travel as packed
 * little-endian bytes inside one field, and replies are checked for count and size before they are
 * copied.
 */
#include "platform/online/OnlineStats.h"

#include <cstring>
#include <new>

#include "platform/online/LiveWire.h"
#include "platform/online/OnlineLogon.h"
#include "platform/online/OnlineMatch.h"
#include "platform/online/OnlineTask.h"

namespace plat {

namespace {

// Lowest byte first: 0x1234 with n of 2 is stored as 34 12. n must not exceed 8, or the shift
// passes the width of the value.
void PutLE(std::uint8_t* at, std::uint64_t value, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint64_t GetLE(const std::uint8_t* at, std::size_t n) {
    std::uint64_t value = 0;
    // Widened before the shift, since from the fifth byte on it would not fit an int.
    for (std::size_t i = 0; i < n; ++i) value |= static_cast<std::uint64_t>(at[i]) << (8 * i);
    return value;
}

// The gate for the result functions: the kind must match, or the fields of another request's reply
// would be read as stats.
bool Replied(OnlineTaskHandle task, std::uint16_t kind) {
    return task && task->kind == kind && task->replied && task->status >= 0;
}

// Statistics go out in the name of the first signed-in user.
std::int32_t StartForFirstUser(LiveFrame& request, OnlineTaskHandle* task) {
    const int port = OnlineFirstSignedInPort();
    if (port < 0) return XONLINE_E_LOGON_INVALID_USER;
    // Overwrites the first field, so a request passed here must already have one; the builders add
    // a 0 there as a placeholder.
    request.values.front().integer = static_cast<std::uint64_t>(port);
    return online_detail::StartTask(request, port, 0, task);
}

// Both the starting calls and OnlineStatReadGetResult rely on this before they touch pStats. The
// upper limits also keep the byte sizes computed from the counts small.
bool GroupsInRange(std::uint32_t numGroups, const OnlineStatGroup* groups) {
    if (!groups || numGroups == 0 || numGroups > XONLINE_STAT_MAX_GROUPS) return false;
    for (std::uint32_t i = 0; i < numGroups; ++i)
        if (!groups[i].pStats || groups[i].dwNumStats == 0 || groups[i].dwNumStats > XONLINE_STAT_MAX_STATS_IN_GROUP)
            return false;
    return true;
}

// A read's or a write's frame up to its groups: the port (filled when it starts) and their count.
LiveFrame GroupsFrame(std::uint16_t kind, std::uint32_t numGroups) {
    LiveFrame request;
    request.kind = kind;
    request.AddInteger(0);
    request.AddInteger(numGroups);
    return request;
}

// A group's user and leaderboard; answers the bytes of its stats, for the caller to fill.
std::vector<std::uint8_t>& AddGroup(LiveFrame& request, const OnlineStatGroup& group) {
    request.AddInteger(group.xuid.qwUserID);
    request.AddInteger(group.xuid.dwUserFlags);
    request.AddInteger(group.dwLeaderBoardID);
    // The reference points into the request and may go stale when another field is added, so fill
    // the bytes before adding the next group.
    return request.Add().bytes;
}

// A stat as a reply carries it: a type of 0, 1 or 2 and its value; false for another type.
bool ReadStat(const std::uint8_t* at, OnlineStat& stat) {
    // Byte 0 is the type and bytes 1 to 8 the value. A refused type leaves the stat as it was, and
    // wID is never touched.
    const std::uint8_t type = at[0];
    if (type > XONLINE_STAT_LONGLONG) return false;
    stat.type = type;
    stat.value = GetLE(at + 1, 8);
    // Drops whatever the upper half carries: 0xFFFFFFFF00000005 becomes 5.
    if (type == XONLINE_STAT_LONG) stat.value &= 0xFFFFFFFFu;
    if (type == XONLINE_STAT_NONE) stat.value = 0;
    return true;
}

}  // namespace

std::int32_t OnlineStatRead(std::uint32_t numGroups, const OnlineStatGroup* groups, OnlineTaskHandle* task) {
    // The handle is cleared before the other checks, so a caller whose arguments are refused is
    // left with null and not an old task.
    if (!task) return kOnline_Error;
    *task = nullptr;
    if (!GroupsInRange(numGroups, groups)) return kOnline_Error;
    LiveFrame request = GroupsFrame(kLiveKind_StatRead, numGroups);
    for (std::uint32_t i = 0; i < numGroups; ++i) {
        const OnlineStatGroup& group = groups[i];
        std::vector<std::uint8_t>& ids = AddGroup(request, group);
        ids.resize(group.dwNumStats * kLiveStatIDSize);
        // Only the ids go out; the type and value in the caller's stats are ignored for a read.
        for (std::uint32_t s = 0; s < group.dwNumStats; ++s) PutLE(&ids[s * kLiveStatIDSize], group.pStats[s].wID, 2);
    }
    return StartForFirstUser(request, task);
}

// The stats in the reply are taken by position, without ids. The groups must therefore be passed
// in the order of the request, since only their number and sizes can be compared.
std::int32_t OnlineStatReadGetResult(OnlineTaskHandle task, std::uint32_t numGroups, OnlineStatGroup* groups) {
    if (!Replied(task, kLiveKind_StatRead) || !GroupsInRange(numGroups, groups) || task->values.empty())
        return kOnline_Error;
    const std::vector<LiveValue>& values = task->values;
    // One field for the count and one for each group: 3 groups need exactly 4 fields.
    if (values[0].integer != numGroups || values.size() != 1 + numGroups) return kOnline_Error;
    // Checked whole before any stat is written.
    for (std::uint32_t i = 0; i < numGroups; ++i) {
        const std::vector<std::uint8_t>& bytes = values[1 + i].bytes;
        // A size that fits no whole number of records, or another number of stats than the caller
        // has room for, ends here.
        if (bytes.size() != groups[i].dwNumStats * kLiveStatValueSize) return kOnline_Error;
        for (std::size_t at = 0; at < bytes.size(); at += kLiveStatValueSize)
            if (bytes[at] > XONLINE_STAT_LONGLONG) return kOnline_Error;
    }
    for (std::uint32_t i = 0; i < numGroups; ++i) {
        const std::uint8_t* bytes = values[1 + i].bytes.data();
        // The types were checked above, so ReadStat cannot refuse one and its answer is not
        // needed.
        for (std::uint32_t s = 0; s < groups[i].dwNumStats; ++s)
            ReadStat(bytes + s * kLiveStatValueSize, groups[i].pStats[s]);
    }
    return kOnline_Ok;
}

// Builds the whole frame before anything is sent, so one bad stat in the last group means that
// nothing is written for the earlier ones either.
std::int32_t OnlineStatWrite(std::uint32_t numGroups, const OnlineStatGroup* groups, OnlineTaskHandle* task) {
    if (!task) return kOnline_Error;
    *task = nullptr;
    if (!GroupsInRange(numGroups, groups)) return kOnline_Error;
    LiveFrame request = GroupsFrame(kLiveKind_StatWrite, numGroups);
    for (std::uint32_t i = 0; i < numGroups; ++i) {
        const OnlineStatGroup& group = groups[i];
        std::vector<std::uint8_t>& stats = AddGroup(request, group);
        stats.resize(group.dwNumStats * kLiveStatWriteSize);
        for (std::uint32_t s = 0; s < group.dwNumStats; ++s) {
            const OnlineStat& stat = group.pStats[s];
            // XONLINE_STAT_NONE appears only in replies; there is no value to write for it.
            if (stat.type != XONLINE_STAT_LONG && stat.type != XONLINE_STAT_LONGLONG) return kOnline_Error;
            // A record is the id in bytes 0-1, the type in byte 2 and the value in bytes 3-10.
            std::uint8_t* at = &stats[s * kLiveStatWriteSize];
            PutLE(at, stat.wID, 2);
            at[2] = static_cast<std::uint8_t>(stat.type);
            // A 32-bit stat is sent with its upper half zero, whatever the caller left there.
            PutLE(at + 3, stat.type == XONLINE_STAT_LONG ? (stat.value & 0xFFFFFFFFu) : stat.value, 8);
        }
    }
    return StartForFirstUser(request, task);
}

std::int32_t OnlineStatLeaderEnumerate(const XUID* pivot, std::uint32_t pageStart, std::uint32_t pageSize,
                                       std::uint32_t leaderBoardID, std::uint32_t numStatIDs,
                                       const std::uint16_t* statIDs, OnlineTaskHandle* task) {
    if (!task) return kOnline_Error;
    *task = nullptr;
    // Without a pivot the page needs a starting rank, and ranks begin at 1, so 0 is refused. With
    // a pivot, pageStart is passed on unchecked.
    if (pageSize == 0 || pageSize > XONLINE_STAT_MAX_LEADER_USERS || (!pivot && pageStart == 0) || !statIDs ||
        numStatIDs == 0 || numStatIDs > XONLINE_STAT_MAX_STATS_IN_GROUP)
        return kOnline_Error;
    LiveFrame request;
    request.kind = kLiveKind_StatLeaderEnumerate;
    request.AddInteger(0);
    // The number of fields stays the same with or without a pivot: this flag says whether the next
    // two mean anything, and they are 0 when it is 0.
    request.AddInteger(pivot ? 1 : 0);
    request.AddInteger(pivot ? pivot->qwUserID : 0);
    request.AddInteger(pivot ? pivot->dwUserFlags : 0);
    request.AddInteger(pageStart);
    request.AddInteger(pageSize);
    request.AddInteger(leaderBoardID);
    std::vector<std::uint8_t>& ids = request.Add().bytes;
    ids.resize(numStatIDs * kLiveStatIDSize);
    for (std::uint32_t s = 0; s < numStatIDs; ++s) PutLE(&ids[s * kLiveStatIDSize], statIDs[s], 2);
    // The ids are copied into the task afterwards, so the caller's array may go once this returns.
    // The result function needs them because the reply gives values without ids.
    const std::int32_t started = StartForFirstUser(request, task);
    // What the results are checked against.
    if (started == 0) (*task)->statIDs.assign(statIDs, statIDs + numStatIDs);
    return started;
}

// Expects two leading fields, the users on the board and on this page, then four for each user:
// id, flags, name and stat bytes. The outputs stay untouched until all of it has been checked.
std::int32_t OnlineStatLeaderEnumerateGetResults(OnlineTaskHandle task, std::uint32_t maxUsers, std::uint8_t* users,
                                                 std::uint32_t maxStats, OnlineStat* stats,
                                                 std::uint32_t* totalUsers, std::uint32_t* returnedUsers) {
    if (!Replied(task, kLiveKind_StatLeaderEnumerate) || !users || !stats || !totalUsers || !returnedUsers ||
        task->values.size() < 2)
        return kOnline_Error;
    const std::vector<LiveValue>& values = task->values;
    const std::uint64_t count = values[1].integer;
    const auto statsPerUser = static_cast<std::uint32_t>(task->statIDs.size());
    // The limit on count comes first and keeps the products below small. For 10 users with 3 stats
    // each, the reply must have 42 fields and maxStats must be at least 30.
    if (count > XONLINE_STAT_MAX_LEADER_USERS || count > maxUsers || values.size() != 2 + 4 * count ||
        count * statsPerUser > maxStats)
        return kOnline_Error;
    for (std::uint64_t i = 0; i < count; ++i) {
        // The fourth field of user i: for i of 1 that is field 9.
        const std::vector<std::uint8_t>& bytes = values[2 + 4 * i + 3].bytes;
        if (bytes.size() != statsPerUser * kLiveStatValueSize) return kOnline_Error;
        for (std::size_t at = 0; at < bytes.size(); at += kLiveStatValueSize)
            if (bytes[at] > XONLINE_STAT_LONGLONG) return kOnline_Error;
    }
    // The zeros supply the end of each name and the unused rest of each record, as the loop below
    // writes neither.
    std::memset(users, 0, static_cast<std::size_t>(count) * kOnlineLeaderUserSize);
    for (std::uint64_t i = 0; i < count; ++i) {
        const LiveValue* entry = &values[2 + 4 * i];
        // The XUID takes bytes 0-11 and the name up to 15 bytes from 12 on, so byte 27 stays 0.
        // Characters outside ASCII become question marks.
        std::uint8_t* record = users + i * kOnlineLeaderUserSize;
        const XUID xuid{entry[0].integer, static_cast<std::uint32_t>(entry[1].integer)};
        std::memcpy(record, &xuid, sizeof xuid);
        // At most 15 units by the table: the name keeps its terminator.
        for (std::size_t c = 0; c < entry[2].text.size() && c < 15; ++c)
            record[sizeof xuid + c] = entry[2].text[c] < 0x80 ? static_cast<std::uint8_t>(entry[2].text[c]) : '?';
        const std::uint8_t* bytes = entry[3].bytes.data();
        for (std::uint32_t s = 0; s < statsPerUser; ++s) {
            // Packed by the number of stats asked for, not by maxStats: with 3 stats each, the
            // third user's begin at index 6.
            OnlineStat& stat = stats[i * statsPerUser + s];
            // Clears the padding too, so no old bytes of the caller's array remain in the record.
            stat = OnlineStat{};
            // The ids asked for, in their order.
            stat.wID = task->statIDs[s];
            ReadStat(bytes + s * kLiveStatValueSize, stat);
        }
    }
    *totalUsers = static_cast<std::uint32_t>(values[0].integer);
    *returnedUsers = static_cast<std::uint32_t>(count);
    return kOnline_Ok;
}

// Sends nothing and needs no connection or signed-in user: the task is made already successful.
std::int32_t OnlineMutelistStartup(OnlineTaskHandle* task) {
    if (!task) return kOnline_Error;
    auto* made = new (std::nothrow) OnlineTask;
    if (!made) return kOnline_Error;
    made->status = XONLINETASK_S_SUCCESS;
    // Makes OnlineTaskContinue give the success once and answer running from then on.
    made->reportsOnce = true;
    *task = made;
    return kOnline_Ok;
}

std::int32_t OnlineMutelistGet(std::uint32_t port, std::uint32_t max, std::uint8_t* users, std::uint32_t* count,
                               OnlineTaskHandle* task) {
    if (!task) return kOnline_Error;
    *task = nullptr;
    // The port is checked before OnlineIsSignedIn is asked about it.
    if (port >= kOnlineMaxLogonUsers || !users || !count) return kOnline_Error;
    if (!OnlineIsSignedIn(port)) return XONLINE_E_LOGON_INVALID_USER;
    LiveFrame request;
    request.kind = kLiveKind_MutelistGet;
    request.AddInteger(port);
    const std::int32_t started = online_detail::StartTask(request, static_cast<int>(port), 0, task);
    // MutelistDelivered writes through these pointers when the reply comes. bufferSize counts
    // users, not bytes, and is held to the list's maximum even when the caller offers more room.
    if (started == 0) {
        (*task)->buffer = users;
        (*task)->bufferSize = max < XONLINE_MAX_MUTELIST_USERS ? max : XONLINE_MAX_MUTELIST_USERS;
        (*task)->resultCount = count;
    }
    return started;
}

std::int32_t OnlineMutelistSet(std::uint32_t port, const XUID& user, bool muted, OnlineTaskHandle* task) {
    if (!task) return kOnline_Error;
    *task = nullptr;
    // A user id of 0 names nobody and is refused before a request is built.
    if (port >= kOnlineMaxLogonUsers || user.qwUserID == 0) return kOnline_Error;
    if (!OnlineIsSignedIn(port)) return XONLINE_E_LOGON_INVALID_USER;
    LiveFrame request;
    request.kind = kLiveKind_MutelistSet;
    request.AddInteger(port);
    request.AddInteger(user.qwUserID);
    // Adding and removing share one request kind; this last field tells them apart.
    request.AddInteger(muted ? 1 : 0);
    return online_detail::StartTask(request, static_cast<int>(port), 0, task);
}

namespace online_detail {

// Works on a task whose reply has already been stored in it. Tasks without a buffer and a result
// count, the two OnlineMutelistGet sets, pass through unchanged.
void MutelistDelivered(OnlineTask& task) {
    if (task.status < 0 || !task.buffer || !task.resultCount || task.values.empty()) return;
    const std::uint64_t count = task.values[0].integer;
    // A list longer than asked for, or not of its count's entries, is a failure.
    if (count > task.bufferSize || task.values.size() != 1 + 2 * count) {
        // Turns a reply that came as a success into a failure, which OnlineTaskContinue then
        // reports; the caller's buffer and count are left alone. A list of 3 users, for instance,
        // must have exactly 7 fields.
        task.status = kOnline_Error;
        return;
    }
    auto* users = static_cast<std::uint8_t*>(task.buffer);
    std::memset(users, 0, static_cast<std::size_t>(count) * kOnlineMuteUserSize);
    for (std::uint64_t i = 0; i < count; ++i) {
        // Two fields for each user after the count: the third user, i of 2, is in fields 5 and 6.
        const XUID xuid{task.values[1 + 2 * i].integer, static_cast<std::uint32_t>(task.values[2 + 2 * i].integer)};
        // Copies 12 bytes into a 16-byte record; the last 4 keep the zeros set above.
        std::memcpy(users + i * kOnlineMuteUserSize, &xuid, sizeof xuid);
    }
    *task.resultCount = static_cast<std::uint32_t>(count);
}

}  // namespace online_detail

}  // namespace plat
