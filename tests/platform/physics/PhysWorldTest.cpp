#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/physics/PhysBody.h"
#include "platform/physics/PhysPhantom.h"
#include "platform/physics/PhysReport.h"
#include "platform/physics/PhysShapes.h"
#include "platform/physics/PhysWorld.h"

using namespace plat::phys;

namespace {

// A 20 x 20 m floor at z 0 in two parts of two triangles each (16-bit indices), and the
// same floor's second half with 32-bit indices.
struct Floor {
    std::vector<float> vertices = {-10, -10, 0, 0, -10, 0, 0, 10, 0, -10, 10, 0, 10, -10, 0, 10, 10, 0};
    std::vector<std::uint16_t> left = {0, 1, 2, 0, 2, 3};
    std::vector<std::uint32_t> right = {1, 4, 5, 1, 5, 2};

    MeshShape* Make() const {
        auto* mesh = new MeshShape(0.02f);
        EXPECT_TRUE(mesh->AddSubPart(vertices.data(), 6, 12, left.data(), 2, 6, true));
        EXPECT_TRUE(mesh->AddSubPart(vertices.data(), 6, 12, right.data(), 2, 12, false));
        return mesh;
    }
};

RigidBody* Sphere(float x, float z, std::uint32_t filter = 0) {
    SphereShape* shape = new SphereShape(0.5f);
    BodyDesc desc;
    desc.shape = shape;
    desc.motion = kMotion_Dynamic;
    desc.mass = 1.0f;
    desc.position[0] = x;
    desc.position[2] = z;
    desc.filterWord = filter;
    auto* body = new RigidBody(desc);
    shape->RemoveReference();
    return body;
}

RigidBody* Fixed(Shape* shape, std::uint32_t filter) {
    BodyDesc desc;
    desc.shape = shape;
    desc.filterWord = filter;
    desc.friction = 1.0f;
    return new RigidBody(desc);
}

class CountingAction : public Action {
public:
    void Apply(World&, float dt) override {
        ++calls;
        lastDt = dt;
    }
    int calls = 0;
    float lastDt = 0.0f;
};

}  // namespace

TEST(PhysWorld, ASphereSettlesOnAMeshAndRaysNameThePartAndTriangle) {
    World world{WorldDesc()};
    Floor floor;
    MeshShape* mesh = floor.Make();
    mesh->BuildTree();
    RigidBody* ground = Fixed(mesh, 3);
    mesh->RemoveReference();
    RigidBody* ball = Sphere(5.0f, 3.0f);
    ASSERT_TRUE(world.AddBody(ground));
    ASSERT_TRUE(world.AddBody(ball));
    EXPECT_FALSE(world.AddBody(ball));
    for (int i = 0; i < 300; ++i) world.Step(0.016f);
    float p[3], v[3];
    ball->GetPosition(p);
    ball->GetLinearVelocity(v);
    EXPECT_NEAR(p[2], 0.5f, 0.05f);
    EXPECT_NEAR(v[2], 0.0f, 0.05f);

    const float from[3] = {5.0f, 8.0f, 5.0f}, to[3] = {5.0f, 8.0f, -5.0f};
    RayHit hit;
    ASSERT_TRUE(world.CastRay(from, to, 0, hit));
    EXPECT_EQ(hit.body, ground);
    EXPECT_EQ(hit.subPart, 1);
    EXPECT_EQ(hit.triangle, 1);
    EXPECT_NEAR(hit.point[2], 0.0f, 1e-3f);
    // A mask sharing a bit with the floor's filter word skips it.
    EXPECT_FALSE(world.CastRay(from, to, 0x2, hit));

    EXPECT_TRUE(world.RemoveBody(ball));
    EXPECT_FALSE(world.RemoveBody(ball));
    EXPECT_FALSE(world.AddBody(nullptr));
    world.RemoveBody(ground);
    delete ball;
    delete ground;
}

