// Helicopters and jets on the vehicles' test world: the rotor strobe table, spinning down and
// up with the blurred and still models, the velocity commands, landing, a paused clock, the
// stream forms with what they refuse, the jet's flight and altitude, and the damage of both:
// gunshots under and over the armour, the helicopter's four-second burn and its restart, the
// passengers a destroying blast reaches, explosions by kind, and what is ignored.
#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "data/equipment/ExplosionData.h"
#include "data/equipment/GunFile.h"
#include "objects/items/Firearm.h"
#include "objects/items/ThrownItem.h"
#include "objects/vehicles/GroundVehicleFixture.h"
#include "objects/vehicles/RecordedVehicleEffects.h"
#include "objects/vehicles/SimHelicopter.h"
#include "objects/vehicles/SimJet.h"
#include "simulation/SimulationFixture.h"
#include "support/AssertRecorder.h"

namespace objects_test {
namespace {

// One Update counts as a sixtieth of a second, so frame counts below read as times: 120 frames are
// 2 s, 300 are 5 s. The physics step in the record test uses the same length, which keeps the
// vehicles and their bodies in step.
constexpr float kFrame = 1.0f / 60.0f;

// A model node of a box of that half size.
KQNode* BoxNode(const char* name, const KQVector3& at, const KQVector3& half) {
    // The sphere reaches the corners of the box, so its radius is the length of the half size. The
    // rotor radii checked further down rest on this: (4, 0.2, 0.05) has a length of about 4.005,
    // and half of that is the top rotor's expected radius.
    auto* model = new tavrin::test::FakeRenderModel(name, KQBoundingSphere(KQVector3(0, 0, 0), half.Length()));
    model->box = KQBoundbox(half * -1.0f, half);
    auto* node = new GunModelNode(model, name);
    node->SetName(KQString(name));
    node->GetLocalTransform().SetTranslation(at);
    return node;
}

// The model both kinds load: "<body>" with a seat, the four blade nodes on it.
KQNode* AirModel() {
    auto* rootModel = new tavrin::test::FakeRenderModel("air");
    auto* root = new GunModelNode(rootModel, "air.pob");
    auto* bodyModel = new tavrin::test::FakeRenderModel("body");
    bodyModel->box = KQBoundbox(KQVector3(-3.0f, -1.0f, 0.0f), KQVector3(3.0f, 1.0f, 2.0f));
    bodyModel->AddPoint("seat_passenger", KQVector3(0.5f, 0.0f, 1.0f));
    auto* body = new GunModelNode(bodyModel, "body");
    body->SetName(KQString("<body>"));
    // The blurred and the still model of a rotor stand at the same place, so swapping them moves
    // nothing. The rear pair sits 0.3 off the centre line, which lets the rotor test tell a
    // correct quarter turn from a wrong one.
    for (const char* name : {"blade_top", "blade_top_real"})
        body->AddChild(BoxNode(name, KQVector3(0.0f, 0.0f, 2.2f), KQVector3(4.0f, 0.2f, 0.05f)));
    for (const char* name : {"blade_back", "blade_back_real"})
        body->AddChild(BoxNode(name, KQVector3(-5.0f, 0.3f, 1.5f), KQVector3(0.8f, 0.05f, 0.2f)));
    root->AddChild(body);
    return root;
}

// A helicopter whose clock the test sets.
class TestHelicopter : public SimHelicopter {
public:
    // Update takes its time step from here through FrameTime, so no test waits on a real clock.
    // Setting it to 0 stands for a paused game.
    float mFrameTime = kFrame;
    using SimVehicle::mInventory;
    // Puts a rider straight into the seat without any boarding. It fills the last entry of mSeats
    // and so relies on AddSeat having just appended one; the name has to match the point that
    // AirModel gives its body.
    void Seat(std::uint32_t rider) {
        AddSeat(1, KQString("seat_passenger"));
        mSeats[mSeats.Size() - 1].mOccupied = true;
        mSeats[mSeats.Size() - 1].mRiderID = rider;
    }

protected:
    KQNode* LoadModel(const KQString&) override { return AirModel(); }
    float FrameTime() const override { return mFrameTime; }
};

// A jet with the test's own frame time and a switch for the ground. With mGround false, FindGround
// fails before the real search runs and leaves the caller's height untouched, as it would over a
// hole in the world.
class TestJet : public SimJet {
public:
    float mFrameTime = kFrame;
    bool mGround = true;
    using SimVehicle::mInventory;

protected:
    KQNode* LoadModel(const KQString&) override { return AirModel(); }
    float FrameTime() const override { return mFrameTime; }
    bool FindGround(const KQVector3& point, float& height) const override {
        return mGround && SimJet::FindGround(point, height);
    }
};

// The vehicle files (type 5 the helicopter, 6 the jet: armour 300, damage limit 1000 over
// the 20 they start with), a gun whose energy the test sets, and two blasts by kind.
class AirData : public GroundVehicleData {
public:
    // Sets the two numbers the damage tests count with. A shot adds what its energy has above the
    // armour: 1500 gives 20 + (1500 - 300) = 1220, past the limit of 1000, while 250 stays under
    // the armour and adds nothing.
    AirData() {
        for (int type : {5, 6}) {
            mFiles[type]->SetMinKillEnergyToDamage(300.0f);
            mFiles[type]->SetKillEnergyForDeath(1000.0f);
        }
        mGun.SetMaxRange(1000.0f);
        mGuns.Add(&mGun, "mg.gun");
    }
    // Answers for the guns alone and hands the other tables to the base class, which holds the
    // vehicle files changed in the constructor.
    const IVokDataTable* GetTable(VokTable table) const override {
        return table == VokTable::Guns ? &mGuns : GroundVehicleData::GetTable(table);
    }
    // The table is given this object's address, so the tests can change energy or magazine size
    // after the gun was added. It is declared before mGuns and is therefore destroyed after it.
    GunFile mGun;
    tavrin::test::FakeDataTable<GunFile> mGuns;
};

// A passenger whose bone 10 stands where the test puts it.
class Passenger : public simulation_test::TestController {
public:
    Passenger() : TestController("passenger") {
        mHuman = true;
        mLocations = {KQVector3(0, 0, 1)};
    }
    // Gives the same place for whichever bone is asked, so a test sets the passenger's distance
    // from a blast with one vector.
    KQVector3 GetBonePosition(std::uint32_t) const override { return mBone; }
    KQVector3 mBone{0.0f, 0.0f, 0.0f};
};

// Adds to the ground vehicles' world a shooter, a passenger, a recorder of damage messages and an
// object manager that finds them by id. The vehicles themselves are locals of each test and are
// placed with PlaceAir.
class AirVehicleTest : public GroundVehicleTest {
protected:
    static constexpr std::uint32_t kShooterID = 80;
    static constexpr std::uint32_t kPassengerID = 81;

