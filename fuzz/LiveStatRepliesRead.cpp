// Reads arbitrary bytes as the Live service's replies to the statistics and mute-list requests,
// as a console's tasks take them: a stat read's results into groups of 2 and 64 stats, a
// leaderboard page into 101 user records and 202 stats, a mute list into 250 records. Nothing
// is written past the caller's records whatever the reply holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "LiveReplyFrames.h"
#include "platform/online/LiveWire.h"
#include "platform/online/OnlineStats.h"
#include "platform/online/OnlineTask.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::ForEachLiveReply(data, size, [](const plat::LiveFrame& frame) {
        plat::OnlineTask task;
        tavrin::fuzz::ReplyTask(task, frame);
        task.statIDs = {0xFFFE, 0xFFFF};
        std::uint8_t muted[plat::XONLINE_MAX_MUTELIST_USERS * plat::kOnlineMuteUserSize];
        std::uint32_t mutedCount = 0;
        task.buffer = muted;
        task.bufferSize = plat::XONLINE_MAX_MUTELIST_USERS;
        task.resultCount = &mutedCount;
        task.Deliver(frame);
        if (mutedCount > plat::XONLINE_MAX_MUTELIST_USERS) std::abort();

        plat::OnlineStat ratings[2] = {};
        plat::OnlineStat record[plat::XONLINE_STAT_MAX_STATS_IN_GROUP] = {};
        plat::OnlineStatGroup groups[2] = {{plat::XUID{1, 0}, 1, 2, ratings},
                                         {plat::XUID{1, 0}, 2, plat::XONLINE_STAT_MAX_STATS_IN_GROUP, record}};
        if (plat::OnlineStatReadGetResult(&task, 2, groups) == plat::kOnline_Ok) {
            for (const plat::OnlineStat& stat : ratings)
                if (stat.type > plat::XONLINE_STAT_LONGLONG) std::abort();
        }
        std::uint8_t users[plat::XONLINE_STAT_MAX_LEADER_USERS * plat::kOnlineLeaderUserSize];
        plat::OnlineStat stats[2 * plat::XONLINE_STAT_MAX_LEADER_USERS];
        std::uint32_t total = 0, returned = 0;
        if (plat::OnlineStatLeaderEnumerateGetResults(&task, plat::XONLINE_STAT_MAX_LEADER_USERS, users,
                                                      2 * plat::XONLINE_STAT_MAX_LEADER_USERS, stats, &total,
                                                      &returned) == plat::kOnline_Ok &&
            returned > plat::XONLINE_STAT_MAX_LEADER_USERS)
            std::abort();
        // The buffer is the caller's: it goes before the task.
        task.buffer = nullptr;
    });
    return 0;
}
