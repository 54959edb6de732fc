// The path finder on small meshes: a corridor of three rooms (x 0-4, 4-8, 8-12, 4 m wide) whose
// middle room's tag makes it crouch-only or prone-only, a second island, and a checkerboard that
// keeps hundreds of crossings queued; the legs it pushes, its record's bytes, and the detour
// round a vehicle's box.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ai/AIParams.h"
#include "behaviors/BehaviorFixture.h"
#include "behaviors/MoveBehaviors.h"
#include "simulation/controller/VokSimController.h"
#include "support/DruvoCapture.h"
#include "unitai/PathFinder.h"
#include "world/navmesh/NavMeshFixtures.h"

namespace {

using tavrin::test::BuildMesh;
using tavrin::test::NavTriangle;

// Well under the 4 m width of the corridor's crossings, so a search with this value fails only for
// reasons other than a narrow door.
constexpr float kClearance = 0.7f;

// Three 4 x 4 rooms along x; the middle one takes middleTag. A second island (another region)
// lies at x 20-24 when island is set.
void MakeCorridor(NavigationMesh& mesh, std::uint32_t middleTag, bool island = false) {
    std::vector<KQVector3> v;
    std::vector<NavTriangle> t;
    for (int i = 0; i <= 3; ++i) {
        // Column i puts its lower vertex at index 2i and its upper one at 2i + 1, which the room
        // loop below relies on for its index sums.
        v.emplace_back(4.0f * i, 0.0f, 0.0f);
        v.emplace_back(4.0f * i, 4.0f, 0.0f);
    }
    for (std::uint16_t i = 0; i < 3; ++i) {
        // Neighbouring rooms share two vertices and so a whole side. Room 1 gets a = 2 (4, 0), b =
        // 4 (8, 0), c = 5 (8, 4) and d = 3 (4, 4), and its a and d are room 0's b and c. Both
        // triangles run counter-clockwise and carry the same tag.
        const std::uint16_t a = 2 * i, b = 2 * i + 2, c = 2 * i + 3, d = 2 * i + 1;
        const std::uint32_t tag = i == 1 ? middleTag : 0;
        t.push_back({a, b, c, tag});
        t.push_back({a, c, d, tag});
    }
    if (island) {
        // Starts at 8, after the corridor's eight vertices, so the island shares none of them and
        // has no side in common with a room.
        const std::uint16_t base = static_cast<std::uint16_t>(v.size());
        v.emplace_back(20.0f, 0.0f, 0.0f);
        v.emplace_back(24.0f, 0.0f, 0.0f);
        v.emplace_back(24.0f, 4.0f, 0.0f);
        v.emplace_back(20.0f, 4.0f, 0.0f);
        t.push_back({base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2), 0});
        t.push_back({base, static_cast<std::uint16_t>(base + 2), static_cast<std::uint16_t>(base + 3), 0});
    }
    BuildMesh(mesh, v, t);
}

const KQVector3 kStart(1.0f, 2.0f, 0.0f);
const KQVector3 kEnd(11.0f, 2.0f, 0.0f);

class PathFinderTest : public behavior_test::BehaviorPoolsFixture {
protected:
    // A finder that has not been through this call answers kStartOffMesh, so a test on a mesh
    // calls it before the first search and again for every new mesh.
    void Use(NavigationMesh& mesh) { finder_.AllocateBuffers(&mesh); }
    PathFinder finder_;
};

// The goal of each leg on the behaviour's stack, head first.
std::vector<KQVector3> Legs(const Behavior& walk) {
    std::vector<KQVector3> goals;
    // The checks in this loop are EXPECTs because gtest's ASSERT macros return without a value and
    // cannot be used in a function that returns a vector.
    for (const Behavior* b = walk.TopBehavior(); b; b = b->GetNext()) {
        EXPECT_EQ(b->Type(), kLocationBehaviorType);
        const auto* leg = static_cast<const LocationBehavior*>(b);
        EXPECT_TRUE(leg->IsDirect()) << "a leg of the route walks straight";
        goals.push_back(leg->GetGoal());
    }
    return goals;
}

