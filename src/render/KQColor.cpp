#include "render/KQColor.h"

#include <cmath>
#include <istream>
#include <ostream>

namespace {

// channel x 255 rounded to the nearest (ties to even, the default rounding), held to 0-255.
// Within the range the sum with 1.5 x 2^23 drops the fraction the way the current rounding
// does, as nearbyint would, without a library call; beyond it the clamps decide.
std::uint32_t ToByte(float channel) {
    const float scaled = channel * 255.0f;
    if (!(scaled > 0.5f)) return 0;  // rounds to 0 or below; also NaN
    if (scaled > 254.5f) return 255;  // rounds to 255 or above
    constexpr float kRound = 12582912.0f;  // 1.5 x 2^23
    return static_cast<std::uint32_t>((scaled + kRound) - kRound);
}

}  // namespace

void KQColor::SetARGB(std::uint32_t argb) {
    b = static_cast<float>(argb & 0xFF) / 255.0f;
    g = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
    r = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
    a = static_cast<float>((argb >> 24) & 0xFF) / 255.0f;
}

void KQColor::SetBytes(int red, int green, int blue, int alpha) {
    r = static_cast<float>(red) / 255.0f;
    g = static_cast<float>(green) / 255.0f;
    b = static_cast<float>(blue) / 255.0f;
    a = static_cast<float>(alpha) / 255.0f;
}

std::uint8_t KQColor::GetAlphaByte() const { return static_cast<std::uint8_t>(ToByte(a)); }

std::uint8_t KQColor::ChannelByte(float channel) { return static_cast<std::uint8_t>(ToByte(channel)); }

std::uint32_t KQColor::ToARGB() const { return ToByte(a) << 24 | ToByte(r) << 16 | ToByte(g) << 8 | ToByte(b); }

std::ostream& operator<<(std::ostream& out, const KQColor& color) {
    return out << color.r << ", " << color.g << ", " << color.b << ", " << color.a;
}

std::istream& operator>>(std::istream& in, KQColor& color) { return in >> color.r >> color.g >> color.b >> color.a; }
