// Reads arbitrary bytes as the footstep tables file and builds the footstep sets from it,
// then walks every set's steps: nothing the file says may read or write outside a table.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "sound/ambience/FootstepManager.h"
#include "sound/ambience/FootstepTables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    static FootstepTables tables;
    tables.Parse(reinterpret_cast<const char*>(data), size, "fuzz");
    static FootstepManager footsteps;
    footsteps.Build(tables);
    for (std::int32_t type = 0; type < FootstepManager::kTypes; ++type) {
        for (std::int32_t gait = 1; gait <= 3; ++gait) {
            std::int32_t counter = 0;
            std::int32_t crawl = 0;
            for (int step = 0; step < 70; ++step) {
                std::uint32_t start = 0, end = 0;
                footsteps.GetStep(type, gait, counter, start, end);
                footsteps.GetCrawlStep(type, gait, crawl, start, end);
            }
        }
    }
    return 0;
}
