// The terrain grid on small meshes in a scene of the test's own (strips, an island in a cell's
// corner, two cells with a wall between them), its searches, its stored form with the bodies a
// cache may hold that do not hold together, and the sample maps' grids read from their caches.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "ShtMaker.h"
#include "frame/messages/VokStreamReader.h"
#include "support/TestDrives.h"
#include "support/TestEnvironment.h"
#include "unitai/PathFinder.h"
#include "unitai/TerrainAnalysis.h"
#include "world/navmesh/NavMeshFixtures.h"
#include "world/scene/SimScene.h"

namespace {

using tavrin::test::NavTriangle;

// Adds the rectangle (x0, y0)-(x1, y1) at height 0 as two triangles.
void AddRectangle(std::vector<KQVector3>& v, std::vector<NavTriangle>& t, float x0, float y0, float x1, float y1) {
    const auto base = static_cast<std::uint16_t>(v.size());
    v.emplace_back(x0, y0, 0.0f);
    v.emplace_back(x1, y0, 0.0f);
    v.emplace_back(x1, y1, 0.0f);
    v.emplace_back(x0, y1, 0.0f);
    t.push_back({base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2), 0});
    t.push_back({base, static_cast<std::uint16_t>(base + 2), static_cast<std::uint16_t>(base + 3), 0});
}

struct Rect {
    float x0, y0, x1, y1;
};

class TerrainAnalysisTest : public testing::Test {
protected:
    void SetUp() override { previous_ = SimScene::Install(&scene_); }
    void TearDown() override {
        SimScene::Install(previous_);
        grid_.Clear();
    }
    // Builds the grid over a mesh of these rectangles, each cut into 4 m quads so that paths
    // across it have corners to turn at.
    void Build(const std::vector<Rect>& rects) {
        std::vector<KQVector3> v;
        std::vector<NavTriangle> t;
        for (const Rect& r : rects) AddRectangle(v, t, r.x0, r.y0, r.x1, r.y1);
        tavrin::test::BuildMesh(*scene_.GetNavigationMesh(), v, t);
        grid_.BuildGrid();
    }
    std::uint8_t Links(std::uint16_t key) const { return grid_.GetStagingAreaRef(key).mLinks; }

    SimScene scene_;
    SimScene* previous_ = nullptr;
    TerrainAnalysis grid_;
};

TEST_F(TerrainAnalysisTest, TheGridCoversTheMeshInTwentyMetreCellsWithALineForEachStep) {
    struct Case {
        float width, depth;
        std::uint32_t columns, rows;
        bool cut;
    } const cases[] = {
        {95.0f, 30.0f, 5, 2, false},
        {20.0f, 19.9f, 2, 1, false},
        {5200.0f, 10.0f, 255, 1, true},  // 261 cells would wrap in a byte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        tavrin::test::ChannelCapture log(0);
        Build({{3.0f, 7.0f, 3.0f + c.width, 7.0f + c.depth}});
        EXPECT_EQ(grid_.GetWidth(), c.columns);
        EXPECT_EQ(grid_.GetHeight(), c.rows);
        EXPECT_EQ(grid_.GetCellCount(), c.columns * c.rows);
        EXPECT_FLOAT_EQ(grid_.GetOriginX(), 3.0f);
        EXPECT_FLOAT_EQ(grid_.GetOriginY(), 7.0f);
        const std::string& text = log.Text();
        const std::string size =
            "TerrainAnalysis staging grid is " + std::to_string(c.columns) + " x " + std::to_string(c.rows);
        EXPECT_NE(text.find("Begin TerrainAnalysis..."), std::string::npos);
        EXPECT_NE(text.find(size), std::string::npos) << text;
        EXPECT_NE(text.find("TerrainAnalysis generated " + std::to_string(grid_.GetStagingAreaCount()) +
                            " staging areas."),
                  std::string::npos);
        EXPECT_NE(text.find("TerrainAnalysis::BuildGrid timer"), std::string::npos);
        EXPECT_NE(text.find("...TerrainAnalysis complete."), std::string::npos);
        EXPECT_EQ(text.find("the grid keeps 255 cells") != std::string::npos, c.cut);
    }
}

