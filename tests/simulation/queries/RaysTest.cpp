// The room lookups and ray queries: rooms at a point and by reference, the sun block, the
// line of fire and sight, rays between points, the ground height and the tracers.
#include <gtest/gtest.h>

#include <sstream>

#include "simulation/CombatFixture.h"
#include "simulation/console/SimConsoleFlags.h"
#include "render/KQColor.h"
#include "simulation/queries/ISimTracers.h"

namespace simulation_test {
namespace {

// Takes the place of the global tracer drawer for the life of the fixture and keeps each line
// instead of drawing it. The last argument of AddTracer is not recorded.
class Tracers : public ISimTracers {
public:
    Tracers() : mPrevious(ISimTracers::Set(this)) {}
    ~Tracers() override { ISimTracers::Set(mPrevious); }
    void AddTracer(const KQVector3& start, const KQVector3& end, const KQColor& colour, float width, float) override {
        mLines.push_back({start, end, colour, width});
    }
    struct Line {
        KQVector3 mStart, mEnd;
        KQColor mColour;
        float mWidth;
    };
    std::vector<Line> mLines;

private:
    ISimTracers* mPrevious;
};

// Rays here meet no real geometry: the scene answers each one from a scripted function and logs it
// in mRays, so a test can check the result, the mask and whether a ray was cast at all. A null
// function means that nothing is hit.
class RaysTest : public CombatTest {
protected:
    // Every ray meets something `at` metres along it.
    void HitAt(float at, VokSimController* object = nullptr) {
        // Both values are captured by copy, because the function is called long after HitAt has
        // returned. Each call of HitAt replaces the previous answer.
        scene_->mAnswer = [at, object](const ScriptedScene::Ray& ray, SimCastRayResult& out) {
            // A ray too short to reach the distance misses: with 150 set, a ray of 100 m finds
            // nothing.
            if (at > ray.mLength) return false;
            out.mDistance = at;
            out.mPoint = ray.mFrom + ray.mDirection * at;
            out.mController = object;
            return true;
        };
    }
    Tracers tracers_;
};

// Outside every room the three lookups answer 0xFFFF, null and 0. Inside, the id is the room's own
// 7, while the number 12 is read from the digits that start the name "12a".
TEST_F(RaysTest, RoomsAtAPointAndByReference) {
    auto* twelve = new KQSimRoom(7, KQString("12a"), nullptr);
    scene_->AddRoom(twelve);
    scene_->EnterRoomName(KQString("12a"), twelve);
    scene_->mRoomAt = [twelve](const KQVector3& p) { return p.x > 0.0f ? twelve : nullptr; };
    EXPECT_EQ(sim_->GetRoomIDAt(KQVector3(-1.0f, 0.0f, 0.0f)), 0xFFFF);
    EXPECT_EQ(sim_->GetRoomNameAt(KQVector3(-1.0f, 0.0f, 0.0f)), nullptr);
    EXPECT_EQ(sim_->GetRoomNumberAt(KQVector3(-1.0f, 0.0f, 0.0f)), 0);
    EXPECT_EQ(sim_->GetRoomIDAt(KQVector3(1.0f, 0.0f, 0.0f)), 7);
    EXPECT_EQ(sim_->GetRoomNumberAt(KQVector3(1.0f, 0.0f, 0.0f)), 12);
    ASSERT_NE(sim_->GetRoomName(1), nullptr);
    EXPECT_EQ(*sim_->GetRoomName(1), KQString("12"));
    EXPECT_EQ(sim_->GetRoomName(99), nullptr);

    std::stringstream stream;
    VokSimulationMgr::WriteRoomReference(stream, twelve);
    // A room reference is stored as the room's name, so writing a bare string imitates a reference
    // to a room this map does not have. The reads below must follow the order of the writes.
    KQString::WriteBinary(stream, KQString("cellar"));
    EXPECT_EQ(VokSimulationMgr::ReadRoomReference(stream), twelve);
    EXPECT_EQ(VokSimulationMgr::ReadRoomReference(stream), nullptr) << "a room the map lacks is skipped";
    EXPECT_EQ(VokSimulationMgr::ReadRoomReference(stream), nullptr) << "and so is a stream at its end";
}

TEST_F(RaysTest, TheSunBlockIsOffUnlessTheVariableIsOn) {
    HitAt(5.0f);
    // The switch is a global, so the test sets both values itself. Off, the answer is 0 and no ray
    // is cast, although the scene would report a hit.
    gUseSunBlock = false;
    EXPECT_FLOAT_EQ(sim_->GetSunBlockage(KQVector3(0.0f, 0.0f, 0.0f), KQVector3(0.0f, 0.0f, 1.0f)), 0.0f);
    EXPECT_TRUE(scene_->mRays.empty());
    gUseSunBlock = true;
    // Any hit counts as full blockage: the obstacle 5 m away gives 1, and a miss further down
    // gives 0.
    EXPECT_FLOAT_EQ(sim_->GetSunBlockage(KQVector3(0.0f, 0.0f, 0.0f), KQVector3(0.0f, 0.0f, 1.0f)), 1.0f);
    ASSERT_EQ(scene_->mRays.size(), 1u);
    EXPECT_EQ(scene_->mRays[0].mMask, 0x25F80u);
    scene_->mAnswer = nullptr;
    EXPECT_FLOAT_EQ(sim_->GetSunBlockage(KQVector3(0.0f, 0.0f, 0.0f), KQVector3(0.0f, 0.0f, 1.0f)), 0.0f);
}

TEST_F(RaysTest, TheLineOfFireAndOfSight) {
    CombatController* shooter = Make(1, 30, KQVector3(0.0f, 0.0f, 0.0f));
    // Starts as true so that the false expected after the first call proves that the call writes
    // it even when nothing is hit.
    bool sameTeam = true;
    float distance = 0.0f;
    KQVector3 point;
    VokSimulationMgr::LineOfFireHit details;
    // Nothing ahead: no object, -1.0 and a point 500 m along the facing.
    EXPECT_EQ(sim_->TestLineOfFire(shooter, sameTeam, distance, point, details), nullptr);
    EXPECT_FLOAT_EQ(distance, -1.0f);
    EXPECT_NEAR((point - shooter->GetViewPosition()).Length(), 500.0f, 1e-2f);
    EXPECT_EQ(scene_->mRays.back().mMask, 0x84u);
    EXPECT_FALSE(sameTeam);

    CombatController* friendOf = Make(2, 30, KQVector3(5.0f, 0.0f, 0.0f));
    HitAt(5.0f, friendOf);
    EXPECT_EQ(sim_->TestLineOfFire(shooter, sameTeam, distance, point, details), friendOf);
    EXPECT_TRUE(sameTeam);
    EXPECT_FLOAT_EQ(distance, 5.0f);
    // Beyond the spotting range the object is withheld, but the distance is still the measured
    // 150. Callers must go by the returned pointer, since a distance other than -1 does not mean a
    // target.
    HitAt(150.0f, friendOf);
    EXPECT_EQ(sim_->TestLineOfFire(shooter, sameTeam, distance, point, details), nullptr) << "past the spotting range";
    EXPECT_FLOAT_EQ(distance, 150.0f);

    EXPECT_TRUE(sim_->TestLineOfSight(shooter, point, distance));
    EXPECT_EQ(scene_->mRays.back().mMask, 0x25F8Du);
}

TEST_F(RaysTest, RaysBetweenPointsAndTheGround) {
    HitAt(2.0f);
    KQVector3 point, normal;
    float distance = 0.0f;
    std::uint16_t room = 0;
    // Start and end are the same, so there is no direction to cast along and the call returns
    // false at once. The room is written before that: it started as 0 and comes back as 12.
    EXPECT_FALSE(sim_->CastRayToObject(room_, 0xFFFFFFFFu, KQVector3(1.0f, 1.0f, 1.0f), KQVector3(1.0f, 1.0f, 1.0f),
                                       point, normal, distance, room));
    EXPECT_TRUE(scene_->mRays.empty()) << "equal points: no cast";
    EXPECT_EQ(room, 12) << "the given room's id stays";
    // The ray is 4 m long and the scripted hit lies 2 m along it, which puts the point at x 2.
    EXPECT_TRUE(VokSimulationMgr::CastRayBetween(KQVector3(0.0f, 0.0f, 0.0f), KQVector3(4.0f, 0.0f, 0.0f), point, normal,
                                                 distance));
    EXPECT_FLOAT_EQ(point.x, 2.0f);
    EXPECT_EQ(scene_->mRays.back().mMask, 0u);

    float height = 0.0f;
    // The scripted hit would give a height, but no room is found at the point, so the call fails.
    EXPECT_FALSE(sim_->FindHeightAt(KQVector3(0.0f, 0.0f, 5.0f), height)) << "ground outside every room";
    scene_->mRoomAt = [this](const KQVector3&) { return room_; };
    ASSERT_TRUE(sim_->FindHeightAt(KQVector3(0.0f, 0.0f, 5.0f), height));
    // The ray goes down from z 5 and hits after 2 m, leaving the ground at 3.
    EXPECT_FLOAT_EQ(height, 3.0f);
}

TEST_F(RaysTest, ATracerEndsAtItsFirstHitButNotWithinAMetre) {
    const KQVector3 muzzle(0.0f, 0.0f, 1.0f), along(1.0f, 0.0f, 0.0f);
    // A hit half a metre from the muzzle draws nothing at all, not even a short line.
    HitAt(0.5f);
    sim_->ShowTracer(muzzle, along, nullptr);
    EXPECT_TRUE(tracers_.mLines.empty());
    HitAt(20.0f);
    sim_->ShowTracer(muzzle, along, nullptr);
    ASSERT_EQ(tracers_.mLines.size(), 1u);
    EXPECT_FLOAT_EQ(tracers_.mLines[0].mEnd.x, 20.0f);
    EXPECT_FLOAT_EQ(tracers_.mLines[0].mWidth, 1.0f);
    EXPECT_EQ(scene_->mRays.back().mMask, 1u);
    scene_->mAnswer = nullptr;
    sim_->ShowTracer(muzzle, along, nullptr);
    ASSERT_EQ(tracers_.mLines.size(), 2u);
    EXPECT_FLOAT_EQ(tracers_.mLines[1].mEnd.x, 100.0f) << "a miss draws 100 m";
}

// One teammate at a time before a soldier aiming at (10, 0, 0), with a radius of 0.5 m.
TEST_F(RaysTest, ATeammateInTheLineOfFire) {
    CombatController* soldier = Make(1, 26, KQVector3(0.0f, 0.0f, 0.0f));
    const KQVector3 target(10.0f, 0.0f, 0.0f);
    // The two queries use different rules, so each case states both answers.
    // FindTeammateInLineOfFire goes by the distance to the side: 0.3 m is within the radius of
    // 0.5, 2 m is not. IsLineOfFireClear goes by angle and nearness: the man at (0.5, 0.6) is far
    // off the line, but his squared distance, 0.25 + 0.36 = 0.61, is under the limit of 1.
    const struct {
        KQVector3 at;
        std::int32_t team;
        bool inLine;
        bool clear;  // with an angle limit of 0.1 and a near limit of 1 (squared)
    } cases[] = {
        {KQVector3(5.0f, 0.3f, 0.0f), 1, true, false},
        {KQVector3(5.0f, 2.0f, 0.0f), 1, false, true},
        {KQVector3(-3.0f, 0.0f, 0.0f), 1, false, true},   // behind
        {KQVector3(15.0f, 0.0f, 0.0f), 1, false, true},   // past the target
        {KQVector3(1.0f, 0.05f, 0.0f), 1, true, false},   // close: the body radius less 0.2 m
        {KQVector3(1.5f, 0.3f, 0.0f), 1, false, true},    // close, outside that radius
        {KQVector3(0.5f, 0.6f, 0.0f), 1, false, false},   // within the near limit
        {KQVector3(5.0f, 0.0f, 0.0f), 2, false, true},    // another team
    };
    // Starts well above the soldier's own id 1, and each case takes a new id because the earlier
    // men stay in the world.
    std::uint32_t id = 10;
    for (const auto& c : cases) {
        CombatController* other = Make(id++, 26, c.at, 0, c.team);
        EXPECT_EQ(sim_->FindTeammateInLineOfFire(soldier, target, 0.5f) == other, c.inLine) << c.at.x << " " << c.at.y;
        EXPECT_EQ(sim_->IsLineOfFireClear(soldier, target, 0.1f, 1.0f), c.clear) << c.at.x << " " << c.at.y;
        // The dead are passed over by both queries. Left alive, the first man at (5, 0.3) would go
        // on blocking the line in the later cases that expect it clear.
        other->mDead = true;
    }
}

}  // namespace
}  // namespace simulation_test
