// The ground vehicle's damage: the heavy-armour rule, gas-tank hits adding up, engine damage
// announced after its countdown, wheels flattened once, where bullet holes go, a blast that
// is not lethal by the armour's chance, a lethal one killing every rider, blasts hidden from
// every damage location, and the burning or broken look every console shows.
#include <cmath>
#include <vector>

#include "core/math/KQRandom.h"
#include "data/equipment/CombatModelFile.h"
#include "data/equipment/ExplosionData.h"
#include "data/equipment/GunFile.h"
#include "objects/vehicles/GroundVehicleFixture.h"
#include "objects/vehicles/IVehicleDamageEvents.h"
#include "objects/vehicles/RecordedVehicleEffects.h"
#include "platform/physics/PhysVehicle.h"
#include "sim/objects/ISimHumanControl.h"

namespace objects_test {
namespace {

using Vehicle = SimGroundVehicle;

// The vehicles of the fixture, a gun whose kill energy the test sets (index 0, 1000 m range),
// and the combat model: 1000 to damage a heavy vehicle, heavy armour 800.
class DamageData : public GroundVehicleData {
public:
    DamageData() {
        mGun.SetMaxRange(1000.0f);
        mGuns.Add(&mGun, "mg.gun");
        mCombat.SetValue(CombatModelFile::kKillEnergyToDamageHeavyVehicle, 1000.0f);
        mCombat.SetValue(CombatModelFile::kHeavyVehicleArmorLevel, 800.0f);
    }
    const IVokDataTable* GetTable(VokTable table) const override {
        return table == VokTable::Guns ? &mGuns : GroundVehicleData::GetTable(table);
    }
    CombatModelFile* GetCombatModel() override { return &mCombat; }
    void SetGunEnergy(float energy) { mGun.SetKillCoefficient(0, energy); }

    GunFile mGun;
    tavrin::test::FakeDataTable<GunFile> mGuns;
    CombatModelFile mCombat;
};

class RecordingEvents : public IVehicleDamageEvents {
public:
    RecordingEvents() : mPrevious(IVehicleDamageEvents::Set(this)) {}
    ~RecordingEvents() override { IVehicleDamageEvents::Set(mPrevious); }
    void NotifyVehicleDestroyed(std::uint32_t soldier, std::uint32_t vehicle) override {
        mDestroyed.push_back({soldier, vehicle});
    }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> mDestroyed;

private:
    IVehicleDamageEvents* mPrevious;
};

// A soldier the vehicle can carry and a blast can kill.
class Rider : public simulation_test::TestController, public ISimHumanControl {
public:
    explicit Rider(const char* name) : TestController(name) {
        mHuman = true;
        mLocations = {KQVector3(0, 0, 1), KQVector3(0, 0, 1.5f)};
    }
    void Kill() override { ++mKills; }
    void SetPlayerControlled(std::uint8_t) override {}
    void SetAIControlled() override {}
    void SetDisplayName(const KQUnicodeString&) override {}
    bool IsRespawnRequested() const override { return false; }
    void SetRespawnRequested(bool) override {}
    bool IsHeadOnFire() const override { return false; }
    void SetHeadOnFire(bool) override {}
    void Teleport(const KQVector3&) override {}
    void FindActorData() override {}
    void ResetControlState(bool) override {}
    void SetFieldsOfView(float) override {}
    int mKills = 0;
};

class DamagedVehicle : public TestGroundVehicle {
public:
    // A seat of the model, taken by the rider.
    void Seat(std::uint32_t rider) {
        AddSeat(1, KQString("passenger"));
        mSeats[mSeats.Size() - 1].mOccupied = true;
        mSeats[mSeats.Size() - 1].mRiderID = rider;
    }
    using SimVehicle::IsDying;
    using SimVehicle::SetDestructionStarted;
};

class GroundVehicleDamageTest : public GroundVehicleTest {
protected:
    static constexpr std::uint32_t kShooterID = 80;

