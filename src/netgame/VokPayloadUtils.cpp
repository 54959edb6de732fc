#include "netgame/VokPayloadUtils.h"

#include <cmath>

#include "core/debug/KQAssertText.h"
#include "frame/messages/VokStreamReader.h"
#include "sim/payloads/SimWireForms.h"

namespace {

// trunc((c + 1) x 32767), held to the word, bit 0 cleared.
std::uint16_t UnitWord(float c) {
    const float scaled = std::trunc((c + 1.0f) * VokPayloadUtils::kUnitWordScale);
    const float held = scaled > 0.0f ? (scaled < 65535.0f ? scaled : 65535.0f) : 0.0f;  // NaN: 0
    return static_cast<std::uint16_t>(static_cast<std::uint16_t>(held) & ~1u);
}

}  // namespace

VokPayloadUtils::UnitWords VokPayloadUtils::UnitVectorToWords(const KQVector3& unit) {
    KQASSERT_TEXT(unit.x <= 1.0f && unit.x >= -1.0f, "( unitVec.x <= 1.0F ) && ( unitVec.x >= -1.0F )");
    KQASSERT_TEXT(unit.y <= 1.0f && unit.y >= -1.0f, "( unitVec.y <= 1.0F ) && ( unitVec.y >= -1.0F )");
    KQASSERT_TEXT(unit.IsUnit(), "unitVec.IsUnit()");
    UnitWords words{UnitWord(unit.x), UnitWord(unit.y)};
    if (unit.z >= 0.0f) words.x = static_cast<std::uint16_t>(words.x | 1u);
    else words.y = static_cast<std::uint16_t>(words.y | 1u);
    return words;
}

KQVector3 VokPayloadUtils::WordsToUnitVector(UnitWords words) {
    float sign = 1.0f;
    if (words.x & 1u) {
        words.x = static_cast<std::uint16_t>(words.x & ~1u);
    } else {
        KQASSERT_TEXT(words.y & 1u, "b & 0x0001");
        sign = -1.0f;
        words.y = static_cast<std::uint16_t>(words.y & ~1u);
    }
    const float x = static_cast<float>(words.x) / kUnitWordScale - 1.0f;
    const float y = static_cast<float>(words.y) / kUnitWordScale - 1.0f;
    // Quantisation may leave x*x + y*y a little above 1, and a peer may send anything.
    const float left = 1.0f - x * x - y * y;
    const float z = left > 0.0f && std::fabs(left) >= 0.000001f ? sign * std::sqrt(left) : 0.0f;
    return KQVector3(x, y, z);
}

void VokPayloadUtils::WriteLocation(std::ostream& out, const KQVector3& location) {
    constexpr float kMost = 32767.0f / kLocationFactor;
    KQASSERT_TEXT(std::fabs(location.x) <= kMost, "fabsf(location.x)<=(32767.0f/kLocationFactor)");
    KQASSERT_TEXT(std::fabs(location.y) <= kMost, "fabsf(location.y)<=(32767.0f/kLocationFactor)");
    KQASSERT_TEXT(std::fabs(location.z) <= kMost, "fabsf(location.z)<=(32767.0f/kLocationFactor)");
    SimWriteLocation(out, location);
}

KQVector3 VokPayloadUtils::ReadLocation(VokStreamReader& in) { return SimReadLocation(in); }

void VokPayloadUtils::WriteUnitVector(std::ostream& out, const KQVector3& unit) {
    const UnitWords words = UnitVectorToWords(unit);
    VokPut<std::uint16_t>(out, words.x);
    VokPut<std::uint16_t>(out, words.y);
}

KQVector3 VokPayloadUtils::ReadUnitVector(VokStreamReader& in) {
    UnitWords words;
    words.x = in.Get<std::uint16_t>();
    words.y = in.Get<std::uint16_t>();
    if (!in.Ok()) return KQVector3(0.0f, 0.0f, 1.0f);
    return WordsToUnitVector(words);
}
