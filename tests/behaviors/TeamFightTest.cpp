// The fire team's fights on teams of standing soldiers against enemies the object manager
// knows: the engagement's start (alert, rules, the fight for what it interrupted), its end
// times and its stand-down; the open fight's first orders; the hold's rules; the zones' tests,
// stations and stored forms; the zone fight's choice of stations.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "ai/FireTeamAI.h"
#include "core/math/KQRandom.h"
#include "ai/TeamFixture.h"
#include "ai/VokAIMgr.h"
#include "behaviors/BehaviorTable.h"
#include "behaviors/DefendZoneBehavior.h"
#include "behaviors/MoveBehaviors.h"
#include "behaviors/PlanStepBehaviors.h"
#include "behaviors/RunForCoverBehavior.h"
#include "behaviors/OpenFightBehavior.h"
#include "behaviors/TeamEngagementBehavior.h"
#include "behaviors/TeamHoldBehavior.h"
#include "behaviors/ZoneBehaviors.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/VokStreamReader.h"
#include "simulation/CombatFixture.h"
#include "support/DruvoCapture.h"

namespace {

using tavrin::test::DruvoCapture;

// Each test builds a small team in a simulated world, runs one behaviour by hand and then reads
// the members' scripts, the behaviour's state and the captured text lines. Run calls the behaviour
// directly with the fixture's team, so a behaviour need not be in the team's script; one that was
// never pushed is released by the test itself. The clock moves only when a test calls Advance,
// which lets timed steps be checked on either side of their limits. Text capture runs through the
// whole test, so checks inside loops compare counts before and after a step.
class TeamFightTest : public ai_test::TeamTest {
protected:
    void SetUp() override {
        TeamTest::SetUp();
        // Class 26 has to be registered before a test calls Enemy, which needs Make to return a
        // CombatController and fails on any other type.
        IKQClassUtils::Get()->RegisterClass(26, &simulation_test::MakeCombatOf<26>);
        BehaviorTable::Install();
        mgr_ai_ = VokAIMgr::Create();
        ASSERT_EQ(mgr_ai_->Initialize(), 0);
        // The expected text lines begin with this name, so a change here breaks the string
        // comparisons in the engagement test.
        team_->SetName("Gate");
    }
    // The order runs against SetUp: the team drops its behaviours and goes away while the AI
    // manager still exists, and the base fixture is torn down last.
    void TearDown() override {
        team_->Clear();
        team_.reset();
        delete mgr_ai_;
        TeamTest::TearDown();
    }
    // Two members at (0, 0) and (0, 2), the first the leader.
    void TwoMembers() {
        // The ids 10 and 11 matter beyond this helper, because the station tests name these
        // members by id as the holders of stations.
        lead_ = Member(10, KQVector3(0.0f, 0.0f, 0.0f));
        other_ = Member(11, KQVector3(0.0f, 2.0f, 0.0f));
        team_->SetFormationLeader(lead_);
    }
    // An enemy soldier of another side at the point, known to the team.
    void Enemy(std::uint32_t id, const KQVector3& at) {
        auto* made = dynamic_cast<simulation_test::CombatController*>(Make(id, simulation_test::kClass_Soldier));
        // In a helper, a failed ASSERT returns from the helper alone; the test goes on without the
        // enemy, and its later checks fail too.
        ASSERT_NE(made, nullptr);
        made->SetPosition(at);
        made->SetTeam(2);
        ASSERT_NE(team_->AddEnemy(static_cast<std::int32_t>(id), true), nullptr);
    }
    // Returns the completed flag the behaviour sets. Nothing is removed from the team's script on
    // completion, so a finished behaviour stays until the test clears or releases it. A behaviour
    // that hands back another one to add fails the check here.
    bool Run(Behavior& behavior) {
        bool completed = false;
        Behavior* add = nullptr;
        behavior.ExecuteFireTeam(team_.get(), completed, add);
        EXPECT_EQ(add, nullptr);
        return completed;
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        // The text starts at byte 12 of a record and is read up to its zero byte, so the bytes
        // before it never reach the comparisons.
        for (const auto& record : link_.Records(5)) texts.emplace_back(reinterpret_cast<const char*>(record.data() + 12));
        return texts;
    }
    // Counts the lines that contain the part, not its occurrences: a line that holds it twice adds
    // one.
    std::size_t CountText(const std::string& part) const {
        std::size_t n = 0;
        for (const std::string& t : Texts()) n += t.find(part) != std::string::npos;
        return n;
    }
    // Lists the types from the top of the script downwards, so the first entry is the behaviour in
    // charge and the later ones wait beneath it. Behaviours nested inside an entry are not listed.
    static std::vector<std::int32_t> Types(const KQScript& script) {
        std::vector<std::int32_t> types;
        for (const Behavior* b = script.TopBehavior(); b; b = b->GetNext()) types.push_back(b->Type());
        return types;
    }
    static std::vector<std::int32_t> Types(IHumanAI* member) { return Types(member->GetAI()); }
    // The behaviour alone in a script, written and read back.
    template <typename T>
    static std::string Stored(const T& behavior) {
        std::ostringstream out;
        behavior.Write(out);
        return out.str();
    }

