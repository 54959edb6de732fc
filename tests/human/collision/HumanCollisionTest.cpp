// The soldier's collision and placement stage: the steps a move is cut into, walls and other
// soldiers on the navigation mesh, falls and steps on and off the mesh, the collided list.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/perf/IKQPerfLabels.h"
#include "human/collision/CollisionFixture.h"

namespace {

using human_test::CollisionTest;

// Counts the scopes opened under each label.
class CountingLabels : public IKQPerfLabels {
public:
    // A name asked for twice gets two entries and two ids. mOpened is keyed by the name, so the
    // scopes of both ids still add up to one count.
    std::int32_t FindOrAddLabel(const char* name) override {
        mNames.emplace_back(name);
        return static_cast<std::int32_t>(mNames.size()) - 1;
    }
    // The id is an index into mNames, so it must be one that this same object answered.
    void OpenScope(std::int32_t id) override { ++mOpened[mNames[static_cast<std::size_t>(id)]]; }
    void CloseScope(std::int32_t) override {}
    std::vector<std::string> mNames;
    std::map<std::string, int> mOpened;
};

// The mesh makes walls at 0 and 20 on both axes. OffMeshTest further down leaves the mesh out, so
// its soldiers depend on the ground function alone.
class MeshCollisionTest : public CollisionTest {
protected:
    void SetUp() override {
        CollisionTest::SetUp();
        BuildFlatMesh();
    }
};

// One straight move along x. The collision offset becomes offsetShift during the move while the
// previous offset stays zero, and the steps are given with the offset included, so the check takes
// it off again.
struct StepCase {
    const char* name;
    float length;
    KQVector3 offsetShift;
    std::vector<float> steps;  // x of each step's target, the final one last
};

// The first step is 0.35 long and the following ones 0.3325, which is 0.95 of it. From 5.0 a 3 m
// move asks at 5.35, 5.6825 and so on to 7.6775, then at the target 8.0: nine steps. After ten
// such steps the rest is taken in one: a 5 m move goes from 8.3425 straight to 10.0. With the
// shifted offset the path runs from 4.9 to 8.0, so its first step ends at 5.25.
TEST_F(MeshCollisionTest, MovesAreCutIntoStepsOfTheRadius) {
    std::vector<float> threeMetres;
    for (int k = 0; k < 8; ++k) threeMetres.push_back(5.35f + 0.3325f * k);
    threeMetres.push_back(8.0f);
    std::vector<float> fiveMetres;
    for (int k = 0; k < 10; ++k) fiveMetres.push_back(5.35f + 0.3325f * k);
    fiveMetres.push_back(10.0f);
    std::vector<float> shifted;
    for (int k = 0; k < 9; ++k) shifted.push_back(5.25f + 0.3325f * k);
    shifted.push_back(8.0f);
    const StepCase cases[] = {
        {"short", 0.2f, {}, {5.2f}},
        {"none", 0.0f, {}, {5.0f}},
        {"3 m", 3.0f, {}, threeMetres},
        {"5 m: ten steps, then one long one", 5.0f, {}, fiveMetres},
        {"offset shifted by 0.1", 3.0f, {0.1f, 0.0f, 0.0f}, shifted},
    };
    std::uint32_t id = 10;
    CountingLabels labels;
    IKQPerfLabels* previous = IKQPerfLabels::Set(&labels);
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        SimHuman& s = Soldier(id++, KQVector3(5.0f, 10.0f, 0.0f));
        // The soldiers of earlier cases stand on the same line and would stop this one. The grid
        // is still asked for its cell at every step, which is all this test reads.
        grid_.mControllers.clear();
        s.SetCollisionOffset(c.offsetShift);
        s.SetPreviousCollisionOffset(KQVector3(0.0f, 0.0f, 0.0f));
        Put(s, KQVector3(5.0f, 10.0f, 0.0f) - c.offsetShift);
        const KQVector3 start = s.GetCurrentState().GetLocation();
        grid_.mAsked.clear();
        labels.mOpened.clear();
        KQVector3 at;
        EXPECT_FALSE(Move(s, start + KQVector3(c.length, 0.0f, 0.0f), &at));
        // The count must match before the loop, which indexes mAsked by the expected steps.
        ASSERT_EQ(grid_.mAsked.size(), c.steps.size());
        for (std::size_t i = 0; i < c.steps.size(); ++i) EXPECT_NEAR(grid_.mAsked[i].x, c.steps[i] - c.offsetShift.x, 1e-4f) << i;
        EXPECT_NEAR(at.x, start.x + c.length, 1e-5f);
        EXPECT_EQ(labels.mOpened["UpdateMovement_HumanCollision"], 1);
        EXPECT_EQ(labels.mOpened["HumanCollisionLoop_HumanCollisionStep"], static_cast<int>(c.steps.size()));
        EXPECT_EQ(labels.mOpened["HumanCollisionLoop_StaticCollision2D"], static_cast<int>(c.steps.size()));
        // A move of no length still takes one collision step but is not placed in the world.
        EXPECT_EQ(labels.mOpened["HumanCollision_PlaceInWorld"], c.length > 0.0f ? 1 : 0);
    }
    IKQPerfLabels::Set(previous);
}

