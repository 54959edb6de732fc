// SurfaceImpactClass: the impact class of a surface property id (0 to 107), which picks the
// bullet impacts, the explosions and the collision groups of a surface.
#pragma once

#include <cstdint>

// 0 soils and sand, 1 grass, 2 foliage, 3 metal, 4 wood, 5 rock and concrete, 6 glass, 7 cloth
// and rubber, 8 water, 9 snow and ice, 10 a ruined facade; 0 for an id outside 0 to 107.
std::int32_t SurfaceImpactClass(std::uint32_t surfaceID);

// Mixed rubble (id 105) takes the impact class of one of thirteen materials picked at random,
// anew at each call (once a frame), so that hits on it look different from frame to frame.
void UpdateMixedRubble();
