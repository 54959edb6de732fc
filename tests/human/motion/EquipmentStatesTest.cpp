// The gun, gun-camera, riding, dismount and supply-point states: the mounted gun's pose, its
// aim clamps and its release with or without a draw motion, the camera poses by stance and
// gun-camera bits, the driver's and the passengers' riding poses and a gunner's hands, the
// getting-off motion by seat type and the exit it ends with, the supply-point poses, and
// the states' stream forms.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "human/motion/FakeHandsOwner.h"
#include "human/motion/IHumanRidingOwner.h"
#include "human/motion/MotionFixture.h"
#include "human/motion/MotionStatesEquipment.h"
#include "support/AssertRecorder.h"

namespace {

using motion_test::MotionTest;

// Runs single motion states against fakes and checks what they play, which bones they turn, when
// they let go and what they stream. A test sets the owner, hands and riding fakes, enters a state,
// and steps it with Frame, whose result is true once the state has ended. The recording manager
// stands for the animation side: the tests put running motions and tags into it by hand and read
// plays, rotations and freezes back. Its records pile up until cleared, so tests clear them before
// checking that something is new or absent. Entering again restarts a state on the same object.
class FakeRiding : public IHumanRidingOwner {
public:
    bool IsRidingDriver() const override { return driver; }
    std::int32_t GetRidingSeatType() const override { return seatType; }
    bool IsInVehicleWeaponSeat() const override { return gunner; }
    void SetRidingDismounting(bool on) override { dismounting = on; }
    // Counted rather than flagged, so a test can tell one exit from two.
    void ExitRidingVehicle() override { ++exits; }

    bool driver = false;
    bool gunner = false;
    bool dismounting = false;
    std::int32_t seatType = 4;
    int exits = 0;
};

// Hands that tell which handles the hand updater asked for.
class HandlesOwner : public FakeHandsOwner {
public:
    // Notes which kind of handles was wanted, true for a vehicle's weapon and false for a mounted
    // gun, then lets the base fake answer.
    bool GetWeaponHandles(bool vehicle, KQVector3& lp, KQQuat& lr, KQVector3& rp, KQQuat& rr) const override {
        asked.push_back(vehicle);
        return FakeHandsOwner::GetWeaponHandles(vehicle, lp, lr, rp, rr);
    }
    // Mutable because the handle query is const; it grows with each query and is not cleared
    // between checks.
    mutable std::vector<bool> asked;
};

class EquipmentStatesTest : public MotionTest {
protected:
    void SetUp() override {
        MotionTest::SetUp();
        // The owner keeps plain pointers to the fixture's members, so tests change the fakes in
        // place and the states see it at once.
        owner.hands = &hands;
        owner.riding = &riding;
        hands.hasHandles = true;
        for (const std::uint16_t channel : {0, 11, 18}) manager.lastFrame[channel] = 100.0f;
    }
    template <typename T>
    T& As(std::int32_t id) {
        // The cast is unchecked: the id has to name a state of type T.
        return static_cast<T&>(State(id));
    }
    // Steps the clock before the update and clears the tags after it, so a tag set by a test is
    // seen by one Frame call only.
    bool Frame(std::int32_t id) {
        owner.now += 0.1f;
        owner.frameTime = 0.1f;
        const bool done = State(id).Update();
        manager.tags.clear();
        return done;
    }
    // The signed angle of the rotation last given to a bone, about the axis.
    float AngleOn(std::uint16_t bone, const KQVector3& about) const {
        // Searched from the newest record back, since a bone may have been turned in earlier
        // frames too.
        for (auto it = manager.rotations.rbegin(); it != manager.rotations.rend(); ++it) {
            if (it->bone != bone) continue;
            KQVector3 axis;
            float angle = 0.0f;
            it->rotation.GetAxisAngle(axis, angle);
            // The same rotation can be given as an angle about the opposite axis. A turn of 0.61
            // about +y reads as -0.61 about -y, so the sign follows the side the axis lies on.
            return axis.Dot(about) < 0.0f ? -angle : angle;
        }
        ADD_FAILURE() << "no rotation on bone " << bone;
        return 0.0f;
    }
    // The latest motion started on the channel, or 0 when none was. It tells what was started, not
    // whether it still runs.
    std::uint16_t Last(std::uint16_t channel) const {
        const auto motions = manager.MotionsOn(channel);
        return motions.empty() ? 0 : motions.back();
    }

