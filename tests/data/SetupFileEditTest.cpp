// Editing a mission setup: the id counter and its bands, index lookups that refuse a
// missing id, plan steps by id, plan assignment, cascading removals with the removal
// callback, symmetric waypoint links, helicopter grid connections and stripping a setup.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/text/KQXMLFile.h"
#include "core/text/KQXMLTag.h"
#include "data/mission/SetupFileData.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"

namespace {

// Feeds each child of the Engine root to the setup in document order. It adds to whatever the
// setup already holds, which the waypoint test relies on. A failed ASSERT here returns only from
// this helper, so the calling test carries on with a setup that was not filled.
void ReadSections(SetupFileData& setup, const std::string& xml) {
    KQXMLFile document;
    std::istringstream in(xml);
    ASSERT_TRUE(document.Parse(in));
    const KQXMLTag* root = document.GetRootTag("Engine");
    ASSERT_NE(root, nullptr);
    for (const KQXMLTag* tag = root->GetFirstChild(); tag; tag = tag->GetNext()) setup.ReadEngineSection(*tag);
}

// Two companies: Red (1) with platoon 2, teams 3 and 4 (actors 5, 6 and 7; team 3 holds
// plan 20), vehicle 8 with plan 21; Blue (9) with platoon 10, team 11, actor 12.
const char* const kUnits =
    "<Engine><Units>"
    "<Company VeskId=\"1\" ScriptId=\"101\" Name=\"Red\"><Platoon VeskId=\"2\" ScriptId=\"102\" Name=\"P\">"
    "<Team VeskId=\"3\" ScriptId=\"103\" Name=\"A\" Plan=\"20\"><Actor VeskId=\"5\" ScriptId=\"105\" Name=\"a\"/>"
    "<Actor VeskId=\"6\" ScriptId=\"106\" Name=\"b\"/></Team>"
    "<Team VeskId=\"4\" ScriptId=\"104\" Name=\"B\"><Actor VeskId=\"7\" ScriptId=\"107\" Name=\"c\"/></Team>"
    "</Platoon><Vehicle VeskId=\"8\" ScriptId=\"108\" Name=\"Mule\" Plan=\"21\"/></Company>"
    "<Company VeskId=\"9\" Name=\"Blue\"><Platoon VeskId=\"10\" Name=\"Q\"><Team VeskId=\"11\" Name=\"C\">"
    "<Actor VeskId=\"12\" Name=\"d\"/></Team></Platoon></Company>"
    "</Units><PlanList>"
    "<Plan VeskId=\"20\" ScriptId=\"120\" Name=\"Hold\" Assigned=\"1\"><Wait VeskId=\"30\"/><Patrol VeskId=\"31\"/>"
    "<Restart VeskId=\"32\"/></Plan>"
    "<Plan VeskId=\"21\" Name=\"Drive\" Assigned=\"1\"><Path VeskId=\"33\"/></Plan>"
    "<Plan VeskId=\"22\" Name=\"Spare\"><Wait VeskId=\"34\"/></Plan>"
    "</PlanList></Engine>";

// The callback gets only a kind and a script id, with no context argument, so the calls are
// collected in this global. It outlives a test, so a test that compares it has to clear it first.
std::vector<std::pair<std::string, std::int32_t>> gRemoved;
void RecordRemoval(const char* kind, std::int32_t scriptId) { gRemoved.emplace_back(kind, scriptId); }

std::vector<std::int32_t> Ids(const KQArray<std::int32_t>& ids) { return {ids.begin(), ids.end()}; }

// Reads only the first mValidLinks slots, since the array has a fixed capacity and the slots past
// that count are not links.
std::vector<std::int32_t> Links(const SetupFileWaypointEntry& waypoint) {
    std::vector<std::int32_t> links;
    for (std::int32_t i = 0; i < waypoint.mValidLinks; ++i) links.push_back(waypoint.mLinks[i].mVeskId);
    return links;
}

// Builds a loose waypoint that knows only its own side of each link. The opposite side comes into
// being when AddWaypoint puts it into a setup.
SetupFileWaypointEntry Waypoint(std::int32_t id, std::initializer_list<std::int32_t> links = {}) {
    SetupFileWaypointEntry waypoint;
    waypoint.mVeskId = id;
    for (std::int32_t link : links) waypoint.AddLink(link);
    return waypoint;
}

}  // namespace

