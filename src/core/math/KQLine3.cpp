#include "core/math/KQLine3.h"

#include "core/debug/KQAssert.h"

float KQLine3::DistanceSquared(const KQVector3& point) const {
    KQASSERT(mVector.IsUnit() == true);
    return (point - mOrigin).Cross(mVector).LengthSquared();
}

float KQLine3::DistanceSquared(const KQSegment3& segment, float& s, float& t) const {
    // Minimises |K + s D - t E|^2 = a00 s^2 + 2 a01 s t + a11 t^2 + 2 b0 s + 2 b1 t + c
    // over every s and t in [0, 1].
    const KQVector3& D = mVector;
    const KQVector3 E = segment.mEnd - segment.mStart;
    const KQVector3 K = mOrigin - segment.mStart;
    const float a00 = D.Dot(D);
    const float a01 = -D.Dot(E);
    const float a11 = E.Dot(E);
    const float b0 = K.Dot(D);
    const float c = K.Dot(K);
    const float det = KQFabs(a00 * a11 - a01 * a01);
    if (det >= 0.000001f) {
        const float b1 = -K.Dot(E);
        t = a01 * b0 - a00 * b1;
        if (t >= 0.0f) {
            if (t <= det) {
                const float inv = 1.0f / det;
                s = (a01 * b1 - a11 * b0) * inv;
                t *= inv;
                return s * (a00 * s + a01 * t + 2.0f * b0) + t * (a01 * s + a11 * t + 2.0f * b1) + c;
            }
            // The end of the segment is closest.
            const float tmp = a01 + b0;
            s = -tmp / a00;
            t = 1.0f;
            return tmp * s + a11 + 2.0f * b1 + c;
        }
    }
    // Nearly parallel, or the start of the segment is closest.
    s = -b0 / a00;
    t = 0.0f;
    return b0 * s + c;
}
