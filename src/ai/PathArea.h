// PathArea: a circle the player's platoon hands the path finder (radius 0: not set); kind 1
// an order's leash (the path should stay inside), 0 a flank route's target (stay outside).
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"

struct PathArea {
    KQVector3 mCenter{0.0f, 0.0f, 0.0f};
    float mRadius = 0.0f;
    std::uint8_t mKind = 0;

    void Set(const KQVector3& center, float radius, std::uint8_t kind) {
        mCenter = center;
        mRadius = radius;
        mKind = kind;
    }
    void ClearRadius() { mRadius = 0.0f; }
};