TEST(SetupFileEdit, NextIdRecomputedInItsBand) {
    struct Case {
        std::int32_t start;               // the counter before
        std::vector<std::int32_t> zones;  // editor ids present
        std::int32_t expected;
    };
    // The starting counter picks the lowest band to fall back to, and the ids present push the
    // result up to the highest one plus one. With 57 and zones 3 and 9 the result is 10; with
    // 20001 and no zones there is nothing to pass, so it stays at 20001.
    const Case cases[] = {
        {1, {}, 1},
        {57, {3, 9}, 10},              // lowered to what the content needs
        {20001, {20001, 20010}, 20011},  // the sound file's band
        {20001, {}, 20001},
        {40001, {40003}, 40004},       // the vehicle grid's band
        {1, {20005}, 20006},           // a higher band's id raises the counter past it
    };
    for (const Case& c : cases) {
        SetupFileData setup;
        setup.SetNextVeskId(c.start);
        for (std::int32_t id : c.zones) {
            SetupFileZoneEntry zone;
            zone.mVeskId = id;
            setup.AddZone(zone);
        }
        setup.RecomputeNextVeskId();
        EXPECT_EQ(setup.PeekNextVeskId(), c.expected) << c.start;
    }

    // Plan steps count, and the result is logged.
    SetupFileData setup;
    ReadSections(setup, kUnits);
    {
        // The capture lives in its own block, so it covers this one recomputation and ends before
        // the checks below.
        tavrin::test::ChannelCapture log;
        setup.RecomputeNextVeskId();
        EXPECT_NE(log.Text().find("NextVeskId set to 35\n"), std::string::npos) << log.Text();
    }
    // The highest id in kUnits is the step 34 inside plan 22, so the counter becomes 35. Counting
    // the plans but not their steps would give 23.
    EXPECT_EQ(setup.PeekNextVeskId(), 35);
    setup.Clear();
    EXPECT_EQ(setup.GetNextVeskId(), 1);
}

TEST(SetupFileEdit, LookupsAndAssignmentsRefuseMissingIds) {
    SetupFileData setup;
    ReadSections(setup, kUnits);
    // Indexes follow reading order across all companies: the teams are 3, 4 and 11, so id 4 sits
    // at index 1.
    EXPECT_EQ(setup.FindTeamIndex(4), 1);
    EXPECT_EQ(setup.FindPlanIndex(22), 2);
    // Step numbers count from 1 within their own plan: plan 20 holds 30, 31 and 32, so 32 is step
    // 3. That leaves 0 free to mean that no plan has the step.
    EXPECT_EQ(setup.GetStepNumber(32), 3);
    EXPECT_EQ(setup.GetStepNumber(99), 0);
    // Compares addresses, so the lookup has to hand out the stored plan itself and not a copy.
    EXPECT_EQ(setup.FindPlanOfStep(33), &setup.GetPlan(1));
    ASSERT_NE(setup.FindStep(31), nullptr);
    EXPECT_EQ(setup.FindStep(31)->GetType(), SetupFilePlanEntry::kPatrol);
    EXPECT_EQ(setup.FindStep(99), nullptr);

    tavrin::test::AssertRecorder asserts;
    EXPECT_EQ(setup.FindActorIndex(99), -1);
    EXPECT_EQ(setup.FindRoomIndex(99), -1);
    EXPECT_TRUE(asserts.Fired("false"));
    asserts.Clear();

    // Missing ids touch nothing.
    EXPECT_FALSE(setup.RemoveActor(99, true, true));
    EXPECT_FALSE(setup.RemoveCompany(99, true, true));
    EXPECT_FALSE(setup.RemoveRoom(99));
    EXPECT_EQ(setup.GetNumActors(), 4u);
    EXPECT_EQ(setup.GetNumCompanies(), 2u);
    EXPECT_EQ(setup.AssignPlanToTeam(99, 22), nullptr);
    EXPECT_EQ(setup.AssignPlanToTeam(4, 99), nullptr);
    // Index 1 is team 4 and index 2 is plan 22, the existing halves of the two refused pairs.
    // Neither may be marked when its partner is missing.
    EXPECT_FALSE(setup.GetTeam(1).mPlanValid);
    EXPECT_FALSE(setup.GetPlan(2).mParent);

    // A holder with a plan, or a plan with a holder, is refused.
    asserts.Clear();
    // Each refusal is isolated: plan 22 is free, so only team 3's own plan can block this call,
    // and below team 4 is free, so only plan 20's holder can.
    EXPECT_EQ(setup.AssignPlanToTeam(3, 22), nullptr);
    EXPECT_TRUE(asserts.Fired("!mTeams[teamIndex].mPlanValid"));
    EXPECT_EQ(setup.AssignPlanToTeam(4, 20), nullptr);
    EXPECT_TRUE(asserts.Fired("!mPlans[planIndex].mParent"));
    EXPECT_EQ(setup.GetTeam(1).mPlanValid, false);

    // The pair left untouched by the refusals now succeeds, and both ends record it: the team
    // keeps the plan's id and the plan is marked as held.
    EXPECT_EQ(setup.AssignPlanToTeam(4, 22), &setup.GetPlan(2));
    EXPECT_TRUE(setup.GetTeam(1).mPlanValid);
    EXPECT_EQ(setup.GetTeam(1).mPlanId, 22);
    EXPECT_TRUE(setup.GetPlan(2).mParent);
}