    void SetUp() override {
        GroundVehicleTest::SetUp();
        previousObjects_ = IVokObjectMgr::Set(&objects_);
        BeSystem(0);
        sent_.Listen({kMsgID_VehicleDamaged, kMsgID_DisplayVehcileExplosionEffect});
        shooter_.mHuman = true;
        shooter_.SetGameObjectID(kShooterID);
        shooter_.SetTeam(2);
        objects_.mObjects[kShooterID] = &shooter_;
    }
    void TearDown() override {
        sent_.Stop();
        IVokObjectMgr::Set(previousObjects_);
        GroundVehicleTest::TearDown();
    }
    // A truck on four wheels (type 1) with an engine block's and a gas tank's nodes.
    void PlaceTruck(DamagedVehicle& truck, int type = 1) {
        truck.FourWheels();
        truck.mBodyParts = {{"<turret1>", KQVector3(0, 0, 2), TestGroundVehicle::Small()},
                            {"<maingun1>", KQVector3(1, 0, 2), TestGroundVehicle::Small()}};
        Place(truck, type);
        objects_.mObjects[kVehicleID] = &truck;
    }
    // A round of that kill energy from the shooter at 10 m on that hit location (and prop).
    void Shoot(Vehicle& vehicle, float energy, std::uint32_t location, std::uint32_t prop = 0) {
        damageData_.SetGunEnergy(energy);
        GunshotHit hit;
        hit.mShooter = &shooter_;
        hit.mItemDataID = 0;
        hit.mLocation = location | (prop << 8);
        hit.mRange = 10.0f;
        float scale = 1.0f;
        vehicle.ApplyGunshot(hit, scale);
        if (vehicle.IsVulnerable() && !vehicle.IsDisabled()) {
            EXPECT_FLOAT_EQ(scale, 0.0f) << "the round stops in the vehicle";
        }
    }
    // A blast of that kill energy (a kind 0 blast unless given) at 5 m.
    void Blast(Vehicle& vehicle, float energy, std::int32_t kind = 0, VokSimController* source = nullptr) {
        ExplosionData explosion;
        explosion.SetVisualType(kind);
        explosion.EditCoefficients(0)->mV0 = 1.0f;
        explosion.EditCoefficients(0)->mK1 = energy;
        vehicle.ApplyExplosion(source, &explosion, 0, false, false, true, true, nullptr, 5.0f, KQVector3(3, 0, 1),
                               KQVector3(-1, 0, 0), true);
    }
    std::uint16_t LastFlags() const {
        const KQGameMessage* msg = sent_.Last(kMsgID_VehicleDamaged);
        return msg ? msg->GetPayloadUShort(2) : 0;
    }
    void Frame(Vehicle& vehicle) {
        bus_test::FakeNow() += 100;
        clock_->Update();
        vehicle.Update();
    }

