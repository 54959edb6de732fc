// The squad box: the bar's width and the state icon over the 333 ms of the game clock (a first
// state widening it, another one during the animation, state 0 narrowing it, a swap while
// shown, the animation still running at exactly 333 ms), the title's background, the members'
// values, and the box as the game's layout holds it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "presentation/PresentationFixture.h"
#include "presentation/hud/SquadOrdersBox.h"
#include "presentation/shell/VokShellClassFactory.h"
#include "support/TestEnvironment.h"
#include "ui/IKQComponentFactory.h"
#include "ui/component/KQContainer.h"
#include "ui/component/KQRootContainer.h"
#include "ui/component/KQUITextureTable.h"
#include "ui/text/KQTextComponent.h"

namespace presentation_test {
namespace {

// The layout's front-end screens are the screens' classes, above this subsystem: the test's
// factory reads their records as plain containers and every other class as the game does.
class LayoutFactory : public IKQComponentFactory {
public:
    // The shell factory is asked first and only its null leads to the plain container, so no class
    // id makes this factory itself return null.
    KQComponent* CreateComponentByType(std::uint32_t classId) override {
        if (KQComponent* made = VokShellClassFactory::Instance().CreateComponentByType(classId)) return made;
        return new KQContainer();
    }
};

class SquadOrdersBoxTest : public PresentationTest {
protected:
    // The children go in before Finish and carry the names the box knows them by: ORDER is a text
    // component because SetTitle writes to it, and the HEALTH children are what GetMember(0) to
    // GetMember(2) hand back. The clock is unsuspended first, as the bar's animation is measured
    // on it.
    void SetUp() override {
        PresentationTest::SetUp();
        clock_->Unsuspend();
        Advance(1000);
        auto* title = new KQTextComponent();
        title->SetName("ORDER");
        box_.AddChild(title);
        for (const char* name : {"FADE", "ORDER_ICON", "FIRE_ICON", "HEALTH0", "HEALTH1", "HEALTH2"}) {
            auto* child = new KQComponent();
            child->SetName(name);
            box_.AddChild(child);
        }
        box_.Finish();
        box_.Reset();
    }
    // Moves the faked time on in steps of at most 50 ms and updates the clock after each, so
    // Advance(233) is four steps of 50 and one of 33. The box isn't drawn here: a test that
    // expects an animation to have ended must call Draw itself.
    void Advance(std::uint32_t ms) {
        while (ms > 0) {
            const std::uint32_t step = ms < 50 ? ms : 50;
            bus_test::FakeNow() += step;
            clock_->Update();
            ms -= step;
        }
    }
    bool IconShown() const { return box_.GetOrderIcon()->IsVisible(); }
    std::uint32_t Icon() const { return box_.GetOrderIcon()->GetValue(); }