TEST_F(PathFinderTest, ACrossingOfTheCorridorPushesItsLegsInWalkingOrder) {
    NavigationMesh mesh;
    // With a tag of 0 the middle room would be marked like its neighbours. The two crossings at x
    // 4 and x 8 exist because its tag differs.
    MakeCorridor(mesh, 0x400);  // a section tag: the middle room stays a room of its own
    Use(mesh);
    LocationBehavior* walk = LocationBehavior::Allocate();
    walk->SetShootWhileMoving(true);
    ASSERT_TRUE(finder_.FindPath(kStart, kEnd, kClearance, walk, nullptr, 0, false));
    EXPECT_EQ(finder_.GetResult(), PathFinder::kFound);
    // The straight line y = 2 also cuts the rooms' diagonals at x 2, 6 and 10. Four points mean
    // that the two triangles of a room count as one polygon and that only the sides between rooms
    // become points.
    ASSERT_EQ(finder_.GetNumPathPoints(), 4u) << "start, two crossings, end";
    const KQVector3 expected[4] = {kStart, {4.0f, 2.0f, 0.0f}, {8.0f, 2.0f, 0.0f}, kEnd};
    for (std::uint16_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(finder_.GetPathPoint(i).x, expected[i].x, 1e-4f) << i;
        EXPECT_NEAR(finder_.GetPathPoint(i).y, expected[i].y, 1e-4f) << i;
    }
    // 3 m to the first crossing, 4 m over the middle and 3 m to the end. Cost and length agree
    // because nothing on this route is weighted.
    EXPECT_NEAR(finder_.GetPathCost(), 10.0f, 1e-4f);
    EXPECT_NEAR(finder_.GetPathLength(), 10.0f, 1e-4f);
    const std::vector<KQVector3> legs = Legs(*walk);
    ASSERT_EQ(legs.size(), 3u);
    // The start is a path point but not a leg, hence the shift by one. The head must be the
    // crossing at x 4; if the legs were pushed in the order of the path, the end would be walked
    // to first.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(legs[i].x, expected[i + 1].x, 1e-4f) << i;
    EXPECT_TRUE(walk->TopBehavior()->CanShootWhileMoving()) << "the legs take the walk's answer";
    walk->Release();
}

TEST_F(PathFinderTest, AnswersWithoutARouteWhereThereIsNone) {
    NavigationMesh mesh;
    MakeCorridor(mesh, 0x400, true);
    // The return value and the result are separate answers: a search within one room returns true
    // but yields no points and no legs, so true alone does not mean that there is a route to
    // follow.
    struct Case {
        const char* what;
        KQVector3 start, end;
        float clearance;
        bool found;
        PathFinder::Result result;
        // The last two rows fix the width rule as strict: a 4 m crossing refuses a clearance of
        // 4.0 and lets 3.99 through.
        std::uint16_t points;
        const char* line;  // on channel 0; null: none
    } const cases[] = {
        {"one room", {1.0f, 1.0f, 0.0f}, {3.0f, 3.0f, 0.0f}, kClearance, true, PathFinder::kSamePolygon, 0, nullptr},
        {"start off the mesh", {-5.0f, 2.0f, 0.0f}, kEnd, kClearance, false, PathFinder::kStartOffMesh, 0,
         "PathFinder::FindPath: start location <-5, 2, 0> is not in the nav mesh"},
        {"end off the mesh", kStart, {15.0f, 2.0f, 0.0f}, kClearance, false, PathFinder::kEndOffMesh, 0,
         "PathFinder::FindPath: end location <15, 2, 0> is not in the nav mesh"},
        {"another island", kStart, {22.0f, 2.0f, 0.0f}, kClearance, false, PathFinder::kNoPath, 0, nullptr},
        {"a door as wide as the mover", kStart, kEnd, 4.0f, false, PathFinder::kNoPath, 0, nullptr},
        {"a door just wider", kStart, kEnd, 3.99f, true, PathFinder::kFound, 4, nullptr},
    };
    Use(mesh);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The log gathers text from one search to the next. Without this, the line of an off-mesh
        // row would still be there when the island row checks that nothing was reported.
        log_.Clear();
        LocationBehavior* walk = LocationBehavior::Allocate();
        // A mismatch is only recorded here, so the walk is still released at the end of the row.
        EXPECT_EQ(finder_.FindPath(c.start, c.end, c.clearance, walk, nullptr, 0, false), c.found);
        EXPECT_EQ(finder_.GetResult(), c.result);
        EXPECT_EQ(finder_.GetNumPathPoints(), c.points);
        EXPECT_EQ(walk->IsScriptEmpty(), c.points == 0) << "legs only for a route through rooms";
        if (c.line) EXPECT_NE(log_.Text().find(c.line), std::string::npos) << log_.Text();
        else EXPECT_EQ(log_.Text().find("PathFinder::FindPath"), std::string::npos) << log_.Text();
        walk->Release();
    }
}