    void SetUp() override {
        GroundVehicleTest::SetUp();
        // Set hands back the manager that was in place. It is kept so that TearDown can put it
        // back before the base class tears down its own part, undoing the steps here in reverse
        // order.
        previousObjects_ = IVokObjectMgr::Set(&objects_);
        BeSystem(0);
        sent_.Listen({kMsgID_VehicleDamaged});
        shooter_.mHuman = true;
        shooter_.SetGameObjectID(kShooterID);
        shooter_.SetTeam(2);
        objects_.mObjects[kShooterID] = &shooter_;
        passenger_.SetGameObjectID(kPassengerID);
        objects_.mObjects[kPassengerID] = &passenger_;
    }
    void TearDown() override {
        sent_.Stop();
        IVokObjectMgr::Set(previousObjects_);
        GroundVehicleTest::TearDown();
    }
    template <typename Air>
    void PlaceAir(Air& vehicle, int type, const KQVector3& at) {
        vehicle.SetGameObjectID(kVehicleID);
        vehicle.SetOwner(0);
        bus_test::MessageRef init(kMsgID_InitSimVehicle);
        init->AddPayload("Air 1");
        init->AddPayload(("type" + std::to_string(type) + ".vcl").c_str());
        init->AddPayload(at);
        init->AddPayload(0u);
        init->AddPayload(1u);
        init->AddPayload(1u);
        init->AddPayload(0.0f);
        vehicle.Initialize(init.get());
        // Vehicles share the one id, so the one placed last is the one found under it. A test that
        // places a second vehicle takes the entry away from the first.
        objects_.mObjects[kVehicleID] = &vehicle;
    }
    void Frames(SimVehicle& vehicle, int frames) {
        for (int i = 0; i < frames; ++i) vehicle.Update();
    }
    void Shoot(SimVehicle& vehicle, float energy) {
        // The gun's first coefficient is the energy that arrives: at a range of 10 and a scale of
        // 1 nothing is lost, and a shot of 250 is logged as 250.
        airData_.mGun.SetKillCoefficient(0, energy);
        GunshotHit hit;
        hit.mShooter = &shooter_;
        hit.mRange = 10.0f;
        hit.mPoint = KQVector3(1.0f, 0.0f, 1.0f);
        hit.mNormal = KQVector3(-1.0f, 0.0f, 0.0f);
        float scale = 1.0f;
        vehicle.ApplyGunshot(hit, scale);
    }
    // A blast of that kind at the point; fatal when direct.
    void Blast(SimVehicle& vehicle, std::int32_t kind, bool direct, const KQVector3& at = KQVector3(0, 0, 1)) {
        ExplosionData explosion;
        explosion.SetVisualType(kind);
        vehicle.ApplyExplosion(nullptr, &explosion, 0, direct, false, true, true, nullptr, 1.0f, at,
                               KQVector3(1, 0, 0), true);
    }
    // Collects the flag word, the third payload, of each damage message in the order sent. In
    // these tests 2 comes with a gunshot, 4 with a blast, 8 with a direct one, and 1 is added when
    // the vehicle is destroyed, so a fatal shot reads 3 and a fatal direct blast 13.
    std::vector<std::uint16_t> DamageFlags() const {
        std::vector<std::uint16_t> flags;
        for (const KQGameMessage* msg : sent_.All())
            if (msg->GetMessageID() == kMsgID_VehicleDamaged) flags.push_back(msg->GetPayloadUShort(2));
        return flags;
    }

