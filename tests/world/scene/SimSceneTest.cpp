/*
 * Builds small scenes by hand and checks what they store and how they answer ray, ground, camera
 * and placement queries. Building runs in a fixed order: chunk count, vertex count, vertices,
 * group count, groups, triangles, then ComputeBounds and InitializeHavokWorld before the first
 * cast. Tests of hits then add bodies to the physics world, each with an owner and a number, and
 * CastRay turns these into the room and hit location of its result. The scene does not own those
 * bodies, so each test takes them out of the world before they are destroyed.
 */
#include <gtest/gtest.h>

#include "platform/physics/PhysBody.h"
#include "platform/physics/PhysPhantom.h"
#include "platform/physics/PhysShapes.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"
#include "world/navmesh/NavigationMesh.h"
#include "world/physics/DynamicObjectShape.h"
#include "world/physics/VehicleShape.h"
#include "world/scene/ISimCameraEye.h"
#include "world/scene/SceneFixtures.h"

using tavrin::test::AssertRecorder;
using tavrin::test::FakeOwner;

namespace {

// One chunk of count vertices on a line, one group of one triangle.
void OneTriangleChunk(SimScene& scene, std::uint32_t count, std::uint32_t mapFlags, std::int32_t surface,
                      bool forest = false) {
    scene.SetNumCollisionChunks(1);
    // The vertex count must be set before the group, because the group takes its index width from
    // the count and one of its shape bits from the forest flag. The triangle itself is not set, so
    // its indices stay 0.
    scene.SetCollisionChunkVertexCount(0, KQString("c"), count, forest);
    scene.SetCollisionChunkGroupCount(0, 1);
    scene.SetCollisionGroup(0, 0, mapFlags, surface, 3);
}

}  // namespace

TEST(SimScene, IndexWidthSurfaceAndShapeGroup) {
    // Surface 3 answers kind 2 and surface 4 kind 8; other surfaces answer 0. The table has to be
    // installed while groups are set, since the kind goes into the shape group then.
    const tavrin::test::SurfaceKinds kinds({{3, 2}, {4, 8}});
    SimScene scene;
    AssertRecorder asserts;
    struct Case {
        std::uint32_t vertices, mapFlags;
        std::int32_t surface;
        bool forest;
        bool uses16Bit;
        std::int32_t storedSurface;
        std::uint32_t shapeGroup;
    };
    // Surfaces 0 to 107 are kept, while -1 and 108 become 0. Kind 2 adds 0x08, kind 8 adds 0x10
    // and a forest chunk 0x20. Map flags 0x78 give 0x47, which fits bits 3 to 5 moving down by
    // three and bit 6 staying, and 0x87 gives nothing.
    const Case cases[] = {
        {65535, 0, 5, false, true, 5, 0},      {65536, 0, 5, false, false, 5, 0},
        {3, 0, -1, false, true, 0, 0},         {3, 0, 108, false, true, 0, 0},
        {3, 0, 107, false, true, 107, 0},      {3, 0, 3, false, true, 3, 0x08},
        {3, 0, 4, false, true, 4, 0x10},       {3, 0, 5, true, true, 5, 0x20},
        {3, 0x78, 5, false, true, 5, 0x47},    {3, 0x87, 5, false, true, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.vertices << " vertices, surface " << c.surface);
        OneTriangleChunk(scene, c.vertices, c.mapFlags, c.surface, c.forest);
        // Fetched anew in each pass, because OneTriangleChunk sets the chunk up again.
        const KQCollisionGroup& group = scene.GetCollisionChunk(0).GetGroup(0);
        EXPECT_EQ(group.sixteenBitIndices, c.uses16Bit);
        EXPECT_EQ(group.surfacePropertyId, c.storedSurface);
        EXPECT_EQ(group.wallProperties, c.shapeGroup);
        EXPECT_EQ(SimScene::TriangleIndexCount(group), 3u);
        // The packed surface word after the indices: the surface, room 0.
        EXPECT_EQ(group.indexWords[c.uses16Bit ? 3 : 6], c.storedSurface);
    }
    // Replacing surfaces -1 and 108 by 0 is silent: it raises no assert.
    EXPECT_TRUE(asserts.None());
    // Indices not in threes keep their whole triangles, then the surface word.
    scene.SetNumCollisionChunks(1);
    scene.SetCollisionChunkVertexCount(0, KQString("c"), 3, false);
    scene.SetCollisionChunkGroupCount(0, 1);
    scene.SetCollisionGroup(0, 0, 0, 40, 5);
    // 5 / 3 is one whole triangle, so the group has three index words and the surface word, four
    // in all.
    EXPECT_EQ(scene.GetCollisionChunk(0).GetGroup(0).indexWords.size(), 4u);
    EXPECT_EQ(scene.GetCollisionChunk(0).GetGroup(0).indexWords[3], 40);
    // A 32-bit triangle keeps indices beyond 16 bits.
    OneTriangleChunk(scene, 70000, 0, 1);
    // Cut to 16 bits, 69999 would come back as 4463 and 65536 as 0.
    scene.SetCollisionTriangle(0, 0, 0, 69999, 1, 65536);
    EXPECT_EQ(scene.GetCollisionChunk(0).GetGroup(0).GetIndex(0), 69999u);
    EXPECT_EQ(scene.GetCollisionChunk(0).GetGroup(0).GetIndex(2), 65536u);
    // The surface keeps its low byte, 0xAB of 0x1AB, and the room goes into the byte above it: 3 *
    // 256 + 0xAB = 0x3AB.
    EXPECT_EQ(SimScene::PackSurfaceInfo(0x1AB, 3), 0x3AB);
    std::uint32_t prop = 0, room = 0;
    // The reverse split takes 0x45 from the low byte and 0x23 from the next. The 1 above bit 15 is
    // ignored.
    SimScene::UnpackSurfaceInfo(0x12345, &prop, &room);
    EXPECT_EQ(prop, 0x45u);
    EXPECT_EQ(room, 0x23u);
}