    HandlesOwner hands;
    FakeRiding riding;
    // Collects failed assertions by the text of their expression, so rewording an assertion in the
    // states means changing the strings here.
    tavrin::test::AssertRecorder asserts;
};

TEST_F(EquipmentStatesTest, AMannedGunIsHeldThenLeftWithTheItemDrawnAgain) {
    auto& gun = As<MotionStateStationaryGun>(HumanMotion::kState_StationaryGun);
    owner.manning = true;
    // Empty-handed: nothing to draw, so the release ends at once and the hand is free again.
    gun.Enter(HumanMotion::kState_Idle);
    EXPECT_EQ(gun.GetPhase(), MotionStateStationaryGun::kPhase_Holding);
    EXPECT_FALSE(gun.HasDraw());
    EXPECT_FALSE(Frame(HumanMotion::kState_StationaryGun));
    EXPECT_EQ(Last(0), 538);
    EXPECT_TRUE(hands.handEmpty) << "his own item counts as put away";
    EXPECT_TRUE(gun.CanExitTo(HumanMotion::kState_Death));
    EXPECT_TRUE(gun.CanExitTo(HumanMotion::kState_Incapacitated));
    // The question has an effect: refusing an ordinary exit also moves the state from holding to
    // releasing. Death and incapacitation are let through without waiting.
    EXPECT_FALSE(gun.CanExitTo(HumanMotion::kState_Idle));
    EXPECT_EQ(gun.GetPhase(), MotionStateStationaryGun::kPhase_Releasing);
    EXPECT_TRUE(Frame(HumanMotion::kState_StationaryGun));
    EXPECT_FALSE(hands.handEmpty);

    // With a rifle: the draw plays on the arms over the walking legs; the hand takes the
    // rifle at "swap"; the state ends with the draw.
    owner.GiveRifle();
    Move(SimHumanState::kAction_Forward);
    // The draw motion is chosen on entering, so the rifle has to be in hand before this call.
    gun.Enter(HumanMotion::kState_Idle);
    EXPECT_TRUE(gun.HasDraw());
    EXPECT_EQ(gun.GetDrawMotion().GetMotion1(), 309u);
    gun.CanExitTo(HumanMotion::kState_Idle);
    manager.plays.clear();
    // Marks the draw as still running on channel 18; the state waits until this entry is erased.
    manager.playing[18] = 309;
    manager.framesForMotion[309] = 30.0f;
    EXPECT_FALSE(Frame(HumanMotion::kState_StationaryGun));
    EXPECT_NE(Last(0), 0) << "the legs walk";
    EXPECT_EQ(Last(11), 309);
    EXPECT_EQ(Last(18), 309);
    // The draw has begun, but the hand stays empty until the swap tag arrives.
    EXPECT_TRUE(hands.handEmpty);
    manager.tags.assign(1, KQString("item_swap"));
    owner.now += 0.1f;
    EXPECT_FALSE(gun.Update());
    EXPECT_FALSE(hands.handEmpty);
    // The end of the motion on channel 18 ends the state, not the swap, which has already
    // happened.
    manager.playing.erase(18);
    EXPECT_TRUE(Frame(HumanMotion::kState_StationaryGun));

    // Holding a gun he no longer mans is reported.
    owner.manning = false;
    gun.Enter(HumanMotion::kState_Idle);
    Frame(HumanMotion::kState_StationaryGun);
    EXPECT_TRUE(asserts.Fired("mParent->GetController()->IsManningGun()"));
}

TEST_F(EquipmentStatesTest, AtAMountedGunTheLookBendsChestNeckAndStomachWithinItsClamp) {
    auto& gun = As<MotionStateStationaryGun>(HumanMotion::kState_StationaryGun);
    owner.manning = true;
    gun.Enter(HumanMotion::kState_Idle);
    owner.state.SetLookDirection(KQVector3(1.0f, 0.0f, 0.0f));
    // The axis is the look's forward across the up axis: -y for a look along +x.
    const KQVector3 axis(0.0f, -1.0f, 0.0f);
    const struct {
        // The pitch asked for and the pitch after the gun's limit of 0.61 either way; 0.4 lies
        // inside and passes unchanged.
        float vert, clamped;
    } cases[] = {{1.0f, 0.61f}, {-1.0f, -0.61f}, {0.4f, 0.4f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vert);
        manager.rotations.clear();
        float horiz = 4.0f, vert = c.vert;
        gun.UpdateAim(horiz, vert);
        EXPECT_FLOAT_EQ(vert, c.clamped);
        // A heading above half a turn is wrapped by a full one: 4.0 becomes about -2.283.
        EXPECT_NEAR(horiz, 4.0f - 6.28319f, 1e-5f);
        ASSERT_EQ(manager.rotations.size(), 3u) << "chest, neck, stomach; no turn of the body";
        // The chest takes the whole pitch while neck and stomach bend back by a quarter and a half
        // of it. For 0.4 that is 0.4, -0.1 and -0.2.
        EXPECT_NEAR(AngleOn(16, axis), c.clamped, 1e-4f);
        EXPECT_NEAR(AngleOn(10, axis), -c.clamped / 4.0f, 1e-4f);
        EXPECT_NEAR(AngleOn(9, axis), -c.clamped / 2.0f, 1e-4f);
    }
    // Both hands on the gun's handles while he holds it.
    KQQuat left, right;
    gun.UpdateHands(left, right);
    // Exactly one query, and for the mounted gun's handles, not a vehicle's.
    EXPECT_EQ(hands.asked, std::vector<bool>{false});
    // Releasing, the ordinary aim comes back.
    gun.CanExitTo(HumanMotion::kState_Idle);
    manager.rotations.clear();
    float horiz = 0.0f, vert = 1.0f;
    gun.UpdateAim(horiz, vert);
    // The ordinary limit is wider than the gun's 0.61, so this value shows which of the two clamps
    // ran.
    EXPECT_FLOAT_EQ(vert, 0.942478f);
}

TEST_F(EquipmentStatesTest, TheGunCameraPoseByStanceAndItsBits) {
    constexpr std::uint16_t kLeft = SimHumanState::kAction_GunCameraLeft;
    constexpr std::uint16_t kRight = SimHumanState::kAction_GunCameraRight;
    constexpr std::uint16_t kUp = SimHumanState::kAction_GunCameraRaised;
    auto& camera = As<MotionStateGunCamera>(HumanMotion::kState_GunCamera);
    const struct {
        // The same bits give different motions in stances 0, 1 and 2. With left and right both
        // set, left wins, as the 190 row shows.
        std::int32_t stance;
        std::uint16_t bits;
        std::uint32_t motion;
    } cases[] = {
        {0, kUp | kLeft, 513}, {0, kUp | kRight, 512}, {0, kUp, 214}, {0, kLeft, 190}, {0, kRight, 191},
        {0, kLeft | kRight, 190}, {1, kUp | kLeft, 215}, {1, kLeft, 198}, {1, kRight, 199}, {2, kUp, 216},
        {2, kLeft, 206}, {2, kRight, 207},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.motion);
        owner.stance = c.stance;
        Move(c.bits);
        MotionSet set;
        camera.ChooseGunCameraMotion(set);
        EXPECT_EQ(set.GetMotion1(), c.motion);
        // The pose plays once and is then held by freezing, so it must not loop.
        EXPECT_FALSE(set.IsLooping());
        EXPECT_TRUE(set.GetInterruptChildren());
    }
    // Without a bit the locomotion's body motion stays.
    owner.stance = 0;
    Move(0);
    MotionSet still, body, arms;
    camera.ChooseGunCameraMotion(still);
    // Asks the locomotion for its own choice, so the check follows that choice instead of fixing a
    // motion number.
    camera.ChooseLocomotionMotions(body, arms);
    EXPECT_EQ(still.GetMotion1(), body.GetMotion1());

