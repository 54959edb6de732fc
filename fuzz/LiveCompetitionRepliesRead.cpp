// Reads arbitrary bytes as the Live service's replies to the competitions' requests, as a
// console's tasks take them: a search's or a look-up's items laid out by each of the three
// queries' attribute lists into a buffer of 50 items and into a smaller one, and a create's id.
// Nothing is written past the buffer, and no count past its items is reported.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "online/competitions/CompetitionQueries.h"
#include "LiveReplyFrames.h"
#include "platform/online/LiveWire.h"
#include "platform/online/OnlineCompetitions.h"
#include "platform/online/OnlineTask.h"

namespace {

constexpr std::uint8_t kGuard = 0xA5;
constexpr std::size_t kGuardSize = 64;

template <std::size_t N>
void ReadItems(const plat::LiveFrame& frame, const XOnlineAttributeSpec (&specs)[N], std::uint32_t items) {
    const std::size_t itemSize = CompetitionItemSize(specs);
    const std::size_t capacity = itemSize * items;
    std::vector<std::uint8_t> buffer(capacity + kGuardSize, kGuard);
    plat::OnlineTask task;
    tavrin::fuzz::ReplyTask(task, frame);
    task.specs.assign(specs, specs + N);
    task.Deliver(frame);
    std::uint32_t total = 0, returned = 0, size = static_cast<std::uint32_t>(capacity);
    if (plat::OnlineCompetitionSearchGetResults(&task, &total, &returned, &size, buffer.data()) == plat::kOnline_Ok &&
        (returned > items || size != returned * itemSize))
        std::abort();
    std::uint32_t found = 0;
    if (plat::OnlineQueryFindFromIdsGetResults(&task, &found, buffer.data(), static_cast<std::uint32_t>(capacity)) ==
            plat::kOnline_Ok &&
        found > items)
        std::abort();
    for (std::size_t i = capacity; i < buffer.size(); ++i)
        if (buffer[i] != kGuard) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::ForEachLiveReply(data, size, [](const plat::LiveFrame& frame) {
        for (std::uint32_t items : {kCompetitionPageItems, 3u}) {
            ReadItems(frame, kAllCompetitionsSpecs, items);
            ReadItems(frame, kAvailableCompetitionsByNameSpecs, items);
            ReadItems(frame, kCompetitionDetailsSpecs, items);
        }
        plat::OnlineTask task;
        tavrin::fuzz::ReplyTask(task, frame);
        task.Deliver(frame);
        std::uint64_t id = 0;
        plat::OnlineCompetitionCreateGetResults(&task, &id);
    });
    return 0;
}