TEST_F(MeshCollisionTest, ASoldierStopsAtAStandingSoldierWhoStays) {
    // At x = 10.0 this soldier is filed in cell 5, while the mover ends its move in cell 4 (9.5 /
    // 2 = 4.75). The meeting is found only if neighbouring cells are searched too.
    SimHuman& other = Soldier(20, KQVector3(10.0f, 10.0f, 0.0f));
    SimHuman& s = Soldier(21, KQVector3(9.0f, 10.0f, 0.0f));
    KQVector3 at;
    EXPECT_TRUE(Move(s, KQVector3(9.5f, 10.0f, 0.0f), &at));
    EXPECT_NEAR(at.x, 10.0f - 0.705f, 1e-4f);
    EXPECT_NEAR(at.y, 10.0f, 1e-4f);
    EXPECT_NEAR(other.GetWorldPosition().x, 10.0f, 1e-6f);
    // The move is longer than one step of 0.35, yet the other soldier is listed once. The mover is
    // in the grid as well and must not be listed as its own obstacle.
    ASSERT_EQ(s.GetNumCollidedControllers(), 1);
    EXPECT_EQ(s.GetCollidedControllerID(0), 20u);
    EXPECT_EQ(s.GetCollidedVehicle(), nullptr);
    // The list is of this movement update only.
    EXPECT_FALSE(Move(s, KQVector3(9.0f, 10.0f, 0.0f)));
    EXPECT_EQ(s.GetNumCollidedControllers(), 0);

    // With collisions off the soldier walks through.
    s.SetDoHumanCollisions(false);
    EXPECT_FALSE(Move(s, KQVector3(9.5f, 10.0f, 0.0f), &at));
    EXPECT_NEAR(at.x, 9.5f, 1e-5f);
    // ... but not through walls: the mesh's east edge holds it a radius off.
    Put(s, KQVector3(19.0f, 10.0f, 0.0f));
    // The target is 0.1 from the edge at x = 20. The limit of 19.651 allows a millimetre of
    // rounding on the 0.35 radius.
    EXPECT_TRUE(Move(s, KQVector3(19.9f, 10.0f, 0.0f), &at));
    EXPECT_LT(at.x, 20.0f - 0.349f);
}

// The target is 0.5 from the other soldier, under the 0.705 that two soldiers keep. Pushing the
// mover away along x would need 19.705, past the 19.65 where the wall holds it. With no room
// between the two, the whole move is given up, even though the start is itself only 0.583 away.
TEST_F(MeshCollisionTest, ASoldierPushedIntoAWallStaysWhereItWas) {
    Soldier(30, KQVector3(19.0f, 10.3f, 0.0f));
    SimHuman& s = Soldier(31, KQVector3(19.5f, 10.0f, 0.0f));
    KQVector3 at;
    EXPECT_TRUE(Move(s, KQVector3(19.5f, 10.3f, 0.0f), &at));
    EXPECT_NEAR(at.x, 19.5f, 1e-6f);
    EXPECT_NEAR(at.y, 10.0f, 1e-6f);
}

