// OnlineStats: the Live statistics and mute lists of the signed-in users: reading stats by
// user and leaderboard, writing them, a leaderboard's pages, and a user's mute list. Tasks of
// the Live service (OnlineService.h), polled until they end.
#pragma once

#include <cstdint>

#include "platform/online/OnlineService.h"

namespace plat {

// A stat's types: none (the service has no value), a 32-bit value, a 64-bit value.
inline constexpr std::uint32_t XONLINE_STAT_NONE = 0;
inline constexpr std::uint32_t XONLINE_STAT_LONG = 1;
inline constexpr std::uint32_t XONLINE_STAT_LONGLONG = 2;
inline constexpr std::uint32_t XONLINE_STAT_MAX_STATS_IN_GROUP = 64;
inline constexpr std::uint32_t XONLINE_STAT_MAX_GROUPS = 256;
inline constexpr std::uint32_t XONLINE_STAT_MAX_LEADER_USERS = 101;
inline constexpr std::uint32_t XONLINE_MAX_MUTELIST_USERS = 250;
// The records a leaderboard page and a mute list are read into.
inline constexpr std::uint32_t kOnlineLeaderUserSize = 44;
inline constexpr std::uint32_t kOnlineStatRecordSize = 16;
inline constexpr std::uint32_t kOnlineMuteUserSize = 16;

// 16 bytes: the id, the type and the value (a 32-bit value in its low half).
struct OnlineStat {
    std::uint16_t wID;
    std::uint16_t pad;
    std::uint32_t type;
    std::uint64_t value;
};
static_assert(sizeof(OnlineStat) == kOnlineStatRecordSize);

// A user's stats on one leaderboard: pStats holds dwNumStats of them.
struct OnlineStatGroup {
    XUID xuid;
    std::uint32_t dwLeaderBoardID;
    std::uint32_t dwNumStats;
    OnlineStat* pStats;
};

// Reads the stats the groups name (1-256 groups of 1-64 stats) for the first signed-in user.
std::int32_t OnlineStatRead(std::uint32_t numGroups, const OnlineStatGroup* groups, OnlineTaskHandle* task);
// Of a read that succeeded, given the same groups: each stat's type and value, in place (type 0
// for a stat the service has no value for). A failure when the reply does not match them.
std::int32_t OnlineStatReadGetResult(OnlineTaskHandle task, std::uint32_t numGroups, OnlineStatGroup* groups);
// Writes the groups' stats (types 1 and 2) in the name of the first signed-in user.
std::int32_t OnlineStatWrite(std::uint32_t numGroups, const OnlineStatGroup* groups, OnlineTaskHandle* task);
// A page of a leaderboard ordered by rating: from pageStart (1 the top), or around the pivot
// when one is given; 1-101 users, each with the named stats (1-64 ids).
std::int32_t OnlineStatLeaderEnumerate(const XUID* pivot, std::uint32_t pageStart, std::uint32_t pageSize,
                                       std::uint32_t leaderBoardID, std::uint32_t numStatIDs,
                                       const std::uint16_t* statIDs, OnlineTaskHandle* task);
// Of an enumeration that succeeded: the 44-byte user records (XUID, then the gamertag as narrow
// text), the 16-byte stat records (the user's stats one after another), the users on the board
// and on the page. A failure when the page does not fit or does not match the request.
std::int32_t OnlineStatLeaderEnumerateGetResults(OnlineTaskHandle task, std::uint32_t maxUsers, std::uint8_t* users,
                                                 std::uint32_t maxStats, OnlineStat* stats,
                                                 std::uint32_t* totalUsers, std::uint32_t* returnedUsers);

// The mute lists' start-up: a task that succeeds once and runs on (idle) until closed.
std::int32_t OnlineMutelistStartup(OnlineTaskHandle* task);
// The port user's mute list into `users` (16-byte records: XUID, then 4 zero bytes), at most
// `max` of them, and its count, written when the task succeeds; both must stay until it ends.
std::int32_t OnlineMutelistGet(std::uint32_t port, std::uint32_t max, std::uint8_t* users, std::uint32_t* count,
                               OnlineTaskHandle* task);
// Puts the user on the port user's mute list, or takes the user off it.
std::int32_t OnlineMutelistSet(std::uint32_t port, const XUID& user, bool muted, OnlineTaskHandle* task);

}  // namespace plat
