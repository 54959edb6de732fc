// The body detail of the motion controller: the mouth's and the blink's turns from rest, the
// frame speed on slopes, the root motion's flags, the actor debug text, the head camera's eye
// point by stance and view with its floor, and the camera's console settings.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/console/KQConsole.h"
#include "human/motion/MotionFixture.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"
#include "assets/anim/MotionNames.h"
#include "core/console/ConsoleTestSupport.h"

namespace {

using motion_test::MotionTest;
constexpr float kPi = 3.14159265f;

// The buffer is a function-local static because the console callback that fills it is a lambda
// without captures, so it can't carry a pointer to a test's own string. The text outlives each
// test and must be cleared before use.
std::string& Printed() {
    static std::string text;
    return text;
}

// For a unit quaternion w is the cosine of half the angle, so w = 0.951 gives about 0.628, which
// is pi / 5. The absolute value makes q and -q give the same angle, and the minimum keeps acos in
// its domain when rounding lifts w just above 1. The direction of the turn is lost, so the tests
// check the sign of y separately.
float AngleOf(const KQQuat& q) { return 2.0f * std::acos(std::fmin(1.0f, std::fabs(q.w))); }

class FaceAndCameraTest : public MotionTest {};

TEST_F(FaceAndCameraTest, TheMouthOpensByATenthOfPiAndOutOfRangeAsserts) {
    motion->SetMouthOpenness(1.0f);
    const KQQuat mouth = manager.setRotations.at(24);
    EXPECT_NEAR(AngleOf(mouth), kPi / 10.0f, 1e-4f);
    // About the negative y axis.
    EXPECT_LT(mouth.y, 0.0f);
    // Half the openness gives half the angle, pi / 20, so the turn grows in proportion to the
    // value.
    motion->SetMouthOpenness(0.5f);
    EXPECT_NEAR(AngleOf(manager.setRotations.at(24)), kPi / 20.0f, 1e-4f);
    // The recorder is created after the in-range calls, so what it holds comes from the 1.5 below.
    // That value asserts and still sets a rotation, the same pi / 10 as 1.0, which shows the
    // openness is held to its upper bound.
    tavrin::test::AssertRecorder asserts;
    motion->SetMouthOpenness(1.5f);
    EXPECT_FALSE(asserts.None());
    EXPECT_NEAR(AngleOf(manager.setRotations.at(24)), kPi / 10.0f, 1e-4f);
}

TEST_F(FaceAndCameraTest, ClosedEyesTurnByAFifthOfPiUntilTheyOpen) {
    // The first update at this time shuts the eyes, so the closed period is counted from 1.0.
    owner.now = 1.0f;
    motion->UpdateBlink();
    EXPECT_FALSE(motion->AreEyesOpen());
    EXPECT_NEAR(AngleOf(manager.setRotations.at(23)), kPi / 5.0f, 1e-4f);
    // About the y axis, the other way from the mouth.
    EXPECT_LT(manager.setRotations.at(23).y, 0.0f);
    // Closed for at most 0.4 s.
    manager.setRotations.clear();
    // 0.41 s after the eyes shut, just past the 0.4 s limit. The map was emptied first, so a count
    // of zero for bone 23 shows that an update with open eyes writes no rotation at all.
    owner.now = 1.41f;
    motion->UpdateBlink();
    EXPECT_TRUE(motion->AreEyesOpen());
    EXPECT_EQ(manager.setRotations.count(23), 0u);
}

TEST_F(FaceAndCameraTest, FrameSpeedSlowsUphillOnlyWhileMoving) {
    // The same factor is used for both halves: at rest the speed stays 1/60, and with the forward
    // action it becomes 2/60, which is 1/60 divided by 0.5.
    owner.slopeFactor = 0.5f;
    motion->UpdateFrameSpeed();
    EXPECT_FLOAT_EQ(manager.rootFrameSpeed, 1.0f / 60.0f);
    Move(SimHumanState::kAction_Forward);
    motion->UpdateFrameSpeed();
    EXPECT_FLOAT_EQ(manager.rootFrameSpeed, 2.0f / 60.0f);
    // One bit is set and the next one up is asked for as well, so a query that answered true for a
    // non-zero word would fail.
    manager.firstFlags[0] = 0x40000;
    EXPECT_TRUE(motion->TestRootMotionFlag(0x40000));
    EXPECT_FALSE(motion->TestRootMotionFlag(0x80000));
}

TEST_F(FaceAndCameraTest, TheActorDebugTextShowsTheMotionsTheStateAndTheHands) {
    // The capture must exist before the text is shown, since it collects what is written to
    // channel 0 during its lifetime.
    tavrin::test::ChannelCapture log(0);
    manager.playing[0] = 41;
    manager.playing[18] = 225;
    motion->ShowActorDebugText();
    const std::string& text = log.Text();
    // The root motion's name is looked up from its number, so renaming motion 41 doesn't break
    // this line. The right arm's name is spelled out and does depend on the entry for 225.
    EXPECT_NE(text.find(std::string("Root Motion: ") + GetMotionName(static_cast<MotionNameType>(41))), std::string::npos);
    EXPECT_NE(text.find("Right Arm Motion: 5326_ua_mag_slow"), std::string::npos);
    EXPECT_NE(text.find("Weapon control state: : In right"), std::string::npos);
    EXPECT_NE(text.find("Weapon pointing state: : with animation"), std::string::npos);
}

TEST(HeadCameraTest, EyePointsByStanceViewAndRootFlags) {
    struct Case {
        const char* what;
        HumanMotion::HeadCameraInput in;
        KQVector3 expected;
    };
    // The default input is the upright, first-person case. Each other input starts from the
    // defaults and changes just the fields under test.
    HumanMotion::HeadCameraInput upright;
    HumanMotion::HeadCameraInput crouched;
    crouched.stance = 1;
    HumanMotion::HeadCameraInput prone;
    prone.stance = 2;
    HumanMotion::HeadCameraInput lookingUp = upright;
    lookingUp.thirdPerson = true;
    lookingUp.lookZ = 1.0f;
    // With this root flag the eye point follows the head: x and y come through unchanged, while z
    // = 0.2 is raised to the floor of 0.4.
    HumanMotion::HeadCameraInput onHead = upright;
    onHead.rootFlags = 0x20;
    onHead.head = KQVector3(0.1f, 0.0f, 0.2f);
    // During a stance change the upright x and y offsets stay and only the height is taken from
    // the head, 1.2 in place of 1.44.
    HumanMotion::HeadCameraInput changing = upright;
    changing.changingStance = true;
    changing.head = KQVector3(0.0f, 0.0f, 1.2f);
    const Case cases[] = {
        {"upright", upright, {0.237f, -0.137f, 1.44f}},
        {"crouched", crouched, {0.242f, -0.121f, 1.04f}},
        {"prone", prone, {0.581f, -0.1f, 0.4f}},
        {"third person looking up", lookingUp, {-0.18f, -0.137f, 1.55f}},
        {"the head below the floor", onHead, {0.1f, 0.0f, 0.4f}},
        {"changing stance", changing, {0.237f, -0.137f, 1.2f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const KQVector3 d = HumanMotion::ComputeHeadCamera(c.in);
        EXPECT_NEAR(d.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(d.y, c.expected.y, 1e-5f);
        EXPECT_NEAR(d.z, c.expected.z, 1e-5f);
    }
}

TEST(HeadCameraTest, TheConsoleSettingsPrintAndOnlyAnArgumentChangesTheFilter) {
    // The filter time is static and shared by the whole test program, so its value is kept here
    // and put back at the end.
    const float before = HumanMotion::CameraPositionFilterTime();
    KQConsole& console = tavrin::test::ReadyConsole();
    console.SetOutputCallback([](const char* text) { Printed() += text; });
    Printed().clear();
    // The command goes in as an argument to a fixed format, so a percent sign inside a command
    // would not be read as a conversion.
    ASSERT_TRUE(console.Execute(false, "%s", "setcamerapositionfilter"));
    EXPECT_NE(Printed().find("Camera Position Filter Time"), std::string::npos);
    EXPECT_FLOAT_EQ(HumanMotion::CameraPositionFilterTime(), before);
    ASSERT_TRUE(console.Execute(false, "%s", "setcamerapositionfilter 0.5"));
    EXPECT_FLOAT_EQ(HumanMotion::CameraPositionFilterTime(), 0.5f);
    // A word that is not a number still counts as an executed command, but the filter keeps the
    // 0.5 set before it.
    ASSERT_TRUE(console.Execute(false, "%s", "setcamerapositionfilter fast"));
    EXPECT_FLOAT_EQ(HumanMotion::CameraPositionFilterTime(), 0.5f);
    // The command takes no argument and flips the flag, so running it a second time brings back
    // the value the test started with.
    const bool head = HumanMotion::CameraAttachedToHead();
    ASSERT_TRUE(console.Execute(false, "%s", "camerahead"));
    EXPECT_NE(HumanMotion::CameraAttachedToHead(), head);
    ASSERT_TRUE(console.Execute(false, "%s", "camerahead"));
    EXPECT_NE(Printed().find("Camera Attached To Head"), std::string::npos);
    // The accessor returns a reference, so this assignment writes the setting itself.
    HumanMotion::CameraPositionFilterTime() = before;
    console.SetOutputCallback(nullptr);
}

}  // namespace
