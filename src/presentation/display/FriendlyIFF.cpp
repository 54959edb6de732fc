#include "presentation/display/FriendlyIFF.h"

#include <cmath>

namespace {

// Halves round down: 2.5 to 2.
float RoundHalfDown(float v) { return std::ceil(v - 0.5f); }

}  // namespace

bool FriendlyIFFShowsName(const FriendlyIFFTarget& target, std::int32_t iffType, bool rangeOn) {
    if (!(target.range > 0.0f) || !target.exists || !target.soldier) return false;
    if (iffType != kIFFReticule && iffType != kIFFNames) return false;
    if (!target.friendly && !rangeOn) return false;
    if (iffType == kIFFNames && !target.dead && target.active) return target.refugee;
    return true;
}

const char16_t* FriendlyIFFManipulationHint(std::int32_t kind) {
    switch (kind) {
        case 1: return u"Press the Left Joystick to Clamber";
        case 2: return u"Press the Left Joystick to Swap Weapons";
        case 4: return u"Press the Left Joystick to Man Gun";
        case 5: return u"Press the Left Joystick to Medic";
        default: return nullptr;
    }
}

void FriendlyIFFNamePlace(std::int32_t textWidth, std::int32_t fontHeight, std::uint32_t numViews, std::int32_t viewWidth,
                          std::int32_t viewHeight, std::int32_t& x, std::int32_t& y) {
    const float half = RoundHalfDown(static_cast<float>(textWidth) * 0.5f);
    float top = RoundHalfDown(312.0f - static_cast<float>(fontHeight) * 0.5f);
    if (numViews > 1) top -= 20.0f;
    x = static_cast<std::int32_t>(static_cast<float>(viewWidth) * 0.5f - half);
    y = static_cast<std::int32_t>((static_cast<float>(viewHeight) - 480.0f) * 0.5f + top);
}