TEST(SimScene, BuildingCallsOutOfRangeStoreNothing) {
    SimScene scene;
    // Room 0 is there so that its bounding box can show whether a rejected vertex reached it.
    scene.AddRoom(new KQSimRoom(KQString("outdoors"), nullptr));
    OneTriangleChunk(scene, 3, 0, 1);
    AssertRecorder asserts;
    scene.SetCollisionChunkVertex(1, 0, KQVector3(1, 2, 3));
    EXPECT_TRUE(asserts.Fired("chunkIndex<mNumCollisionChunks"));
    // The scene has one chunk of three vertices with one group of one triangle, so each index
    // tried here is the first one past its end.
    scene.SetCollisionChunkVertex(0, 3, KQVector3(1, 2, 3));
    EXPECT_TRUE(asserts.Fired("vertexIndex<mCollisionChunkArray[chunkIndex].mVertexArray.size()"));
    scene.SetCollisionGroup(0, 1, 0, 1, 3);
    EXPECT_TRUE(asserts.Fired("groupIndex<mCollisionChunkArray[chunkIndex].mGroupArray.size()"));
    scene.SetCollisionTriangle(0, 0, 1, 0, 1, 2);
    EXPECT_TRUE(
        asserts.Fired("triangleIndex<mCollisionChunkArray[chunkIndex].mGroupArray[groupIndex].GetNumIndices()/3"));
    // The first two corners are valid and the third is not. The indices are still all 0 below, so
    // every corner has to be checked before one is stored.
    scene.SetCollisionTriangle(0, 0, 0, 0, 1, 3);
    EXPECT_TRUE(asserts.Fired("v2Index<mCollisionChunkArray[chunkIndex].mVertexArray.size()"));
    // Chunk 2 does not exist, so the call must leave the group count of chunk 0 alone.
    scene.SetCollisionChunkGroupCount(2, 4);
    const KQCollisionChunk& chunk = scene.GetCollisionChunk(0);
    EXPECT_EQ(chunk.GetNumGroups(), 1u);
    for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(chunk.GetGroup(0).GetIndex(i), 0u);
    for (std::uint32_t v = 0; v < chunk.GetNumVertices(); ++v) EXPECT_EQ(chunk.GetVertices()[v].x, 0.0f);
    // Nothing reached the outdoors' box either.
    EXPECT_GT(scene.GetRoom(0)->GetBoundingBox().GetMin().x, scene.GetRoom(0)->GetBoundingBox().GetMax().x);
}

