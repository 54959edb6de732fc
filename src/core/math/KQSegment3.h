// A 3D segment: its start point and then its end point (segment vector = end - start).
// The line-to-segment distance of KQLine3 reads it; the scene's geometry tests add to it.
#pragma once

#include "core/math/KQVector.h"

class KQSegment3 {
public:
    KQVector3 mStart;
    KQVector3 mEnd;

    KQSegment3() : mStart(0.0f, 0.0f, 0.0f), mEnd(0.0f, 0.0f, 0.0f) {}
    KQSegment3(const KQVector3& start, const KQVector3& end) : mStart(start), mEnd(end) {}
};
