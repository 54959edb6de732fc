// Placement over the floors: heights of placed content and plan steps, points drawn from
// zones with their fall-backs, respawn cameras, and the demolition and laze points with
// their removal by index.
#include <gtest/gtest.h>

#include "simulation/SetupFixture.h"

namespace simulation_test {
namespace {

using PlanEntry = SetupFilePlanEntry;

// The corners are stored as given and not sorted, so callers pass the lower one first.
SetupFileZoneEntry BoxZone(KQVector3 a, KQVector3 b, float facing = 0.0f) {
    SetupFileZoneEntry zone;
    zone.mType = ztBox;
    zone.mCorner0 = a;
    zone.mCorner1 = b;
    zone.mFacing = facing;
    return zone;
}

class PlacementTest : public SetupTest {};

TEST_F(PlacementTest, PathStepsCarryTheRunningHeightAndFailuresAreLogged) {
    SetupFileData& setup = data_.Setup();
    ReadSetup(setup,
              "<Engine><PlanList><Plan VeskId=\"20\" Name=\"sweep\"><Path VeskId=\"21\"/>"
              "<Cover VeskId=\"22\"/></Plan></PlanList></Engine>");
    ASSERT_EQ(setup.GetNumPlans(), 1u);
    auto* path = static_cast<PlanEntry::PathStep*>(*setup.GetPlan(0).mSteps.Begin());
    ASSERT_EQ(path->GetType(), PlanEntry::kPath);
    ASSERT_EQ(setup.GetPlan(0).GetNumSteps(), 2);
    auto it = setup.GetPlan(0).mSteps.Begin();
    ++it;
    // Puts the cover step inside the refused square from -60 to -40 that is set further down. The
    // path points, at x 0 to 40 and y 0, stay outside it.
    static_cast<PlanEntry::CoverStep*>(*it)->mPos0 = KQVector3(-50.0f, -50.0f, 0.0f);  // refused below
    // A negative offset takes over the running height, which starts at 0; any other offset sets it
    // to floor plus offset. With the floor at 4 that gives 0, 4.5, 4.5 again, 6 and 4.
    const float offsets[] = {-1.0f, 0.5f, -1.0f, 2.0f, 0.0f};
    for (int i = 0; i < 5; ++i) {
        PlanEntry::PathPoint point;
        // The 77 must not survive in any point; it shows that the height is replaced and not added
        // to.
        point.mPos = KQVector3(static_cast<float>(i) * 10.0f, 0.0f, 77.0f);
        point.mAltitude = offsets[i];
        path->mPoints.Add(point);
    }
    SetupFileActorEntry actor;
    actor.mName = "Lost Lou";
    actor.mPositionValid = true;
    actor.mPosition = KQVector3(-50.0f, -50.0f, 0.0f);
    setup.AddActor(actor);
    world_.mRefusedMin = KQVector3(-60.0f, -60.0f, 0.0f);
    world_.mRefusedMax = KQVector3(-40.0f, -40.0f, 0.0f);
    world_.mFloor = 4.0f;

    sim_->AdjustHeightsOverFloors(setup);
    const auto* step = static_cast<const PlanEntry::PathStep*>(*setup.GetPlan(0).mSteps.Begin());
    std::vector<float> heights;
    for (auto it = step->mPoints.Begin(); !it.AtEnd(); ++it) heights.push_back((*it).mPos.z);
    EXPECT_EQ(heights, (std::vector<float>{0.0f, 4.5f, 4.5f, 6.0f, 4.0f}));
    EXPECT_TRUE(Logged("Could not find NavMesh for Actor Lost Lou"));
    EXPECT_TRUE(Logged("AdjustHeightsOverFloors failed for Cover Step for plan sweep"));
}

TEST_F(PlacementTest, WaypointsFillTheDemolitionAndLazePointsAndIndicesAreChecked) {
    SetupFileData& setup = data_.Setup();
    // Action 2 makes a demolition point and 4 a laze point; the waypoint with action 1 becomes
    // neither. With x rising by 10, the demolition points lie at 0 and 30 and the laze points at
    // 10 and 40.
    const std::int32_t actions[] = {2, 4, 1, 2, 4};
    for (int i = 0; i < 5; ++i) {
        SetupFileWaypointEntry waypoint;
        waypoint.mVeskId = i + 1;
        waypoint.mAction = actions[i];
        waypoint.mPosition = KQVector3(static_cast<float>(i) * 10.0f, 0.0f, 0.0f);
        setup.AddWaypoint(waypoint);
    }
    sim_->AdjustHeightsOverFloors(setup);
    ASSERT_EQ(sim_->GetDemoPoints().Size(), 2u);
    ASSERT_EQ(sim_->GetLazePoints().Size(), 2u);
    EXPECT_FLOAT_EQ(sim_->GetDemoPoints()[1].z, 2.05f) << "demolition points are fixed";
    EXPECT_FLOAT_EQ(sim_->GetLazePoints()[0].z, 0.0f) << "laze points are not";

    KQVector3 found;
    // The point at x 30 was raised to 2.05, so it is about 1.0 away. From x 20, two lines down,
    // the nearest one is 10 away.
    EXPECT_TRUE(sim_->FindDemoPointNear(KQVector3(29.0f, 0.0f, 2.0f), 2.0f, found));
    EXPECT_FLOAT_EQ(found.x, 30.0f);
    EXPECT_FALSE(sim_->FindDemoPointNear(KQVector3(20.0f, 0.0f, 0.0f), 2.0f, found));
    // Looking along x from behind the first laze point finds it; from beyond, the second.
    EXPECT_TRUE(sim_->FindLazePointAlong(KQVector3(-20.0f, 0.0f, 3.0f), KQVector3(60.0f, 0.0f, 3.0f), 1.0f, found));
    EXPECT_FLOAT_EQ(found.x, 10.0f);
    // The point at x 10 now lies behind the start and is skipped. The line runs at height 3 over
    // points at height 0, with 1.0 allowed, so the height does not keep a point from being found.
    EXPECT_TRUE(sim_->FindLazePointAlong(KQVector3(20.0f, 0.0f, 3.0f), KQVector3(60.0f, 0.0f, 3.0f), 1.0f, found));
    EXPECT_FLOAT_EQ(found.x, 40.0f);
    EXPECT_FALSE(sim_->FindLazePointAlong(KQVector3(20.0f, 0.0f, 3.0f), KQVector3(30.0f, 0.0f, 3.0f), 1.0f, found))
        << "the target is short of the point";

    // Nothing near: nothing sent. Near both: the first only.
    tap_.Listen({kMsgID_DeleteLazePoint});
    sim_->DeleteLazePointNear(KQVector3(25.0f, 0.0f, 0.0f), 1.0f);
    EXPECT_TRUE(tap_.IDs().empty());
    // Both points are 15 from x 25, so a radius of 100 covers them. One call removes a single
    // point, the first in the list, and the one at x 40 is left.
    sim_->DeleteLazePointNear(KQVector3(25.0f, 0.0f, 0.0f), 100.0f);
    ASSERT_EQ(sim_->GetLazePoints().Size(), 1u);
    EXPECT_FLOAT_EQ(sim_->GetLazePoints()[0].x, 40.0f);

    // The rows build on each other: demo and laze are the list sizes after that row. The fourth
    // row names index 1 while just one laze point is left, so it is past the end and nothing goes.
    const struct {
        std::uint16_t id;
        int index;
        int from;
        std::uint32_t demo;
        std::uint32_t laze;
    } cases[] = {
        {kMsgID_DeleteDemoPoint, 5, -1, 2, 1},  // past the list
        {kMsgID_DeleteDemoPoint, 0, 1, 2, 1},   // not from the master
        {kMsgID_DeleteDemoPoint, 1, -1, 1, 1},
        {kMsgID_DeleteLazePoint, 1, -1, 1, 1},
        {kMsgID_DeleteLazePoint, 0, -1, 1, 0},
    };
    for (const auto& c : cases) {
        Deliver(IDMessage(c.id, static_cast<std::uint32_t>(c.index)), c.from);
        EXPECT_EQ(sim_->GetDemoPoints().Size(), c.demo) << c.id << " " << c.index;
        EXPECT_EQ(sim_->GetLazePoints().Size(), c.laze) << c.id << " " << c.index;
    }
    // Index 1 was the point at x 30, so the one at x 0 must be left; this tells removal of the
    // right entry from a mere drop in size.
    EXPECT_FLOAT_EQ(sim_->GetDemoPoints()[0].x, 0.0f);
}

TEST_F(PlacementTest, ZonesGiveMidHeightForInsertionAndTheUpperCornerForExtraction) {
    const SetupFileZoneEntry box = BoxZone(KQVector3(0, 0, 2), KQVector3(10, 10, 8), 1.25f);
    // The world moves nothing up or down here: FixupLocation keeps the height it is given.
    class KeepHeight : public FloorWorld {
    public:
        // Leaves the point as it is, so the heights checked below come from the zone alone: 5 is
        // the middle of 2 and 8, and 8 the upper corner.
        bool FixupLocation(KQVector3& point, bool) override { return !Refused(point); }
    } keep;
    sim_->SetPlacementWorld(&keep);
    scripts_.mInsertion[0] = box;
    KQVector3 at;
    float facing = 0.0f;
    sim_->FindInsertionPoint(0, at, facing);
    EXPECT_FLOAT_EQ(at.z, 5.0f);
    EXPECT_FLOAT_EQ(facing, 1.25f);
    EXPECT_TRUE(at.x >= 0.0f && at.x <= 10.0f && at.y >= 0.0f && at.y <= 10.0f);

    SetupFileZoneEntry extraction = box;
    extraction.mExtraction = true;
    data_.Setup().AddZone(extraction);
    KQVector3 out;
    // The position is 300 high, far above the box, and still counts as inside: the zone is chosen
    // by x and y.
    ASSERT_TRUE(sim_->FindRandomExtractionPoint(KQVector3(5.0f, 5.0f, 300.0f), out));
    EXPECT_FLOAT_EQ(out.z, 8.0f);
    EXPECT_FALSE(sim_->FindRandomExtractionPoint(KQVector3(50.0f, 5.0f, 0.0f), out)) << "no zone holds it";
    keep.mRefuseAll = true;
    EXPECT_FALSE(sim_->FindRandomExtractionPoint(KQVector3(5.0f, 5.0f, 0.0f), out));
    EXPECT_TRUE(Logged("No safe height found for random extraction point"));
    // keep is a local object, so the simulation must be given the fixture's world again before
    // this function returns.
    sim_->SetPlacementWorld(&world_);
}

TEST_F(PlacementTest, WithoutAScriptZoneSinglePlayerUsesTheMissionsInsertionZone) {
    SetupFileZoneEntry marked = BoxZone(KQVector3(20, 20, 0), KQVector3(30, 30, 0), 0.75f);
    marked.mInsertion = true;
    // The unmarked zone is added first, so a choice by place in the list would show up as facing 0
    // and a point no further than 5.
    data_.Setup().AddZone(BoxZone(KQVector3(0, 0, 0), KQVector3(5, 5, 0), 0.0f));
    data_.Setup().AddZone(marked);
    KQVector3 at;
    float facing = 0.0f;
    sim_->FindInsertionPoint(0, at, facing);
    EXPECT_FLOAT_EQ(facing, 0.75f);
    EXPECT_TRUE(at.x >= 20.0f && at.x <= 30.0f && at.y >= 20.0f && at.y <= 30.0f) << at.x << ", " << at.y;
    EXPECT_FALSE(Logged("Not enough insertion zones!"));
}

TEST_F(PlacementTest, WithoutZonesAStartComesFromARandomNavMeshPolygon) {
    // A multiplayer team game (no single-player fall-back to the setup's first zone).
    state_.SetGameState(kGameStatePhase_Action, kGameStateMode_MultiplayerServer);
    KQVector3 at;
    // Starts outside the valid range, so the check below fails if no facing is written.
    float facing = -1.0f;
    sim_->FindInsertionPoint(0, at, facing);
    EXPECT_TRUE(Logged("Not enough insertion zones!"));
    EXPECT_TRUE(Logged("the mission file must not have either insertion or respawn zones"));
    EXPECT_FLOAT_EQ(at.x, 0.0f) << "no polygons: the origin";
    EXPECT_TRUE(facing >= 0.0f && facing <= 6.2832f);

    world_.mPolygons = {KQVector3(30, 0, 1), KQVector3(40, 0, 1)};
    // Covers the polygon at x 30 and not the one at 40. The draw is random, so it is repeated
    // eight times to make a hit on the refused polygon likely if it were not passed over.
    world_.mRefusedMin = KQVector3(29, -1, 0);
    world_.mRefusedMax = KQVector3(31, 1, 0);
    for (int i = 0; i < 8; ++i) {
        const KQVector3 point = sim_->FindRandomNavMeshPoint();
        EXPECT_FLOAT_EQ(point.x, 40.0f) << "the first polygon has no floor";
        EXPECT_FLOAT_EQ(point.z, 2.01f);
    }
    world_.mRefuseAll = true;
    sim_->FindRandomNavMeshPoint();
    EXPECT_TRUE(Logged("No valid NavMesh poly to start in!"));

    // A zone wholly off the mesh is left for the random point, with the artists' line.
    world_.mRefuseAll = false;
    // The refused square reaches 1 beyond the zone on each side, so no draw from the zone can
    // succeed. Both polygons are clear of it, which is why either centre is accepted below.
    world_.mRefusedMin = KQVector3(-1, -1, 0);
    world_.mRefusedMax = KQVector3(11, 11, 0);
    scripts_.mRespawn[3] = BoxZone(KQVector3(0, 0, 0), KQVector3(10, 10, 0), 0.5f);
    sim_->FindRespawnPoint(3, 0, at, facing);
    EXPECT_TRUE(Logged("Insertion zone out of play area - placing randomly"));
    EXPECT_TRUE(at.x == 30.0f || at.x == 40.0f) << "a polygon's centre, not a point of the zone";
}

TEST_F(PlacementTest, TheLastMatchingRespawnCameraGivesTheView) {
    ReadSetup(data_.Setup(),
              "<Engine><RespawnCameraList><RespawnCamera Name=\"a\"/><RespawnCamera Name=\"b\"/>"
              "<RespawnCamera Name=\"c\"/></RespawnCameraList></Engine>");
    ASSERT_EQ(data_.Setup().GetNumRespawnCameras(), 3u);
    const float facings[] = {0.0f, 1.5707964f, 3.0f};
    for (std::uint32_t i = 0; i < 3; ++i) {
        SetupFileRespawnCameraEntry& camera = data_.Setup().GetRespawnCamera(i);
        // The first two cameras share script id 4 and the third has 5. Each camera's x is set to
        // its facing, so the position returned tells which camera was used.
        camera.mZone.mScriptId = i < 2 ? 4 : 5;
        camera.mPosition = KQVector3(facings[i], 2.0f, 3.0f);
        camera.mFacing = facings[i];
    }
    KQVector3 position(1.0f, 1.0f, 1.0f), direction;
    // No camera has id 9: the position passed in is replaced by one 1000 up, and the direction
    // gets z 1.
    sim_->GetRespawnCameraView(9, position, direction);
    EXPECT_FLOAT_EQ(position.z, 1000.0f);
    EXPECT_FLOAT_EQ(direction.z, 1.0f);
    // Cameras 0 and 1 both match, and the later one wins. Its facing of a quarter turn gives the
    // direction (cos, sin) = (0, 1); camera 0 would have given (1, 0).
    sim_->GetRespawnCameraView(4, position, direction);
    EXPECT_FLOAT_EQ(position.x, 1.5707964f);
    EXPECT_NEAR(direction.x, 0.0f, 1e-6f);
    EXPECT_NEAR(direction.y, 1.0f, 1e-6f);
}

}  // namespace
}  // namespace simulation_test
