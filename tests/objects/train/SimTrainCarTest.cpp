// Train cars on the sample map's static world with our engine and boxcar models: the body
// each car builds, the first car keyframed for one frame and then rolling at its speed, the
// cars behind set hinge to hinge and jointed, and the stop points at the cars' own heights.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "objects/SampleMapWorld.h"
#include "objects/train/SimTrainCar.h"
#include "platform/physics/PhysBody.h"
#include "platform/physics/PhysConstraint.h"
#include "platform/physics/PhysWorld.h"
#include "scene/node/KQNode.h"
#include "support/TestEnvironment.h"
#include "world/physics/DynamicObjectShape.h"
#include "world/physics/RigidBodyCollisionFilter.h"
#include "world/scene/SimScene.h"

namespace objects_test {
namespace {

constexpr float kStep = 1.0f / 60.0f;

// A car of a train the test keeps in order, first car first.
class ListedCar : public SimTrainCar {
public:
    explicit ListedCar(const std::vector<std::unique_ptr<ListedCar>>& train) : mTrain(train) {}

protected:
    const SimTrainCar* FindCarAhead() const override {
        for (std::size_t i = 1; i < mTrain.size(); ++i)
            if (mTrain[i].get() == this) return mTrain[i - 1].get();
        return nullptr;
    }
    const SimTrainCar* FindFirstCar() const override { return mTrain.empty() ? nullptr : mTrain[0].get(); }

private:
    const std::vector<std::unique_ptr<ListedCar>>& mTrain;
};

class TrainCarTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (tavrin::test::SourceDir().empty()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
        std::string error;
        world_ = LoadSampleMapWorld(error);
        ASSERT_NE(world_, nullptr) << error;
        ASSERT_NE(SimScene::Get()->GetHavokWorld(), nullptr);
    }
    void TearDown() override {
        Clear();
        world_.reset();
    }
    // Last car first: each holds its joint to the car ahead.
    void Clear() {
        while (!train_.empty()) train_.pop_back();
    }

    ListedCar& Add(const char* model, const KQVector3& at, bool first, const KQVector3& stop, float speed = 2.0f) {
        train_.push_back(std::make_unique<ListedCar>(train_));
        ListedCar& car = *train_.back();
        EXPECT_TRUE(car.Initialize(at, KQString(model), KQString(model), speed, first, stop));
        return car;
    }
    // A frame as the simulation runs it: the physics steps, then each car in order.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            SimScene::Get()->GetHavokWorld()->Step(kStep);
            for (auto& car : train_) car->Update();
        }
    }

    std::unique_ptr<shtmake::MapWorld> world_;
    std::vector<std::unique_ptr<ListedCar>> train_;
};

TEST_F(TrainCarTest, AFirstCarIsKeyframedOneFrameThenRollsTowardItsStop) {
    const KQVector3 start(-10.0f, -20.0f, 0.0f);
    ListedCar& engine = Add("v_engine.pob", start, true, KQVector3(20.0f, -20.0f, 0.0f));
    ASSERT_NE(engine.GetRigidBody(), nullptr);
    const plat::phys::RigidBody& body = *engine.GetRigidBody();
    EXPECT_TRUE(body.IsInWorld());
    EXPECT_EQ(body.GetMotionType(), plat::phys::kMotion_BoxInertia);
    EXPECT_FLOAT_EQ(body.GetMass(), 10000.0f);
    EXPECT_FLOAT_EQ(body.GetLinearDamping(), 0.5f);
    EXPECT_FLOAT_EQ(body.GetAngularDamping(), 0.8f);
    EXPECT_FLOAT_EQ(body.GetFriction(), 0.2f);
    EXPECT_FLOAT_EQ(body.GetRestitution(), 0.01f);
    EXPECT_EQ(body.GetFilterWord(), RigidBodyCollisionFilter::kFlag_TrainCar);
    EXPECT_EQ(engine.GetShape()->GetUserValue(), SimScene::kTrainCarShape);
    // The engine's box, 8 x 2.6 x 3.4 m, about its rails: a box of those half extents.
    float inertia[3];
    body.GetLocalInertia(inertia);
    EXPECT_NEAR(inertia[0], 10000.0f / 3.0f * (1.3f * 1.3f + 1.7f * 1.7f), 50.0f);
    EXPECT_NEAR(inertia[2], 10000.0f / 3.0f * (4.0f * 4.0f + 1.3f * 1.3f), 50.0f);
    EXPECT_NEAR(engine.GetVelocity().x, 2.0f, 1e-5f);
    EXPECT_NEAR(engine.GetNode()->GetWorldTransform().GetPosition().x, start.x, 1e-4f);

    Frames(1);
    EXPECT_EQ(body.GetMotionType(), plat::phys::kMotion_Keyframed) << "connected, held for one frame";
    Frames(1);
    EXPECT_EQ(body.GetMotionType(), plat::phys::kMotion_BoxInertia);
    Frames(120);
    const KQVector3 at = engine.GetPosition();
    // Two seconds at 2 m/s less the damping's share of each frame.
    EXPECT_GT(at.x - start.x, 3.0f);
    EXPECT_LT(at.x - start.x, 4.1f);
    EXPECT_NEAR(at.y, start.y, 0.05f);
    EXPECT_NEAR(at.z, 0.0f, 0.1f) << "on the yard's ground";
    EXPECT_NEAR(engine.GetNode()->GetWorldTransform().GetPosition().x, at.x, 1e-4f) << "the node follows the body";
    EXPECT_EQ(engine.GetJoint(), nullptr);
}

