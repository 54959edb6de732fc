// The sample truck (data/actor/truck.vcl over data/models/truck.pob) on the sample map's
// static world as the game loads it from its cache: it stands on its four wheels, drives
// ahead on the gas, turns with the steering and stops; soldiers board it (a driver and the
// bed) and leave it, the bed's riders one after another through its queue; and our tracked
// carrier (data/actor/crawler.vcl), whose twelve wheels come from its treads' bones and motion bank;
// and the ford mission's gunship (data/actor/kite.vcl), whose rotors spin up to their blurred
// models two seconds after they are switched on.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "ShtMaker.h"
#include "data/equipment/VehicleFile.h"
#include "frame/messages/KQMessageIDs.h"
#include "objects/guns/GunFixture.h"
#include "objects/vehicles/FakeRider.h"
#include "objects/vehicles/SimGroundVehicle.h"
#include "objects/vehicles/SimHelicopter.h"
#include "platform/physics/PhysBody.h"
#include "platform/physics/PhysVehicle.h"
#include "objects/vehicles/VehicleDoor.h"
#include "platform/physics/PhysWorld.h"
#include "render/IKQNode.h"
#include "sim/objects/GameObjectFixture.h"
#include "state/IVokDataMgr.h"
#include "state/datamgr/FakeDataTable.h"
#include "support/TestEnvironment.h"
#include "world/physics/SimScenePhysics.h"
#include "world/physics/VehicleShape.h"
#include "world/scene/SimScene.h"