    // Owned by the fixture and deleted in TearDown.
    VokAIMgr* mgr_ai_ = nullptr;
    DruvoCapture link_;
    // Set by TwoMembers and null until then; TearDown does not delete them, so they are only
    // borrowed here.
    ai_test::CountingAI* lead_ = nullptr;
    ai_test::CountingAI* other_ = nullptr;
};

// --- engagement

TEST_F(TeamFightTest, TheEngagementAlertsTheTeamLeavesValeAndFightsAsTheInterruptedBehaviourAsks) {
    TwoMembers();
    Enemy(100, KQVector3(10.0f, 0.0f, 0.0f));
    // One row per situation: what lies under the engagement, the combat rule before it, the fight
    // it must start, the rule afterwards and the last text line. The first two rows differ only in
    // the rule and show that Vale is changed while Suppress is kept.
    struct Case {
        std::int32_t behind;  // -1 nothing
        std::int32_t roe;
        std::int32_t fight;
        std::int32_t roeAfter;
        const char* line;
    } const cases[] = {
        {-1, kCombatROEVale, kOpenFightBehaviorType, kCombatROEAssault, "Gate beginning open fight"},
        {-1, kCombatROESuppress, kOpenFightBehaviorType, kCombatROESuppress, "Gate beginning open fight"},
        {kTeamDefendZoneBehaviorType, kCombatROEAssault, kDefendZoneBehaviorType, kCombatROEAssault,
         "Gate beginning defend zone"},
        // A patrol defends its zone only while its platoon has stations; this team has none.
        {kTeamPatrolZoneBehaviorType, kCombatROEAssault, kOpenFightBehaviorType, kCombatROEAssault,
         "Gate beginning open fight"},
        // An escort whose vehicle cannot be found fights in the open.
        {kEscortVehicleBehaviorType, kCombatROEAssault, kOpenFightBehaviorType, kCombatROEAssault,
         "Gate beginning open fight"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Drops the previous row's engagement and interrupted behaviour, so each row sees only
        // what it pushes itself.
        team_->Clear();
        team_->SetCombatROE(c.roe);
        if (c.behind >= 0) {
            Behavior* interrupted = BehaviorClassTable::AllocateByType(c.behind);
            // The zone behaviours get a circle of 5 m at the origin so that they have a zone to
            // hand on; for any other type both casts give null and nothing is added.
            if (auto* zone = dynamic_cast<TeamDefendZoneBehavior*>(interrupted)) zone->AddCircle(KQVector3(), 5.0f);
            if (auto* zone = dynamic_cast<TeamPatrolZoneBehavior*>(interrupted)) zone->AddCircle(KQVector3(), 5.0f);
            // Pushed before the engagement, so it ends up directly beneath it, where an
            // interrupted behaviour lies.
            team_->PushFront(interrupted);
        }
        auto* engagement = TeamEngagementBehavior::Allocate();
        team_->PushFront(engagement);
        // Starts below the expected 3, so the check at the end of the loop shows a real rise and
        // not a level left by the previous row.
        Body(0).SetAlertLevel(1);
        // The first row's line stays in the capture, so the total is 1 from then on; only the
        // difference tells whether this row switched.
        const std::size_t vale = CountText("switching from Vale to Assault ROE");
        EXPECT_FALSE(Run(*engagement));
        EXPECT_TRUE(engagement->IsStarted());
        // The engagement holds a script of its own, and the chosen fight must be the single entry
        // in it.
        EXPECT_EQ(Types(*engagement), std::vector<std::int32_t>{c.fight});
        EXPECT_EQ(team_->GetCombatROE(), c.roeAfter);
        EXPECT_EQ(CountText("switching from Vale to Assault ROE") - vale, c.roe == kCombatROEVale ? 1u : 0u);
        // Being the last line also fixes the order: in the Vale row, the switch is reported before
        // the fight begins.
        EXPECT_EQ(Texts().back(), c.line);
        EXPECT_EQ(Body(0).GetAlertLevel(), 3);
    }
}

TEST_F(TeamFightTest, TheEngagementEndsByItsCooldownsAndStandsTheMembersDown) {
    TwoMembers();
    // The rows bracket two limits: 19 and 21 s lie around 20 s without contacts, 25 and 31 s
    // around 30 s with one. The flag cleared is checked only in the rows where the enemy stays
    // known.
    struct Case {
        bool enemyKnown;
        int seconds;
        bool ends;
        bool cleared;
    } const cases[] = {
        {true, 25, false, false},  // a known enemy keeps it past 20 s
        {true, 31, true, true},    // ... until 30 s, when the contacts are forgotten
        {false, 19, false, false},
        {false, 21, true, false},
    };
    // Each row makes its enemy under a new id, 200 to 203, so no id is created twice in one test.
    std::uint32_t next = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.enemyKnown << " " << c.seconds);
        team_->Clear();
        team_->ClearEnemies();
        Enemy(next++, KQVector3(10.0f, 0.0f, 0.0f));
        auto* engagement = TeamEngagementBehavior::Allocate();
        team_->PushFront(engagement);
        ASSERT_FALSE(Run(*engagement));
        // Cleared only after the first run, so the engagement has started against a contact in
        // every row and just its ending differs.
        if (!c.enemyKnown) team_->ClearEnemies();
        // Gives the leader something to lose: an empty script afterwards can then only come from
        // the stand-down.
        lead_->PushFront(CoverAreaBehavior::Allocate());
        // Advance takes milliseconds, so 25 becomes 25000.
        Advance(c.seconds * 1000);
        const std::size_t over = CountText("i declare this engagement over");
        EXPECT_EQ(Run(*engagement), c.ends);
        EXPECT_EQ(CountText("i declare this engagement over") - over, c.ends ? 1u : 0u);
        if (c.ends) {
            EXPECT_TRUE(lead_->IsScriptEmpty()) << "every member stood down";
        }
        if (c.enemyKnown) {
            EXPECT_EQ(team_->GetNumEnemies(), c.cleared ? 0u : 1u);
        }
        // In the rows that do not end the engagement the leader still has his script, which must
        // not carry over into the next row.
        lead_->Clear();
    }
}

