// The injury and death states: the death motion by stance, kind and direction (or the one the
// damage message gives), the ragdoll's turn and the end of the body, the flinch of a hit, the
// incapacitated fall, down motion and getting up, and their stream forms.
#include <gtest/gtest.h>

#include <sstream>

#include "human/motion/FakeHandsOwner.h"
#include "human/motion/IHumanInjuryOwner.h"
#include "human/motion/MotionFixture.h"
#include "human/motion/MotionStatesInjury.h"
#include "support/AssertRecorder.h"

namespace motion_test {
namespace {

// The queries are answered from plain fields that a test sets, and the two calls that have an
// effect are counted. The right leg and the left arm always answer false, so a test that needs
// those wounds must first add a field for them.
class FakeInjury : public IHumanInjuryOwner {
public:
    bool HasInjuryHitDirection() const override { return direction; }
    std::int32_t GetInjuryHitQuadrant() const override { return quadrant; }
    std::int32_t GetInjuryExplosionKind() const override { return explosion; }
    std::int32_t GetInjuryLastHitBone() const override { return bone; }
    bool HasLeftLegWound() const override { return leftLeg; }
    bool HasRightLegWound() const override { return false; }
    bool HasLeftArmWound() const override { return false; }
    bool HasRightArmWound() const override { return rightArm; }
    void ExitInjuryVehicle() override { ++exits; }
    void FinishInjuryTreatment() override { ++treatments; }

    bool direction = false;
    std::int32_t quadrant = 0;
    std::int32_t explosion = 0;
    // A bone of -1 means that no hit has been recorded, which the flinch table below uses as a
    // case of its own.
    std::int32_t bone = -1;
    bool leftLeg = false;
    bool rightArm = false;
    int exits = 0;
    int treatments = 0;
};

class InjuryStatesTest : public MotionTest {
protected:
    void SetUp() override {
        MotionTest::SetUp();
        // The owner holds a pointer to the fixture's member, so a test changes the answers at any
        // time by writing to injury, even by assigning a fresh FakeInjury to it.
        owner.injury = &injury;
    }
    MotionStateDeath& Death() { return static_cast<MotionStateDeath&>(State(HumanMotion::kState_Death)); }
    // The soldier dies now, coming from that state.
    void Die(std::int32_t previous = HumanMotion::kState_Idle) {
        owner.dead = true;
        // Death is entered directly and not through a step of the controller, so the previous
        // state can be chosen freely and the controller's own current state does not change.
        Death().Enter(previous);
    }
    // The state is updated directly in steps of 0.1 s. Just the frame time is set and the owner's
    // clock stands still, so what is measured is time the state adds up itself. The number of
    // steps is the duration divided by 0.1, rounded up.
    void Run(MotionState& state, float seconds) {
        for (float t = 0.0f; t < seconds; t += 0.1f) {
            owner.frameTime = 0.1f;
            state.Update();
        }
    }