TEST_F(TerrainAnalysisTest, StagingPointsAreCellCentresElseTheFirstCornerOnTheMesh) {
    // Cell 0 is (0, 0)-(20, 20): its centre lies between the strip along y 0-4 and the island
    // round (16, 16), its first corner point. Cell 1's centre (30, 10) lies on the second pad.
    Build({{0.0f, 0.0f, 38.0f, 4.0f}, {14.0f, 14.0f, 18.0f, 18.0f}, {25.0f, 5.0f, 35.0f, 15.0f}});
    ASSERT_EQ(grid_.GetWidth(), 2);
    ASSERT_EQ(grid_.GetHeight(), 1);
    TerrainAnalysis::StagingArea area;
    ASSERT_TRUE(grid_.GetStagingArea(0, area));
    EXPECT_FLOAT_EQ(area.mPoint.x, 16.0f);
    EXPECT_FLOAT_EQ(area.mPoint.y, 16.0f);
    ASSERT_TRUE(grid_.GetStagingArea(1, area));
    EXPECT_FLOAT_EQ(area.mPoint.x, 30.0f);
    EXPECT_FLOAT_EQ(area.mPoint.y, 10.0f);
    EXPECT_EQ(Links(0), 0) << "the island reaches nothing";
    EXPECT_FALSE(grid_.GetStagingArea(2, area)) << "past the grid";
}

