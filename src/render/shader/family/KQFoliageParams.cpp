/*
 * Defines the foliage values and the wind table; strength and direction are stored apart and
 * multiplied at each lookup, so a change to either shows at the next GetFoliageWind call.
 */
#include "render/shader/family/KQFoliageParams.h"

std::int32_t gFoliageWindSlot = 0;
float gFoliageSwayX = 0.0f;
float gFoliageSwayY = 0.0f;
float gFoliageSwayAmount = 0.0f;
float gFoliageDensity = 1.0f;

float gWindStrength[kFoliageWindSlots] = {};
KQVector3 gWindDirection[kFoliageWindSlots];

void ResetFoliageWind() {
    for (std::int32_t i = 0; i < kFoliageWindSlots; ++i) {
        gWindStrength[i] = 0.0f;
        gWindDirection[i] = KQVector3(0.0f, 0.0f, 0.0f);
    }
}

KQVector3 GetFoliageWind(std::int32_t slot) {
    if (slot < 0 || slot >= kFoliageWindSlots) return KQVector3(0.0f, 0.0f, 0.0f);
    return gWindDirection[slot] * gWindStrength[slot];
}
