// Locations and zones: the containment test of each kind, the fallback radius, and the polls of the
// proximity and exit-zone triggers over soldiers of the rules manager's force.
#include <bit>

#include "script/ScriptWorld.h"

namespace script_test {
namespace {

// Checks where a point counts as inside a location, and when the triggers built on that test fire.
// The first tests use locations by themselves; the later ones move soldiers about a small world
// with two zones, poll, and read the values the blocks recorded. Poll calls the proximity and
// exit-zone checks directly, so only the test that uses Step depends on the clock. Variables must
// be bound to a unit or object before a poll can find it.
constexpr std::uint32_t kProximityActor = 4;
constexpr std::uint32_t kProximityTeam = 5;
constexpr std::uint32_t kExitZoneTeamMember = 48;
constexpr std::uint32_t kExitZoneEntireTeam = 51;
constexpr std::int32_t kBlockRepeatOn = 13;

// Script parameters are 32-bit integers, so a float travels as its bit pattern: 10.0f becomes
// 0x41200000, not 10.
std::int32_t Bits(float value) { return std::bit_cast<std::int32_t>(value); }

KQVector3 V(float x, float y, float z = 0.0f) { return KQVector3(x, y, z); }

ScriptLocation Box(const KQVector3& a, const KQVector3& b) {
    ScriptLocation location;
    location.SetBox(a, b, 0);
    return location;
}
// A level of -1 gives a true sphere, while the level 5 used below makes a circle zone that ignores
// height.
ScriptLocation Sphere(float radius, std::int32_t level) {
    ScriptLocation location;
    location.SetSphere(V(0, 0), radius, level);
    return location;
}
// A square with a notch in its middle: a point at (5, 5) looks along the notch's top edge.
ScriptLocation Notched() {
    KQArray<KQVector3> points;
    // The notch is cut into the lower edge, x from 10 to 15 and y from 0 to 5. The line y = 5 runs
    // along its top and touches both of its corners, so a crossing count must not be thrown off
    // there.
    for (const KQVector3& p : {V(0, 0), V(10, 0), V(10, 5), V(15, 5), V(15, 0), V(20, 0), V(20, 10), V(0, 10)}) points.Add(p);
    ScriptLocation location;
    location.SetPolygon(points, -1);
    return location;
}

TEST(ScriptLocation, ContainsByKind) {
    struct Case {
        const char* what;
        ScriptLocation location;
        KQVector3 point;
        bool inside;
    };
    // A box includes its edge and ignores height, while a sphere excludes its boundary: distance 5
    // is not below radius 5. The point (3, 0, 3.9) is inside because 9 + 15.21 = 24.21 is less
    // than 25.
    const Case cases[] = {
        {"a box's edge", Box(V(10, 8), V(16, 14)), V(16, 11, 50), true},
        {"past a box's edge", Box(V(10, 8), V(16, 14)), V(16.01f, 11), false},
        {"a sphere's boundary", Sphere(5, -1), V(5, 0), false},
        {"inside a sphere", Sphere(5, -1), V(3, 0, 3.9f), true},
        {"a circle zone's level ignores height", Sphere(5, 5), V(4, 0, 100), true},
        {"an object's sphere does not", Sphere(5, -1), V(4, 0, 100), false},
        {"a polygon's inside, along an edge", Notched(), V(5, 5), true},
        {"a polygon's notch", Notched(), V(12.5f, 2.5f), false},
        {"beyond a polygon", Notched(), V(25, 5), false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.location.Contains(c.point), c.inside) << c.what;
}

TEST(ScriptLocation, CentresAndTheFallbackRadius) {
    EXPECT_EQ(Box(V(10, 8), V(16, 14)).GetCenter().x, 13.0f);
    // The centre is the mean of the corners, not of the area: the eight y values add up to 30, and
    // 30 / 8 = 3.75.
    EXPECT_EQ(Notched().GetCenter().y, 3.75f);
    ScriptLocation empty;
    empty.SetPolygon(KQArray<KQVector3>(), -1);
    // An empty polygon has no corners to average, so asking for its centre asserts and answers
    // zero. The recorder must exist before that call to catch the assert.
    tavrin::test::AssertRecorder asserts;
    EXPECT_EQ(empty.GetCenter().x, 0.0f);
    EXPECT_TRUE(asserts.Fired("false"));
    ScriptLocation point = Sphere(0.0f, -1);
    // The fallback fills in only a missing radius: 0 becomes 10, while the 2 below stays.
    point.ApplyFallbackRadius(10.0f);
    EXPECT_EQ(point.GetRadius(), 10.0f);
    ScriptLocation sized = Sphere(2.0f, -1);
    sized.ApplyFallbackRadius(10.0f);
    EXPECT_EQ(sized.GetRadius(), 2.0f);
}

class PollTest : public ScriptWorldTest {
protected:
    void SetUp() override {
        ScriptWorldTest::SetUp();
        AddZone(10, 0, V(10, 8), V(16, 14));   // the pumphouse, a box
        AddZone(11, 1, V(0, 0), V(3, 4), 2);   // a circle of radius 5
        scripts_->SetAutoEndOnNoPlayers(false);
    }
    // Polls once and runs what was queued.
    void Poll() {
        // These calls skip the once-a-second wait that Step applies, so each Poll tests the
        // positions as they are now.
        scripts_->PollProximityTriggers();
        scripts_->PollExitZoneTriggers();
        scripts_->ExecutePendingBlocks();
    }
    // The block records its value and then keeps itself armed, so it records again at each poll
    // where its condition holds.
    std::vector<Op> Kept(std::int32_t value) { return {Push(value), Respond(kRespRecord), Respond(kBlockRepeatOn)}; }
};

TEST_F(PollTest, AProximityToAnActorTakesTheFallbackRadiusIn3D) {
    Soldier& walker = AddSoldier(101, 0, 0, 0, V(30, 0));
    AddSoldier(102, 1, 0, 0, V(0, 0));
    // The second actor is a point without a radius of its own, so the third parameter, 10, becomes
    // the radius around it.
    Arm(ScriptBytes().Block(-1, kProximityActor, {1, 2, Bits(10.0f)}, Kept(1)));
    scripts_->BindObject(1, 101);
    scripts_->BindObject(2, 102);
    struct Step {
        KQVector3 at;
        bool fires;
    };
    // Distance 10 is not inside but 9.99 is. At (8, 0, 7) the flat distance is only 8, yet 64 + 49
    // = 113 exceeds 100, so height counts.
    for (const Step s : {Step{V(10, 0), false}, Step{V(9.99f, 0), true}, Step{V(8, 0, 7), false}, Step{V(0, 0, 9.9f), true}}) {
        walker.SetPosition(s.at);
        Recorded().clear();
        Poll();
        EXPECT_EQ(Recorded().size(), s.fires ? 1u : 0u) << s.at.x << " " << s.at.z;
    }
}

TEST_F(PollTest, ATeamInsideAZoneFiresAndAnUnboundTeamLogsAtEveryPoll) {
    AddSoldier(101, 0, 0, 0, V(0, 0));
    Soldier& second = AddSoldier(102, 0, 0, 0, V(0, 0));
    Arm(ScriptBytes()
            .Block(-1, kProximityTeam, {20, 10, 0}, Kept(1))
            .Block(-1, kProximityTeam, {99, 10, 0}, Kept(2))
            .Block(-1, kProximityActor, {98, 10, 0}, Kept(3)));
    scripts_->BindUnit(20, UnitID(0, 0, 0));
    Poll();
    EXPECT_TRUE(Recorded().empty());
    // The first soldier stays outside the box, so one member inside is enough for the team.
    second.SetPosition(V(13, 11));
    Poll();
    EXPECT_EQ(Recorded(), std::vector<std::int32_t>{1});
    const std::string line = "Script Error: Team 99 not found for ProximityTeam trigger.\n";
    const std::string text = log_.Text();
    // The first and last places where the line is found differ only if it was logged at least
    // twice, here by the two polls.
    EXPECT_NE(text.find(line), text.rfind(line)) << "once a poll: " << text;
    EXPECT_EQ(text.find("ProximityActor"), std::string::npos) << "an unbound actor is silent";
}

TEST_F(PollTest, TheExitZoneMemberTriggersSkipTheDeadAndTheEntireTeamWaitsForAll) {
    Soldier& a = AddSoldier(101, 0, 0, 0, V(13, 11));
    Soldier& b = AddSoldier(102, 0, 0, 0, V(13, 11));
    Arm(ScriptBytes().Block(-1, kExitZoneTeamMember, {20, 10}, Kept(1)).Block(-1, kExitZoneEntireTeam, {20, 10}, Kept(2)));
    scripts_->BindUnit(20, UnitID(0, 0, 0));
    Poll();
    EXPECT_TRUE(Recorded().empty());
    // The first soldier is outside but dead, so the member trigger skips him; the second is still
    // inside and holds back the whole-team trigger.
    a.SetPosition(V(40, 40));
    Kill(a);
    Poll();
    EXPECT_TRUE(Recorded().empty()) << "a dead member is neither in nor out";
    b.SetPosition(V(40, 40));
    Poll();
    EXPECT_EQ(Recorded(), (std::vector<std::int32_t>{1, 2}));
    Recorded().clear();
    Kill(b);
    Poll();
    // With everyone dead the member trigger has nobody left to report, but the whole-team trigger
    // still fires.
    EXPECT_EQ(Recorded(), std::vector<std::int32_t>{2}) << "none left inside";
}

TEST_F(PollTest, TheFirstPollWaitsForTheClockToPassOneSecond) {
    AddSoldier(101, 0, 0, 0, V(13, 11));
    Arm(ScriptBytes().Block(-1, kProximityTeam, {20, 10, 0}, Kept(1)));
    scripts_->BindUnit(20, UnitID(0, 0, 0));
    scripts_->Step(0.5f);
    // Two halves add up to exactly 1.0 in binary floating point, so this does test the boundary:
    // the clock must be past one second, not at it.
    scripts_->Step(0.5f);
    EXPECT_TRUE(Recorded().empty()) << "at 1.0 s exactly";
    scripts_->Step(0.01f);
    EXPECT_EQ(Recorded().size(), 1u);
    // The last poll was at 1.01 s and the clock now reads 1.51 s. The block is still armed and the
    // soldier still inside, so an early poll would show as a second value.
    scripts_->Step(0.5f);
    EXPECT_EQ(Recorded().size(), 1u) << "then a second later";
}

TEST_F(PollTest, LocationsResolveObjectsThenZonesThroughTheirVariables) {
    AddSoldier(101, 0, 0, 0, V(7, 7, 1));
    scripts_->BindObject(1, 101);
    // Variable 30 leads to zone 11, whose radius 5 is the distance from (0, 0) to (3, 4). Zone 10
    // is asked for further down by its own id, without a variable.
    scripts_->BindZone(30, 11);
    ScriptLocation location;
    ASSERT_TRUE(scripts_->GetLocation(1, location));
    EXPECT_EQ(location.GetCenter().z, 1.0f);
    ASSERT_TRUE(scripts_->GetLocation(30, location));
    EXPECT_EQ(location.GetRadius(), 5.0f);
    EXPECT_EQ(location.GetLevel(), 2);
    EXPECT_TRUE(scripts_->GetZoneLocation(10, location));
    EXPECT_EQ(location.GetKind(), ScriptLocation::kBox);
    EXPECT_FALSE(scripts_->GetLocation(77, location));
    // The object is removed while variable 1 stays bound to its id; the lookup must then fail, not
    // answer with the old position.
    objects_.Objects().erase(101);
    EXPECT_FALSE(scripts_->GetLocation(1, location)) << "a bound object that is gone";
}

TEST_F(PollTest, PositionTriggersTestThePointAgainstTheirLocation) {
    constexpr std::uint32_t kDemoChargePlaced = 15;
    constexpr std::uint32_t kAILazeBegun = 65;
    AddSoldier(101, 0, 0, 0, V(0, 0));
    Arm(ScriptBytes()
            .Block(-1, kDemoChargePlaced, {1, Bits(3.0f)}, Kept(1))
            .Block(-1, kAILazeBegun, {10}, Kept(2))
            .Block(-1, kAILazeBegun, {55}, Kept(3)));
    scripts_->BindObject(1, 101);
    // The charge has to lie within 3 of the actor: 2.9 fires and 3.1 does not. Both are queued
    // before anything runs, and as the block stays armed, a wrong match would record a second 1.
    scripts_->FireDemoChargePlaced(V(2.9f, 0));
    scripts_->FireDemoChargePlaced(V(3.1f, 0));
    // The point lies in zone 10, which spans x 10 to 16 and y 8 to 14. Location 55 does not
    // resolve, so its block is logged and does not run.
    scripts_->FireAILazeBegun(V(12, 12));
    scripts_->ExecutePendingBlocks();
    EXPECT_EQ(Recorded(), (std::vector<std::int32_t>{1, 2}));
    EXPECT_NE(log_.Text().find("Script Error: Location 55 not found for AILazeBegun trigger.\n"), std::string::npos);
}

}  // namespace
}  // namespace script_test
