// The sample maps' collision caches and globs in data/maps: each cache is what the game's own
// world build writes for its map (shtmake writes both; run it again when the map, its
// models or the world build change), it reads back into a whole static world, and the glob
// holds the map's textures ahead of the map, the cache and its companions as they stand in
// data/.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "ShtMaker.h"
#include "core/files/KQGlob.h"
#include "platform/physics/PhysWorld.h"
#include "support/TestDrives.h"
#include "support/TestEnvironment.h"
#include "world/cover/CoverPointMgr.h"
#include "world/cover/KQPathFunctions.h"
#include "world/navmesh/NavigationMesh.h"
#include "world/physics/SimScenePhysics.h"
#include "world/scene/SimScene.h"

namespace {

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string DataDir() { return tavrin::test::SourceDir() + "/data"; }

// The maps of the sample missions.
const char* const kSampleMaps[] = {"kessa_valley", "orlan_quarry"};

// The yard's map with its checked-in cache read back, as the game reads them.
testing::AssertionResult LoadTheYard(shtmake::MapWorld& world) {
    if (!world.LoadMap("kessa_valley.map")) return testing::AssertionFailure() << world.GetError();
    std::istringstream in(ReadWhole(DataDir() + "/maps/kessa_valley.sht"));
    if (!world.ReadCache(in)) return testing::AssertionFailure() << "kessa_valley.sht does not read";
    return testing::AssertionSuccess();
}

bool IsTexture(const std::string& name) { return name.size() > 4 && name.substr(name.size() - 4) == ".kqb"; }

}  // namespace