TEST(SetupFileEdit, RemovingACompanyCascades) {
    SetupFileData setup;
    ReadSections(setup, kUnits);
    gRemoved.clear();
    setup.SetRemovalCallback(RecordRemoval);
    ASSERT_TRUE(setup.RemoveCompany(1, true, false));
    EXPECT_EQ(setup.GetNumCompanies(), 1u);
    EXPECT_EQ(setup.GetCompany(0).mVeskId, 9);
    EXPECT_EQ(setup.GetNumPlatoons(), 1u);
    EXPECT_EQ(setup.GetNumTeams(), 1u);
    EXPECT_EQ(setup.GetNumActors(), 1u);
    EXPECT_EQ(setup.GetActor(0).mVeskId, 12);
    EXPECT_EQ(setup.GetNumVehicles(), 0u);
    ASSERT_EQ(setup.GetNumPlans(), 1u);  // the team's and the vehicle's plans went too
    EXPECT_EQ(setup.GetPlan(0).mVeskId, 22);
    EXPECT_EQ(setup.GetPlan(0).GetNumSteps(), 1);
    // Contents are reported before their container: a team's actors, then its plan, then the team.
    // The platoon follows its teams, and the company comes last, after its vehicle. Plan 21 has no
    // ScriptId in the XML, so it is reported with 0.
    const std::vector<std::pair<std::string, std::int32_t>> expected = {
        {"Actor", 105}, {"Actor", 106}, {"Plan", 120}, {"Team", 103}, {"Actor", 107}, {"Team", 104},
        {"Platoon", 102}, {"Plan", 0}, {"Vehicle", 108}, {"Company", 101}};
    EXPECT_EQ(gRemoved, expected);
    setup.SetRemovalCallback(nullptr);
}