namespace objects_test {
namespace {

std::string DataDir() { return tavrin::test::SourceDir() + "/data"; }

class TruckData : public IVokDataMgr {
public:
    TruckData() : mPrevious(IVokDataMgr::Set(this)) {
        std::ifstream in(DataDir() + "/actor/truck.vcl");
        std::ifstream crawler(DataDir() + "/actor/crawler.vcl");
        std::ifstream kite(DataDir() + "/actor/kite.vcl");
        mLoaded = mTruck.LoadFromStream(in) && mCrawler.LoadFromStream(crawler) && mKite.LoadFromStream(kite);
        mVehicles.Add(&mTruck, "truck.vcl");
        mVehicles.Add(&mCrawler, "crawler.vcl");
        mVehicles.Add(&mKite, "kite.vcl");
    }
    ~TruckData() override { IVokDataMgr::Set(mPrevious); }
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    const IVokDataTable* GetTable(VokTable table) const override {
        return table == VokTable::Vehicles ? &mVehicles : nullptr;
    }
    VehicleFile mTruck, mCrawler, mKite;
    bool mLoaded = false;
    tavrin::test::FakeDataTable<VehicleFile> mVehicles;

private:
    IVokDataMgr* mPrevious;
};

class SampleMapTruck : public sim_test::GameObjectTest {
protected:
    void SetUp() override {
        if (tavrin::test::SourceDir().empty()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
        GameObjectTest::SetUp();
        world_ = std::make_unique<shtmake::MapWorld>(DataDir());
        ASSERT_TRUE(world_->LoadMap("kessa_valley.map")) << world_->GetError();
        std::ifstream cache(DataDir() + "/maps/kessa_valley.sht", std::ios::binary);
        ASSERT_TRUE(world_->ReadCache(cache)) << world_->GetError();
        ASSERT_NE(SimScene::Get()->GetHavokWorld(), nullptr);
    }
    void TearDown() override {
        truck_.reset();
        world_.reset();
        if (!tavrin::test::SourceDir().empty()) GameObjectTest::TearDown();
    }
    void Run(int steps) {
        for (int i = 0; i < steps; ++i) {
            SimScene::Get()->GetHavokWorld()->Step(0.016f);
            truck_->UpdateTurrets();
        }
    }
    void Make(const char* file, const KQVector3& at) {
        truck_ = std::make_unique<SimGroundVehicle>();
        Place(*truck_, 91, "Sample vehicle", file, at);
    }
    // The vehicle of that file made at the point, this console's.
    static void Place(SimVehicle& vehicle, std::uint32_t id, const char* name, const char* file, const KQVector3& at) {
        vehicle.SetGameObjectID(id);
        vehicle.SetOwner(0);
        bus_test::MessageRef init(kMsgID_InitSimVehicle);
        init->AddPayload(name);
        init->AddPayload(file);
        init->AddPayload(at);
        init->AddPayload(0u);
        init->AddPayload(1u);
        init->AddPayload(1u);
        init->AddPayload(0.0f);
        vehicle.Initialize(init.get());
    }
    float Heading() const {
        const KQVector3& f = truck_->GetVehicleState().mFacingDirection;
        return std::atan2(f.y, f.x);
    }

    std::unique_ptr<shtmake::MapWorld> world_;
    TruckData data_;
    std::unique_ptr<SimGroundVehicle> truck_;
};

TEST_F(SampleMapTruck, StandsOnItsWheelsDrivesTurnsAndStops) {
    ASSERT_TRUE(data_.mLoaded);
    Make("truck.vcl", KQVector3(-14.0f, -16.0f, 0.3f));
    ASSERT_EQ(truck_->GetNumWheelNodes(), 4u);
    ASSERT_NE(truck_->GetRaycastVehicle(), nullptr);
    EXPECT_EQ(truck_->GetNumGasTanks(), 1u);

    Run(90);
    const KQVector3 start = truck_->GetVehicleState().mPosition;
    EXPECT_NEAR(start.z, 0.0f, 0.6f) << "the truck should rest on the yard's ground";
    // A shot from above (filter information 1) meets the hull's detail shapes.
    {
        const float from[3] = {start.x, start.y, start.z + 6.0f};
        const float to[3] = {start.x, start.y, start.z + 1.0f};
        plat::phys::RayHit hit;
        ASSERT_TRUE(SimScene::Get()->GetHavokWorld()->CastRay(from, to, 0, hit, nullptr, 1));
        EXPECT_EQ(hit.body, truck_->GetChassisBody());
        EXPECT_GE(truck_->GetVehicleShape()->GetHitDetailShape(), 0);
    }
    EXPECT_LT(truck_->GetVehicleState().mSpeed, 0.5f);

    truck_->SetGas(1.0f);
    Run(120);
    EXPECT_GT(truck_->GetVehicleState().mPosition.x - start.x, 3.0f);
    EXPECT_GT(truck_->GetSignedSpeed(), 1.0f);

    const float heading = Heading();
    truck_->SetSteering(-1.0f);
    Run(90);
    EXPECT_GT(std::fabs(Heading() - heading), 0.2f);

    truck_->SetGas(0.0f);
    truck_->SetSteering(0.0f);
    truck_->SetBrake(1.0f);
    Run(90);
    truck_->SetBrake(0.0f);
    truck_->SetHandBrake(true);
    Run(300);
    EXPECT_LT(truck_->GetVehicleState().mSpeed, 0.3f);
    EXPECT_NEAR(truck_->GetVehicleState().mPosition.z, start.z, 0.6f);
}

TEST_F(SampleMapTruck, TrackedCarrierRunsOnTheWheelsOfItsTreads) {
    ASSERT_TRUE(data_.mLoaded);
    Make("crawler.vcl", KQVector3(-14.0f, 22.0f, 0.3f));
    EXPECT_TRUE(truck_->HasTreads());
    ASSERT_NE(truck_->GetTreadsNode(), nullptr);
    EXPECT_EQ(std::string(truck_->GetTreadsNode()->GetName().CStr()).rfind("TankTread", 0), 0u);
    const GroundVehicleSetupInfo& info = truck_->GetSetupInfo();
    ASSERT_EQ(info.mWheelCenterPoint.Size(), 12u);
    ASSERT_EQ(info.mWheelAnchorPoint.Size(), 12u);
    // Left and right in turn from the front; the radius is the anchor's height over the bone.
    EXPECT_NEAR(info.mWheelCenterPoint[1].x, 1.75f, 1e-3f);
    EXPECT_NEAR(info.mWheelCenterPoint[1].y, -1.0f, 1e-3f);
    EXPECT_NEAR(info.mWheelRadius[0], 0.35f, 1e-3f);
    ASSERT_NE(truck_->GetRaycastVehicle(), nullptr);
    EXPECT_EQ(truck_->GetRaycastVehicle()->GetNumWheels(), 12);
    EXPECT_NE(truck_->GetTreadsBody(), nullptr);
    EXPECT_EQ(truck_->GetNumEngines(), 1u);

    Run(90);
    const KQVector3 start = truck_->GetVehicleState().mPosition;
    truck_->SetGas(1.0f);
    Run(150);
    EXPECT_GT(truck_->GetVehicleState().mPosition.x - start.x, 2.0f);
    EXPECT_LT(truck_->GetTreadAnimationSpeed(), 0.0f);
    float chassis[3];
    truck_->GetChassisBody()->GetPosition(chassis);
    EXPECT_GT(chassis[2], -1.0f) << "the carrier stays on the ground";
}

// A driver and three riders of the bed board the sample truck and get off: the driver
// through his door, the bed's riders one after another at the step-off point behind it,
// while the truck holds still until the last is off.
TEST_F(SampleMapTruck, SoldiersBoardTheTruckAndLeaveThroughTheQueue) {
    ASSERT_TRUE(data_.mLoaded);
    FindingObjects objects;
    IVokObjectMgr* previous = IVokObjectMgr::Set(&objects);
    truck_ = std::make_unique<SimGroundVehicle>();
    truck_->SetGameObjectID(91);
    truck_->SetOwner(0);
    bus_test::MessageRef init(kMsgID_InitSimVehicle);
    init->AddPayload("Pump Truck");
    init->AddPayload("truck.vcl");
    init->AddPayload(KQVector3(-14.0f, -16.0f, 0.3f));
    init->AddPayload(0u);
    init->AddPayload(1u);
    init->AddPayload(1u);
    init->AddPayload(0.0f);
    truck_->Initialize(init.get());
    // The model's seats: driver, passenger and four on the bed; a door on each side of the cab.
    ASSERT_EQ(truck_->GetNumSeats(), 6u);
    EXPECT_EQ(truck_->GetSeat(0).mType, 0);
    EXPECT_EQ(truck_->GetSeat(1).mType, 3);
    for (std::uint32_t i = 2; i < 6; ++i) EXPECT_EQ(truck_->GetSeat(i).mType, 4);
    ASSERT_EQ(truck_->GetNumDoors(true), 1u);
    ASSERT_EQ(truck_->GetNumDoors(false), 1u);
    Run(60);

    std::vector<std::unique_ptr<FakeRider>> riders;
    for (std::uint32_t id = 70; id < 74; ++id) {
        riders.push_back(std::make_unique<FakeRider>(id));
        objects.mObjects[id] = riders.back().get();
    }
    FakeRider& driver = *riders[0];
    truck_->HandleEnterVehicle(driver, true);
    for (std::size_t i = 1; i < riders.size(); ++i) truck_->HandleEnterVehicle(*riders[i], false);
    EXPECT_EQ(truck_->GetDriver(), &driver);
    EXPECT_EQ(truck_->GetPassengerSeatType(70), 0);
    // With the passenger seat free the first of the others sits in the cab, the rest on the bed.
    EXPECT_EQ(truck_->GetPassengerSeatType(71), 3);
    EXPECT_EQ(truck_->GetPassengerSeatType(72), 4);
    EXPECT_EQ(truck_->GetPassengerSeatType(73), 4);
    // Each frame every rider is put on his seat: the cab's above the cab floor, in the world.
    truck_->Update();
    const KQVector3 at = truck_->GetVehicleState().mPosition;
    EXPECT_NEAR(driver.mAt.x - at.x, 1.4f, 0.3f);
    EXPECT_GT(driver.mAt.z - at.z, 1.0f);
    EXPECT_LT(riders[2]->mAt.x - at.x, 0.0f) << "the bed is behind the cab";

    // The driver gets off through his door, which swings open over one second.
    truck_->HandleExitVehicle(driver);
    EXPECT_EQ(truck_->GetDriver(), nullptr);
    EXPECT_EQ(driver.mRequests, std::vector<std::int32_t>{5});
    EXPECT_EQ(truck_->GetNumMovingDoors(), 1u);
    for (int i = 0; i < 12; ++i) {
        GameObjectTest::Run(100);
        truck_->Update();
    }
    EXPECT_EQ(truck_->GetDoor(true, 0)->mOpen, 1);
    truck_->RemoveRider(70);

    // The bed's two riders leave in the order they asked, at the step-off point behind the truck.
    FakeRider& first = *riders[3];
    FakeRider& second = *riders[2];
    truck_->HandleExitVehicle(first);
    truck_->HandleExitVehicle(second);
    EXPECT_TRUE(truck_->IsHoldingStill());
    truck_->Update();
    EXPECT_EQ(first.mRequests, std::vector<std::int32_t>{5});
    EXPECT_TRUE(first.mDismountFlag);
    EXPECT_TRUE(second.mRequests.empty());
    EXPECT_LT(first.mAt.x - at.x, -2.5f) << "at the point behind the bed";
    first.mMotionState = 5;
    truck_->Update();
    EXPECT_TRUE(second.mRequests.empty()) << "one at a time";
    truck_->RemoveRider(first.GetGameObjectID());
    truck_->Update();
    EXPECT_EQ(second.mRequests, std::vector<std::int32_t>{5});
    second.mMotionState = 5;
    truck_->RemoveRider(second.GetGameObjectID());
    EXPECT_FALSE(truck_->IsHoldingStill()) << "free to go once the bed is empty";
    EXPECT_TRUE(truck_->IsDismountQueueEmpty());
    EXPECT_TRUE(truck_->IsRiding(*riders[1]));
    truck_.reset();
    IVokObjectMgr::Set(previous);
}

// A helicopter on a steady clock of 60 frames a second.
class SampleHelicopter : public SimHelicopter {
protected:
    float FrameTime() const override { return 1.0f / 60.0f; }
};

TEST_F(SampleMapTruck, TheGunshipsRotorsShowBlurredTwoSecondsAfterTheyAreSwitchedOn) {
    ASSERT_TRUE(data_.mLoaded);
    SampleHelicopter kite;
    Place(kite, 92, "Kite", "kite.vcl", KQVector3(15.5f, 8.2f, 0.0f));
    const SimHelicopter::Propellor& top = kite.GetTopPropellor();
    const SimHelicopter::Propellor& rear = kite.GetRearPropellor();
    ASSERT_TRUE(top.mBlurryNode && top.mRealNode && rear.mBlurryNode && rear.mRealNode)
        << "the model has the four blade nodes";
    EXPECT_TRUE(kite.IsLanded());

    // Switched off, the rotors stop within five seconds and the still models show.
    kite.SetBladesOn(false);
    for (int frame = 0; frame < 5 * 60 + 2; ++frame) kite.Update();
    ASSERT_EQ(kite.GetRotorRate(), 0.0f);
    ASSERT_FALSE(kite.AreBladesBlurred());
    EXPECT_FALSE(top.mRealNode->GetStateFlag()) << "the still model shows";
    EXPECT_TRUE(top.mBlurryNode->GetStateFlag());

    kite.SetBladesOn(true);
    for (int frame = 0; frame < 60; ++frame) kite.Update();
    EXPECT_FALSE(kite.AreBladesBlurred()) << "not yet after 1.0 s";
    for (int frame = 0; frame < 60; ++frame) kite.Update();
    EXPECT_TRUE(kite.AreBladesBlurred()) << "blurred after 2.0 s";
    EXPECT_NEAR(kite.GetRotorSpeed(), 1.0f, 0.01f);
    EXPECT_FALSE(top.mBlurryNode->GetStateFlag()) << "the blurred models show";
    EXPECT_FALSE(rear.mBlurryNode->GetStateFlag());
    EXPECT_TRUE(top.mRealNode->GetStateFlag());
    EXPECT_TRUE(rear.mRealNode->GetStateFlag());
}

}  // namespace
}  // namespace objects_test
