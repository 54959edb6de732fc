// The manipulation icon: shown at full strength while the soldier may handle something,
// faded out over 250 ms of the real clock once the chance ends and not again until a new one
// comes, each pane on its own; its place on a whole screen and in the split-screen panes.
#include <gtest/gtest.h>

#include "presentation/hud/ManipulationIcon.h"

namespace {

TEST(ManipulationIcon, ItFadesOnceAfterTheChanceEnds) {
    ManipulationIcon icon;
    float fade = -1.0f;
    std::uint32_t frame = 99;
    EXPECT_FALSE(icon.Step(0, 0, 500, fade, frame)) << "nothing was offered yet";
    ASSERT_TRUE(icon.Step(0, 1, 1000, fade, frame));
    EXPECT_FLOAT_EQ(fade, 1.0f);
    EXPECT_EQ(frame, 1u) << "the clamber's picture";
    const struct {
        std::uint32_t now;
        bool shown;
        float fade;
    } steps[] = {{1100, true, 1.0f}, {1225, true, 0.5f}, {1349, true, 0.004f}, {1350, false, 0.0f}, {5000, false, 0.0f}};
    for (const auto& s : steps) {
        const bool shown = icon.Step(0, 0, s.now, fade, frame);
        EXPECT_EQ(shown, s.shown) << s.now;
        if (!shown) continue;
        EXPECT_NEAR(fade, s.fade, 1e-3f) << s.now;
        EXPECT_EQ(frame, 0u) << "fading shows picture 0";
    }
    // Another pane is untouched by the first's fade; a new chance shows the icon again.
    EXPECT_FALSE(icon.Step(1, 0, 5000, fade, frame));
    ASSERT_TRUE(icon.Step(0, 5, 6000, fade, frame));
    EXPECT_EQ(frame, 5u);
    EXPECT_TRUE(icon.Step(0, 0, 6100, fade, frame)) << "and its fade starts anew";
    EXPECT_FALSE(icon.Step(4, 1, 6100, fade, frame)) << "no fifth pane";
    // Without the component nothing draws, though the fade runs.
    icon.Draw(0, 1, 2, 7000, 640, 480);
    EXPECT_FALSE(icon.DrewIcon());
}

TEST(ManipulationIcon, ItStandsAboveTheCentreOfItsPane) {
    const struct {
        std::uint32_t pane, views;
        std::int16_t x, y;
    } cases[] = {{0, 1, 296, 157}, {0, 2, 296, 37}, {1, 2, 296, 37}, {0, 3, 136, 37},
                 {1, 3, 136, 37},  {2, 3, 296, 37}, {3, 4, 136, 37}};
    for (const auto& c : cases) {
        std::int16_t x = 0, y = 0;
        ManipulationIcon::Position(c.pane, c.views, 640, 480, x, y);
        EXPECT_EQ(x, c.x) << c.pane << "/" << c.views;
        EXPECT_EQ(y, c.y) << c.pane << "/" << c.views;
    }
}

}  // namespace