TEST(SimScene, RoomsByIndexNameAndID) {
    SimScene scene;
    AssertRecorder asserts;
    // Room IDs come from a counter shared by all rooms, so rooms made in earlier tests would shift
    // them. After the reset, ID and index agree, as the lookup of 17 below needs.
    KQSimRoom::ResetIDCounter();
    // The name table holds 300 rooms, so the last of the 301 is one too many.
    for (int i = 0; i < 301; ++i) {
        auto* room = new KQSimRoom(KQString::FromInt(i), nullptr);
        scene.AddRoom(room);
        // A new capture for each room, so that the text looked at for room 300 comes from that
        // call alone.
        tavrin::test::ChannelCapture log(0);
        EXPECT_EQ(scene.EnterRoomName(room->GetName(), room), i < 300);
        if (i == 300) {
            EXPECT_NE(log.Text().find("room name table is full"), std::string::npos);
        }
    }
    EXPECT_TRUE(asserts.Fired("i != kInvalidArrayIndex"));
    // The room list has no such limit: room 300 is counted and found by index, but not by name.
    EXPECT_EQ(scene.GetRoomCount(), 301);
    EXPECT_EQ(scene.FindRoomByName(KQString("299")), scene.GetRoom(299));
    EXPECT_EQ(scene.FindRoomByName(KQString("300")), nullptr);
    EXPECT_EQ(scene.GetRoom(300)->GetIndex(), 300);
    EXPECT_EQ(scene.GetRoomByID(17), scene.GetRoom(17));
    EXPECT_EQ(scene.GetRoomByID(400), nullptr);
    EXPECT_EQ(scene.GetOutdoorRoom(), scene.GetRoom(0));
    // Clears the assert of the full name table, so that the next check sees just the two bad
    // indices.
    asserts.Clear();
    EXPECT_EQ(scene.GetRoom(301), nullptr);
    EXPECT_EQ(scene.GetRoom(-1), nullptr);
    EXPECT_TRUE(asserts.Fired("index < mSize"));
    EXPECT_EQ(scene.GetPortalCount(), 0);
    EXPECT_EQ(scene.GetPortal(0), nullptr);
    EXPECT_EQ(scene.FindPortalByName(KQString("door")), nullptr);
}

TEST(SimScene, MemoryUsageAndStatistics) {
    SimScene scene;
    const std::uint32_t empty = scene.GetMemoryUsage();
    tavrin::test::BuildFloorAndWall(scene);
    // A lower bound, since containers may hold more than they use. Each of the two groups has 6
    // indices and a surface word, 7 words of 2 bytes, so 28 bytes join the 96 of the vertices.
    EXPECT_GE(scene.GetMemoryUsage(), empty + sizeof(KQCollisionChunk) + 8 * sizeof(KQVector3) + 2 * 7 * 2);
    tavrin::test::ChannelCapture log(0);
    scene.LogMemoryStats();
    EXPECT_NE(log.Text().find("  KQCollisionChunk Verts: 8 Verts at 12 bytes = 96 bytes\n"), std::string::npos);
    // The log counts indices alone: 2 groups of 6. With the two surface words it would be 28
    // bytes.
    EXPECT_NE(log.Text().find("  KQCollisionGroup 16-bit Indices: 12 Indices at 2 bytes = 24 bytes\n"),
              std::string::npos);
    EXPECT_NE(log.Text().find("Total SimScene collision data:  "), std::string::npos);
}

