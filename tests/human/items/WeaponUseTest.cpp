// The soldier's use of the firearm in hand: selector and magazine changes with their
// messages and range checks, the refill rule, the weapon motion type, and the zoom steps and
// commands.
#include <gtest/gtest.h>

#include "frame/input/RecordingInputMgr.h"
#include "frame/messages/KQMessageIDs.h"
#include "human/collision/CollisionFixture.h"
#include "sim/payloads/HumanChangedMagazineData.h"
#include "simulation/CombatFixture.h"

namespace {

using human_test::CollisionTest;
using simulation_test::FakeItem;

class WeaponUseTest : public CollisionTest {
protected:
    void SetUp() override {
        CollisionTest::SetUp();
        PlayThreeSystems(0, false);
        recorder_.Listen({kMsgID_HumanChangedSelector, kMsgID_HumanChangedMagazines});
    }
    void TearDown() override {
        recorder_.Stop();
        CollisionTest::TearDown();
    }
    // A soldier of that owner with the gun in slot 0, in hand; its inventory holds the gun.
    SimHuman& Armed(std::uint32_t id, FakeItem& gun, std::uint8_t owner = 0) {
        SimHuman& s = Make(id, owner);
        s.GetInventory()->SetItem(0, &gun);
        gun.Release();
        s.GetCurrentState().SetSelectedItem(0);
        return s;
    }
    static FakeItem& NewGun() { return *new FakeItem(FakeItem::kFirearm, 0); }
    std::size_t Sent(std::uint16_t id) {
        mgr_->Update();
        return recorder_.Count(id);
    }
    simulation_test::MessageRecorder recorder_;
};

TEST_F(WeaponUseTest, TheSelectorTakesTheRequestedPositionOnlyWhenTheGunHasIt) {
    FakeItem& gun = NewGun();
    SimHuman& s = Armed(300, gun);
    s.SetSelectorRequest(true, 1);
    s.AdvanceSelector();
    EXPECT_EQ(gun.mSelector, 1);
    ASSERT_EQ(Sent(kMsgID_HumanChangedSelector), 1u);
    EXPECT_EQ(recorder_.Last(kMsgID_HumanChangedSelector)->GetPayloadUChar(1), 1);
    // The fake gun has two positions: 2 is refused and nothing is sent.
    log_.Clear();
    s.SetSelectorRequest(true, 2);
    s.AdvanceSelector();
    EXPECT_EQ(gun.mSelector, 1);
    EXPECT_EQ(Sent(kMsgID_HumanChangedSelector), 1u);
    EXPECT_NE(log_.Text().find("out of range"), std::string::npos);
    // Without a gun in hand: a line, no message.
    s.GetCurrentState().SetSelectedItem(-1);
    s.AdvanceSelector();
    EXPECT_NE(log_.Text().find("had no gun selected"), std::string::npos);
    EXPECT_EQ(Sent(kMsgID_HumanChangedSelector), 1u);
}

TEST_F(WeaponUseTest, AnAISoldiersMagazineChangeAlwaysRefills) {
    const struct {
        const char* name;
        std::uint8_t control;
        bool refills;
    } cases[] = {{"AI", SimHuman::kControl_AI, true}, {"player", SimHuman::kControl_Avatar, false}};
    std::uint32_t id = 310;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeItem& gun = NewGun();
        gun.mMagazine = 2;
        SimHuman& s = Armed(id++, gun);
        s.SetControlFlags(c.control);
        recorder_.Clear();
        s.ChangeMagazine();
        EXPECT_EQ(gun.mRefilled, c.refills);
        ASSERT_EQ(Sent(kMsgID_HumanChangedMagazines), 1u);
        const auto* data = dynamic_cast<const HumanChangedMagazineData*>(
            recorder_.Last(kMsgID_HumanChangedMagazines)->GetPayload(0));
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->GetNewMagazine(), 2);
        EXPECT_EQ(data->GetRefillMagazines(), c.refills);
    }
}

TEST_F(WeaponUseTest, RemoteIndicesOutOfRangeAreIgnored) {
    FakeItem& gun = NewGun();
    SimHuman& s = Armed(320, gun, 1);
    s.SetCurrentMagazine(2, true);
    EXPECT_EQ(gun.mMagazine, 2);
    s.SetCurrentMagazine(3, false);
    EXPECT_EQ(gun.mMagazine, 2);
    EXPECT_TRUE(gun.mRefilled);
    s.SetSelectorPosition(1);
    EXPECT_EQ(gun.mSelector, 1);
    s.SetSelectorPosition(7);
    EXPECT_EQ(gun.mSelector, 1);
}

