#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/physics/PhysBody.h"
#include "platform/physics/PhysConstraint.h"
#include "platform/physics/PhysMass.h"
#include "platform/physics/PhysShapes.h"
#include "platform/physics/PhysWorld.h"

using namespace plat::phys;

namespace {

constexpr float kStep = 0.016f;

RigidBody* Body(Shape* shape, MotionType motion, float mass, float x, float y, float z) {
    BodyDesc desc;
    desc.shape = shape;
    desc.motion = motion;
    desc.mass = mass;
    desc.position[0] = x;
    desc.position[1] = y;
    desc.position[2] = z;
    auto* body = new RigidBody(desc);
    shape->RemoveReference();
    return body;
}

// A closed cube of side 2 about the origin as twelve triangles.
struct CubeMesh {
    float vertices[24];
    std::uint16_t indices[36] = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                                 1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7};
    CubeMesh() {
        for (int i = 0; i < 8; ++i) {
            vertices[3 * i] = (i == 1 || i == 2 || i == 5 || i == 6) ? 1.0f : -1.0f;
            vertices[3 * i + 1] = (i == 2 || i == 3 || i == 6 || i == 7) ? 1.0f : -1.0f;
            vertices[3 * i + 2] = i >= 4 ? 1.0f : -1.0f;
        }
    }
};

}  // namespace

// Two boxes side by side in one list: the mass goes by volume, the centre lies between them
// weighted the same way, and the tensor is the parallel-axis sum.
TEST(PhysMass, AListsVolumeInertiaIsTheAnalyticSum) {
    const float big[3] = {1.0f, 0.0f, 0.0f}, small[3] = {-0.5f, 0.0f, 0.0f}, turn[4] = {0, 0, 0, 1};
    Shape* children[2] = {new TransformShape(new BoxShape(1.0f, 0.5f, 0.5f), big, turn),
                          new TransformShape(new BoxShape(0.5f, 0.5f, 0.5f), small, turn)};
    for (Shape* child : children) static_cast<TransformShape*>(child)->GetChild()->RemoveReference();
    ListShape list(children, 2);
    for (Shape* child : children) child->RemoveReference();
    MassProperties m;
    ASSERT_TRUE(ComputeVolumeMassProperties(&list, 12.0f, m));
    // Volumes 2 and 1: masses 8 and 4, centre at (8 * 1 + 4 * -0.5) / 12 = 0.5.
    EXPECT_NEAR(m.volume, 3.0f, 1e-5f);
    EXPECT_NEAR(m.centreOfMass[0], 0.5f, 1e-5f);
    EXPECT_NEAR(m.centreOfMass[1], 0.0f, 1e-5f);
    const float bigXX = 8.0f / 12.0f * (1.0f + 1.0f), smallXX = 4.0f / 12.0f * (1.0f + 1.0f);
    EXPECT_NEAR(m.inertia[0], bigXX + smallXX, 1e-4f);
    const float bigYY = 8.0f / 12.0f * (4.0f + 1.0f) + 8.0f * 0.25f;
    const float smallYY = 4.0f / 12.0f * (1.0f + 1.0f) + 4.0f * 1.0f;
    EXPECT_NEAR(m.inertia[4], bigYY + smallYY, 1e-4f);
    EXPECT_NEAR(m.inertia[8], bigYY + smallYY, 1e-4f);
    EXPECT_NEAR(m.inertia[1], 0.0f, 1e-5f);

    // A closed mesh is integrated as the solid it bounds; the sphere as its own solid.
    CubeMesh cube;
    auto* mesh = new MeshShape(0.02f);
    ASSERT_TRUE(mesh->AddSubPart(cube.vertices, 8, 12, cube.indices, 12, 6, true));
    mesh->BuildTree();
    ASSERT_TRUE(ComputeVolumeMassProperties(mesh, 6.0f, m));
    EXPECT_NEAR(m.volume, 8.0f, 1e-4f);
    EXPECT_NEAR(m.inertia[0], 6.0f / 12.0f * 8.0f, 1e-4f);
    mesh->RemoveReference();
    SphereShape sphere(2.0f);
    ASSERT_TRUE(ComputeVolumeMassProperties(&sphere, 5.0f, m));
    EXPECT_NEAR(m.inertia[8], 0.4f * 5.0f * 4.0f, 1e-4f);
    EXPECT_FALSE(ComputeVolumeMassProperties(&sphere, 0.0f, m));
    EXPECT_FALSE(ComputeVolumeMassProperties(nullptr, 1.0f, m));
}