// A grenade-sized ball landing on the ground at 10 m/s: it slides into a roll, and without
// rolling friction rolls on across the map; with the grenade's it stops within a few metres.
TEST(PhysWorld, RollingFrictionBringsARollingBallToRest) {
    for (const float rolling : {0.0f, 0.2f}) {
        SCOPED_TRACE(rolling);
        World world{WorldDesc()};
        // The ground's top at z 0, as the map's (a fixed body of friction 1).
        BoxShape* slab = new BoxShape(200.0f, 200.0f, 0.5f);
        RigidBody* ground = Fixed(slab, 0);
        slab->RemoveReference();
        const float below[3] = {0.0f, 0.0f, -0.5f};
        ground->SetPosition(below);
        SphereShape* shape = new SphereShape(0.075f);
        BodyDesc desc;
        desc.shape = shape;
        desc.motion = kMotion_SphereInertia;
        desc.mass = 1.0f;
        desc.friction = 0.5f;
        desc.restitution = 0.5f;
        desc.rollingFriction = rolling;
        desc.position[2] = 0.075f;
        RigidBody* ball = new RigidBody(desc);
        shape->RemoveReference();
        const float launch[3] = {10.0f, 0.0f, 0.0f};
        ball->SetLinearVelocity(launch);
        ASSERT_TRUE(world.AddBody(ground));
        ASSERT_TRUE(world.AddBody(ball));
        for (int i = 0; i < 300; ++i) world.Step(1.0f / 60.0f);
        float p[3], v[3];
        ball->GetPosition(p);
        ball->GetLinearVelocity(v);
        if (rolling == 0.0f) {
            EXPECT_GT(p[0], 20.0f) << "five seconds on, it rolls on";
            EXPECT_GT(std::fabs(v[0]), 2.0f);
        } else {
            EXPECT_LT(p[0], 12.0f) << "it comes to rest within a few metres";
            EXPECT_LT(std::fabs(v[0]), 0.5f);
        }
        world.RemoveBody(ball);
        world.RemoveBody(ground);
        delete ball;
        delete ground;
    }
}

TEST(PhysWorld, ASweptSphereKeepsTheNearestContactItsCollectorAccepts) {
    World world{WorldDesc()};
    Floor floor;
    MeshShape* mesh = floor.Make();
    mesh->BuildTree();
    RigidBody* ground = Fixed(mesh, 0);
    mesh->RemoveReference();
    RigidBody* ball = Sphere(5.0f, 3.0f, 0x4u);  // radius 0.5, its top at z 3.5
    int owner = 0;
    ball->SetOwner(&owner);
    world.AddBody(ground);
    world.AddBody(ball);
    const float from[3] = {5.0f, 0.0f, 10.0f}, to[3] = {5.0f, 0.0f, -10.0f};
    SweepHit hit;
    // A 0.3 m sphere down through the ball, then the floor.
    ASSERT_TRUE(world.SweepSphere(from, to, 0.3f, 0, 0, nullptr, hit));
    EXPECT_EQ(hit.body, ball);
    EXPECT_NEAR(hit.fraction, (10.0f - 3.8f) / 20.0f, 1e-3f);
    // The ball's owner is ignored: the floor is next, and its triangle is in the shape key.
    ASSERT_TRUE(world.SweepSphere(from, to, 0.3f, 0, 0, &owner, hit));
    EXPECT_EQ(hit.body, ground);
    EXPECT_NEAR(hit.fraction, (10.0f - 0.3f) / 20.0f, 2e-3f);
    EXPECT_NE(hit.shapeKey, RayHit::kInvalidShapeKey);
    // A masked key bit that differs from the expected value skips the ball (it has no key),
    // and the floor's sub-part 1 (bit 20) is skipped too: only part 0 would count.
    const float left[3] = {-5.0f, 0.0f, 10.0f}, leftEnd[3] = {-5.0f, 0.0f, -10.0f};
    EXPECT_TRUE(world.SweepSphere(left, leftEnd, 0.3f, 0xFFF00000u, 0, nullptr, hit)) << "part 0 under x = -5";
    EXPECT_FALSE(world.SweepSphere(from, to, 0.3f, 0xFFF00000u, 0, nullptr, hit)) << "part 1 and the ball";
    EXPECT_FALSE(world.SweepSphere(from, to, 0.0f, 0, 0, nullptr, hit)) << "no radius";
    // Excluded filter bits pass over the ball as a ray would, onto the floor; other bits do not.
    ASSERT_TRUE(world.SweepSphere(from, to, 0.3f, 0, 0, nullptr, hit, 0x3u));
    EXPECT_EQ(hit.body, ball);
    ASSERT_TRUE(world.SweepSphere(from, to, 0.3f, 0, 0, nullptr, hit, 0x6u));
    EXPECT_EQ(hit.body, ground);
    world.RemoveBody(ball);
    world.RemoveBody(ground);
    delete ball;
    delete ground;
}