TEST_F(TeamFightTest, AnEngagementWithoutAnAvailableLeaderOrWithAFinishedFightEndsThatStep) {
    TwoMembers();
    Enemy(100, KQVector3(10.0f, 0.0f, 0.0f));
    auto* engagement = TeamEngagementBehavior::Allocate();
    team_->PushFront(engagement);
    ASSERT_FALSE(Run(*engagement));
    // The fight finishes: the engagement ends at once, contacts or not.
    engagement->Clear();
    EXPECT_TRUE(Run(*engagement));
    EXPECT_EQ(CountText("i declare this engagement over"), 1u);

    // Without an available leader: done, without the stand-down.
    auto* leaderless = TeamEngagementBehavior::Allocate();
    // The earlier stand-down left him with an empty script; this single entry makes a second one
    // visible.
    other_->PushFront(CoverAreaBehavior::Allocate());
    lead_->mDown = true;
    EXPECT_TRUE(Run(*leaderless));
    // Still 1, the line of the first engagement: the leaderless one ends without announcing it.
    EXPECT_EQ(CountText("i declare this engagement over"), 1u);
    EXPECT_EQ(Types(other_), std::vector<std::int32_t>{kCoverAreaBehaviorType}) << "the members keep their scripts";
    leaderless->Release();
}

