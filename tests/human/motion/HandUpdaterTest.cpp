// The hand updater through a recording motion manager: the weapon's moves between shoulder
// and hands (0.33 s, the rotation 2.5 times faster), each hand's blend on and off the grip
// (0.3 s) with its inverse kinematics, blends that never run ahead of or behind their
// bounds, and a soldier without a weapon node.
#include <gtest/gtest.h>

#include <cmath>

#include "human/motion/FakeHandsOwner.h"
#include "human/motion/HumanMotionHandUpdater.h"
#include "human/motion/MotionFixture.h"

namespace {

using motion_test::MotionTest;
using G = GripCommands;
using H = HumanMotionHandUpdater;

// Opposite quaternions are the same rotation, hence the inner absolute value. For unit quaternions
// the dot product is the cosine of half the angle between them, so the tolerance of 1e-4 accepts
// rotations up to about 0.028 radians apart.
bool SameRotation(const KQQuat& a, const KQQuat& b) { return std::fabs(std::fabs(a.Dot(b)) - 1.0f) < 1e-4f; }

class HandUpdaterTest : public MotionTest {
protected:
    void SetUp() override {
        // The base set-up goes first so that it can't undo the values given below.
        MotionTest::SetUp();
        owner.hands = &hands;
        owner.GiveRifle();
        owner.alertLevel = 3;
        // The key just has to be a non-null address; the fake passes it on without reading through
        // it.
        hands.weaponNode = &hands;
        hands.weaponPoints["LeftHandPoint"] = {KQVector3(0.3f, 0.0f, 0.0f), KQQuat()};
        hands.weaponPoints["RightHandPoint"] = {KQVector3(0.1f, 0.0f, -0.05f), KQQuat()};
        hands.weaponPoints["GrabPoint"] = {KQVector3(0.2f, 0.0f, 0.0f), KQQuat()};
        hands.weaponPoints["ArmPitPoint"] = {KQVector3(-0.2f, 0.0f, 0.0f), KQQuat()};
        // These points belong to the character, while the weapon points above are in the weapon's
        // space. The two sets are placed apart, so a hand on the weapon can be told from one left
        // to the animation.
        manager.helperPoints["grip"] = {KQVector3(0.35f, 0.2f, 1.3f), KQQuat()};
        manager.helperPoints["trigger"] = {KQVector3(0.25f, -0.2f, 1.3f), KQQuat()};
        manager.helperPoints["shoulder"] = {KQVector3(0.1f, -0.2f, 1.45f), KQQuat()};
        // The bones are turned by 0.3 about z, unlike the 0.1 about x that Update puts into its
        // arguments, so a result shows which of the two it came from.
        manager.bones[H::kLeftHand] = {KQVector3(0.3f, 0.25f, 1.3f), KQQuat(KQVector3(0, 0, 1), 0.3f)};
        manager.bones[H::kRightHand] = {KQVector3(0.2f, -0.25f, 1.3f), KQQuat(KQVector3(0, 0, 1), -0.3f)};
    }
    // A new arm motion whose right-arm flags are these.
    void Flags(std::uint32_t flags) {
        // A new motion number is what makes UpdateGripCommands take the right arm's flags from
        // latestFlags. If the number stayed the same, the flags set on the next line would not be
        // picked up as a new motion's.
        manager.playing[11] = static_cast<std::uint16_t>(manager.playing[11] + 1);
        manager.latestFlags[18] = flags;
        motion->UpdateGripCommands();
    }
    // Sets the time relative to start, which a test moves to the present when it begins a new
    // blend. Negative values turn the clock back.
    void At(float seconds) { owner.now = start + seconds; }
    void Update() {
        // Both rotations are reset to known values before each update because UpdateHands changes
        // them in place. A hand that still has its value afterwards was left to the animation.
        left = KQQuat(KQVector3(1, 0, 0), 0.1f);
        right = KQQuat(KQVector3(1, 0, 0), -0.1f);
        Updater().UpdateHands(left, right);
    }
    H& Updater() { return *motion->GetHandUpdater(); }