    SquadOrdersBox box_;
};

TEST_F(SquadOrdersBoxTest, AFirstStateWidensTheBarAndShowsItsIconAtTheEnd) {
    EXPECT_EQ(box_.GetMiddleWidth(), 33);
    box_.SetPlatoonState(3);
    EXPECT_TRUE(box_.IsAnimating());
    EXPECT_FALSE(IconShown());
    // No Draw comes between this and the width check, so the width has to follow the clock by
    // itself. The bar grows by 36 pixels, from 33 to 69.
    Advance(100);
    EXPECT_EQ(box_.GetMiddleWidth(), 33 + 10) << "36 x 100 / 333, whole pixels";
    // State 5 replaces state 3 as the icon to show at the end, while the start time stays that of
    // the first call. That is why the icon reads 5 below, though the widening was begun by 3.
    box_.SetPlatoonState(5);
    EXPECT_EQ(box_.GetMiddleWidth(), 43) << "another state does not start it again";
    // 100 + 233 makes exactly 333 ms. The width has reached 33 + 36 = 69, but the animation ends
    // only once more than 333 ms have passed, so this Draw must leave it running and the icon
    // hidden.
    Advance(233);
    box_.Draw();
    EXPECT_TRUE(box_.IsAnimating()) << "at exactly 333 ms it still runs";
    EXPECT_EQ(box_.GetMiddleWidth(), 69);
    EXPECT_FALSE(IconShown());
    // Now 349 ms have passed, and the Draw that follows ends the animation and shows the icon.
    Advance(16);
    box_.Draw();
    EXPECT_FALSE(box_.IsAnimating());
    EXPECT_TRUE(IconShown());
    EXPECT_EQ(Icon(), 5u);
    EXPECT_EQ(box_.GetMiddleWidth(), 69);
}

TEST_F(SquadOrdersBoxTest, StateZeroHidesTheIconAtOnceAndASwapKeepsTheBarWide) {
    box_.SetPlatoonState(3);
    Advance(400);
    box_.Draw();
    ASSERT_TRUE(IconShown());
    // With an icon already shown, one non-zero state replaces another without an animation, since
    // the bar is wide already.
    box_.SetPlatoonState(2);
    EXPECT_FALSE(box_.IsAnimating()) << "swapped at once";
    EXPECT_TRUE(IconShown());
    EXPECT_EQ(Icon(), 2u);
    EXPECT_EQ(box_.GetMiddleWidth(), 69);
    box_.SetPlatoonState(2);
    EXPECT_FALSE(box_.IsAnimating()) << "the same state changes nothing";
    // The order is the reverse of the widening: the icon goes at once and the bar narrows
    // afterwards, so the icon is never left on a bar too small for it.
    box_.SetPlatoonState(0);
    EXPECT_FALSE(IconShown());
    EXPECT_TRUE(box_.IsAnimating());
    // 36 x 200 / 333 is 21.6, cut to 21 before it is taken from 69. Cutting the finished width
    // instead would give 47, not 48.
    Advance(200);
    EXPECT_EQ(box_.GetMiddleWidth(), 69 - 21);
    Advance(200);
    box_.Draw();
    EXPECT_FALSE(box_.IsAnimating());
    EXPECT_FALSE(IconShown());
    EXPECT_EQ(box_.GetMiddleWidth(), 33);
    // Reset arrives while this widening is still running and must drop both the animation and the
    // pending state.
    box_.SetPlatoonState(4);
    box_.Reset();
    EXPECT_FALSE(box_.IsAnimating());
    EXPECT_EQ(Icon(), 0u);
}

TEST_F(SquadOrdersBoxTest, TitleHoldFireAndMembers) {
    box_.SetTitle(KQUnicodeString(u"Follow me"));
    EXPECT_TRUE(box_.GetTitleBackground()->IsVisible());
    box_.SetTitle(KQUnicodeString());
    EXPECT_FALSE(box_.GetTitleBackground()->IsVisible());
    box_.SetHoldFire(true);
    EXPECT_EQ(box_.GetFireIcon()->GetValue(), 1u);
    box_.SetMemberStatus(0, SquadOrdersBox::kIncapacitated);
    box_.SetMemberStatus(2, SquadOrdersBox::kDead);
    // The members are 0 to 2, so 3 and -1 fall just outside each end. Both calls must be ignored
    // without touching a neighbour.
    box_.SetMemberStatus(3, SquadOrdersBox::kWounded);
    box_.SetMemberStatus(-1, SquadOrdersBox::kWounded);
    EXPECT_EQ(box_.GetMember(0)->GetValue(), 0u);
    EXPECT_EQ(box_.GetMember(1)->GetValue(), 0u) << "no teammate 3 or -1";
    EXPECT_EQ(box_.GetMember(2)->GetValue(), 3u);
    box_.Reset();
    EXPECT_EQ(box_.GetFireIcon()->GetValue(), 0u);
    EXPECT_EQ(box_.GetMember(2)->GetValue(), 3u) << "the members stay";
    // A box without its children takes every call.
    SquadOrdersBox bare;
    bare.Finish();
    bare.SetTitle(KQUnicodeString(u"x"));
    bare.SetPlatoonState(3);
    bare.SetHoldFire(true);
    bare.SetMemberStatus(1, 2);
    // No game time passes after SetPlatoonState, so the width below is still the narrow 33.
    bare.Draw();
    EXPECT_EQ(bare.GetMiddleWidth(), 33);
}

TEST_F(SquadOrdersBoxTest, TheLayoutsBoxDrawsItsBarOfThreePieces) {
    const std::string source = tavrin::test::SourceDir();
    if (source.empty()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    std::ifstream in(source + "/data/ui/game_x.res", std::ios::binary);
    ASSERT_TRUE(in);
    LayoutFactory factory;
    IKQComponentFactory::Set(&factory);
    {
        KQRootContainer root;
        ASSERT_TRUE(root.LoadResource(in, false, "game_x.res"));
        root.UpdatePosition();
        root.Finish();
        // The cast gives null both when no child has this name and when the child is of another
        // class, so the one assertion below covers either case.
        auto* squad = dynamic_cast<SquadOrdersBox*>(root.FindChild("SQUAD"));
        ASSERT_NE(squad, nullptr);
        ASSERT_NE(squad->GetOrderIcon(), nullptr);
        ASSERT_NE(squad->GetMember(2), nullptr);
        squad->CreateRenderNode();
        squad->Reset();
        squad->UpdateGeometry();
        const KQScreenSpaceModel* bar = squad->GetRenderNode();
        ASSERT_NE(bar, nullptr);
        ASSERT_EQ(bar->GetNumberOfVertices(), 12u);
        // Turns a vertex's x back into layout pixels by adding the UI offset and dividing by the
        // UI factor, so the widths below hold at any screen scale. Each piece has four vertices:
        // piece p starts at vertex 4p with its left edge, and 4p + 1 lies on its right edge.
        auto pixel = [&](std::uint32_t v) {
            return (bar->GetVertexPosition(v).x + KQComponent::GetUIOffsetX()) / KQComponent::GetUIFactorX();
        };
        EXPECT_NEAR(pixel(4) - pixel(0), 2.0f, 0.01f) << "the left piece";
        EXPECT_NEAR(pixel(8) - pixel(4), 33.0f, 0.01f) << "the narrow middle";
        EXPECT_NEAR(pixel(9) - pixel(8), 10.0f, 0.01f) << "the right piece";
        EXPECT_NEAR(bar->GetVertexTexCoord(4, 0).x, 110.0f / 256.0f, 1e-5f) << "texels over the texture's width";
        // Drawn after a widening, with its icon shown.
        squad->SetPlatoonState(1);
        // 340 ms is past the 333, so the next Draw ends the widening. The lambda reads through the
        // node pointer fetched earlier, so the new width must appear in that same node.
        Advance(340);
        squad->Draw();
        EXPECT_NEAR(pixel(9) - pixel(0), 2.0f + 69.0f + 10.0f, 0.01f);
    }
    // The block above has closed, so the root and its components are destroyed before the texture
    // table is cleared and the factory is taken out.
    KQUITextureTable::Get().Clear();
    IKQComponentFactory::Set(nullptr);
}

}  // namespace
}  // namespace presentation_test