    FakeInjury injury;
};

TEST_F(InjuryStatesTest, TheDeathMotionByStanceKindAndDirection) {
    struct Case {
        const char* name;
        std::int32_t stance;
        std::uint32_t seed;  // kind = seed % 3, direction = seed % 4, variation bit = seed & 1
        bool direction;
        std::int32_t quadrant;
        std::int32_t explosion;
        std::int32_t expected;  // 396: none
    };
    // One seed gives three values. Seed 5 is kind 2 (5 % 3), direction 1 (5 % 4) and variation bit
    // 1, hence 433; seed 3 is kind 0, direction 3 and bit 1, hence 401. For a blast the direction
    // decides between 447 and 448: seed 1 gives 448 with explosion 1 as well as 2.
    const Case cases[] = {
        {"upright, forward, bit 0", 0, 0, false, 0, 0, 398},
        {"upright, kind 1, back, bit 1", 0, 1, false, 0, 0, 416},
        {"upright, kind 2, back, bit 1", 0, 5, false, 0, 0, 433},
        {"upright, kind 0, right, bit 1", 0, 3, false, 0, 0, 401},
        {"upright blast, forward", 0, 0, false, 0, 1, 447},
        {"upright blast, back", 0, 1, false, 0, 2, 448},
        {"upright hit from the side", 0, 0, true, 2, 0, 451},
        {"upright hit from the front", 0, 0, true, 0, 0, 452},
        {"crouched, forward, bit 0", 1, 0, false, 0, 0, 406},
        {"crouched, kind 0, right, bit 1", 1, 3, false, 0, 0, 409},
        {"crouched blast", 1, 1, false, 0, 1, 448},
        {"crouched hit with a direction: none", 1, 0, true, 0, 0, 396},
        {"prone, kind 0", 2, 0, false, 0, 0, 413},
        {"prone, kind 1", 2, 1, false, 0, 0, 430},
        {"prone blast: none", 2, 0, false, 0, 1, 396},
        {"a fourth stance: none", 3, 0, false, 0, 0, 396},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        owner.stance = c.stance;
        Move(0, c.seed);
        injury.direction = c.direction;
        injury.quadrant = c.quadrant;
        injury.explosion = c.explosion;
        EXPECT_EQ(motion->ChooseDeathMotion(), c.expected);
    }
    owner.stance = 0;
    injury = FakeInjury();
    owner.attached = true;
    // Upright with seed 0 and no hit data the choice would be 398, as in the first case. Being
    // attached to a vehicle turns it into 396, which stands for no motion.
    EXPECT_EQ(motion->ChooseDeathMotion(), 396);
    // The damage message's motion is played whatever the local choice.
    owner.attached = false;
    motion->SetDeathMotion(420);
    EXPECT_EQ(motion->ChooseDeathMotion(), 420);
    MotionSet set;
    EXPECT_TRUE(Death().ChooseDeathMotion(set));
    owner.stance = 3;
    // The motion from the message, 420, is still set, yet the state's own choice reports failure
    // for a fourth stance. The stance is therefore tested there as well and not just in the
    // controller.
    EXPECT_FALSE(Death().ChooseDeathMotion(set));
}

TEST_F(InjuryStatesTest, TheRagdollTakesOverAtAQuarterOfTheMotionAndTheBodyEnds) {
    Move(0, 0);
    // Motions run at 60 frames per second, so 120 frames last 2 s and a quarter of that is 0.5 s.
    // The two runs below end on either side of it, at about 0.4 s and 0.6 s.
    manager.framesForMotion[398] = 120;  // 2 s
    Die();
    EXPECT_TRUE(Death().IsPlayingDeathMotion());
    Death().Update();
    ASSERT_EQ(manager.MotionsOn(0), (std::vector<std::uint16_t>{398}));
    Run(Death(), 0.4f);
    EXPECT_FALSE(Death().IsPhysicsTurnedOn());
    Run(Death(), 0.2f);
    EXPECT_TRUE(Death().IsPhysicsTurnedOn());
    EXPECT_EQ(manager.MotionsOn(0).size(), 1u);  // played once
    EXPECT_FALSE(motion->IsReadyToBeRespawned());
    // The time counts from the death and not from the start of the ragdoll: 0.6 s so far and 4.5 s
    // more make about 5.1 s. The next run of 25 s passes the 30 s mark in the same way.
    Run(Death(), 4.5f);
    EXPECT_TRUE(motion->IsReadyToBeRespawned());  // more than 5 s
    EXPECT_FALSE(Death().IsFinishedWithDeathMotion());
    Run(Death(), 25.0f);
    EXPECT_TRUE(Death().IsFinishedWithDeathMotion());  // more than 30 s without a ragdoll
    // Nothing replaces death.
    tavrin::test::AssertRecorder asserts;
    // Asking Death to make way is treated as a caller's error: it answers false and also asserts.
    // The recorder has to exist before the call to catch that.
    EXPECT_FALSE(Death().CanExitTo(HumanMotion::kState_Idle));
    EXPECT_TRUE(asserts.Fired("false"));
}

TEST_F(InjuryStatesTest, NoDeathMotionWhileProneIncapacitatedOrDismountingAndVehicleDeathsEndSooner) {
    struct Case {
        const char* name;
        std::int32_t stance;
        std::int32_t previous;
        int exits;
    };
    const Case cases[] = {
        {"prone", 2, HumanMotion::kState_Idle, 0},
        {"incapacitated", 0, HumanMotion::kState_Incapacitated, 0},
        {"leaving a vehicle", 0, HumanMotion::kState_DismountVehicle, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The exit counter and the list of plays grow from case to case, so both are cleared to
        // make the checks speak of one death.
        injury.exits = 0;
        manager.plays.clear();
        owner.stance = c.stance;
        Die(c.previous);
        EXPECT_FALSE(Death().IsPlayingDeathMotion());
        // One short frame is enough here. With no motion to wait for, the ragdoll starts at the
        // first update and not after a quarter of some length.
        owner.frameTime = 0.016f;
        Death().Update();
        EXPECT_TRUE(Death().IsPhysicsTurnedOn());
        EXPECT_TRUE(manager.plays.empty());
        // The vehicle is left through the owner exactly once, and just for a death that comes from
        // the dismounting state; the other two cases must not call it.
        EXPECT_EQ(injury.exits, c.exits);
    }
    owner.stance = 0;
    owner.attached = true;
    Die();
    // A run of 4.85 s makes 49 updates, 4.9 s in all, and the next run adds two more to reach 5.1
    // s. Attached to a vehicle, the body thus ends after about 5 s instead of 30.
    Run(Death(), 4.85f);
    EXPECT_FALSE(Death().IsFinishedWithDeathMotion());
    Run(Death(), 0.2f);
    EXPECT_TRUE(Death().IsFinishedWithDeathMotion());
}

TEST_F(InjuryStatesTest, TheFlinchFollowsTheHitBodyPart) {
    struct Case {
        const char* name;
        std::int32_t bone;
        std::uint32_t seed;
        std::uint32_t expected;
    };
    // Only the head and chest cases are named as depending on the variation: seed 2 gives 463 and
    // seed 1 gives 462. With no bone recorded the result is 472, the same motion as for the right
    // leg.
    const Case cases[] = {
        {"the left arm is not upper body", 13, 0, 471},
        {"the right leg", 6, 0, 472},
        {"the head, by variation", 17, 2, 463},
        {"the chest, by variation", 10, 1, 462},
        {"no hit recorded", -1, 3, 472},
    };
    auto& wounded = static_cast<MotionStateWounded&>(State(HumanMotion::kState_Wounded));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        injury.bone = c.bone;
        Move(0, c.seed);
        // Entering the state picks the motion from the bone and the seed of that moment, so one
        // state object can serve all the cases in turn.
        wounded.Enter(HumanMotion::kState_Idle);
        EXPECT_EQ(wounded.GetWoundMotion().GetMotion1(), c.expected);
    }
    // A flinch without frames ends at once; only death and incapacitation cut one short.
    EXPECT_TRUE(wounded.Update());
    // The last case left 472 as the chosen motion, so the manager is told that this one is
    // playing, at frame 0 of 30. Now the flinch has something to wait for.
    manager.framesForMotion[472] = 30;
    manager.lastFrame[0] = 30;
    manager.playing[0] = 472;
    EXPECT_FALSE(wounded.Update());
    EXPECT_FALSE(wounded.CanExitTo(HumanMotion::kState_Idle));
    EXPECT_TRUE(wounded.CanExitTo(HumanMotion::kState_Incapacitated));
}

TEST_F(InjuryStatesTest, IncapacitatedFallsLiesDownAndGetsUpFirstWhenHealed) {
    auto& down = static_cast<MotionStateIncapacitated&>(State(HumanMotion::kState_Incapacitated));
    injury.leftLeg = true;
    down.Enter(HumanMotion::kState_Idle);
    EXPECT_EQ(down.GetDownMotion().GetMotion1(), MotionStateIncapacitated::kFallMotion);
    manager.lastFrame[0] = 60;
    manager.playing[0] = 453;
    EXPECT_FALSE(down.Update());
    EXPECT_EQ(down.GetPhase(), MotionStateIncapacitated::kPhase_Falling);
    // Frame 59 of 60 ends the fall. The same update changes the phase and picks the looping motion
    // of lying down, and it returns false because lying there has no end of its own.
    manager.currentFrame[0] = 59;
    EXPECT_FALSE(down.Update());
    EXPECT_EQ(down.GetPhase(), MotionStateIncapacitated::kPhase_Down);
    EXPECT_EQ(down.GetDownMotion().GetMotion1(), 484u);
    EXPECT_TRUE(down.GetDownMotion().IsLooping());
    // Healed: the refusal starts the getting up, which must finish first.
    EXPECT_FALSE(down.CanExitTo(HumanMotion::kState_Idle));
    EXPECT_EQ(down.GetPhase(), MotionStateIncapacitated::kPhase_GettingUp);
    EXPECT_EQ(down.GetDownMotion().GetMotion1(), MotionStateIncapacitated::kGetUpMotion);
    // The frame is put back to 0 for the new motion. Left at 59 it would count as played out, and
    // the getting up would finish in its first update.
    manager.currentFrame[0] = 0;
    manager.playing[0] = MotionStateIncapacitated::kGetUpMotion;
    EXPECT_FALSE(down.Update());
    manager.currentFrame[0] = 59;
    // Here the update returns true for the first time: the state finishes through getting up,
    // after the fall and the time on the ground have both returned false.
    EXPECT_TRUE(down.Update());
    EXPECT_TRUE(down.CanExitTo(HumanMotion::kState_Death));
}

TEST_F(InjuryStatesTest, AMedicWithAnEmptyHandOnlyTreatsAndTheMasterHeals) {
    FakeHandsOwner hands;
    owner.hands = &hands;
    auto& doctor = static_cast<MotionStatePlayDoctor&>(State(HumanMotion::kState_PlayDoctor));
    // The state reports the number it chose, while the manager knows the motion under its
    // substituted number. The length must be set under the substituted one, or the state would
    // find no frames and the total time would not be 2 s.
    manager.framesForMotion[MotionSet::Substitute(MotionStatePlayDoctor::kUprightTreat)] = 120;  // 2 s
    doctor.Enter(HumanMotion::kState_Idle);
    EXPECT_EQ(doctor.GetTreatMotion().GetMotion1(), MotionStatePlayDoctor::kUprightTreat);
    EXPECT_NEAR(doctor.GetTotalTime(), 2.0f, 1e-5f);  // no holster or draw motion empty-handed
    EXPECT_FALSE(doctor.AllowsTurning());
    // With nothing to put away, the first update goes straight on to the treatment.
    EXPECT_FALSE(doctor.Update());
    EXPECT_EQ(doctor.GetPhase(), MotionStatePlayDoctor::kPhase_Treating);
    manager.lastFrame[0] = 120;
    manager.playing[0] = static_cast<std::uint16_t>(MotionSet::Substitute(MotionStatePlayDoctor::kUprightTreat));
    EXPECT_FALSE(doctor.Update());
    EXPECT_EQ(injury.treatments, 0);
    // Frame 119 of 120 completes the treatment. The owner is told at that moment, so a treatment
    // cut short earlier heals nobody.
    manager.currentFrame[0] = 119;
    EXPECT_FALSE(doctor.Update());
    EXPECT_EQ(injury.treatments, 1);
    EXPECT_EQ(doctor.GetPhase(), MotionStatePlayDoctor::kPhase_Drawing);
    // The drawing phase is still passed through with an empty hand, but it has no motion to wait
    // for and finishes at the next update. The treatment has been reported once by then.
    EXPECT_TRUE(doctor.Update());
    EXPECT_EQ(hands.holsters, 0);
    EXPECT_FALSE(doctor.CanExitTo(HumanMotion::kState_Idle));
    EXPECT_TRUE(doctor.CanExitTo(HumanMotion::kState_Incapacitated));
}

TEST_F(InjuryStatesTest, TheStatesStreamFormsRoundTrip) {
    Move(0, 1);
    manager.framesForMotion[416] = 60;
    Die();
    // The motion has 60 frames, 1 s, so half a second is past its quarter. Death is written with
    // its time running and the ragdoll on, not with the values it starts with.
    Run(Death(), 0.5f);
    auto& down = static_cast<MotionStateIncapacitated&>(State(HumanMotion::kState_Incapacitated));
    down.Enter(HumanMotion::kState_Idle);
    // The answer is ignored and the call is made for its effect: it starts the getting up, so that
    // a phase other than the first goes into the stream.
    down.CanExitTo(HumanMotion::kState_Idle);
    manager.framesForMotion[MotionSet::Substitute(MotionStatePlayDoctor::kUprightTreat)] = 60;
    State(HumanMotion::kState_PlayDoctor).Enter(HumanMotion::kState_Idle);
    for (std::int32_t id : {HumanMotion::kState_Death, HumanMotion::kState_Incapacitated, HumanMotion::kState_Wounded,
                            HumanMotion::kState_PlayDoctor}) {
        SCOPED_TRACE(id);
        std::stringstream first;
        State(id).WriteState(first);
        FakeMotionOwner otherOwner;
        RecordingMotionManager otherManager;
        HumanMotion other(otherOwner, otherManager);
        other.GetState(id)->ReadState(first);
        std::stringstream second;
        other.GetState(id)->WriteState(second);
        // A string stream returns its whole content whatever has been read from it, so the first
        // form can still be compared after ReadState has consumed it.
        EXPECT_EQ(first.str(), second.str());
    }
    std::stringstream death;
    Death().WriteState(death);
    // The death record is a motion set followed by three fields of four bytes and one of a single
    // byte. A new field changes this sum, and streams written before it would no longer line up.
    EXPECT_EQ(death.str().size(), MotionSet::kStreamSize + 4u + 4u + 4u + 1u);
}

}  // namespace
}  // namespace motion_test