    AirData airData_;
    FindingObjects objects_;
    simulation_test::MessageRecorder sent_;
    simulation_test::TestController shooter_{"shooter"};
    Passenger passenger_;
    RecordedVehicleEffects effects_;

private:
    IVokObjectMgr* previousObjects_ = nullptr;
};

TEST_F(AirVehicleTest, TheStrobeTableSteadiesThenSlowsAndTurnsBackwards) {
    // The samples cover both flat ends and two steps between them. The factor has changed sign by
    // step 27, where the blades seem to turn backwards, and an index past the table must give the
    // last entry instead of reading beyond it.
    for (std::uint32_t i = 0; i <= 11; ++i) EXPECT_FLOAT_EQ(SimHelicopter::StrobeFactor(i), 0.8f) << i;
    EXPECT_FLOAT_EQ(SimHelicopter::StrobeFactor(12), 0.85f);
    EXPECT_FLOAT_EQ(SimHelicopter::StrobeFactor(27), -0.05f);
    for (std::uint32_t i = 33; i <= 52; ++i) EXPECT_FLOAT_EQ(SimHelicopter::StrobeFactor(i), -0.185f) << i;
    EXPECT_FLOAT_EQ(SimHelicopter::StrobeFactor(99), -0.185f) << "past the end holds the last";
}

TEST_F(AirVehicleTest, ARotorSpinsDownOverFiveSecondsAndUpOverTwoWithItsModels) {
    TestHelicopter heli;
    PlaceAir(heli, 5, KQVector3(0, 0, 0));
    ASSERT_TRUE(heli.GetBody());
    // 260 frames are a little over 4.3 s, well past the 2 s of spinning up. The strobe step has
    // then run to its end as well, so both are checked at rest.
    Frames(heli, 260);
    ASSERT_NEAR(heli.GetRotorSpeed(), 1.0f, 1e-5f) << "on from the start, at full speed after 2 s";
    ASSERT_TRUE(heli.AreBladesBlurred());
    EXPECT_EQ(heli.GetStrobeStep(), 52) << "held at the last step";

    heli.SetBladesOn(false);
    for (int frame = 0; frame < 300; ++frame) {
        heli.Update();
        // The rate after an Update is the one for the time before that frame: the first Update
        // still shows full speed, and frame 150, at 2.5 s, shows half of it.
        const float t = static_cast<float>(frame) * kFrame;
        EXPECT_NEAR(heli.GetRotorRate(), SimHelicopter::kMaxRotorRate * (5.0f - t) / 5.0f, 1e-3f) << frame;
    }
    // The loop ends at frame 299, or 4.98 s, with a little speed left. The first of these two
    // updates reaches 5 s, and the second leaves room for rounding in the summed time.
    heli.Update();
    heli.Update();
    EXPECT_FLOAT_EQ(heli.GetRotorRate(), 0.0f);
    EXPECT_FALSE(heli.AreBladesBlurred());
    // A set state flag hides a node, so false here means the still model is visible and true means
    // the blurred one is not.
    EXPECT_FALSE(heli.GetTopPropellor().mRealNode->GetStateFlag()) << "the still model shows";
    EXPECT_TRUE(heli.GetTopPropellor().mBlurryNode->GetStateFlag());
    const float still = heli.GetTopPropellor().mAngle;
    heli.Update();
    EXPECT_EQ(heli.GetTopPropellor().mAngle, still) << "stopped";

    heli.SetBladesOn(true);
    int blurredAt = -1;
    for (int frame = 0; frame < 130; ++frame) {
        const float rear = heli.GetRearPropellor().mAngle;
        heli.Update();
        EXPECT_NEAR(heli.GetRotorRate(), SimHelicopter::kMaxRotorRate * std::fmin(frame * kFrame / 2.0f, 1.0f), 1e-3f)
            << frame;
        // In frame 0 the rate is still zero, so the turn is measured from the next frame on. The
        // rear rotor's turn does not follow the main rate: it is a full turn a second even while
        // that rate is climbing.
        if (frame > 0) {
            // Adding a full turn before the remainder covers the frame in which the angle wraps.
            // From 6.25 the next angle is about 0.0715; the difference of -6.1785 becomes 0.1047,
            // which is a sixtieth of a turn.
            const float turned = std::fmod(heli.GetRearPropellor().mAngle - rear + 6.2831853f, 6.2831853f);
            EXPECT_NEAR(turned, 6.2831853f * kFrame, 1e-4f) << "one turn a second, frame " << frame;
        }
        if (heli.AreBladesBlurred() && blurredAt < 0) blurredAt = frame;
    }
    ASSERT_GE(blurredAt, 0);
    // Spinning up takes 2 s, so one frame changes the rate by half of kMaxRotorRate * kFrame. The
    // tolerance thus allows the switch to the blurred model to be two frames away from the exact
    // rate.
    EXPECT_NEAR(SimHelicopter::kMaxRotorRate * blurredAt * kFrame / 2.0f, SimHelicopter::kBlurRate,
                SimHelicopter::kMaxRotorRate * kFrame);
    EXPECT_TRUE(heli.GetTopPropellor().mRealNode->GetStateFlag()) << "the blurred model shows";
}

TEST_F(AirVehicleTest, TheVelocityCommandsFollowTheControlLawAndRefuseWhatIsOutOfRange) {
    TestHelicopter heli;
    heli.SetLinearVelocityRange(KQVector3(-10, -4, -2), KQVector3(10, 4, 6));
    heli.SetAngularVelocityRangeZ(-1.0f, 1.0f);
    // A command from -1 to 1 is multiplied by half the span of its range. For z, -2 to 6, the half
    // span is 4, so 1 gives 4 and not 6, and -1 gives -4, below the range's own minimum. Only z is
    // lopsided enough to show this.
    const struct {
        float v;
        float x, y, z;
    } rows[] = {{0.0f, 0, 0, 0}, {1.0f, 10, 4, 4}, {-1.0f, -10, -4, -4}, {0.5f, 5, 2, 2}};
    for (const auto& row : rows) {
        heli.SetLinearVelocityX(row.v);
        heli.SetLinearVelocityY(row.v);
        heli.SetLinearVelocityZ(row.v);
        EXPECT_FLOAT_EQ(heli.GetLinearVelocity().x, row.x) << row.v;
        EXPECT_FLOAT_EQ(heli.GetLinearVelocity().y, row.y) << row.v;
        EXPECT_FLOAT_EQ(heli.GetLinearVelocity().z, row.z) << row.v << ": the span over two, not the minimum added";
    }
    heli.SetAngularVelocityZ(1.0f);
    EXPECT_FLOAT_EQ(heli.GetAngularVelocityZ(), 1.0f);
    // The recorder starts after the valid commands and is cleared between the two refused ones, so
    // the count of 1 belongs to the x command alone.
    tavrin::test::AssertRecorder asserts;
    heli.SetAngularVelocityZ(1.5f);
    EXPECT_TRUE(asserts.Fired("v <= 1.0f && v >= -1.0f"));
    EXPECT_FLOAT_EQ(heli.GetAngularVelocityZ(), 1.0f) << "unchanged";
    asserts.Clear();
    heli.SetAngularVelocityX(0.5f);
    EXPECT_EQ(asserts.Count(), 1u) << "the x range is empty";
    EXPECT_FLOAT_EQ(heli.GetAngularVelocityX(), 0.0f);
    // 25 samples go in and the first five are zeros. A ring of 20 has dropped exactly those five
    // and averages 1.0; keeping all 25 would average 0.8.
    for (int i = 0; i < 25; ++i) heli.AddThrottleSample(i < 5 ? 0.0f : 1.0f);
    EXPECT_FLOAT_EQ(heli.GetAverageThrottle(), 1.0f) << "the ring keeps the last 20";
}

TEST_F(AirVehicleTest, AHelicopterJustAboveTheGroundIsLandedAndAPausedClockChangesNothing) {
    // The ground is raised before the helicopter is placed, because IsLanded is read with no
    // Update in between. At 2.4 it is 0.4 above the ground and counts as landed; at 2.6, or 0.6
    // above, it does not.
    scene_.mGroundHeight = 2.0f;
    TestHelicopter heli;
    PlaceAir(heli, 5, KQVector3(0, 0, 2.4f));
    EXPECT_TRUE(heli.IsLanded());
    heli.SetLinearVelocityRange(KQVector3(-10, -10, -10), KQVector3(10, 10, 10));
    heli.SetLinearVelocityX(1.0f);
    Frames(heli, 3);
    EXPECT_EQ(heli.GetVehicleState().mVelocity, KQVector3(0, 0, 0));
    EXPECT_EQ(heli.GetAngularVelocity(), KQVector3(0, 0, 0));
    EXPECT_FLOAT_EQ(heli.GetVehicleState().mSpeed, 0.0f);
    heli.PlaceAt(KQVector3(0, 0, 2.6f), KQVector3(0, 0, 0), 0.0f);
    EXPECT_FALSE(heli.IsLanded()) << "0.6 above";
    EXPECT_NEAR(heli.GetVehicleState().mFacingDirection.x, 1.0f, 1e-5f) << "a zero facing keeps the last";

    Frames(heli, 2);
    const float rate = heli.GetRotorRate();
    const KQVector3 acceleration = heli.GetVehicleState().mAcceleration;
    // With no time passing, a rate of change worked out by dividing by the frame time would be
    // infinite or not a number. Rate and acceleration must keep the values of the last running
    // frame.
    heli.mFrameTime = 0.0f;
    Frames(heli, 2);
    EXPECT_EQ(heli.GetRotorRate(), rate);
    EXPECT_EQ(heli.GetVehicleState().mAcceleration, acceleration);
    EXPECT_TRUE(std::isfinite(heli.GetVehicleState().mAcceleration.LengthSquared()));
}

// What the helicopter's AI reads of its rotors: where the still models stand, the axes they
// turn about in the world and their size, all turning with the helicopter; and the aim line
// of a weapon, shown only for a firearm with rounds.
TEST_F(AirVehicleTest, TheRotorsTurnWithTheHelicopterAndOnlyALoadedGunShowsAnAimLine) {
    TestHelicopter heli;
    PlaceAir(heli, 5, KQVector3(0, 0, 0));
    // Facing +y is a quarter turn left from the model's +x, which takes (x, y) to (-y, x). The
    // tail's (-5, 0.3) therefore lands at (-0.3, -5), and the rear axis -y becomes +x.
    heli.PlaceAt(KQVector3(10.0f, 20.0f, 0.0f), KQVector3(0, 1, 0), 0.0f);
    Frames(heli, 1);
    const KQVector3 at = heli.GetWorldPosition();
    const KQVector3 top = heli.GetTopRotorPosition() - at;
    const KQVector3 rear = heli.GetRearRotorPosition() - at;
    EXPECT_NEAR(top.x, 0.0f, 1e-4f);
    EXPECT_NEAR(top.y, 0.0f, 1e-4f);
    EXPECT_NEAR(rear.x, -0.3f, 1e-4f) << "the tail's (-5, 0.3) turned a quarter left";
    EXPECT_NEAR(rear.y, -5.0f, 1e-4f);
    EXPECT_NEAR(rear.z - top.z, 1.5f - 2.2f, 1e-4f);
    const KQVector3 topAxis = heli.GetTopRotorAxis();
    const KQVector3 rearAxis = heli.GetRearRotorAxis();
    EXPECT_NEAR(topAxis.z, 1.0f, 1e-4f);
    EXPECT_NEAR(rearAxis.x, 1.0f, 1e-4f) << "-y turned a quarter left";
    EXPECT_NEAR(rearAxis.y, 0.0f, 1e-4f);
    EXPECT_NEAR(heli.GetTopRotorRadius(), KQVector3(4.0f, 0.2f, 0.05f).Length() * 0.5f, 1e-5f)
        << "half the still model's sphere";
    EXPECT_NEAR(heli.GetRearRotorRadius(), KQVector3(0.8f, 0.05f, 0.2f).Length() * 0.5f, 1e-5f);

    EXPECT_FALSE(heli.GetAimPoint(0, KQVector3(1, 0, 0))) << "no item";
    ThrownItem* grenade = ThrownItem::Create();
    heli.mInventory.SetItem(0, grenade);
    // The test gives up its own reference once the item is in the inventory. The gun below is
    // still used after its Release, which holds good only while the inventory keeps it.
    grenade->Release();
    EXPECT_FALSE(heli.GetAimPoint(0, KQVector3(1, 0, 0))) << "no firearm";
    EXPECT_FALSE(heli.HasAmmo(0));
    // The capacity is set before the magazine count both times, so the two cases differ only in
    // the rounds of a magazine: none at first, then 30.
    airData_.mGun.SetMagazineCapacity(0);
    Firearm* gun = Firearm::Create();
    gun->SetDataIndex(0);
    heli.mInventory.SetItem(1, gun);
    gun->Release();
    gun->SetMagazineCount(2);
    EXPECT_FALSE(heli.GetAimPoint(1, KQVector3(1, 0, 0))) << "two empty magazines";
    airData_.mGun.SetMagazineCapacity(30);
    gun->SetMagazineCount(2);
    ASSERT_TRUE(heli.HasAmmo(1));
    EXPECT_TRUE(heli.GetAimPoint(1, KQVector3(1, 0, 0)));
}

TEST_F(AirVehicleTest, TheHelicoptersStreamKeepsItsLandingAndRefusesAnUnknownRoom) {
    TestHelicopter heli;
    PlaceAir(heli, 5, KQVector3(3, 4, 0.2f));
    heli.SetRoom(nullptr);
    std::ostringstream out;
    heli.Write(out);
    const std::string bytes = out.str();
    ASSERT_GE(bytes.size(), 15u);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), std::string("\xFF\xFF", 2)) << "no room";
    TestHelicopter copy;
    // The copy is placed 9 m up, clearly flying, so that its landed state after Read can only come
    // from the stream.
    PlaceAir(copy, 5, KQVector3(0, 0, 9.0f));
    ASSERT_FALSE(copy.IsLanded());
    std::istringstream in(bytes);
    copy.Read(in);
    ASSERT_TRUE(in) << log_.Text();
    EXPECT_TRUE(copy.IsLanded());

