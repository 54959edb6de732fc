// The sample bastion (data/actor/bastion.vcl over data/models/bastion.pob) on the sample map's
// static world: its model gives it a driver's and a gunner's seat, the turret with its main
// gun and the coaxial gun on it, and their muzzle points; the turret traverses onto a target
// at its speed; with a gunner aboard, the coaxial
// gun's trigger gives rounds from the coaxial gun's muzzle on the turret, along the gun, and
// each press of the main gun's throws a shell from the main gun.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "ShtMaker.h"
#include "data/equipment/GunFile.h"
#include "data/equipment/ProjectileFile.h"
#include "data/equipment/VehicleFile.h"
#include "frame/messages/KQMessageIDs.h"
#include "objects/guns/GunFixture.h"
#include "objects/items/Firearm.h"
#include "objects/vehicles/FakeRider.h"
#include "objects/vehicles/SimGroundVehicle.h"
#include "objects/vehicles/SimTurret.h"
#include "platform/physics/PhysWorld.h"
#include "sim/objects/GameObjectFixture.h"
#include "state/IVokDataMgr.h"
#include "state/datamgr/FakeDataTable.h"
#include "support/TestEnvironment.h"
#include "world/scene/SimScene.h"

namespace objects_test {
namespace {

std::string DataDir() { return tavrin::test::SourceDir() + "/data"; }

// The bastion's file, its coaxial gun and its shell, as the data manager answers them.
class BastionData : public IVokDataMgr {
public:
    BastionData() : mPrevious(IVokDataMgr::Set(this)) {
        std::ifstream vehicle(DataDir() + "/actor/bastion.vcl");
        std::ifstream gun(DataDir() + "/equip/bastion_coax.gun");
        std::ifstream shell(DataDir() + "/equip/bastion_shell.prj");
        mGun.SetDefaults();
        mShell.SetDefaults();
        mLoaded = mBastion.LoadFromStream(vehicle) && mGun.LoadFromStream(gun) && mShell.LoadFromStream(shell);
        mGun.SetFileName(KQString("bastion_coax.gun"));
        mShell.SetFileName(KQString("bastion_shell.prj"));
        mVehicles.Add(&mBastion, "bastion.vcl");
        mGuns.Add(&mGun, "bastion_coax.gun");
        mProjectiles.Add(&mShell, "bastion_shell.prj");
    }
    ~BastionData() override { IVokDataMgr::Set(mPrevious); }
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    const IVokDataTable* GetTable(VokTable table) const override {
        if (table == VokTable::Vehicles) return &mVehicles;
        if (table == VokTable::Guns) return &mGuns;
        if (table == VokTable::Projectiles) return &mProjectiles;
        return nullptr;
    }
    VehicleFile mBastion;
    GunFile mGun;
    ProjectileFile mShell;
    bool mLoaded = false;

private:
    tavrin::test::FakeDataTable<VehicleFile> mVehicles;
    tavrin::test::FakeDataTable<GunFile> mGuns;
    tavrin::test::FakeDataTable<ProjectileFile> mProjectiles;
    IVokDataMgr* mPrevious;
};

class SampleMapBastion : public sim_test::GameObjectTest {
protected:
    static constexpr std::uint32_t kID = 92;

