// The action panel: the ring's quarters by progress, the entries of the players whose views
// follow the acting soldier and their tokens, the icon kind picked for kind 0 and the kinds
// refused, the ring drawn only for a reticule camera, and the vision flag's white.
#include <gtest/gtest.h>

#include "presentation/PresentationFixture.h"
#include "presentation/hud/ActionPanel.h"
#include "presentation/hud/HUDSoldiers.h"

namespace presentation_test {
namespace {

// A quarter covers 0.25 of the progress in levels 0 to 4. At 0.7 the third quarter has 0.2 of its
// 0.25, 3.2 levels, shown as 3; at 0.97 the last has 3.52, shown as 4. Negative progress shows an
// empty ring.
TEST(ActionPanelRing, TheQuartersFillClockwiseWithTheProgress) {
    const struct {
        float progress;
        std::int32_t levels[4];
    } cases[] = {
        {0.0f, {0, 0, 0, 0}}, {0.2f, {3, 0, 0, 0}},  {0.25f, {4, 0, 0, 0}}, {0.5f, {4, 4, 0, 0}},
        {0.7f, {4, 4, 3, 0}}, {0.97f, {4, 4, 4, 4}}, {1.0f, {4, 4, 4, 4}},  {-0.5f, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        for (std::uint32_t q = 0; q < 4; ++q)
            EXPECT_EQ(ActionPanel::QuarterLevel(c.progress, q), c.levels[q]) << c.progress << " quarter " << q;
    }
}

class ActionPanelTest : public PresentationTest {
protected:
    void SetUp() override {
        PresentationTest::SetUp();
        // The soldiers are reached through the display's view drawer, so it is set before the
        // panel gets the display.
        display_.SetViewDrawer(&objects_);
        objects_.Add(mine_);
        objects_.Add(yours_);
        for (std::uint32_t p = 0; p < 2; ++p) state_.PlayerAt(p).mActive = true;
        // Each player follows his own soldier at first: player 0 mine_, player 1 yours_. The tests
        // rely on this to tell the two entries apart.
        state_.PlayerAt(0).mAvatarID = state_.PlayerAt(0).mFollowedHumanID = mine_.mID;
        state_.PlayerAt(1).mAvatarID = state_.PlayerAt(1).mFollowedHumanID = yours_.mID;
        panel_.Initialize(&display_);
        panel_.Reset();
    }

    VokDisplayStandIn display_;
    HUDViewObjects objects_;
    HUDSoldier mine_{1, 0, {0.0f, 0.0f, 0.0f}};
    HUDSoldier yours_{2, 0, {5.0f, 0.0f, 0.0f}};
    // Declared last so that it is destroyed first, while the display it was given still exists.
    ActionPanel panel_;
};

TEST_F(ActionPanelTest, TheEntryIsThePlayersWhoseViewFollowsTheSoldier) {
    // SetProgress finds the entries by the followed soldier's id and returns a token; SetShown
    // then works on the entries holding that token.
    const std::int32_t token = panel_.SetProgress(0.5f, 7, yours_.mID);
    panel_.SetShown(true, token);
    EXPECT_TRUE(panel_.IsShown(1)) << "player 1 reloads";
    EXPECT_FALSE(panel_.IsShown(0)) << "player 0 keeps his reticule";
    EXPECT_FLOAT_EQ(panel_.GetProgress(1), 0.5f);
    EXPECT_EQ(panel_.GetKind(1), 7);
    EXPECT_EQ(panel_.GetKind(0), -1);
    // Both views following one soldier share one token; a soldier nobody follows gets one
    // that nobody holds.
    state_.PlayerAt(0).mFollowedHumanID = yours_.mID;
    // The refused kind 99 does not stop the call: a new token is still handed out, and both
    // entries now hold it.
    const std::int32_t both = panel_.SetProgress(0.75f, 99, yours_.mID);
    EXPECT_EQ(both, token + 1);
    EXPECT_EQ(panel_.GetKind(1), 7) << "a kind outside 0 to 13 leaves the last one";
    // No view follows id 77, so showing its token changes no entry. Player 1 is still shown from
    // the first SetShown, which the later SetProgress did not undo.
    const std::int32_t nobody = panel_.SetProgress(0.1f, 1, 77);
    panel_.SetShown(true, nobody);
    EXPECT_TRUE(panel_.IsShown(1));
    panel_.SetShown(false, both);
    EXPECT_FALSE(panel_.IsShown(1)) << "hidden by its token";
    panel_.SetShown(true, both);
    // Hide goes by the soldier's id and needs no token, so it clears both views that follow him.
    panel_.Hide(yours_.mID);
    EXPECT_FALSE(panel_.IsShown(0));
    EXPECT_FALSE(panel_.IsShown(1));
    panel_.Reset();
    EXPECT_EQ(panel_.SetProgress(0.2f, 1, yours_.mID), 1) << "the tokens count from 0 again";
}

TEST_F(ActionPanelTest, KindZeroIsPickedFromTheSoldiersWeapon) {
    HUDFirearm sniper(false, 2), launcher(false, 3), rifle(false, 1);
    const struct {
        HUDFirearm* held;
        std::int32_t kind;
    } cases[] = {{&sniper, 4}, {&launcher, 3}, {&rifle, 0}, {nullptr, 0}};
    for (const auto& c : cases) {
        // Slot 0 is the weapon the pick looks at. The null case comes last and also leaves the
        // soldier without a pointer to the local firearms.
        mine_.mInventory.mSlots[0] = c.held;
        panel_.SetProgress(0.3f, 0, mine_.mID);
        EXPECT_EQ(panel_.GetKind(0), c.kind);
    }
}

TEST_F(ActionPanelTest, TheRingDrawsForAReticuleCameraAndTurnsWhiteWithTheVision) {
    panel_.SetShown(true, panel_.SetProgress(0.5f, 2, mine_.mID));
    // Texture coordinates are compared because Draw is what updates them: a draw that is skipped
    // leaves the old ones.
    const KQVector2 before = panel_.GetVertexTexCoord(8, 0);
    panel_.Draw(0, 1, false, false);
    EXPECT_EQ(panel_.GetVertexTexCoord(8, 0).x, before.x) << "no reticule camera: nothing drawn";
    panel_.Draw(0, 1, true, false);
    // Quarter 2 (vertices 8-11) shows level 0, quarter 1 level 4: their pictures' corners.
    auto corner = [&](std::uint32_t first) {
        // The smallest u and v give the picture's corner whatever the order of the four vertices;
        // times 256 they become texture pixels.
        float u = 1.0f, v = 1.0f;
        for (std::uint32_t i = first; i < first + 4; ++i) {
            u = std::fmin(u, panel_.GetVertexTexCoord(i, 0).x);
            v = std::fmin(v, panel_.GetVertexTexCoord(i, 0).y);
        }
        return KQVector2(u * 256.0f, v * 256.0f);
    };
    // Progress 0.5 fills quarters 0 and 1 and leaves 2 and 3 empty. The four quarters use vertices
    // 0-15, so the icon starts at 16.
    EXPECT_FLOAT_EQ(corner(8).x, 0.0f);
    EXPECT_FLOAT_EQ(corner(8).y, 190.0f);
    EXPECT_FLOAT_EQ(corner(4).x, 180.0f);
    EXPECT_FLOAT_EQ(corner(4).y, 130.0f);
    EXPECT_FLOAT_EQ(corner(16).x, 0.0f) << "icon 2";
    EXPECT_FLOAT_EQ(corner(16).y, 114.0f);
    const std::uint32_t colour = panel_.GetVertexPackedColor(0);
    EXPECT_NE(colour, 0xFFFFFFFFu) << "the player's colour";
    panel_.Draw(0, 1, true, true);
    EXPECT_TRUE(panel_.IsWhite());
    EXPECT_EQ(panel_.GetVertexPackedColor(0), 0xFFFFFFFFu);
    // The white must not stick: a draw without the vision flag brings back the colour saved above.
    panel_.Draw(0, 1, true, false);
    EXPECT_FALSE(panel_.IsWhite());
    EXPECT_EQ(panel_.GetVertexPackedColor(0), colour);
}

}  // namespace
}  // namespace presentation_test
