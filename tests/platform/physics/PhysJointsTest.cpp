/*
 * Runs small physics worlds for a fixed number of steps and checks where the bodies end up and
 * what the callbacks heard. Body builds a body that the test owns, and RecordingFilter both steers
 * collisions by filter word and keeps the pairs it was asked about. The tests go through
 * filtering, fast and driven bodies, joints and contact reports. Bodies are created outside the
 * world, added, stepped, taken out and only then deleted, except where a world ends first with its
 * contents still in it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/physics/PhysBody.h"
#include "platform/physics/PhysConstraint.h"
#include "platform/physics/PhysPhantom.h"
#include "platform/physics/PhysShapes.h"
#include "platform/physics/PhysWorld.h"

using namespace plat::phys;

namespace {

// Step counts below are times: 30 steps are 0.48 s and 120 are 1.92 s.
constexpr float kStep = 0.016f;

// Takes over the caller's reference to the shape, so a fresh new can be passed straight in. The
// body belongs to the caller, who deletes it after taking it out of its world.
RigidBody* Body(Shape* shape, MotionType motion, float mass, float x, float y, float z, std::uint32_t word = 0) {
    BodyDesc desc;
    desc.shape = shape;
    desc.motion = motion;
    desc.mass = mass;
    desc.position[0] = x;
    desc.position[1] = y;
    desc.position[2] = z;
    desc.filterWord = word;
    auto* body = new RigidBody(desc);
    shape->RemoveReference();
    return body;
}

float Distance(const float a[3], const float b[3]) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

float Length(const float v[3]) {
    const float zero[3] = {0, 0, 0};
    return Distance(v, zero);
}

// Records what the world asks of it and refuses the pairs and words it is told to.
class RecordingFilter : public CollisionFilter {
public:
    bool IsCollisionEnabled(std::uint32_t a, std::uint32_t b) const override {
        // A pair is refused only when both words share a bit with the mask. With refused = 0x10,
        // the words 0x10 and 0x10 are refused while 0x10 and 0x1 pass; a mask of 0 refuses
        // nothing.
        return !((a & refused) && (b & refused));
    }
    bool IsPairEnabled(const Collidable& a, const Collidable& b) const override {
        pairs.push_back({a, b});
        return CollisionFilter::IsPairEnabled(a, b);
    }
    std::uint32_t refused = 0;
    mutable std::vector<std::pair<Collidable, Collidable>> pairs;
};

}  // namespace

TEST(PhysFilter, PairsTellTheBroadPhaseKindAndBody) {
    World world{WorldDesc()};
    RecordingFilter filter;
    world.SetCollisionFilter(&filter);
    RigidBody* body = Body(new SphereShape(0.5f), kMotion_Dynamic, 1.0f, 0, 0, 0, 0x200);
    PhantomDesc pd;
    pd.shape = new SphereShape(0.5f);
    pd.filterWord = 0x800;
    auto* phantom = new Phantom(pd);
    pd.shape->RemoveReference();
    world.AddBody(body);
    world.AddPhantom(phantom);
    world.Step(kStep);
    ASSERT_FALSE(filter.pairs.empty());
    const auto& [a, b] = filter.pairs.front();
    // Either side may come first, so the one with a body pointer is taken as the body's.
    const Collidable& bodySide = a.body ? a : b;
    const Collidable& phantomSide = a.body ? b : a;
    EXPECT_EQ(bodySide.body, body);
    EXPECT_EQ(bodySide.kind, kBroadPhase_Entity);
    EXPECT_EQ(bodySide.filterWord, 0x200u);
    EXPECT_EQ(phantomSide.phantom, phantom);
    EXPECT_EQ(phantomSide.kind, kBroadPhase_Phantom);
    world.RemovePhantom(phantom);
    phantom->RemoveReference();
    world.RemoveBody(body);
    delete body;
}

TEST(PhysFilter, ListChildrenAreWeighedByTheirOwnWords) {
    // A floor of two boxes side by side: the left one's word is refused for the falling
    // spheres' word, so the sphere over it falls through while the other rests; a filtered
    // ray skips the refused child, an unfiltered one does not.
    World world{WorldDesc()};
    RecordingFilter filter;
    filter.refused = 0x10;
    world.SetCollisionFilter(&filter);
    auto* leftBox = new BoxShape(1, 1, 0.5f);
    auto* rightBox = new BoxShape(1, 1, 0.5f);
    const float left[3] = {-1.5f, 0, 0}, right[3] = {1.5f, 0, 0}, none[4] = {0, 0, 0, 1};
    Shape* children[2] = {new TransformShape(leftBox, left, none), new TransformShape(rightBox, right, none)};
    // Each holder keeps its own reference: the transforms hold the boxes and the list holds the
    // transforms, so the test drops its own at once.
    leftBox->RemoveReference();
    rightBox->RemoveReference();
    auto* list = new ListShape(children, 2);
    children[0]->RemoveReference();
    children[1]->RemoveReference();
    list->SetChildFilterWord(0, 0x10);
    list->SetChildFilterWord(5, 0x10);  // no such child: ignored
    EXPECT_EQ(list->GetChildFilterWord(5), 0u);
    // The floor's own word, 0x1, passes against the spheres' 0x10, which leaves the children's
    // words to decide.
    RigidBody* floor = Body(list, kMotion_Fixed, 0.0f, 0, 0, 0, 0x1);
    RigidBody* overLeft = Body(new SphereShape(0.3f), kMotion_Dynamic, 1.0f, -1.5f, 0, 1.5f, 0x10);
    RigidBody* overRight = Body(new SphereShape(0.3f), kMotion_Dynamic, 1.0f, 1.5f, 0, 1.5f, 0x10);
    for (RigidBody* b : {floor, overLeft, overRight}) world.AddBody(b);
    for (int i = 0; i < 120; ++i) world.Step(kStep);
    float p[3];
    overLeft->GetPosition(p);
    EXPECT_LT(p[2], -1.0f);
    overRight->GetPosition(p);
    // The box top is at 0.5 and the sphere's radius is 0.3, so it rests at 0.8.
    EXPECT_NEAR(p[2], 0.8f, 0.05f);

    world.RemoveBody(overLeft);
    world.RemoveBody(overRight);
    const float from[3] = {-1.5f, 0, 3}, to[3] = {-1.5f, 0, -3};
    RayHit hit;
    EXPECT_TRUE(world.CastRay(from, to, 0, hit));
    EXPECT_FALSE(world.CastRayFiltered(from, to, 0x10, hit));
    EXPECT_TRUE(world.CastRayFiltered(from, to, 0x20, hit));
    // A filtered ray also skips whole bodies the filter refuses.
    floor->SetFilterWord(0x10);
    // The right child was never given the refused word; it is the floor's own word, now 0x10, that
    // makes this ray miss.
    const float fromRight[3] = {1.5f, 0, 3}, toRight[3] = {1.5f, 0, -3};
    EXPECT_FALSE(world.CastRayFiltered(fromRight, toRight, 0x10, hit));
    world.RemoveBody(floor);
    delete overLeft;
    delete overRight;
    delete floor;
}

TEST(PhysBody, FastBodiesSweepThroughThinWallsAndKeepTheirSpeedCap) {
    // A wall 2 cm thick; a 1 cm ball at 300 m/s moves 4.8 m a step. Without its swept
    // sphere it passes the wall; with it (and a cap of 150 m/s) it stops there.
    for (const bool swept : {false, true}) {
        World world{WorldDesc()};
        RigidBody* wall = Body(new BoxShape(0.01f, 5, 5), kMotion_Fixed, 0.0f, 3, 0, 0);
        BodyDesc desc;
        desc.shape = new SphereShape(0.01f);
        desc.motion = kMotion_SphereInertia;
        desc.mass = 1.0f;
        desc.restitution = 0.0f;
        if (swept) {
            desc.sweptRadius = 0.01f;
            // The cap gives 2.4 m a step, so the second step would still end at 4.8, beyond the
            // wall at 3. The sweep is what has to stop the ball.
            desc.maxLinearVelocity = 150.0f;
        }
        auto* ball = new RigidBody(desc);
        desc.shape->RemoveReference();
        const float fast[3] = {300, 0, 0};
        ball->SetLinearVelocity(fast);
        float v[3];
        ball->GetLinearVelocity(v);
        // No step has run yet, so the cap must already hold when the velocity is set.
        EXPECT_NEAR(v[0], swept ? 150.0f : 300.0f, 1e-3f);
        EXPECT_NEAR(ball->GetSweptRadius(), swept ? 0.01f : 0.0f, 1e-6f);
        world.AddBody(wall);
        world.AddBody(ball);
        for (int i = 0; i < 4; ++i) world.Step(kStep);
        float p[3];
        ball->GetPosition(p);
        if (swept) {
            EXPECT_LT(p[0], 3.0f);
        } else {
            EXPECT_GT(p[0], 3.0f);
        }
        world.RemoveBody(ball);
        world.RemoveBody(wall);
        delete ball;
        delete wall;
    }
}

TEST(PhysBody, ImpulsesAtPointsTurnAndKeyframesDrive) {
    World world{WorldDesc{{0, 0, 0}}};
    RigidBody* box = Body(new BoxShape(0.5f, 0.5f, 0.5f), kMotion_BoxInertia, 2.0f, 0, 0, 0);
    world.AddBody(box);
    // An impulse at the centre moves without turning; one off the centre also turns.
    const float impulse[3] = {0, 2, 0}, centre[3] = {0, 0, 0}, edge[3] = {0.5f, 0, 0};
    box->ApplyImpulseAtPoint(impulse, centre);
    float v[3], w[3];
    box->GetLinearVelocity(v);
    box->GetAngularVelocity(w);
    EXPECT_NEAR(v[1], 1.0f, 1e-5f);
    EXPECT_NEAR(Length(w), 0.0f, 1e-6f);
    box->ApplyImpulseAtPoint(impulse, edge);
    box->GetAngularVelocity(w);
    // The lever of 0.5 times the impulse of 2 is 1 about z. A unit cube of mass 2 has inertia 2 /
    // 6, so w[2] comes to about 3.
    EXPECT_GT(w[2], 0.5f);

    // One step of the drive reaches the pose (a turn of 0.5 about z).
    const float target[3] = {1, 2, 3}, turned[4] = {0, 0, std::sin(0.25f), std::cos(0.25f)};
    // The last argument is the inverse of the step that follows and has to match it: 1 m in x
    // within 0.016 s asks for 62.5 m/s.
    box->ApplyHardKeyframe(target, turned, 1.0f / kStep);
    world.Step(kStep);
    float p[3], q[4];
    box->GetPosition(p);
    box->GetRotation(q);
    EXPECT_NEAR(Distance(p, target), 0.0f, 1e-3f);
    EXPECT_NEAR(std::fabs(q[2]), std::sin(0.25f), 1e-2f);

    // Keyframed, it stays where it is driven and has no mass; moving again, it has its own.
    box->SetMotionType(kMotion_Keyframed);
    EXPECT_EQ(box->GetMotionType(), kMotion_Keyframed);
    EXPECT_EQ(box->GetMass(), 0.0f);
    const float home[3] = {0, 0, 0}, identity[4] = {0, 0, 0, 1};
    box->ApplyHardKeyframe(home, identity, 1.0f / kStep);
    // The first step arrives; were the drive's velocity kept, the other four would carry the box
    // four times that distance past home.
    for (int i = 0; i < 5; ++i) world.Step(kStep);
    box->GetPosition(p);
    EXPECT_NEAR(Length(p), 0.0f, 1e-3f);
    box->SetMotionType(kMotion_Dynamic);
    EXPECT_NEAR(box->GetMass(), 2.0f, 1e-5f);
    EXPECT_TRUE(box->IsActive());
    // Put to sleep it is at rest where it is through the steps, until it is woken.
    const float falling[3] = {0, 0, -1};
    box->SetLinearVelocity(falling);
    // At a speed of 1 the 30 steps would move it 0.48, so a box still at the origin shows that
    // sleep dropped the motion.
    box->Deactivate();
    EXPECT_FALSE(box->IsActive());
    for (int i = 0; i < 30; ++i) world.Step(kStep);
    EXPECT_FALSE(box->IsActive());
    box->GetPosition(p);
    EXPECT_NEAR(Length(p), 0.0f, 1e-3f);
    box->Activate();
    world.Step(kStep);
    EXPECT_TRUE(box->IsActive());
    world.RemoveBody(box);
    EXPECT_FALSE(box->IsActive());
    delete box;
}

TEST(PhysConstraint, EachKindHoldsItsBodiesAtThePivot) {
    for (const ConstraintKind kind : {kConstraint_BallAndSocket, kConstraint_Hinge, kConstraint_ConeTwist}) {
        SCOPED_TRACE(kind);
        World world{WorldDesc()};
        RigidBody* anchor = Body(new BoxShape(0.1f, 0.1f, 0.1f), kMotion_Keyframed, 0.0f, 0, 0, 2);
        RigidBody* limb = Body(new BoxShape(0.05f, 0.05f, 0.3f), kMotion_BoxInertia, 1.0f, 0, 0, 1.6f);
        ConstraintDesc desc;
        desc.kind = kind;
        desc.bodyA = anchor;
        desc.bodyB = limb;
        // The pivot is in world space: the anchor's underside, 2 - 0.1, and the limb's top, 1.6 +
        // 0.3, meet at 1.9.
        desc.pivot[2] = 1.9f;
        desc.axis[0] = 0;
        desc.axis[2] = -1;
        desc.minAngle = -0.5f;
        desc.maxAngle = 0.5f;
        Constraint joint(desc);
        EXPECT_EQ(joint.GetKind(), kind);
        world.AddBody(anchor);
        world.AddBody(limb);
        EXPECT_TRUE(world.AddConstraint(&joint));
        EXPECT_FALSE(world.AddConstraint(&joint));
        EXPECT_EQ(world.GetNumConstraints(), 1);
        const float kick[3] = {3, 0, 0}, foot[3] = {0, 0, 1.3f};
        limb->ApplyImpulseAtPoint(kick, foot);
        for (int i = 0; i < 120; ++i) world.Step(kStep);
        float onA[3], onB[3];
        joint.GetPivotOnA(onA);
        joint.GetPivotOnB(onB);
        EXPECT_LT(Distance(onA, onB), 0.05f);
        float p[3];
        limb->GetPosition(p);
        EXPECT_GT(p[2], 1.4f);  // hangs from the pivot, does not fall
        // The joint points at both bodies, so it goes before they are removed and deleted.
        EXPECT_TRUE(world.RemoveConstraint(&joint));
        EXPECT_EQ(world.GetNumConstraints(), 0);
        world.RemoveBody(limb);
        world.RemoveBody(anchor);
        delete limb;
        delete anchor;
    }
}

TEST(PhysConstraint, AWorldLetsGoOfItsConstraintsWhenItGoes) {
    RigidBody* a = Body(new SphereShape(0.1f), kMotion_Dynamic, 1.0f, 0, 0, 0);
    ConstraintDesc desc;
    desc.bodyA = a;
    Constraint joint(desc);
    {
        World world{WorldDesc()};
        world.AddBody(a);
        world.AddConstraint(&joint);
    }
    // The world ended with a and the joint still in it. The joint outlives it, so the world's end
    // must clear the pointer, or GetWorld would return a dangling one.
    EXPECT_EQ(joint.GetWorld(), nullptr);
    delete a;
}

TEST(PhysBody, ContactDetailsNameTheTriangleDistanceAndNormal) {
    // A ball dropped on a one-triangle floor: its listener hears each new point with the
    // floor's triangle, a small separation and the normal pointing up towards the ball.
    struct Listener : ContactListener {
        void ContactPointAdded(RigidBody*, RigidBody*) override {}
        void EntityRemoved(RigidBody*) override {}
        void ContactPointDetail(const ContactEvent& e) override { events.push_back(e); }
        std::vector<ContactEvent> events;
    };
    const float vertices[9] = {-5, -5, 0, 5, -5, 0, 0, 5, 0};
    const std::uint16_t indices[3] = {0, 1, 2};
    auto* mesh = new MeshShape(0.0f);
    // 12 and 6 are strides in bytes: three floats to a vertex, three 16-bit indices to a triangle.
    ASSERT_TRUE(mesh->AddSubPart(vertices, 3, 12, indices, 1, 6, true));
    mesh->BuildTree();
    World world{WorldDesc()};
    RigidBody* floor = Body(mesh, kMotion_Fixed, 0.0f, 0, 0, 0);
    RigidBody* ball = Body(new SphereShape(0.25f), kMotion_Dynamic, 1.0f, 0, 0, 0.5f);
    Listener listener;
    ball->AddContactListener(&listener);
    world.AddBody(floor);
    world.AddBody(ball);
    for (int i = 0; i < 30; ++i) world.Step(kStep);
    // The ball started 0.25 above the floor and has landed by now, so the silence comes from
    // reporting being off, not from a lack of contact.
    EXPECT_TRUE(listener.events.empty());  // not asked for
    ball->SetReportContactPoints(true);
    const float up[3] = {0, 0, 0.6f};
    // Lifting the ball breaks the contact. It is new points that are reported, so it has to land
    // again to be heard.
    ball->SetPosition(up);
    for (int i = 0; i < 30; ++i) world.Step(kStep);
    ASSERT_FALSE(listener.events.empty());
    const ContactEvent& e = listener.events.front();
    EXPECT_EQ(e.bodyA, ball);
    EXPECT_EQ(e.bodyB, floor);
    EXPECT_LT(std::fabs(e.distance), 0.05f);
    EXPECT_NEAR(e.normal[2], 1.0f, 1e-3f);
    ASSERT_TRUE(e.hasTriangle);
    // Corner 2 is (0, 5, 0): the triangle keeps the vertex order of the mesh.
    EXPECT_FLOAT_EQ(e.triangle[2][1], 5.0f);
    world.RemoveBody(ball);
    world.RemoveBody(floor);
    delete ball;
    delete floor;
}