    DamageData damageData_;
    RecordingEvents events_;
    RecordedVehicleEffects effects_;
    FindingObjects objects_;
    simulation_test::TestController shooter_{"Shooter"};
    simulation_test::MessageRecorder sent_;

private:
    IVokObjectMgr* previousObjects_ = nullptr;
};

// An engine block's hit of that energy adds to the damage energy only when it counts: a
// light truck (armour 500 under the heavy armour 800) takes anything, a heavy vehicle (its
// armour the heavy armour) only 1000 or more.
TEST_F(GroundVehicleDamageTest, OnlyAHeavyEnoughRoundDamagesAHeavyVehicle) {
    struct Case {
        int type;
        float energy;
        bool counts;
    };
    for (const Case& c : {Case{1, 300.0f, true}, Case{2, 300.0f, false}, Case{2, 999.0f, false},
                          Case{2, 1000.0f, true}}) {
        DamagedVehicle vehicle;
        PlaceTruck(vehicle, c.type);
        const float before = vehicle.GetDamageEnergy();
        Shoot(vehicle, c.energy, Vehicle::kFirstEngineLocation);
        EXPECT_FLOAT_EQ(vehicle.GetDamageEnergy(), before + (c.counts ? c.energy : 0.0f))
            << "type " << c.type << ", energy " << c.energy;
    }
}

TEST_F(GroundVehicleDamageTest, GasTankHitsAddUpPastThirteenThousand) {
    DamagedVehicle once;
    PlaceTruck(once);
    Shoot(once, 13000.0f, Vehicle::kFirstGasTankLocation + 1);
    EXPECT_FLOAT_EQ(once.GetGasTankDamage(), 13000.0f);
    EXPECT_FALSE(once.IsDestructionStarted());
    EXPECT_EQ(sent_.Count(kMsgID_VehicleDamaged), 0u);

    DamagedVehicle twice;
    PlaceTruck(twice);
    Shoot(twice, 7000.0f, Vehicle::kFirstGasTankLocation);
    EXPECT_FALSE(twice.IsDestructionStarted());
    Shoot(twice, 7000.0f, Vehicle::kFirstGasTankLocation);
    EXPECT_TRUE(twice.IsDestructionStarted());
    EXPECT_EQ(twice.GetLastAttacker(), kShooterID);
    ASSERT_EQ(sent_.Count(kMsgID_VehicleDamaged), 1u);
    EXPECT_EQ(LastFlags(), 0x23) << "destroyed by a gunshot in a gas-tank explosion";
    EXPECT_FALSE(twice.IsDying()) << "the explosion is announced at once";
}

// The truck dies of 1000 in its engine; the death is announced 4 s after the hit that
// killed it, not postponed by a second hit, and never again once the hull is dead.
TEST_F(GroundVehicleDamageTest, EngineDeathIsAnnouncedFourSecondsLaterOnce) {
    damageData_.mFiles[1]->SetKillEnergyForDeath(1000.0f);
    DamagedVehicle truck;
    PlaceTruck(truck);
    const float start = clock_->GetCurrentTime();
    Shoot(truck, 1500.0f, Vehicle::kFirstEngineLocation + 2);
    EXPECT_TRUE(truck.IsDying());
    EXPECT_EQ(sent_.Count(kMsgID_VehicleDamaged), 0u) << "not at once";
    float announced = -1.0f;
    for (int frame = 0; frame < 80 && announced < 0.0f; ++frame) {
        if (frame == 20) Shoot(truck, 1500.0f, Vehicle::kFirstEngineLocation);
        Frame(truck);
        if (sent_.Count(kMsgID_VehicleDamaged) > 0) announced = clock_->GetCurrentTime() - start;
    }
    EXPECT_NEAR(announced, 4.0f, 0.15f);
    EXPECT_EQ(LastFlags(), 0x03);
    EXPECT_FALSE(truck.IsDying());

    // Every console hears it: the hull is dead and burns; more fire announces nothing.
    const KQGameMessage* msg = sent_.Last(kMsgID_VehicleDamaged);
    truck.ApplyVehicleDamage(msg->GetPayloadUInt(1), msg->GetPayloadUShort(2), msg->GetPayloadFloat3(3),
                             msg->GetPayloadFloat3(4));
    EXPECT_TRUE(truck.IsDead());
    sent_.Clear();
    Shoot(truck, 1500.0f, Vehicle::kFirstEngineLocation);
    EXPECT_FALSE(truck.IsDying());
    for (int frame = 0; frame < 60; ++frame) Frame(truck);
    EXPECT_EQ(sent_.Count(kMsgID_VehicleDamaged), 0u);
}

TEST_F(GroundVehicleDamageTest, AWheelHitTwiceIsFlattenedOnce) {
    DamagedVehicle truck;
    PlaceTruck(truck);
    plat::phys::RaycastVehicle* physics = truck.GetRaycastVehicle();
    ASSERT_NE(physics, nullptr);
    const float radius = physics->GetWheelRadius(2);
    Shoot(truck, 300.0f, Vehicle::kFirstWheelLocation + 2);
    EXPECT_TRUE(truck.IsWheelDamaged(2));
    Shoot(truck, 300.0f, Vehicle::kFirstWheelLocation + 2);
    EXPECT_FLOAT_EQ(physics->GetWheelRadius(2), radius * 0.6f);
    EXPECT_FALSE(truck.IsWheelDamaged(1));
}

// Where the hole goes: the body for the chassis, the turret's nodes for the turret and the
// barrel, the vehicle's node for the rest, and no decal on the treads.
TEST_F(GroundVehicleDamageTest, BulletHolesFollowThePartStruckAndTreadsTakeNoDecal) {
    DamagedVehicle truck;
    PlaceTruck(truck);
    const SimTurret* turret = truck.GetTurret(0);
    ASSERT_NE(turret, nullptr);
    struct Case {
        std::uint32_t location;
        const IKQNode* node;
        bool decal;
    };
    for (const Case& c : {Case{0, truck.GetBody(), true}, Case{3, truck.GetNode(), true},
                          Case{36, turret->GetComponentNode(0), true}, Case{37, turret->GetComponentNode(1), true},
                          Case{35, nullptr, false}}) {
        effects_.mHoles.clear();
        Shoot(truck, 100.0f, c.location, 5);
        ASSERT_EQ(effects_.mHoles.size(), 1u) << c.location;
        EXPECT_EQ(static_cast<const IKQNode*>(effects_.mHoles[0].mNode), c.node) << c.location;
        EXPECT_EQ(effects_.mHoles[0].mDecal, c.decal) << c.location;
        EXPECT_EQ(effects_.mHoles[0].mSurface >> 8, 5) << "the prop index";
    }

    effects_.mHoles.clear();
    truck.SetVulnerable(false);
    Shoot(truck, 100.0f, 0);
    truck.SetVulnerable(true);
    truck.Disable();
    Shoot(truck, 100.0f, 0);
    EXPECT_TRUE(effects_.mHoles.empty()) << "an invulnerable or disabled vehicle takes nothing";
}

// A blast that is not lethal takes 30 when a draw is at most 1 - armour / energy: never at
// the armour's own energy, all but always at a huge one, which kills a light truck (20).
TEST_F(GroundVehicleDamageTest, ABlastThatIsNotLethalTakesThirtyByTheArmoursChance) {
    gRandom.Seed(77);
    Rider rider("rider");
    rider.SetGameObjectID(81);
    objects_.mObjects[81] = &rider;
    struct Case {
        float energy;
        float left;
    };
    for (const Case& c : {Case{500.0f, 20.0f}, Case{1.0e9f, -10.0f}}) {
        DamagedVehicle truck;
        PlaceTruck(truck);
        truck.Seat(81);
        for (int i = 0; i < (c.energy < 1000.0f ? 20 : 1); ++i) Blast(truck, c.energy);
        EXPECT_FLOAT_EQ(truck.GetDamageEnergy(), c.left) << c.energy;
        EXPECT_FALSE(truck.IsDestructionStarted());
    }
    EXPECT_EQ(LastFlags(), 0x05) << "destroyed by the blast";
    EXPECT_EQ(rider.mKills, 0);
    EXPECT_TRUE(rider.mBlasts.empty()) << "the riders are left alone";
}

// An anti-tank blast of more than 1000 destroys the vehicle and every living rider with it,
// each taking the blast on each of his damage locations (the first marked) and dying.
TEST_F(GroundVehicleDamageTest, ALethalBlastKillsEveryLivingRider) {
    Rider near("near"), far("far"), dead("dead");
    far.mLocations = {KQVector3(200, 0, 1)};
    dead.mDead = true;
    std::uint32_t id = 81;
    DamagedVehicle truck;
    PlaceTruck(truck);
    for (Rider* r : {&near, &far, &dead}) {
        r->SetGameObjectID(id);
        objects_.mObjects[id] = r;
        truck.Seat(id++);
    }
    Blast(truck, 5000.0f, 2, &shooter_);
    EXPECT_TRUE(truck.IsDestructionStarted());
    EXPECT_EQ(truck.GetLastAttacker(), kShooterID);
    EXPECT_FLOAT_EQ(truck.GetDamageEnergy(), 0.0f);
    EXPECT_EQ(LastFlags(), 0x05);
    EXPECT_EQ(truck.GetExplosionCenter(), KQVector3(3, 0, 1));
    EXPECT_EQ(near.mKills, 1);
    EXPECT_EQ(far.mKills, 1) << "however far from the centre";
    EXPECT_EQ(dead.mKills, 0);
    ASSERT_EQ(near.mBlasts.size(), 2u);
    EXPECT_TRUE(near.mBlasts[0].mFirst);
    EXPECT_FALSE(near.mBlasts[1].mFirst);
    EXPECT_EQ(near.mBlasts[1].mLocation, 2u) << "the bone of the second location";
    EXPECT_EQ(near.GetLastExplosionSerial(), truck.GetLastExplosionSerial() + 1);
    ASSERT_EQ(far.mBlasts.size(), 1u);
    EXPECT_NEAR(far.mBlasts[0].mDistance, (KQVector3(200, 0, 1) - KQVector3(3, 0, 1)).Length(), 1e-3f);

    // A kind 0 blast of the same energy from a soldier is not lethal.
    DamagedVehicle other;
    PlaceTruck(other);
    Blast(other, 5000.0f, 0, &shooter_);
    EXPECT_FALSE(other.IsDestructionStarted());
}

// The blast reaches the first damage location it sees; under the ground it sees none.
TEST_F(GroundVehicleDamageTest, ABlastHiddenFromEveryDamageLocationDoesNothingUnlessForced) {
    DamagedVehicle truck;
    PlaceTruck(truck);
    EXPECT_EQ(truck.GetNumberOfExplosionDamageLocations(), 3u);
    const KQBoundbox& box = truck.GetBoundingBox();
    const float length = box.GetMax().x - box.GetMin().x;
    EXPECT_NEAR(truck.GetExplosionDamageLocation(1).x - truck.GetWorldPosition().x, 3.0f * length, 1e-3f);
    EXPECT_NEAR(truck.GetExplosionDamageLocation(2).x - truck.GetWorldPosition().x, -3.0f * length, 1e-3f);

    ExplosionData explosion;
    explosion.SetBlastRadius(20.0f);
    explosion.EditCoefficients(0)->mV0 = 1.0f;
    explosion.EditCoefficients(0)->mK1 = 1.0e9f;
    const KQVector3 below(0.0f, 0.0f, -3.0f);
    truck.ApplyExplosionToLocations(nullptr, false, nullptr, below, &explosion, 7);
    EXPECT_EQ(sent_.Count(kMsgID_VehicleDamaged), 0u);
    EXPECT_FLOAT_EQ(truck.GetDamageEnergy(), 20.0f);
    truck.ApplyExplosionToLocations(nullptr, true, nullptr, below, &explosion, 8);
    EXPECT_EQ(sent_.Count(kMsgID_VehicleDamaged), 1u);
    EXPECT_EQ(LastFlags(), 0x0D) << "a forced blast is a direct hit";
    EXPECT_EQ(truck.GetLastExplosionSerial(), 8);

    // In the open the blast reaches the box centre; out of its radius it does nothing.
    DamagedVehicle open;
    PlaceTruck(open);
    sent_.Clear();
    open.ApplyExplosionToLocations(nullptr, false, nullptr, KQVector3(0, 6, 1), &explosion, 9);
    EXPECT_EQ(sent_.Count(kMsgID_VehicleDamaged), 1u);
    open.ApplyExplosionToLocations(nullptr, false, nullptr, KQVector3(0, 60, 1), &explosion, 10);
    EXPECT_EQ(sent_.Count(kMsgID_VehicleDamaged), 1u);
}

TEST_F(GroundVehicleDamageTest, ADestroyedHullBurnsOnceOrBreaksApart) {
    DamagedVehicle burning;
    PlaceTruck(burning);
    ASSERT_TRUE(burning.StopsWithoutDriver());
    EXPECT_FALSE(burning.IsGroundVehicleFlagSet());
    burning.ApplyVehicleDamage(0, 0x03, KQVector3(), KQVector3(1, 0, 0));
    EXPECT_TRUE(burning.IsDead());
    EXPECT_TRUE(burning.IsGroundVehicleFlagSet()) << "a truck marks its damage in the base";
    ASSERT_EQ(effects_.mEffects.size(), 1u);
    EXPECT_EQ(effects_.mEffects[0].mPreset, IVokEffectsMgr::kPreset_Smoke);
    EXPECT_EQ(effects_.mEffects[0].mObject, dynamic_cast<const KQNode*>(burning.GetBody()));
    EXPECT_EQ(effects_.mEffects[0].mAt, KQVector3(2.5f, 0.0f, 2.0f));
    EXPECT_EQ(effects_.mEffects[0].mDuration, 100000.0f) << "the wreck burns on";
    burning.ApplyVehicleDamage(0, 0x03, KQVector3(), KQVector3(1, 0, 0));
    EXPECT_EQ(effects_.mEffects.size(), 1u) << "the death shows once";
    EXPECT_EQ(sent_.Count(kMsgID_DisplayVehcileExplosionEffect), 0u);

    DamagedVehicle broken;
    PlaceTruck(broken);
    ASSERT_TRUE(broken.GetChassisBody()->IsInWorld());
    broken.SetDestructionStarted(true);
    std::uint32_t hit = 0;
    SimVehicle::PackTypeBits(2, hit);
    broken.ApplyVehicleDamage(hit, 0x0D, KQVector3(1, 0, 1), KQVector3(0, 0, 1));
    EXPECT_FALSE(broken.GetChassisBody()->IsInWorld());
    for (std::uint32_t i = 0; i < broken.GetNumWheelBodies(); ++i) EXPECT_FALSE(broken.GetWheelBody(i)->IsInWorld());
    EXPECT_EQ(effects_.mEffects.size(), 1u) << "no fire on a vehicle that breaks apart";
    const KQGameMessage* effect = sent_.Last(kMsgID_DisplayVehcileExplosionEffect);
    ASSERT_NE(effect, nullptr);
    EXPECT_NEAR(effect->GetPayloadFloat3(0).z, 1.2f, 1e-5f) << "a direct hit's effect 0.2 along its direction";
    EXPECT_EQ(effect->GetPayloadUChar(2), 2);

    // The base's destruction then throws the pieces.
    Frame(broken);
    EXPECT_TRUE(broken.IsModelBroken());
}

}  // namespace
}  // namespace objects_test
