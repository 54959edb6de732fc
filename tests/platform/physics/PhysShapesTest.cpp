/*
 * Checks the collision shapes alone and inside a World: hulls, placed and listed shapes, meshes,
 * and the contacts, mass and damping of bodies built on them. Most rays come from one helper, and
 * a list subclass that answers a single filter word shows when a cast really goes through a
 * shape's own virtual method. Heap shapes are reference counted: a test hands a new shape to its
 * holder, then drops its own reference, so the holder keeps it alive. Bodies sit on the stack
 * after their World and are destroyed before it, so they must be taken out of it first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/physics/PhysBody.h"
#include "platform/physics/PhysShapes.h"
#include "platform/physics/PhysWorld.h"

using namespace plat::phys;

namespace {

// The filter word defaults to 0, which SecondChildOnly refuses; pass 1 to get through it.
ShapeRayInput Ray(float fx, float fy, float fz, float tx, float ty, float tz, std::uint32_t filter = 0) {
    ShapeRayInput in;
    const float from[3] = {fx, fy, fz}, to[3] = {tx, ty, tz};
    for (int i = 0; i < 3; ++i) {
        in.from[i] = from[i];
        in.to[i] = to[i];
    }
    in.filterInfo = filter;
    return in;
}

// A list whose cast answers only rays of filter word 1, through its second child.
class SecondChildOnly : public ListShape {
public:
    using ListShape::ListShape;
    bool CastRay(const ShapeRayInput& in, ShapeRayOutput& out) const override {
        // Counted before the filter is looked at, so a refused cast still shows in mCasts. A
        // refusal returns without touching the output.
        ++mCasts;
        return in.filterInfo == 1 && GetChild(1)->CastRay(in, out);
    }
    mutable int mCasts = 0;
};

}  // namespace

TEST(PhysShapes, ConvexHullOfACubesCornersAndItsInside) {
    std::vector<float> points;
    // The three low bits of i pick the signs of x, y and z: i = 5 gives (1, -1, 1).
    for (int i = 0; i < 8; ++i) points.insert(points.end(), {i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f});
    points.insert(points.end(), {0.0f, 0.0f, 0.0f, 0.5f, 0.2f, -0.1f});  // inner points are not hull vertices
    // Ten points, the eight corners and the two inner ones, with a stride of 12 bytes for three
    // packed floats.
    ConvexHullShape hull(points.data(), 10, 12, 0.01f);
    EXPECT_EQ(hull.GetNumVertices(), 8);
    EXPECT_GE(hull.GetNumPlanes(), 6);
    for (int p = 0; p < hull.GetNumPlanes(); ++p) {
        const float* plane = hull.GetPlane(p);
        // A point on the plane satisfies n·p + d = 0, so the face at x = 1 with normal (1, 0, 0)
        // has d = -1.
        EXPECT_NEAR(plane[3], -1.0f, 1e-4f);  // every face one metre out
        // For a unit normal this sum is 1 only along an axis; one tilted halfway between two axes
        // would give 1.41.
        EXPECT_NEAR(std::fabs(plane[0]) + std::fabs(plane[1]) + std::fabs(plane[2]), 1.0f, 1e-4f);
    }
    ShapeRayOutput out;
    EXPECT_TRUE(hull.CastRay(Ray(-5, 0, 0, 5, 0, 0), out));
    EXPECT_NEAR(out.fraction * 10.0f, 4.0f, 0.03f);
    // No points at all is a valid input and gives a hull without vertices.
    ConvexHullShape empty(nullptr, 0, 12, 0.01f);
    EXPECT_EQ(empty.GetNumVertices(), 0);
}

TEST(PhysShapes, TransformAndListCasts) {
    auto* ball = new SphereShape(1.0f);
    // The quaternion is x, y, z, w: a quarter turn about z. The ball looks the same turned, but a
    // normal left in its own frame would read (0, -1, 0) instead of (1, 0, 0).
    const float at[3] = {3, 0, 0}, turn[4] = {0, 0, 0.7071068f, 0.7071068f}, still[4] = {0, 0, 0, 1};
    auto* placed = new TransformShape(ball, at, turn);
    auto* box = new BoxShape(0.5f, 0.5f, 0.5f);
    const float behind[3] = {-3, 0, 0};
    auto* placedBox = new TransformShape(box, behind, still);
    ball->RemoveReference();
    box->RemoveReference();
    EXPECT_EQ(ball->GetReferenceCount(), 1);  // the transform's
    // Shared on purpose by the next two casts. The first leaves fraction 0.6 in it (x = 4, 6 m
    // along 10); the second would meet the box at x = -2.5, 12.5 m along 20 or 0.625, which is not
    // nearer and so is refused.
    ShapeRayOutput out;
    ASSERT_TRUE(placed->CastRay(Ray(10, 0, 0, 0, 0, 0), out));
    EXPECT_NEAR(out.fraction * 10.0f, 6.0f, 0.02f);
    EXPECT_NEAR(out.normal[0], 1.0f, 1e-3f);
    // Only a nearer hit is recorded.
    EXPECT_FALSE(placedBox->CastRay(Ray(10, 0, 0, -10, 0, 0), out));
    // The order matters to SecondChildOnly: index 1 is the ball.
    Shape* children[2] = {placedBox, placed};
    ListShape list(children, 2);
    ShapeRayOutput both;
    ASSERT_TRUE(list.CastRay(Ray(-10, 0, 0, 10, 0, 0), both));
    EXPECT_NEAR(both.fraction * 20.0f, 6.5f, 0.02f);  // the box at -3 comes first from -10
    SecondChildOnly picky(children, 2);
    ShapeRayOutput none;
    EXPECT_FALSE(picky.CastRay(Ray(-10, 0, 0, 10, 0, 0), none));
    // The refused cast above left the output as it was, so it can be used again here.
    EXPECT_TRUE(picky.CastRay(Ray(-10, 0, 0, 10, 0, 0, 1), none));
    EXPECT_NEAR(none.fraction * 20.0f, 12.0f, 0.02f);  // the ball reached at x = 2
    // The lists on the stack are destroyed after these two calls, so they rely on references of
    // their own to the children.
    placed->RemoveReference();
    placedBox->RemoveReference();
}

TEST(PhysShapes, TheWorldCastsThroughTheGameShapesAndFilters) {
    World world{WorldDesc()};
    auto* a = new SphereShape(0.5f);
    auto* b = new SphereShape(0.5f);
    Shape* children[2] = {a, b};
    auto* picky = new SecondChildOnly(children, 2);
    a->RemoveReference();
    b->RemoveReference();
    BodyDesc desc;
    desc.shape = picky;
    desc.position[0] = 5.0f;
    RigidBody body(desc);
    picky->RemoveReference();
    int owner = 0;
    body.SetOwner(&owner);
    world.AddBody(&body);
    const float from[3] = {0, 0, 0}, to[3] = {10, 0, 0}, away[3] = {0, 10, 0};
    RayHit hit;
    EXPECT_FALSE(world.CastRay(from, to, 0, hit));
    // The last argument is the filter word handed to the shape, apart from the mask in third
    // place. The sphere at x = 5 with radius 0.5 is met at 4.5.
    ASSERT_TRUE(world.CastRay(from, to, 0, hit, nullptr, 1));
    EXPECT_EQ(hit.body, &body);
    EXPECT_NEAR(hit.point[0], 4.5f, 0.02f);
    EXPECT_FALSE(world.CastRay(from, to, 0, hit, &owner, 1));
    // A ray that misses the body's box never reaches its shape.
    const int casts = static_cast<SecondChildOnly*>(body.GetShape())->mCasts;
    // This ray runs along y at x = 0, while the sphere begins at x = 4.5. A false result alone
    // would prove little, since the shape could have been asked and missed; the unchanged count
    // shows it was not asked.
    EXPECT_FALSE(world.CastRay(from, away, 0, hit, nullptr, 1));
    EXPECT_EQ(static_cast<SecondChildOnly*>(body.GetShape())->mCasts, casts);
    // The kit's own test sees the list's children.
    ASSERT_TRUE(world.CastRayKit(from, to, hit));
    EXPECT_NEAR(hit.point[0], 4.5f, 0.02f);
    world.RemoveBody(&body);
}

TEST(PhysShapes, ContactListenersHearNewContactsAndRemoval) {
    struct Listener : ContactListener {
        void ContactPointAdded(RigidBody* x, RigidBody* y) override {
            ++contacts;
            first = x;
            second = y;
        }
        void EntityRemoved(RigidBody* body) override {
            ++removed;
            // Unregisters while the removal is still being announced, so whoever calls the
            // listeners has to bear the list shrinking under it. The final listener count of 0
            // rests on this.
            body->RemoveContactListener(this);
        }
        int contacts = 0, removed = 0;
        RigidBody* first = nullptr;
        RigidBody* second = nullptr;
    } listener;
    World world{WorldDesc()};
    auto* ground = new BoxShape(10, 10, 0.5f);
    BodyDesc floorDesc;
    floorDesc.shape = ground;
    floorDesc.position[2] = -0.5f;
    RigidBody floor(floorDesc);
    ground->RemoveReference();
    auto* ball = new SphereShape(0.5f);
    BodyDesc ballDesc;
    ballDesc.shape = ball;
    ballDesc.motion = kMotion_Dynamic;
    ballDesc.mass = 1.0f;
    // The floor's top is at z = 0 and the ball's lowest point at 0.1, so the contact arises during
    // the steps and not at the start.
    ballDesc.position[2] = 0.6f;
    RigidBody dropped(ballDesc);
    ball->RemoveReference();
    dropped.AddContactListener(&listener);
    // Adding the same listener twice must keep one entry, or each contact would be counted double.
    dropped.AddContactListener(&listener);
    EXPECT_EQ(dropped.GetNumContactListeners(), 1);
    world.AddBody(&floor);
    world.AddBody(&dropped);
    for (int i = 0; i < 60; ++i) world.Step(1.0f / 60.0f);
    EXPECT_EQ(listener.contacts, 1);  // resting on the floor is one contact, not one a step
    EXPECT_TRUE((listener.first == &floor && listener.second == &dropped) ||
                (listener.first == &dropped && listener.second == &floor));
    EXPECT_FLOAT_EQ(dropped.GetMass(), 1.0f);
    world.RemoveBody(&dropped);
    EXPECT_EQ(listener.removed, 1);
    EXPECT_EQ(dropped.GetNumContactListeners(), 0);
    world.RemoveBody(&floor);
}

TEST(PhysShapes, DampingSlowsABodyAndSphereInertiaIsTheSameAboutEveryAxis) {
    World world{WorldDesc()};
    // The capsule is longer along y than across, so its true inertia would differ between axes;
    // equal values below come from the motion type.
    const float a[3] = {0.0f, -0.025f, 0.0f};
    const float b[3] = {0.0f, 0.025f, 0.0f};
    float speeds[2] = {};
    // The same flight is run twice, without and with damping, so that damping is the only
    // difference.
    for (int damped = 0; damped < 2; ++damped) {
        auto* capsule = new CapsuleShape(a, b, 0.015f);
        BodyDesc desc;
        desc.shape = capsule;
        desc.motion = kMotion_SphereInertia;
        desc.mass = 0.5f;
        desc.linearDamping = damped ? 0.5f : 0.0f;
        desc.angularDamping = damped ? 0.5f : 0.0f;
        desc.position[2] = 50.0f;
        RigidBody body(desc);
        capsule->RemoveReference();
        EXPECT_FLOAT_EQ(body.GetLinearDamping(), desc.linearDamping);
        EXPECT_FLOAT_EQ(body.GetAngularDamping(), desc.angularDamping);
        float inertia[3];
        body.GetLocalInertia(inertia);
        EXPECT_GT(inertia[0], 0.0f);
        EXPECT_FLOAT_EQ(inertia[0], inertia[1]);
        EXPECT_FLOAT_EQ(inertia[1], inertia[2]);
        const float push[3] = {10.0f, 0.0f, 0.0f};
        body.SetLinearVelocity(push);
        world.AddBody(&body);
        for (int i = 0; i < 30; ++i) world.Step(0.016f);
        float velocity[3];
        body.GetLinearVelocity(velocity);
        // Only x is compared, because gravity changes z during the 0.48 s of flight.
        speeds[damped] = velocity[0];
        world.RemoveBody(&body);
    }
    EXPECT_NEAR(speeds[0], 10.0f, 1e-3f) << "nothing slows the free body sideways";
    EXPECT_LT(speeds[1], 9.0f);
}

// A mesh's own ray through its tree answers as the kit's single-object ray does, to the
// bit: fraction, normal and key, over rays in every direction across a rolling floor (its
// flat squares cut on shared diagonals) and from a nearer hit already held.
TEST(PhysShapes, AMeshsRayAnswersAsTheKitsSingleObjectRay) {
    constexpr int kSide = 12;
    std::vector<float> vertices;
    for (int j = 0; j <= kSide; ++j) {
        for (int i = 0; i <= kSide; ++i) {
            vertices.insert(vertices.end(), {i - 6.0f, j - 6.0f, i < 6 ? 0.0f : std::sin(i * 0.7f) * std::cos(j * 0.4f)});
        }
    }
    std::vector<std::uint16_t> indices;
    for (int j = 0; j < kSide; ++j) {
        for (int i = 0; i < kSide; ++i) {
            // With 13 vertices to a row, square 0 has corners 0, 1, 14 and 13, cut into triangles
            // 0-1-14 and 0-14-13 along the diagonal 0-14.
            const auto a = static_cast<std::uint16_t>(i + j * (kSide + 1));
            const auto b = static_cast<std::uint16_t>(a + 1), c = static_cast<std::uint16_t>(a + kSide + 2),
                       d = static_cast<std::uint16_t>(a + kSide + 1);
            indices.insert(indices.end(), {a, b, c, a, c, d});
        }
    }
    auto* mesh = new MeshShape(0.02f);
    ASSERT_TRUE(mesh->AddSubPart(vertices.data(), static_cast<std::int32_t>(vertices.size() / 3), 12, indices.data(),
                                 static_cast<std::int32_t>(indices.size() / 3), 6, true));
    mesh->BuildTree();
    std::uint32_t seed = 99;
    const auto next = [&seed](float lo, float hi) {
        // A fixed seed repeats the same sequence on every run. The shift leaves 24 bits, which a
        // float holds exactly, and dividing by 2^24 brings them into 0 up to but not including 1.
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / 16777216.0f;
    };
    int hits = 0;
    for (int k = 0; k < 4000; ++k) {
        ShapeRayInput in = Ray(next(-7, 7), next(-7, 7), next(-2, 3), next(-7, 7), next(-7, 7), next(-2, 3));
        if (k % 5 == 0) {  // straight down a shared edge or diagonal
            // Snaps to half metres, so 1.3 becomes 1.5. Vertices lie on whole metres, so over the
            // floor such a point falls on a corner, an edge or a diagonal, where several triangles
            // tie.
            in.from[0] = in.to[0] = std::round(in.from[0] * 2.0f) * 0.5f;
            in.from[1] = in.to[1] = std::round(in.from[1] * 2.0f) * 0.5f;
            in.from[2] = 3.0f;
            in.to[2] = -2.0f;
        }
        ShapeRayOutput own, kit;
        // Every seventh ray starts with a hit held at 0.4, so both casts must refuse anything
        // farther.
        own.fraction = kit.fraction = k % 7 == 0 ? 0.4f : 1.0f;
        const bool met = mesh->CastRay(in, own);
        // The qualified name bypasses virtual dispatch and runs the base class's cast on the same
        // mesh.
        ASSERT_EQ(met, mesh->Shape::CastRay(in, kit)) << k;
        ASSERT_EQ(std::memcmp(&own, &kit, sizeof own), 0) << k;
        hits += met;
    }
    // Two casts that always missed would agree too; this makes sure enough rays really hit.
    EXPECT_GT(hits, 1500);
    mesh->RemoveReference();
}
