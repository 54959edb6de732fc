/*
 * Exercises a rectangle held as left, right, top and bottom, along with the screen rectangle and
 * the region built on it. The tests go from clipping and comparison to growth by union, which
 * starts from an inverted empty rectangle, and on to merging two regions with their object lists.
 * Each test builds its own values, so none depends on another having run.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "scene/screen/KQRect.h"

namespace {

void ExpectRect(const KQRect& r, float left, float right, float top, float bottom) {
    EXPECT_EQ(r, KQRect(left, right, top, bottom))
        << r.GetLeft() << " " << r.GetRight() << " " << r.GetTop() << " " << r.GetBottom();
}

TEST(RectTest, Intersect) {
    const struct {
        KQRect other;
        bool overlaps;
        KQRect result;
        const char* what;
    } cases[] = {
        {KQRect(10, 20, 0, 10), true, KQRect(10, 10, 0, 10), "touching on the right: zero width"},
        {KQRect(11, 20, 0, 10), false, KQRect(0, 10, 0, 10), "apart: unchanged"},
        {KQRect(5, 20, -5, 5), true, KQRect(5, 10, 0, 5), "overlapping a corner"},
        {KQRect(2, 3, 2, 3), true, KQRect(2, 3, 2, 3), "inside"},
        {KQRect(0, 10, 11, 12), false, KQRect(0, 10, 0, 10), "below"},
    };
    for (const auto& k : cases) {
        // Intersect clips r in place, so every case needs a fresh square. For (5, 20, -5, 5) the
        // larger left and top and the smaller right and bottom remain: 5, 10, 0, 5.
        KQRect r(0, 10, 0, 10);
        EXPECT_EQ(r.Intersect(k.other), k.overlaps) << k.what;
        ExpectRect(r, k.result.GetLeft(), k.result.GetRight(), k.result.GetTop(), k.result.GetBottom());
    }
    // A NaN member never makes the rectangles disjoint.
    KQRect r(0, 10, 0, 10);
    EXPECT_TRUE(r.Intersect(KQRect(NAN, 5, 0, 5)));
}

TEST(RectTest, EqualityAndCopies) {
    const KQRect a(0, 1, 0, 1);
    EXPECT_TRUE(a == a);
    EXPECT_FALSE(a != KQRect(0, 1, 0, 1));
    EXPECT_TRUE(a != KQRect(0, 1, 0, 2));
    const KQRect withNaN(0, NAN, 0, 1);
    // NaN compares unequal even to itself, so a rectangle holding one is not equal to itself
    // either.
    EXPECT_FALSE(withNaN == withNaN);
    KQRect copy(5, 6, 7, 8);
    copy = a;
    ExpectRect(copy, 0, 1, 0, 1);
    copy.SetBottom(4);
    EXPECT_EQ(copy.GetBottom(), 4.0f);
}

TEST(RectTest, ScreenRectsStartEmptyAndGrowByUnion) {
    ScreenRect rect;
    EXPECT_TRUE(rect.IsEmpty());
    // The empty rectangle is inside out: taking minima and maxima with a real rectangle gives
    // exactly that rectangle.
    ExpectRect(rect, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX);
    rect.Union(KQRect(2, 4, 6, 8));
    ExpectRect(rect, 2, 4, 6, 8);
    EXPECT_FALSE(rect.IsEmpty());
    rect.Union(KQRect(3, 5, 1, 7));
    ExpectRect(rect, 2, 5, 1, 8);
    rect.Union(ScreenRect());  // the empty rectangle adds nothing
    ExpectRect(rect, 2, 5, 1, 8);
}

TEST(RectTest, RegionsMergeRectanglesAndLists) {
    int objects[3];
    ScreenRegion a, b;
    EXPECT_EQ(a.mData[0], 0u);
    EXPECT_EQ(a.mData[1], 0u);
    a.Union(KQRect(0, 1, 0, 1));
    a.AddObject(&objects[0]);
    b.Union(KQRect(5, 6, 5, 6));
    b.AddObject(&objects[1]);
    b.AddObject(&objects[2]);
    // The result is the number of objects taken over from b, not the new total of 3.
    EXPECT_EQ(a.Merge(b), 2u);
    ExpectRect(a, 0, 6, 0, 6);
    ASSERT_EQ(a.GetNumObjects(), 3u);
    EXPECT_EQ(a.GetObject(0), &objects[0]);
    EXPECT_EQ(a.GetObject(2), &objects[2]);
    // Merged with itself, a region lists its objects twice and stops.
    EXPECT_EQ(b.Merge(b), 2u);
    EXPECT_EQ(b.GetNumObjects(), 4u);
}

}  // namespace
