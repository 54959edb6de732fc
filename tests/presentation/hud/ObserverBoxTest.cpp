// The observer box: the followed soldier's name only while the player observes a game that is
// not single player, the box as wide as the name and centred in a split-screen view; the icon
// whenever the view looks through the sight; nothing while the box is off (the vehicle
// missions); a layout without the box draws only the icon.
#include <gtest/gtest.h>

#include "presentation/PresentationFixture.h"
#include "presentation/hud/HUDSoldiers.h"
#include "presentation/hud/ObserverBox.h"
#include "ui/component/KQContainer.h"
#include "ui/text/KQTextComponent.h"

namespace presentation_test {
namespace {

class ObserverBoxTest : public PresentationTest {
protected:
    void SetUp() override {
        PresentationTest::SetUp();
        auto* box = new KQContainer();
        box->SetName("OBSBOX");
        box->SetSize(100, 20);
        name_ = new KQTextComponent();
        name_->SetName("OBSNAME");
        box->AddChild(name_);
        root_.AddChild(box);
        root_.UpdatePosition();
        state_.PlayerAt(0).mActive = true;
        soldier_.mName = KQUnicodeString(u"Bram Holt");
        observer_.Initialize(&root_);
        observer_.Reset();
    }

    KQContainer root_;
    KQTextComponent* name_ = nullptr;
    HUDSoldier soldier_{7, 0, {0.0f, 0.0f, 0.0f}};
    ObserverBox observer_;
};

TEST_F(ObserverBoxTest, TheNameShowsOnlyToAnObserverOfAMultiplayerGame) {
    ASSERT_NE(observer_.GetBox(), nullptr);
    EXPECT_EQ(observer_.GetBox()->GetY(), 45);
    EXPECT_FALSE(observer_.GetBox()->IsVisible()) << "its panel draws it";
    state_.PlayerAt(0).mObserver = true;
    state_.SetGameState(kGameStatePhase_Action, kGameStateMode_SinglePlayer);
    observer_.Draw(&soldier_, true, 0, 0, 1, 640.0f, 480.0f);
    EXPECT_FALSE(observer_.DrewName()) << "never in single player";
    EXPECT_TRUE(observer_.DrewIcon()) << "the icon with the sight view";
    state_.SetGameState(kGameStatePhase_Action, kGameStateMode_MultiplayerClient);
    observer_.Draw(&soldier_, false, 0, 0, 1, 640.0f, 480.0f);
    EXPECT_TRUE(observer_.DrewName());
    EXPECT_FALSE(observer_.DrewIcon());
    EXPECT_TRUE(name_->GetText() == KQUnicodeString(u"Bram Holt"));
    EXPECT_EQ(observer_.GetBox()->GetWidth(), name_->GetTextWidth() + 26);
    // In split screen the box is centred in its view.
    observer_.Draw(&soldier_, false, 0, 1, 2, 640.0f, 240.0f);
    EXPECT_EQ(observer_.GetBox()->GetX(), (640 - observer_.GetBox()->GetWidth()) / 2);
    EXPECT_EQ(observer_.GetBox()->GetY(), 45);
    // The lower view of two: its pane starts at y 240 of the whole screen the interface draws
    // in, and the box keeps its place below the pane's top.
    observer_.SetPaneOrigin(0, 240);
    observer_.Draw(&soldier_, false, 0, 1, 2, 640.0f, 240.0f);
    EXPECT_EQ(observer_.GetBox()->GetAbsoluteX(), (640 - observer_.GetBox()->GetWidth()) / 2);
    EXPECT_EQ(observer_.GetBox()->GetAbsoluteY(), 240 + 45);
    observer_.SetPaneOrigin(0, 0);
    state_.PlayerAt(0).mObserver = false;
    observer_.Draw(&soldier_, false, 0, 0, 1, 640.0f, 480.0f);
    EXPECT_FALSE(observer_.DrewName()) << "a player who plays, not observes";
    observer_.SetEnabled(false);
    state_.PlayerAt(0).mObserver = true;
    observer_.Draw(&soldier_, true, 0, 0, 1, 640.0f, 480.0f);
    EXPECT_FALSE(observer_.DrewName());
    EXPECT_FALSE(observer_.DrewIcon());
}

TEST_F(ObserverBoxTest, TheIconIsFaintWithSeveralPlayersAndMovesWithTheView) {
    EXPECT_EQ(observer_.GetIcon().GetVertexPackedColor(0) >> 24, 255u);
    const float left = observer_.GetIcon().GetVertexPosition(0).x;
    state_.PlayerAt(1).mActive = true;
    observer_.Reset();
    EXPECT_EQ(observer_.GetIcon().GetVertexPackedColor(0) >> 24, 64u) << "a quarter";
    observer_.Place(1, 4);
    EXPECT_LT(observer_.GetIcon().GetVertexPosition(0).x, left) << "38 pixels to the left";
    // Without the box in the layout only the icon draws.
    KQContainer bare;
    ObserverBox alone;
    alone.Initialize(&bare);
    state_.PlayerAt(0).mObserver = true;
    state_.SetGameState(kGameStatePhase_Action, kGameStateMode_MultiplayerServer);
    alone.Draw(&soldier_, true, 0, 0, 1, 640.0f, 480.0f);
    EXPECT_TRUE(alone.DrewIcon());
    EXPECT_FALSE(alone.DrewName());
}

}  // namespace
}  // namespace presentation_test
