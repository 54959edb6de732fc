// The soldier's stance and its debug event, riding a vehicle, the awareness factors, the
// slope samples, hand signals and the spreading of work over frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "human/damage/DamageFixture.h"
#include "human/motion/HumanMotion.h"
#include "human/motion/IHumanHandsOwner.h"
#include "human/motion/IHumanInjuryOwner.h"
#include "human/motion/IHumanRidingOwner.h"
#include "sim/objects/ISimRiddenVehicle.h"
#include "simulation/druvo/DruvoAccess.h"

namespace {

using human_test::DamageTest;

// The notices sit in a function-local static because the sink is a plain function pointer and has
// no fixture to carry them. They outlive a single test, so SetUp must clear them or one test's
// count would leak into the next.
std::vector<std::string>& Notices() {
    static std::vector<std::string> notices;
    return notices;
}

// Installed as the notification sink. The text is copied into a string, so the caller's pointer
// need not stay valid after the call.
std::uint32_t Note(const char* text) {
    Notices().emplace_back(text);
    return 0;
}

// A vehicle whose rider sits on the seat type the test sets.
class Carrier : public simulation_test::TestController, public ISimRiddenVehicle {
public:
    // Gives the same seat whichever passenger is asked about, so a test steers it through mSeat
    // alone.
    std::int32_t GetPassengerSeatType(std::uint32_t) const override { return mSeat; }
    void RemovePassenger(std::uint32_t soldier) override { mRemoved.push_back(soldier); }
    void NoteRiderShot() override { ++mShotRiders; }
    void FollowRiderView(const KQVector3&) override {}
    KQVector3 GetRiderViewPoint() const override { return KQVector3(0.0f, 0.0f, 0.0f); }
    std::int32_t mSeat = 0;
    // One entry per RemovePassenger call, duplicates kept, so its size shows whether a soldier was
    // taken off twice.
    std::vector<std::uint32_t> mRemoved;
    int mShotRiders = 0;
};

// Routes the debug notifications into Notices() for the length of a test. The sink goes in before
// a test body creates its soldier, so a notice sent by the first stance would be counted. TearDown
// puts the old sink back before the base class takes its own things down.
class StanceTest : public DamageTest {
protected:
    void SetUp() override {
        DamageTest::SetUp();
        Notices().clear();
        previousSink_ = DruvoAccess::SetNotificationSink(&Note);
    }
    void TearDown() override {
        DruvoAccess::SetNotificationSink(previousSink_);
        DamageTest::TearDown();
    }
    DruvoAccess::NotificationSink previousSink_ = nullptr;
};

TEST_F(StanceTest, TheFirstStanceIsSilentAndAStanceAbove3IsRefused) {
    SimHuman& s = Troop(10, kAlly);  // Initialize's stance was the silent one
    s.SetStance(SimHuman::kUprightStanceType);
    EXPECT_TRUE(Notices().empty()) << "an unchanged stance sends nothing";
    s.SetStance(SimHuman::kProneStanceType);
    EXPECT_EQ(Notices().size(), 1u);
    EXPECT_TRUE(s.IsProne());
    // 7 is above the highest stance, 3. The soldier must stay prone (2) both in his own getter and
    // in his state, and the refusal is reported through an assert.
    s.SetStance(7);
    EXPECT_EQ(s.GetStance(), 2) << "refused before it is stored";
    EXPECT_EQ(s.GetCurrentState().GetStance(), 2u);
    EXPECT_TRUE(asserts_.Fired("0"));
}

TEST_F(StanceTest, VisibilityAndSightFactors) {
    SimHuman& s = Troop(10, kAlly);
    // The prone factor alone: 0.5, with no movement flag set.
    EXPECT_FLOAT_EQ(s.ComputeVisibilityFactor(SimHuman::kProneStanceType, 0.0f), 0.5f);
    s.SetMovingForward(true);
    s.SetMovingFast(true);
    // Crouching gives 0.8 and moving fast 1.6, so 1.28 together. Riding expects the same product
    // as crouching.
    EXPECT_FLOAT_EQ(s.ComputeVisibilityFactor(SimHuman::kCrouchStanceType, 4.0f), 0.8f * 1.6f);
    EXPECT_FLOAT_EQ(s.ComputeVisibilityFactor(SimHuman::kRidingStanceType, 4.0f), 0.8f * 1.6f);
    s.SetMovingFast(false);
    s.SetMovingSlow(true);
    // The movement flags choose the multiplier, not the second argument alone: with 1.0 passed
    // both times, the slow flag gives 1.1 and plain forward movement 1.25.
    EXPECT_FLOAT_EQ(s.ComputeVisibilityFactor(SimHuman::kUprightStanceType, 1.0f), 1.1f);
    s.SetMovingSlow(false);
    EXPECT_FLOAT_EQ(s.ComputeVisibilityFactor(SimHuman::kUprightStanceType, 1.0f), 1.25f);

    // The alert values 9 and -3 probe beyond the ordinary levels: 9 still gives 0.5 and a negative
    // one gives no sight. Alert 0 gives none either, even at a zoom of 4.
    const struct {
        std::int32_t alert;
        float zoom, speed, sight;
    } cases[] = {
        {0, 4.0f, 0.0f, 0.0f}, {3, 1.0f, 4.0f, 0.75f}, {3, 2.0f, 8.0f, 0.4f}, {3, 1.0f, 20.0f, 0.2f},
        {1, 1.0f, 1.0f, 0.7f}, {9, 1.0f, 0.0f, 0.5f},  {-3, 1.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(SimHuman::ComputeSightFactor(c.alert, c.zoom, c.speed), c.sight) << c.alert;
}

TEST_F(StanceTest, SlopeSamplesAreTakenOnlyClimbingOrOnTheLevel) {
    SimHuman& s = Troop(10, kAlly);
    EXPECT_FLOAT_EQ(s.GetSlopeFactor(), 1.0f) << "flat ground";
    // A 60-degree slope: the sample is 1 - 0.5 x 1.5 = 0.25.
    s.SetGroundNormal(KQVector3(0.8660254f, 0.0f, 0.5f));
    // The normal leans towards +x, so the ground falls that way and this velocity runs downhill.
    // The factor stays at 1.
    s.GetCurrentState().SetVelocity(KQVector3(1.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(s.GetSlopeFactor(), 1.0f) << "down the slope: no sample";
    // Reversed, the same speed climbs, and the slope now counts once the sample time has come.
    s.GetCurrentState().SetVelocity(KQVector3(-1.0f, 0.0f, 0.0f));
    Tick();
    Tick();  // past the next sample time
    // The factor is the mean of five samples. Four still hold 1 and the new one 0.25, so 4.25 / 5
    // = 0.85.
    EXPECT_NEAR(s.GetSlopeFactor(), (4.0f + 0.25f) / 5.0f, 1e-5f);
    // Asking again without a tick must not store another sample, which would bring the mean down
    // to 3.5 / 5 = 0.7.
    EXPECT_NEAR(s.GetSlopeFactor(), (4.0f + 0.25f) / 5.0f, 1e-5f) << "one sample per 0.1 s";
}

TEST_F(StanceTest, RidingSeatsAndGettingOff) {
    SimHuman& s = Troop(10, kAlly);
    Carrier carrier;
    table_.mObjects[40] = &carrier;
    // Seats 7 and 8 are manned standing (stance 0), 9 and 11 in the riding stance (3), and these
    // four count as gun seats. Seats 4 and 0 ride without a gun.
    const struct {
        std::int32_t seat;
        std::int32_t stance;
        bool gunSeat;
    } seats[] = {{7, 0, true}, {8, 0, true}, {9, 3, true}, {11, 3, true}, {4, 3, false}, {0, 3, false}};
    for (const auto& c : seats) {
        SCOPED_TRACE(c.seat);
        // The seat is given both to the carrier and to the attach call, and the two must agree:
        // the gun seat question depends on the vehicle still being found in the object table.
        carrier.mSeat = c.seat;
        // Set before boarding so that the check below proves attaching clears it.
        s.SetMovingForward(true);
        s.AttachToVehicle(KQVector3(1.0f, 1.0f, 1.0f), KQQuat(), nullptr, 40, c.seat);
        EXPECT_TRUE(s.IsAttachedToVehicle());
        EXPECT_TRUE(s.IsRiding()) << "his frame runs the rider's update";
        EXPECT_EQ(s.GetStance(), c.stance);
        EXPECT_EQ(s.IsOnVehicleGunSeat(), c.gunSeat);
        EXPECT_FALSE(s.GetCurrentState().IsMovingForward());
        // Getting off returns him to the upright stance and marks him as placed again, whichever
        // stance the seat gave him.
        s.DetachFromVehicle();
        EXPECT_FALSE(s.IsAttachedToVehicle());
        EXPECT_FALSE(s.IsRiding());
        EXPECT_EQ(s.GetStance(), 0);
        EXPECT_TRUE(s.IsPlaced());
    }
    // One removal for each ride, six in all.
    EXPECT_EQ(carrier.mRemoved.size(), std::size(seats));
    // A bullet on a rider marks the vehicle.
    s.AttachToVehicle(KQVector3(1.0f, 1.0f, 1.0f), KQQuat(), nullptr, 40, 9);
    Shoot(s, Shooter(), 10);
    EXPECT_EQ(carrier.mShotRiders, 1);
    // Only the table entry goes; the carrier itself lives on until the end of the test. Looking up
    // object 40 now fails, as it would for a destroyed vehicle.
    table_.mObjects.erase(40);
    EXPECT_FALSE(s.IsOnVehicleGunSeat()) << "the vehicle is gone";
    s.DetachFromVehicle();
    EXPECT_TRUE(asserts_.Fired("simVehicle"));
    EXPECT_FALSE(s.IsRiding()) << "off a vehicle that is gone all the same";
}

TEST_F(StanceTest, TheExitFromAVehicleClearsWhatTheRideSet) {
    SimHuman& s = Troop(10, kAlly);
    Carrier carrier;
    carrier.mSeat = 0;
    table_.mObjects[40] = &carrier;
    // A missing motion becomes a null owner, so the test stops at the assertion below and does not
    // crash here.
    IHumanMotionOwner* owner = s.GetHumanMotion() ? s.GetHumanMotion()->GetOwner() : nullptr;
    ASSERT_NE(owner, nullptr);
    IHumanRidingOwner* riding = owner->GetRidingOwner();
    IHumanHandsOwner* hands = owner->GetHandsOwner();
    ASSERT_NE(riding, nullptr);
    ASSERT_NE(hands, nullptr);
    // -1 stands for no seat because 0 is a real seat type, the one he takes next.
    EXPECT_EQ(riding->GetRidingSeatType(), -1) << "on foot";
    s.EnterVehicle(KQVector3(1.0f, 1.0f, 1.0f), KQQuat(), nullptr, 40, 0);
    // Each flag a ride can leave behind is raised first; otherwise the checks after the exit would
    // pass without anything being cleared.
    s.SetDriverFlag(true);
    s.SetDismountFlag(true);
    riding->SetRidingDismounting(true);
    hands->SetHandEmpty(true);
    EXPECT_TRUE(riding->IsRidingDriver());
    EXPECT_EQ(riding->GetRidingSeatType(), 0);
    EXPECT_TRUE(s.IsDismounting());
    s.RequestRiderMotionState(HumanMotion::kState_DismountVehicle);
    // The requested states form a bit mask with the state's number as the bit index.
    EXPECT_NE(s.GetHumanMotion()->GetRequestedStates() & (1u << HumanMotion::kState_DismountVehicle), 0u);

    EXPECT_TRUE(s.IsRiding());
    // This single call has to detach him, clear the driver, dismount and hand flags, and tell the
    // vehicle once that soldier 10 has left.
    riding->ExitRidingVehicle();
    EXPECT_FALSE(s.IsAttachedToVehicle());
    EXPECT_FALSE(s.IsRiding());
    EXPECT_FALSE(s.IsDriver());
    EXPECT_FALSE(s.GetDismountFlag());
    EXPECT_FALSE(s.IsDismounting());
    EXPECT_FALSE(hands->IsHandEmpty());
    EXPECT_EQ(carrier.mRemoved, std::vector<std::uint32_t>{10});
    // A second exit (death after the dismount began) finds him off already.
    owner->GetInjuryOwner()->ExitInjuryVehicle();
    // The count stays at one, so the vehicle is not asked to remove him again.
    EXPECT_EQ(carrier.mRemoved.size(), 1u);
}

TEST_F(StanceTest, HandSignalsComeFromTheMasterAndTurnsAreSpread) {
    SimHuman& s = Troop(10, kAlly);
    s.SendHandSignal(3, true);
    Flush();
    const KQGameMessage* sent = recorder_.Last(kMsgID_RequestHandSignal);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->GetPayloadInt(1), 3);
    // The payload order is soldier id, signal, then a flag. The first delivery is accepted and
    // sets signal 4.
    KQGameMessage* msg = KQGameMessage::Create(kMsgID_RequestHandSignal);
    msg->AddPayload(10u);
    msg->AddPayload(4);
    msg->AddPayload(false);
    table_.Deliver(msg, 10);
    EXPECT_EQ(s.GetHumanMotion()->GetHandSignal(), 4);
    // The same message now arrives from system 2, while the master of the simulation channel is
    // made system 0 and this system 1. A signal from a sender that is not the master must be
    // ignored.
    msg->SetSender(2);
    msg->SetIncoming();
    switches_.SetLocalSystemID(1);
    switches_.SetMaster(kSystemChannel_Sim, false);
    switches_.SetMasterSystemID(kSystemChannel_Sim, 0);
    // Cleared first, so that signal 4 showing up again could only come from the second delivery.
    s.GetHumanMotion()->ClearHandSignal();
    table_.Deliver(msg, 10);
    msg->Release();
    EXPECT_EQ(s.GetHumanMotion()->GetHandSignal(), HumanMotion::kNoHandSignal);

    // Zero is a legal argument and answers as one does.
    EXPECT_TRUE(s.IsActionFrame(0));
    EXPECT_TRUE(s.IsActionFrame(1));
}

TEST_F(StanceTest, TheHandsAimAtTheShotWhileFiringElseAlongTheLook) {
    SimHuman& s = Troop(10, kAlly);
    const KQVector3 muzzle = s.GetMuzzlePosition(s.GetCurrentState().GetSelectedItem());
    // The value works as a direction despite the setter's name: a y of 1 becomes a target 100
    // units from the muzzle.
    s.SetShotAimPoint(KQVector3(0.0f, 1.0f, 0.0f));
    s.GetCurrentState().SetFiringWeapon(true);
    KQVector3 target;
    s.GetLookTargetPoint(target);
    EXPECT_TRUE(target.IsEqual(muzzle + KQVector3(0.0f, 100.0f, 0.0f)));
    // Without firing, the target lies 10 units from the muzzle along the look.
    s.GetCurrentState().SetFiringWeapon(false);
    s.GetCurrentState().SetLookDirection(KQVector3(1.0f, 0.0f, 0.0f));
    s.GetLookTargetPoint(target);
    EXPECT_TRUE(target.IsEqual(muzzle + KQVector3(10.0f, 0.0f, 0.0f)));
    // Under player control the target is measured from the camera point instead, 3 units along the
    // same look.
    s.SetControlFlags(kPlayer);
    s.GetLookTargetPoint(target);
    EXPECT_TRUE(target.IsEqual(s.GetCameraPoint() + KQVector3(3.0f, 0.0f, 0.0f)));
}

}  // namespace