TEST_F(MeshCollisionTest, OnlyFourCollidedControllersAreRecorded) {
    // Pushed back and forth between two pairs of soldiers and a fifth, all of one grid
    // cell: every one is hit.
    const float ahead = 9.9f;
    const float behind = 8.5f;
    // The two rows are 1.4 apart, less than twice 0.705, so a soldier between them always touches
    // one. The target 9.3 is pushed back to 9.195 by id 40, forward to 9.205 by 41, and so on
    // until id 44 leaves it at 9.195. The controllers are met in the order they were added, which
    // is why the first four ids are the ones recorded.
    for (std::uint32_t i = 0; i < 5; ++i) Soldier(40 + i, KQVector3(i % 2 ? behind : ahead, 10.0f, 0.0f));
    SimHuman& s = Soldier(49, KQVector3(9.0f, 10.0f, 0.0f));
    log_.Clear();
    KQVector3 at;
    EXPECT_TRUE(Move(s, KQVector3(9.3f, 10.0f, 0.0f), &at));
    ASSERT_EQ(s.GetNumCollidedControllers(), 4);
    for (std::int32_t i = 0; i < 4; ++i) EXPECT_EQ(s.GetCollidedControllerID(i), 40u + i);
    EXPECT_NE(log_.Text().find(": collided with too many controllers, not all are in list"), std::string::npos);
    // The fifth still corrected the move.
    EXPECT_NEAR(at.x, ahead - 0.705f, 1e-3f);
}

TEST_F(MeshCollisionTest, OutsideTheGridNoSoldierIsMet) {
    SimHuman& s = Soldier(50, KQVector3(5.0f, 10.0f, 0.0f));
    grid_.mControllers.clear();
    // Set answers the grid that was installed before. It is kept here and put back at the end,
    // because nowhere is a local that dies with the test body.
    ISoldierCollisionGrid* listed = ISoldierCollisionGrid::Set(nullptr);
    struct Nowhere : human_test::ListGrid {
        bool GetCell(const KQVector3&, std::uint32_t&, std::uint32_t&) const override { return false; }
    } nowhere;
    ISoldierCollisionGrid::Set(&nowhere);
    log_.Clear();
    EXPECT_FALSE(Move(s, KQVector3(5.2f, 10.0f, 0.0f)));
    EXPECT_NE(log_.Text().find("HumanDynamicCollision. HEY! Guy is outside of world!"), std::string::npos);
    ISoldierCollisionGrid::Set(listed);
}

TEST_F(MeshCollisionTest, AStillSoldierIsNotPlacedAgain) {
    SimHuman& s = Soldier(51, KQVector3(5.0f, 10.0f, 0.0f));
    ground_.mGround = [](float, float) { return 0.3f; };
    KQVector3 at;
    // The target equals the present location, so the height stays 0 although the ground is now at
    // 0.3. The move of 0.1 m that follows lifts the soldier onto it and takes over the surface.
    EXPECT_FALSE(Move(s, KQVector3(5.0f, 10.0f, 0.0f), &at));
    EXPECT_FLOAT_EQ(at.z, 0.0f);
    EXPECT_FALSE(Move(s, KQVector3(5.1f, 10.0f, 0.0f), &at));
    EXPECT_FLOAT_EQ(at.z, 0.3f);
    EXPECT_EQ(s.GetSurfaceProp(), 6);
    // No ground under the soldier: it stays where it was.
    ground_.mGround = [](float, float) { return NAN; };
    // Without ground the whole move is dropped, not just its height: x returns to 5.1. The result
    // is still false, so a caller learns of the refusal only from the location.
    EXPECT_FALSE(Move(s, KQVector3(5.4f, 10.0f, 0.3f), &at));
    EXPECT_FLOAT_EQ(at.x, 5.1f);
}