TEST(PhysMass, ABoxFromItsHalfExtentsWeighsAsTheBoxShape) {
    const float half[3] = {4.0f, 1.5f, 2.0f};
    BoxShape box(half[0], half[1], half[2]);
    MassProperties fromShape, fromExtents;
    ASSERT_TRUE(ComputeVolumeMassProperties(&box, 10000.0f, fromShape));
    ASSERT_TRUE(ComputeBoxMassProperties(half, 10000.0f, fromExtents));
    EXPECT_NEAR(fromExtents.volume, 8.0f * 4.0f * 1.5f * 2.0f, 1e-3f);
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(fromExtents.inertia[i], fromShape.inertia[i], 1e-2f) << i;
    EXPECT_NEAR(fromExtents.inertia[0], 10000.0f / 3.0f * (1.5f * 1.5f + 2.0f * 2.0f), 1e-1f);
    // A flat box has no volume to weigh, nor has a box of no mass.
    const float flat[3] = {1.0f, 1.0f, 0.0f};
    EXPECT_FALSE(ComputeBoxMassProperties(flat, 1.0f, fromExtents));
    EXPECT_FALSE(ComputeBoxMassProperties(half, 0.0f, fromExtents));
    EXPECT_EQ(fromExtents.inertia[0], 0.0f);
}

TEST(PhysMass, ABodyBuiltOrRebuiltFromARecordTakesItsInertia) {
    auto* box = new BoxShape(1.0f, 0.5f, 0.25f);
    BodyDesc desc;
    desc.shape = box;
    desc.motion = kMotion_BoxInertia;
    desc.mass = 3.0f;
    ASSERT_TRUE(ComputeVolumeMassProperties(box, 3.0f, desc.massProperties));
    desc.useMassProperties = true;
    RigidBody body(desc);
    box->RemoveReference();
    float inertia[3];
    body.GetLocalInertia(inertia);
    EXPECT_NEAR(inertia[0], 3.0f / 12.0f * (1.0f + 0.25f), 1e-5f);

    // Made again as a fixed body somewhere else, then as a moving one: no velocity, the new
    // place and mass, the owner kept.
    World world{WorldDesc()};
    int owner = 0;
    body.SetOwner(&owner);
    ASSERT_TRUE(world.AddBody(&body));
    EXPECT_FALSE(body.Reinitialize(desc));
    world.RemoveBody(&body);
    desc.motion = kMotion_Fixed;
    desc.position[2] = 5.0f;
    ASSERT_TRUE(body.Reinitialize(desc));
    EXPECT_EQ(body.GetMotionType(), kMotion_Fixed);
    EXPECT_EQ(body.GetMass(), 0.0f);
    desc.motion = kMotion_BoxInertia;
    desc.mass = 6.0f;
    desc.filterWord = 0x100;
    ASSERT_TRUE(body.Reinitialize(desc));
    float p[3], v[3];
    body.GetPosition(p);
    body.GetLinearVelocity(v);
    EXPECT_FLOAT_EQ(p[2], 5.0f);
    EXPECT_FLOAT_EQ(v[2], 0.0f);
    EXPECT_NEAR(body.GetMass(), 6.0f, 1e-5f);
    EXPECT_EQ(body.GetFilterWord(), 0x100u);
    EXPECT_EQ(body.GetOwner(), &owner);
    ASSERT_TRUE(world.AddBody(&body));
    for (int i = 0; i < 30; ++i) world.Step(kStep);
    body.GetPosition(p);
    EXPECT_LT(p[2], 5.0f);  // it falls again
    world.RemoveBody(&body);
}

// Two spheres tied by a rod, the lower one pulled sideways and down: the rod keeps its length.
TEST(PhysSpring, AStiffSpringHoldsItsLength) {
    WorldDesc desc;
    desc.gravity[2] = 0.0f;
    World world(desc);
    RigidBody* a = Body(new SphereShape(0.2f), kMotion_SphereInertia, 1.0f, 0.0f, 0.0f, 0.0f);
    RigidBody* b = Body(new SphereShape(0.2f), kMotion_SphereInertia, 1.0f, 2.0f, 0.0f, 0.0f);
    RigidBody* bodies[2] = {a, b};
    EXPECT_EQ(world.AddBodies(bodies, 2), 2);
    ConstraintDesc spring;
    spring.kind = kConstraint_StiffSpring;
    spring.bodyA = a;
    spring.bodyB = b;
    a->GetCentreOfMass(spring.pivot);
    b->GetCentreOfMass(spring.pivotB);
    Constraint rod(spring);
    EXPECT_NEAR(rod.GetSpringLength(), 2.0f, 1e-5f);
    ASSERT_TRUE(world.AddConstraint(&rod));
    const float push[3] = {3.0f, 4.0f, -2.0f};
    b->ApplyLinearImpulse(push);
    for (int i = 0; i < 120; ++i) world.Step(kStep);
    EXPECT_NEAR(rod.GetPivotDistance(), 2.0f, 0.05f);
    float va[3];
    a->GetLinearVelocity(va);
    EXPECT_GT(std::fabs(va[0]) + std::fabs(va[1]), 0.1f);  // the rod pulled a along
    world.RemoveConstraint(&rod);
    world.RemoveBody(a);
    world.RemoveBody(b);
    delete a;
    delete b;
}

