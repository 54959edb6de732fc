// The vehicle's replicated state: its quantised update message (scales, the low 16 bits,
// the angle bytes, the control word), the change test's thresholds, its stream form and
// its defaults, and the angle helpers of the replication.
#include <cmath>
#include <cstring>
#include <sstream>

#include "frame/messages/BusFixture.h"
#include "frame/messages/KQMessageIDs.h"
#include "objects/vehicles/SimVehicleState.h"

namespace objects_test {
namespace {

class VehicleStateTest : public bus_test::BusTest {
protected:
    // The state through the update message, as the object manager builds it.
    SimVehicleState ThroughMessage(const SimVehicleState& state) {
        // The message is owned by the caller, who must release it. The argument is the vehicle's
        // id and travels as the first payload.
        KQGameMessage* msg = state.BuildUpdateMessage(7);
        SimVehicleState read;
        EXPECT_EQ(msg->GetMessageID(), kMsgID_UpdateSimVehicle);
        EXPECT_EQ(msg->GetPayloadCount(), SimVehicleState::kNumPayloads);
        EXPECT_TRUE(read.IsValid(msg));
        read.ReadFromMessage(msg);
        msg->Release();
        return read;
    }
};

TEST_F(VehicleStateTest, TheMessageCarriesQuantisedValuesAndOnlyTheTriggers) {
    SimVehicleState state;
    // At 64 steps per metre a signed 16-bit number reaches just under 512 m either way, so the y
    // value fits and the x value wraps round.
    state.mPosition = KQVector3(1000.0f, -511.98f, 100.33f);
    state.mVelocity = KQVector3(31.99f, -2.5f, 0.0f);
    state.mAuxVector = KQVector3(0.0f, 1.0f, -31.99f);
    state.mAcceleration = KQVector3(15.99f, -1.0f, 0.25f);
    state.mAimLocation = KQVector3(-12.5f, 3.0f, 511.98f);
    state.mFacingAngle = SimVehicleState::kTwoPi - 0.001f;
    state.mTurretAngle = 1.0f;
    state.mControl = 0x0135;
    state.mAIMode = 0x3;
    state.mSelectedItem = 2;
    const SimVehicleState read = ThroughMessage(state);
    // 1000 × 64 = 64000: its low 16 bits are -1536, which is -24.0.
    EXPECT_FLOAT_EQ(read.mPosition.x, -24.0f);
    EXPECT_NEAR(read.mPosition.y, -511.98f, 1.0f / 64.0f);
    EXPECT_NEAR(read.mPosition.z, 100.33f, 1.0f / 64.0f);
    // Velocity has 1024 steps per unit and reaches just under 32, and acceleration has 2048 and
    // reaches just under 16. The tolerances are one step of each scale, since quantising cuts off
    // less than that.
    EXPECT_NEAR(read.mVelocity.x, 31.99f, 1.0f / 1024.0f);
    EXPECT_NEAR(read.mAuxVector.z, -31.99f, 1.0f / 1024.0f);
    EXPECT_NEAR(read.mAcceleration.x, 15.99f, 1.0f / 2048.0f);
    EXPECT_NEAR(read.mAcceleration.z, 0.25f, 1.0f / 2048.0f);
    EXPECT_NEAR(read.mAimLocation.z, 511.98f, 1.0f / 64.0f);
    // A full turn is 255 steps: just below it the value is 254.96, cut to 254, and 254 / 255 of a
    // turn is 6.2586 rad.
    EXPECT_NEAR(read.mFacingAngle, 6.2586f, 1e-4f) << "travels as 254";
    EXPECT_EQ(SimVehicleState::AngleToByte(state.mFacingAngle), 254);
    // The facing and turret directions must match the angles as received, which are coarser than
    // the ones sent.
    EXPECT_NEAR(read.mFacingDirection.x, std::cos(read.mFacingAngle), 1e-6f);
    EXPECT_NEAR(read.mTurretDirection.y, std::sin(read.mTurretAngle), 1e-6f);
    // 0x0135 has triggers 0 and 2 in its low four bits, the aiming bits 0x30 above them and an
    // engagement bit at 0x100. Only the low four survive, which leaves 0x5.
    EXPECT_EQ(read.mControl, 0x5) << "aiming and engagement bits are lost";
    EXPECT_EQ(read.mAIMode, 0x3);
    EXPECT_EQ(read.mSelectedItem, 2);
    // The speed follows from the velocity as received, so the two agree on the reading side as
    // well.
    EXPECT_FLOAT_EQ(read.mSpeed, read.mVelocity.Length());

    // An AI mode past four bits never reaches the triggers.
    state.mControl = 0;
    state.mAIMode = 0xFFFF;
    EXPECT_EQ(ThroughMessage(state).mControl, 0);
}

// The network's compact form rebuilds the selected item as a signed byte: the state reads
// the update in that form as well.
TEST_F(VehicleStateTest, TheSelectedItemComesInEitherByteClass) {
    SimVehicleState state;
    state.mPosition = KQVector3(4.0f, 5.0f, 0.0f);
    state.mSelectedItem = 2;
    KQGameMessage* sent = state.BuildUpdateMessage(9);
    // The same payloads, the selected item as the network's reader makes it.
    KQGameMessage* rebuilt = KQGameMessage::Create(kMsgID_UpdateSimVehicle);
    // Payload 0 is the object id, an unsigned long that the loop below has no case for, so it is
    // added by hand and the loop starts at 1.
    rebuilt->AddPayloadULong(9);
    for (std::uint32_t i = 1; i < sent->GetPayloadCount(); ++i) {
        // The payloads are copied by class, and whatever is not a bool or a short of either sign
        // is taken as an unsigned byte. Payload 17, the selected item, is the one that changes
        // class.
        if (sent->GetPayloadChecked(i, kClassID_KQBool)) rebuilt->AddPayload(sent->GetPayloadBool(i));
        else if (sent->GetPayloadChecked(i, kClassID_KQShort)) rebuilt->AddPayload(sent->GetPayloadShort(i));
        else if (sent->GetPayloadChecked(i, kClassID_KQUShort)) rebuilt->AddPayload(sent->GetPayloadUShort(i));
        else if (i == 17) rebuilt->AddPayload(static_cast<char>(sent->GetPayloadUChar(i)));
        else rebuilt->AddPayload(sent->GetPayloadUChar(i));
    }
    SimVehicleState read;
    // Validity has to accept both byte classes, or each update rebuilt from the network would be
    // dropped.
    EXPECT_TRUE(read.IsValid(rebuilt));
    read.ReadFromMessage(rebuilt);
    EXPECT_EQ(read.mSelectedItem, 2);
    EXPECT_NEAR(read.mPosition.x, 4.0f, 1.0f / 64.0f);
    sent->Release();
    rebuilt->Release();
}

TEST_F(VehicleStateTest, QuantisingTruncatesTowardsZeroAndKeepsTheLow16Bits) {
    const struct {
        float value, scale;
        std::int16_t expected;
    } cases[] = {
        {1000.0f, 64.0f, -1536}, {-1.99f / 64.0f, 64.0f, -1}, {0.999f / 64.0f, 64.0f, 0},
        {511.98f, 64.0f, 32766},  {-31.99f, 1024.0f, -32757},  {1.0e30f, 64.0f, 0},
        {NAN, 64.0f, 0},          {INFINITY, 1024.0f, 0},
    };
    // For example -1.99 becomes -1, where rounding down would give -2. A float as large as 1.0e30
    // is a multiple of a high power of two, so its low 16 bits are zero, and values that are not
    // finite give 0 as well.
    for (const auto& c : cases) EXPECT_EQ(SimVehicleState::Quantise(c.value, c.scale), c.expected) << c.value;
}

TEST_F(VehicleStateTest, AMalformedMessageChangesNothing) {
    SimVehicleState state;
    state.mPosition = KQVector3(1.0f, 2.0f, 3.0f);
    KQGameMessage* msg = state.BuildUpdateMessage(7);
    SimVehicleState read;
    // These values mark the state, so that even a partial read would show in the last check.
    read.mPosition = KQVector3(9.0f, 9.0f, 9.0f);
    // Short, wrong id, wrong payload class.
    bus_test::MessageRef shortMsg(kMsgID_UpdateSimVehicle);
    shortMsg->AddPayload(7u);
    shortMsg->AddPayload(true);
    EXPECT_FALSE(read.IsValid(shortMsg.get()));
    // The payloads are all good here and only the id is wrong.
    msg->SetMessageID(kMsgID_UpdateSimGun);
    EXPECT_FALSE(read.IsValid(msg));
    // ReadFromMessage is called in spite of the failed check, to show that it tests the message
    // itself and does not rely on the caller.
    read.ReadFromMessage(msg);
    bus_test::MessageRef wrongClass(kMsgID_UpdateSimVehicle);
    wrongClass->AddPayload(7u);
    wrongClass->AddPayload(true);
    // This brings the count to 21 payloads, so the message is long enough and only the float class
    // is wrong.
    for (int i = 2; i < 21; ++i) wrongClass->AddPayload(1.0f);
    EXPECT_FALSE(read.IsValid(wrongClass.get()));
    read.ReadFromMessage(wrongClass.get());
    EXPECT_EQ(read.mPosition, KQVector3(9.0f, 9.0f, 9.0f));
    msg->Release();
}

TEST_F(VehicleStateTest, AFirstUpdateAlwaysCountsAsChanged) {
    SimVehicleState sent, live;
    ASSERT_EQ(sent.GetOnlyIfChanged(), KQGameObjectState::kOnlyIfChangedUnset);
    EXPECT_FALSE(sent.CopyIfChanged(&live));
    // At 0 a move of 0.5 m is taken over, although it is far below the position threshold that
    // applies at 1 in the next test.
    sent.SetOnlyIfChanged(0);
    live.mPosition = KQVector3(0.5f, 0.0f, 0.0f);
    EXPECT_TRUE(sent.CopyIfChanged(&live));
    EXPECT_EQ(sent.mPosition, live.mPosition);
}

TEST_F(VehicleStateTest, ChangesPastTheirThresholdsAreSent) {
    // Pairs of values lie close on both sides of a threshold: position between 1.7 and 1.8 m, the
    // aux vector between 0.7 and 0.75, acceleration between 1.3 and 1.35, facing between 4 and 6
    // degrees. The AI mode, control word, aim point and selected item count at the smallest
    // change.
    const struct {
        const char* what;
        void (*change)(SimVehicleState&);
        bool sent;
    } cases[] = {
        {"position 1.7 m", [](SimVehicleState& s) { s.mPosition.x += 1.7f; }, false},
        {"position 1.8 m", [](SimVehicleState& s) { s.mPosition.x += 1.8f; }, true},
        {"aux 0.7", [](SimVehicleState& s) { s.mAuxVector.y = 0.7f; }, false},
        {"aux 0.75", [](SimVehicleState& s) { s.mAuxVector.y = 0.75f; }, true},
        {"acceleration 1.3", [](SimVehicleState& s) { s.mAcceleration.z = 1.3f; }, false},
        {"acceleration 1.35", [](SimVehicleState& s) { s.mAcceleration.z = 1.35f; }, true},
        {"facing 4 degrees", [](SimVehicleState& s) { s.mFacingAngle += 0.0698f; }, false},
        {"facing 6 degrees", [](SimVehicleState& s) { s.mFacingAngle += 0.1047f; }, true},
        {"turret 6 degrees", [](SimVehicleState& s) { s.mTurretAngle += 0.1047f; }, true},
        {"AI mode", [](SimVehicleState& s) { s.mAIMode = 1; }, true},
        {"control word", [](SimVehicleState& s) { s.SetEngaging(2, true); }, true},
        {"aim point by a hair", [](SimVehicleState& s) { s.mAimLocation.x = 0.001f; }, true},
        {"selected item", [](SimVehicleState& s) { s.mSelectedItem = 0; }, true},
        {"velocity alone", [](SimVehicleState& s) { s.mVelocity.x = 30.0f; }, false},
    };
    for (const auto& c : cases) {
        SimVehicleState sent, live;
        sent.SetOnlyIfChanged(1);
        c.change(live);
        // Every case also changes the velocity, which is no reason to send by itself. It must come
        // along when something else is, because the state is then taken over with its speed
        // recomputed.
        live.mVelocity.y = 2.0f;
        EXPECT_EQ(sent.CopyIfChanged(&live), c.sent) << c.what;
        if (c.sent) {
            EXPECT_EQ(sent.mVelocity, live.mVelocity) << c.what;
            EXPECT_FLOAT_EQ(sent.mSpeed, live.mVelocity.Length()) << c.what;
        } else {
            EXPECT_EQ(sent.mVelocity, KQVector3(0.0f, 0.0f, 0.0f)) << c.what << ": nothing copied";
        }
    }
}

TEST_F(VehicleStateTest, TheStreamFormReadsBackEveryWrittenField) {
    SimVehicleState state;
    state.mAdvanceTime = 12.5f;
    state.mPosition = KQVector3(100.0f, -2.0f, 3.0f);
    state.mVelocity = KQVector3(1.0f, 2.0f, 3.0f);
    state.mFacingAngle = 1.0f;
    state.mTurretAngle = 2.0f;
    state.mAimLocation = KQVector3(4.0f, 5.0f, 6.0f);
    state.mTimeOfDeath = 30.0f;
    state.mSelectedItem = 1;
    state.mFireStartTime[2] = 8.0f;
    // The count has two bytes in the stream, and 40000 fits them only as an unsigned number.
    state.mRoundsFired[2] = 40000;
    state.mLastShotTime[3] = 9.0f;
    state.mEffectsFlag = 1;
    state.mAIValue = 0.5f;
    state.mSpeed = 3.7f;
    state.mAIMode = 0x1234;
    state.mControl = 0x0ABC;
    state.mAcceleration = KQVector3(-1.0f, 0.0f, 1.0f);
    state.mAuxVector = KQVector3(7.0f, 8.0f, 9.0f);
    std::stringstream stream;
    state.Write(stream);
    // The sizes follow the order of the fields set above and add up to 130 bytes. Each of the four
    // items takes ten: two times of four bytes and a round count of two.
    EXPECT_EQ(stream.str().size(), 4u + 12 + 12 + 4 + 4 + 12 + 4 + 1 + 4 * 10 + 1 + 4 + 4 + 2 + 2 + 12 + 12);
    SimVehicleState read;
    read.Read(stream);
    ASSERT_TRUE(stream);
    // Writing the read state once more and comparing the bytes covers every streamed field at
    // once, including the whole control word, which the update message cuts down.
    std::stringstream again;
    read.Write(again);
    EXPECT_EQ(again.str(), stream.str());
    EXPECT_TRUE(read.IsDead());
    // The directions are not among the 130 bytes, so reading has to work them out again from the
    // angles.
    EXPECT_NEAR(read.mFacingDirection.x, std::cos(1.0f), 1e-6f);
    EXPECT_NEAR(read.mTurretDirection.y, std::sin(2.0f), 1e-6f);
    EXPECT_EQ(read.mFireStartTime[0], SimVehicleState::kNeverFired);

    // A short form, and one with a value that is not finite, change nothing.
    for (std::size_t cut : {std::size_t{0}, std::size_t{50}, stream.str().size() - 1}) {
        // The time of death lies at bytes 48 to 51. The cut at 50 splits it, while the cut at 129
        // leaves it whole and loses only the last byte. The state must not be dead in either case,
        // so nothing is stored until everything has been read.
        SimVehicleState other;
        std::istringstream in(stream.str().substr(0, cut));
        other.Read(in);
        EXPECT_FALSE(in) << cut;
        EXPECT_FALSE(other.IsDead()) << cut;
    }
    std::string bad = stream.str();
    const float nan = NAN;
    // Byte 4 is where the position starts, after the advance time. The time of death further on is
    // still good, yet it must not be taken over.
    std::memcpy(&bad[4], &nan, 4);
    SimVehicleState other;
    std::istringstream in(bad);
    other.Read(in);
    EXPECT_FALSE(in);
    EXPECT_FALSE(other.IsDead());
}

TEST_F(VehicleStateTest, ResetRestoresTheDefaultsButKeepsThePosition) {
    SimVehicleState state;
    EXPECT_EQ(state.mSelectedItem, SimVehicleState::kNoItem);
    EXPECT_FALSE(state.IsDead());
    for (std::uint32_t i = 0; i < SimVehicleState::kNumItems; ++i)
        EXPECT_EQ(state.mFireStartTime[i], SimVehicleState::kNeverFired);
    state.mPosition = KQVector3(1.0f, 2.0f, 3.0f);
    state.mVelocity = KQVector3(1.0f, 0.0f, 0.0f);
    // SetFacing turns the direction along with the angle, so the check for the x axis below shows
    // that Reset puts the direction back too.
    state.SetFacing(1.0f);
    state.SetTrigger(1, true);
    state.mTimeOfDeath = 2.0f;
    state.mRoundsFired[1] = 3;
    state.Reset();
    // A reset vehicle stays where it is, while its motion, controls and counters return to their
    // starting values.
    EXPECT_EQ(state.mPosition, KQVector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(state.mVelocity, KQVector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(state.mFacingDirection, KQVector3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(state.mControl, 0);
    EXPECT_EQ(state.mRoundsFired[1], 0);
    EXPECT_FALSE(state.IsDead());
}

TEST_F(VehicleStateTest, ControlBitsAndAngleHelpers) {
    SimVehicleState state;
    state.SetTrigger(3, true);
    state.SetTurretAiming(0, true);
    state.SetEngaging(1, true);
    state.SetEngaging(7, true);  // no such item
    // Trigger 3 is 0x8, aiming 0 is 0x10 and engaging 1 is 0x200, together 0x218. Item 7 added no
    // bit.
    EXPECT_EQ(state.mControl, 0x0218);
    EXPECT_TRUE(state.IsTriggerDown(3));
    state.SetTrigger(3, false);
    EXPECT_FALSE(state.IsTriggerDown(3));
    state.mFacingDirection = KQVector3(0.0f, -1.0f, 0.0f);
    state.ComputeFacingAngle();
    // Pointing along -y is a quarter turn to the right. It comes out as three quarters of a turn
    // and not as a negative angle, since angles are kept from 0 up to a full turn.
    EXPECT_NEAR(state.mFacingAngle, 3.0f * SimVehicleState::kTwoPi / 4.0f, 1e-5f);

    // A received angle is sent on as the same byte.
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(SimVehicleState::AngleToByte(SimVehicleState::ByteToAngle(static_cast<std::uint8_t>(b))), b);
    EXPECT_NEAR(SimVehicleState::NormalizeAngle(-0.5f), SimVehicleState::kTwoPi - 0.5f, 1e-5f);
    EXPECT_NEAR(SimVehicleState::NormalizeAngle(SimVehicleState::kTwoPi), 0.0f, 1e-5f);
    // Taking off one turn at a time would never end here, because 1.0e30 less 6.28 is the same
    // float again.
    const float huge = SimVehicleState::NormalizeAngle(1.0e30f);
    EXPECT_TRUE(huge >= 0.0f && huge < SimVehicleState::kTwoPi) << "ends for a huge angle";
    // The shorter way round: from 6.0 to 0.2 is a left turn of about 0.48 rad.
    EXPECT_NEAR(SimVehicleState::AngularRate(6.0f, 0.2f, 0.5f), (0.2f + SimVehicleState::kTwoPi - 6.0f) / 0.5f, 1e-4f);
    // The plain difference is 5.8 rad, more than half a turn, so a full turn is taken off. The
    // result is about -0.48, a turn to the right.
    EXPECT_NEAR(SimVehicleState::AngularRate(0.2f, 6.0f, 1.0f), 6.0f - 0.2f - SimVehicleState::kTwoPi, 1e-4f);
    // Two metres in half a second need a velocity of 4, and the next line goes the other way: 1 +
    // 2 × 0.5 = 2.
    EXPECT_EQ(SimVehicleState::VelocityToReach(KQVector3(1, 0, 0), KQVector3(3, 0, 0), 0.5f), KQVector3(4, 0, 0));
    EXPECT_EQ(SimVehicleState::PredictedPosition(KQVector3(1, 0, 0), KQVector3(2, 0, 0), 0.5f), KQVector3(2, 0, 0));
}

}  // namespace
}  // namespace objects_test