    // The pose is held from its "hold" tag until the bits change.
    EXPECT_TRUE(camera.AllowsWeaponUse());
    camera.Enter(HumanMotion::kState_Idle);
    Move(kUp | kLeft);
    // The tag must be there when the update runs; it is what turns the playing pose into a held
    // one and freezes bone 0.
    manager.tags.assign(1, KQString("hold"));
    EXPECT_FALSE(camera.Update());
    EXPECT_TRUE(camera.IsHolding());
    EXPECT_TRUE(manager.IsBoneFrozen(0));
    EXPECT_EQ(Last(0), 513);
    Frame(HumanMotion::kState_GunCamera);
    EXPECT_TRUE(camera.IsHolding()) << "the same pose stays held";
    Move(kLeft);
    // Empties the record of freezes, so the check below would catch a new freeze made after the
    // pose changed.
    manager.frozen.clear();
    Frame(HumanMotion::kState_GunCamera);
    EXPECT_FALSE(camera.IsHolding());
    EXPECT_FALSE(manager.IsBoneFrozen(0));
    EXPECT_EQ(Last(0), 190);
}

TEST_F(EquipmentStatesTest, RidersSitInTheDriversOrThePassengersPoseAndGunnersHoldTheWeapon) {
    auto& ride = As<MotionStateRidingVehicle>(HumanMotion::kState_RidingVehicle);
    const struct {
        bool driver;
        std::uint32_t motion;
    } cases[] = {{true, 546}, {false, 545}};
    for (const auto& c : cases) {
        riding.driver = c.driver;
        // Entered again for each rider, after the driver flag is set.
        ride.Enter(HumanMotion::kState_Idle);
        EXPECT_FALSE(Frame(HumanMotion::kState_RidingVehicle));
        EXPECT_EQ(Last(0), c.motion);
        EXPECT_TRUE(ride.GetRideMotion().IsLooping());
        EXPECT_TRUE(ride.GetRideMotion().GetInterruptChildren());
    }
    KQQuat left, right;
    riding.gunner = true;
    ride.UpdateHands(left, right);
    EXPECT_EQ(hands.asked, std::vector<bool>{true});
    riding.gunner = false;
    ride.UpdateHands(left, right);
    // Still the one query from before: a rider outside a weapon seat asks for no handles.
    EXPECT_EQ(hands.asked.size(), 1u);
    // Every change is let through; one that is no dismount, death or fall is reported.
    EXPECT_TRUE(ride.CanExitTo(HumanMotion::kState_DismountVehicle));
    EXPECT_TRUE(ride.CanExitTo(HumanMotion::kState_Death));
    // Checked before the odd exit below, so that the single assertion counted afterwards can only
    // come from it.
    EXPECT_EQ(asserts.Count(), 0u);
    // The exit is granted and reported at once: the assertion warns but does not block the change.
    EXPECT_TRUE(ride.CanExitTo(HumanMotion::kState_Idle));
    EXPECT_EQ(asserts.Count(), 1u);

    // The machine: riding while attached, getting off when the vehicle asks.
    owner.attached = true;
    // Being attached is enough for the machine to choose riding by itself; getting off needs a
    // request.
    motion->UpdateStateMachine();
    EXPECT_EQ(motion->GetCurrentStateID(), HumanMotion::kState_RidingVehicle);
    motion->RequestState(HumanMotion::kState_DismountVehicle);
    motion->UpdateStateMachine();
    EXPECT_EQ(motion->GetCurrentStateID(), HumanMotion::kState_DismountVehicle);
}

