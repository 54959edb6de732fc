/*
 * Checks a soldier's state record through the forms it travels in: the byte stream, the update
 * message and the compact network message. The fixture tests run on a simulated clock, which they
 * move with Run, since message stamps, death times and send limits depend on it. Most start from
 * Busy, a state with its fields set away from their defaults, and compare states by their streamed
 * bytes. The sending tests keep a snapshot of what was last sent and ask UpdateFrom whether the
 * current state differs enough to go out. The receiving tests spoil one value at a time and expect
 * the whole update to be refused.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>

#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "human/state/SimHumanState.h"
#include "netgame/messages/VokMsgFamily.h"
#include "sim/objects/GameObjectFixture.h"
#include "support/AssertRecorder.h"

namespace {

constexpr float kDegree = 0.0174532925f;

// The tests use these bytes as an equality check over all streamed fields at once: the same string
// before and after a refused read means that no streamed field moved. A field outside the stream
// would not show here.
std::string Bytes(const SimHumanState& state) {
    std::ostringstream out;
    state.Write(out);
    return out.str();
}

// A state with every streamed field away from its default.
SimHumanState Busy() {
    SimHumanState s;
    s.SetExtrapolationTime(12.5f);
    s.SetLocation(KQVector3(1.0f, 2.0f, 3.0f));
    s.SetVelocity(KQVector3(0.5f, -0.25f, 0.0f));
    s.SetFacingAngle(1.0f);
    s.SetLookHorizAngle(2.0f);
    s.SetLookVertAngle(-0.5f);
    s.SetTargetFieldOfView(0.7f);
    s.SetFieldOfView(0.9f);
    s.SetActionFlags(0x1234);
    s.SetActionButton(SimHumanState::kButton_Reload, true);
    s.SetSelectedItem(3);
    s.AddWound(17);
    s.SetInvalidTarget(true);
    s.SetFiringWeapon(true);
    s.SetFalling(true);
    s.SetStance(2);
    s.SetPeekState(1);
    s.SetWeaponBlocked(true);
    return s;
}

// Adds the message builders and the send check to the object fixture, which supplies the clock,
// the system ids and the recorded asserts. Messages from both builders belong to the caller, who
// must Release them.
class SimHumanStateTest : public sim_test::GameObjectTest {
protected:
    // The update message of the state, sent by system 1 at the current time.
    KQGameMessage* Update(const SimHumanState& state) {
        KQGameMessage* msg = state.BuildUpdateMessage(7);
        msg->SetSender(1);
        return msg;
    }
    // The update a peer might send of the state, with the velocity given: the payloads of
    // the message form, built by hand.
    static KQGameMessage* PeerUpdate(const SimHumanState& s, const KQVector3& velocity) {
        // The order is the format, as readers fetch payloads by index: 0 the id, 1 the
        // only-if-changed flag, 2 location, 3 velocity, 4 and 5 the look angles, 6 buttons, 7
        // flags, 8 the slot, 9 field of view, 10 posture. A payload added in the middle shifts the
        // rest.
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_UpdateSimHuman);
        msg->AddPayloadULong(7);
        msg->AddPayload(true);
        msg->AddPayload(s.GetLocation());
        msg->AddPayload(velocity);
        msg->AddPayload(s.GetLookHorizAngle());
        msg->AddPayload(s.GetLookVertAngle());
        msg->AddPayload(s.GetActionButtons());
        msg->AddPayload(s.GetActionFlags());
        msg->AddPayload(static_cast<signed char>(s.GetSelectedItem()));
        msg->AddPayload(s.GetTargetFieldOfView());
        msg->AddPayload(s.PackPosture());
        msg->SetSender(1);
        return msg;
    }
    // The snapshot's change test against current, stamping as the object manager does.
    bool Sends(SimHumanState& snapshot, const SimHumanState& current) {
        // With 0 here UpdateFrom treats the broadcast as due and answers true without a change.
        // The 1 makes the answer depend on the comparison, so it is set before each call.
        snapshot.SetOnlyIfChanged(1);
        return snapshot.UpdateFrom(&current);
    }
};

// Starts from Busy so that a field Reset forgets would keep its odd value. A time of death of
// FLT_MAX stands for not dead, and the field of view goes back to a quarter turn, pi / 2.
TEST_F(SimHumanStateTest, DefaultsAndReset) {
    SimHumanState s = Busy();
    s.Reset();
    EXPECT_EQ(s.GetLocation(), KQVector3(1000.0f, 1000.0f, 1000.0f));
    EXPECT_EQ(s.GetTimeOfDeath(), FLT_MAX);
    EXPECT_FALSE(s.IsDead());
    EXPECT_TRUE(s.IsAlive());
    EXPECT_EQ(s.GetSelectedItem(), -1);
    EXPECT_EQ(s.GetExtrapolationTime(), -1.0f);
    EXPECT_EQ(s.GetFacing(), KQVector3(1.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(s.GetTargetFieldOfView(), 1.5707964f);
    EXPECT_EQ(s.GetOnlyIfChanged(), 0);
    EXPECT_EQ(s.GetAimResponse().mMode, 1u);
}

TEST_F(SimHumanStateTest, WoundsCountHitsAndSaturate) {
    SimHumanState s;
    s.AddWound(5);
    s.AddWound(5);
    // The low 26 bits hold one bit for each wound place, 0 to 25, so a second hit at place 5
    // leaves the mask as it was and raises just the hit count.
    EXPECT_EQ(s.GetWounds() & 0x03FFFFFFu, 1u << 5);
    EXPECT_EQ(s.GetHitCount(), 2u);
    // 2 + 20 makes 22 hits, but the count stops at 15 and doesn't wrap round into a small number.
    for (int i = 0; i < 20; ++i) s.AddWound(25);
    EXPECT_EQ(s.GetHitCount(), 15u);
    EXPECT_TRUE(s.IsWoundedAt(25));
    s.AddWound(26);  // out of range: reported and ignored
    EXPECT_FALSE(asserts_.None());
    EXPECT_EQ(s.GetHitCount(), 15u);

    Run(500);
    s.SetDead();
    const float death = s.GetTimeOfDeath();
    // Time moves on before the second SetDead, so an equal death time shows that the first one is
    // kept.
    Run(500);
    s.SetDead();
    EXPECT_EQ(s.GetTimeOfDeath(), death);
    EXPECT_TRUE(s.IsDead());
    EXPECT_FALSE(s.IsAlive());
}

TEST_F(SimHumanStateTest, AnglesAndExtrapolation) {
    SimHumanState s;
    // Angles are brought into one turn from 0: -0.5 becomes about 5.783, and 7.0 becomes about
    // 0.717. The vertical angle is clamped instead, as 2.0 shows.
    EXPECT_FLOAT_EQ(SimHumanState::NormalizeAngle(-0.5f), 6.2831853f - 0.5f);
    EXPECT_FLOAT_EQ(SimHumanState::NormalizeAngle(7.0f), 7.0f - 6.2831853f);
    EXPECT_EQ(SimHumanState::ClampVertAngle(2.0f), SimHumanState::kVertAngleMax);

    s.SetFacing(KQVector3(0.0f, -1.0f, 0.0f));
    s.UpdateFacingAngle();
    // Facing along -y is three quarters of a turn, about 4.712, not -pi / 2: the angle is kept in
    // the positive range.
    EXPECT_NEAR(s.GetFacingAngle(), 1.5f * 3.1415927f, 1e-5f);

    s.SetLookHorizAngle(3.0f);
    s.SetLookVertAngle(0.4f);
    s.UpdateLookDirection();
    EXPECT_TRUE(s.GetLookDirection().IsUnit());
    EXPECT_LT(s.GetLookDirection().z, 0.0f);  // a positive vertical angle looks down
    // Both angles are cleared first, so the 3.0 and 0.4 that come back can have come from the
    // direction vector alone.
    s.SetLookHorizAngle(0.0f);
    s.SetLookVertAngle(0.0f);
    s.UpdateLookAngles();
    EXPECT_NEAR(s.GetLookHorizAngle(), 3.0f, 1e-5f);
    EXPECT_NEAR(s.GetLookVertAngle(), 0.4f, 1e-5f);

    s.SetExtrapolationTime(1.0f);
    s.SetLocation(KQVector3(0.0f, 0.0f, 0.0f));
    s.SetVelocity(KQVector3(2.0f, 0.0f, 0.0f));
    s.SetLookRates(1.0f, 10.0f);
    // The step is 1.5 - 1.0 = 0.5 s from the stored time. Location moves 2 x 0.5 = 1 m, the
    // horizontal angle goes from 3.0 to 3.5, and the vertical one would reach 0.4 + 10 x 0.5 = 5.4
    // and is held at its maximum. The stored time moves along, so the next call doesn't count the
    // same half second twice.
    s.Extrapolate(1.5f);
    EXPECT_FLOAT_EQ(s.GetLocation().x, 1.0f);
    EXPECT_NEAR(s.GetLookHorizAngle(), 3.5f, 1e-5f);
    EXPECT_EQ(s.GetLookVertAngle(), SimHumanState::kVertAngleMax);
    EXPECT_EQ(s.GetExtrapolationTime(), 1.5f);
    s.StopMotion();
    s.Extrapolate(2.0f);
    EXPECT_FLOAT_EQ(s.GetLocation().x, 1.0f);
}

TEST_F(SimHumanStateTest, PostureBytePacksPeekStanceAndBlocked) {
    SimHumanState s;
    s.SetPeekState(3);
    s.SetStance(2);
    s.SetWeaponBlocked(true);
    // Peek state sits in bits 0-1, stance in bits 2-3 and blocked in bit 7: 0x80 + 8 + 3 = 0x8B.
    EXPECT_EQ(s.PackPosture(), 0x80 | (2 << 2) | 3);
    SimHumanState t;
    t.UnpackPosture(0xFF);  // bits 4-6 carry nothing
    EXPECT_EQ(t.GetPeekState(), 3u);
    EXPECT_EQ(t.GetStance(), 3u);
    EXPECT_TRUE(t.IsWeaponBlocked());
}

TEST_F(SimHumanStateTest, StreamFormIs78BytesAndRoundTrips) {
    const SimHumanState s = Busy();
    const std::string bytes = Bytes(s);
    ASSERT_EQ(bytes.size(), SimHumanState::kStreamSize);
    // The action flags follow the twelve floats, little-endian; the posture byte is at 73.
    EXPECT_EQ(static_cast<unsigned char>(bytes[48]), 0x34);
    EXPECT_EQ(static_cast<unsigned char>(bytes[49]), 0x12);
    EXPECT_EQ(static_cast<unsigned char>(bytes[73]), s.PackPosture());

    SimHumanState back;
    std::istringstream in(bytes);
    back.Read(in);
    ASSERT_TRUE(in);
    // Writing the read state again and comparing the bytes covers every streamed field; the checks
    // below look at the vectors and at single values.
    EXPECT_EQ(Bytes(back), bytes);
    // The facing vector has to agree with the streamed angle of 1.0 after the read, so its x is
    // cos 1, about 0.54.
    EXPECT_NEAR(back.GetFacing().x, std::cos(1.0f), 1e-6f);
    EXPECT_TRUE(back.GetLookDirection().IsUnit());
    EXPECT_EQ(back.GetStance(), 2u);
    EXPECT_TRUE(back.IsWoundedAt(17));
}

// Spoils a good record in three ways: one byte short of 78, a float that is no number, and a slot
// out of range.
TEST_F(SimHumanStateTest, StreamReadRefusesShortOrNonFiniteRecords) {
    const std::string good = Bytes(Busy());
    std::string nan = good;
    const float bad = std::numeric_limits<float>::quiet_NaN();
    // The horizontal look angle is the ninth float, so it starts at byte 8 x 4 = 32. These offsets
    // follow the stream layout and must move with it.
    std::memcpy(&nan[32], &bad, 4);  // the horizontal look angle
    std::string slot = good;
    slot[51] = 9;
    for (const std::string& bytes : {good.substr(0, 77), nan, slot}) {
        SimHumanState s;
        const std::string before = Bytes(s);
        std::istringstream in(bytes);
        s.Read(in);
        // A refusal shows in two ways: the stream is left failed for the caller to test, and the
        // state keeps its old bytes, so Read may not store fields before the whole record has
        // passed.
        EXPECT_FALSE(in);
        EXPECT_EQ(Bytes(s), before);
    }
}

TEST_F(SimHumanStateTest, MessageFormCarriesTenPayloadsAndReadsBack) {
    SimHumanState s = Busy();
    s.SetOnlyIfChanged(1);
    KQGameMessage* msg = Update(s);
    EXPECT_EQ(msg->GetMessageID(), kMsgID_UpdateSimHuman);
    // Eleven in all: the object's id at index 0 and the ten of the state after it.
    ASSERT_EQ(msg->GetPayloadCount(), 11u);
    EXPECT_TRUE(msg->GetPayloadBool(1));
    EXPECT_EQ(msg->GetPayloadChar(8), 3);
    EXPECT_EQ(msg->GetPayloadUChar(10), s.PackPosture());

    // An update is read when its stamp is later than the one the state holds, so the clock moves
    // on before the message is stamped.
    Run(100);
    msg->SetTimestamp(clock_->GetCurrentTime());
    SimHumanState r;
    r.ReadFromMessage(msg);
    EXPECT_EQ(r.GetLocation(), s.GetLocation());
    EXPECT_EQ(r.GetVelocity(), s.GetVelocity());
    EXPECT_FLOAT_EQ(r.GetLookHorizAngle(), 2.0f);
    EXPECT_EQ(r.GetActionFlags(), 0x1234);
    EXPECT_EQ(r.GetSelectedItem(), 3);
    EXPECT_EQ(r.GetStance(), 2u);
    EXPECT_EQ(r.GetTimeStamp(), msg->GetTimestamp());

    // Not newer than the stamp: nothing read.
    SimHumanState moved = s;
    moved.SetLocation(KQVector3(9.0f, 9.0f, 9.0f));
    KQGameMessage* stale = Update(moved);
    // An equal stamp counts as not newer. The location of 9, 9, 9 would show at once if the
    // message were read all the same.
    stale->SetTimestamp(msg->GetTimestamp());
    r.ReadFromMessage(stale);
    EXPECT_EQ(r.GetLocation(), s.GetLocation());
    stale->Release();
    msg->Release();
}

TEST_F(SimHumanStateTest, MalformedUpdatesChangeNothing) {
    struct Case {
        const char* name;
        void (*spoil)(SimHumanState&);
    };
    // Each row spoils one field of an otherwise good state, so a refusal can be laid to that
    // field. A null spoil marks the velocity row, whose message is built by PeerUpdate.
    const Case cases[] = {
        {"angle", [](SimHumanState& s) { s.SetLookHorizAngle(std::numeric_limits<float>::infinity()); }},
        {"velocity", nullptr},
        {"fov", [](SimHumanState& s) { s.SetTargetFieldOfView(std::nanf("")); }},
        {"slot", [](SimHumanState& s) { s.SetSelectedItem(6); }},
    };
    for (const Case& c : cases) {
        SimHumanState sent = Busy();
        if (c.spoil) c.spoil(sent);
        // A velocity that is no number comes only from a peer: this console's states send none.
        KQGameMessage* msg = c.spoil ? Update(sent) : PeerUpdate(sent, KQVector3(std::nanf(""), 0.0f, 0.0f));
        // A fresh stamp rules out staleness as the cause, leaving the bad value as the reason for
        // the refusal.
        Run(100);
        msg->SetTimestamp(clock_->GetCurrentTime());
        SimHumanState r;
        const std::string before = Bytes(r);
        EXPECT_FALSE(r.IsValid(msg)) << c.name;
        // Called although IsValid has just said no: ReadFromMessage has to hold back by itself,
        // not rely on its caller having asked.
        r.ReadFromMessage(msg);
        EXPECT_EQ(Bytes(r), before) << c.name;
        msg->Release();
    }
    // Too few payloads.
    KQGameMessage* shortMsg = KQGameMessage::Create(kMsgID_UpdateSimHuman);
    shortMsg->AddPayloadULong(7);
    shortMsg->AddPayload(true);
    SimHumanState r;
    EXPECT_FALSE(r.IsValid(shortMsg));
    shortMsg->Release();
}

TEST_F(SimHumanStateTest, StraightWalkSendsOnlyWhenDueOrFourMetresOff) {
    SimHumanState current;
    current.SetLocation(KQVector3(0.0f, 0.0f, 0.0f));
    current.SetVelocity(KQVector3(3.0f, 0.0f, 0.0f));
    SimHumanState snapshot;
    EXPECT_TRUE(snapshot.UpdateFrom(&current));  // a due broadcast (only-if-changed 0)
    // A refused send leaves the snapshot's location where it was last sent, so the distance adds
    // up over the frames: 13 x 0.3 = 3.9 m stays under four metres, and 4.2 m goes over. The walk
    // keeps exactly to its velocity, so the measure is the distance from the sent location, not
    // from an extrapolated one.
    for (int frame = 1; frame <= 13; ++frame) {  // 3 m/s: 3.9 m after 1.3 s
        Run(100);
        current.SetLocation(KQVector3(0.3f * static_cast<float>(frame), 0.0f, 0.0f));
        EXPECT_FALSE(Sends(snapshot, current)) << frame;
    }
    Run(100);
    current.SetLocation(KQVector3(4.2f, 0.0f, 0.0f));
    EXPECT_TRUE(Sends(snapshot, current));
    EXPECT_EQ(snapshot.GetLocation().x, 4.2f);
}

TEST_F(SimHumanStateTest, StartAndStopForceUpdatesInsideTheLimit) {
    SimHumanState current, snapshot;
    current.SetLocation(KQVector3(0.0f, 0.0f, 0.0f));
    snapshot.UpdateFrom(&current);
    current.SetVelocity(KQVector3(2.0f, 0.0f, 0.0f));
    EXPECT_TRUE(Sends(snapshot, current));
    Run(100);
    current.SetVelocity(KQVector3(0.0f, 0.0f, 0.0f));
    // Going from rest to motion or back skips the rate limit, which is why this stop and the new
    // start below, with no time between them, both go out.
    EXPECT_TRUE(Sends(snapshot, current));  // 0.1 s after the last forced one
    // A velocity change of more than 0.5 m/s is rate-limited.
    current.SetVelocity(KQVector3(1.0f, 0.0f, 0.0f));
    EXPECT_TRUE(Sends(snapshot, current));
    Run(100);
    current.SetVelocity(KQVector3(2.0f, 0.0f, 0.0f));
    // From 1 to 2 m/s is a big enough change, but only 0.1 s has passed since the last send. The
    // snapshot still holds 1 m/s, so the change isn't lost and goes out 0.3 s later.
    EXPECT_FALSE(Sends(snapshot, current));
    Run(300);
    EXPECT_TRUE(Sends(snapshot, current));
}

TEST_F(SimHumanStateTest, LookChangesOfFiveDegreesAreRateLimited) {
    SimHumanState current, snapshot;
    current.SetLocation(KQVector3(0.0f, 0.0f, 0.0f));
    current.SetLookHorizAngle(1.0f);
    snapshot.UpdateFrom(&current);
    // A full second takes the rate limit out of play, so the 4 degrees below are withheld for
    // being too small and not for coming too soon.
    Run(1000);
    current.SetLookHorizAngle(1.0f + 4.0f * kDegree);
    EXPECT_FALSE(Sends(snapshot, current));
    current.SetLookHorizAngle(1.0f + 6.0f * kDegree);
    EXPECT_TRUE(Sends(snapshot, current));
    Run(100);
    current.SetLookVertAngle(6.0f * kDegree);
    EXPECT_FALSE(Sends(snapshot, current));
    Run(300);
    EXPECT_TRUE(Sends(snapshot, current));
}

TEST_F(SimHumanStateTest, DiscreteChangesSendAtOnce) {
    SimHumanState current, snapshot;
    snapshot.UpdateFrom(&current);
    // Makes one discrete change for each index. The changes pile up on the same state, and the
    // clock stands still throughout, so a rate limit on any of them would fail the loop.
    const auto change = [](int i, SimHumanState& s) {
        switch (i) {
            case 0: s.SetSelectedItem(static_cast<std::int8_t>(s.GetSelectedItem() + 1)); break;
            case 1: s.SetActionFlag(SimHumanState::kAction_PeekLeft, !s.IsPeekingLeft()); break;
            case 2: s.SetActionButton(SimHumanState::kButton_UseItem, true); break;
            case 3: s.SetStance(1); break;
            case 4: s.SetWeaponBlocked(true); break;
            default: s.SetTargetFieldOfView(s.GetTargetFieldOfView() * 0.5f); break;
        }
    };
    for (int i = 0; i < 6; ++i) {
        change(i, current);
        EXPECT_TRUE(Sends(snapshot, current)) << i;
        // The second call must answer false: the first has copied the change into the snapshot.
        EXPECT_FALSE(Sends(snapshot, current)) << i;
    }
    // Wounds and facing are never compared.
    current.AddWound(3);
    current.SetFacingAngle(2.0f);
    EXPECT_FALSE(Sends(snapshot, current));
}

TEST_F(SimHumanStateTest, MasterRefusesImplausibleUpdates) {
    BeSystem(0);
    SimHumanState received;
    received.SetLocation(KQVector3(0.0f, 0.0f, 0.0f));
    struct Case {
        KQVector3 to;
        float interval;
        bool accepted;
    };
    // Distance and speed are judged apart. 5 m in 0.1 s is 50 m/s and passes; 20 m in 1 s is just
    // 20 m/s but too far for one update; 7 m in 0.1 s is short enough but 70 m/s. With an interval
    // of 0 there is no speed to work out, so even 1 m is refused.
    const Case cases[] = {
        {KQVector3(5.0f, 0.0f, 0.0f), 0.1f, true},
        {KQVector3(20.0f, 0.0f, 0.0f), 1.0f, false},   // a jump of 20 m
        {KQVector3(7.0f, 0.0f, 0.0f), 0.1f, false},    // 70 m/s along x
        {KQVector3(1.0f, 0.0f, 0.0f), 0.0f, false},    // no interval
    };
    for (const Case& c : cases) {
        SimHumanState sent;
        sent.SetLocation(c.to);
        Run(100);
        KQGameMessage* msg = Update(sent);
        // The check alone is called and the update isn't read, so each row is measured from the
        // same origin.
        EXPECT_EQ(received.IsAcceptableUpdate(msg, c.interval), c.accepted) << c.to.x;
        msg->Release();
    }
    SimHumanState sent;
    sent.SetLocation(KQVector3(1.0f, 0.0f, 0.0f));
    // 1 m in 0.1 s would pass, which leaves the look angle as the reason for the refusal.
    sent.SetLookHorizAngle(std::nanf(""));
    Run(100);
    KQGameMessage* msg = Update(sent);
    EXPECT_FALSE(received.IsAcceptableUpdate(msg, 0.1f));
    msg->Release();
}

}  // namespace

// The update as the network sends it: the compact class carries the sender's payload list,
// and a field of view outside [0, pi] is held to its range here, not cut to eight bits.
TEST(SimHumanStateWire, TheUpdateTravelsCompactWithItsAnglesInRange) {
    VokRegisterCompactClasses();
    for (const float fov : {0.7f, 4.0f, -1.0f}) {
        SimHumanState state = Busy();
        state.SetTargetFieldOfView(fov);
        KQGameMessage* msg = state.BuildUpdateMessage(7);
        VokMsg_UpdateSimHuman adapter;
        ASSERT_TRUE(adapter.CanCarry(msg)) << fov;
        adapter.SetGameMessage(msg);
        std::ostringstream out;
        adapter.WriteBin(out);
        const std::string body = out.str();
        EXPECT_EQ(body.size(), 23u + 2u) << "and the packed id";
        VokMsg_UpdateSimHuman back;
        std::istringstream in(body);
        ASSERT_TRUE(back.ReadBin(in));
        const KQGameMessage* rebuilt = back.GetGameMessage();
        const float expected = std::clamp(fov, 0.0f, 3.14159274f);
        // The tolerance is a little more than one eight-bit step over the range, pi / 255 =
        // 0.0123. The horizontal angle below spans a full turn and gets twice that. A field of
        // view of 4.0 is expected back as pi and -1.0 as 0.
        EXPECT_NEAR(rebuilt->GetPayloadFloat(9), expected, 0.0125f) << fov;
        EXPECT_NEAR(rebuilt->GetPayloadFloat(4), 2.0f, 0.025f);
        EXPECT_NEAR(rebuilt->GetPayloadFloat(5), -0.5f, 0.0125f);
        EXPECT_EQ(rebuilt->GetPayloadUShort(7), 0x1234);
        EXPECT_FALSE(rebuilt->GetPayloadBool(1));
        msg->Release();
    }
}

// A velocity beyond what the 16-bit form holds (a rider carried by his seat) goes as the
// fastest the form holds, without a report; one that is not finite goes as 0.
TEST(SimHumanStateWire, AVelocityBeyondTheFormTravelsAsItsFastest) {
    VokRegisterCompactClasses();
    // The largest signed 16-bit value at 512 steps to the metre per second, about 63.998. So 64.5
    // is already held to it, while 3.0 and -2.5 fall on whole steps.
    constexpr float kMost = 32767.0f / 512.0f;
    const struct {
        KQVector3 velocity;
        KQVector3 sent;
    } cases[] = {
        {KQVector3(3.0f, -2.5f, 0.0f), KQVector3(3.0f, -2.5f, 0.0f)},
        {KQVector3(70.0f, -900.0f, 64.5f), KQVector3(kMost, -kMost, kMost)},
        {KQVector3(std::nanf(""), INFINITY, 1.0f), KQVector3(0.0f, 0.0f, 1.0f)},
    };
    for (const auto& c : cases) {
        // A new recorder for each row, made before the message is built, so that a report raised
        // while building or writing counts against its own row.
        tavrin::test::AssertRecorder asserts;
        SimHumanState state = Busy();
        state.SetVelocity(c.velocity);
        KQGameMessage* msg = state.BuildUpdateMessage(7);
        VokMsg_UpdateSimHuman adapter;
        adapter.SetGameMessage(msg);
        std::ostringstream out;
        adapter.WriteBin(out);
        VokMsg_UpdateSimHuman back;
        std::istringstream in(out.str());
        ASSERT_TRUE(back.ReadBin(in));
        const KQVector3 got = back.GetGameMessage()->GetPayloadFloat3(3);
        EXPECT_NEAR(got.x, c.sent.x, 1.0f / 512.0f) << c.velocity.x;
        EXPECT_NEAR(got.y, c.sent.y, 1.0f / 512.0f) << c.velocity.y;
        EXPECT_NEAR(got.z, c.sent.z, 1.0f / 512.0f) << c.velocity.z;
        // The streamed text is evaluated just when the check fails, and then there is at least one
        // condition, so front() isn't called on an empty list.
        EXPECT_TRUE(asserts.None()) << asserts.Conditions().front();
        msg->Release();
    }
}