TEST(SimScene, RaysHitTheStaticWorldWithItsSurfaceAndRoom) {
    SimScene scene;
    tavrin::test::BuildFloorAndWall(scene);
    SimCastRayResult hit;
    ASSERT_TRUE(scene.CastRay(KQLine3(KQVector3(0, 0, 1), KQVector3(1, 0, 0)), hit, 20.0f, nullptr, 0, false));
    EXPECT_NEAR(hit.mDistance, 5.0f, 0.05f);
    EXPECT_NEAR(hit.mPoint.x, 5.0f, 0.05f);
    // The sign is left open, because it depends on which side of the wall the normal points to.
    EXPECT_NEAR(std::fabs(hit.mNormal.x), 1.0f, 1e-3f);
    EXPECT_EQ(hit.mSurfaceProperty, 12);
    EXPECT_EQ(hit.mFilterInfo, 1u);
    EXPECT_EQ(hit.mRoom, scene.GetRoom(0));
    EXPECT_EQ(hit.mController, nullptr);
    // Shape group 1 left out: the ray passes the wall.
    SimCastRayResult untouched;
    // The last number masks out shape bits. The wall's map flag 0x08 is stored as bit 0, so 1
    // removes it, and at z 1 the ray runs level above the floor and meets nothing else.
    EXPECT_FALSE(scene.CastRay(KQLine3(KQVector3(0, 0, 1), KQVector3(1, 0, 0)), untouched, 20.0f, nullptr, 1, false));
    // A miss leaves the result as it was made.
    EXPECT_EQ(untouched.mRoom, nullptr);
    KQSimRoom* room = nullptr;
    float height = -1.0f;
    int surface = -1;
    KQVector3 normal;
    ASSERT_TRUE(scene.FindRoomAt(KQVector3(1, 1, 2), &room, &height, &surface, &normal, false));
    EXPECT_NEAR(height, 0.0f, 0.05f);
    EXPECT_EQ(surface, 7);
    EXPECT_EQ(room, scene.GetRoom(0));
    EXPECT_NEAR(normal.z, 1.0f, 1e-3f);
    // The floor ends at x = 10, so there is no ground below x = 30, even with the extra ground
    // allowed.
    EXPECT_FALSE(scene.FindHeight(KQVector3(30, 0, 2), &height, true));
    // A point lying on the ground (as one snapped onto the mesh) finds that ground.
    height = -1.0f;
    EXPECT_TRUE(scene.FindHeight(KQVector3(1, 1, 0), &height, false));
    EXPECT_NEAR(height, 0.0f, 1e-3f);
    // A caller that needs just the answer may pass null for the room.
    EXPECT_TRUE(scene.FindRoomAtShort(KQVector3(1, 1, 2), nullptr, true));
    // Two CastRay calls, one FindRoomAt, two FindHeight and one FindRoomAtShort make 6, so each
    // query costs one cast, whether it hits or misses.
    EXPECT_EQ(scene.GetRayCastCount(), 6u);
}

TEST(SimScene, GroundQueriesSkipTheShapeGroupsTheyExclude) {
    // Bit 3 (kind 2) and bit 5 (forest) never stop a ground ray; bits 4 and 6 only without
    // the extra ground.
    const tavrin::test::SurfaceKinds kinds({{3, 2}, {4, 8}});
    struct Case {
        std::uint32_t mapFlags;
        std::int32_t surface;
        bool forest, plain, extra;
    };
    // Judged by these cases, a ground ray leaves out 0x28 when extra ground is allowed and 0x78
    // when it is not. The last case has map flag 0x08, which is stored as bit 0 and so still
    // counts as ground; stored bit 3 comes from surface kind 2 instead.
    const Case cases[] = {{0, 1, false, true, true},  {0, 3, false, false, false}, {0, 1, true, false, false},
                          {0, 4, false, false, true}, {0x40, 1, false, false, true}, {0x08, 1, false, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.mapFlags << " surface " << c.surface);
        SimScene scene;
        scene.AddRoom(new KQSimRoom(KQString("outdoors"), nullptr));
        scene.SetNumCollisionChunks(1);
        scene.SetCollisionChunkVertexCount(0, KQString(""), 3, c.forest);
        const KQVector3 v[] = {{-10, -10, 0}, {10, -10, 0}, {0, 10, 0}};
        for (std::uint32_t i = 0; i < 3; ++i) scene.SetCollisionChunkVertex(0, i, v[i]);
        scene.SetCollisionChunkGroupCount(0, 1);
        scene.SetCollisionGroup(0, 0, c.mapFlags, c.surface, 3);
        scene.SetCollisionTriangle(0, 0, 0, 0, 1, 2);
        scene.ComputeBounds();
        scene.InitializeHavokWorld(nullptr);
        float h = 0.0f;
        // The ray starts 5 m above the middle of the triangle, so a false answer comes from the
        // shape bits and not from a miss.
        EXPECT_EQ(scene.FindHeight(KQVector3(0, 0, 5), &h, false), c.plain);
        EXPECT_EQ(scene.FindHeight(KQVector3(0, 0, 5), &h, true), c.extra);
    }
}