TEST_F(EquipmentStatesTest, GettingOffPlaysTheSeatsMotionAndEndsTheRideWhenItEnds) {
    auto& off = As<MotionStateDismountVehicle>(HumanMotion::kState_DismountVehicle);
    owner.attached = true;
    // Any stance but 0 will do here, so that entering can be seen to reset it.
    owner.stance = 3;
    const struct {
        std::int32_t seat;
        std::uint16_t motion;
    } cases[] = {{4, 548}, {0, 549}, {3, 550}, {5, 547}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seat);
        // Assigned in place, which clears the exit count and the dismounting flag while the
        // owner's pointer stays valid.
        riding = FakeRiding{};
        riding.seatType = c.seat;
        off.Enter(HumanMotion::kState_RidingVehicle);
        EXPECT_EQ(owner.stance, 0);
        EXPECT_TRUE(riding.dismounting);
        // Stands for the motion still running on channel 0. Without it the state would take the
        // motion as finished and end the ride in this frame.
        manager.playing[0] = c.motion;
        EXPECT_FALSE(Frame(HumanMotion::kState_DismountVehicle));
        EXPECT_EQ(Last(0), c.motion);
        EXPECT_FALSE(off.GetDismountMotion().IsLooping());
        EXPECT_EQ(riding.exits, 0) << "still on the vehicle while the motion plays";
        manager.playing.erase(0);
        EXPECT_TRUE(Frame(HumanMotion::kState_DismountVehicle));
        // The ride ends in the same update that finds the motion gone, and only once.
        EXPECT_EQ(riding.exits, 1);
    }
    // A seat without a getting-off motion (a gun seat): nothing of the last dismount plays; he
    // is off at once, and nothing is asserted.
    riding = FakeRiding{};
    riding.seatType = 7;
    manager.plays.clear();
    off.Enter(HumanMotion::kState_RidingVehicle);
    EXPECT_FALSE(asserts.Fired("motion != (MotionNameType)-1"));
    // The last pass of the loop left 547 in this set; entering with a seat that has no motion must
    // empty it, or the old one would play.
    EXPECT_EQ(off.GetDismountMotion().GetMotion1(), 0u);
    EXPECT_TRUE(Frame(HumanMotion::kState_DismountVehicle));
    EXPECT_TRUE(manager.plays.empty());
    EXPECT_EQ(riding.exits, 1);
    // Only death or a fall cut in, and they take him off at once.
    EXPECT_FALSE(off.CanExitTo(HumanMotion::kState_Idle));
    // A refused exit leaves the ride alone, unlike the mounted gun, where asking starts the
    // release.
    EXPECT_EQ(riding.exits, 1);
    EXPECT_TRUE(off.CanExitTo(HumanMotion::kState_Death));
    // The count rises inside the question itself, because a state cut short gets no later update
    // in which to end the ride.
    EXPECT_EQ(riding.exits, 2);
    EXPECT_FALSE(off.AllowsWeaponUse());
}

