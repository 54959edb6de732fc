// Rigid-body map objects: their body over their model's shapes or one box, the master's
// damage messages from shots and blasts, the push on every system, the velocity ring and the
// saved form that puts the body back where it lay.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>

#include "core/math/KQQuat.h"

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

// A drum pushed off its place reads back where it lay, turned and moving as it was, whether
// its body is built before the read or after; a place, velocity or rotation that cannot be
// is refused.
TEST_F(RigidBodyTest, TheSavedFormPutsTheBodyWhereItLay) {
    SimRigidBody& object = MakeBody();
    const float at[3] = {5.0f, 3.0f, 0.5f}, spin[3] = {0.0f, 0.0f, 0.25f}, push[3] = {1.0f, -2.0f, 0.0f};
    const KQQuat turned(0.0f, 0.0f, std::sin(0.4f), std::cos(0.4f));
    const float q[4] = {turned.x, turned.y, turned.z, turned.w};
    object.GetRigidBody()->SetPosition(at);
    object.GetRigidBody()->SetRotation(q);
    object.GetRigidBody()->SetLinearVelocity(push);
    object.GetRigidBody()->SetAngularVelocity(spin);
    object.Update();
    std::stringstream saved;
    object.Write(saved);
    const std::string bytes = saved.str();

    for (const bool builtFirst : {true, false}) {
        SCOPED_TRACE(builtFirst ? "body built before the read" : "body built after it");
        SimRigidBody& copy = Make<SimRigidBody>("drum", KQVector3(2.0f, 0.0f, 0.0f), true, builtFirst ? 101 : 102);
        if (builtFirst) copy.BuildRigidBody();
        std::istringstream in(bytes);
        copy.Read(in);
        ASSERT_TRUE(in);
        if (!builtFirst) copy.BuildRigidBody();
        const KQVector3 place = copy.GetNode()->GetWorldTransform().GetPosition();
        EXPECT_NEAR(place.x, 5.0f, 1e-5f);
        EXPECT_NEAR(place.y, 3.0f, 1e-5f);
        EXPECT_NEAR(place.z, 0.5f, 1e-5f);
        float p[3], r[4], v[3], w[3];
        copy.GetRigidBody()->GetPosition(p);
        copy.GetRigidBody()->GetRotation(r);
        copy.GetRigidBody()->GetLinearVelocity(v);
        copy.GetRigidBody()->GetAngularVelocity(w);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(p[i], at[i], 1e-5f) << i;
            EXPECT_NEAR(v[i], push[i], 1e-5f) << i;
            EXPECT_NEAR(w[i], spin[i], 1e-5f) << i;
        }
        EXPECT_NEAR(std::fabs(r[0] * q[0] + r[1] * q[1] + r[2] * q[2] + r[3] * q[3]), 1.0f, 1e-5f) << "turned as it was";
        std::stringstream again;
        copy.Write(again);
        EXPECT_EQ(again.str().size(), bytes.size());
    }

    // The body's part is the last 52 bytes: place, rotation, the two velocities.
    const std::size_t bodyAt = bytes.size() - 52;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* what;
        std::size_t offset;
        float value;
    } refused[] = {{"a place not finite", 0, nan}, {"a velocity not finite", 40, std::numeric_limits<float>::infinity()},
                   {"a rotation too large to measure", 12, 3e38f}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        std::string edited = bytes;
        std::memcpy(&edited[bodyAt + c.offset], &c.value, 4);
        SimRigidBody& copy = Make<SimRigidBody>("drum", KQVector3(2.0f, 0.0f, 0.0f), true, 103);
        std::istringstream in(edited);
        copy.Read(in);
        EXPECT_FALSE(in);
        EXPECT_NEAR(copy.GetNode()->GetWorldTransform().GetPosition().x, 2.0f, 1e-6f) << "left where it stood";
    }
    std::string zero = bytes;
    std::memset(&zero[bodyAt + 12], 0, 16);
    SimRigidBody& copy = Make<SimRigidBody>("drum", KQVector3(2.0f, 0.0f, 0.0f), true, 104);
    std::istringstream in(zero);
    copy.Read(in);
    EXPECT_FALSE(in) << "no rotation at all";
    std::istringstream cut(bytes.substr(0, bytes.size() - 1));
    copy.Read(cut);
    EXPECT_FALSE(cut) << "a form cut short";
}

}  // namespace
}  // namespace objects_test