TEST(SimScene, BodiesOnTheRay) {
    SimScene scene;
    tavrin::test::BuildFloorAndWall(scene);
    KQSimRoom* inside = new KQSimRoom(KQString("hut"), nullptr);
    scene.AddRoom(inside);
    plat::phys::World& world = *scene.GetHavokWorld();
    auto* ball = new plat::phys::SphereShape(0.5f);
    // The unique_ptr owns the body while the world just refers to it, so the body must be removed
    // from the world before the pointer goes out of scope.
    const auto body = [&](float x, std::uint32_t filter, ISimBodyOwner* owner, std::uint32_t number) {
        plat::phys::BodyDesc desc;
        desc.shape = ball;
        desc.position[0] = x;
        desc.position[2] = 1.0f;
        desc.filterWord = filter;
        auto* b = new plat::phys::RigidBody(desc);
        b->SetOwner(owner);
        b->SetNumber(number);
        world.AddBody(b);
        return std::unique_ptr<plat::phys::RigidBody>(b);
    };
    FakeOwner soldier(ISimBodyOwner::kKind_Human, inside);
    FakeOwner crate(ISimBodyOwner::kKind_Other, inside);
    // Added far first, near second: the nearer one is reported.
    const auto far = body(3.0f, 0x4, &crate, 0);
    const auto near = body(1.5f, 0x2, &soldier, 7);
    // This ball is the nearest of the three, at distance 2 along the ray, but its filter bit
    // 0x10000 keeps it out even with nothing excluded by the caller.
    const auto hidden = body(0.5f, 0x10000, &crate, 0);
    const KQLine3 ray(KQVector3(-2, 0, 1), KQVector3(1, 0, 0));
    SimCastRayResult hit;
    ASSERT_TRUE(scene.CastRay(ray, hit, 20.0f, nullptr, 0, false));
    // The ray starts at x = -2 and the near ball's surface is at 1.5 - 0.5 = 1, which gives 3. The
    // far ball is met at 2.5, which gives 4.5.
    EXPECT_NEAR(hit.mDistance, 3.0f, 0.05f);
    EXPECT_EQ(hit.mOwner, &soldier);
    // The room comes from the body's owner, so it is the hut although the ball stands over the
    // floor of room 0.
    EXPECT_EQ(hit.mRoom, inside);
    EXPECT_EQ(hit.mSurfaceProperty, 0);
    EXPECT_EQ(hit.mFilterInfo, 0x2u);
    // The soldier's bone 7 with a zero offset, whether or not the caller resolves.
    EXPECT_EQ(static_cast<std::uint32_t>(hit.mHitLocation), 0x80808007u);
    // Excluded by its filter bit, or ignored as the owner: the next one behind.
    ASSERT_TRUE(scene.CastRay(ray, hit, 20.0f, nullptr, 0x2, false));
    EXPECT_EQ(hit.mOwner, &crate);
    // An owner of kind Other has no parts to name, so the location from the soldier's hit must be
    // replaced by 0.
    EXPECT_EQ(hit.mHitLocation, 0);
    ASSERT_TRUE(scene.CastRay(ray, hit, 20.0f, &soldier, 0, false));
    EXPECT_NEAR(hit.mDistance, 4.5f, 0.05f);
    // With both owners out of the way the ray reaches the wall. The same result object is used
    // again, so the null owner shows that a static hit clears what the last body left in it.
    ASSERT_TRUE(scene.CastRay(ray, hit, 20.0f, &crate, 0x2, false));
    EXPECT_EQ(hit.mOwner, nullptr);
    EXPECT_EQ(hit.mSurfaceProperty, 12);
    // A living soldier's limb is a phantom: a ray meets it and names its bone.
    plat::phys::PhantomDesc limbDesc;
    limbDesc.shape = ball;
    limbDesc.position[0] = 0.0f;
    limbDesc.position[2] = 1.0f;
    // The mask 0x81 in the next cast does not contain 0x800, so the limb can be met; the cast
    // after that excludes it and finds the soldier's body behind it.
    limbDesc.filterWord = 0x800;
    auto* limb = new plat::phys::Phantom(limbDesc);
    limb->SetOwner(&soldier);
    limb->SetNumber(17);
    limb->SetRayTarget(true);
    world.AddPhantom(limb);
    ASSERT_TRUE(scene.CastRay(ray, hit, 20.0f, nullptr, 0x81, true));
    // The limb's ball is centred on x = 0, so its surface at -0.5 is 1.5 from the start.
    EXPECT_NEAR(hit.mDistance, 1.5f, 0.05f);
    EXPECT_EQ(hit.mOwner, &soldier);
    EXPECT_EQ(hit.mFilterInfo, 0x800u);
    EXPECT_EQ(static_cast<std::uint32_t>(hit.mHitLocation), 0x80808011u);
    ASSERT_TRUE(scene.CastRay(ray, hit, 20.0f, nullptr, 0x800, true));
    EXPECT_NEAR(hit.mDistance, 3.0f, 0.05f);
    world.RemovePhantom(limb);
    limb->RemoveReference();
    // The bodies leave the world here because their pointers are destroyed before the scene is.
    // The test then drops its own reference to the ball they share.
    for (auto* b : {far.get(), near.get(), hidden.get()}) world.RemoveBody(b);
    ball->RemoveReference();
}

