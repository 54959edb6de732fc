// KQCollisionCylinder: a fixed vertical obstacle of the map (a trunk, a post) as the 2D
// collision sees it: a circle in plan with an optional outer circle, and its stream form.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "core/math/KQVector.h"

class KQCollisionCylinder {
public:
    static constexpr std::uint32_t kStreamSize = 24;

    KQVector3 mPosition{0.0f, 0.0f, 0.0f};  // the base point; x and y take part in the test
    float mRadius = 0.0f;
    float mOuterRadius = 0.0f;  // 0: none
    float mHeight = 0.0f;
    std::int32_t mQueryStamp = 0;  // the last static collision query that tested it

    // A circle of radius moving in plan from from to to, against this cylinder: true on a
    // contact. A move longer than the cylinder's radius stops where it first meets the
    // cylinder; with pushOut the target is then pushed to the sum of the radii plus 0.005
    // from the axis. touchesOuter: the target lies within the outer circle.
    bool Collide2D(const KQVector2& from, KQVector2& to, float radius, bool pushOut, bool* touchesOuter) const;

    // Position, radius, outer radius and height as floats; the stamp is not stored.
    void Read(std::istream& in);
    void Write(std::ostream& out) const;
};