TEST(PhysWorld, BodiesOfOneSubGroupPassThroughEachOther) {
    const auto dropOnto = [](std::uint32_t lower, std::uint32_t upper) {
        World world{WorldDesc()};
        BoxShape* box = new BoxShape(5, 5, 0.5f);
        RigidBody* slab = Fixed(box, lower);
        box->RemoveReference();
        RigidBody* ball = Sphere(0.0f, 2.0f, upper);
        world.AddBody(slab);
        world.AddBody(ball);
        for (int i = 0; i < 120; ++i) world.Step(0.016f);
        float p[3];
        ball->GetPosition(p);
        world.RemoveBody(ball);
        world.RemoveBody(slab);
        delete ball;
        delete slab;
        return p[2];
    };
    EXPECT_NEAR(dropOnto(1u << 20, 2u << 20), 1.0f, 0.05f);
    EXPECT_LT(dropOnto(5u << 20, 5u << 20), 0.0f);
    EXPECT_NEAR(dropOnto(0, 0), 1.0f, 0.05f);
}

// A shell-fast swept ball (2.5 m a step) whose flight meets a block's face between two steps:
// the kit gives it a point ahead of the face, and its listener hears of the meeting in the
// step that brings it there, not once the point has turned it along the face and it has slid
// on. A point the listener rejects does not push it.
TEST(PhysWorld, ASweptBodysListenerHearsTheMeetingInTheStepItReachesTheFace) {
    struct Listener : ContactListener {
        void ContactPointAdded(RigidBody*, RigidBody*) override {}
        void EntityRemoved(RigidBody*) override {}
        void ContactPointCallback(ContactPointEvent& event) override {
            ++heard;
            if (reject) event.status = ContactPointEvent::kStatus_Reject;
        }
        int heard = 0;
        bool reject = false;
    };
    for (const bool reject : {false, true}) {
        SCOPED_TRACE(reject ? "rejected" : "accepted");
        WorldDesc still;
        still.gravity[2] = 0.0f;
        World world{still};
        BoxShape* box = new BoxShape(1.0f, 1.0f, 1.0f);  // its west face at x = -1
        RigidBody* block = Fixed(box, 0);
        box->RemoveReference();
        SphereShape* sphere = new SphereShape(0.075f);
        BodyDesc desc;
        desc.shape = sphere;
        desc.motion = kMotion_SphereInertia;
        desc.mass = 1.0f;
        desc.position[0] = -10.3f;
        desc.position[1] = -1.2f;
        desc.sweptRadius = 0.075f;
        desc.maxLinearVelocity = 150.0f;
        RigidBody* ball = new RigidBody(desc);
        sphere->RemoveReference();
        // Flying east and a little north: the face would turn it north along itself.
        const float v[3] = {147.0f, 29.4f, 0.0f};
        ball->SetLinearVelocity(v);
        Listener listener;
        listener.reject = reject;
        ball->AddContactListener(&listener);
        ball->SetVetContactPoints(true);
        world.AddBody(block);
        world.AddBody(ball);
        int met = -1;
        // The first step that pushed it or was heard.
        float at[3] = {0.0f, 0.0f, 0.0f}, after[3] = {0.0f, 0.0f, 0.0f};
        for (int step = 0; step < 6 && met < 0; ++step) {
            world.Step(1.0f / 60.0f);
            ball->GetLinearVelocity(after);
            ball->GetPosition(at);
            if (listener.heard > 0 || after[0] < 140.0f) met = step;
        }
        // Before the fourth step it lies 1.95 m short of the face; in that step it reaches it.
        EXPECT_EQ(met, 3);
        EXPECT_GT(listener.heard, 0) << "the step that brought it to the face was not heard";
        EXPECT_NEAR(at[0], -1.075f, 0.1f);
        if (!reject) EXPECT_LT(after[0], 146.0f) << "the face's point did not push";
        else EXPECT_NEAR(after[0], 147.0f, 0.5f) << "the rejected point pushed";
        ball->RemoveContactListener(&listener);
        world.RemoveBody(ball);
        world.RemoveBody(block);
        delete ball;
        delete block;
    }
}