TEST(SimScene, VehiclePartsOfAHit) {
    SimScene scene;
    tavrin::test::BuildFloorAndWall(scene);
    FakeOwner truck(ISimBodyOwner::kKind_Vehicle, scene.GetRoom(0));
    // The truck is a ground vehicle, and its parts are packed as part * 256 + piece, so expected
    // locations can be read as two numbers.
    truck.mGround = true;
    plat::phys::World& world = *scene.GetHavokWorld();
    auto* wheel = new plat::phys::SphereShape(0.5f);
    wheel->SetUserValue(SimScene::kShape_WheelSphere);
    plat::phys::BodyDesc desc;
    desc.shape = wheel;
    desc.position[2] = 1.0f;
    plat::phys::RigidBody body(desc);
    body.SetOwner(&truck);
    body.SetNumber(4);
    world.AddBody(&body);
    const KQLine3 ray(KQVector3(-3, 0, 1), KQVector3(1, 0, 0));
    SimCastRayResult hit;
    ASSERT_TRUE(scene.CastRay(ray, hit, 20.0f, nullptr, 0, true));
    // For a wheel the body's number is the part: 4 * 256 = 1024, with piece 0.
    EXPECT_EQ(hit.mHitLocation, 4 * 256);
    // Gas tank 3 met by the chassis shape: part 29 for this hit, then cleared.
    truck.mGasTank = 3;
    // Both marks are set at once to show their order. The gas tank is used first and cleared, and
    // the engine's mark waits for the next cast.
    truck.mEngine = 1;
    ASSERT_TRUE(scene.CastRay(ray, hit, 20.0f, nullptr, 0, true));
    EXPECT_EQ(hit.mHitLocation, 29 * 256);
    EXPECT_EQ(truck.mGasTank, -1);
    ASSERT_TRUE(scene.CastRay(ray, hit, 20.0f, nullptr, 0, true));
    // Engine 1 gives part 18, and its mark is cleared too. The tread case below therefore falls
    // back to the body's number.
    EXPECT_EQ(hit.mHitLocation, 18 * 256);
    EXPECT_EQ(truck.mEngine, -1);
    // The hit reads the shape's user value at the time of the cast, so the body need not be added
    // again after this change.
    wheel->SetUserValue(SimScene::kShape_Tread);
    ASSERT_TRUE(scene.CastRay(ray, hit, 20.0f, nullptr, 0, true));
    // A tread keeps the body's number as the part and adds piece 94: 1024 + 94 = 1118.
    EXPECT_EQ(hit.mHitLocation, 4 * 256 + 94);
    // Without resolution the part stays unresolved.
    ASSERT_TRUE(scene.CastRay(ray, hit, 20.0f, nullptr, 0, false));
    EXPECT_EQ(hit.mHitLocation, 0);
    world.RemoveBody(&body);
    wheel->RemoveReference();
}