TEST_F(TrainCarTest, CarsBehindAreJointedHingeToHingeAndKeepTheirOwnVelocities) {
    // Set down roughly; the first update places them. The boxcars head for points of their
    // own: they take the engine's stop point, but keep their own velocities.
    ListedCar& engine = Add("v_engine.pob", KQVector3(0.0f, -20.0f, 0.0f), true, KQVector3(30.0f, -20.0f, 0.0f), 1.0f);
    ListedCar& middle = Add("v_boxcar.pob", KQVector3(-9.0f, -20.3f, 0.0f), false, KQVector3(-9.0f, 10.0f, 0.0f), 0.5f);
    ListedCar& last = Add("v_boxcar.pob", KQVector3(-17.0f, -19.8f, 0.0f), false, KQVector3(40.0f, -19.8f, 0.0f), 1.0f);
    const KQVector3 middleVelocity = middle.GetVelocity();
    EXPECT_NEAR(middleVelocity.y, 0.5f, 1e-5f);

    Frames(1);
    for (const ListedCar* car : {&middle, &last}) {
        const ListedCar& ahead = car == &middle ? engine : middle;
        const KQVector3 gap = car->GetFrontHinge() - ahead.GetBackHinge();
        EXPECT_LT(gap.Length(), 1e-3f) << "hinge to hinge";
        ASSERT_NE(car->GetJoint(), nullptr);
        EXPECT_EQ(car->GetJoint()->GetBodyA(), car->GetRigidBody());
        EXPECT_EQ(car->GetJoint()->GetBodyB(), ahead.GetRigidBody());
        EXPECT_NE(car->GetJoint()->GetWorld(), nullptr);
        KQVector3 stop;
        car->GetStopPoint(stop);
        EXPECT_NEAR(stop.x, 30.0f, 1e-4f);
        EXPECT_NEAR(stop.y, -20.0f, 1e-4f);
    }
    // The engine's model has its couplings 0.3 m beyond its ends: 4.3 + 3.8 m apart.
    EXPECT_NEAR(engine.GetPosition().x - middle.GetPosition().x, 8.1f, 1e-3f);
    EXPECT_NEAR(middle.GetPosition().y, -20.0f, 1e-3f);
    EXPECT_EQ(middle.GetVelocity().x, middleVelocity.x) << "its own velocity";
    EXPECT_EQ(middle.GetVelocity().y, middleVelocity.y);

    Frames(180);
    // Rolling on, the hinges held together.
    EXPECT_GT(engine.GetPosition().x, 1.0f);
    for (const ListedCar* car : {&middle, &last}) {
        const ListedCar& ahead = car == &middle ? engine : middle;
        EXPECT_LT((car->GetFrontHinge() - ahead.GetBackHinge()).Length(), 0.05f);
    }
}

TEST_F(TrainCarTest, StopPointsTakeEachCarsOwnHeight) {
    // A stop point above or below the train: each car's lies at the height it stood at as it
    // connected, the boxcar's being the engine's stop point.
    for (const float stopHeight : {25.0f, -25.0f}) {
        Clear();
        ListedCar& engine = Add("v_engine.pob", KQVector3(0.0f, 20.0f, 0.5f), true, KQVector3(30.0f, 20.0f, stopHeight));
        ListedCar& car = Add("v_boxcar.pob", KQVector3(-8.0f, 20.0f, 0.25f), false, KQVector3(0.0f, 0.0f, 0.0f));
        Frames(1);
        const struct {
            const ListedCar* car;
            float height;
        } cars[] = {{&engine, 0.5f}, {&car, 0.25f}};
        for (const auto& c : cars) {
            KQVector3 stop;
            c.car->GetStopPoint(stop);
            EXPECT_NEAR(stop.z, c.height, 1e-4f) << stopHeight;
            EXPECT_NEAR(stop.x, 30.0f, 1e-4f) << stopHeight;
        }
    }
}

TEST_F(TrainCarTest, AStopPointAtTheStartLeavesTheCarStanding) {
    const KQVector3 start(-10.0f, 20.0f, 0.0f);
    ListedCar& engine = Add("v_engine.pob", start, true, start);
    EXPECT_EQ(engine.GetVelocity().Length(), 0.0f);
    Frames(60);
    const KQVector3 at = engine.GetPosition();
    EXPECT_FALSE(std::isnan(at.x));
    EXPECT_NEAR(at.x, start.x, 0.05f);
    EXPECT_NEAR(at.y, start.y, 0.05f);
    // Facing the x axis: no turn made from a zero direction.
    float q[4];
    engine.GetRigidBody()->GetRotation(q);
    EXPECT_NEAR(std::fabs(q[3]), 1.0f, 1e-3f);
}

}  // namespace
}  // namespace objects_test