TEST_F(MeshCollisionTest, LedgesAreFallenFromAndStepsTakenAtOnce) {
    // A drop of 0.5 is a step down.
    ground_.mGround = [](float x, float) { return x < 5.0f ? 0.5f : 0.0f; };
    SimHuman& s = Soldier(60, KQVector3(4.8f, 10.0f, 0.5f));
    KQVector3 at;
    Move(s, KQVector3(5.2f, 10.0f, 0.5f), &at);
    EXPECT_FLOAT_EQ(at.z, 0.0f);
    EXPECT_FALSE(s.GetCurrentState().IsFalling());

    // From 2 m the soldier comes down by frame time x fall speed, then lands.
    ground_.mGround = [](float x, float) { return x < 5.0f ? 2.0f : 0.0f; };
    Put(s, KQVector3(4.8f, 10.0f, 2.0f));
    Move(s, KQVector3(5.2f, 10.0f, 2.0f), &at);
    EXPECT_TRUE(s.GetCurrentState().IsFalling());
    // The frame time is the 0.1 s of the Tick in SetUp. At a fall speed of 0.98 the first frame
    // ends at 2.0 - 0.098 = 1.902.
    EXPECT_NEAR(at.z, 2.0f - 0.1f * 0.98f, 1e-5f);
    int frames = 1;
    // The cap makes a soldier who never lands fail the test instead of hanging it.
    while (s.GetCurrentState().IsFalling() && frames < 100) {
        Tick();
        const float before = at.z;
        // The target is the soldier's own position, yet the height must drop: a falling soldier is
        // placed even when it stands still in plan. Passing at as both target and answer works
        // because Move writes the answer last.
        Move(s, at, &at);
        EXPECT_LT(at.z, before);
        ++frames;
    }
    EXPECT_LT(frames, 100);
    EXPECT_GT(frames, 3);
    EXPECT_FLOAT_EQ(at.z, 0.0f);
    EXPECT_FLOAT_EQ(s.GetFallSpeed(), 0.0f);
}

class OffMeshTest : public CollisionTest {};

TEST_F(OffMeshTest, AFallFromThreeMetresLandsHardAndEndsFallsOffTheMesh) {
    PlayThreeSystems(0, true);
    ground_.mGround = [](float x, float) { return x < 10.0f ? 3.0f : (x < 20.0f ? 0.0f : -3.0f); };
    SimHuman& s = Soldier(70, KQVector3(9.8f, 5.0f, 3.0f));
    KQVector3 at;
    EXPECT_FALSE(Move(s, KQVector3(10.2f, 5.0f, 3.0f), &at));
    EXPECT_TRUE(s.GetCurrentState().IsFalling());
    EXPECT_FLOAT_EQ(s.GetFallStartHeight(), 3.0f);
    // Off the mesh the stage only marks the fall and leaves the height alone. The heights 1.0 and
    // -1.0 in the next two moves are given by the test.
    EXPECT_FLOAT_EQ(at.z, 3.0f);
    // The movement update's gravity takes it down; the stage keeps it above the ground.
    Move(s, KQVector3(10.2f, 5.0f, 1.0f), &at);
    EXPECT_TRUE(s.GetCurrentState().IsFalling());
    // The target lies below the ground at 0, so the height is held at 0 and the fall ends there, 3
    // m under its start height.
    Move(s, KQVector3(10.2f, 5.0f, -1.0f), &at);
    EXPECT_FLOAT_EQ(at.z, 0.0f);
    EXPECT_FALSE(s.GetCurrentState().IsFalling());
    EXPECT_TRUE(s.IsHardLanding());
    EXPECT_EQ(s.GetLandingImpactCount(), 1u);
    // After a hard landing a ledge puts the soldier on the lower ground at once.
    Put(s, KQVector3(19.8f, 5.0f, 0.0f));
    Move(s, KQVector3(20.2f, 5.0f, 0.0f), &at);
    EXPECT_FALSE(s.GetCurrentState().IsFalling());
    EXPECT_FLOAT_EQ(at.z, -3.0f);
}

TEST_F(OffMeshTest, APlacedSoldierIsPutOnTheLowerGround) {
    ground_.mGround = [](float x, float) { return x < 10.0f ? 3.0f : 0.0f; };
    SimHuman& s = Soldier(71, KQVector3(9.8f, 5.0f, 3.0f));
    // This is the same 3 m ledge that starts a fall in the test above. With the placed flag set
    // there is no fall and no landing impact.
    s.SetPlaced(true);
    KQVector3 at;
    Move(s, KQVector3(10.2f, 5.0f, 3.0f), &at);
    EXPECT_FALSE(s.GetCurrentState().IsFalling());
    EXPECT_FLOAT_EQ(at.z, 0.0f);
    EXPECT_EQ(s.GetLandingImpactCount(), 0u);
}

struct StepUpCase {
    const char* name;
    std::uint32_t stance;
    float rise;
    bool moves;
};

