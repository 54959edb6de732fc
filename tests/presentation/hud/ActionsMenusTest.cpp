// The squad box as the action menus feed it: the first three other members of the player's
// platoon and their health, none without a platoon, the box off in a vehicle mission, and the
// title of the order the player's target offers.
#include <gtest/gtest.h>

#include "presentation/PresentationFixture.h"
#include "presentation/hud/ActionsMenus.h"
#include "presentation/hud/HUDSoldiers.h"
#include "presentation/hud/SquadOrdersBox.h"
#include "simulation/orders/ISimSquadOrderAI.h"
#include "state/records/VokForce.h"
#include "ui/text/KQTextComponent.h"

namespace presentation_test {
namespace {

// A soldier whose health the test sets.
class MateSoldier : public HUDSoldier {
public:
    using HUDSoldier::HUDSoldier;
    bool IsDead() const override { return mDead; }
    bool IsIncapacitated() const override { return mIncapacitated; }
    std::int32_t GetHealthStatus() const override { return mHealth; }
    bool mDead = false, mIncapacitated = false;
    // 0 shows as healthy and 1 as wounded, as long as neither flag above is set.
    std::int32_t mHealth = 0;
};

class ActionsMenusTest : public PresentationTest {
protected:
    void SetUp() override {
        PresentationTest::SetUp();
        // The box gets its named children before Finish, and it is in the root before the menus
        // are initialized, since Initialize finds the box by searching that root.
        box_ = new SquadOrdersBox();
        box_->SetName("SQUAD");
        auto* title = new KQTextComponent();
        title->SetName("ORDER");
        box_->AddChild(title);
        for (const char* name : {"FADE", "ORDER_ICON", "FIRE_ICON", "HEALTH0", "HEALTH1", "HEALTH2"}) {
            auto* child = new KQComponent();
            child->SetName(name);
            box_->AddChild(child);
        }
        box_->Finish();
        root_.AddChild(box_);
        menus_.Initialize(&root_);
        FireTeam* team = platoon_.AddFireTeam(0, KQString("alpha"));
        std::uint32_t index = 0;
        // The members join in the order of their IDs, and the player, ID 2, stands second. The
        // search for teammates therefore has to step over him in the middle of the list and not
        // just start after him.
        for (std::int32_t id : {1, 2, 3, 4, 5}) team->AddMember(index++, id);
        for (MateSoldier* mate : {&player_, &a_, &b_, &c_, &d_}) objects_.Add(*mate);
    }
    // Player 0 in the single pane of one view. The platoon is a parameter so that a test can pass
    // null for a player without one.
    void Update(const Platoon* platoon) { menus_.Update(player_, 0, 0, 1, platoon, &objects_, 640.0f, 480.0f); }
    std::uint32_t Status(std::uint32_t j) const { return box_->GetMember(j)->GetValue(); }