TEST_F(TeamFightTest, TheEngagementStreamsItsStartAndTheOpenFightItsState) {
    TwoMembers();
    Enemy(100, KQVector3(10.0f, 0.0f, 0.0f));
    auto* engagement = TeamEngagementBehavior::Allocate();
    team_->PushFront(engagement);
    ASSERT_FALSE(Run(*engagement));
    // Moves the clock on from the start, so a start time wrongly taken from the moment of saving
    // would differ by a second.
    Advance(1000);
    // Run would execute the engagement alone; this runs the team's script, so the nested fight can
    // act as well before it is written.
    team_->KQScript::Execute(team_.get());
    std::ostringstream out;
    team_->WriteScript(out);
    FireTeamAI read(0, 0, 2);
    std::istringstream in(out.str());
    VokStreamReader reader(in, "test");
    ASSERT_TRUE(read.ReadScript(reader));
    const auto* back = dynamic_cast<const TeamEngagementBehavior*>(read.TopBehavior());
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->IsStarted());
    // The start time has to survive, since the cooldowns are measured over the engagement's age.
    EXPECT_FLOAT_EQ(back->GetStartTime(), engagement->GetStartTime());
    const auto* fight = dynamic_cast<const OpenFightBehavior*>(back->TopBehavior());
    ASSERT_NE(fight, nullptr);
    EXPECT_EQ(fight->GetFightState(), static_cast<const OpenFightBehavior*>(engagement->TopBehavior())->GetFightState());
    read.Clear();
}

// --- open fight

TEST_F(TeamFightTest, TheOpenFightSendsEveryMemberToCoverAndWaitsWithoutContacts) {
    TwoMembers();
    auto* fight = OpenFightBehavior::Allocate();
    // A marker: if the fight gave orders without contacts, this entry would be replaced or
    // covered.
    lead_->PushFront(LocationBehavior::Allocate());
    EXPECT_FALSE(Run(*fight));
    EXPECT_EQ(fight->GetFightState(), OpenFightBehavior::kStart) << "no contacts, no orders";
    EXPECT_EQ(Types(lead_), std::vector<std::int32_t>{kLocationBehaviorType});

    Enemy(100, KQVector3(10.0f, 0.0f, 0.0f));
    EXPECT_FALSE(Run(*fight));
    EXPECT_EQ(fight->GetFightState(), OpenFightBehavior::kTakeCoverUnseen) << "alert state 0: not spotted";
    for (IHumanAI* m : {static_cast<IHumanAI*>(lead_), static_cast<IHumanAI*>(other_)})
        EXPECT_EQ(Types(m), std::vector<std::int32_t>{kRunForCoverBehaviorType});
    const auto* run = static_cast<const RunForCoverBehavior*>(lead_->GetAI().TopBehavior());
    // The threat handed to the runner is the enemy's own position, x = 10.
    EXPECT_FLOAT_EQ(run->GetThreatLocation().x, 10.0f);
    EXPECT_FLOAT_EQ(run->GetSearchRadius(), 15.0f);
    // One line for each of the two members.
    EXPECT_EQ(CountText(" to run for cover"), 2u);

    // In cover (scripts run empty): each covers his area, then the team bounds.
    lead_->Clear();
    other_->Clear();
    EXPECT_FALSE(Run(*fight));
    EXPECT_EQ(Types(lead_), std::vector<std::int32_t>{kCoverAreaBehaviorType});
    EXPECT_EQ(fight->GetFightState(), OpenFightBehavior::kBounding);
    // The wait before the first bound is drawn between 2 and 5 s, so the test checks the range and
    // not a value.
    const float bound = fight->GetNextBoundTime() - KQClockMgr::GameTime();
    EXPECT_GE(bound, 2.0f);
    EXPECT_LE(bound, 5.0f);

    // The contacts vanish: no orders, the state kept.
    team_->ClearEnemies();
    // Six seconds go past even the longest wait of 5 s, so a bound is due and only the missing
    // contacts hold it back.
    Advance(6000);
    EXPECT_FALSE(Run(*fight));
    EXPECT_EQ(fight->GetFightState(), OpenFightBehavior::kBounding);
    EXPECT_EQ(CountText("forward"), 0u);
    fight->Release();
}

TEST_F(TeamFightTest, ABoundSendsOneMemberForwardAndTheNextCoversHimOncePerWindow) {
    TwoMembers();
    Enemy(100, KQVector3(10.0f, 0.0f, 0.0f));
    auto* fight = OpenFightBehavior::Allocate();
    ASSERT_FALSE(Run(*fight));
    // Clearing both scripts stands for having reached cover; the next run then moves the fight on
    // to bounding.
    lead_->Clear();
    other_->Clear();
    ASSERT_FALSE(Run(*fight));
    ASSERT_EQ(fight->GetFightState(), OpenFightBehavior::kBounding);
    // Just over the longest wait of 5 s, so the bound is due whatever delay was drawn.
    Advance(5100);
    EXPECT_FALSE(Run(*fight));
    // The first member goes forward (probe over his cover area); the second covers him.
    EXPECT_EQ(Types(lead_), (std::vector<std::int32_t>{kProbeBehaviorType, kCoverAreaBehaviorType}));
    EXPECT_EQ(Types(other_), (std::vector<std::int32_t>{kSuppressBehaviorType, kCoverAreaBehaviorType}));
    EXPECT_EQ(CountText("and also sending "), 1u);
    EXPECT_EQ(CountText(" cover for him with suppression fire"), 1u);
    // A second run within the window orders nothing.
    EXPECT_FALSE(Run(*fight));
    EXPECT_EQ(CountText("and also sending "), 1u);
    fight->Release();
}