TEST_F(WeaponUseTest, TheMotionTypeMarksARocketLauncher) {
    FakeItem& gun = NewGun();
    SimHuman& s = Armed(330, gun);
    EXPECT_EQ(s.GetSelectedWeaponMotionType(), 1);
    EXPECT_FALSE(s.IsFlagSet());
    gun.mMotionType = SimHuman::kRocketLauncherMotionType;
    EXPECT_EQ(s.GetSelectedWeaponMotionType(), 4);
    EXPECT_TRUE(s.IsFlagSet());
    auto* grenade = new FakeItem(FakeItem::kThrown, 1);
    s.GetInventory()->SetItem(0, grenade);
    grenade->Release();
    EXPECT_EQ(s.GetSelectedWeaponMotionType(), -1);
    EXPECT_FALSE(s.IsFlagSet());
}

TEST(ZoomSteps, StepsWrapInAndTakeTheHighestOut) {
    const float levels[] = {1.0f, 2.5f, 6.0f};
    const struct {
        float zoom;
        std::int32_t in;
        std::int32_t out;
    } cases[] = {
        {2.5f, 2, 0},   // in to 6; out to 1
        {6.0f, 0, 1},   // in wraps to 1; out to 2.5
        {1.0f, 1, 2},   // nothing below 1: out takes the highest
        {2.47f, 2, 0},  // within 0.05 of a level counts as at it
        {4.0f, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoom);
        EXPECT_EQ(SimHuman::NextZoomInLevel(levels, 3, c.zoom), c.in);
        EXPECT_EQ(SimHuman::NextZoomOutLevel(levels, 3, c.zoom), c.out);
    }
    EXPECT_EQ(SimHuman::NextZoomInLevel(levels, 0, 1.0f), -1);
    const float standard = 1.5707964f;
    EXPECT_NEAR(SimHuman::ZoomOfFieldOfView(SimHuman::FieldOfViewOfZoom(2.5f, standard), standard), 2.5f, 1e-5f);
    EXPECT_NEAR(SimHuman::FieldOfViewOfZoom(1.0f, standard), standard, 1e-6f);
}

TEST_F(WeaponUseTest, AnalogZoomStaysBetweenOneAndTheMaximum) {
    SimHuman& s = Make(340);
    const float standard = 1.5707964f;
    s.GetCurrentState().SetFieldOfView(SimHuman::FieldOfViewOfZoom(3.5f, standard));
    s.AnalogZoom(true, 4.0f);
    EXPECT_NEAR(SimHuman::ZoomOfFieldOfView(s.GetCurrentState().GetTargetFieldOfView(), standard), 4.0f, 1e-4f);
    EXPECT_TRUE(s.IsZoomed());
    s.GetCurrentState().SetFieldOfView(SimHuman::FieldOfViewOfZoom(1.5f, standard));
    s.AnalogZoom(false, 4.0f);
    EXPECT_NEAR(s.GetCurrentState().GetTargetFieldOfView(), standard, 1e-5f);
    EXPECT_FALSE(s.IsZoomed());
}