    KQContainer root_;
    SquadOrdersBox* box_ = nullptr;
    ActionsMenus menus_;
    Platoon platoon_;
    HUDViewObjects objects_;
    MateSoldier player_{2, 0, KQVector3(0, 0, 0)};
    MateSoldier a_{1, 0, KQVector3(0, 0, 0)}, b_{3, 0, KQVector3(0, 0, 0)}, c_{4, 0, KQVector3(0, 0, 0)},
        d_{5, 0, KQVector3(0, 0, 0)};
};

// The members are 1, 2, 3, 4 and 5. Leaving out the player, 2, the three places go to 1, 3 and 4,
// and member 5 finds no room, so his death shows nowhere.
TEST_F(ActionsMenusTest, TheFirstThreeOtherMembersShowTheirHealth) {
    ASSERT_EQ(menus_.GetSquadBox(), box_);
    menus_.Reset(true, false, 1);
    b_.mHealth = 1;
    c_.mIncapacitated = true;
    d_.mDead = true;
    Update(&platoon_);
    EXPECT_TRUE(menus_.IsSquadEnabled(0));
    EXPECT_EQ(menus_.GetTeammate(0, 0), 1u);
    EXPECT_EQ(menus_.GetTeammate(0, 1), 3u) << "the player himself is left out";
    EXPECT_EQ(menus_.GetTeammate(0, 2), 4u) << "three at most";
    EXPECT_EQ(Status(0), static_cast<std::uint32_t>(SquadOrdersBox::kHealthy));
    EXPECT_EQ(Status(1), static_cast<std::uint32_t>(SquadOrdersBox::kWounded));
    EXPECT_EQ(Status(2), static_cast<std::uint32_t>(SquadOrdersBox::kIncapacitated));
    // Member 4 is now both incapacitated and dead, which tests the order in which the two flags
    // are asked.
    c_.mDead = true;
    Update(&platoon_);
    EXPECT_EQ(Status(2), static_cast<std::uint32_t>(SquadOrdersBox::kDead)) << "dead before incapacitated";
}

// Split screen: each pane's box at its place from that pane's top left, in whole-screen pixels
// (the bottom pane of two at (46, 1) within it, the last of four at (1, 1)).
TEST_F(ActionsMenusTest, SplitScreenPlacesTheBoxInsideEachPane) {
    menus_.Reset(true, false, 2);
    // Each row gives the pane's origin and the place expected on the whole screen. Within its pane
    // the box is at x 46 with two views and x 1 with four, at y 33 in an upper pane and y 1 in a
    // lower one: pane 1 of 4 gives 320 + 1 and 0 + 33.
    const struct {
        std::uint32_t pane, views;
        std::int32_t originX, originY, x, y;
    } cases[] = {{0, 2, 0, 0, 46, 33}, {1, 2, 0, 240, 46, 241}, {1, 4, 320, 0, 321, 33}, {3, 4, 320, 240, 321, 241}};
    for (const auto& c : cases) {
        // The origin has to be set before the Update that places the box, and again for each pane,
        // because one box serves them all.
        menus_.SetPaneOrigin(c.originX, c.originY);
        menus_.Update(player_, 0, c.pane, c.views, &platoon_, &objects_, 640.0f, 480.0f);
        EXPECT_EQ(box_->GetAbsoluteX(), c.x) << c.pane << "/" << c.views;
        EXPECT_EQ(box_->GetAbsoluteY(), c.y) << c.pane << "/" << c.views;
    }
    EXPECT_FLOAT_EQ(KQComponent::GetUIFactorY(), 1.0f / 480.0f) << "the screen's scale, not the pane's";
}

// The platoon's order and hold fire as the AI manager answers them.
class StatePlatoon : public ISimSquadOrderAI {
public:
    bool CanIssueOrder(const std::int32_t&, const KQVector3&, VokSimController*, std::int32_t) override { return true; }
    bool IsHoldingPosition(const std::int32_t&) const override { return false; }
    // Both answers depend on the commander being 2, the player's ID. Asked about anybody else they
    // give false and 0, and the icons checked below would stay at 0.
    bool IsHoldingFire(const std::int32_t& commander) const override { return commander == 2 && mFire; }
    std::int32_t GetPlatoonState(const std::int32_t& commander) const override { return commander == 2 ? mState : 0; }
    std::int32_t mState = 0;
    bool mFire = false;
};

TEST_F(ActionsMenusTest, ThePlatoonsOrderShowsInSinglePlayerOnly) {
    StatePlatoon ai;
    ISimSquadOrderAI* previous = ISimSquadOrderAI::Set(&ai);
    menus_.Reset(true, false, 1);
    ai.mState = 3;
    ai.mFire = true;
    Update(&platoon_);
    // The platoon's state goes to the order icon unchanged, 3 as 3, and the hold fire shows as 1.
    EXPECT_EQ(box_->GetOrderIcon()->GetValue(), 3u);
    EXPECT_EQ(box_->GetFireIcon()->GetValue(), 1u);
    ai.mState = 0;
    Update(&platoon_);
    EXPECT_EQ(box_->GetOrderIcon()->GetValue(), 0u) << "the order done";
    state_.SetGameState(kGameStatePhase_Action, kGameStateMode_MultiplayerServer);
    // 5 would show in single player, so the 0 below comes from the network mode and not from a
    // platoon without an order.
    ai.mState = 5;
    Update(&platoon_);
    EXPECT_EQ(box_->GetOrderIcon()->GetValue(), 0u) << "no platoon state in a network game";
    ISimSquadOrderAI::Set(previous);
}

TEST_F(ActionsMenusTest, NoPlatoonOrAVehicleMissionLeavesTheBoxOff) {
    menus_.Reset(true, false, 1);
    // The reset has turned the box on; it is this Update, which finds no teammate, that turns it
    // off again.
    Update(nullptr);
    EXPECT_FALSE(menus_.IsSquadEnabled(0)) << "no teammates found";
    EXPECT_EQ(menus_.GetTeammate(0, 0), ActionsMenus::kNoMember);
    menus_.Reset(true, true, 1);
    EXPECT_FALSE(menus_.IsSquadEnabled(0));
    // The platoon is passed this time, so the empty place comes from the vehicle mission's reset
    // and not from missing members.
    Update(&platoon_);
    EXPECT_EQ(menus_.GetTeammate(0, 0), ActionsMenus::kNoMember) << "a box that is off finds nobody";
    menus_.Reset(false, false, 1);
    EXPECT_FALSE(menus_.IsSquadEnabled(0)) << "leaving the action";

    // A layout without the box: nothing to feed, nothing breaks.
    KQContainer empty;
    ActionsMenus bare;
    bare.Initialize(&empty);
    // The reset would turn the box on in a layout that has one; here both it and the Update have
    // to get by with a null box.
    bare.Reset(true, false, 1);
    bare.Update(player_, 0, 0, 1, &platoon_, &objects_, 640.0f, 480.0f);
    EXPECT_EQ(bare.GetSquadBox(), nullptr);
}

}  // namespace
}  // namespace presentation_test
