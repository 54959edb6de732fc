// Where an attacker aims at a vehicle: its position without weak points, its engine, or the
// gas tank kept, picked again at most once a second and never again once none was found.
#include <gtest/gtest.h>

#include "ai/VokAIMgr.h"
#include "frame/clock/KQClockMgr.h"
#include "objects/vehicles/GroundVehicleFixture.h"

namespace {

using objects_test::TestGroundVehicle;

class VehicleAimPointTest : public objects_test::GroundVehicleTest {
protected:
    void SetUp() override {
        GroundVehicleTest::SetUp();
        ai_ = VokAIMgr::Create();
    }
    void TearDown() override {
        delete ai_;
        GroundVehicleTest::TearDown();
    }
    // Frames of 50 ms (a frame moves the game clock 0.1 s at most).
    void Pass(std::uint32_t ms) {
        for (; ms > 0; ms -= 50) {
            bus_test::FakeNow() += 50;
            clock_->Update();
        }
    }
    KQVector3 Aim(const VokSimController& vehicle, const KQVector3& from, bool weak = true) {
        KQVector3 at(99.0f, 99.0f, 99.0f);
        ai_->GetVehicleAimPoint(&vehicle, from, weak, keep_, tank_, next_, at);
        return at;
    }

    VokAIMgr* ai_ = nullptr;
    bool keep_ = true;
    std::int32_t tank_ = 0;
    float next_ = 0.0f;
};

TEST_F(VehicleAimPointTest, WithoutWeakPointsTheVehicleItself) {
    TestGroundVehicle bare;
    bare.FourWheels();
    Place(bare, 1, KQVector3(5.0f, 6.0f, 0.0f));
    const KQVector3 at = Aim(bare, KQVector3(0, 0, 0));
    EXPECT_FLOAT_EQ(at.x, bare.GetPosition().x);
    EXPECT_FLOAT_EQ(at.y, bare.GetPosition().y);
    EXPECT_TRUE(keep_) << "nothing to choose from, nothing changed";
}

TEST_F(VehicleAimPointTest, TheGasTankChoiceChangesAtMostOnceASecond) {
    TestGroundVehicle truck;
    truck.FourWheels();
    truck.mBodyParts = {{"<gastank1>", KQVector3(1, 0, 1), TestGroundVehicle::Small()},
                        {"<gastank2>", KQVector3(-1, 0, 1), TestGroundVehicle::Small()}};
    Place(truck, 1);
    ASSERT_TRUE(truck.HasGasTanks());
    Pass(100);
    KQVector3 at = Aim(truck, KQVector3(5, 0, 1));
    EXPECT_EQ(tank_, 0) << "the nearer one";
    EXPECT_NEAR(at.x, 1.0f, 1e-4f);
    const float picked = next_;
    Pass(500);
    at = Aim(truck, KQVector3(-5, 0, 1));
    EXPECT_EQ(tank_, 0) << "kept within the second";
    EXPECT_NEAR(at.x, 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(next_, picked);
    Pass(600);
    at = Aim(truck, KQVector3(-5, 0, 1));
    EXPECT_EQ(tank_, 1);
    EXPECT_NEAR(at.x, -1.0f, 1e-4f);

    // Once no tank is kept, the engine (here the vehicle's own point) and never a tank again.
    tank_ = -1;
    at = Aim(truck, KQVector3(5, 0, 1));
    EXPECT_EQ(tank_, -1);
    KQVector3 engine;
    truck.GetEnginePosition(engine);
    EXPECT_FLOAT_EQ(at.x, engine.x);
    keep_ = false;
    tank_ = 0;
    Pass(2000);
    Aim(truck, KQVector3(5, 0, 1));
    EXPECT_EQ(tank_, 0) << "not picked while not kept";
}

}  // namespace