    std::string unknown = bytes;
    // The room index is the last two bytes, low byte first, so 7 and 0 make room 7. Read reports
    // the refusal by failing the stream, which is what a caller has to test.
    unknown[unknown.size() - 2] = 7;
    unknown[unknown.size() - 1] = 0;
    std::istringstream badIn(unknown);
    copy.Read(badIn);
    EXPECT_FALSE(badIn) << "room 7 is not in the scene";
}

// A saved game's helicopter is made anew from its record (nothing placed it first): given the
// same commands it flies on as the one saved does, from where it was read, and comes down on the
// ground where that one does.
TEST_F(AirVehicleTest, AHelicopterMadeFromItsRecordFliesOnAsTheOneSaved) {
    TestHelicopter heli;
    PlaceAir(heli, 5, KQVector3(3, 4, 6.0f));
    ASSERT_FALSE(heli.IsLanded());
    std::ostringstream out;
    heli.Write(out);
    TestHelicopter copy;
    // Only the id is given before Read; PlaceAir is left out on purpose, so whatever the
    // helicopter needs to fly, its body included, has to come from the record.
    copy.SetGameObjectID(kVehicleID);
    std::istringstream in(out.str());
    copy.Read(in);
    ASSERT_TRUE(in) << log_.Text();
    EXPECT_FALSE(copy.IsLanded());
    for (TestHelicopter* h : {&heli, &copy}) {
        h->SetLinearVelocityRange(KQVector3(-10, -10, -10), KQVector3(10, 10, 10));
        // Half of the 20 m/s span times -0.5 gives -5 m/s. Thirty frames of that are 2.5 m, from 6
        // down to the 3.5 checked below, and the whole fall takes about 1.2 s of the loop's two.
        h->SetLinearVelocityZ(-0.5f);
    }
    for (int i = 0; i < 120; ++i) {
        heli.Update();
        copy.Update();
        // Both helicopters update before the shared world steps, so each gets the same number of
        // steps and their positions can be compared frame by frame.
        scene_.GetHavokWorld()->Step(kFrame);
        const KQVector3 a = heli.GetWorldPosition(), b = copy.GetWorldPosition();
        ASSERT_LT((a - b).Length(), 1e-3f) << "frame " << i << ": " << b.x << " " << b.y << " " << b.z;
        if (i == 30) {
            EXPECT_NEAR(b.z, 3.5f, 0.1f) << "it comes down at 5 m/s, not hangs where it was read";
        }
    }
    // The loop ended with a physics step, so one more Update lets the copy take in where that step
    // left its body.
    copy.Update();
    EXPECT_TRUE(copy.IsLanded()) << copy.GetWorldPosition().z;
    EXPECT_NEAR(copy.GetWorldPosition().z, scene_.mGroundHeight, 0.02f) << "on the ground, not into it";
}