// The walk is null in these searches: a cost can be asked for without legs being pushed anywhere.
TEST_F(PathFinderTest, StancesClamberDangersAndZonesAddToTheCost) {
    struct Case {
        const char* what;
        std::uint32_t middleTag;
        // The last member of a zone tells whether the route should stay inside (true) or outside
        // (false). Breaking a red zone adds 6000 and a yellow one 3000. The 0.5 m zone is left by
        // the first and the last leg, yet 6000 is charged once: 10 + 6000 = 6010.
        PathZone red, yellow;
        PathDanger danger;
        // Crouching doubles and going prone quadruples the cost of the middle 4 m: 3 + 8 + 3 = 14
        // and 3 + 16 + 3 = 22. The danger row's -1 is not compared with anything, because its cost
        // depends on a parameter and is worked out below.
        float cost;
    } const cases[] = {
        {"upright throughout", 0x400, {}, {}, {}, 10.0f},
        {"crouched across the middle", kNavTag_NoStand, {}, {}, {}, 3.0f + 4.0f * 2.0f + 3.0f},
        {"prone across the middle", kNavTag_NoStand | kNavTag_NoCrouch, {}, {}, {}, 3.0f + 4.0f * 4.0f + 3.0f},
        {"through a red zone kept out of", 0x400, {{6.0f, 2.0f, 0.0f}, 1.0f, false}, {}, {}, 6010.0f},
        {"a step outside a red zone kept to", 0x400, {{6.0f, 2.0f, 0.0f}, 0.5f, true}, {}, {}, 6010.0f},
        {"inside a red zone kept to throughout", 0x400, {{6.0f, 2.0f, 0.0f}, 20.0f, true}, {}, {}, 10.0f},
        {"through a yellow zone", 0x400, {}, {{6.0f, 2.0f, 0.0f}, 1.0f, false}, {}, 3010.0f},
        {"near a danger area", 0x400, {}, {}, {{6.0f, 2.4f, 0.0f}, 1.0f}, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NavigationMesh mesh;
        MakeCorridor(mesh, c.middleTag);
        Use(mesh);
        finder_.SetRedZone(c.red);
        finder_.SetYellowZone(c.yellow);
        const bool danger = c.danger.mRadius > 0.0f;
        ASSERT_TRUE(finder_.FindPath(kStart, kEnd, kClearance, nullptr, danger ? &c.danger : nullptr, danger ? 1 : 0, false));
        // The surcharge is the parameter times the area's radius. The route passes 0.4 m from the
        // centre, but that distance does not enter the sum.
        const float expected = danger ? 10.0f + AIParam(AIParams::aipPathingDangerCost) * c.danger.mRadius : c.cost;
        EXPECT_NEAR(finder_.GetPathCost(), expected, 1e-3f);
        finder_.ClearZones();
    }
}

TEST_F(PathFinderTest, ASearchHoldingHundredsOfCrossingsQueuedFindsItsWay) {
    // A checkerboard of 1 m rooms, 100 on a side: crossing it corner to corner keeps far more
    // than 255 crossings queued at once, each of its edges at most once.
    std::vector<KQVector3> v;
    std::vector<NavTriangle> t;
    // Rooms that share a side differ in the parity of i + j and so in their tag, which keeps all
    // 10,000 of them separate. One common tag would leave few crossings to queue.
    tavrin::test::AddGrid(v, t, 0.0f, 0.0f, 0.0f, 100, 1.0f,
                          [](int i, int j) -> std::uint32_t { return (i + j) % 2 ? 0x400u : 0x800u; });
    NavigationMesh mesh;
    BuildMesh(mesh, v, t);
    Use(mesh);
    asserts_.Clear();
    // Centres of the two opposite corner rooms, 99 m apart on both axes. The straight distance is
    // about 140.0 m.
    const KQVector3 from(0.5f, 0.5f, 0.0f), to(99.5f, 99.5f, 0.0f);
    ASSERT_TRUE(finder_.FindPath(from, to, 0.2f, nullptr, nullptr, 0, false));
    EXPECT_EQ(finder_.GetResult(), PathFinder::kFound);
    EXPECT_FALSE(Asserted("false"));
    EXPECT_EQ(log_.Text().find("exceeded edge queue"), std::string::npos);
    // Room by room, never far off the diagonal.
    const float diagonal = 99.0f * 1.41421356f;
    EXPECT_GE(finder_.GetPathLength(), diagonal - 1e-2f);
    // The limit is about 147 m. Zigzagging through the midpoints of the shared sides takes 0.5 +
    // 197 x 0.707 + 0.5, or about 140.3 m, and passes; walking along the axes takes 198 m and does
    // not.
    EXPECT_LT(finder_.GetPathLength(), diagonal * 1.05f);
    EXPECT_GT(finder_.GetNumPathPoints(), 100u);
}

TEST_F(PathFinderTest, TheRecordCarriesThePathInDecimetres) {
    NavigationMesh mesh;
    MakeCorridor(mesh, 0x400);
    Use(mesh);
    // The values are picked for the conversion: -6000 m is -60000 dm and does not fit 16 bits,
    // 2.25 m is 22.5 dm and shows the rounding, 1.5 m is exactly 15 dm.
    finder_.SetRedZone({{-6000.0f, 2.25f, 0.0f}, 1.5f, true});
    ASSERT_TRUE(finder_.FindPath(kStart, kEnd, kClearance, nullptr, nullptr, 0, false));
    std::uint8_t bytes[139];
    finder_.FillRecord(bytes);
    // Offsets such as 17 are odd, so values are copied out with memcpy and not read through a cast
    // pointer.
    const auto s16 = [&bytes](std::uint32_t at) {
        std::int16_t v;
        std::memcpy(&v, bytes + at, 2);
        return v;
    };
    std::uint32_t type, code;
    std::memcpy(&type, bytes + 4, 4);
    std::memcpy(&code, bytes + 12, 4);
    EXPECT_EQ(type, 10u);
    EXPECT_EQ(code, 5u);
    EXPECT_EQ(bytes[16], 4u);
    const std::int16_t xs[4] = {10, 40, 80, 110};
    for (std::uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(s16(17 + 2 * i), xs[i]) << i;
        // The y values start 52 bytes after the x values, which leaves room for 26 points. Unused
        // places lie between the fourth x and the first y.
        EXPECT_EQ(s16(69 + 2 * i), 20) << i;
    }
    float cost;
    std::memcpy(&cost, bytes + 121, 4);
    EXPECT_FLOAT_EQ(cost, finder_.GetPathCost());
    EXPECT_EQ(s16(125), -32768) << "clamped to the 16-bit range";
    EXPECT_EQ(s16(127), 22) << "truncated toward zero";
    EXPECT_EQ(s16(129), 15);
    EXPECT_EQ(bytes[131], 1u);
    EXPECT_EQ(s16(136), 0) << "no yellow zone";

    // A failed search carries its start and end only.
    EXPECT_FALSE(finder_.FindPath({-3.0f, 1.0f, 0.0f}, kEnd, kClearance, nullptr, nullptr, 0, false));
    // The same buffer is filled again, so this also shows that the count is rewritten from 4 to 2
    // and that the second x is now the end's 110 where the first crossing's 40 stood.
    finder_.FillRecord(bytes);
    std::memcpy(&code, bytes + 12, 4);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(bytes[16], 2u);
    EXPECT_EQ(s16(17), -30);
    EXPECT_EQ(s16(19), 110);
}

TEST_F(PathFinderTest, WithoutAMeshEverySearchFailsAndTheMemoryReportCountsNothing) {
    EXPECT_FALSE(finder_.FindPath(kStart, kEnd, kClearance, nullptr, nullptr, 0, false));
    EXPECT_EQ(finder_.GetResult(), PathFinder::kStartOffMesh);
    finder_.PrintMemoryUse();
    EXPECT_NE(log_.Text().find("PathFinder:: Edge count: 0 EdgeData size: 68 Grand Total: 0"), std::string::npos);
    NavigationMesh mesh;
    MakeCorridor(mesh, 0x400);
    Use(mesh);
    Use(mesh);  // a map loaded again without a reset
    finder_.PrintMemoryUse();
    // The total comes to 80 bytes an edge, 12 more than the EdgeData size in the same line. The
    // count must be the same after the second allocation, or a reloaded map would be counted
    // twice.
    const std::uint32_t n = mesh.GetNumEdges();
    EXPECT_NE(log_.Text().find("Edge count: " + std::to_string(n) + " EdgeData size: 68 Grand Total: " + std::to_string(n * 80)),
              std::string::npos);
    EXPECT_TRUE(finder_.FindPath(kStart, kEnd, kClearance, nullptr, nullptr, 0, false));
    // Puts the finder back into the state it had at the top of the test, where every start counts
    // as off the mesh.
    finder_.FreeBuffers();
    EXPECT_FALSE(finder_.FindPath(kStart, kEnd, kClearance, nullptr, nullptr, 0, false));
}

// A vehicle standing with its own facing and place.
class StandingVehicle : public VokSimController {
public:
    StandingVehicle(const KQVector3& at, const KQVector3& facing) : mAt(at), mFacing(facing) {
        // In the vehicle's own axes: 4 m long on x, 2 m wide on y. Grown by 1 m the half sizes are
        // 3 and 2, so a vehicle at (10, 10) facing +y covers x 8 to 12 and y 7 to 13.
        SetBoundingBox(KQBoundbox(KQVector3(-2.0f, -1.0f, 0.0f), KQVector3(2.0f, 1.0f, 2.0f)));
    }
    KQVector3 GetWorldPosition() const override { return mAt; }
    KQVector3 GetFacingDirection() const override { return mFacing; }

private:
    KQVector3 mAt, mFacing;
};

TEST_F(PathFinderTest, TheDetourRoundAVehicleGoesByItsCorners) {
    // Facing +y: the box's local x runs along world y; grown by 1 m its corners c0..c3 are at
    // world (12, 7), (12, 13), (8, 13), (8, 7). From (14, 6) the nearest is c0.
    const StandingVehicle truck({10.0f, 10.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    struct Case {
        const char* what;
        KQVector3 goal;
        // In walking order. The corners are expected at z 5 although the vehicle, the start and
        // both goals are at z 0.
        std::vector<KQVector3> corners;
        std::vector<std::string> lines;
    } const cases[] = {
        {"goal beyond the box",
         {5.0f, 16.0f, 0.0f},
         {{12.0f, 7.0f, 5.0f}, {12.0f, 13.0f, 5.0f}},
         {"AddPathAroundVehicle: adding path to <12, 13, 5>", "AddPathAroundVehicle: adding path to <12, 7, 5>"}},
        {"goal inside the grown box",
         {10.5f, 10.0f, 0.0f},
         {{12.0f, 7.0f, 5.0f}},
         {"AddPathAroundVehicle. end point is inside bounding box", "AddPathAroundVehicle: adding path to <12, 7, 5>"}},
    };
    tavrin::test::DruvoCapture link;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        link.Clear();
        LocationBehavior* walk = LocationBehavior::Allocate();
        AddPathAroundVehicle(walk, {14.0f, 6.0f, 0.0f}, c.goal, &truck);
        std::vector<std::string> lines;
        // The text begins 12 bytes into a record and is read up to its terminating zero.
        for (const auto& record : link.Records(5)) lines.emplace_back(reinterpret_cast<const char*>(record.data() + 12));
        EXPECT_EQ(lines, c.lines) << "in the order they are pushed: the nearest corner last, at the head";
        std::vector<KQVector3> goals;
        for (const Behavior* b = walk->TopBehavior(); b; b = b->GetNext()) {
            const auto* leg = static_cast<const LocationBehavior*>(b);
            // Unlike the legs of a found path, these are not marked direct.
            EXPECT_FALSE(leg->IsDirect());
            goals.push_back(leg->GetGoal());
        }
        // Stops on a different count, because the loop below indexes c.corners by the number of
        // goals found.
        ASSERT_EQ(goals.size(), c.corners.size());
        for (std::size_t i = 0; i < goals.size(); ++i) {
            EXPECT_NEAR(goals[i].x, c.corners[i].x, 1e-4f) << i;
            EXPECT_NEAR(goals[i].y, c.corners[i].y, 1e-4f) << i;
            EXPECT_NEAR(goals[i].z, c.corners[i].z, 1e-4f) << i;
        }
        walk->Release();
    }
}

}  // namespace
