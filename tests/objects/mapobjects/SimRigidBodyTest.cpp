// Rigid-body map objects: their body over their model's shapes or one box, the master's
// damage messages from shots and blasts, the push on every system and the velocity ring.
#include <gtest/gtest.h>

#include <algorithm>

#include "objects/mapobjects/MapObjectFixture.h"
#include "objects/mapobjects/SimRigidBody.h"
#include "platform/physics/PhysBody.h"
#include "world/physics/DynamicObjectShape.h"
#include "world/physics/SimRigidBodyCollisionListener.h"
#include "world/physics/SimScenePhysics.h"

namespace objects_test {
namespace {

class RigidBodyTest : public MapObjectTest {
protected:
    void SetUp() override {
        MapObjectTest::SetUp();
        sent_.Listen({kMsgID_RigidBodyDamaged});
    }
    SimRigidBody& MakeBody() {
        SimRigidBody& body = Make<SimRigidBody>("drum");
        body.BuildRigidBody();
        return body;
    }
    const KQGameMessage* LastDamage() const { return sent_.Last(kMsgID_RigidBodyDamaged); }
};

TEST_F(RigidBodyTest, AShapelessNodeGetsOneBoxOfItsBounds) {
    SimRigidBody& object = MakeBody();
    ASSERT_NE(object.GetRigidBody(), nullptr);
    const plat::phys::RigidBody& body = *object.GetRigidBody();
    EXPECT_TRUE(body.IsInWorld());
    EXPECT_EQ(body.GetMotionType(), plat::phys::kMotion_BoxInertia);
    ASSERT_EQ(object.GetShape()->GetNumChildren(), 1) << "one box";
    EXPECT_EQ(object.GetShape()->GetNumPropShapes(), 0);
    EXPECT_FLOAT_EQ(body.GetLinearDamping(), 0.05f);
    EXPECT_FLOAT_EQ(body.GetAngularDamping(), 0.5f);
    EXPECT_FLOAT_EQ(body.GetRestitution(), 0.05f);
    // Ten times the node's sphere (this fake model has none: the least mass).
    EXPECT_NEAR(body.GetMass(), std::max(object.GetNode()->GetBoundingSphere().GetRadius() * 10.0f, 0.1f), 1e-3f);
    EXPECT_EQ(body.GetOwner(), static_cast<ISimBodyOwner*>(&object));
    EXPECT_NE(object.GetCollisionListener(), nullptr);
    // Leaving the world takes the listener.
    scene_.GetPhysics()->RemoveRigidBody(object.GetRigidBody());
    EXPECT_EQ(object.GetCollisionListener(), nullptr);
}

TEST_F(RigidBodyTest, ShotsAndBlastsSendTheirMagnitudes) {
    SimRigidBody& object = MakeBody();
    for (int i = 0; i < 20; ++i) {
        float energy = 1.0f;
        GunshotHit hit = Shot();
        hit.mLocation = 0x1FF;
        object.ApplyGunshot(hit, energy);
        EXPECT_FLOAT_EQ(energy, 1.0f) << "the shot goes on";
        ASSERT_NE(LastDamage(), nullptr);
        EXPECT_EQ(LastDamage()->GetPayloadUChar(1), 0x7F) << "the hit part in 7 bits";
        const int magnitude = LastDamage()->GetPayloadUChar(4);
        EXPECT_GE(magnitude, 15);
        EXPECT_LE(magnitude, 30);
    }
    const struct {
        float distance;
        int magnitude;  // -1: nothing sent
    } blasts[] = {{4.0f, 160}, {6.0f, -1}, {0.0f, 0}, {4.99f, 199}};
    for (const auto& b : blasts) {
        sent_.Clear();
        object.ApplyExplosion(nullptr, nullptr, 0, false, false, true, true, nullptr, b.distance, KQVector3(0, 0, 0),
                              KQVector3(-1, 0, 0), true);
        if (b.magnitude < 0) {
            EXPECT_EQ(LastDamage(), nullptr) << b.distance;
            continue;
        }
        ASSERT_NE(LastDamage(), nullptr) << b.distance;
        EXPECT_EQ(LastDamage()->GetPayloadUChar(1), SimRigidBody::kExplosionKind);
        EXPECT_EQ(LastDamage()->GetPayloadUChar(4), b.magnitude) << b.distance;
    }
}

TEST_F(RigidBodyTest, DamagePushesOnEverySystem) {
    SimRigidBody& object = MakeBody();
    float v[3];
    // A blast from the origin's side (its direction points back to the centre): pushed away.
    object.ApplyRigidBodyDamage(SimRigidBody::kExplosionKind, KQVector3(0, 0, 0), KQVector3(-1, 0, 0), 100);
    object.GetRigidBody()->GetLinearVelocity(v);
    EXPECT_GT(v[0], 0.5f);
    EXPECT_TRUE(effects_.holes.empty()) << "a blast leaves no hole";
    object.ApplyRigidBodyDamage(3, KQVector3(1.5f, 0.0f, 0.5f), KQVector3(-1, 0, 0), 30);
    EXPECT_EQ(effects_.holes.size(), 1u) << "a shot does";
}

TEST_F(RigidBodyTest, TheVelocityRingStartsAtSlotOne) {
    SimRigidBody& object = MakeBody();
    const float push[3] = {2.0f, 0.0f, 0.0f};
    object.GetRigidBody()->SetLinearVelocity(push);
    object.Update();
    EXPECT_EQ(object.GetVelocityIndex(), 1);
    EXPECT_FLOAT_EQ(object.GetLinearVelocitySample(1).x, 2.0f);
    for (int i = 2; i < 30; ++i) object.Update();
    EXPECT_EQ(object.GetVelocityIndex(), 29);
    object.Update();
    EXPECT_EQ(object.GetVelocityIndex(), 0);
    EXPECT_NEAR(object.GetAverageLinearVelocity().x, 2.0f, 1e-3f);
}

}  // namespace
}  // namespace objects_test
