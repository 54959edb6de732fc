// Reads arbitrary bytes as the rank file: the ranges stay ascending whatever the file holds,
// and a rank is answered for any score (0 when nothing was read).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "online/stats/ELO.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    ELO elo;
    elo.LoadRankRanges(in);
    const KQArray<std::uint32_t>& ranges = elo.GetRankRanges();
    for (std::uint32_t ii = 1; ii < ranges.Size(); ++ii)
        if (ranges.Get(ii - 1) > ranges.Get(ii)) std::abort();
    if (elo.GetRank(0xFFFFFFFFu) > ranges.Size()) std::abort();
    return 0;
}
