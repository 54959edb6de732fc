// A 3D segment: its start point and then its end point (segment vector = end - start).
// Measures points and other segments against it, overlaps and merges collinear segments.
// A segment of zero length measures as the point it sits on.
#pragma once

#include <istream>
#include <ostream>

#include "core/math/KQVector.h"

class KQSegment3 {
public:
    KQVector3 mStart;
    KQVector3 mEnd;

    KQSegment3() : mStart(0.0f, 0.0f, 0.0f), mEnd(0.0f, 0.0f, 0.0f) {}
    KQSegment3(const KQVector3& start, const KQVector3& end) : mStart(start), mEnd(end) {}

    void GetPoints(KQVector3& start, KQVector3& end) const {
        start = mStart;
        end = mEnd;
    }

    // The squared distance from p to the segment; closest receives the nearest point
    // (an end point when p lies beyond that end).
    float ClosestPoint(const KQVector3& p, KQVector3& closest) const;
    // The same as a distance (fast square root).
    float Distance(const KQVector3& p, KQVector3& closest) const;
    // The smallest distance between the two segments (0 when they cross).
    float SegmentDistance(const KQSegment3& other) const;

    // The common part of two segments on one line: the middle two of the four end
    // points in order along this segment. False when either segment has no length or
    // the other lies wholly before the start or past the end. Collinearity is not tested.
    bool Overlap(const KQSegment3& other, KQSegment3& result) const;
    // Grows this segment along its line to cover the other, when the other starts or
    // ends within `tolerance` of it; false (unchanged) otherwise.
    bool Merge(const KQSegment3& other, float tolerance);

    // The lines' points nearest the origin lie within the squared distance
    // `distanceTolerance` of each other and the segments are parallel.
    bool IsCollinear(const KQSegment3& other, float distanceTolerance, float angleTolerance) const;
    // The directions differ by at most `tolerance` radians from 0 or from pi. A segment
    // without length has no direction and is parallel to nothing.
    bool IsParallel(const KQSegment3& other, float tolerance) const;

    // The same end points, in the same or in the swapped order (tolerance compare).
    bool operator==(const KQSegment3& other) const;
    bool operator!=(const KQSegment3& other) const { return !(*this == other); }
};

// Text form "[<x, y, z>, <x, y, z>]"; the reader takes two vectors and a closing "]".
std::ostream& operator<<(std::ostream& out, const KQSegment3& segment);
std::istream& operator>>(std::istream& in, KQSegment3& segment);

// A comparator for sorting parameters: 1 when a > b, -1 when b > a, else 0.
int CompareFloats(float a, float b);