TEST_F(AirVehicleTest, AJetFliesAtItsSpeedAndKnowsItsAltitudeOnlyOverGround) {
    TestJet jet;
    PlaceAir(jet, 6, KQVector3(0, 0, 100.0f));
    Frames(jet, 5);
    EXPECT_EQ(jet.GetVehicleState().mPosition, KQVector3(0, 0, 100.0f)) << "speed 0 stays";
    EXPECT_FLOAT_EQ(jet.GetAltitude(), 100.0f);
    jet.PlaceAt(KQVector3(0, 0, 100.0f), KQVector3(0, 1, 0), 30.0f);
    Frames(jet, 6);
    EXPECT_NEAR(jet.GetVehicleState().mPosition.y, 30.0f * 6 * kFrame, 1e-3f);
    // The ground rises while the search is switched off. Had the jet looked anyway it would show
    // 100 - 40 = 60, so the 100 proves that the last altitude was kept; switching the search on
    // again then gives the 60.
    scene_.mGroundHeight = 40.0f;
    jet.mGround = false;
    Frames(jet, 1);
    EXPECT_FLOAT_EQ(jet.GetAltitude(), 100.0f) << "no ground below keeps the last";
    jet.mGround = true;
    Frames(jet, 1);
    EXPECT_FLOAT_EQ(jet.GetAltitude(), 60.0f);
}

