// The command map's pane: a 1000 x 500 map at both zoom levels, the clamp and the texture
// rectangle, scrolling to the edge at each level's speed, zooming back towards the centre
// asked for, the world-to-screen conversion, labels outside the pane dropped, and the maps
// and positions that have no scale.
#include <gtest/gtest.h>

#include <cmath>

#include "effects/CommandMapView.h"
#include "support/AssertRecorder.h"

namespace {

// The Part's map: x from 0 to 1000, y from 0 (bottom) to 500 (top).
void Wide(CommandMapView& view) { view.SetMap("", 0.0f, 500.0f, 1000.0f, 0.0f); }

TEST(CommandMapViewTest, AWideMapAtBothZoomsIsClampedToItsBottomAndShowsItsPart) {
    CommandMapView view;
    Wide(view);
    ASSERT_TRUE(view.IsMapSet());
    EXPECT_FLOAT_EQ(view.GetScale(), 500.0f) << "zoom 0: a square as wide as the map";
    // Centred on (500, 250), the square's lower edge held at the map's bottom.
    EXPECT_FLOAT_EQ(view.GetCenter().x, 500.0f);
    EXPECT_FLOAT_EQ(view.GetCenter().y, 500.0f);
    EXPECT_FLOAT_EQ(view.GetRequestedCenter().y, 250.0f) << "no snap";
    // The quad's texture: all of u, and v from -1 (above the image) to 1.
    const KQScreenSpaceModel& quad = view.GetBackground();
    EXPECT_FLOAT_EQ(quad.GetVertexTexCoord(0, 0).x, 0.0f);
    EXPECT_FLOAT_EQ(quad.GetVertexTexCoord(3, 0).x, 1.0f);
    EXPECT_FLOAT_EQ(quad.GetVertexTexCoord(0, 0).y, -1.0f);
    EXPECT_FLOAT_EQ(quad.GetVertexTexCoord(3, 0).y, 1.0f);
    EXPECT_FLOAT_EQ(quad.GetVertexColor(0).a, 0.7f);
    // The pane at the half-pixel offset.
    EXPECT_FLOAT_EQ(quad.GetVertexPosition(0).x, 45.46875f / 640.0f);
    EXPECT_FLOAT_EQ(quad.GetVertexPosition(3).y, 450.46875f / 480.0f);

    view.ZoomIn();
    EXPECT_EQ(view.GetZoomLevel(), 1);
    EXPECT_NEAR(view.GetScale(), 1000.0f / 6.0f, 1e-3f) << "a third: about 333 across";
    EXPECT_FLOAT_EQ(view.GetCenter().x, 500.0f);
    EXPECT_FLOAT_EQ(view.GetCenter().y, 250.0f) << "the asked-for centre fits now";
    view.ZoomIn();
    EXPECT_EQ(view.GetZoomLevel(), 1) << "the end reached";
}

TEST(CommandMapViewTest, TheStickScrollsAtEachLevelsSpeedUntilTheSquareMeetsTheEdge) {
    CommandMapView view;
    view.SetMap("", 0.0f, 2000.0f, 2000.0f, 0.0f);
    view.ZoomIn();  // scale 2000 / 6
    const float s = view.GetScale();
    view.SetCenter(1000.0f, 1000.0f, true);
    view.SetScrollX(1);
    view.Update(0.5f);
    EXPECT_FLOAT_EQ(view.GetCenter().x, 1050.0f) << "100 a second at zoom 1";
    for (int i = 0; i < 40; ++i) view.Update(0.5f);
    EXPECT_FLOAT_EQ(view.GetCenter().x, 2000.0f - s) << "the square's right edge at the map's";
    EXPECT_FLOAT_EQ(view.GetRequestedCenter().x, view.GetCenter().x) << "scrolling snaps";
    view.StopScrolling();
    view.ZoomOut();
    view.SetCenter(1000.0f, 1000.0f, true);
    view.SetScrollY(-1);
    view.Update(0.1f);
    EXPECT_FLOAT_EQ(view.GetCenter().y, 1000.0f) << "zoom 0 shows the whole map: clamped";
    view.SetMap("", 0.0f, 4000.0f, 4000.0f, 0.0f);
    view.SetCenter(2000.0f, 2000.0f, true);
    view.SetScrollY(-1);
    view.Update(0.1f);
    EXPECT_FLOAT_EQ(view.GetCenter().y, 2000.0f) << "a new map stops the stick";
}

TEST(CommandMapViewTest, ZoomingInReturnsTowardsTheCentreAskedForBeforeTheClamp) {
    CommandMapView view;
    view.SetMap("", 0.0f, 900.0f, 900.0f, 0.0f);
    view.SetCenter(100.0f, 800.0f, false);
    EXPECT_FLOAT_EQ(view.GetCenter().x, 450.0f) << "zoom 0 shows it all";
    view.ZoomIn();  // scale 150
    EXPECT_FLOAT_EQ(view.GetCenter().x, 150.0f);
    EXPECT_FLOAT_EQ(view.GetCenter().y, 750.0f);
}

TEST(CommandMapViewTest, WorldPositionsGoToThePaneAndLabelsOutsideItAreDropped) {
    CommandMapView view;
    Wide(view);
    view.ZoomIn();
    std::int32_t x = 0, y = 0;
    view.WorldToScreen(500.0f, 250.0f, x, y);
    EXPECT_EQ(x, 46 + 274);
    EXPECT_EQ(y, 38 + 206);
    const KQVector2 n = view.WorldToNormalized(500.0f + view.GetScale(), 250.0f + view.GetScale());
    EXPECT_FLOAT_EQ(n.x, 1.0f);
    EXPECT_NEAR(n.y, 0.0f, 1e-6f) << "y grows downwards";
    KQUnicodeString text;
    text += u'A';
    view.PutLabel(text, 500.0f, 250.0f);
    view.PutLabel(text, 900.0f, 250.0f);  // off the pane to the right
    view.PutLabel(text, 500.0f, 84.0f);   // its anchor in the pane, the text 5 pixels under it not
    ASSERT_EQ(view.GetLabelCount(), 1u);
    EXPECT_EQ(view.GetLabel(0).x, 46 + 274);
    EXPECT_EQ(view.GetLabel(0).y, 38 + 206 + 5);
}

TEST(CommandMapViewTest, NoMapOrAMapOfNoAreaHasNoScale) {
    CommandMapView view;
    const KQVector2 before = view.WorldToNormalized(10.0f, 10.0f);
    EXPECT_TRUE(std::isfinite(before.x) && std::isfinite(before.y));
    EXPECT_TRUE(before.x < 0.0f || before.x > 1.0f) << "off the pane";
    view.SetMap("", 0.0f, 500.0f, 0.0f, 0.0f);
    EXPECT_FALSE(view.IsMapSet()) << "no width";
    view.SetMap("", 0.0f, 10.0f, 10.0f, 10.0f);
    EXPECT_FALSE(view.IsMapSet()) << "no height";
    EXPECT_FLOAT_EQ(view.GetScale(), 0.0f);
    Wide(view);
    view.ClearMap();
    EXPECT_FALSE(view.IsMapSet());
}

}  // namespace
