// The mounted gun: set-up from its init message and model, aim limits and turning with the
// barrel's clearance and broadcast steps, who may man it and the messages that hand it
// over, remote copies, and its stream form.
#include <cmath>
#include <sstream>

#include "objects/guns/GunFixture.h"
#include "platform/physics/PhysBody.h"
#include "platform/physics/PhysWorld.h"

namespace objects_test {
namespace {

constexpr float kPi = 3.1415927f;

TEST_F(GunTest, InitializesFromItsMessageAndModel) {
    TestGun gun;
    Place(gun, 0, KQVector3(2.0f, 3.0f, 0.0f), KQVector3(0.0f, -1.0f, 0.0f));
    EXPECT_EQ(gun.GetGunData(), &data_.mOrdinary);
    EXPECT_EQ(gun.GetFirearm().GetMagazineCount(), 100);
    EXPECT_FALSE(gun.IsAAGun());
    EXPECT_FALSE(gun.IsAttached());
    // Headings run from +x towards +y within a full turn, so -y is 270 degrees, not -90.
    EXPECT_NEAR(gun.GetBaseHeading(), 1.5f * kPi, 1e-4f);
    EXPECT_EQ(gun.Get2DCollisionType(), kBoxCollisionType) << "from the model's collision2d= property";
    EXPECT_EQ(gun.GetCollisionType(), kPolygonCollisionType);
    // The muzzle helper 1 m along the barrel of the node 0.5 m up, turned to face -y.
    const KQVector3 muzzle = gun.GetMuzzlePosition(0);
    EXPECT_NEAR(muzzle.x, 2.0f, 1e-4f);
    EXPECT_NEAR(muzzle.y, 2.0f, 1e-4f);
    EXPECT_NEAR(muzzle.z, 0.5f, 1e-4f);
    // The gunner stands the seat's 1.2 m behind it; no floor here, so 2.0 m up.
    const KQVector3 seat = gun.GetManningPoint();
    // Facing -y, behind is +y: 3.0 + 1.2 = 4.2.
    EXPECT_NEAR(seat.y, 4.2f, 1e-4f);
    EXPECT_NEAR(seat.z, 2.0f, 1e-4f);
    // A keyframed box of the model's size, standing on the location, that is the gun's.
    plat::phys::RigidBody* body = gun.GetBody();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetMotionType(), plat::phys::kMotion_Keyframed);
    EXPECT_EQ(body->GetFilterWord(), 0x403u);
    // The cast picks the gun's body-owner base, whose address may differ from that of the gun
    // object under multiple inheritance.
    EXPECT_EQ(body->GetOwner(), static_cast<ISimBodyOwner*>(&gun));
    EXPECT_TRUE(body->IsInWorld());
    float p[3];
    body->GetPosition(p);
    // The model's box reaches from 0 to 1 m in height, so a body standing on the ground has its
    // centre at 0.5.
    EXPECT_NEAR(p[2], 0.5f, 1e-4f);
}

TEST_F(GunTest, MissingPartsOfTheModelAndDataAreReported) {
    // Capturing starts before the gun is placed, since the reports come while it initializes.
    tavrin::test::ChannelCapture artists(2);
    TestGun plain;
    // Leaves out the three helper points and, in the file text, the collision2d line. The gun
    // still initializes: each missing point is reported and the 2D collision type stays invalid.
    plain.mMuzzle = plain.mCamera = plain.mSeat = false;
    plain.mFileText = "gun.pob";
    Place(plain, 1, KQVector3(0.0f, 0.0f, 0.0f), KQVector3(1.0f, 0.0f, 0.0f));
    EXPECT_TRUE(plain.IsAAGun());
    EXPECT_TRUE(plain.IsAttached()) << "the AI's mounted gun is the anti-aircraft one";
    EXPECT_EQ(plain.Get2DCollisionType(), kInvalidCollisionType);
    EXPECT_NEAR(plain.GetManningPoint().x, -0.95f, 1e-4f) << "the default seat distance";
    EXPECT_NE(artists.Text().find("has no muzzle flash helper point."), std::string::npos);
    EXPECT_NE(artists.Text().find("has no camera offset helper point."), std::string::npos);
    EXPECT_NE(artists.Text().find("has no seat helper point."), std::string::npos);

    TestGun headless;
    // A model without the "<gun>" node is not usable at all: the gun ends up with neither actor
    // nor body, and the message goes to the general log.
    headless.mGunNode = false;
    Place(headless, 0, KQVector3(0.0f, 0.0f, 0.0f), KQVector3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(headless.GetActor(), nullptr);
    EXPECT_EQ(headless.GetBody(), nullptr);
    EXPECT_NE(log_.Text().find("SimGun: Couldn't find gun node gun.pob"), std::string::npos);

    TestGun unknown;
    // The table holds indices 0 and 1 only. Without gun data the model is never asked for, so the
    // load count stays 0.
    Place(unknown, 9, KQVector3(0.0f, 0.0f, 0.0f), KQVector3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(unknown.GetGunData(), nullptr);
    EXPECT_EQ(unknown.mLoads, 0);
}

// Headings relative to the base direction (x), and the angle each kind of gun takes.
TEST_F(GunTest, TurningKeepsTheAimLimitsAndWraps) {
    struct Case {
        std::uint16_t gun;
        float heading, horiz;
    };
    const Case cases[] = {
        {0, 0.5f * kPi, 1.0471976f},   // an ordinary gun stops at 60 degrees
        {1, 0.5f * kPi, 0.5f * kPi},   // an anti-aircraft gun follows
        {1, 3.5f, 3.5f - 2.0f * kPi},  // past pi it wraps to the negative side
        {1, 3.5f + 4.0f * kPi, 3.5f - 2.0f * kPi},
        {0, -0.3f, -0.3f},
    };
    for (const Case& c : cases) {
        // A fresh gun for each case, so no case starts from the angle the last one left.
        TestGun gun;
        Place(gun, c.gun, KQVector3(0.0f, 0.0f, 0.0f), KQVector3(1.0f, 0.0f, 0.0f));
        // 3.5 is past pi and becomes 3.5 - 6.2831853 = -2.7831853. The case with 4 pi added must
        // give the same angle, so the wrap has to remove more than one whole turn.
        gun.SetHorizontalAngle(c.heading);
        EXPECT_NEAR(gun.GetCurrentState().mGunHorizAngle, c.horiz, 1e-4f) << c.gun << " " << c.heading;
        // 1.2 is within the anti-aircraft gun's 80 degrees (1.3962634) but over the ordinary gun's
        // 45 (0.7853982). The -2.0 below is beyond both, so each kind stops at its own lower
        // limit.
        gun.SetVerticalAngle(1.2f);
        EXPECT_NEAR(gun.GetCurrentState().mGunVertAngle, c.gun == 1 ? 1.2f : 0.7853982f, 1e-4f);
        gun.SetVerticalAngle(-2.0f);
        EXPECT_NEAR(gun.GetCurrentState().mGunVertAngle, c.gun == 1 ? -1.3962634f : -0.7853982f, 1e-4f);
    }
}

TEST_F(GunTest, ABarrelThatWouldEnterAWallKeepsItsAngle) {
    // Facing +y 0.5 m from the wall at x = 10: turning towards +x puts the muzzle past it.
    TestGun gun;
    Place(gun, 0, KQVector3(9.5f, 0.0f, 0.0f), KQVector3(0.0f, 1.0f, 0.0f));
    // The setter takes a world heading; the state keeps it relative to the base heading, here
    // pi/2. Turning 0.8 towards +x would put the muzzle at 9.5 + sin(0.8) = 10.22, past the wall,
    // so the whole turn is refused rather than shortened.
    gun.SetHorizontalAngle(0.5f * kPi - 0.8f);
    EXPECT_FLOAT_EQ(gun.GetCurrentState().mGunHorizAngle, 0.0f);
    // Looks at the latest ray cast, so it has to come before the next turn casts its own.
    EXPECT_EQ(scene_.mMasks.back(), SimGun::kClearanceRayFilter);
    // The same amount the other way puts the muzzle at about 8.78, clear of the wall.
    gun.SetHorizontalAngle(0.5f * kPi + 0.8f);
    EXPECT_NEAR(gun.GetCurrentState().mGunHorizAngle, 0.8f, 1e-4f);
    EXPECT_NEAR(gun.GetMuzzleDirection().x, -std::sin(0.8f), 1e-4f);
}

TEST_F(GunTest, EachNewBroadcastStepIsBroadcastOnce) {
    TestGun gun;
    Place(gun, 0, KQVector3(0.0f, 0.0f, 0.0f), KQVector3(1.0f, 0.0f, 0.0f));
    // Settles the broadcast for the present angle. The clock stands still for the rest of the
    // test, so whatever falls due afterwards does so because of a step and not of time.
    gun.ScheduleNextBroadcast();
    gun.SetHorizontalAngle(-0.2f);
    // A step is 7.5 degrees, about 0.1309: -0.2 / 0.1309 = -1.53. The step is kept in an unsigned
    // byte, where -1 reads 0xFF.
    EXPECT_EQ(gun.GetLastHorizStep(), 0xFF) << "-1.53 steps truncate to -1";
    EXPECT_TRUE(gun.IsBroadcastDue(Now()));
    gun.ScheduleNextBroadcast();
    // -0.25 / 0.1309 = -1.91, which still truncates to -1.
    gun.SetHorizontalAngle(-0.25f);
    EXPECT_FALSE(gun.IsBroadcastDue(Now())) << "the same step";
    // Truncation goes towards zero, so step 0 covers both sides of the rest direction and is twice
    // as wide as the others.
    gun.SetHorizontalAngle(0.1f);
    EXPECT_TRUE(gun.IsBroadcastDue(Now())) << "0.76 steps truncate to 0";
}

TEST_F(GunTest, OnlyASoldierCloseBehindTheGunCanManIt) {
    TestGun gun;
    Place(gun, 0, KQVector3(0.0f, 0.0f, 0.0f), KQVector3(1.0f, 0.0f, 0.0f));
    struct Case {
        KQVector3 at;
        bool can;
    };
    // Distance and bearing are tested apart. The last two places are both 1.5 m away, at 40 and 52
    // degrees off the line straight behind, either side of the 45 degree limit.
    const Case cases[] = {
        {KQVector3(1.5f, 0.0f, 0.0f), false},                                  // in front
        {KQVector3(-2.1f, 0.0f, 0.0f), false},                                 // too far behind
        {KQVector3(-1.5f * std::cos(0.7f), 1.5f * std::sin(0.7f), 0.0f), true},  // behind within 45 degrees
        {KQVector3(-1.5f * std::cos(0.9f), 1.5f * std::sin(0.9f), 0.0f), false},
    };
    for (const Case& c : cases) {
        soldier_.SetPosition(c.at);
        EXPECT_EQ(gun.CanBeMannedBy(soldier_), c.can) << c.at.x << " " << c.at.y;
    }
    // The target at (10, 5) is about 27 degrees off the barrel's rest direction, within the 60 an
    // ordinary gun turns; the one at (0, 10) is 90 degrees off.
    EXPECT_TRUE(gun.CanAimAt(KQVector3(10.0f, 5.0f, 0.0f)));
    EXPECT_FALSE(gun.CanAimAt(KQVector3(0.0f, 0.0f, 0.0f))) << "its own position";
    EXPECT_FALSE(gun.CanAimAt(KQVector3(0.0f, 10.0f, 0.0f)));
    TestGun aa;
    Place(aa, 1, KQVector3(0.0f, 0.0f, 0.0f), KQVector3(1.0f, 0.0f, 0.0f));
    // The anti-aircraft gun accepts even the point an ordinary gun refuses for giving no
    // direction.
    EXPECT_TRUE(aa.CanAimAt(KQVector3(0.0f, 0.0f, 0.0f)));
}

TEST_F(GunTest, TheMasterHandsTheGunToOneLiveSoldierWithinReach) {
    sent_.Listen({kMsgID_ManStationaryGun, kMsgID_ActivateUpdates});
    TestGun gun;
    Place(gun, 0, KQVector3(0.0f, 0.0f, 0.0f), KQVector3(1.0f, 0.0f, 0.0f));
    // Turned away from rest, so that the return to 0 on manning can be seen.
    gun.SetHorizontalAngle(0.5f);
    // Sends the request through the handler table, as the gun gets it from the bus: the gun's id
    // first, then the soldier's, with the sender set apart from the payload.
    const auto manipulated = [&](std::uint32_t soldier, KQSystemIDValue sender) {
        bus_test::MessageRef msg(kMsgID_ControllerManipulated);
        msg->AddPayload(static_cast<unsigned int>(kGunID));
        msg->AddPayload(static_cast<unsigned int>(soldier));
        msg->SetSender(sender);
        objects_.Deliver(msg.get(), kGunID);
    };
    soldier_.SetPosition(KQVector3(-3.0f, 0.0f, 0.0f));
    manipulated(kSoldierID, 0);
    EXPECT_EQ(gun.GetGunnerID(), -1) << "out of reach";
    // Within reach from here on, so each later refusal has one cause only.
    soldier_.SetPosition(KQVector3(-1.5f, 0.0f, 0.0f));
    manipulated(99, 0);
    EXPECT_EQ(gun.GetGunnerID(), -1) << "no such soldier";
    soldier_.mDead = true;
    manipulated(kSoldierID, 0);
    EXPECT_EQ(gun.GetGunnerID(), -1) << "a dead soldier";
    soldier_.mDead = false;

    // Accepting the request records the soldier's id, turns the barrel back and sends one message
    // naming soldier and gun.
    manipulated(kSoldierID, 0);
    EXPECT_EQ(gun.GetGunnerID(), static_cast<std::int32_t>(kSoldierID));
    EXPECT_TRUE(gun.IsDead()) << "out of action for anyone else";
    EXPECT_FLOAT_EQ(gun.GetCurrentState().mGunHorizAngle, 0.0f) << "back to its rest direction";
    ASSERT_EQ(sent_.Count(kMsgID_ManStationaryGun), 1u);
    EXPECT_EQ(sent_.Last(kMsgID_ManStationaryGun)->GetPayloadUInt(0), kSoldierID);
    EXPECT_EQ(sent_.Last(kMsgID_ManStationaryGun)->GetPayloadUInt(1), kGunID);
    manipulated(kSoldierID, 0);
    EXPECT_EQ(sent_.Count(kMsgID_ManStationaryGun), 1u) << "a manned gun ignores a second one";

    // Team 3 and owner 2 differ from what the gun has, so the checks show that SetGunner takes
    // both from the soldier.
    soldier_.SetTeam(3);
    soldier_.SetOwner(2);
    gun.SetGunner(&soldier_);
    EXPECT_EQ(gun.GetGunner(), &soldier_);
    EXPECT_EQ(gun.GetTeam(), 3);
    EXPECT_EQ(gun.GetOwner(), 2);
    EXPECT_EQ(sent_.Count(kMsgID_ActivateUpdates), 1u);
    // The soldier's side of the gun sees the same gunner.
    const ISimGun* side = gun.GetSimGunInterface();
    EXPECT_EQ(side->GetGunner(), &soldier_);
    // Clearing undoes all three: no gunner, no team, and the owner goes back to system 0.
    gun.ClearGunner();
    EXPECT_EQ(gun.GetGunnerID(), -1);
    EXPECT_EQ(gun.GetTeam(), -1);
    EXPECT_EQ(gun.GetOwner(), 0) << "back to the simulation's master";
}

TEST_F(GunTest, ManningFromAnotherSystemThanTheMasterIsRefused) {
    // This console is now system 1, while system 0 stays the master.
    BeSystem(1);
    TestGun gun;
    Place(gun, 0, KQVector3(0.0f, 0.0f, 0.0f), KQVector3(1.0f, 0.0f, 0.0f));
    // In reach and alive, so the sender, system 2, is the only ground for refusing him.
    soldier_.SetPosition(KQVector3(-1.5f, 0.0f, 0.0f));
    bus_test::MessageRef msg(kMsgID_ControllerManipulated);
    msg->AddPayload(static_cast<unsigned int>(kGunID));
    msg->AddPayload(static_cast<unsigned int>(kSoldierID));
    msg->SetSender(2);
    msg->SetIncoming();
    objects_.Deliver(msg.get(), kGunID);
    EXPECT_EQ(gun.GetGunnerID(), -1);
    EXPECT_NE(log_.Text().find("dropped"), std::string::npos);
    bus_test::MessageRef state(kMsgID_ChangeGunOperatingState);
    state->AddPayload(static_cast<unsigned int>(kGunID));
    state->AddPayload(static_cast<unsigned char>(SimGun::kGunOverheated));
    state->SetSender(2);
    state->SetIncoming();
    objects_.Deliver(state.get(), kGunID);
    EXPECT_EQ(gun.GetOperatingState(), SimGun::kGunNormal);
    // From the master, the change takes.
    state->SetSender(0);
    // The same message again with only its sender changed, which shows that the sender alone
    // decided.
    objects_.Deliver(state.get(), kGunID);
    EXPECT_EQ(gun.GetOperatingState(), SimGun::kGunOverheated);
}

TEST_F(GunTest, ARemoteCopyFollowsItsOwnersUpdates) {
    BeSystem(1);
    TestGun gun;
    Place(gun, 1, KQVector3(0.0f, 0.0f, 0.0f), KQVector3(1.0f, 0.0f, 0.0f));
    // Owned by system 2 while this console is system 1, which makes the gun here a copy that
    // follows messages.
    gun.SetOwner(2);
    Run(2000);
    const auto update = [&](float horiz, KQSystemIDValue sender) {
        bus_test::MessageRef msg(kMsgID_UpdateSimGun);
        msg->AddPayload(static_cast<unsigned int>(kGunID));
        msg->AddPayload(horiz);
        msg->AddPayload(0.1f);
        msg->SetSender(sender);
        msg->SetIncoming();
        objects_.Deliver(msg.get(), kGunID);
    };
    // Sender 1 is neither the owner, 2, nor the master, 0.
    update(0.5f, 1);
    EXPECT_FLOAT_EQ(gun.GetRemoteState().mGunHorizAngle, 0.0f) << "only its owner or the master";
    update(0.5f, 2);
    EXPECT_FLOAT_EQ(gun.GetRemoteState().mGunHorizAngle, 0.5f);
    // The first arrival fills the 16 times 0.05 s apart, then takes the newest place.
    EXPECT_NEAR(gun.GetUpdateInterval(), 0.7f / 15.0f, 1e-5f);
    // The speed is what covers the 0.5 still to turn in one such interval, about 10.7 radians per
    // second.
    EXPECT_NEAR(gun.GetCurrentState().mHorizSpeed, 0.5f * 15.0f / 0.7f, 1e-2f);
    // Past the expected next update the angles snap to the last received.
    Frame(100);
    // 100 ms is more than twice the expected interval. Extrapolating at the old speed would carry
    // the angle to about 1.07, so the snap also has to clear the speed.
    gun.Update();
    EXPECT_FLOAT_EQ(gun.GetCurrentState().mGunHorizAngle, 0.5f);
    EXPECT_FLOAT_EQ(gun.GetCurrentState().mGunVertAngle, 0.1f);
    EXPECT_FLOAT_EQ(gun.GetCurrentState().mHorizSpeed, 0.0f);
}

TEST_F(GunTest, TheStreamFormRoundTripsAndRefusesWhatIsCut) {
    TestGun gun;
    Place(gun, 1, KQVector3(4.0f, 5.0f, 1.0f), KQVector3(0.0f, 1.0f, 0.0f));
    // The base direction is +y, heading pi/2, so the state holds only the 0.3 beyond it.
    gun.SetHorizontalAngle(0.5f * kPi + 0.3f);
    bus_test::MessageRef hot(kMsgID_ChangeGunOperatingState);
    hot->AddPayload(static_cast<unsigned int>(kGunID));
    hot->AddPayload(static_cast<unsigned char>(SimGun::kGunOverheated));
    gun.HandleMessage(hot.get());
    // Taken before the clock moves on. The second that passes before reading would show up if the
    // copy stamped its own time.
    const float overheat = gun.GetOverheatTime();
    std::stringstream stream;
    gun.Write(stream);
    const std::string bytes = stream.str();

    Run(1000);
    // Never placed or given an init message: id, gun data, heading and position all have to come
    // from the stream.
    TestGun copy;
    std::istringstream in(bytes);
    copy.Read(in);
    ASSERT_TRUE(in) << log_.Text();
    EXPECT_EQ(copy.GetGameObjectID(), kGunID);
    EXPECT_EQ(copy.GetGunData(), &data_.mAA);
    EXPECT_EQ(copy.GetOperatingState(), SimGun::kGunOverheated);
    EXPECT_FLOAT_EQ(copy.GetOverheatTime(), overheat) << "not the time it was read";
    EXPECT_NEAR(copy.GetCurrentState().mGunHorizAngle, 0.3f, 1e-5f);
    // The last received state gets the angle as well as the current one, so the two agree from the
    // start.
    EXPECT_NEAR(copy.GetRemoteState().mGunHorizAngle, 0.3f, 1e-5f);
    EXPECT_NEAR(copy.GetBaseHeading(), 0.5f * kPi, 1e-4f);
    EXPECT_NEAR(copy.GetWorldPosition().y, 5.0f, 1e-4f);
    EXPECT_EQ(copy.GetFirearm().GetMagazineCount(), 100);

    // Every shorter form fails and leaves the gun unread.
    for (std::size_t cut : {bytes.size() - 1, bytes.size() / 2, std::size_t{20}}) {
        TestGun partial;
        std::istringstream part(bytes.substr(0, cut));
        partial.Read(part);
        EXPECT_FALSE(part) << cut;
        EXPECT_EQ(partial.GetGunData(), nullptr) << cut;
        // Even one byte short, no model has been loaded: the gun reads the whole form before it
        // builds anything from it, so a failed read leaves nothing half made.
        EXPECT_EQ(partial.mLoads, 0) << cut;
    }
}

}  // namespace
}  // namespace objects_test