// The zoom commands of the soldier's owner on a sight of levels 1, 2.5 and 6 (maximum 6):
// each press one step (in wraps to the first, out from the first takes the highest), the
// analogue zoom one factor up to the sight's maximum; an empty hand or a manned gun gives
// the default view, and a slot past the kit zooms nothing.
TEST_F(WeaponUseTest, TheZoomCommandsStepThroughTheSightsLevels) {
    struct Sight : FakeItem {
        Sight() : FakeItem(kFirearm, 0) {}
        std::uint32_t GetZoomLevelCount() const override { return 3; }
        float GetZoomFactor(std::uint32_t i) const override { return i == 0 ? 1.0f : i == 1 ? 2.5f : 6.0f; }
        float GetMaxZoomFactor() const override { return 6.0f; }
    };
    const float standard = 1.5707964f;
    SimHuman& s = Armed(345, *new Sight());
    const auto press = [&](std::uint16_t id) {
        KQGameMessage* msg = KQGameMessage::Create(id);
        msg->AddPayloadULong(s.GetGameObjectID());
        msg->AddPayload(true);
        s.HandleMessage(msg);
        msg->Release();
        // The view reaches its target before the next press.
        s.GetCurrentState().SetFieldOfView(s.GetCurrentState().GetTargetFieldOfView());
        return SimHuman::ZoomOfFieldOfView(s.GetCurrentState().GetTargetFieldOfView(), standard);
    };
    s.GetCurrentState().SetFieldOfView(SimHuman::FieldOfViewOfZoom(2.5f, standard));
    EXPECT_NEAR(press(kMsgID_WeaponZoomIn), 6.0f, 1e-3f);
    EXPECT_TRUE(s.IsZoomed());
    EXPECT_NEAR(press(kMsgID_WeaponZoomIn), 1.0f, 1e-3f) << "past the last level: the first";
    EXPECT_FALSE(s.IsZoomed());
    EXPECT_NEAR(press(kMsgID_WeaponZoomOut), 6.0f, 1e-3f) << "none below the first: the highest";
    EXPECT_NEAR(press(kMsgID_WeaponZoomOut), 2.5f, 1e-3f);
    EXPECT_NEAR(press(kMsgID_AnalogZoomIn), 3.5f, 1e-3f);
    EXPECT_NEAR(press(kMsgID_AnalogZoomIn), 4.5f, 1e-3f);
    EXPECT_NEAR(press(kMsgID_AnalogZoomIn), 5.5f, 1e-3f);
    EXPECT_NEAR(press(kMsgID_AnalogZoomIn), 6.0f, 1e-3f) << "the sight's maximum";
    EXPECT_NEAR(press(kMsgID_AnalogZoomOut), 5.0f, 1e-3f);
    // A soldier busy with a swap may not zoom: a step gives the default view.
    SimHuman& partner = Make(346);
    s.SetSwapPartner(&partner);
    EXPECT_NEAR(press(kMsgID_WeaponZoomIn), 1.0f, 1e-3f) << "busy: the default view";
    s.SetSwapPartner(nullptr);
    EXPECT_NEAR(press(kMsgID_WeaponZoomIn), 2.5f, 1e-3f);
    s.GetCurrentState().SetSelectedItem(3);
    EXPECT_NEAR(press(kMsgID_WeaponZoomIn), 1.0f, 1e-3f) << "an empty hand: the default view";
    const float before = s.GetCurrentState().GetTargetFieldOfView();
    s.GetCurrentState().SetSelectedItem(40);
    press(kMsgID_AnalogZoomIn);
    EXPECT_EQ(s.GetCurrentState().GetTargetFieldOfView(), before) << "a slot past the kit: nothing";
}

// With the input layer's analogue zoom switch on, a local player's analogue zoom is his
// view's, not his sight's; an AI soldier's sight still zooms.
TEST_F(WeaponUseTest, TheAnalogueZoomSwitchLeavesALocalPlayersSightAlone) {
    struct Sight : FakeItem {
        Sight() : FakeItem(kFirearm, 0) {}
        std::uint32_t GetZoomLevelCount() const override { return 2; }
        float GetZoomFactor(std::uint32_t i) const override { return i == 0 ? 1.0f : 4.0f; }
        float GetMaxZoomFactor() const override { return 4.0f; }
    };
    tavrin::test::RecordingInputMgr input;
    input.mAnalogZoom = true;
    IVokInputMgr* previous = IVokInputMgr::Set(&input);
    const float standard = 1.5707964f;
    const struct {
        const char* who;
        bool player;
        float zoom;
    } cases[] = {{"local player", true, 1.0f}, {"AI", false, 2.0f}};
    std::uint32_t id = 350;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        SimHuman& s = Armed(id++, *new Sight());
        if (c.player) s.SetPlayerControlled(0);
        ASSERT_EQ(s.IsLocalPlayerControlled(), c.player);
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_AnalogZoomIn);
        msg->AddPayloadULong(s.GetGameObjectID());
        msg->AddPayload(true);
        s.HandleMessage(msg);
        msg->Release();
        EXPECT_NEAR(SimHuman::ZoomOfFieldOfView(s.GetCurrentState().GetTargetFieldOfView(), standard), c.zoom, 1e-3f);
    }
    IVokInputMgr::Set(previous);
}

}  // namespace
