// VehicleMath: the small vector helpers the vehicle AIs steer with: ground-plane vectors and
// distances, clamps, and unit vectors that stay numbers for a vector of no length. Headings
// and steering angles are in degrees.
#pragma once

#include "core/math/KQVector.h"

namespace vehicle_math {

inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kRadToDeg = 180.0f / kPi;

inline KQVector3 Flat(const KQVector3& v) { return KQVector3(v.x, v.y, 0.0f); }
inline float FlatDistance(const KQVector3& a, const KQVector3& b) { return Flat(a - b).Length(); }
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }
// Zero for a vector of no length (its direction would be no number).
inline KQVector3 Unit(const KQVector3& v) {
    return v.LengthSquared() > 1e-12f ? v.Normalized() : KQVector3(0.0f, 0.0f, 0.0f);
}

}  // namespace vehicle_math