    void SetUp() override {
        if (tavrin::test::SourceDir().empty()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
        GameObjectTest::SetUp();
        previousObjects_ = IVokObjectMgr::Set(&objects_);
        BeSystem(0);
        world_ = std::make_unique<shtmake::MapWorld>(DataDir());
        ASSERT_TRUE(world_->LoadMap("kessa_valley.map")) << world_->GetError();
        std::ifstream cache(DataDir() + "/maps/kessa_valley.sht", std::ios::binary);
        ASSERT_TRUE(world_->ReadCache(cache)) << world_->GetError();
        ASSERT_TRUE(data_.mLoaded);
        sent_.Listen({kMsgID_AddInventoryItem, kMsgID_Gunshot, kMsgID_ControllerThrewItem});
        // The bastion in the open of the yard, its items delivered as the simulation would.
        bastion_ = std::make_unique<SimGroundVehicle>();
        bastion_->SetGameObjectID(kID);
        bastion_->SetOwner(0);
        bastion_->RegisterMessageHandlers();
        objects_.mObjects[kID] = bastion_.get();
        bus_test::MessageRef init(kMsgID_InitSimVehicle);
        init->AddPayload("Bastion 1");
        init->AddPayload("bastion.vcl");
        init->AddPayload(KQVector3(-14.0f, 22.0f, 0.3f));
        init->AddPayload(0u);
        init->AddPayload(1u);
        init->AddPayload(1u);
        init->AddPayload(0.0f);
        bastion_->Initialize(init.get());
        const std::vector<KQGameMessage*> items = sent_.All();
        for (KQGameMessage* msg : items) msg->AddRef();
        sent_.Clear();
        for (KQGameMessage* msg : items) {
            if (msg->GetMessageID() == kMsgID_AddInventoryItem) objects_.Deliver(msg, kID);
            msg->Release();
        }
        sent_.Clear();
    }
    void TearDown() override {
        sent_.Stop();
        bastion_.reset();
        world_.reset();
        if (tavrin::test::SourceDir().empty()) return;
        IVokObjectMgr::Set(previousObjects_);
        GameObjectTest::TearDown();
    }
    // Frames of 16 ms: the physics steps, the clock runs and the vehicle updates, the item's
    // trigger (the coaxial gun's unless named) down or up.
    void Frames(int count, bool trigger, std::uint32_t item = 1) {
        for (int i = 0; i < count; ++i) {
            SimScene::Get()->GetHavokWorld()->Step(0.016f);
            bus_test::FakeNow() += 16;
            clock_->Update();
            bastion_->GetCurrentState().SetTrigger(item, trigger);
            bastion_->Update();
        }
    }

    FindingObjects objects_;
    BastionData data_;
    simulation_test::MessageRecorder sent_;
    std::unique_ptr<shtmake::MapWorld> world_;
    std::unique_ptr<SimGroundVehicle> bastion_;

private:
    IVokObjectMgr* previousObjects_ = nullptr;
};

TEST_F(SampleMapBastion, ItsModelGivesTheTurretTheGunsAndTheirMuzzles) {
    // The main gun on the turret, the coaxial gun on the main gun: two turrets, the second
    // hung below the first's gun.
    ASSERT_EQ(bastion_->GetNumTurrets(), 2u);
    const SimTurret* turret = bastion_->GetTurret(0);
    const SimTurret* coax = bastion_->GetTurret(1);
    ASSERT_EQ(turret->GetNumComponents(), 2u);
    ASSERT_EQ(coax->GetNumComponents(), 2u);
    EXPECT_EQ(std::string(turret->GetComponentNode(0)->GetName().CStr()), "<turret1>");
    EXPECT_EQ(std::string(turret->GetComponentNode(1)->GetName().CStr()), "<maingun1>");
    EXPECT_EQ(coax->GetComponentNode(0)->KQInstanceObject::GetParent(), turret->GetComponentNode(1));
    // The shell (slot 0) and the coaxial gun (slot 1), each with the emitter at its muzzle.
    ASSERT_TRUE(bastion_->GetItem(0) && bastion_->GetItem(1));
    ASSERT_NE(dynamic_cast<Firearm*>(bastion_->GetItem(1)), nullptr);
    ASSERT_EQ(bastion_->GetNumWeaponFXEmitters(), 2u);
    const KQVector3 gunEnd = bastion_->GetMuzzlePoint(0) - bastion_->GetTurretMuzzlePosition(0);
    EXPECT_NEAR(gunEnd.Length(), 0.0f, 1e-3f) << "WeaponFX0 at the end of the main gun, with its WeaponFX1";
    // Each turret's muzzle is its gun's "WeaponFX1": the main gun's at its end beside its
    // WeaponFX0, the coaxial gun's at its own end.
    const KQVector3 coaxEnd = bastion_->GetMuzzlePoint(1) - bastion_->GetTurretMuzzlePosition(1);
    EXPECT_NEAR(coaxEnd.Length(), 0.0f, 1e-3f) << "WeaponFX1 at the end of the coaxial gun";
    // A driver's seat in the hull, the gunner's in the turret; the carrier's treads.
    ASSERT_EQ(bastion_->GetNumSeats(), 2u);
    EXPECT_TRUE(bastion_->HasTreads());
    ASSERT_NE(bastion_->GetTreadsNode(), nullptr);
    EXPECT_EQ(bastion_->GetSetupInfo().mWheelCenterPoint.Size(), 12u);
}

TEST_F(SampleMapBastion, ItsTurretTraversesOntoATargetAtItsSpeed) {
    Frames(10, false);
    const SimTurret* turret = bastion_->GetTurret(0);
    ASSERT_NE(turret, nullptr);
    // A point 30 m away, 30 degrees to the left of the gun and level with it.
    const KQVector3 ahead = turret->GetMuzzleDirection();
    const float turn = 0.5235988f;
    const KQVector3 towards(ahead.x * std::cos(turn) - ahead.y * std::sin(turn),
                            ahead.x * std::sin(turn) + ahead.y * std::cos(turn), 0.0f);
    const KQVector3 target = turret->GetMuzzlePosition() + towards * 30.0f;
    bastion_->SetTurretTarget(target, 0);
    Frames(60, false);
    EXPECT_FALSE(bastion_->IsTurretOnTarget(0)) << "0.13 rad a second: a second is not enough";
    // 0.52 rad at 0.13 rad a second: four seconds.
    Frames(200, false);
    EXPECT_TRUE(bastion_->IsTurretOnTarget(0));
    EXPECT_TRUE(bastion_->IsTurretTargetInLimits(0));
    KQVector3 now = turret->GetMuzzleDirection();
    now.z = 0.0f;
    EXPECT_GT(now.Normalized().Dot(towards.Normalized()), 0.995f) << "the gun points at it";
}

TEST_F(SampleMapBastion, TheGunnersTriggerFiresRoundsFromTheCoaxialGunsMuzzle) {
    FakeRider gunner(71);
    objects_.mObjects[71] = &gunner;
    bastion_->HandleEnterVehicle(gunner, false);
    EXPECT_EQ(bastion_->GetPassengerSeatType(71), 11) << "the turret's gun seat";
    Frames(60, false);
    EXPECT_EQ(sent_.Count(kMsgID_Gunshot), 0u);

    // 750 a minute: a burst of half a second is about six rounds.
    Frames(31, true);
    const std::size_t rounds = sent_.Count(kMsgID_Gunshot);
    EXPECT_GE(rounds, 5u);
    EXPECT_LE(rounds, 7u);
    const KQGameMessage* shot = sent_.Last(kMsgID_Gunshot);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->GetPayloadUInt(0), kID);
    EXPECT_EQ(shot->GetPayloadChar(1), 1);
    // From the coaxial gun's muzzle, 0.65 m along it from its node on the turret, above the hull.
    const KQVector3 muzzle = shot->GetPayloadFloat3(2);
    const KQVector3 coax = bastion_->GetTurret(1)->GetComponentNode(1)->GetWorldTransform().GetPosition();
    EXPECT_NEAR((muzzle - coax).Length(), 0.65f, 0.05f);
    const KQVector3 at = bastion_->GetVehicleState().mPosition;
    EXPECT_GT(muzzle.z - at.z, 1.5f) << "the turret stands on the hull";
    const KQVector3 direction = shot->GetPayloadFloat3(3);
    EXPECT_NEAR(direction.Dot(bastion_->GetTurret(1)->GetMuzzleDirection()), 1.0f, 1e-3f);
    EXPECT_GT(direction.Dot(bastion_->GetFacingDirection()), 0.9f) << "the turret at rest looks ahead";

