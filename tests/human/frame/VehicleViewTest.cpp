// The soldier's camera under the mission's vehicle view: a rider sees from the vehicle's
// camera point while the vehicle's last turret follows his look, and a soldier whose vehicle
// is gone keeps his camera point.
#include <gtest/gtest.h>

#include <vector>

#include "human/damage/DamageFixture.h"
#include "sim/IVokSimulationMgr.h"
#include "sim/objects/ISimRiddenVehicle.h"

namespace {

using human_test::DamageTest;

// The simulation manager as far as the camera stage asks it: is the vehicle view on.
class ViewSimulation : public IVokSimulationMgr {
public:
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    void DumpMemoryStats() override {}
    void SetPlayerRunSpeed(float) override {}
    bool IsVehicleViewOn() const override { return mOn; }
    bool mOn = true;
};

// A vehicle that records where its rider's view aims its turret.
class ViewedVehicle : public simulation_test::TestController, public ISimRiddenVehicle {
public:
    std::int32_t GetPassengerSeatType(std::uint32_t) const override { return 0; }
    void RemovePassenger(std::uint32_t) override {}
    void NoteRiderShot() override {}
    void FollowRiderView(const KQVector3& point) override { mAims.push_back(point); }
    KQVector3 GetRiderViewPoint() const override { return KQVector3(7.0f, 8.0f, 9.0f); }
    std::vector<KQVector3> mAims;
};

class VehicleViewTest : public DamageTest {
protected:
    void SetUp() override {
        DamageTest::SetUp();
        previousSim_ = IVokSimulationMgr::Set(&sim_);
    }
    void TearDown() override {
        IVokSimulationMgr::Set(previousSim_);
        DamageTest::TearDown();
    }
    ViewSimulation sim_;

private:
    IVokSimulationMgr* previousSim_ = nullptr;
};

TEST_F(VehicleViewTest, ARiderSeesFromTheVehicleAndItsTurretFollowsHisLook) {
    SimHuman& s = Troop(10, kPlayer, KQVector3(1.0f, 2.0f, 0.0f));
    ViewedVehicle truck;
    table_.mObjects[40] = &truck;
    s.EnterVehicle(KQVector3(1.0f, 2.0f, 1.0f), KQQuat(), nullptr, 40, 0);
    s.SetCameraPoint(KQVector3(1.0f, 2.0f, 1.5f));
    s.UpdateCameraLookDirection();  // the look along +x
    s.UpdateCameraLocation();
    ASSERT_EQ(truck.mAims.size(), 1u);
    // The aim lies 100 m along the look from last frame's camera point.
    const KQVector3 look = s.GetCurrentState().GetLookDirection();
    EXPECT_NEAR(truck.mAims[0].x, 1.0f + 100.0f * look.x, 1e-3f);
    EXPECT_NEAR(truck.mAims[0].y, 2.0f + 100.0f * look.y, 1e-3f);
    EXPECT_NEAR(truck.mAims[0].z, 1.5f + 100.0f * look.z, 1e-3f);
    EXPECT_FLOAT_EQ(s.GetCameraPoint().x, 7.0f);
    EXPECT_FLOAT_EQ(s.GetCameraPoint().z, 9.0f);

    // Its vehicle gone, the camera point stays as it was; the view off, the motion's point.
    table_.mObjects.erase(40);
    s.SetCameraPoint(KQVector3(3.0f, 3.0f, 3.0f));
    s.UpdateCameraLocation();
    EXPECT_FLOAT_EQ(s.GetCameraPoint().x, 3.0f);
    EXPECT_EQ(truck.mAims.size(), 1u);
    sim_.mOn = false;
    s.UpdateCameraLocation();
    EXPECT_NE(s.GetCameraPoint().x, 3.0f);
}

}  // namespace
