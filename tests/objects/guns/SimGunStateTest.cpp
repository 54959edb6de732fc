/*
 * Tests the gun's aim and firing state apart from the gun itself. Plain states are checked first:
 * angles become a barrel direction, limits depend on the kind of traverse, extrapolation advances
 * the angles and a stream carries part of the fields. The tests on GunTest then read and build
 * update messages and decide which changes go out, with the fixture's clock supplying the time
 * between sends.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <sstream>
#include <string>

#include "objects/guns/GunFixture.h"
#include "objects/guns/SimGunState.h"

namespace objects_test {
namespace {

TEST(SimGunState, TheDirectionFollowsTheBarrelAndTheLimitsFollowTheKind) {
    SimGunState state;
    // A time of -1 lies before any stamp used here, so a first update counts as newer. The fire
    // start is the largest finite float.
    EXPECT_FLOAT_EQ(state.mTime, -1.0f);
    EXPECT_FLOAT_EQ(state.mFireStartTime, 3.4028235e38f);
    EXPECT_FLOAT_EQ(state.mLastFireTime, 0.0f);
    state.SetFreeTraverse(true);
    state.SetAngles(1.5707964f, 0.0f);
    EXPECT_NEAR(state.mGunDirection.x, 0.0f, 1e-6f);
    EXPECT_NEAR(state.mGunDirection.y, 1.0f, 1e-6f);
    // 45 degrees of vertical angle gives z = -sin(0.7853982) = -0.7071068.
    state.SetAngles(0.0f, 0.7853982f);
    EXPECT_NEAR(state.mGunDirection.z, -0.7071068f, 1e-6f) << "a positive angle points the barrel down";
    EXPECT_NEAR(state.mGunDirection.Length(), 1.0f, 1e-5f);

    // The same input goes through both clamps. Restricted traverse stops at 60 degrees sideways
    // and 45 up or down, so 1.0 passes the first and is cut by the second. Free traverse leaves
    // the horizontal angle alone but still stops the vertical one at 80 degrees.
    const struct {
        bool free;
        float in, horiz, vert;
    } clamps[] = {{false, 1.2f, 1.0471976f, 0.7853982f}, {false, 1.0f, 1.0f, 0.7853982f},
                  {true, 1.0f, 1.0f, 1.0f},             {true, 2.0f, 2.0f, 1.3962634f},
                  {false, -1.2f, -1.0471976f, -0.7853982f}};
    for (const auto& c : clamps) {
        state.SetFreeTraverse(c.free);
        EXPECT_FLOAT_EQ(state.ClampHorizAngle(c.in), c.horiz) << c.in << (c.free ? " free" : "");
        EXPECT_FLOAT_EQ(state.ClampVertAngle(c.in), c.vert) << c.in << (c.free ? " free" : "");
    }
    state.SetFreeTraverse(true);
    state.mShotsFired = 9;
    state.Clear();
    EXPECT_TRUE(state.IsFreeTraverse()) << "Clear keeps the flags byte";
    EXPECT_EQ(state.mShotsFired, 0);
    EXPECT_FLOAT_EQ(state.mTime, -1.0f);
}

TEST(SimGunState, ExtrapolationMovesOnlyAnglesThatTurn) {
    SimGunState state;
    state.mTime = 1.0f;
    state.mHorizSpeed = 0.2f;
    // 0.2 radians per second over the 0.5 s from 1.0 to 1.5 adds 0.1.
    state.Extrapolate(1.5f);
    EXPECT_NEAR(state.mGunHorizAngle, 0.1f, 1e-6f);
    EXPECT_FLOAT_EQ(state.mTime, 1.5f);
    state.ClearAngularSpeeds();
    // This direction disagrees with the angles on purpose: recomputing it would bring z back to 0.
    state.mGunDirection = KQVector3(0.0f, 0.0f, 1.0f);
    state.Extrapolate(2.0f);
    EXPECT_FLOAT_EQ(state.mGunDirection.z, 1.0f) << "nothing turns: the direction is not recomputed";
}

TEST(SimGunState, TheStreamKeepsSevenFieldsAndRefusesWhatIsNotFinite) {
    SimGunState state;
    state.mTime = 4.0f;
    state.SetAngles(0.5f, -0.25f);
    state.mFireStartTime = 3.0f;
    state.mShotsFired = 12;
    state.mLastFireTime = 3.5f;
    state.mIsFiring = 1;
    state.mHorizSpeed = 2.0f;
    std::stringstream out;
    state.Write(out);
    // Five floats, a two-byte shot count and a one-byte firing flag make 23 bytes. The direction
    // is not among them; reading rebuilds it from the angles.
    EXPECT_EQ(out.str().size(), 4u * 5 + 2 + 1);
    SimGunState back;
    back.Read(out);
    ASSERT_TRUE(out);
    EXPECT_FLOAT_EQ(back.mGunHorizAngle, 0.5f);
    EXPECT_EQ(back.mShotsFired, 12);
    EXPECT_EQ(back.mIsFiring, 1);
    EXPECT_FLOAT_EQ(back.mHorizSpeed, 0.0f) << "not in the stream";
    EXPECT_NEAR(back.mGunDirection.x, state.mGunDirection.x, 1e-6f);
    std::string bad = out.str();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::memcpy(&bad[4], &nan, 4);
    SimGunState refused;
    std::istringstream badIn(bad);
    refused.Read(badIn);
    EXPECT_FALSE(badIn);
    EXPECT_FLOAT_EQ(refused.mGunHorizAngle, 0.0f);
}

// A suite name of its own, because GoogleTest does not allow TEST and TEST_F in one suite.
class SimGunStateMessages : public GunTest {};

TEST_F(SimGunStateMessages, UpdatesAreReadOnceInOrderAndClamped) {
    SimGunState state;
    // The time travels as the message's time stamp, not in the payload, which holds gun id,
    // horizontal and vertical angle.
    const auto update = [&](float time, float horiz, float vert) {
        bus_test::MessageRef msg(kMsgID_UpdateSimGun);
        msg->AddPayload(static_cast<unsigned int>(kGunID));
        msg->AddPayload(horiz);
        msg->AddPayload(vert);
        msg->SetTimestamp(time);
        state.ReadFromMessage(msg.get());
    };
    update(2.0f, 1.2f, 1.0f);
    EXPECT_FLOAT_EQ(state.mGunHorizAngle, 1.0471976f);
    EXPECT_FLOAT_EQ(state.mGunVertAngle, 0.7853982f);
    update(2.0f, 0.1f, 0.1f);
    EXPECT_FLOAT_EQ(state.mGunHorizAngle, 1.0471976f) << "the same time stamp: ignored";
    update(1.0f, 0.1f, 0.1f);
    EXPECT_FLOAT_EQ(state.mGunHorizAngle, 1.0471976f) << "an older one: ignored";
    update(3.0f, std::numeric_limits<float>::infinity(), 0.1f);
    EXPECT_FLOAT_EQ(state.mGunHorizAngle, 1.0471976f) << "not finite: ignored";
    // Accepted at 3.0 although the infinite update had that stamp too: a refused update must not
    // advance the state's time.
    update(3.0f, 0.1f, 0.2f);
    EXPECT_FLOAT_EQ(state.mGunHorizAngle, 0.1f);

    KQGameMessage* msg = state.BuildUpdateMessage(kGunID);
    ASSERT_NE(msg, nullptr);
    EXPECT_EQ(msg->GetMessageID(), kMsgID_UpdateSimGun);
    EXPECT_FLOAT_EQ(msg->GetPayloadFloat(2), 0.2f);
    msg->Release();
}

TEST_F(SimGunStateMessages, OnlyTenDegreesAfterAThirdOfASecondGoOut) {
    SimGunState live, sent;
    sent.SetOnlyIfChanged(0);
    EXPECT_TRUE(sent.UpdateFrom(&live)) << "a due broadcast always goes";
    sent.SetOnlyIfChanged(1);
    live.SetAngles(0.0872665f, 0.0f);  // 5 degrees
    // Half a second is past the 0.3 s wait, so only the small angle holds this one back.
    Run(500);
    EXPECT_FALSE(sent.UpdateFrom(&live));
    live.SetAngles(0.2094395f, 0.0f);  // 12 degrees
    EXPECT_TRUE(sent.UpdateFrom(&live));
    EXPECT_FLOAT_EQ(sent.mGunHorizAngle, 0.2094395f);
    // About 17 degrees from the last angle sent, so the time alone decides the next two checks.
    live.SetAngles(0.5f, 0.0f);
    Run(100);
    EXPECT_FALSE(sent.UpdateFrom(&live)) << "within 0.3 s of the last change";
    Run(300);
    EXPECT_TRUE(sent.UpdateFrom(&live));
}

}  // namespace
}  // namespace objects_test