TEST(SampleCache, TheCheckedInCachesAreWhatTheWorldBuildWritesAndReadBackWhole) {
    if (tavrin::test::SourceDir().empty()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    for (const std::string map : kSampleMaps) {
        SCOPED_TRACE(map);
        const std::string stored = ReadWhole(DataDir() + "/maps/" + map + ".sht");
        ASSERT_FALSE(stored.empty());
        const std::string fresh = testing::TempDir() + map + ".sht";
        shtmake::MapWorld world(DataDir());
        ASSERT_TRUE(world.LoadMap(map + ".map")) << world.GetError();
        ASSERT_TRUE(world.Build(fresh)) << world.GetError();
        const SimScene& built = *world.GetScene();
        const std::uint32_t chunks = built.GetNumCollisionChunks();
        const std::uint16_t polygons = built.GetNavigationMesh()->GetNumPolygons();
        const std::uint32_t points = built.GetCoverPointMgr()->GetTotalCoverPoints();
        EXPECT_GT(chunks, 0u);
        EXPECT_GT(polygons, 0u);
        EXPECT_GT(points, 0u) << "the walls, the rock and the trees give cover";
        EXPECT_TRUE(ReadWhole(fresh) == stored) << "data/maps/" << map << ".sht is out of date: run tools/shtmake";

        std::istringstream in(stored);
        ASSERT_TRUE(world.ReadCache(in));
        const SimScene& read = *world.GetScene();
        EXPECT_EQ(read.GetNumCollisionChunks(), chunks);
        EXPECT_EQ(read.GetNavigationMesh()->GetNumPolygons(), polygons);
        EXPECT_EQ(read.GetCoverPointMgr()->GetTotalCoverPoints(), points);
        EXPECT_GT(read.GetPhysics()->GetNumStaticBodies(), 0);
        EXPECT_FLOAT_EQ(read.GetReadSHTVersion(), 3.7f);
    }
}

// The game hands a map glob's leading textures to the renderer and reads the first other
// member as the map: a texture after the map would never reach the renderer.
TEST(SampleCache, TheGlobsHoldTheTexturesThenTheMapItsCacheAndCompanionsAsInData) {
    if (tavrin::test::SourceDir().empty()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    for (const std::string map : kSampleMaps) {
        SCOPED_TRACE(map);
        auto* file = new std::ifstream(DataDir() + "/maps/" + map + ".glb", std::ios::binary);
        ASSERT_TRUE(*file);
        KQGlobInfo glob;
        ASSERT_EQ(glob.Open(file, (map + ".glb").c_str()), KQGlobInfo::OpenResult::Opened);
        std::size_t entries = 0, textures = 0;
        const char* name = nullptr;
        std::uint32_t length = 0;
        while (std::iostream* entry = glob.Next(&name, &length)) {
            const std::string entryName(name, length);
            std::string path;
            for (const std::string& wanted : shtmake::SampleGlobFiles(map)) {
                if (wanted.substr(wanted.rfind('/') + 1) == entryName) path = wanted;
            }
            ASSERT_FALSE(path.empty()) << entryName;
            if (IsTexture(entryName)) {
                EXPECT_EQ(textures, entries) << entryName << " follows the map";
                ++textures;
            }
            if (entries == textures) {
                EXPECT_TRUE(IsTexture(entryName) || entryName == map + ".map") << entryName;
            }
            const std::string bytes((std::istreambuf_iterator<char>(*entry)), std::istreambuf_iterator<char>());
            EXPECT_TRUE(bytes == ReadWhole(DataDir() + "/" + path)) << entryName << " differs from data/" << path;
            ++entries;
        }
        EXPECT_FALSE(glob.Failed());
        EXPECT_GT(textures, 0u);
        EXPECT_EQ(entries, shtmake::SampleGlobFiles(map).size());
    }
}

// The yard's low wall east of the insertion ground: 0.85 m of collision over its top, and the
// navigation mesh read from the cache marks its side as a clamber, with walkable ground beyond.
TEST(SampleCache, TheLowWallIsAClamberBetweenWalkableGround) {
    if (tavrin::test::SourceDir().empty()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    shtmake::MapWorld world(DataDir());
    ASSERT_TRUE(LoadTheYard(world));
    const SimScene& scene = *world.GetScene();
    NavigationMesh& mesh = *scene.GetNavigationMesh();
    float top = 0.0f, beyond = 1.0f;
    ASSERT_TRUE(scene.FindHeight(KQVector3(10.6f, 4.0f, 3.0f), &top, false));
    EXPECT_NEAR(top, 0.85f, 0.01f);
    ASSERT_TRUE(scene.FindHeight(KQVector3(11.5f, 4.0f, 3.0f), &beyond, false));
    EXPECT_NEAR(beyond, 0.0f, 0.01f);

    // Along both lines a soldier walks east from the insertion ground.
    for (const float y : {2.5f, 5.4f}) {
        SCOPED_TRACE(y);
        bool clamber = true;
        EXPECT_TRUE(KQPathFunctions::IsStraightLineWalkable(mesh, KQVector3(3.0f, y, 0.0f), KQVector3(10.0f, y, 0.0f),
                                                            &clamber));
        EXPECT_FALSE(clamber) << "the way up to the wall is open ground";
        EXPECT_TRUE(KQPathFunctions::IsStraightLineWalkable(mesh, KQVector3(10.0f, y, 0.0f),
                                                            KQVector3(10.5f, y, 0.85f), &clamber));
        EXPECT_TRUE(clamber) << "the wall's west side is a clamber";
        EXPECT_TRUE(KQPathFunctions::IsStraightLineWalkable(mesh, KQVector3(10.0f, y, 0.0f),
                                                            KQVector3(11.5f, y, 0.0f), &clamber));
        EXPECT_TRUE(clamber);
        // A walking step up to the wall's side is stopped there; a clamberer's is not.
        KQVector3 to(10.2f, y, 0.0f);
        EXPECT_TRUE(mesh.StaticCollision2D(KQVector3(9.9f, y, 0.0f), to, 0.35f, false, 0, true, true, false, false));
        EXPECT_NEAR(to.x, 10.35f - 0.355f, 0.01f);
        to = KQVector3(10.2f, y, 0.0f);
        EXPECT_FALSE(mesh.StaticCollision2D(KQVector3(9.9f, y, 0.0f), to, 0.35f, true, 0, true, true, false, false));
    }
}

// The yard's navigation mesh has holes where the hut's walls, the crates and the barrels
// stand: a straight walk through any of them is refused, the hut's floor (tag 1) is one
// region with the yard, reached through its doorway.
TEST(SampleCache, TheHutTheCratesAndTheBarrelsAreHolesInTheYardsNavigationMesh) {
    if (tavrin::test::SourceDir().empty()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    shtmake::MapWorld world(DataDir());
    ASSERT_TRUE(LoadTheYard(world));
    NavigationMesh& mesh = *world.GetScene()->GetNavigationMesh();
    struct Case {
        const char* what;
        KQVector3 from, to;
        bool walkable;
    };
    const Case cases[] = {
        {"into the hut through its north wall", {6, 5, 0}, {6, 0, 0}, false},
        {"into the hut through its west wall", {1, 0, 0}, {6, 0, 0}, false},
        {"into the hut through its east wall", {9.5f, 0, 0}, {6, 0, 0}, false},
        {"into the hut through its doorway", {6, -6, 0}, {6, 0, 0}, true},
        {"through the crates", {0, -3.5f, 0}, {5, -3.5f, 0}, false},
        {"past the crates", {0, -6, 0}, {5, -6, 0}, true},
        {"through the barrels", {8.8f, -2.6f, 0}, {12, -2.6f, 0}, false},
        {"along the yard south of everything", {-15, -8, 0}, {15, -8, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool clamber = false;
        const bool walkable = KQPathFunctions::IsStraightLineWalkable(mesh, c.from, c.to, &clamber) && !clamber;
        EXPECT_EQ(walkable, c.walkable);
    }
    for (const KQVector3 wall : {KQVector3(6, 2, 0), KQVector3(4, 0, 0), KQVector3(8, 0, 0), KQVector3(4.8f, -2, 0),
                                 KQVector3(2, -3, 0), KQVector3(9.5f, -3, 0)})
        EXPECT_EQ(mesh.GetMeshIndex(wall), kInvalidArrayIndex16) << wall.x << " " << wall.y;
    const std::uint16_t floor = mesh.GetMeshIndex(KQVector3(6, 0, 0)), yard = mesh.GetMeshIndex(KQVector3(0, 0, 0));
    ASSERT_NE(floor, kInvalidArrayIndex16);
    ASSERT_NE(yard, kInvalidArrayIndex16);
    EXPECT_EQ(mesh.GetPolygonTag(floor), 1u);
    EXPECT_EQ(mesh.GetPolygonTag(yard), 0u);
    EXPECT_EQ(mesh.GetPolygonRegion(floor), mesh.GetPolygonRegion(yard));
}

// The world takes drive d for the data directory only while it lives: a test that writes to
// d after it writes into its own drive again, never into data/.
TEST(SampleCache, TheWorldGivesDriveDBackWhenItEnds) {
    if (tavrin::test::SourceDir().empty()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::string before = tavrin::test::HostDir('d');
    {
        shtmake::MapWorld world(DataDir());
        EXPECT_EQ(tavrin::test::HostDir('d'), DataDir());
    }
    EXPECT_EQ(tavrin::test::HostDir('d'), before);
}

// A ray straight down answered from the column grid is the world's ray to the bit: the
// body, fraction, point, normal and triangle (so the height and the surface), over a close
// grid of points of each sample map, from high above and from just over the ground, for
// both ground masks.
TEST(SampleCache, TheColumnGridAnswersEveryRayStraightDownAsTheWorldsRay) {
    if (tavrin::test::SourceDir().empty()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const auto same = [](const plat::phys::RayHit& a, const plat::phys::RayHit& b) {
        return a.body == b.body && a.phantom == b.phantom && std::memcmp(&a.fraction, &b.fraction, 4) == 0 &&
               std::memcmp(a.point, b.point, sizeof a.point) == 0 && std::memcmp(a.normal, b.normal, sizeof a.normal) == 0 &&
               a.subPart == b.subPart && a.triangle == b.triangle && a.shapeKey == b.shapeKey;
    };
    for (const std::string map : kSampleMaps) {
        SCOPED_TRACE(map);
        shtmake::MapWorld world(DataDir());
        ASSERT_TRUE(world.LoadMap(map + ".map")) << world.GetError();
        std::istringstream in(ReadWhole(DataDir() + "/maps/" + map + ".sht"));
        ASSERT_TRUE(world.ReadCache(in));
        const SimScene& scene = *world.GetScene();
        const plat::phys::World& physics = *scene.GetPhysics()->GetHavokWorld();
        const KQBoundbox& box = scene.GetPhysics()->GetBroadPhaseBox();
        int hits = 0, rays = 0;
        // A step that is no round share of a metre, then a round one (points on the edges
        // the meshes share).
        for (const float step : {0.737f, 2.0f}) {
            for (float x = box.GetMin().x - 3.0f; x <= box.GetMax().x + 3.0f; x += step) {
                for (float y = box.GetMin().y - 3.0f; y <= box.GetMax().y + 3.0f; y += step) {
                    for (const std::uint32_t mask : {SimScene::kGroundMask, SimScene::kGroundMaskExtra}) {
                        const std::uint32_t excluded = mask | SimScene::kAlwaysExcluded;
                        float from[3] = {x, y, box.GetMax().z + 5.0f};
                        float to[3] = {x, y, from[2] - 10000.0f};
                        plat::phys::RayHit ray, column;
                        const bool met = physics.CastRay(from, to, excluded, ray);
                        ASSERT_EQ(physics.CastRayDown(from, to, excluded, column), met) << x << ", " << y;
                        ++rays;
                        if (!met) continue;
                        ++hits;
                        ASSERT_TRUE(same(ray, column)) << x << ", " << y;
                        // From a point on that ground, lifted by the shell, as the game asks.
                        from[2] = ray.point[2] + 0.02f;
                        to[2] = from[2] - 10000.0f;
                        const bool again = physics.CastRay(from, to, excluded, ray);
                        ASSERT_EQ(physics.CastRayDown(from, to, excluded, column), again) << x << ", " << y;
                        if (again) {
                            ASSERT_TRUE(same(ray, column)) << x << ", " << y;
                        }
                    }
                }
            }
        }
        EXPECT_GT(hits, rays / 4) << "the grid of points lies over the map's ground";
    }
}