TEST_F(TerrainAnalysisTest, NeighboursAreLinkedBothWaysOnlyWhenThePathKeepsToTheirCorridor) {
    struct Case {
        const char* what;
        std::vector<Rect> mesh;
        bool linked;
    } const cases[] = {
        {"open floor", {{0.0f, 0.0f, 40.0f, 20.0f}}, true},
        // Two pads with a gap between them at x 18-22, joined only by a walk round y 24-30.
        {"a wall whose way round leaves the cells",
         {{0.0f, 0.0f, 18.0f, 30.0f}, {22.0f, 0.0f, 40.0f, 30.0f}, {18.0f, 24.0f, 22.0f, 30.0f}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build(c.mesh);
        ASSERT_GE(grid_.GetStagingAreaCount(), 2u);
        EXPECT_EQ((Links(0) & TerrainAnalysis::kLinkE) != 0, c.linked);
        EXPECT_EQ((Links(1) & TerrainAnalysis::kLinkW) != 0, c.linked);
    }
    // A 3 x 3 floor: the centre cell is linked to all eight, each link on both ends.
    Build({{0.0f, 0.0f, 59.0f, 59.0f}});
    ASSERT_EQ(grid_.GetStagingAreaCount(), 9u);
    const std::uint8_t centre = Links(4);
    EXPECT_EQ(centre, 0xFF) << "the centre cell reaches all eight";
    for (std::uint32_t d = 0; d < 8; ++d) {
        const std::uint16_t other = grid_.GetNeighbourKey(d, 4);
        EXPECT_NE(Links(other) & (1u << ((d + 4) % 8)), 0) << d;
        const KQVector3 p = grid_.GetNeighbourPoint(d, 4);
        EXPECT_FLOAT_EQ(p.x, grid_.GetStagingPoint(other).x);
    }
    EXPECT_EQ(grid_.GetNeighbourKey(4, 1), TerrainAnalysis::kNoStagingArea) << "below the first row";
    EXPECT_EQ(grid_.GetNeighbourKey(2, 2), TerrainAnalysis::kNoStagingArea) << "past the last column";
}

TEST_F(TerrainAnalysisTest, SearchesAnswerTheFirstInKeyOrderOrNothing) {
    EXPECT_EQ(grid_.FindNearestStagingArea(KQVector3(0.0f, 0.0f, 0.0f)), TerrainAnalysis::kNoStagingArea);
    KQVector3 found;
    EXPECT_FALSE(grid_.FindStagingAreaBeyond(KQVector3(0.0f, 0.0f, 0.0f), 0.0f, found));

    Build({{0.0f, 0.0f, 60.0f, 60.0f}});  // 4 x 4 cells, centres 10, 30, 50 and the edge at 60
    EXPECT_EQ(grid_.FindNearestStagingArea(KQVector3(31.0f, 12.0f, 99.0f)), 1 * 4 + 1 - 4) << "key 1, (30, 10)";
    EXPECT_EQ(grid_.FindNearestStagingArea(KQVector3(20.0f, 10.0f, 0.0f)), 0) << "a tie goes to the lower key";
    ASSERT_TRUE(grid_.FindStagingAreaBeyond(KQVector3(10.0f, 10.0f, 0.0f), 20.0f, found));
    EXPECT_FLOAT_EQ(found.x, 50.0f) << "(30, 10) is exactly 20 m off: not beyond";
    EXPECT_FLOAT_EQ(found.y, 10.0f);

    TerrainAnalysis::StagingArea area;
    ASSERT_TRUE(grid_.FindStagingAreaXPosYPos(12.0f, 12.0f, area));
    EXPECT_FLOAT_EQ(area.mPoint.x, 30.0f);
    EXPECT_FLOAT_EQ(area.mPoint.y, 30.0f);
    ASSERT_TRUE(grid_.FindStagingAreaXNegYNeg(45.0f, 45.0f, area));
    EXPECT_FLOAT_EQ(area.mPoint.x, 30.0f);
    EXPECT_FLOAT_EQ(area.mPoint.y, 30.0f);
    ASSERT_TRUE(grid_.FindStagingAreaXPosYNeg(12.0f, 45.0f, area));
    EXPECT_FLOAT_EQ(area.mPoint.x, 30.0f);
    EXPECT_FLOAT_EQ(area.mPoint.y, 30.0f);
    ASSERT_TRUE(grid_.FindStagingAreaXNegYPos(45.0f, 12.0f, area));
    EXPECT_FLOAT_EQ(area.mPoint.x, 30.0f);
    EXPECT_FLOAT_EQ(area.mPoint.y, 30.0f);
    EXPECT_FALSE(grid_.FindStagingAreaXNegYNeg(19.0f, 45.0f, area)) << "less than 20 m from the grid's minimum x";
    EXPECT_FALSE(grid_.FindStagingAreaXPosYNeg(12.0f, 19.9f, area));
    EXPECT_FALSE(grid_.FindStagingAreaXPosYPos(12.0f, 70.0f, area)) << "above the last row";
}

TEST_F(TerrainAnalysisTest, AStandingPointIsThePointOrTheFirstOffsetOnTheRoom) {
    Build({{0.0f, 0.0f, 10.0f, 10.0f}});
    const std::uint8_t room = scene_.GetNavigationMesh()->GetRoomIndex(KQVector3(5.0f, 5.0f, 0.0f));
    KQVector3 point(5.0f, 5.0f, 3.0f);
    ASSERT_TRUE(TerrainAnalysis::FindStandingPoint(point, room));
    EXPECT_FLOAT_EQ(point.x, 5.0f);
    EXPECT_FLOAT_EQ(point.y, 5.0f);
    point = KQVector3(5.0f, 11.0f, 0.0f);  // 1 m off the top edge: (0, -2) is the third offset
    ASSERT_TRUE(TerrainAnalysis::FindStandingPoint(point, room));
    EXPECT_FLOAT_EQ(point.x, 5.0f);
    EXPECT_NEAR(point.y, 9.0f, 0.5f);
    point = KQVector3(40.0f, 40.0f, 0.0f);
    EXPECT_FALSE(TerrainAnalysis::FindStandingPoint(point, room));
    EXPECT_FLOAT_EQ(point.x, 38.0f) << "left at the last candidate, (-2, +4)";
    EXPECT_FLOAT_EQ(point.y, 44.0f);
}

TEST(TerrainHalfAngle, NearPointsAreAlwaysWithinAndOthersByTheirDirection) {
    const KQVector3 north(0.0f, 1.0f, 0.0f);
    const KQVector3 b(10.0f, 10.0f, 0.0f);
    EXPECT_TRUE(IsWithinHalfAngle(KQVector3(10.05f, 10.0f, 50.0f), b, north, 0.0f)) << "5 cm apart";
    EXPECT_TRUE(IsWithinHalfAngle(KQVector3(10.0f, 10.0f, 0.0f), b, KQVector3(0.0f, -1.0f, 0.0f), 0.0f));
    EXPECT_TRUE(IsWithinHalfAngle(KQVector3(11.0f, 20.0f, -4.0f), b, north, 0.2f));
    EXPECT_FALSE(IsWithinHalfAngle(KQVector3(20.0f, 11.0f, 0.0f), b, north, 0.7854f));
    EXPECT_FALSE(IsWithinHalfAngle(KQVector3(10.0f, 0.0f, 0.0f), b, north, 3.0f));
    EXPECT_TRUE(IsWithinHalfAngle(KQVector3(10.0f, 0.0f, 0.0f), b, north, 3.1416f));
}

// --- The stored form

std::string Saved(const TerrainAnalysis& grid) {
    std::ostringstream out;
    grid.Save(out);
    return out.str();
}

// A body of the stored form: origin, size, then the given keys with points (key, key, 0).
std::string Body(std::uint8_t width, std::uint8_t height, const std::vector<std::uint16_t>& keys,
                 std::uint32_t count, float x = 1.0f) {
    std::ostringstream out;
    VokPut(out, 0.0f);
    VokPut(out, 0.0f);
    VokPut(out, width);
    VokPut(out, height);
    VokPut(out, count);
    for (std::uint16_t key : keys) {
        VokPut(out, key);
        VokPutVector(out, KQVector3(x, static_cast<float>(key), 0.0f));
        VokPut(out, std::uint8_t{0x04});
        for (int i = 0; i < 3; ++i) VokPut(out, std::uint8_t{0});
    }
    return out.str();
}

TEST_F(TerrainAnalysisTest, SaveThenLoadGivesBackTheSameGrid) {
    Build({{0.0f, 0.0f, 45.0f, 25.0f}});
    const std::string stored = Saved(grid_);
    ASSERT_EQ(stored.size(), 14u + 18u * grid_.GetStagingAreaCount());
    TerrainAnalysis back;
    std::istringstream in(stored);
    ASSERT_TRUE(back.Load(in));
    EXPECT_EQ(Saved(back), stored);
    EXPECT_EQ(back.GetWidth(), grid_.GetWidth());
    for (auto it = grid_.GetStagingAreas().Begin(); it != grid_.GetStagingAreas().End(); ++it) {
        TerrainAnalysis::StagingArea area;
        ASSERT_TRUE(back.GetStagingArea(it.GetKey(), area));
        EXPECT_EQ(std::memcmp(&area, &it.GetValue(), sizeof area), 0) << it.GetKey();
    }
}

TEST(TerrainStoredForm, ABodyThatDoesNotHoldTogetherIsRefusedAndLeavesTheGridEmpty) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::string whole = Body(2, 2, {0, 1, 3}, 3);
    struct Case {
        const char* what;
        std::string bytes;
        bool ok;
    } const cases[] = {
        {"whole", whole, true},
        {"empty grid", Body(0, 0, {}, 0), true},
        {"truncated", whole.substr(0, whole.size() - 1), false},
        {"count past the bytes", Body(2, 2, {0, 1}, 3), false},
        {"count past the cells", Body(1, 1, {0, 1}, 2), false},
        {"key outside the grid", Body(2, 2, {0, 4}, 2), false},
        {"repeated key", Body(2, 2, {1, 1}, 2), false},
        {"keys out of order", Body(2, 2, {2, 1}, 2), false},
        {"a point that is no number", Body(2, 2, {0}, 1, nan), false},
        {"no bytes", std::string(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TerrainAnalysis grid;
        std::istringstream seed(whole);
        ASSERT_TRUE(grid.Load(seed));
        std::istringstream in(c.bytes);
        EXPECT_EQ(grid.Load(in), c.ok);
        if (!c.ok) {
            EXPECT_EQ(grid.GetStagingAreaCount(), 0u);
            EXPECT_EQ(grid.GetCellCount(), 0u);
        }
    }
}

// --- The sample map

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(TerrainSampleMap, TheYardsCacheHandsItsGridToTheInstalledAnalysis) {
    if (tavrin::test::SourceDir().empty()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::string data = tavrin::test::SourceDir() + "/data";
    TerrainAnalysis& grid = TerrainAnalysis::Get();
    grid.Clear();
    {
        shtmake::MapWorld world(data);  // installs the analysis
        ASSERT_TRUE(world.LoadMap("kessa_valley.map")) << world.GetError();
        std::istringstream in(ReadWhole(data + "/maps/kessa_valley.sht"));
        ASSERT_TRUE(world.ReadCache(in));
        ASSERT_EQ(grid.GetWidth(), 2);
        ASSERT_EQ(grid.GetHeight(), 2);
        ASSERT_EQ(grid.GetStagingAreaCount(), 4u);
        // Every cell reaches each of the other three.
        const std::uint8_t links[4] = {0x07, 0xC1, 0x1C, 0x70};
        for (std::uint16_t key = 0; key < 4; ++key) EXPECT_EQ(grid.GetStagingAreaRef(key).mLinks, links[key]) << key;
        // A standing point near the pump house yard's middle, and the staging area nearest it.
        KQVector3 point(0.0f, 0.0f, 0.0f);
        const std::uint8_t room = world.GetScene()->GetNavigationMesh()->GetRoomIndex(point);
        EXPECT_TRUE(TerrainAnalysis::FindStandingPoint(point, room));
        EXPECT_EQ(grid.FindNearestStagingArea(point), 0);
    }
    ISimTerrainAnalysis::Set(nullptr);
    grid.Clear();
}

// The quarry's floor is a 4 m grid merged into large polygons whose long sides are made of
// many short edges, so that a search keeps hundreds of crossings queued: walks across the
// quarry are found all the same and keep near the straight line, and its cache links the
// staging areas they join.
TEST(TerrainSampleMap, WalksAcrossTheQuarrysFloorAreFoundAndItsCellsLinked) {
    if (tavrin::test::SourceDir().empty()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::string data = tavrin::test::SourceDir() + "/data";
    TerrainAnalysis& grid = TerrainAnalysis::Get();
    grid.Clear();
    {
        shtmake::MapWorld world(data);  // installs the analysis
        ASSERT_TRUE(world.LoadMap("orlan_quarry.map")) << world.GetError();
        std::istringstream in(ReadWhole(data + "/maps/orlan_quarry.sht"));
        ASSERT_TRUE(world.ReadCache(in));
        PathFinder finder;
        finder.AllocateBuffers(world.GetScene()->GetNavigationMesh());
        struct Case {
            const char* what;
            KQVector3 from, to;
        };
        const Case cases[] = {
            {"one staging point to the next north", {2, -34, 0}, {2, -14, 0}},
            {"the road from the start ground to the lower gate", {0, 0, 0}, {110, 26, 0}},
            {"corner to corner", {-44, 92, 0}, {124, -60, 0}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            ASSERT_TRUE(finder.FindPath(c.from, c.to, 1.0f, nullptr, nullptr, 0, false)) << finder.GetResult();
            const float dx = c.to.x - c.from.x, dy = c.to.y - c.from.y;
            EXPECT_LT(finder.GetPathLength(), 1.1f * std::sqrt(dx * dx + dy * dy));
        }
        // The first of the staging points is linked north (direction 0) to the second.
        const std::uint16_t key = grid.FindNearestStagingArea(KQVector3(2, -34, 0));
        ASSERT_NE(key, 65535);
        EXPECT_EQ(grid.GetStagingPoint(key).x, 2.0f);
        EXPECT_NE(grid.GetStagingAreaRef(key).mLinks & 0x01, 0);
    }
    ISimTerrainAnalysis::Set(nullptr);
    grid.Clear();
}

}  // namespace
