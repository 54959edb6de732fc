// The soldier's shots: a held trigger's rounds of the frame from its fire mode, one gunshot
// per round to this console with the slot, range and hit flag, the burst's end (838), and the
// round the simulation manager spends per shot with the noise kind it answers.
#include <gtest/gtest.h>

#include "data/equipment/GunFile.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQMessageIDs.h"
#include "human/collision/CollisionFixture.h"
#include "human/motion/HumanMotion.h"
#include "simulation/CombatFixture.h"

namespace {

using human_test::CollisionTest;
using simulation_test::FakeItem;

// Drives a soldier's trigger through press, hold and release and checks the rounds, messages and
// noise that result. Firing arms a soldier and backdates the trigger's start, so elapsed time is
// set without moving the clock. The rounds of the frame are computed first and then fired, which
// puts the gunshots into the recorder. The recorder's counts add up over a test, and Sent pumps
// the message manager before it reads them.
class SoldierShotsTest : public CollisionTest {
protected:
    void SetUp() override {
        CollisionTest::SetUp();
        PlayThreeSystems(0, true);
        recorder_.Listen({kMsgID_Gunshot, kMsgID_ControllerStoppedShooting});
    }
    void TearDown() override {
        recorder_.Stop();
        CollisionTest::TearDown();
    }
    // A soldier with the gun in slot 0, in hand, the trigger held since `held` seconds ago.
    SimHuman& Firing(FakeItem& gun, float held) {
        SimHuman& s = Make(400);
        s.GetInventory()->SetItem(0, &gun);
        // Gives up the test's own reference, so the inventory is what keeps the gun alive while
        // the test goes on using it.
        gun.Release();
        s.GetCurrentState().SetSelectedItem(0);
        s.GetCurrentState().SetFiringWeapon(true);
        s.GetCurrentState().SetFiringStartTime(KQClockMgr::Get()->GetCurrentTime() - held);
        s.GetCurrentState().SetRoundsFired(0);
        return s;
    }
    std::size_t Sent(std::uint16_t id) {
        mgr_->Update();
        return recorder_.Count(id);
    }
    simulation_test::MessageRecorder recorder_;
};

TEST_F(SoldierShotsTest, AnAutomaticTriggerHeldAQuarterSecondFiresThreeGunshots) {
    SelectiveOption automatic;
    automatic.mRateOfFire = 600;
    automatic.mIsFullAuto = true;
    auto& gun = *new FakeItem(FakeItem::kFirearm, 0);
    gun.mOption = &automatic;
    gun.mRounds = 30;
    SimHuman& s = Firing(gun, 0.25f);
    s.SetShotRange(250.0f);
    // Ten rounds a second over 0.25 s is two whole intervals, and the round due at the press makes
    // three.
    s.ComputeRoundsToFire(&gun);
    EXPECT_EQ(s.GetRoundsThisFrame(), 3);
    EXPECT_EQ(s.GetCurrentState().GetRoundsFired(), 3);
    EXPECT_TRUE(s.GetCurrentState().IsFiringWeapon());
    s.FireRoundsOfFrame();
    // Counted without a manager update, so the gunshots have to arrive during the firing call
    // itself.
    ASSERT_EQ(recorder_.Count(kMsgID_Gunshot), 3u);
    const KQGameMessage* shot = recorder_.Last(kMsgID_Gunshot);
    EXPECT_EQ(shot->GetPayloadUInt(0), 400u);
    EXPECT_EQ(shot->GetPayloadChar(1), 0);
    EXPECT_FLOAT_EQ(shot->GetPayloadFloat(4), 250.0f);
    EXPECT_TRUE(shot->GetPayloadBool(5));
    EXPECT_FLOAT_EQ(s.GetCurrentState().GetLastShotTime(), KQClockMgr::Get()->GetCurrentTime());
    // The next frame owes only what came due since.
    s.ComputeRoundsToFire(&gun);
    // The clock has not moved: three due less three already fired leaves none.
    EXPECT_EQ(s.GetRoundsThisFrame(), 0);
    EXPECT_EQ(Sent(kMsgID_ControllerStoppedShooting), 0u);
}

TEST_F(SoldierShotsTest, ABurstStopsAtItsLengthAndTellsTheOtherConsoles) {
    SelectiveOption burst;
    burst.mRateOfFire = 600;
    burst.mRoundsPerPull = 3;
    auto& gun = *new FakeItem(FakeItem::kFirearm, 0);
    gun.mOption = &burst;
    gun.mRounds = 30;
    SimHuman& s = Firing(gun, 5.0f);
    s.ComputeRoundsToFire(&gun);
    // At this rate five seconds would owe 51 rounds; the burst length cuts that to three.
    EXPECT_EQ(s.GetRoundsThisFrame(), 3);
    // Reaching the burst's length clears the trigger flag although nobody released it, and that is
    // what sends the stop message.
    EXPECT_FALSE(s.GetCurrentState().IsFiringWeapon());
    ASSERT_EQ(Sent(kMsgID_ControllerStoppedShooting), 1u);
    EXPECT_EQ(recorder_.Last(kMsgID_ControllerStoppedShooting)->GetPayloadUInt(0), 400u);
}

TEST_F(SoldierShotsTest, ATriggerPressStartsTheBurstAndItsFirstFrameOwesARound) {
    SelectiveOption automatic;
    automatic.mRateOfFire = 600;
    automatic.mIsFullAuto = true;
    auto& gun = *new FakeItem(FakeItem::kFirearm, 0);
    gun.mOption = &automatic;
    gun.mRounds = 30;
    SimHuman& s = Firing(gun, 0.0f);
    s.GetCurrentState().SetFiringWeapon(false);
    // A stale count from an earlier burst. If the press did not reset it, one round due less seven
    // fired would owe nothing.
    s.GetCurrentState().SetRoundsFired(7);
    s.OnFirearmUsePressed();
    ASSERT_TRUE(s.GetCurrentState().IsFiringWeapon());
    EXPECT_FLOAT_EQ(s.GetCurrentState().GetFiringStartTime(), KQClockMgr::Get()->GetCurrentTime());
    // The press computes the frame's rounds itself, with no separate held call.
    EXPECT_EQ(s.GetRoundsThisFrame(), 1);
    EXPECT_EQ(s.GetCurrentState().GetRoundsFired(), 1);
    // Held a quarter of a second on: the two more rounds that came due.
    s.GetCurrentState().SetFiringStartTime(KQClockMgr::Get()->GetCurrentTime() - 0.25f);
    s.OnFirearmUseHeld();
    // Three are due after 0.25 s and the press already fired one, which leaves two.
    EXPECT_EQ(s.GetRoundsThisFrame(), 2);
}

TEST_F(SoldierShotsTest, AThrownItemsTriggerReadiesTheThrowAndALongPressThrowsFull) {
    for (const bool longPress : {false, true}) {
        SCOPED_TRACE(longPress ? "long press" : "short press");
        auto& grenade = *new FakeItem(FakeItem::kThrown, 0);
        SimHuman& s = Firing(grenade, 0.0f);
        // Firing sets the flag for guns; it is cleared here so that the check after the press
        // shows a thrown item leaves it alone.
        s.GetCurrentState().SetFiringWeapon(false);
        s.OnThrownUsePressed();
        EXPECT_FALSE(s.GetCurrentState().IsFiringWeapon());
        // Two ticks count as a short press and six as a long one, so the boundary lies between
        // them.
        for (int i = 0; i < (longPress ? 6 : 2); ++i) {
            Tick();
            s.OnThrownUseHeld();
        }
        s.OnThrownUseReleased();
        EXPECT_EQ(s.GetHumanMotion()->GetThrowStrength(), longPress ? 1 : 0);
        // Drops this pass's soldier, because the next pass makes another with the same id.
        soldiers_.clear();
    }
}

TEST_F(SoldierShotsTest, EachShotSpendsARoundAndAnswersItsNoise) {
    auto& gun = *new FakeItem(FakeItem::kFirearm, 0);
    SimHuman& s = Firing(gun, 0.0f);
    EXPECT_EQ(s.ExpendRound(0), 1);
    gun.mSilenced = true;
    EXPECT_EQ(s.ExpendRound(0), 0);
    // Both calls spent a round: the silencer changes the answer from 1 to 0, not the cost.
    EXPECT_EQ(gun.mRoundsSpent, 2u);
    // No gun in the slot: a line, nothing spent.
    log_.Clear();
    // The answer for an empty slot is the same 1 as for an unsilenced shot, so only the log tells
    // them apart.
    EXPECT_EQ(s.ExpendRound(3), 1);
    EXPECT_NE(log_.Text().find("had no gun"), std::string::npos);
}

}  // namespace

TEST_F(SoldierShotsTest, AShotHeardOnEveryConsoleRestsTheAimAHundredMetresAlongIt) {
    auto& gun = *new FakeItem(FakeItem::kFirearm, 0);
    SimHuman& s = Firing(gun, 0.0f);
    // Unit length, so that scaling it by 100 gives the distance in metres.
    const KQVector3 along(0.0f, 1.0f, 0.0f);
    s.HandleFiredWeapon(0, along);
    KQVector3 aim;
    s.GetLookTargetPoint(aim);
    const KQVector3 expected = s.GetMuzzlePosition(0) + along * 100.0f;
    EXPECT_NEAR(aim.x, expected.x, 1e-3f);
    EXPECT_NEAR(aim.y, expected.y, 1e-3f);
    EXPECT_NEAR(aim.z, expected.z, 1e-3f);
}
