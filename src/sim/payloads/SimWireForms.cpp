/*
 * Turns positions, unit vectors and wide names into their stream forms and back. Each write has a
 * read that takes the same values in the same order, and quantising is left to the inline helpers
 * of the header. Reads go through a VokStreamReader, whose Ok() carries the failure to the caller.
 */
#include "sim/payloads/SimWireForms.h"

#include <cmath>
#include <string>

#include "core/debug/KQAssertText.h"
#include "core/text/KQStringStorage.h"
#include "frame/messages/VokStreamReader.h"

namespace {

constexpr float kLocationScale = 64.0f;
constexpr float kUnitWordScale = 32767.0f;

}  // namespace

// Truncation loses up to 1/64 m per axis: 10.01 m becomes 640.64, travels as 640 and is read back
// as 10.0 m.
void SimWriteLocation(std::ostream& out, const KQVector3& position) {
    const SimFixedVector fixed = SimQuantiseVector(position, kLocationScale);
    VokPut<std::int16_t>(out, fixed.x);
    VokPut<std::int16_t>(out, fixed.y);
    VokPut<std::int16_t>(out, fixed.z);
}

// Named locals fix the read order, which constructor arguments would leave open. The caller tests
// in.Ok() before using the result.
KQVector3 SimReadLocation(VokStreamReader& in) {
    const auto x = in.Get<std::int16_t>();
    const auto y = in.Get<std::int16_t>();
    const auto z = in.Get<std::int16_t>();
    return KQVector3(x / kLocationScale, y / kLocationScale, z / kLocationScale);
}

void SimReportUnitVectorFault(const KQVector3& unit) {
    KQASSERT_TEXT(unit.x <= 1.0f && unit.x >= -1.0f, "( unitVec.x <= 1.0F ) && ( unitVec.x >= -1.0F )");
    KQASSERT_TEXT(unit.y <= 1.0f && unit.y >= -1.0f, "( unitVec.y <= 1.0F ) && ( unitVec.y >= -1.0F )");
    // The bounds are 0.999 and 1.001 squared, which spares a square root.
    const float lengthSquared = unit.x * unit.x + unit.y * unit.y + unit.z * unit.z;
    KQASSERT_TEXT(lengthSquared > 0.998001f && lengthSquared < 1.002001f, "unitVec.IsUnit()");
}

// Undoes SimUnitVectorToWords. (0, 0, 1) travels as 32767 and 32766: bit 0 of x gives a positive
// sign and is cleared, both words decode to about -0.00003, and z comes out as about 1.
KQVector3 SimWordsToUnitVector(SimUnitWords words) {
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

void SimWriteUnitVector(std::ostream& out, const KQVector3& unit) {
    const SimUnitWords words = SimUnitVectorToWords(unit);
    VokPut<std::uint16_t>(out, words.x);
    VokPut<std::uint16_t>(out, words.y);
}

KQVector3 SimReadUnitVector(VokStreamReader& in) {
    SimUnitWords words;
    words.x = in.Get<std::uint16_t>();
    words.y = in.Get<std::uint16_t>();
    if (!in.Ok()) return KQVector3(0.0f, 0.0f, 1.0f);
    return SimWordsToUnitVector(words);
}

void SimWriteWideName(std::ostream& out, const KQUnicodeString& name) {
    const std::uint32_t length = name.Length();
    VokPut<std::uint32_t>(out, length);
    out.write(reinterpret_cast<const char*>(name.CStr()), static_cast<std::streamsize>(length * sizeof(char16_t)));
}

// A caller that passes its own limit must keep it at 65535 or below, as the length is narrowed to
// unsigned short. The name is set only after all its characters were read.
KQUnicodeString SimReadWideName(VokStreamReader& in, const char* what, std::uint32_t most) {
    const std::uint32_t length = in.Count<std::uint32_t>(sizeof(char16_t), most, what);
    if (!in.Ok() || length == 0) return {};
    std::u16string characters(length, u'\0');
    in.Bytes(characters.data(), std::uint64_t{length} * sizeof(char16_t));
    if (!in.Ok()) return {};
    KQUnicodeString name;
    name.Set(characters.c_str(), static_cast<unsigned short>(length));
    return name;
}
