// The impact class of each surface property id, the one column of the surface properties
// the bullet impacts, the explosions and the collision groups read: 0 soils and sand, 1 grass
// and forest floor, 2 foliage, 3 metal, 4 wood and carpet, 5 rock, concrete and the like, 6
// glass, 7 cloth and rubber, 8 water, 9 snow and ice, 10 a ruined facade.
#include <cstddef>
#include <cstdint>

#include "core/math/KQRandom.h"
#include "hud/SurfaceImpactClass.h"

namespace {

// The classes by id, in runs of equal values.
struct Run {
    std::uint8_t first, last;
    std::int8_t impact;
};
constexpr Run kImpactRuns[] = {
    {0, 0, 0},     {1, 26, 3},    {27, 32, 1},   {33, 33, 2},   {34, 40, 5},   {41, 57, 4},   {58, 66, 0},
    {67, 71, 9},   {72, 79, 5},   {80, 85, 6},   {86, 87, 4},   {88, 91, 8},   {92, 92, 7},   {93, 94, 3},
    {95, 95, 7},   {96, 96, 4},   {97, 97, 6},   {98, 98, 3},   {99, 99, 4},   {100, 100, 7}, {101, 101, 3},
    {102, 102, 6}, {103, 104, 7}, {105, 105, 5}, {106, 106, 10}, {107, 107, 1},
};
constexpr std::uint32_t kNumSurfaceProperties = 108;
constexpr std::uint32_t kMixedRubble = 105;
// "Scrap_Metal", "Small_Rock", "Metal_Bars", "Lumber", "Loose_Dirt", "Gravel",
// "Concrete_Floor", "Asphalt", "Tin_Roof", "Glass_Door", "Brick_Wall", "Concrete_Floor",
// "Lumber".
constexpr std::uint32_t kRubblePicks[13] = {17, 34, 1, 50, 62, 78, 73, 77, 15, 84, 79, 73, 50};
std::int32_t gMixedRubbleClass = 5;

std::int32_t TableClass(std::uint32_t surfaceID) {
    for (const Run& run : kImpactRuns) {
        if (surfaceID >= run.first && surfaceID <= run.last) return run.impact;
    }
    return 0;
}

}  // namespace

std::int32_t SurfaceImpactClass(std::uint32_t surfaceID) {
    if (surfaceID >= kNumSurfaceProperties) return 0;
    return surfaceID == kMixedRubble ? gMixedRubbleClass : TableClass(surfaceID);
}

void UpdateMixedRubble() {
    // The pick only changes how a hit looks and sounds: it draws from the effects' generator,
    // never the game's.
    gMixedRubbleClass = TableClass(kRubblePicks[gEffectsRandom.IntRange(0, 12)]);
}
