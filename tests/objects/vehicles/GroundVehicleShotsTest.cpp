// A ground vehicle's launcher shot in the running simulation: the split-screen camera of the
// active player shakes when the muzzle is 10 m away, and not when it is 30 m away.
#include <gtest/gtest.h>

#include "objects/vehicles/GroundVehicleFixture.h"
#include "simulation/SimulationMgrFixture.h"
#include "simulation/camera/SimCamera.h"

namespace objects_test {
namespace {

class GroundVehicleShots : public simulation_test::SimulationMgrTest {};

TEST_F(GroundVehicleShots, ALauncherShakesTheCamerasOfPlayersWithinThirtyMetres) {
    GroundVehicleData data;
    SimCamera* camera = sim_->GetSimCamera(0);
    ASSERT_NE(camera, nullptr);
    const struct {
        float distance;
        bool shakes;
    } cases[] = {{30.0f, false}, {45.0f, false}, {10.0f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        TestGroundVehicle truck;
        truck.FourWheels();
        truck.SetGameObjectID(300);
        bus_test::MessageRef init(kMsgID_InitSimVehicle);
        init->AddPayload("Launcher truck");
        init->AddPayload("type1.vcl");
        init->AddPayload(KQVector3(0.0f, 0.0f, 0.0f));
        init->AddPayload(0u);
        init->AddPayload(1u);
        init->AddPayload(1u);
        init->AddPayload(0.0f);
        truck.Initialize(init.get());
        ASSERT_NE(truck.GetActor(), nullptr);
        truck.SetPosition(camera->GetPosition() + KQVector3(c.distance, 0.0f, 0.0f));
        // Slot 0 holds no firearm: the shot is a launcher's.
        truck.HandleFiredWeapon(0, KQVector3(1.0f, 0.0f, 0.0f));
        EXPECT_EQ(camera->IsShaking(), c.shakes);
    }
}

}  // namespace
}  // namespace objects_test
