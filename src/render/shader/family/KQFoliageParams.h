// The process-wide values the tree shaders read when they draw: what the static foliage
// node of the last tree stored before drawing its model, and the wind table that the
// effects manager fills from the effect definitions. Render thread only, unsynchronised.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"

inline constexpr std::int32_t kFoliageWindSlots = 100;

extern std::int32_t gFoliageWindSlot;  // index into the wind table; outside 0-99 means no wind
extern float gFoliageSwayX;
extern float gFoliageSwayY;
extern float gFoliageSwayAmount;
extern float gFoliageDensity;  // 1.0 until a foliage node sets it

extern float gWindStrength[kFoliageWindSlots];
extern KQVector3 gWindDirection[kFoliageWindSlots];

// All slots back to no wind.
void ResetFoliageWind();
// Strength x direction of a slot; the zero vector for a slot outside the table.
KQVector3 GetFoliageWind(std::int32_t slot);
