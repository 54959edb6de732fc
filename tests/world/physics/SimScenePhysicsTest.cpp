/*
 * Builds the static collision world of a scene from chunks of triangles and checks its bodies,
 * bounds, human capsules and cached trees. Each chunk is a square floor whose groups name a shape
 * group, and InitializeHavokWorld merges equal shape groups over the chunks into one body. It
 * returns true where it reads back the trees written by WriteTrees, and false without a stream or
 * with a shortened one, when the bodies are still built. Bodies can be added after that call and
 * until Release.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "platform/physics/PhysReport.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"
#include "world/physics/SimScenePhysics.h"

namespace {

// A chunk of a 20 x 20 m floor at z 0: one group per shape group asked for.
KQCollisionChunk Floor(const std::vector<std::uint32_t>& shapeGroups, bool wide = false) {
    KQCollisionChunk chunk;
    chunk.GetVertexArray() = {{-10, -10, 0}, {10, -10, 0}, {10, 10, 0}, {-10, 10, 0}};
    for (std::uint32_t shapeGroup : shapeGroups) {
        KQCollisionGroup group;
        group.wallProperties = shapeGroup;
        group.surfacePropertyId = 5;
        group.sixteenBitIndices = !wide;
        // Two triangles, 0-1-2 and 0-2-3, split the square along its diagonal.
        for (std::uint16_t index : {0, 1, 2, 0, 2, 3}) {
            group.indexWords.push_back(index);
            if (wide) group.indexWords.push_back(0);  // the high word, low word first
        }
        chunk.GetGroupArray().push_back(group);
    }
    return chunk;
}

KQBoundbox Box(float height) { return KQBoundbox(KQVector3(-10, -10, 0), KQVector3(10, 10, height)); }

}  // namespace

TEST(SimScenePhysics, OneBodyPerNonEmptyShapeGroupAndTheBroadPhaseBox) {
    struct Case {
        const char* name;
        std::vector<std::uint32_t> groups;
        int bodies;
    };
    const Case cases[] = {{"one group", {4, 4, 4}, 1}, {"three groups", {0, 9, 127}, 3}, {"none", {}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimScenePhysics physics;
        // The second chunk repeats the groups with 32-bit indices, so {4, 4, 4} makes six groups
        // in all and still one body.
        const KQCollisionChunk chunks[2] = {Floor(c.groups), Floor(c.groups, true)};
        EXPECT_FALSE(physics.InitializeHavokWorld(chunks, 2, Box(1.0f), nullptr));
        EXPECT_EQ(physics.GetNumStaticBodies(), c.bodies);
        EXPECT_EQ(physics.GetHavokWorld()->GetNumBodies(), c.bodies);
    }
    SimScenePhysics flat, tall;
    const KQCollisionChunk chunk = Floor({0});
    flat.InitializeHavokWorld(&chunk, 1, Box(20.0f), nullptr);
    // The box reaches at least 300 m up: 20 is raised to 300, 450 stays.
    EXPECT_FLOAT_EQ(flat.GetBroadPhaseBox().GetMax().z, 300.0f);
    tall.InitializeHavokWorld(&chunk, 1, Box(450.0f), nullptr);
    EXPECT_FLOAT_EQ(tall.GetBroadPhaseBox().GetMax().z, 450.0f);
}

TEST(SimScenePhysics, AShapeGroupHoldsAtMost4095SubParts) {
    tavrin::test::AssertRecorder asserts;
    tavrin::test::ChannelCapture artists(2);
    // Each chunk brings one group of shape group 6, so the chunk count is the sub-part count: 4095
    // just fits and the one pushed below is the 4096th.
    std::vector<KQCollisionChunk> chunks(4095, Floor({6}));
    {
        SimScenePhysics physics;
        physics.InitializeHavokWorld(chunks.data(), static_cast<std::uint32_t>(chunks.size()), Box(1), nullptr);
        EXPECT_TRUE(asserts.None());
        EXPECT_EQ(artists.Text(), "");
    }
    chunks.push_back(Floor({6}));
    SimScenePhysics physics;
    physics.InitializeHavokWorld(chunks.data(), static_cast<std::uint32_t>(chunks.size()), Box(1), nullptr);
    EXPECT_TRUE(asserts.Fired("false"));
    EXPECT_NE(artists.Text().find("ARTIST_OUT: Initialize Havok World: There are too many meshes for shape group 6, "
                                  "max is 4095, is your voxel size too big?"),
              std::string::npos);
    // Over the limit the body is still made.
    EXPECT_EQ(physics.GetNumStaticBodies(), 1);
}

TEST(SimScenePhysics, HumanShapesStepAndBodies) {
    SimScenePhysics physics;
    tavrin::test::AssertRecorder asserts;
    EXPECT_EQ(physics.GetHavokWorld(), nullptr);
    EXPECT_FALSE(physics.AddRigidBody(nullptr));
    EXPECT_TRUE(asserts.Fired("rigidBody"));

    const KQCollisionChunk chunk = Floor({0});
    physics.InitializeHavokWorld(&chunk, 1, Box(1), nullptr);
    plat::phys::CapsuleShape* prone = physics.GetHumanShape(2);
    // The prone capsule lies along x, 0.9 m to each side of the origin, while the others are
    // measured by the height of their upper vertex.
    EXPECT_FLOAT_EQ(prone->GetVertex(0)[0], -0.9f);
    EXPECT_FLOAT_EQ(prone->GetVertex(1)[0], 0.9f);
    EXPECT_FLOAT_EQ(prone->GetVertex(1)[2], 0.0f);
    EXPECT_FLOAT_EQ(prone->GetRadius(), 0.35f);
    EXPECT_FLOAT_EQ(physics.GetHumanShape(0)->GetVertex(1)[2], 1.8f);
    EXPECT_FLOAT_EQ(physics.GetHumanShape(1)->GetVertex(1)[2], 1.0f);
    // Stance 3 is as tall as stance 1 but has a shape object of its own.
    EXPECT_NE(physics.GetHumanShape(3), physics.GetHumanShape(1));
    EXPECT_FLOAT_EQ(physics.GetHumanShape(3)->GetVertex(1)[2], 1.0f);
    // Out of range the index is clamped: 9 gives stance 3, -1 gives stance 0.
    EXPECT_EQ(physics.GetHumanShape(9), physics.GetHumanShape(3));
    EXPECT_EQ(physics.GetHumanShape(-1), physics.GetHumanShape(0));

    // A dropped sphere comes to rest on the floor.
    plat::phys::SphereShape* sphere = new plat::phys::SphereShape(0.25f);
    plat::phys::BodyDesc desc;
    desc.shape = sphere;
    desc.motion = plat::phys::kMotion_SphereInertia;
    desc.mass = 2.0f;
    desc.position[2] = 2.0f;
    plat::phys::RigidBody ball(desc);
    sphere->RemoveReference();
    EXPECT_TRUE(physics.AddRigidBody(&ball));
    // 250 steps of 0.016 s are 4 s, time for the drop of 2.0 - 0.25 = 1.75 m. The centre then
    // rests one radius above the floor.
    for (int i = 0; i < 250; ++i) physics.Step(0.016f);
    float p[3];
    ball.GetPosition(p);
    EXPECT_NEAR(p[2], 0.25f, 0.04f);
    // ball is a local, so it leaves the world before it is destroyed.
    EXPECT_TRUE(physics.RemoveRigidBody(&ball));
    physics.Release();
    EXPECT_FALSE(physics.AddRigidBody(&ball));
}

TEST(SimScenePhysics, TreesComeBackFromTheCacheAndABadOneIsRebuilt) {
    const KQCollisionChunk chunks[1] = {Floor({0, 3})};
    SimScenePhysics first;
    first.InitializeHavokWorld(chunks, 1, Box(1), nullptr);
    std::ostringstream out;
    first.WriteTrees(out);
    SimScenePhysics second;
    std::istringstream in(out.str());
    EXPECT_TRUE(second.InitializeHavokWorld(chunks, 1, Box(1), &in));
    EXPECT_EQ(second.GetNumStaticBodies(), 2);
    std::string cut = out.str();
    // Three bytes short, the stream no longer holds whole trees; the call reports false and still
    // ends with both bodies.
    cut.resize(cut.size() - 3);
    SimScenePhysics third;
    std::istringstream shortIn(cut);
    EXPECT_FALSE(third.InitializeHavokWorld(chunks, 1, Box(1), &shortIn));
    EXPECT_EQ(third.GetNumStaticBodies(), 2);
}

TEST(HavokError, ReportLinesAndSwitchedOffWarnings) {
    tavrin::test::ChannelCapture log(0);
    SimScenePhysics::StartKit();
    plat::phys::ReportWarning(0xABC, "something odd", "kit.cpp", 12);
    EXPECT_NE(log.Text().find("kit.cpp(12): [0xabc] Warning : 'something odd'"), std::string::npos);
    // Emptied so that the last check sees only the two switched-off numbers.
    log.Clear();
    plat::phys::ReportWarning(0x6E8D163B, "slow", "kit.cpp", 13);
    plat::phys::ReportWarning(0x74653015, "old", "kit.cpp", 14);
    EXPECT_EQ(log.Text(), "");
}
