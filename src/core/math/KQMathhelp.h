// Scalar helpers of the math library (tolerance tests, min/max, clamps, arc cosines)
// and the two text routines every math reader shares. Floats throughout; angles in radians.
#pragma once

#include <cmath>
#include <istream>

inline constexpr float kKQPi = 3.14159265358979f;
inline constexpr float kKQTwoPi = 6.28318530717959f;
inline constexpr float kKQHalfPi = 1.57079632679490f;

// The library's zero tolerance: |x| <= 0.000001 counts as zero.
inline constexpr float kKQZeroTolerance = 0.000001f;

inline float KQFabs(float x) { return std::fabs(x); }

inline bool IsZero(float x) { return KQFabs(x) <= kKQZeroTolerance; }

template <typename T>
inline T KQMin(T a, T b) { return (b < a) ? b : a; }

template <typename T>
inline T KQMax(T a, T b) { return (a < b) ? b : a; }

inline float KQClamp(float value, float lo, float hi) {
    if (lo > value) return lo;
    if (value > hi) return hi;
    return value;
}

inline void KQSwap(float& a, float& b) {
    float t = a;
    a = b;
    b = t;
}

// Arc cosine without checks: an argument outside [-1, 1] gives a non-number.
inline float KQAcos(float x) { return std::acos(x); }

// How much a field of view magnifies beside a reference one: tan(reference / 2) / tan(fov / 2)
// (2 for a view half as wide); 1 for a field of view whose tangent is 0.
inline float ComputeZoomFactor(float fieldOfView, float referenceFieldOfView) {
    const float below = std::tan(fieldOfView * 0.5f);
    return below != 0.0f ? std::tan(referenceFieldOfView * 0.5f) / below : 1.0f;
}

// Asserts the argument lies in [-1, 1], then clamps it there and takes the arc cosine.
float KQAcosClamped(float num);

// Reads one float from a text stream, discarding one character at a time anything
// that cannot start a number ("<", ",", "[", letters). Does nothing once the stream
// has failed or reached its end; `value` keeps its old contents unless a number is read.
void KQTextReadFloat(std::istream& in, float& value);

// Skips white space, then consumes the next character only when it is `c`; any other
// character stays in the stream and is no error.
void KQTextSkipChar(std::istream& in, char c);