// --- hold

TEST_F(TeamFightTest, TheHoldFollowsTheMoveRule) {
    TwoMembers();
    Enemy(100, KQVector3(10.0f, 0.0f, 0.0f));
    // Two rules complete at once and two hold on. The rows with an empty order list still expect
    // the leader's old script to be gone.
    struct Case {
        std::int32_t roe;
        bool takeCover;
        bool completes;
        std::vector<std::int32_t> orders;  // the leader's script after the first run
    } const cases[] = {
        {kMovementROEAdvance, true, true, {}},  // cleared, no orders
        {kMovementROEAdvanceAtAllCosts, true, true, {kRunForCoverBehaviorType}},
        {kMovementROEHold, true, false, {kRunForCoverBehaviorType}},  // a script team only runs for cover
        {kMovementROEHold, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.roe);
        // The ordered rule is set first and then applied; the hold is run only after both steps.
        team_->SetOrderedMovementROE(c.roe);
        team_->ApplyMovementROE();
        team_->Clear();
        lead_->PushFront(LocationBehavior::Allocate());
        // Set away from where he stands at (0, 0), so that a value of 0 afterwards shows the hold
        // wrote his own position into it.
        lead_->mProgressPoint = KQVector3(-5.0f, -5.0f, 0.0f);
        auto* hold = TeamHoldBehavior::Allocate();
        hold->SetTakeCover(c.takeCover);
        EXPECT_EQ(Run(*hold), c.completes);
        EXPECT_EQ(Types(lead_), c.orders);
        if (c.roe != kMovementROEAdvance) {
            EXPECT_FLOAT_EQ(lead_->mProgressPoint.x, 0.0f) << "his place kept";
        }
        if (c.roe == kMovementROEHold) {
            // A second run must leave this new entry alone: the script then has 1 + 1 = 2 entries
            // with cover and 0 + 1 = 1 without. Repeated orders would clear it or add to it.
            lead_->PushFront(LocationBehavior::Allocate());
            EXPECT_FALSE(Run(*hold));
            EXPECT_EQ(Types(lead_).size(), c.orders.size() + 1) << "orders only once";
        }
        hold->Release();
        lead_->Clear();
    }
    // Just one of the four rows uses that rule, so the line appears once over the whole loop.
    EXPECT_EQ(CountText(": advance at all costs...right!"), 1u);
}

// --- zones