TEST(PhysWorld, DebugLinesDrawTheBodies) {
    struct Count : DebugLines {
        void Line(const float*, const float*, std::uint32_t) override { ++lines; }
        int lines = 0;
    };
    World world{WorldDesc()};
    Count empty;
    world.DrawDebugLines(empty);
    EXPECT_EQ(empty.lines, 0);
    Floor floor;
    MeshShape* mesh = floor.Make();
    mesh->BuildTree();
    RigidBody* ground = Fixed(mesh, 0);
    mesh->RemoveReference();
    world.AddBody(ground);
    Count drawn;
    world.DrawDebugLines(drawn);
    EXPECT_GE(drawn.lines, 4 * 3);  // every triangle's edges at least
    world.RemoveBody(ground);
    delete ground;
}

TEST(PhysWorld, AnActionIsAppliedOncePerStep) {
    World world{WorldDesc()};
    CountingAction action;
    EXPECT_TRUE(world.AddAction(&action));
    EXPECT_FALSE(world.AddAction(&action));
    for (int i = 0; i < 5; ++i) world.Step(0.016f);
    EXPECT_EQ(action.calls, 5);
    EXPECT_FLOAT_EQ(action.lastDt, 0.016f);
    EXPECT_TRUE(world.RemoveAction(&action));
    world.Step(0.016f);
    EXPECT_EQ(action.calls, 5);
    EXPECT_FALSE(world.RemoveAction(&action));
    EXPECT_FALSE(world.AddAction(nullptr));
}

