/*
 * Runs the segment operations over tables of hand-worked cases: nearest points, distances,
 * overlap, merging, parallel and collinear tests, then equality and text. Rows of segments carry a
 * label for the failure messages. Segments without length come up again and again, since they have
 * no direction and an operation has to settle what that means. Equality ignores the order of the
 * ends, so where direction matters the ends are compared one by one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "core/math/KQSegment3.h"
#include "tests/core/math/MathTestSupport.h"

namespace {

using V = KQVector3;

TEST(SegmentTest, ClosestPoint) {
    // d2 is the squared distance: from (6, 0, 3) the nearest point is the end (4, 0, 0), and 2 x 2
    // + 3 x 3 = 13.
    const struct {
        KQSegment3 segment;
        V p, closest;
        float d2;
        const char* what;
    } cases[] = {
        {KQSegment3(V(0, 0, 0), V(4, 0, 0)), V(-1, 2, 0), V(0, 0, 0), 5, "before the start"},
        {KQSegment3(V(0, 0, 0), V(4, 0, 0)), V(6, 0, 3), V(4, 0, 0), 13, "beyond the end"},
        {KQSegment3(V(0, 0, 0), V(4, 0, 0)), V(1, 2, 0), V(1, 0, 0), 4, "beside"},
        {KQSegment3(V(1, 1, 1), V(1, 1, 1)), V(1, 1, 3), V(1, 1, 1), 4, "no length: a point"},
    };
    for (const auto& k : cases) {
        V closest;
        EXPECT_FLOAT_EQ(k.segment.ClosestPoint(k.p, closest), k.d2) << k.what;
        mathtest::ExpectNear(closest, k.closest.x, k.closest.y, k.closest.z, 1e-6);
        // Distance returns the root of what ClosestPoint returns. It receives the same output
        // argument, so the point from ClosestPoint is checked before this call.
        EXPECT_NEAR(k.segment.Distance(k.p, closest), std::sqrt(k.d2), 1e-4) << k.what;
    }
}

TEST(SegmentTest, SegmentDistance) {
    // For the parallel pair set apart, the nearest ends (2, 0, 0) and (5, 1, 0) give sqrt(9 + 1).
    // Parallel lines have no single nearest pair, and a segment without length has no line; the
    // latter is tried on each side because only a.SegmentDistance(b) is called.
    const struct {
        KQSegment3 a, b;
        float distance;
        const char* what;
    } cases[] = {
        {KQSegment3(V(0, 0, 0), V(2, 2, 0)), KQSegment3(V(0, 2, 0), V(2, 0, 0)), 0, "crossing"},
        {KQSegment3(V(0, 0, 0), V(2, 0, 0)), KQSegment3(V(1, -1, 1), V(1, 1, 1)), 1, "skew"},
        {KQSegment3(V(0, 0, 0), V(2, 0, 0)), KQSegment3(V(5, 1, 0), V(7, 1, 0)), std::sqrt(10.0f), "parallel, apart"},
        {KQSegment3(V(0, 0, 0), V(4, 0, 0)), KQSegment3(V(1, 1, 0), V(3, 1, 0)), 1, "parallel, side by side"},
        {KQSegment3(V(0, 0, 0), V(1, 0, 0)), KQSegment3(V(2, 0, 0), V(3, 0, 0)), 1, "collinear, end to end"},
        {KQSegment3(V(0, 0, 0), V(2, 0, 0)), KQSegment3(V(4, 3, 0), V(5, 9, 0)), std::sqrt(13.0f), "ends nearest"},
        {KQSegment3(V(0, 0, 0), V(4, 0, 0)), KQSegment3(V(2, 3, 0), V(2, 3, 0)), 3, "the other has no length"},
        {KQSegment3(V(2, 3, 0), V(2, 3, 0)), KQSegment3(V(0, 0, 0), V(4, 0, 0)), 3, "this has no length"},
        {KQSegment3(V(0, 0, 0), V(0, 0, 0)), KQSegment3(V(3, 4, 0), V(3, 4, 0)), 5, "two points"},
    };
    for (const auto& k : cases) EXPECT_NEAR(k.a.SegmentDistance(k.b), k.distance, 1e-4) << k.what;
}

TEST(SegmentTest, Overlap) {
    const KQSegment3 a(V(0, 0, 0), V(2, 0, 0));
    // The overlap is the part common to both: a runs from 0 to 2 on x, so 1 to 3 leaves 1 to 2. A
    // segment without length gives false even when it lies inside.
    const struct {
        KQSegment3 other;
        bool overlaps;
        KQSegment3 result;
        const char* what;
    } cases[] = {
        {KQSegment3(V(1, 0, 0), V(3, 0, 0)), true, KQSegment3(V(1, 0, 0), V(2, 0, 0)), "partly"},
        {KQSegment3(V(3, 0, 0), V(1, 0, 0)), true, KQSegment3(V(2, 0, 0), V(1, 0, 0)), "partly, reversed"},
        {KQSegment3(V(0.5f, 0, 0), V(1, 0, 0)), true, KQSegment3(V(0.5f, 0, 0), V(1, 0, 0)), "inside"},
        {KQSegment3(V(-1, 0, 0), V(3, 0, 0)), true, KQSegment3(V(0, 0, 0), V(2, 0, 0)), "around"},
        {KQSegment3(V(3, 0, 0), V(4, 0, 0)), false, KQSegment3(), "past the end"},
        {KQSegment3(V(-3, 0, 0), V(-1, 0, 0)), false, KQSegment3(), "before the start"},
        {KQSegment3(V(1, 0, 0), V(1, 0, 0)), false, KQSegment3(), "no length"},
    };
    for (const auto& k : cases) {
        KQSegment3 result;
        EXPECT_EQ(a.Overlap(k.other, result), k.overlaps) << k.what;
        // Either order of the ends (segments compare that way).
        if (k.overlaps) {
            EXPECT_EQ(result, k.result) << k.what << ": " << result;
        }
    }
    KQSegment3 result;
    EXPECT_FALSE(KQSegment3(V(1, 1, 1), V(1, 1, 1)).Overlap(a, result));
}

TEST(SegmentTest, Merge) {
    // With a tolerance of 0.1 the gap from 2 to 2.05 is bridged and the one from 2 to 2.5 is not.
    // True means the two now count as one segment, even when nothing changed, as for one lying
    // inside. Two points 0.05 apart merge, but the first keeps its place rather than growing into
    // a short segment.
    const struct {
        KQSegment3 segment, other;
        bool merged;
        KQSegment3 result;
        const char* what;
    } cases[] = {
        {KQSegment3(V(0, 0, 0), V(2, 0, 0)), KQSegment3(V(1, 0, 0), V(3, 0, 0)), true,
         KQSegment3(V(0, 0, 0), V(3, 0, 0)), "grows at the end"},
        {KQSegment3(V(0, 0, 0), V(2, 0, 0)), KQSegment3(V(-1, 0, 0), V(1, 0, 0)), true,
         KQSegment3(V(-1, 0, 0), V(2, 0, 0)), "grows at the start"},
        {KQSegment3(V(0, 0, 0), V(2, 0, 0)), KQSegment3(V(2.05f, 0, 0), V(3, 0, 0)), true,
         KQSegment3(V(0, 0, 0), V(3, 0, 0)), "a gap within the tolerance"},
        {KQSegment3(V(0, 0, 0), V(2, 0, 0)), KQSegment3(V(2.5f, 0, 0), V(3, 0, 0)), false,
         KQSegment3(V(0, 0, 0), V(2, 0, 0)), "a gap beyond it"},
        {KQSegment3(V(2, 0, 0), V(0, 0, 0)), KQSegment3(V(-1, 0, 0), V(1, 0, 0)), true,
         KQSegment3(V(2, 0, 0), V(-1, 0, 0)), "this reversed"},
        {KQSegment3(V(0, 0, 0), V(0, 0, 4)), KQSegment3(V(0, 0, 1), V(0, 0, 2)), true,
         KQSegment3(V(0, 0, 0), V(0, 0, 4)), "inside: unchanged"},
        {KQSegment3(V(1, 0, 0), V(1, 0, 0)), KQSegment3(V(0, 0, 0), V(3, 0, 0)), true,
         KQSegment3(V(0, 0, 0), V(3, 0, 0)), "a point takes the other's line"},
        {KQSegment3(V(1, 0, 0), V(1, 0, 0)), KQSegment3(V(1.05f, 0, 0), V(1.05f, 0, 0)), true,
         KQSegment3(V(1, 0, 0), V(1, 0, 0)), "two points close together"},
        {KQSegment3(V(1, 0, 0), V(1, 0, 0)), KQSegment3(V(4, 0, 0), V(4, 0, 0)), false,
         KQSegment3(V(1, 0, 0), V(1, 0, 0)), "two points apart"},
    };
    for (const auto& k : cases) {
        KQSegment3 segment = k.segment;
        EXPECT_EQ(segment.Merge(k.other, 0.1f), k.merged) << k.what;
        // The ends are compared in order because Merge keeps the direction: 2 to 0 joined with -1
        // to 1 becomes 2 to -1. On false the segment must be as before.
        mathtest::ExpectNear(segment.mStart, k.result.mStart.x, k.result.mStart.y, k.result.mStart.z, 1e-5);
        mathtest::ExpectNear(segment.mEnd, k.result.mEnd.x, k.result.mEnd.y, k.result.mEnd.z, 1e-5);
    }
}

TEST(SegmentTest, ParallelAndCollinear) {
    const KQSegment3 a(V(0, 0, 0), V(1, 0, 0));
    // The tilted row rises 0.01 over a length of 2, an angle of about 0.005, within 0.05.
    // Collinear asks for nearness to the line as well, so the row a unit away is only parallel.
    // Opposite directions count as parallel.
    const struct {
        KQSegment3 other;
        bool parallel, collinear;
        const char* what;
    } cases[] = {
        {KQSegment3(V(5, 0, 0), V(7, 0, 0)), true, true, "same line"},
        {KQSegment3(V(7, 0, 0), V(5, 0, 0)), true, true, "same line, reversed"},
        {KQSegment3(V(5, 1, 0), V(7, 1, 0)), true, false, "parallel, a unit apart"},
        {KQSegment3(V(5, 0, 0), V(7, 0.01f, 0)), true, true, "within the angle"},
        {KQSegment3(V(5, 0, 0), V(5, 2, 0)), false, false, "square"},
        {KQSegment3(V(5, 0, 0), V(5, 0, 0)), false, false, "no length: no direction"},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(a.IsParallel(k.other, 0.05f), k.parallel) << k.what;
        EXPECT_EQ(a.IsCollinear(k.other, 0.01f, 0.05f), k.collinear) << k.what;
    }
}

TEST(SegmentTest, EqualityTextAndComparator) {
    const KQSegment3 a(V(1, 2, 3), V(4, 5, 6));
    EXPECT_TRUE(a == KQSegment3(V(1, 2, 3), V(4, 5, 6)));
    EXPECT_TRUE(a == KQSegment3(V(4, 5, 6), V(1, 2, 3)));  // swapped ends
    // 3.0000005f is a different float from 3, so equality allows a small difference.
    EXPECT_TRUE(a == KQSegment3(V(1, 2, 3.0000005f), V(4, 5, 6)));
    EXPECT_TRUE(a != KQSegment3(V(1, 2, 3), V(4, 5, 7)));

    std::ostringstream out;
    out << a;
    EXPECT_EQ(out.str(), "[<1, 2, 3>, <4, 5, 6>]");
    std::istringstream in(out.str() + " next");
    KQSegment3 read;
    in >> read;
    EXPECT_TRUE(read == a);
    std::string rest;
    in >> rest;
    EXPECT_EQ(rest, "next");  // the closing bracket was consumed

    const struct {
        float a, b;
        int result;
    } compares[] = {{2, 1, 1}, {1, 2, -1}, {1, 1, 0}, {NAN, 1, 0}};
    // NaN is neither less nor greater than 1, so it compares as 0, the same as equal.
    for (const auto& c : compares) EXPECT_EQ(CompareFloats(c.a, c.b), c.result) << c.a << " " << c.b;
}

}  // namespace