TEST_F(AirVehicleTest, AJetsStreamHoldsOnlyItsCurrentConfigurationAndRefusesABadIndex) {
    TestJet jet;
    PlaceAir(jet, 6, KQVector3(0, 0, 50.0f));
    jet.PlaceAt(KQVector3(7, 8, 50.0f), KQVector3(0, 1, 0), 20.0f);
    std::ostringstream out;
    jet.Write(out);
    const std::string bytes = out.str();
    TestJet copy;
    // The copy starts at a different place from the jet that was written. After Read its current
    // configuration, 0, has the written position, and the untouched one still shows the 10 m it
    // was placed at.
    PlaceAir(copy, 6, KQVector3(0, 0, 10.0f));
    std::istringstream in(bytes);
    copy.Read(in);
    ASSERT_TRUE(in) << log_.Text();
    EXPECT_EQ(copy.GetAircraft().mConfigurations[0].mPosition, KQVector3(7, 8, 50.0f));
    EXPECT_EQ(copy.GetAircraft().mConfigurations[1].mPosition, KQVector3(0, 0, 10.0f)) << "the other kept its own";
    // The before index sits after the vehicle, the altitude, the room, the float and the vector.
    const std::size_t tail = 4 + 2 + 4 + 12 + 4 + 4 + 12 + 36 + 12 + 12;
    std::string bad = bytes;
    bad[bytes.size() - tail + 4 + 2 + 4 + 12] = 2;
    std::istringstream badIn(bad);
    copy.Read(badIn);
    EXPECT_FALSE(badIn);
}