TEST(SimScene, PiecesAndDetailsOfAHit) {
    SimScene scene;
    tavrin::test::BuildFloorAndWall(scene);
    plat::phys::World& world = *scene.GetHavokWorld();
    const auto box = [](float x) {
        auto* b = new plat::phys::BoxShape(0.25f, 0.25f, 0.25f);
        const float at[3] = {x, 0, 0}, still[4] = {0, 0, 0, 1};
        auto* placed = new plat::phys::TransformShape(b, at, still);
        // The transform shape holds its own reference to the box, so this one is given up and the
        // caller owns just the placed shape.
        b->RemoveReference();
        return placed;
    };
    plat::phys::Shape* hullChildren[1] = {box(0.0f)};
    auto* pieces = new DynamicObjectShape(hullChildren, 1);
    auto* hull = new VehicleShape(hullChildren, 1);
    // Both compound shapes have taken the child by now, so the test's reference can go. The same
    // holds for the piece below.
    hullChildren[0]->RemoveReference();
    plat::phys::Shape* piece = box(0.0f);
    // The piece lies exactly where the hull's box does, and is known by the index given here: 6 in
    // one compound and 11 in the other.
    pieces->AddPropShape(piece, 6);
    hull->AddDetailShape(piece, 11);
    piece->RemoveReference();
    FakeOwner crate(ISimBodyOwner::kKind_Destructible, scene.GetRoom(0));
    FakeOwner barrel(ISimBodyOwner::kKind_RigidBody, scene.GetRoom(0));
    FakeOwner jeep(ISimBodyOwner::kKind_Vehicle, scene.GetRoom(0));
    struct Case {
        const char* name;
        plat::phys::Shape* shape;
        FakeOwner* owner;
        std::int32_t resolved;
    };
    // The body's number is 3 in each case, but it enters the location just for the vehicle: 3 *
    // 256 + 11 = 779. The destructible and the rigid body report the piece alone.
    const Case cases[] = {{"destructible", pieces, &crate, 6}, {"rigid body", pieces, &barrel, 6},
                          {"vehicle hull", hull, &jeep, 3 * 256 + 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::phys::BodyDesc desc;
        desc.shape = c.shape;
        desc.position[2] = 1.0f;
        plat::phys::RigidBody body(desc);
        body.SetOwner(c.owner);
        body.SetNumber(3);
        world.AddBody(&body);
        const KQLine3 ray(KQVector3(-3, 0, 1), KQVector3(1, 0, 0));
        SimCastRayResult hit;
        ASSERT_TRUE(scene.CastRay(ray, hit, 20.0f, nullptr, 0, true));
        EXPECT_EQ(hit.mHitLocation, c.resolved);
        ASSERT_TRUE(scene.CastRay(ray, hit, 20.0f, nullptr, 0, false));
        EXPECT_EQ(hit.mHitLocation, 0);
        // The body is a local of this pass, so it must leave the world before the pass ends.
        world.RemoveBody(&body);
    }
    pieces->RemoveReference();
    hull->RemoveReference();
}

TEST(SimScene, CameraTest) {
    // Declared before the scene, so that the eye outlives the scene that keeps a pointer to it.
    struct Eye : ISimCameraEye {
        KQVector3 GetEyePosition() const override { return KQVector3(0, 0, 1); }
    } eye;
    SimScene scene;
    tavrin::test::BuildFloorAndWall(scene);
    EXPECT_FALSE(scene.TestCameraPosition(KQVector3(8, 0, 1), nullptr));  // no camera yet
    scene.SetCameraEye(&eye);
    // True means that something stands between the eye and the position: from x = 0 to 8 the wall
    // at 5 is in the way, from 0 to 4 it is not.
    EXPECT_TRUE(scene.TestCameraPosition(KQVector3(8, 0, 1), nullptr));
    EXPECT_FALSE(scene.TestCameraPosition(KQVector3(4, 0, 1), nullptr));
    const std::uint32_t casts = scene.GetRayCastCount();
    EXPECT_FALSE(scene.TestCameraPosition(KQVector3(1.2f, 0, 1), nullptr));
    EXPECT_EQ(scene.GetRayCastCount(), casts);  // too near to cast at all
}

TEST(SimScene, PlacingWithoutANavigationMesh) {
    SimScene scene;
    tavrin::test::BuildFloorAndWall(scene);
    KQVector3 pos(1, 1, 50);
    EXPECT_FALSE(scene.SnapToNavigationMesh(pos));
    // A failed snap still changes the position: z is set to 10000, so a caller must not go on
    // using it as the old height.
    EXPECT_EQ(pos.z, 10000.0f);
    // No mesh: the ground below from 5000 m, still false.
    pos = KQVector3(1, 1, 0);
    // The floor is at 0 and the point is put 0.5 above it. False says that no mesh was found, not
    // that the position was left alone.
    EXPECT_FALSE(scene.PlaceOnGround(pos, 0.5f, -3.0f));
    EXPECT_NEAR(pos.z, 0.5f, 0.05f);
    // Over a hole in both: the floor height.
    pos = KQVector3(40, 0, 0);
    EXPECT_FALSE(scene.PlaceOnGround(pos, 0.5f, -3.0f));
    // The fallback height takes the same offset: -3 + 0.5 = -2.5. No cast result enters it, so it
    // is compared closely.
    EXPECT_FLOAT_EQ(pos.z, -2.5f);
    pos = KQVector3(1, 1, 7);
    // Here too the answer is false although z has come down from 7 to the ground.
    EXPECT_FALSE(scene.FixupLocation(pos, true));
    EXPECT_NEAR(pos.z, 0.01f, 0.05f);
}