TEST_F(TeamFightTest, AZoneHoldsPointsStrictlyInsideItsParts) {
    Zone zone;
    // With radius 2, the point (1, 1) lies about 1.41 m from the centre and is inside, while (2,
    // 0) lies exactly on the edge.
    zone.AddCircle(KQVector3(0.0f, 0.0f, 0.0f), 2.0f);
    // The corners are sorted to x 10 to 20 and y 8 to 14. The point (15, 10, 9) is inside although
    // its height is outside both corners, so height plays no part.
    zone.AddRect(KQVector3(20.0f, 14.0f, 0.0f), KQVector3(10.0f, 8.0f, 1.0f));  // corners in any order
    KQArray<KQVector3> triangle;
    // At y = 8 the left side of this triangle is at x = 34, so (31, 8) is outside even though it
    // lies within the bounding box.
    for (const KQVector3& p : {KQVector3(30, 0, 0), KQVector3(40, 0, 0), KQVector3(35, 10, 0)}) triangle.Add(p);
    zone.AddPoly(triangle);
    KQArray<KQVector3> line;
    line.Add(KQVector3(50, 0, 0));
    line.Add(KQVector3(60, 0, 0));
    zone.AddPoly(line);
    struct Case {
        KQVector3 p;
        bool inside;
    } const cases[] = {
        {{1.0f, 1.0f, 0.0f}, true},    {{2.0f, 0.0f, 0.0f}, false},  // the circle's edge is out
        {{15.0f, 10.0f, 9.0f}, true},  {{10.0f, 10.0f, 0.0f}, false}, {{15.0f, 14.0f, 0.0f}, false},
        {{35.0f, 3.0f, 0.0f}, true},   {{31.0f, 8.0f, 0.0f}, false},  {{45.0f, 3.0f, 0.0f}, false},
        {{55.0f, 0.0f, 0.0f}, false},  // two corners hold nothing
    };
    for (const Case& c : cases) EXPECT_EQ(zone.Contains(c.p), c.inside) << c.p.x << " " << c.p.y;
    // The point is 1 m beyond the circle's edge, and a margin of 1.5 m stretches the radius from 2
    // to 3.5 m.
    EXPECT_TRUE(zone.IsInZone(KQVector3(3.0f, 0.0f, 0.0f), 1.5f)) << "a margin grows the circles";
    EXPECT_TRUE(zone.IsInZone(KQVector3(21.0f, 10.0f, 0.0f), 1.5f)) << "and the rectangles";
    EXPECT_FALSE(zone.IsInZone(KQVector3(41.0f, 3.0f, 0.0f), 1.5f)) << "not the polygons";
    // The smaller x came from the second corner given, while the height of 0 is still that of the
    // first.
    EXPECT_FLOAT_EQ(zone.GetRect(0).mFirst.x, 10.0f);
    EXPECT_FLOAT_EQ(zone.GetRect(0).mFirst.z, 0.0f) << "heights stay with their corner";
}

TEST_F(TeamFightTest, ZoneBehavioursStoreTheirZonesAndRefuseCountsBeyondTheBytes) {
    auto* zone = TeamPatrolZoneBehavior::Allocate();
    zone->AddCircle(KQVector3(1.0f, 2.0f, 3.0f), 4.0f);
    zone->AddRect(KQVector3(5.0f, 5.0f, 0.0f), KQVector3(0.0f, 0.0f, 0.0f));
    KQArray<KQVector3> corners;
    for (const KQVector3& p : {KQVector3(30, 0, 0), KQVector3(40, 0, 0), KQVector3(35, 10, 0)}) corners.Add(p);
    zone->AddPoly(corners);
    team_->PushFront(zone);
    std::ostringstream out;
    team_->WriteScript(out);
    const std::string bytes = out.str();
    {
        FireTeamAI read(0, 0, 2);
        std::istringstream in(bytes);
        VokStreamReader reader(in, "test");
        ASSERT_TRUE(read.ReadScript(reader));
        const auto* back = dynamic_cast<const TeamPatrolZoneBehavior*>(read.TopBehavior());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetZone().GetNumCircles(), 1u);
        EXPECT_FLOAT_EQ(back->GetZone().GetCircle(0).mRadius, 4.0f);
        EXPECT_EQ(back->GetZone().GetNumRects(), 1u);
        ASSERT_EQ(back->GetZone().GetNumPolys(), 1u);
        EXPECT_EQ(back->GetZone().GetPoly(0).mPoints.Size(), 3u);
        // The patrol was never run before it was written, so it comes back with its unset move
        // time.
        EXPECT_FLOAT_EQ(back->GetNextMoveTime(), -1.0f);
        read.Clear();
    }
    // The circle count (just after the behaviour's own part) made huge: refused, nothing kept.
    const std::size_t at = bytes.find(std::string("\x01\x00\x00\x00", 4) + std::string("\x00\x00\x80\x3f", 4));
    // The pattern is a count of 1 in little-endian order followed by 1.0, the x of the circle's
    // centre. Without this check a missing pattern would make the write below index far outside
    // the string.
    ASSERT_NE(at, std::string::npos);
    std::string bad = bytes;
    // Changes the count's top byte, turning 1 into 0x7f000001, over two thousand million circles,
    // far more than the remaining bytes could hold.
    bad[at + 3] = '\x7f';
    // Taken before the failed read, so an equal number afterwards proves that the partly read
    // behaviour was given back.
    const std::uint16_t inUse = Behavior::mInUse;
    FireTeamAI read(0, 0, 2);
    std::istringstream in(bad);
    VokStreamReader reader(in, "test");
    EXPECT_FALSE(read.ReadScript(reader));
    EXPECT_TRUE(read.IsScriptEmpty());
    EXPECT_EQ(Behavior::mInUse, inUse);
}