// A sphere hanging from a fixed one: a weak wrapper parts under the same pull that a strong
// one holds; taken out and put back, a broken one holds again.
TEST(PhysSpring, ABreakableSpringPartsAboveItsThreshold) {
    for (const float threshold : {50.0f, 0.05f}) {
        World world{WorldDesc()};
        RigidBody* anchor = Body(new SphereShape(0.2f), kMotion_Fixed, 0.0f, 0.0f, 0.0f, 10.0f);
        RigidBody* weight = Body(new SphereShape(0.2f), kMotion_SphereInertia, 2.0f, 0.0f, 0.0f, 9.0f);
        world.AddBody(anchor);
        world.AddBody(weight);
        ConstraintDesc spring;
        spring.kind = kConstraint_StiffSpring;
        spring.bodyA = anchor;
        spring.bodyB = weight;
        anchor->GetCentreOfMass(spring.pivot);
        weight->GetCentreOfMass(spring.pivotB);
        Constraint rod(spring);
        BreakableConstraint breakable(&rod, threshold);
        ASSERT_TRUE(world.AddConstraint(&breakable));
        EXPECT_FALSE(world.AddConstraint(&rod));  // it is in through its wrapper
        EXPECT_EQ(world.GetNumConstraints(), 1);
        for (int i = 0; i < 60; ++i) world.Step(kStep);
        float p[3];
        weight->GetPosition(p);
        // Gravity gives about 2 * 9.8 * 0.016 = 0.31 a step.
        if (threshold > 1.0f) {
            EXPECT_FALSE(breakable.IsBroken());
            EXPECT_NEAR(p[2], 9.0f, 0.05f);
        } else {
            EXPECT_TRUE(breakable.IsBroken());
            EXPECT_LT(p[2], 8.0f);
            EXPECT_TRUE(world.RemoveConstraint(&rod));  // through the wrapper
            EXPECT_EQ(breakable.GetWorld(), nullptr);
        }
        world.RemoveBody(anchor);
        world.RemoveBody(weight);
        delete anchor;
        delete weight;
    }
}

// Rejects every point on a body whose key it is told, and records what it saw.
class Vetting : public ContactListener {
public:
    void ContactPointAdded(RigidBody*, RigidBody*) override {}
    void EntityRemoved(RigidBody*) override {}
    void ContactPointCallback(ContactPointEvent& event) override {
        ++points;
        for (int side = 0; side < 2; ++side) {
            if (event.owners[side] == nullptr && reject) event.status = ContactPointEvent::kStatus_Reject;
            if (event.bodies[side] == ground) groundKey = event.shapeKeys[side];
        }
    }
    bool reject = false;
    int points = 0;
    RigidBody* ground = nullptr;
    std::uint32_t groundKey = 0;
};

// A ball dropped on a box: vetted and kept, it rests on it; rejected, it falls through.
TEST(PhysContacts, ARejectedContactLetsTheBodyPass) {
    for (const bool reject : {false, true}) {
        World world{WorldDesc()};
        RigidBody* ground = Body(new BoxShape(5.0f, 5.0f, 0.5f), kMotion_Fixed, 0.0f, 0.0f, 0.0f, -0.5f);
        RigidBody* ball = Body(new SphereShape(0.25f), kMotion_SphereInertia, 1.0f, 0.0f, 0.0f, 1.0f);
        int owner = 0;
        ball->SetOwner(&owner);
        Vetting vetting;
        vetting.reject = reject;
        vetting.ground = ground;
        ball->AddContactListener(&vetting);
        ball->SetVetContactPoints(true);
        world.AddBody(ground);
        world.AddBody(ball);
        for (int i = 0; i < 90; ++i) world.Step(kStep);
        float p[3];
        ball->GetPosition(p);
        EXPECT_GT(vetting.points, 0);
        EXPECT_EQ(vetting.groundKey, ContactPointEvent::kInvalidShapeKey);
        if (reject) {
            EXPECT_LT(p[2], -0.5f);
        } else {
            EXPECT_NEAR(p[2], 0.25f, 0.05f);
        }
        // The sphere query at the ball finds it (and the ground where they touch).
        std::vector<RigidBody*> found;
        world.CollectBodiesInSphere(p, 0.3f, found);
        EXPECT_NE(std::find(found.begin(), found.end(), ball), found.end());
        EXPECT_EQ(std::find(found.begin(), found.end(), ground) != found.end(), !reject);
        world.RemoveBody(ball);
        world.RemoveBody(ground);
        ball->RemoveContactListener(&vetting);
        delete ball;
        delete ground;
    }
}
