#include "sim/payloads/SimWireForms.h"

#include <cmath>
#include <string>

#include "core/text/KQStringStorage.h"
#include "frame/messages/VokStreamReader.h"

namespace {

constexpr float kLocationScale = 64.0f;

std::int16_t Quantised(float coordinate) {
    const float scaled = std::trunc(coordinate * kLocationScale);
    if (!(scaled > -32768.0f)) return scaled < 0.0f ? -32768 : 0;  // also NaN, as 0
    if (scaled > 32767.0f) return 32767;
    return static_cast<std::int16_t>(scaled);
}

}  // namespace

void SimWriteLocation(std::ostream& out, const KQVector3& position) {
    VokPut<std::int16_t>(out, Quantised(position.x));
    VokPut<std::int16_t>(out, Quantised(position.y));
    VokPut<std::int16_t>(out, Quantised(position.z));
}

KQVector3 SimReadLocation(VokStreamReader& in) {
    const auto x = in.Get<std::int16_t>();
    const auto y = in.Get<std::int16_t>();
    const auto z = in.Get<std::int16_t>();
    return KQVector3(x / kLocationScale, y / kLocationScale, z / kLocationScale);
}

void SimWriteWideName(std::ostream& out, const KQUnicodeString& name) {
    const std::uint32_t length = name.Length();
    VokPut<std::uint32_t>(out, length);
    out.write(reinterpret_cast<const char*>(name.CStr()), static_cast<std::streamsize>(length * sizeof(char16_t)));
}

KQUnicodeString SimReadWideName(VokStreamReader& in, const char* what) {
    const std::uint32_t length = in.Count<std::uint32_t>(sizeof(char16_t), kMaxStringLength, what);
    if (!in.Ok() || length == 0) return {};
    std::u16string characters(length, u'\0');
    in.Bytes(characters.data(), std::uint64_t{length} * sizeof(char16_t));
    if (!in.Ok()) return {};
    KQUnicodeString name;
    name.Set(characters.c_str(), static_cast<unsigned short>(length));
    return name;
}
