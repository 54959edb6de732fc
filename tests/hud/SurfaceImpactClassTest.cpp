// The impact classes of the surface property ids: each run's ends, the single ids between
// them, and the ids past the table; mixed rubble taking its picks' classes.
#include <gtest/gtest.h>

#include <set>

#include "hud/SurfaceImpactClass.h"

namespace {

TEST(SurfaceImpactClass, EachIdHasItsMaterialsClass) {
    const struct {
        std::uint32_t id;
        std::int32_t impact;
    } cases[] = {
        {0, 0},  {1, 3},  {26, 3},  {27, 1},  {32, 1},  {33, 2},  {34, 5},  {40, 5},  {41, 4},  {57, 4},
        {58, 0}, {66, 0}, {67, 9},  {71, 9},  {72, 5},  {79, 5},  {80, 6},  {85, 6},  {86, 4},  {87, 4},
        {88, 8}, {91, 8}, {92, 7},  {93, 3},  {94, 3},  {95, 7},  {96, 4},  {97, 6},  {98, 3},  {99, 4},
        {100, 7}, {101, 3}, {102, 6}, {103, 7}, {104, 7}, {105, 5}, {106, 10}, {107, 1}, {108, 0}, {0xFFFFFFFFu, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(SurfaceImpactClass(c.id), c.impact) << c.id;
}

TEST(SurfaceImpactClass, MixedRubbleLooksLikeOneOfItsMaterialsAtATime) {
    std::set<std::int32_t> seen;
    for (int i = 0; i < 400; ++i) {
        UpdateMixedRubble();
        seen.insert(SurfaceImpactClass(105));
        EXPECT_EQ(SurfaceImpactClass(104), 7) << "the others stay";
    }
    // Metal (scrap, bars, tin roof), rock (small rock, gravel, concrete, asphalt, brick),
    // wood (lumber), soil (loose dirt), glass (the glass door).
    EXPECT_EQ(seen, (std::set<std::int32_t>{0, 3, 4, 5, 6}));
}

}  // namespace
