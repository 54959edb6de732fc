// Reads arbitrary bytes as the Live service's replies to the teams' requests, as a console's
// tasks take them: an enumeration's ids into 8 and its team records, a member list's ids into
// 100 and its member records, a creation's team record. Nothing is written past the caller's
// records, and no count past their size is reported, whatever the reply holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "LiveReplyFrames.h"
#include "platform/online/LiveWire.h"
#include "platform/online/OnlineTask.h"
#include "platform/online/OnlineTeams.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::ForEachLiveReply(data, size, [](const plat::LiveFrame& frame) {
        plat::OnlineTask task;
        tavrin::fuzz::ReplyTask(task, frame);
        task.Deliver(frame);

        plat::XUID teams[plat::kLiveMaxTeamIDs];
        std::uint32_t count = 0;
        if (plat::OnlineTeamEnumerateGetResults(&task, plat::kLiveMaxTeamIDs, teams, &count) == plat::kOnline_Ok) {
            if (count > plat::kLiveMaxTeamIDs) std::abort();
            for (std::uint32_t i = 0; i < count; ++i) {
                XOnlineTeam record;
                if (plat::OnlineTeamGetDetails(&task, teams[i], &record) == plat::kOnline_Ok &&
                    (record.properties.TeamDataSize > XONLINE_MAX_TEAM_DATA_SIZE ||
                     record.properties.wszTeamName[XONLINE_MAX_TEAM_NAME_SIZE - 1] != 0 ||
                     record.properties.wszMotto[XONLINE_MAX_TEAM_MOTTO_SIZE - 1] != 0))
                    std::abort();
            }
        }
        plat::XUID members[plat::kLiveMaxTeamMembers];
        // A buffer smaller than the table allows: a longer list is refused, not written past.
        if (plat::OnlineTeamMembersEnumerateGetResults(&task, 10, members, &count) == plat::kOnline_Ok && count > 10)
            std::abort();
        if (plat::OnlineTeamMembersEnumerateGetResults(&task, plat::kLiveMaxTeamMembers, members, &count) ==
            plat::kOnline_Ok) {
            for (std::uint32_t i = 0; i < count; ++i) {
                XOnlineTeamMember record;
                if (plat::OnlineTeamMemberGetDetails(&task, members[i], &record) == plat::kOnline_Ok &&
                    record.szGamertag[sizeof record.szGamertag - 1] != 0)
                    std::abort();
            }
        }
        XOnlineTeam made;
        if (plat::OnlineTeamCreateGetResults(&task, &made) == plat::kOnline_Ok &&
            made.properties.TeamDataSize > XONLINE_MAX_TEAM_DATA_SIZE)
            std::abort();
    });
    return 0;
}
