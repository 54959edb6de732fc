/*
 * Turns packed or byte colours into float channels, where byte 255 becomes exactly 1.0, and
 * streams the channels in the order r, g, b, a.
 */
#include "render/KQColor.h"

#include <istream>
#include <ostream>

// Unpacks from the low byte up: 0xFF00FF00 gives b 0, g 1, r 0, a 1.
void KQColor::SetARGB(std::uint32_t argb) {
    b = static_cast<float>(argb & 0xFF) / 255.0f;
    g = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
    r = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
    a = static_cast<float>((argb >> 24) & 0xFF) / 255.0f;
}

// Nothing is clamped here: 510 is stored as 2.0.
void KQColor::SetBytes(int red, int green, int blue, int alpha) {
    r = static_cast<float>(red) / 255.0f;
    g = static_cast<float>(green) / 255.0f;
    b = static_cast<float>(blue) / 255.0f;
    a = static_cast<float>(alpha) / 255.0f;
}

std::uint8_t KQColor::GetAlphaByte() const { return static_cast<std::uint8_t>(ToByte(a)); }

std::ostream& operator<<(std::ostream& out, const KQColor& color) {
    return out << color.r << ", " << color.g << ", " << color.b << ", " << color.a;
}

std::istream& operator>>(std::istream& in, KQColor& color) { return in >> color.r >> color.g >> color.b >> color.a; }