TEST_F(AirVehicleTest, AJetCarriesNoItems) {
    TestJet jet;
    PlaceAir(jet, 6, KQVector3(0, 0, 50.0f));
    ThrownItem* bomb = ThrownItem::Create();
    jet.mInventory.SetItem(2, bomb);
    bomb->Release();
    // Loading the models is the step that empties a jet's inventory, so the item has to be put in
    // before this call.
    ASSERT_TRUE(jet.InitializeModels());
    EXPECT_EQ(jet.mInventory.CountItems(), 0u);
}

TEST_F(AirVehicleTest, AGunshotUnderTheArmourOnlyMarksAHelicopterButIsAnnouncedForAJet) {
    TestHelicopter heli;
    PlaceAir(heli, 5, KQVector3(0, 0, 0));
    // 250 is below the armour of 300, so the energy stays at its starting 20. The hole is counted
    // and the messages are read before the jet is shot, since both recorders are shared by the two
    // vehicles.
    Shoot(heli, 250.0f);
    EXPECT_FLOAT_EQ(heli.GetDamageEnergy(), 20.0f);
    EXPECT_EQ(effects_.mHoles.size(), 1u) << "the impact";
    EXPECT_TRUE(DamageFlags().empty());
    EXPECT_NE(log_.Text().find("Air vehicle hit with kill energy 250"), std::string::npos) << log_.Text();

    TestJet jet;
    PlaceAir(jet, 6, KQVector3(0, 0, 50));
    Shoot(jet, 250.0f);
    EXPECT_EQ(DamageFlags(), (std::vector<std::uint16_t>{2}));
}

TEST_F(AirVehicleTest, AFatalGunshotBurnsAHelicopterFourSecondsAndARehitStartsTheBurnAgain) {
    TestHelicopter heli;
    PlaceAir(heli, 5, KQVector3(0, 0, 0));
    Shoot(heli, 1500.0f);
    EXPECT_NE(log_.Text().find("Air vehicle now at 1220 damage"), std::string::npos) << log_.Text();
    ASSERT_TRUE(heli.IsBurning());
    Frames(heli, 180);  // 3.0 s
    EXPECT_TRUE(DamageFlags().empty());
    // 400 gets 100 past the armour, enough to start the four seconds anew. Were the first burn
    // still counting, it would end 60 frames from here, well within the 239 that follow.
    Shoot(heli, 400.0f);
    Frames(heli, 239);
    EXPECT_TRUE(DamageFlags().empty()) << "4.0 s after the re-hit, not 1.0 s";
    // 239 frames are 3.98 s and 241 are 4.02 s, so the end of the burn falls between the two
    // checks with a frame to spare for rounding.
    Frames(heli, 2);
    EXPECT_EQ(DamageFlags(), (std::vector<std::uint16_t>{3}));
    EXPECT_TRUE(heli.IsBodyRemoved());
    ASSERT_EQ(effects_.mNamed.size(), 1u);
    EXPECT_EQ(effects_.mNamed[0], "propane_tank_explosion");
    EXPECT_FLOAT_EQ(effects_.mEffects.back().mScale, 1.0f);
    EXPECT_FLOAT_EQ(effects_.mEffects.back().mDuration, 2.0f);

    const auto& wire = bus_test::Log();
    EXPECT_NE(std::find(wire.begin(), wire.end(), "net:866"), wire.end()) << "the other two systems hear of it";

    TestJet jet;
    PlaceAir(jet, 6, KQVector3(0, 0, 50));
    Shoot(jet, 1500.0f);
    EXPECT_EQ(DamageFlags().back(), 3) << "a jet at once";
}

