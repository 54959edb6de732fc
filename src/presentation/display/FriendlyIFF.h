// FriendlyIFF: the rules of the text the display writes over a player's view about the
// object under his reticule (whose name shows, where and in which colour), the hints of
// what his soldier may handle and the debug rows of what the surface there stops.
#pragma once

#include <cstdint>

// What the view knows of the object under the reticule.
struct FriendlyIFFTarget {
    float range = -1.0f;      // to the hit, -1 when nothing was hit
    bool exists = false;      // an object of the game is under the reticule
    bool soldier = false;
    bool friendly = false;    // of the player's side
    bool dead = false;
    bool active = true;
    bool refugee = false;     // its actor data is named "Refugee"
};

// The identification type of the game: 0 off, 1 by the reticule, 2 by names (which the team
// mates' markers already show).
inline constexpr std::int32_t kIFFOff = 0, kIFFReticule = 1, kIFFNames = 2;

// Whether the target's name is written: a soldier in range under an identification type, a
// friend or any while the range shows; under names only the dead, the inactive and refugees.
bool FriendlyIFFShowsName(const FriendlyIFFTarget& target, std::int32_t iffType, bool rangeOn);
// The hint of a manipulation kind (1 clamber, 2 swap weapons, 4 man a gun, 5 medic); null for
// the others.
const char16_t* FriendlyIFFManipulationHint(std::int32_t kind);
// The name's top left corner in pixels of the view: centred across it, about 312 of the 480
// lines down (20 higher in split screen), for a text of that width and a font of that height.
void FriendlyIFFNamePlace(std::int32_t textWidth, std::int32_t fontHeight, std::uint32_t numViews, std::int32_t viewWidth,
                          std::int32_t viewHeight, std::int32_t& x, std::int32_t& y);

// A row of the collision-data text: its words and its height as a fraction of the 480 lines.
struct CollisionDataRow {
    const char16_t* text;
    float y;
};
// The rows of the collision kinds a hit surface stops (bit 0 gunshots, 1 grenades, 2 the line
// of sight, 3 foliage, 4 water, 5 forest), in that order, and "SOLID" in the grenades' row
// when none of the first three is set; the count written (at most 7).
std::uint32_t CollisionDataRows(std::uint32_t hitFlags, CollisionDataRow (&rows)[7]);
// The range row: "%3.1f M" past 0.1 m, else "--- M" (out holds 16 characters).
void CollisionDataRange(float range, char16_t (&out)[16]);