    // Released, the fully automatic gun stops at once.
    Frames(10, false);
    EXPECT_EQ(sent_.Count(kMsgID_Gunshot), rounds);
    bastion_->RemoveRider(71);
}

TEST_F(SampleMapBastion, TheMainGunFiresOneShellAPressFromItsMuzzle) {
    Frames(30, false, 0);
    // The press throws at once; the muzzle is compared in the same frame, the hull still settling.
    Frames(1, true, 0);
    ASSERT_EQ(sent_.Count(kMsgID_ControllerThrewItem), 1u);
    EXPECT_EQ(sent_.Count(kMsgID_Gunshot), 0u);
    const KQGameMessage* shell = sent_.Last(kMsgID_ControllerThrewItem);
    EXPECT_EQ(shell->GetPayloadChar(1), 0);
    const KQVector3 gun = bastion_->GetTurret(0)->GetComponentNode(1)->GetWorldTransform().GetPosition();
    const KQVector3 muzzle = gun + bastion_->GetTurret(0)->GetMuzzleDirection() * 2.6f;
    EXPECT_NEAR((shell->GetPayloadFloat3(2) - muzzle).Length(), 0.0f, 0.05f) << "from the end of the main gun";
    EXPECT_NEAR(shell->GetPayloadFloat3(3).Dot(bastion_->GetTurret(0)->GetMuzzleDirection()), 1.0f, 1e-3f);
    Frames(19, true, 0);
    EXPECT_EQ(sent_.Count(kMsgID_ControllerThrewItem), 1u) << "held, no more";
    Frames(5, false, 0);
    Frames(5, true, 0);
    EXPECT_EQ(sent_.Count(kMsgID_ControllerThrewItem), 2u) << "a second press, a second shell";
}

}  // namespace
}  // namespace objects_test
