// Reads arbitrary bytes as the explosion-effect payload, as it comes from another console: a
// refused read changes nothing and raises no fatal error; an accepted one writes back to
// bytes that read the same.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "sim/effects/DisplaySceneExplosionEffectData.h"

namespace {

std::string Written(const DisplaySceneExplosionEffectData& record) {
    std::ostringstream out;
    record.Write(out);
    return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    tavrin::fuzz::FatalErrorCount() = 0;
    DisplaySceneExplosionEffectData record;
    const std::string before = Written(record);
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    record.Read(in);
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    if (!in) {
        if (Written(record) != before) std::abort();
        return 0;
    }
    if (record.GetMedium() > DisplaySceneExplosionEffectData::kMedium_Water) std::abort();
    // Written and read again: the same bytes but for the normal's words, which may move by
    // a quantisation step; the normal within that step.
    const std::string first = Written(record);
    DisplaySceneExplosionEffectData again;
    std::istringstream back(first);
    again.Read(back);
    const std::string second = Written(again);
    if (!back || second.size() != first.size()) std::abort();
    if (first.compare(0, 6, second, 0, 6) != 0 || first.compare(10, std::string::npos, second, 10) != 0) std::abort();
    const KQVector3 a = record.GetCollisionNormal(), b = again.GetCollisionNormal();
    if (std::fabs(a.x - b.x) > 1e-3f || std::fabs(a.y - b.y) > 1e-3f) std::abort();
    return 0;
}
