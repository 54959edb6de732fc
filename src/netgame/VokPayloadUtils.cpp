#include "netgame/VokPayloadUtils.h"

#include <cmath>

#include "core/debug/KQAssertText.h"

void VokPayloadUtils::WriteLocation(std::ostream& out, const KQVector3& location) {
    constexpr float kMost = 32767.0f / kLocationFactor;
    KQASSERT_TEXT(std::fabs(location.x) <= kMost, "fabsf(location.x)<=(32767.0f/kLocationFactor)");
    KQASSERT_TEXT(std::fabs(location.y) <= kMost, "fabsf(location.y)<=(32767.0f/kLocationFactor)");
    KQASSERT_TEXT(std::fabs(location.z) <= kMost, "fabsf(location.z)<=(32767.0f/kLocationFactor)");
    SimWriteLocation(out, location);
}
