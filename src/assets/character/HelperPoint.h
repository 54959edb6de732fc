// HelperPoint: a named attachment point of a character ("shoulder", "weapon") on one bone,
// kept relative to that bone's bind pose so the current pose carries it along.
#pragma once

#include <cstdint>

#include "core/math/KQQuat.h"
#include "core/math/KQVector.h"
#include "core/text/KQString.h"

struct HelperPoint {
    // Conjugate of the bone's model-space bind rotation.
    KQQuat inverseBindRotation;
    // The point's rotation relative to its bone.
    KQQuat rotation;
    // The point's model-space bind position minus its bone's bind translation.
    KQVector3 position{0.0f, 0.0f, 0.0f};
    // As read (not lower-cased); empty for rain points.
    KQString name;
    std::uint16_t mBoneIndex = 0;
};