// A keyframed box driven along x pushes a resting ball out of its way; put in place at
// once, it arrives without velocity; a dynamic body takes no keyframe.
TEST(PhysWorld, AKeyframedBoxPushesWhatIsInItsWay) {
    WorldDesc desc;
    desc.gravity[2] = 0.0f;
    World world{desc};
    BoxShape* box = new BoxShape(0.5f, 0.5f, 0.5f);
    BodyDesc boxDesc;
    boxDesc.shape = box;
    boxDesc.motion = kMotion_Keyframed;
    RigidBody* pusher = new RigidBody(boxDesc);
    box->RemoveReference();
    RigidBody* ball = Sphere(2.0f, 0.0f);
    ASSERT_TRUE(world.AddBody(pusher));
    ASSERT_TRUE(world.AddBody(ball));
    const float still[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float p[3], v[3];
    for (int i = 1; i <= 60; ++i) {
        const float target[3] = {0.05f * static_cast<float>(i), 0.0f, 0.0f};
        ASSERT_TRUE(pusher->SetKeyframe(target, still));
        world.Step(0.016f);
        pusher->GetPosition(p);
        ASSERT_NEAR(p[0], target[0], 1e-4f) << "step " << i;
    }
    pusher->GetLinearVelocity(v);
    EXPECT_NEAR(v[0], 0.05f / 0.016f, 1e-2f);
    ball->GetPosition(p);
    ball->GetLinearVelocity(v);
    EXPECT_GT(p[0], 3.0f + 0.5f - 0.05f) << "the ball stays ahead of the box's face";
    EXPECT_GT(v[0], 1.0f);

    // Placed at once, the box has no velocity and the ball, now far off, is not touched.
    const float far[3] = {-20.0f, 0.0f, 0.0f};
    pusher->SetPosition(far);
    world.Step(0.016f);
    pusher->GetLinearVelocity(v);
    EXPECT_FLOAT_EQ(v[0], 0.0f);
    pusher->GetPosition(p);
    EXPECT_FLOAT_EQ(p[0], -20.0f);
    EXPECT_FALSE(ball->SetKeyframe(far, still));

    world.RemoveBody(ball);
    world.RemoveBody(pusher);
    delete ball;
    delete pusher;
}

TEST(PhysMesh, SubPartsAreCheckedAndLimited) {
    Floor floor;
    MeshShape mesh(0.02f);
    const std::uint16_t bad[3] = {0, 1, 9};
    EXPECT_FALSE(mesh.AddSubPart(floor.vertices.data(), 6, 12, bad, 1, 6, true));
    EXPECT_FALSE(mesh.AddSubPart(nullptr, 6, 12, floor.left.data(), 2, 6, true));
    for (int i = 0; i < MeshShape::kMaxSubParts; ++i) {
        ASSERT_TRUE(mesh.AddSubPart(floor.vertices.data(), 6, 12, floor.left.data(), 2, 6, true));
    }
    EXPECT_FALSE(mesh.AddSubPart(floor.vertices.data(), 6, 12, floor.left.data(), 2, 6, true));
    EXPECT_EQ(mesh.GetNumSubParts(), MeshShape::kMaxSubParts);
    // Too many parts for the compact tree: the wide one still names the last part.
    mesh.BuildTree();
    World world{WorldDesc()};
    RigidBody* ground = Fixed(&mesh, 0);
    world.AddBody(ground);
    const float from[3] = {-5, -8, 5}, to[3] = {-5, -8, -5};
    RayHit hit;
    ASSERT_TRUE(world.CastRay(from, to, 0, hit));
    EXPECT_GE(hit.subPart, 0);
    EXPECT_LT(hit.subPart, MeshShape::kMaxSubParts);
    world.RemoveBody(ground);
    delete ground;
}

TEST(PhysMesh, TreesReadBackAndBadOnesAreRefused) {
    Floor floor;
    MeshShape* built = floor.Make();
    built->BuildTree();
    std::ostringstream out;
    built->WriteTree(out);
    const std::string tree = out.str();

    MeshShape* read = floor.Make();
    std::istringstream in(tree);
    ASSERT_TRUE(read->ReadTree(in));
    EXPECT_TRUE(read->HasTree());
    std::ostringstream again;
    read->WriteTree(again);
    EXPECT_EQ(again.str(), tree);

    World world{WorldDesc()};
    RigidBody* ground = Fixed(read, 0);
    world.AddBody(ground);
    const float from[3] = {-5, -8, 5}, to[3] = {-5, -8, -5};
    RayHit hit;
    ASSERT_TRUE(world.CastRay(from, to, 0, hit));
    EXPECT_EQ(hit.subPart, 0);

    // Every cut and every flipped byte is either refused or names only what the mesh has.
    for (std::size_t cut = 0; cut < tree.size(); cut += 7) {
        MeshShape* other = floor.Make();
        std::istringstream shortIn(tree.substr(0, cut));
        EXPECT_FALSE(other->ReadTree(shortIn));
        other->RemoveReference();
    }
    for (std::size_t at = 12; at < tree.size(); ++at) {
        std::string bad = tree;
        bad[at] = static_cast<char>(bad[at] ^ 0x5A);
        MeshShape* other = floor.Make();
        std::istringstream badIn(bad);
        if (other->ReadTree(badIn)) {
            World check{WorldDesc()};
            RigidBody* body = Fixed(other, 0);
            check.AddBody(body);
            RayHit any;
            if (check.CastRay(from, to, 0, any)) {
                EXPECT_GE(any.subPart, 0);
                EXPECT_LT(any.subPart, 2);
            }
            check.RemoveBody(body);
            delete body;
        }
        other->RemoveReference();
    }
    // Every node's word at the lowest value: an inner node's escape index the kit would negate.
    std::int32_t parts = 0, nodes = 0;
    std::memcpy(&parts, tree.data() + 8, 4);
    const std::size_t firstNode = 12 + 4 * static_cast<std::size_t>(parts) + 4 + 36 + 12;
    ASSERT_EQ(tree[12 + 4 * parts], 1) << "the floor's tree is quantized";
    std::memcpy(&nodes, tree.data() + firstNode - 4, 4);
    ASSERT_GT(nodes, 1);
    for (std::int32_t i = 0; i < nodes; ++i) {
        std::string bad = tree;
        const std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
        std::memcpy(bad.data() + firstNode + 16 * static_cast<std::size_t>(i) + 12, &lowest, 4);
        MeshShape* other = floor.Make();
        std::istringstream badIn(bad);
        EXPECT_FALSE(other->ReadTree(badIn)) << "node " << i;
        other->RemoveReference();
    }
    world.RemoveBody(ground);
    delete ground;
    read->RemoveReference();
    built->RemoveReference();
}

TEST(PhysWorld, AFullWorldRefusesTheNextBodyOrPhantomAndSaysSoOnce) {
    struct Recorder : ReportHandler {
        void ReportWarning(const char*, std::uint32_t id, const char* description, const char* file,
                           std::int32_t line) override {
            if (IsEnabled(id, file, line) && id == kReport_WorldFull) full.push_back(description);
        }
        std::vector<std::string> full;
    };
    auto* recorder = new Recorder();
    SetReportHandler(recorder);
    {
        // A world sized for 600 collidables (its sweep has that many handles, as the default
        // one has kMaxCollidables): the bodies lie along the box's diagonal, each beyond the
        // last on every axis.
        constexpr std::int32_t kLimit = 600;
        WorldDesc desc;
        desc.maxCollidables = kLimit;
        World world{desc};
        ASSERT_EQ(world.GetMaxCollidables(), kLimit);
        SphereShape* shape = new SphereShape(0.02f);
        std::vector<std::unique_ptr<RigidBody>> bodies;
        bodies.reserve(kLimit + 1);
        const auto make = [&](std::int32_t i) {
            BodyDesc body;
            body.shape = shape;
            for (float& p : body.position) p = -900.0f + 2.5f * static_cast<float>(i);
            return std::make_unique<RigidBody>(body);
        };
        for (std::int32_t i = 0; i + 1 < kLimit; ++i) {
            bodies.push_back(make(i));
            ASSERT_TRUE(world.AddBody(bodies.back().get())) << i;
        }
        PhantomDesc last;
        last.shape = shape;
        for (float& p : last.position) p = 900.0f;
        Phantom* phantom = new Phantom(last);
        ASSERT_TRUE(world.AddPhantom(phantom)) << "the last place";
        EXPECT_EQ(world.GetFreeCollidables(), 0);
        EXPECT_TRUE(recorder->full.empty());

        // One more of either kind is refused and changes nothing; the refusal is told once.
        bodies.push_back(make(kLimit));
        EXPECT_FALSE(world.AddBody(bodies.back().get()));
        EXPECT_FALSE(bodies.back()->IsInWorld());
        PhantomDesc extraDesc = last;
        Phantom* extra = new Phantom(extraDesc);
        EXPECT_FALSE(world.AddPhantom(extra));
        EXPECT_EQ(extra->GetWorld(), nullptr);
        EXPECT_EQ(world.GetNumBodies(), kLimit - 1);
        EXPECT_EQ(world.GetNumPhantoms(), 1);
        EXPECT_EQ(recorder->full.size(), 1u);
        world.Step(1.0f / 60.0f);

        // Room again once one goes, and a second filling is told again.
        ASSERT_TRUE(world.RemoveBody(bodies.front().get()));
        EXPECT_TRUE(world.AddPhantom(extra));
        EXPECT_FALSE(world.AddBody(bodies.front().get()));
        EXPECT_EQ(recorder->full.size(), 2u);
        world.RemovePhantom(extra);
        world.RemovePhantom(phantom);
        extra->RemoveReference();
        phantom->RemoveReference();
        // Last first: the sweep takes its last entries out without moving the rest.
        for (auto it = bodies.rbegin(); it != bodies.rend(); ++it) world.RemoveBody(it->get());
        bodies.clear();
        shape->RemoveReference();
    }
    // The default is the most the layer holds; a limit outside the range is taken as its nearer end.
    EXPECT_EQ(World{WorldDesc()}.GetMaxCollidables(), kMaxCollidables);
    for (const auto& [asked, held] :
         {std::pair{0, 1}, std::pair{-7, 1}, std::pair{12, 12}, std::pair{1 << 20, kMaxCollidables}}) {
        WorldDesc desc;
        desc.maxCollidables = asked;
        World world{desc};
        EXPECT_EQ(world.GetMaxCollidables(), held) << asked;
    }
    ShutdownKit();
}

TEST(PhysReport, SwitchedOffIdsAreNotReported) {
    struct Recorder : ReportHandler {
        void ReportWarning(const char* kind, std::uint32_t id, const char* description, const char* file,
                           std::int32_t line) override {
            if (IsEnabled(id, file, line)) seen.push_back(id);
        }
        std::vector<std::uint32_t> seen;
    };
    auto* recorder = new Recorder();
    SetReportHandler(recorder);
    ReportWarning(7, "seven", __FILE__, __LINE__);
    recorder->SetEnabled(7, false);
    ReportWarning(7, "seven", __FILE__, __LINE__);
    ReportWarning(8, "eight", __FILE__, __LINE__);
    recorder->SetEnabled(7, true);
    ReportWarning(7, "seven", __FILE__, __LINE__);
    EXPECT_EQ(recorder->seen, (std::vector<std::uint32_t>{7, 8, 7}));
    ShutdownKit();
}

// A ray straight down answers from the column grid as the world's ray does: over the floor,
// on the edge its two parts share (a draw), beside it, through a ball resting on it, for a
// mask that skips the floor; once the floor moves or leaves, the grid is dropped and the
// world's ray answers again.
TEST(PhysWorld, RaysStraightDownAnswerFromTheColumnGridAsTheWorldsRay) {
    World world{WorldDesc()};
    Floor floor;
    MeshShape* mesh = floor.Make();
    mesh->BuildTree();
    RigidBody* ground = Fixed(mesh, 3);
    mesh->RemoveReference();
    ASSERT_TRUE(world.AddBody(ground));
    world.BuildColumnGrid(4.0f);
    RigidBody* ball = Sphere(5.0f, 0.5f);
    ASSERT_TRUE(world.AddBody(ball));
    const auto same = [&](float x, float y, std::uint32_t mask) {
        const float from[3] = {x, y, 5.0f}, to[3] = {x, y, -9995.0f};
        RayHit ray, column;
        const bool met = world.CastRay(from, to, mask, ray);
        if (world.CastRayDown(from, to, mask, column) != met) return false;
        return !met || (ray.body == column.body && ray.fraction == column.fraction &&
                        std::memcmp(ray.normal, column.normal, sizeof ray.normal) == 0 &&
                        std::memcmp(ray.point, column.point, sizeof ray.point) == 0 &&
                        ray.shapeKey == column.shapeKey);
    };
    const float points[][2] = {{-3.3f, 2.1f}, {0.0f, 4.0f}, {2.0f, 2.0f}, {-5.0f, -5.0f}, {5.0f, 0.0f},
                               {5.2f, 0.1f}, {10.5f, 0.0f}, {40.0f, 40.0f}};
    for (const auto& p : points) {
        EXPECT_TRUE(same(p[0], p[1], 0)) << p[0] << ", " << p[1];
        EXPECT_TRUE(same(p[0], p[1], 0x2)) << p[0] << ", " << p[1];
    }
    RayHit hit;
    const float over[3] = {5.0f, 0.0f, 5.0f}, under[3] = {5.0f, 0.0f, -9995.0f};
    ASSERT_TRUE(world.CastRayDown(over, under, 0, hit));
    EXPECT_EQ(hit.body, ball) << "the ball on the floor is met first";

    const float moved[3] = {0.0f, 0.0f, 2.0f};
    ground->SetPosition(moved);
    for (const auto& p : points) EXPECT_TRUE(same(p[0], p[1], 0)) << "moved: " << p[0] << ", " << p[1];
    EXPECT_TRUE(world.RemoveBody(ball));
    EXPECT_TRUE(world.RemoveBody(ground));
    const float from[3] = {1.0f, 1.0f, 5.0f}, to[3] = {1.0f, 1.0f, -9995.0f};
    EXPECT_FALSE(world.CastRayDown(from, to, 0, hit)) << "the world is empty: nothing of the grid is left";
    delete ball;
    delete ground;
}

// On flat ground a ray down a shared edge or through a shared corner meets several
// triangles at one fraction; the column grid answers such draws by the order the mesh's
// tree meets its leaves, as the world's ray does, over a floor of 144 squares cut both ways.
TEST(PhysWorld, RaysDownOnSharedEdgesAndCornersAnswerAsTheWorldsRay) {
    World world{WorldDesc()};
    constexpr int kSide = 12;
    std::vector<float> vertices;
    for (int j = 0; j <= kSide; ++j) {
        for (int i = 0; i <= kSide; ++i) vertices.insert(vertices.end(), {i - 6.0f, j - 6.0f, 0.5f});
    }
    std::vector<std::uint32_t> indices;
    for (int j = 0; j < kSide; ++j) {
        for (int i = 0; i < kSide; ++i) {
            const std::uint32_t a = i + j * (kSide + 1), b = a + 1, c = a + kSide + 2, d = a + kSide + 1;
            if ((i + j) % 2) indices.insert(indices.end(), {a, b, c, a, c, d});
            else indices.insert(indices.end(), {a, b, d, b, c, d});
        }
    }
    auto* mesh = new MeshShape(0.02f);
    ASSERT_TRUE(mesh->AddSubPart(vertices.data(), static_cast<std::int32_t>(vertices.size() / 3), 12, indices.data(),
                                 static_cast<std::int32_t>(indices.size() / 3), 12, false));
    mesh->BuildTree();
    RigidBody* ground = Fixed(mesh, 0);
    mesh->RemoveReference();
    ASSERT_TRUE(world.AddBody(ground));
    world.BuildColumnGrid(4.0f);
    int compared = 0;
    for (int j = 0; j <= 2 * kSide; ++j) {
        for (int i = 0; i <= 2 * kSide; ++i) {
            const float x = i * 0.5f - 6.0f, y = j * 0.5f - 6.0f;
            const float from[3] = {x, y, 5.0f}, to[3] = {x, y, -9995.0f};
            RayHit ray, column;
            const bool met = world.CastRay(from, to, 0, ray);
            ASSERT_EQ(world.CastRayDown(from, to, 0, column), met) << x << ", " << y;
            if (!met) continue;
            EXPECT_EQ(ray.fraction, column.fraction) << x << ", " << y;
            EXPECT_EQ(ray.shapeKey, column.shapeKey) << x << ", " << y;
            EXPECT_EQ(std::memcmp(ray.normal, column.normal, sizeof ray.normal), 0) << x << ", " << y;
            ++compared;
        }
    }
    EXPECT_EQ(compared, 625);
    EXPECT_TRUE(world.RemoveBody(ground));
    delete ground;
}