TEST_F(TeamFightTest, APatrolOfPolygonsNeverMovesTheTeamYetAnswersItsResponseRange) {
    TwoMembers();
    auto* patrol = TeamPatrolZoneBehavior::Allocate();
    KQArray<KQVector3> square;
    for (const KQVector3& p : {KQVector3(0, 0, 0), KQVector3(10, 0, 0), KQVector3(10, 10, 0), KQVector3(0, 10, 0)})
        square.Add(p);
    patrol->AddPoly(square);
    team_->PushFront(patrol);
    EXPECT_FALSE(Run(*patrol));
    // The patrol switches this on for the team, whereas the zone defence leaves it off.
    EXPECT_TRUE(team_->GetInvestigateSounds());
    EXPECT_EQ(team_->GetFormation(), 1) << "a team of two";
    EXPECT_EQ(CountText("TeamPatrolZoneBehavior: time to move"), 1u);
    EXPECT_TRUE(patrol->IsScriptEmpty()) << "only circles and rectangles are walked to";
    // The next move is scheduled 20 to 30 s ahead even though this one found nowhere to walk to.
    const float next = patrol->GetNextMoveTime() - KQClockMgr::GameTime();
    EXPECT_GE(next, 20.0f);
    EXPECT_LE(next, 30.0f);
    EXPECT_TRUE(patrol->IsInResponseRange(KQVector3(5.0f, 5.0f, 0.0f)));
    // The point is only 2 m past the side at x = 10, well within the 50 m a circle would add.
    EXPECT_FALSE(patrol->IsInResponseRange(KQVector3(12.0f, 5.0f, 0.0f))) << "polygons take no margin";
    patrol->AddCircle(KQVector3(100.0f, 0.0f, 0.0f), 5.0f);
    // The reach is 5 + 50 = 55 m from the centre at x = 100: 154 is 54 m away and inside, 156 is
    // 56 m away and outside.
    EXPECT_TRUE(patrol->IsInResponseRange(KQVector3(154.0f, 0.0f, 0.0f))) << "circles take 50 m";
    EXPECT_FALSE(patrol->IsInResponseRange(KQVector3(156.0f, 0.0f, 0.0f)));
}

// --- stations

TEST_F(TeamFightTest, StationsAreFreeOrHeldAndChosenByArcAndDistance) {
    TwoMembers();
    KQArray<BattleStation> stations;
    // The order of the calls fixes the indexes, and the checks below compare addresses in the
    // array, so no station may be added once they begin.
    auto station = [&](float x, float y, float fx, float fy, std::int32_t holder) {
        BattleStation s;
        s.mPosition = KQVector3(x, y, 0.0f);
        s.mFacing = KQVector3(fx, fy, 0.0f);
        s.mAssignedID = holder;
        stations.Add(s);
    };
    station(2.0f, 0.0f, 1.0f, 0.0f, 11);   // 0 near, faces the enemy, held by the other member
    station(4.0f, 0.0f, 1.0f, 0.0f, -1);   // 1 free, faces the enemy
    station(-1.0f, 0.0f, -1.0f, 0.0f, -1); // 2 nearest, faces away
    station(6.0f, 0.0f, 1.0f, 0.0f, -1);   // 3 free, farther forward
    const KQVector3 enemy(10.0f, 0.0f, 0.0f);
    // Station 2 is nearest at 1 m but faces away; of the free ones facing the enemy, station 1 at
    // 4 m beats station 3 at 6 m.
    EXPECT_EQ(DefendZoneBehavior::FindStationFor(stations, lead_, enemy), &stations[1]) << "the held one is not his";
    // From (0, 2), station 0 is about 2.8 m away and station 1 about 4.5 m, so his own wins on
    // distance once it is allowed.
    EXPECT_EQ(DefendZoneBehavior::FindStationFor(stations, other_, enemy), &stations[0]) << "his own may be given again";
    // Seen from each of the four stations, this point lies slightly behind the line it faces, so
    // none has it in its arc.
    EXPECT_EQ(DefendZoneBehavior::FindStationFor(stations, lead_, KQVector3(0.0f, 30.0f, 0.0f)), nullptr);
    // Stations 1 and 3 both qualify; where the other search takes the nearer one, this takes the
    // later in the array.
    EXPECT_EQ(DefendZoneBehavior::FindForwardStation(stations, lead_, enemy), &stations[3]) << "the last qualifying";
    EXPECT_EQ(DefendZoneBehavior::FindForwardStation(stations, lead_, KQVector3(0.5f, 0.0f, 0.0f)), nullptr)
        << "within 1 m of the enemy";

    // A free station at random: never a held one; none when all are held.
    for (int i = 0; i < 20; ++i) {
        const BattleStation* picked = PickFreeStation(stations, gRandom);
        ASSERT_NE(picked, nullptr);
        EXPECT_EQ(picked->mAssignedID, -1);
    }
    for (BattleStation& s : stations) s.mAssignedID = 11;
    EXPECT_EQ(PickFreeStation(stations, gRandom), nullptr);
    // Every station now carries this id, and the first match is returned.
    EXPECT_EQ(StationHeldBy(stations, 11), &stations[0]);
    ReleaseStations(stations);
    EXPECT_EQ(StationHeldBy(stations, 11), nullptr) << "released, every station is free";
}