// The limits are inclusive: upright, a rise of 0.6 is taken and 0.61 is not. Prone, 0.55 up is
// taken and 0.56 down refused, while an upright soldier goes 1.7 down at once without falling. A
// refused step leaves the soldier at its start in plan and height.
TEST_F(OffMeshTest, StepsUpAreLimited) {
    const StepUpCase cases[] = {
        {"0.6 up", SimHuman::kUprightStanceType, 0.6f, true},
        {"0.61 up", SimHuman::kUprightStanceType, 0.61f, false},
        {"prone 0.55 up", SimHuman::kProneStanceType, 0.55f, true},
        {"prone 0.56 down", SimHuman::kProneStanceType, -0.56f, false},
        {"upright 1.7 down", SimHuman::kUprightStanceType, -1.7f, true},
    };
    std::uint32_t id = 80;
    for (const StepUpCase& c : cases) {
        SCOPED_TRACE(c.name);
        const float rise = c.rise;
        // The rise is captured by value because the function stays in ground_ after this pass of
        // the loop has ended.
        ground_.mGround = [rise](float x, float) { return x < 10.0f ? 0.0f : rise; };
        SimHuman& s = Soldier(id++, KQVector3(9.8f, 5.0f, 0.0f));
        s.SetStance(c.stance);
        KQVector3 at;
        EXPECT_FALSE(Move(s, KQVector3(10.2f, 5.0f, 0.0f), &at));
        EXPECT_FLOAT_EQ(at.x, c.moves ? 10.2f : 9.8f);
        EXPECT_FLOAT_EQ(at.z, c.moves ? rise : 0.0f);
        EXPECT_FALSE(s.GetCurrentState().IsFalling());
    }
}

}  // namespace

namespace {

// Commands drive the soldier as the update will: the turn, then a frame's walk along the
// facing, corrected by the stage; against the east wall it slides north.
// Each movement update keeps where the body stood before it moved, and the place before.
TEST_F(MeshCollisionTest, EachMovementUpdateRecordsTheLastTwoPositions) {
    SimHuman& s = Soldier(91, KQVector3(10.0f, 10.0f, 0.0f));
    Tick();
    s.UpdateMovement();
    EXPECT_EQ(s.GetLastPosition(), KQVector3(10.0f, 10.0f, 0.0f));
    // The soldier is moved by hand between the updates. The second update then records 12.0 as the
    // last position and shifts 10.0 to the previous one.
    Put(s, KQVector3(12.0f, 10.0f, 0.0f));
    Tick();
    s.UpdateMovement();
    EXPECT_EQ(s.GetPreviousPosition(), KQVector3(10.0f, 10.0f, 0.0f));
    EXPECT_EQ(s.GetLastPosition(), KQVector3(12.0f, 10.0f, 0.0f));
}

TEST_F(MeshCollisionTest, ACommandedSoldierTurnsAndSlidesAlongAWall) {
    SimHuman& s = Soldier(90, KQVector3(18.0f, 10.0f, 0.0f));
    KQGameMessage* turn = KQGameMessage::Create(kMsgID_AnalogTurn);
    turn->AddPayloadULong(s.GetGameObjectID());
    turn->AddPayload(0.7853982f);
    turn->AddPayload(0.0f);
    s.HandleMessage(turn);
    turn->Release();
    // The message only stores the turn amounts. The test applies them and copies the look angle to
    // the facing itself, because UpdateMovement is not run here.
    s.Turn(s.GetAnalogTurn(0), s.GetAnalogTurn(1));
    s.GetCurrentState().SetFacingAngle(s.GetLookHorizAngle());
    s.GetCurrentState().UpdateFacingFromAngle();
    KQVector3 at = s.GetLocation();
    for (int frame = 0; frame < 20; ++frame) {
        Tick();
        Move(s, at + s.GetFacingDirection() * 0.2f, &at);
    }
    // Twenty frames of 0.2 m at 45 degrees give about 2.83 m on each axis. Unhindered, x would
    // reach 20.83, but the wall holds it near 19.65. y must gain more than 2 m, which shows that
    // the part of each move along the wall is kept.
    EXPECT_NEAR(at.x, 20.0f - 0.35f, 0.02f);
    EXPECT_GT(at.y, 10.0f + 2.0f);
    EXPECT_FLOAT_EQ(at.z, 0.0f);
}

}  // namespace
