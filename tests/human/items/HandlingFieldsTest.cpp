// What the weapon-handling states read of the soldier's items and display: a firearm's reload
// type and fumble chance, the other throw and a hand-held item's type; the switch to and from
// the launcher under a rifle's barrel; the zoom of the item in hand; where an AI soldier's
// weapon points; and the letter box.
#include <gtest/gtest.h>

#include <cmath>

#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "hud/IVokDisplayMgr.h"
#include "human/frame/FrameFixture.h"
#include "human/motion/HumanMotion.h"
#include "human/motion/IHumanHandsOwner.h"
#include "human/motion/IHumanMotionOwner.h"
#include "state/VokConstants.h"

namespace {

using human_test::FrameTest;
using simulation_test::FakeItem;
using HandItem = IHumanMotionOwner::HandItem;

class HandlingFieldsTest : public FrameTest {
protected:
    static FakeItem* Give(SimHuman& s, std::uint32_t slot, FakeItem::Kind kind, std::uint16_t data) {
        auto* item = new FakeItem(kind, data);
        s.GetInventory()->SetItem(slot, item);
        item->Release();
        return item;
    }
    static IHumanMotionOwner& Owner(SimHuman& s) { return *s.GetHumanMotion()->GetOwner(); }
    static IHumanHandsOwner& Hands(SimHuman& s) { return *Owner(s).GetHandsOwner(); }
    static float DefaultView() {
        const VokConstants* constants = VokConstants::Get();
        return constants ? constants->GetDefaultFieldOfView() : 1.5707964f;
    }
};

TEST_F(HandlingFieldsTest, TheHandItemCarriesWhatTheStatesChooseTheirMotionsBy) {
    SimHuman& s = Soldier(600, KQVector3(5.0f, 5.0f, 0.0f));
    FakeItem* rifle = Give(s, 0, FakeItem::kFirearm, 7);
    rifle->mReloadType = 3;
    rifle->mFumble = 0.4f;
    FakeItem* satchel = Give(s, 1, FakeItem::kThrown, 8);
    satchel->mAlternate = true;
    FakeItem* charge = Give(s, 2, FakeItem::kPlaced, 9);
    charge->mItemType = 2;

    const HandItem gun = Owner(s).GetHandItem(0);
    EXPECT_EQ(gun.kind, HandItem::kFirearm);
    EXPECT_EQ(gun.reloadType, 3);
    EXPECT_FLOAT_EQ(gun.fumbleChance, 0.4f);
    EXPECT_TRUE(Owner(s).GetHandItem(1).alternateThrow);
    EXPECT_EQ(Owner(s).GetHandItem(2).type, 2);
    // The motion classes that follow: a rifle 2, the other throw 7, a hand-held item of type 2 9.
    const HumanMotion& motion = *s.GetHumanMotion();
    EXPECT_EQ(motion.GetHandItemMotionClass(0), 2);
    EXPECT_EQ(motion.GetHandItemMotionClass(1), 7);
    EXPECT_EQ(motion.GetHandItemMotionClass(2), 9);
    satchel->mAlternate = false;
    EXPECT_EQ(motion.GetHandItemMotionClass(1), 5) << "a plain grenade";
}

TEST_F(HandlingFieldsTest, TheUnderbarrelSwitchIsOnlyBetweenARifleAndItsOwnLauncher) {
    SimHuman& s = Soldier(601, KQVector3(5.0f, 5.0f, 0.0f));
    FakeItem* rifle = Give(s, 0, FakeItem::kFirearm, 7);
    rifle->mUnderbarrel = 12;
    Give(s, 1, FakeItem::kFirearm, 12);  // the launcher under its barrel
    Give(s, 2, FakeItem::kFirearm, 13);  // a pistol
    Give(s, 3, FakeItem::kThrown, 12);   // a grenade that shares the launcher's index
    const struct {
        std::int32_t from, to;
        bool underbarrel;
    } cases[] = {
        {0, 1, true},  {1, 0, true},  // to the launcher and back
        {0, 2, false}, {2, 1, false}, // a pistol is no part of it
        {0, 3, false},                // nor a thrown item
        {0, 5, false}, {-1, 1, false},// an empty slot, no slot
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        EXPECT_EQ(Hands(s).IsUnderbarrelSwitch(c.from, c.to), c.underbarrel);
    }
    rifle->mUnderbarrel = -1;
    EXPECT_FALSE(Hands(s).IsUnderbarrelSwitch(0, 1)) << "a rifle without a launcher";
}

TEST_F(HandlingFieldsTest, TheZoomGoesBackToTheFirstLevelOfTheItemInHand) {
    SimHuman& s = Soldier(602, KQVector3(5.0f, 5.0f, 0.0f));
    const float standard = DefaultView();
    Hands(s).ResetHandsItemZoom();
    EXPECT_FLOAT_EQ(s.GetCurrentState().GetTargetFieldOfView(), standard) << "nothing in hand";

    FakeItem* scope = Give(s, 0, FakeItem::kFirearm, 7);
    scope->mZoom = 2.0f;
    s.SelectItem(0);
    Hands(s).ResetHandsItemZoom();
    EXPECT_NEAR(s.GetCurrentState().GetTargetFieldOfView(), 2.0f * std::atan(std::tan(standard * 0.5f) / 2.0f), 1e-5f);
    // A level of 1, or one below it that the data should not hold, keeps the default view.
    for (float zoom : {1.0f, 0.5f, 0.0f}) {
        scope->mZoom = zoom;
        Hands(s).ResetHandsItemZoom();
        EXPECT_FLOAT_EQ(s.GetCurrentState().GetTargetFieldOfView(), standard) << zoom;
    }
}

// An AI soldier's weapon points at his look target: 10 m along his look from the muzzle, or
// where his last shot went while he fires; a player's far along his look from his eyes.
TEST_F(HandlingFieldsTest, AnAISoldiersWeaponAimsWhereHeLooksAndShoots) {
    SimHuman& s = Soldier(603, KQVector3(5.0f, 5.0f, 0.0f));
    Give(s, 0, FakeItem::kFirearm, 7);
    s.SelectItem(0);
    s.SetControlFlags(SimHuman::kControl_AI);
    s.GetCurrentState().SetLookDirection(KQVector3(0.0f, 1.0f, 0.0f));
    const KQVector3 muzzle = s.GetMuzzlePosition(0);
    const KQVector3 looking = Hands(s).GetHandsAimTarget();
    EXPECT_NEAR((looking - (muzzle + KQVector3(0.0f, 10.0f, 0.0f))).Length(), 0.0f, 1e-4f);

    s.SetShotAimPoint(KQVector3(1.0f, 0.0f, 0.0f));
    s.GetCurrentState().SetFiringWeapon(true);
    const KQVector3 shooting = Hands(s).GetHandsAimTarget();
    EXPECT_NEAR((shooting - (muzzle + KQVector3(100.0f, 0.0f, 0.0f))).Length(), 0.0f, 1e-3f) << "along the shot";
    s.GetCurrentState().SetFiringWeapon(false);

    s.SetControlFlags(SimHuman::kControl_Avatar | SimHuman::kControl_SquadMember);
    ASSERT_TRUE(s.IsLocalPlayerControlled());
    const KQVector3 player = Hands(s).GetHandsAimTarget();
    EXPECT_NEAR((player - (s.GetViewPosition() + KQVector3(0.0f, 100.0f, 0.0f))).Length(), 0.0f, 1e-3f);
}

TEST_F(HandlingFieldsTest, TheLetterBoxIsTheDisplays) {
    SimHuman& s = Soldier(604, KQVector3(5.0f, 5.0f, 0.0f));
    VokDisplayStandIn display;
    IVokDisplayMgr* previous = IVokDisplayMgr::Set(&display);
    EXPECT_FALSE(Hands(s).IsLetterBoxMode());
    display.SetLetterBoxMode(true);
    EXPECT_TRUE(Hands(s).IsLetterBoxMode());
    IVokDisplayMgr::Set(previous);
}

}  // namespace