TEST_F(EquipmentStatesTest, TheSupplyPointPoseByStance) {
    auto& supply = As<MotionStateSupplyPoint>(HumanMotion::kState_SupplyPoint);
    // The binding named motion hides the fixture's member of that name inside the loop.
    for (const auto& [stance, motion] : {std::pair{0, 460u}, std::pair{1, 459u}}) {
        owner.stance = stance;
        supply.Enter(HumanMotion::kState_Idle);
        EXPECT_FALSE(Frame(HumanMotion::kState_SupplyPoint));
        EXPECT_EQ(Last(0), motion);
        EXPECT_TRUE(supply.GetSupplyMotion().IsLooping());
    }
    EXPECT_FALSE(supply.AllowsTurning());
    EXPECT_FALSE(supply.AllowsWeaponUse());
    EXPECT_TRUE(supply.CanExitTo(HumanMotion::kState_Idle));
    // Stance 2 is the prone one, which has no supply pose; entering with it is reported.
    owner.stance = 2;
    supply.Enter(HumanMotion::kState_Idle);
    EXPECT_TRUE(asserts.Fired("GetStance() != kProneStanceType"));
}

TEST_F(EquipmentStatesTest, StreamFormsReadBackAndHaveTheirLengths) {
    owner.manning = true;
    owner.GiveRifle();
    // The states are brought out of their fresh condition first, so that a field left out of the
    // stream would show as a difference after reading.
    As<MotionStateStationaryGun>(HumanMotion::kState_StationaryGun).Enter(HumanMotion::kState_Idle);
    Move(SimHumanState::kAction_GunCameraRaised);
    Frame(HumanMotion::kState_GunCamera);
    riding.seatType = 0;
    owner.attached = true;
    As<MotionStateDismountVehicle>(HumanMotion::kState_DismountVehicle).Enter(HumanMotion::kState_RidingVehicle);
    As<MotionStateSupplyPoint>(HumanMotion::kState_SupplyPoint).Enter(HumanMotion::kState_Idle);
    const struct {
        std::int32_t id;
        std::size_t bytes;
    } cases[] = {
        {HumanMotion::kState_StationaryGun, 4 + 3 + 2 * MotionSet::kStreamSize},
        {HumanMotion::kState_GunCamera, MotionSet::kStreamSize + 1},
        {HumanMotion::kState_RidingVehicle, 0},
        {HumanMotion::kState_DismountVehicle, MotionSet::kStreamSize},
        {HumanMotion::kState_SupplyPoint, MotionSet::kStreamSize},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        std::ostringstream out;
        State(c.id).WriteState(out);
        EXPECT_EQ(out.str().size(), c.bytes);
        FakeMotionOwner otherOwner;
        RecordingMotionManager otherManager;
        HumanMotion other(otherOwner, otherManager);
        std::istringstream in(out.str());
        other.GetState(c.id)->ReadState(in);
        // The riding state's form is empty, so its stream is exempt from this check.
        EXPECT_TRUE(in || c.bytes == 0);
        std::ostringstream again;
        other.GetState(c.id)->WriteState(again);
        // Writing the copy again and comparing bytes covers the whole form without an accessor for
        // each field.
        EXPECT_EQ(again.str(), out.str());
    }
    // Equal bytes alone would not show that the values landed in the right members, so the gun's
    // are also read through its accessors.
    const auto& gun = As<MotionStateStationaryGun>(HumanMotion::kState_StationaryGun);
    std::ostringstream out;
    gun.WriteState(out);
    FakeMotionOwner otherOwner;
    RecordingMotionManager otherManager;
    HumanMotion other(otherOwner, otherManager);
    std::istringstream in(out.str());
    // This owner was given neither a rifle nor a gun to man, so what the copy reports has to come
    // from the stream.
    auto& copy = static_cast<MotionStateStationaryGun&>(*other.GetState(HumanMotion::kState_StationaryGun));
    copy.ReadState(in);
    EXPECT_EQ(copy.GetPhase(), MotionStateStationaryGun::kPhase_Holding);
    EXPECT_TRUE(copy.HasDraw());
    EXPECT_TRUE(copy.IsHandEmpty());
    EXPECT_EQ(copy.GetDrawMotion().GetMotion1(), 309u);
}

}  // namespace