TEST(SetupFileEdit, DetachingRemovalsFreeTheirOwners) {
    SetupFileData setup;
    ReadSections(setup, kUnits);
    ASSERT_TRUE(setup.RemoveActor(6, false, true));
    EXPECT_EQ(Ids(setup.GetTeam(0).mActorIds), (std::vector<std::int32_t>{5}));
    ASSERT_TRUE(setup.RemoveTeam(4, false, true));
    EXPECT_EQ(Ids(setup.GetPlatoon(0).mTeamIds), (std::vector<std::int32_t>{3}));
    // Four actors were read and only 6 was removed. Actor 7 outlives team 4, leaving 5, 7 and 12.
    EXPECT_EQ(setup.GetNumActors(), 3u);  // without cascade the team's actor stays
    // Without the cascade, plan 21 stays behind still marked as held although its vehicle is gone.
    // The last check of this test depends on that state.
    ASSERT_TRUE(setup.RemoveVehicle(8, false, true));
    EXPECT_TRUE(setup.GetCompany(0).mVehicleIds.Size() == 0);
    EXPECT_EQ(setup.GetNumPlans(), 3u);
    ASSERT_TRUE(setup.RemovePlatoon(10, false, true));
    EXPECT_TRUE(setup.GetCompany(1).mPlatoonIds.Size() == 0);

    // A held plan frees its holder; removing from the middle keeps the others in order.
    ASSERT_TRUE(setup.RemovePlan(20, false, true));
    EXPECT_FALSE(setup.GetTeam(0).mPlanValid);
    ASSERT_EQ(setup.GetNumPlans(), 2u);
    EXPECT_EQ(setup.GetPlan(0).mVeskId, 21);
    EXPECT_EQ(setup.GetPlan(1).mVeskId, 22);
    // Plan 22 has moved from index 2 to 1, and its step must still be found through it.
    EXPECT_EQ(setup.GetStepNumber(34), 1);

    // A plan marked held that no one holds.
    tavrin::test::AssertRecorder asserts;
    // The search for a holder fails and asserts, yet the plan is still removed and the call
    // returns true.
    ASSERT_TRUE(setup.RemovePlan(21, false, true));  // its vehicle is gone
    EXPECT_TRUE(asserts.Fired("found"));
}

TEST(SetupFileEdit, WaypointLinksStaySymmetric) {
    SetupFileData setup;
    ASSERT_TRUE(setup.AddWaypoint(Waypoint(1)));
    // A link may only name a waypoint already in the setup, so the order of these adds matters.
    // Adding 2 with a link to 1 also appends 2 to the links of 1.
    ASSERT_TRUE(setup.AddWaypoint(Waypoint(2, {1})));
    ASSERT_TRUE(setup.AddWaypoint(Waypoint(3, {1})));
    ASSERT_TRUE(setup.AddWaypoint(Waypoint(4, {3, 2})));
    EXPECT_EQ(Links(*setup.FindWaypoint(1)), (std::vector<std::int32_t>{2, 3}));
    EXPECT_EQ(Links(*setup.FindWaypoint(2)), (std::vector<std::int32_t>{1, 4}));
    EXPECT_EQ(Links(*setup.FindWaypoint(3)), (std::vector<std::int32_t>{1, 4}));

    // A waypoint with a plan takes it along.
    ReadSections(setup, "<Engine><PlanList><Plan VeskId=\"50\" Name=\"W\"/></PlanList></Engine>");
    ASSERT_NE(setup.AssignPlanToWaypoint(1, 50), nullptr);
    ASSERT_TRUE(setup.RemoveWaypoint(1));
    EXPECT_EQ(setup.GetNumPlans(), 0u);
    EXPECT_EQ(Links(*setup.FindWaypoint(2)), (std::vector<std::int32_t>{4}));
    EXPECT_EQ(Links(*setup.FindWaypoint(3)), (std::vector<std::int32_t>{4}));

    // Refused adds change nothing: a missing waypoint, a full one.
    tavrin::test::AssertRecorder asserts;
    // Waypoint 2 exists and 77 does not. If back links were made before all targets were checked,
    // 2 would be left pointing at a waypoint 5 that was never added.
    EXPECT_FALSE(setup.AddWaypoint(Waypoint(5, {2, 77})));
    EXPECT_EQ(setup.FindWaypoint(5), nullptr);
    EXPECT_EQ(Links(*setup.FindWaypoint(2)), (std::vector<std::int32_t>{4}));
    // Waypoint 4 starts with links to 3 and 2, and ids 10 to 15 add six back links, which fills
    // its eight slots. Waypoint 16 has room of its own but would need a ninth slot in 4.
    for (std::int32_t id = 10; id < 16; ++id) ASSERT_TRUE(setup.AddWaypoint(Waypoint(id, {4})));
    EXPECT_EQ(setup.FindWaypoint(4)->mValidLinks, kMaxWaypointLinks);
    EXPECT_FALSE(setup.AddWaypoint(Waypoint(16, {4})));
    EXPECT_EQ(setup.FindWaypoint(16), nullptr);
    EXPECT_TRUE(asserts.Fired("mValidLinks < kMaxWaypointLinks"));

    // On a loose waypoint AddLink checks no targets, so any ids will do, even its own. The ninth
    // link is dropped, and removing 3 closes the gap without reordering the rest.
    SetupFileWaypointEntry full = Waypoint(1, {1, 2, 3, 4, 5, 6, 7, 8});
    full.AddLink(9);
    EXPECT_EQ(full.mValidLinks, kMaxWaypointLinks);
    full.RemoveLink(3);
    EXPECT_EQ(Links(full), (std::vector<std::int32_t>{1, 2, 4, 5, 6, 7, 8}));
}