TEST_F(AirVehicleTest, ADestroyingBlastReachesPassengersWithinTwoMetres) {
    for (const float distance : {2.0f, 2.01f}) {
        // The passenger belongs to the fixture and lives through both rounds, so the blast
        // recorded in the first would otherwise be counted again in the second. The helicopter is
        // new each time.
        passenger_.mBlasts.clear();
        TestHelicopter heli;
        PlaceAir(heli, 5, KQVector3(0, 0, 0));
        heli.Seat(kPassengerID);
        // Blast and bone differ in x alone, so they are exactly this distance apart. 2.0 is still
        // reached and 2.01 is not: the limit itself counts as inside.
        passenger_.mBone = KQVector3(distance, 0.0f, 1.0f);
        Blast(heli, 2, true, KQVector3(0, 0, 1));
        // A destroying blast sets the energy to 0, whereas gunshots count upwards to the limit.
        // Code that reads the energy has to expect a wreck at either end.
        EXPECT_FLOAT_EQ(heli.GetDamageEnergy(), 0.0f);
        EXPECT_EQ(passenger_.mBlasts.size(), distance <= 2.0f ? 1u : 0u) << distance;
    }
}

TEST_F(AirVehicleTest, ExplosionsByKindAndWhatIsIgnored) {
    TestHelicopter heli;
    PlaceAir(heli, 5, KQVector3(0, 0, 0));
    Blast(heli, 0, false);
    EXPECT_FLOAT_EQ(heli.GetDamageEnergy(), 20.0f) << "a fresh helicopter survives a blast that is not fatal";
    EXPECT_EQ(DamageFlags(), (std::vector<std::uint16_t>{4}));
    Blast(heli, 1, true);
    EXPECT_FLOAT_EQ(heli.GetDamageEnergy(), 0.0f) << "kind 1 brings a helicopter down";
    EXPECT_EQ(DamageFlags().back(), 4 | 8 | 1);
    EXPECT_TRUE(heli.IsBodyRemoved());

    TestJet jet;
    PlaceAir(jet, 6, KQVector3(0, 0, 50));
    Blast(jet, 1, true);
    EXPECT_FLOAT_EQ(jet.GetDamageEnergy(), 20.0f) << "but not a jet";
    EXPECT_EQ(DamageFlags().back(), 4 | 8);

    // The recorder is emptied so that the check sees only this jet. The shot would bring it to
    // 4720 and the direct blast of kind 2 destroys a helicopter, so nothing but the vulnerable
    // switch can be holding them off.
    sent_.Clear();
    TestJet armoured;
    PlaceAir(armoured, 6, KQVector3(0, 0, 50));
    armoured.SetVulnerable(false);
    Shoot(armoured, 5000.0f);
    Blast(armoured, 2, true);
    EXPECT_TRUE(DamageFlags().empty());
    EXPECT_FLOAT_EQ(armoured.GetDamageEnergy(), 20.0f);
}

TEST_F(AirVehicleTest, ASecondDestroyedMessageRunsNoSequence) {
    TestHelicopter heli;
    PlaceAir(heli, 5, KQVector3(0, 0, 0));
    // 2.5 s bring the rotors to full speed and their blurred models into view; otherwise the still
    // models checked after the damage would prove nothing.
    Frames(heli, 150);
    heli.ApplyVehicleDamage(0, 3, KQVector3(0, 0, 0), KQVector3(1, 0, 0));
    ASSERT_TRUE(heli.IsDead());
    EXPECT_FALSE(heli.AreBladesBlurred()) << "the still models";
    const float death = heli.GetVehicleState().mTimeOfDeath;
    // Death has switched the rotors off, and this command must not bring them back: SetBladesOn
    // has to look at the dead state first.
    heli.SetBladesOn(true);
    EXPECT_FALSE(heli.AreBladesOn()) << "a dead helicopter's rotors stay off";
    heli.ApplyVehicleDamage(0, 3, KQVector3(0, 0, 0), KQVector3(1, 0, 0));
    EXPECT_EQ(heli.GetVehicleState().mTimeOfDeath, death);
}

}  // namespace
}  // namespace objects_test
