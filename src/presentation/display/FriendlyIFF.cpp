/*
 * Decides what text stands over the reticule's target and where, and builds the debug rows for a
 * hit surface. The functions share no state: each works from its arguments alone, so they may be
 * called in any order.
 */
#include "presentation/display/FriendlyIFF.h"

#include <cmath>
#include <cstdio>

namespace {

// Halves round down: 2.5 to 2.
float RoundHalfDown(float v) { return std::ceil(v - 0.5f); }

}  // namespace

bool FriendlyIFFShowsName(const FriendlyIFFTarget& target, std::int32_t iffType, bool rangeOn) {
    // Written as a negated comparison so that a range that is not a number is refused along with 0
    // and the -1 of no hit.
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
    // A text 101 wide in a 640 x 480 view gives half = 50 and x = 270; a font 16 high gives y =
    // 304. In a split pane 240 high, y is -120 + 284 = 164.
    const float half = RoundHalfDown(static_cast<float>(textWidth) * 0.5f);
    float top = RoundHalfDown(312.0f - static_cast<float>(fontHeight) * 0.5f);
    if (numViews > 1) top -= 20.0f;
    x = static_cast<std::int32_t>(static_cast<float>(viewWidth) * 0.5f - half);
    y = static_cast<std::int32_t>((static_cast<float>(viewHeight) - 480.0f) * 0.5f + top);
}

std::uint32_t CollisionDataRows(std::uint32_t hitFlags, CollisionDataRow (&rows)[7]) {
    static const CollisionDataRow kKinds[6] = {{u"GUNSHOT", 0.4541667f}, {u"GRENADE", 0.4854167f},
                                               {u"LOS", 0.5166667f},     {u"FOLIAGE", 0.5479167f},
                                               {u"FOREST", 0.5791667f},  {u"WATER", 0.6104167f}};
    // Bits in the rows' order: forest is bit 5, water bit 4.
    static const std::uint32_t kBits[6] = {0x01, 0x02, 0x04, 0x08, 0x20, 0x10};
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < 6; ++i)
        if (hitFlags & kBits[i]) rows[count++] = kKinds[i];
    // Flags 0x10 give WATER, then SOLID. SOLID may share the GRENADE height because it needs that
    // bit clear.
    if ((hitFlags & 0x07) == 0) rows[count++] = CollisionDataRow{u"SOLID", 0.4854167f};
    return count;
}

void CollisionDataRange(float range, char16_t (&out)[16]) {
    char text[16];
    // 12.34 becomes "12.3 M"; exactly 0.1 still gives the dashes.
    if (range > 0.1f) std::snprintf(text, sizeof text, "%3.1f M", static_cast<double>(range));
    else std::snprintf(text, sizeof text, "--- M");
    std::size_t i = 0;
    for (; text[i] != '\0' && i + 1 < 16; ++i) out[i] = static_cast<char16_t>(text[i]);
    out[i] = u'\0';
}
