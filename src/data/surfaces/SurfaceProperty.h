// SurfaceProperty: what the game knows of one kind of collision surface (a surface-property
// id of the level data): the classes that pick its impacts, footsteps and soldier sounds.
#pragma once

#include <cstdint>

// Impact classes: 0 soils and sand, 1 grass and forest floor, 2 foliage, 3 metal, 4 wood and
// carpet, 5 rock, concrete, asphalt, gravel, brick and mixed rubble, 6 glass, 7 cloth, rubber
// and tents, 8 water, 9 snow and ice, 10 a ruined facade.
struct SurfaceProperty {
    std::int32_t mImpactClass = 0;
    std::int32_t mID = 0;
    std::int32_t mFootstepClass = 0;
    std::int32_t mSoldierSoundClass = 1;
    // 16 for a puddle, 23 for the deeper waters, 0 otherwise; nothing reads it.
    std::int32_t mFourthValue = 0;
};