TEST_F(TeamFightTest, TheDefendZoneSendsMembersToFreeStationsAndReassignsByChance) {
    TwoMembers();
    Member(12, KQVector3(0.0f, 4.0f, 0.0f));
    auto* zone = TeamDefendZoneBehavior::Allocate();
    zone->AddCircle(KQVector3(0.0f, 0.0f, 0.0f), 50.0f);
    // Only two stations for three members, both facing along x. Their holder is left at its
    // default, which has to mean free for the first run to assign them.
    for (float x : {3.0f, 6.0f}) {
        BattleStation s;
        s.mPosition = KQVector3(x, 0.0f, 0.0f);
        s.mFacing = KQVector3(1.0f, 0.0f, 0.0f);
        zone->GetBattleStations().Add(s);
    }
    team_->PushFront(zone);
    // Marks the third member's script, so it shows whether he was given orders.
    team_->GetHumanAI(2)->GetAI().PushFront(DelayBehavior::Allocate());
    EXPECT_FALSE(Run(*zone));
    const float first = zone->GetNextReassignmentTime() - KQClockMgr::GameTime();
    EXPECT_GE(first, 5.0f);
    EXPECT_LE(first, 15.0f);
    // Three members, two stations: the third keeps his own script.
    EXPECT_EQ(Types(lead_), (std::vector<std::int32_t>{kLocationBehaviorType, kCoverAreaBehaviorType}));
    EXPECT_EQ(Types(other_), (std::vector<std::int32_t>{kLocationBehaviorType, kCoverAreaBehaviorType}));
    EXPECT_EQ(Types(team_->GetHumanAI(2)), std::vector<std::int32_t>{kDelayBehaviorType});
    const auto* cover = static_cast<const CoverAreaBehavior*>(lead_->GetAI().TopBehavior()->GetNext());
    // The stations are at x = 3 and 6, so 3 m further out gives 6 or 9, depending on which one he
    // got.
    const float coverX = cover->GetCoverLocation().x;
    EXPECT_TRUE(coverX == 6.0f || coverX == 9.0f) << "3 m out along the station's facing";
    EXPECT_NE(StationHeldBy(zone->GetBattleStations(), 10), nullptr);
    EXPECT_FALSE(team_->GetInvestigateSounds());

    // At each later time (5-10 s apart) a covering member moves with chance 0.5 / 3.
    int moved = 0, times = 0;
    for (int i = 0; i < 300; ++i) {
        // Puts the leader back to covering alone before each pass, so a walk on top of his script
        // can only come from this pass.
        lead_->Clear();
        lead_->PushFront(CoverAreaBehavior::Allocate());
        const float due = zone->GetNextReassignmentTime();
        // Turns the remaining seconds into milliseconds and adds 100, which carries the clock just
        // past the due time despite rounding.
        Advance(static_cast<int>((due - KQClockMgr::GameTime()) * 1000.0f) + 100);
        EXPECT_FALSE(Run(*zone));
        const float gap = zone->GetNextReassignmentTime() - KQClockMgr::GameTime();
        // The 0.2 s of slack leaves room for the clock having gone about 0.1 s past the due time.
        EXPECT_GE(gap, 5.0f - 0.2f);
        EXPECT_LE(gap, 10.0f);
        ++times;
        moved += lead_->GetAI().IsTopBehavior(kLocationBehaviorType);
    }
    // About 50 moves are expected in 300 passes. The tolerance of 0.07 allows 21 more or fewer,
    // over three standard deviations, so chance alone seldom fails the test.
    EXPECT_NEAR(static_cast<double>(moved) / times, 0.5 / 3.0, 0.07);
}

}  // namespace