TEST(SetupFileEdit, HeliGridConnectionsFollowARemoval) {
    SetupFileData setup;
    for (std::int32_t i = 0; i < 5; ++i) {
        SetupFileHeliGridPointEntry point;
        point.mVeskId = 100 + i;
        point.mName = "g";
        for (std::int32_t to = 0; to < 5; ++to) {
            // Connections hold positions in the grid point list, not ids: the points are 100 to
            // 104 but are linked as 0 to 4.
            if (to != i) point.mConnectedPoints.Add(to);
        }
        setup.AddHeliGridPoint(point);
    }
    ASSERT_TRUE(setup.RemoveHeliGridPoint(102));
    ASSERT_EQ(setup.GetNumHeliGridPoints(), 4u);
    // Removing index 2 has to drop links to it and lower every higher one. Point 0 had 1, 2, 3, 4:
    // the 2 goes, 3 becomes 2 and 4 becomes 3. The old point 4, now at index 3, had only lower
    // links besides 3, so it ends with 0, 1, 2.
    EXPECT_EQ(Ids(setup.GetHeliGridPoint(0).mConnectedPoints), (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(Ids(setup.GetHeliGridPoint(3).mConnectedPoints), (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_EQ(setup.GetHeliGridPoint(2).mVeskId, 103);
}

TEST(SetupFileEdit, RemovingMissionContentKeepsTheMap) {
    SetupFileData setup;
    ReadSections(setup, kUnits);
    ASSERT_TRUE(setup.AddWaypoint(Waypoint(40)));
    SetupFileZoneEntry plain;
    plain.mVeskId = 41;
    setup.AddZone(plain);
    // The zone with mBase set to 0 stands between two that leave it at its default, so the removal
    // has to take zones from both sides of one that stays.
    SetupFileZoneEntry base;
    base.mVeskId = 42;
    base.mBase = 0;
    setup.AddZone(base);
    SetupFileZoneEntry plain2;
    plain2.mVeskId = 43;
    setup.AddZone(plain2);
    SetupFileRoomEntry room;
    room.mRoom = 3;
    setup.AddRoom(room);
    setup.SetNextVeskId(60);

    setup.RemoveMissionContent();
    EXPECT_EQ(setup.GetNumCompanies() + setup.GetNumPlatoons() + setup.GetNumTeams() + setup.GetNumActors() +
                  setup.GetNumVehicles() + setup.GetNumPlans() + setup.GetNumWaypoints(),
              0u);
    ASSERT_EQ(setup.GetNumZones(), 1u);
    EXPECT_EQ(setup.GetZone(0).mVeskId, 42);
    EXPECT_EQ(setup.GetNumRooms(), 1u);
    // The counter is left alone, not recomputed: it stays at 60 although the highest id given to a
    // remaining zone is 42.
    EXPECT_EQ(setup.PeekNextVeskId(), 60);
}