    FakeHandsOwner hands;
    float start = 100.0f;
    KQQuat left, right;
};

TEST_F(HandUpdaterTest, TheWeaponGoesToTheShoulderIn033sWithItsRotationDoneAt0132s) {
    Flags(G::kOnShoulder | G::kLeftAttached | G::kRightAttached);
    // The first update after the flags change starts the blend, so its clock begins at this time.
    At(0.0f);
    Update();
    EXPECT_EQ(Updater().GetWeaponControlState(), H::kRightToShoulder);
    // At 0.1 s the rotation has done 0.1 / 0.33 * 2.5 = 0.76 of its way; at 0.14 s the same sum
    // gives 1.06, so it is finished while the position is still moving.
    At(0.1f);
    Update();
    const KQQuat early = hands.weaponRotation;
    At(0.14f);
    Update();
    const KQQuat turned = hands.weaponRotation;
    // 0.32 and 0.34 lie on either side of the 0.33 s limit, so the change of state is pinned to
    // within 0.02 s.
    At(0.32f);
    Update();
    EXPECT_EQ(Updater().GetWeaponControlState(), H::kRightToShoulder);
    At(0.34f);
    Update();
    EXPECT_EQ(Updater().GetWeaponControlState(), H::kOnShoulder);
    At(0.5f);
    Update();
    EXPECT_TRUE(SameRotation(turned, hands.weaponRotation));
    EXPECT_FALSE(SameRotation(early, hands.weaponRotation));
    // The shoulder pose puts the weapon's arm-pit point on the character's shoulder point.
    const KQQuat toNode =
        KQQuat(KQVector3(0, 0, 1), 1.5707964f) * KQQuat(KQVector3(0, 1, 0), -1.5707964f);
    // Negating x, y and z gives the inverse of a unit quaternion, which takes the fixed turn off
    // the weapon's rotation. The turn is then applied to the arm-pit point itself before the rest
    // of the rotation.
    KQQuat gun = hands.weaponRotation * KQQuat(-toNode.x, -toNode.y, -toNode.z, toNode.w);
    const KQVector3 armPit = hands.weaponPosition + gun.Rotate(toNode.Rotate(KQVector3(-0.2f, 0.0f, 0.0f)));
    EXPECT_NEAR(armPit.x, 0.1f, 1e-4f);
    EXPECT_NEAR(armPit.y, -0.2f, 1e-4f);
    EXPECT_NEAR(armPit.z, 1.45f, 1e-4f);

    // Then into the left hand: shoulder to left, and in the left hand after 0.33 s.
    start = owner.now;
    Flags(G::kInLeftHand | G::kLeftAttached);
    At(0.0f);
    Update();
    EXPECT_EQ(Updater().GetWeaponControlState(), H::kShoulderToLeft);
    // The rotation's 0.132 s are over by now, yet the state is unchanged: it waits for the full
    // 0.33 s.
    At(0.2f);
    Update();
    EXPECT_EQ(Updater().GetWeaponControlState(), H::kShoulderToLeft);
    At(0.34f);
    Update();
    EXPECT_EQ(Updater().GetWeaponControlState(), H::kInLeft);
}

TEST_F(HandUpdaterTest, AHandReachesTheGripIn03sAndReversesFromWhereItIs) {
    // One update without a weapon leaves the hand unattached, so the next one starts a real move
    // to the grip.
    hands.weaponNode = nullptr;
    Update();
    EXPECT_EQ(Updater().GetHandState(H::kLeftHand), H::kHS_Unattached);
    hands.weaponNode = &hands;
    Flags(G::kInRightHand | G::kRightAttached | G::kLeftAttached);
    At(0.0f);
    Update();
    EXPECT_EQ(Updater().GetHandState(H::kLeftHand), H::kHS_MovingToGrip);
    // A clock moved back never extrapolates: the hand stays where it started.
    manager.anchors.clear();
    // This is 0.3 s before the blend began, a fraction of -1 if it were not bounded, which would
    // push the hand away from the grip. The expected 0.25 is the left bone's own y from the
    // set-up.
    At(-0.3f);
    Update();
    ASSERT_FALSE(manager.anchors.empty());
    EXPECT_FLOAT_EQ(manager.anchors[0].location.y, 0.25f);
    EXPECT_EQ(manager.anchors[0].fixed, H::kLeftUpperArm);
    EXPECT_EQ(manager.anchors[0].variable, H::kLeftForearm);
    At(0.29f);
    Update();
    EXPECT_EQ(Updater().GetHandState(H::kLeftHand), H::kHS_MovingToGrip);
    At(0.31f);
    Update();
    EXPECT_EQ(Updater().GetHandState(H::kLeftHand), H::kHS_Attached);

    // Off mid-way back on: it leaves from the grip and turns round where it is.
    start = owner.now;
    Flags(G::kInRightHand | G::kRightAttached);
    At(0.0f);
    Update();
    EXPECT_EQ(Updater().GetHandState(H::kLeftHand), H::kHS_MovingFromGrip);
    At(0.15f);
    Update();
    // Half of the 0.3 s has passed, and the clock stands still between this change and the update.
    // The state turns round at once, without first finishing the way off.
    Flags(G::kInRightHand | G::kRightAttached | G::kLeftAttached);
    Update();
    EXPECT_EQ(Updater().GetHandState(H::kLeftHand), H::kHS_MovingToGrip);
    EXPECT_TRUE(SameRotation(left, manager.bones[H::kLeftHand].rotation));
    // All the way off releases the hand's inverse kinematics.
    Flags(G::kInRightHand | G::kRightAttached);
    Update();
    // Cleared after the blend off has begun, so the list holds just what is released at its end.
    // From 0.15 to 0.5 is 0.35 s, longer than the blend takes.
    manager.releasedAnchors.clear();
    At(0.5f);
    Update();
    EXPECT_EQ(Updater().GetHandState(H::kLeftHand), H::kHS_Unattached);
    // Exactly one release is expected, because the right hand is still attached and must keep its
    // own.
    ASSERT_EQ(manager.releasedAnchors.size(), 1u);
    EXPECT_EQ(manager.releasedAnchors[0], H::kLeftHand);
}

TEST_F(HandUpdaterTest, AHandHoldingTheWeaponByItsMotionKeepsTheAnimationsRotation) {
    Flags(G::kInRightHand | G::kRightAttached);
    Update();
    EXPECT_EQ(Updater().GetWeaponControlState(), H::kInRight);
    EXPECT_TRUE(SameRotation(right, KQQuat(KQVector3(1, 0, 0), -0.1f)));
    // The left hand, attached but not asked to hold, leaves the grip under IK.
    EXPECT_EQ(Updater().GetHandState(H::kLeftHand), H::kHS_MovingFromGrip);
    // The left rotation no longer has the value Update gave it, so the updater has written it,
    // while the right hand's came through unchanged.
    EXPECT_FALSE(SameRotation(left, KQQuat(KQVector3(1, 0, 0), 0.1f)));
}

TEST_F(HandUpdaterTest, WithoutAWeaponNodeTheBonesKeepTheirRotationsAndTheHandsLetGo) {
    hands.weaponNode = nullptr;
    // The flags still decide the weapon's control state when there is no weapon node, but the
    // attached flag can't put a hand on the grip.
    Flags(G::kInLeftHand | G::kLeftAttached);
    Update();
    EXPECT_EQ(Updater().GetWeaponControlState(), H::kInLeft);
    EXPECT_EQ(Updater().GetHandState(H::kLeftHand), H::kHS_Unattached);
    EXPECT_EQ(Updater().GetHandState(H::kRightHand), H::kHS_Unattached);
    // The result is the bone's rotation and not the value passed in, so the updater does write
    // both hands here.
    EXPECT_TRUE(SameRotation(left, manager.bones[H::kLeftHand].rotation));
    EXPECT_TRUE(SameRotation(right, manager.bones[H::kRightHand].rotation));
    EXPECT_TRUE(manager.anchors.empty());
}

TEST_F(HandUpdaterTest, TheStateSeenFromTheLeftHandSwapsSidesAndTheBasisRotationMapsTheAxes) {
    // Indexed by state, each entry is the same state with left and right exchanged. The table is
    // its own inverse: 4 becomes 6 and 6 becomes 4, while 0 stays as it is. That is why the round
    // trip in the loop must return s.
    const std::int32_t leftView[9] = {0, 2, 1, 5, 6, 3, 4, 8, 7};
    for (std::int32_t s = 0; s < 9; ++s) {
        EXPECT_EQ(H::GetWeaponStateForHand(s, H::kRightHand), s);
        EXPECT_EQ(H::GetWeaponStateForHand(s, H::kLeftHand), leftView[s]);
        EXPECT_EQ(H::WeaponStateFromHand(H::GetWeaponStateForHand(s, H::kLeftHand), H::kLeftHand), s);
    }
    const KQVector3 x = KQVector3(1.0f, 2.0f, 0.5f).Normalized();
    // The cross product makes y perpendicular to x, as two axes of a rotation must be: before
    // scaling it is (2, -1, 0), whose dot product with (1, 2, 0.5) is zero.
    const KQVector3 y = x.Cross(KQVector3(0.0f, 0.0f, 1.0f)).Normalized();
    const KQQuat q = H::BasisRotation(x, y);
    const KQVector3 rx = q.Rotate(KQVector3(1, 0, 0));
    const KQVector3 ry = q.Rotate(KQVector3(0, 1, 0));
    EXPECT_NEAR((rx - x).Length(), 0.0f, 1e-4f);
    EXPECT_NEAR((ry - y).Length(), 0.0f, 1e-4f);
}

TEST_F(HandUpdaterTest, ManAGunWithBothHandsOnItsHandles) {
    KQQuat l, r;
    // The fake reports no handles at first, so the call must leave both hands without an anchor.
    Updater().AttachHandsToMannedGun(l, r);
    EXPECT_TRUE(manager.anchors.empty());
    hands.hasHandles = true;
    Updater().AttachHandsToMannedGun(l, r);
    // The count is asserted before the entries are read, and the left hand is expected to be
    // anchored before the right.
    ASSERT_EQ(manager.anchors.size(), 2u);
    EXPECT_EQ(manager.anchors[0].bone, H::kLeftHand);
    EXPECT_EQ(manager.anchors[1].bone, H::kRightHand);
}

}  // namespace
