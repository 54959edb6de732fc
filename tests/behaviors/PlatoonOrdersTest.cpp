// The platoon orders on a terrain grid set by hand (staging areas and link bits) and a platoon
// of standing soldiers: the assault's approaches, its choice among them, its ring and its time
// limits, its pull-back and hold; the defence's positions, re-takes and completion; the seek's
// prediction and turns; the patrol's sample of a zone; the charge's slow-down and re-sends; and
// the stored forms.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ai/PlatoonAI.h"
#include "ai/TeamFixture.h"
#include "ai/VokAIMgr.h"
#include "behaviors/BehaviorTable.h"
#include "behaviors/PlatoonBehaviors.h"
#include "behaviors/PlatoonOrderSteps.h"
#include "behaviors/TeamCoverBehavior.h"
#include "behaviors/TeamEngagementBehavior.h"
#include "behaviors/TeamMoves.h"
#include "behaviors/TeamStateChange.h"
#include "behaviors/ZoneBehaviors.h"
#include "core/math/KQRandom.h"
#include "data/mission/MissionFile.h"
#include "data/mission/SetupFileData.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/VokStreamReader.h"
#include "simulation/CombatFixture.h"
#include "sim/IVokObjectMgr.h"
#include "simulation/SetupFixture.h"
#include "state/IVokDataMgr.h"
#include "support/DruvoCapture.h"
#include "unitai/TerrainAnalysis.h"

namespace {

using ai_test::CountingAI;
using simulation_test::TestController;
using tavrin::test::DruvoCapture;

// A staging area of the hand-made grid: its key, point and link bits.
struct Area {
    // Row times 9 plus column on the grid below. The point need not lie in the key's cell: some
    // tests give key 40 a point 31 m away to put it out of reach.
    std::uint16_t key;
    float x, y;
    // Bit d stands for a link in direction d, with 0 for +y and the numbers going clockwise in
    // steps of 45 degrees.
    std::uint8_t links;
};

// The data manager's mission, with the zones the test reads in.
class MissionData : public IVokDataMgr {
public:
    // Set hands back the manager it replaces, which the destructor puts back. Objects of this
    // class must therefore end in the reverse order of their creation.
    MissionData() : mPrevious(IVokDataMgr::Set(this)) {}
    ~MissionData() override { IVokDataMgr::Set(mPrevious); }
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    MissionFile* GetMission() override { return &mMission; }
    MissionFile mMission;

private:
    IVokDataMgr* mPrevious;
};

class PlatoonOrdersTest : public ai_test::TeamTest {
protected:
    void SetUp() override {
        TeamTest::SetUp();
        IKQClassUtils::Get()->RegisterClass(26, &simulation_test::MakeCombatOf<26>);
        BehaviorTable::Install();
        mgr_ = VokAIMgr::Create();
        // A fatal failure in SetUp keeps gtest from running the test body, so no test works with a
        // half-started manager.
        ASSERT_EQ(mgr_->Initialize(), 0);
        platoon_.SetOwnerID(0x00FF00FF);
    }
    void TearDown() override {
        // The platoon is a member and outlives TearDown, so its scripts and those of its teams and
        // members are emptied by hand while the manager and the base fixture's set-up still exist.
        platoon_.ClearBehaviors();
        for (std::uint32_t i = 0; i < platoon_.GetNumberOfFireTeams(); ++i) {
            platoon_.GetFireTeamAI(i)->Clear();
            platoon_.GetFireTeamAI(i)->ClearMemberScripts();
        }
        TerrainAnalysis::Get().Clear();
        delete mgr_;
        TeamTest::TearDown();
    }
    // A 9 x 9 grid of 20 m cells round the origin (cell (4, 4), key 40, holds (0, 0)).
    static void Grid(const std::vector<Area>& areas) {
        // Writes the stored form that TerrainAnalysis loads: the grid's lower corner, columns and
        // rows, the number of areas, then each area. The order and width of the fields must match
        // what Load reads. The grid spans -90 to 90 on both axes.
        std::ostringstream out;
        VokPut(out, -90.0f);
        VokPut(out, -90.0f);
        VokPut<std::uint8_t>(out, 9);
        VokPut<std::uint8_t>(out, 9);
        VokPut<std::uint32_t>(out, static_cast<std::uint32_t>(areas.size()));
        for (const Area& a : areas) {
            VokPut(out, a.key);
            VokPutVector(out, KQVector3(a.x, a.y, 0.0f));
            VokPut(out, a.links);
            for (int i = 0; i < 3; ++i) VokPut<std::uint8_t>(out, 0);
        }
        std::istringstream in(out.str());
        // On failure this leaves only Grid; the calling test goes on.
        ASSERT_TRUE(TerrainAnalysis::Get().Load(in));
    }
    // The point of a cell of the grid.
    static KQVector3 CellPoint(std::uint16_t key) {
        // Key 40 is column 4, row 4 and gives (0, 0); key 49 is one row up and gives (0, 20); key
        // 5 is column 5, row 0 and gives (20, -80).
        return KQVector3(-80.0f + 20.0f * (key % 9), -80.0f + 20.0f * (key / 9), 0.0f);
    }
    // The centre (key 40) linked in the directions given, each neighbour there.
    static std::vector<Area> Centre(std::initializer_list<int> directions) {
        // Key offsets by direction: +9 is one row north, +1 one column east, so +10 is north-east
        // and -8 south-east.
        static const int kStep[8] = {9, 10, 1, -8, -9, -10, -1, 8};
        std::vector<Area> areas;
        std::uint8_t links = 0;
        for (int d : directions) links |= static_cast<std::uint8_t>(1u << d);
        // Keyed by cell so that the areas come out in ascending key order, whatever order the
        // directions were given in.
        std::map<std::uint16_t, Area> byKey;
        byKey[40] = {40, 0.0f, 0.0f, links};
        for (int d : directions) {
            const auto key = static_cast<std::uint16_t>(40 + kStep[d]);
            const KQVector3 p = CellPoint(key);
            // A neighbour links back in the opposite direction. For d = 1 the centre gets bit 1
            // and the north-eastern cell, key 50, gets bit 5.
            byKey[key] = {key, p.x, p.y, static_cast<std::uint8_t>(1u << ((d + 4) % 8))};
        }
        for (const auto& [key, area] : byKey) areas.push_back(area);
        return areas;
    }
    // A fire team of the platoon with members standing at the points.
    FireTeamAI& Team(std::vector<KQVector3> at) {
        // The index of the new team is the number of teams so far. Teams stay in the platoon until
        // the test ends, so tests that loop have to neutralise the teams of earlier rows.
        FireTeamAI* team = platoon_.CreateFireTeamAI(0, platoon_.GetNumberOfFireTeams(), "team");
        for (const KQVector3& p : at) MemberOf(*team, nextID_++, p);
        return *team;
    }
    // Puts every member on the same point, so the team's spread is zero afterwards.
    static void Place(FireTeamAI& team, const KQVector3& at) {
        for (std::uint32_t i = 0; i < team.GetNumMembers(); ++i)
            static_cast<ai_test::Standing*>(team.GetHumanAI(i)->GetBody())->SetPosition(at);
    }
    static void Kill(FireTeamAI& team, std::uint32_t member) {
        // Sets only the body's flag; no respawn or removal is called here. A test sees the effect
        // at the next Run.
        static_cast<ai_test::Standing*>(team.GetHumanAI(member)->GetBody())->mDead = true;
    }
    // The team's head becomes an engagement.
    static void Engage(FireTeamAI& team) { team.PushFront(TeamEngagementBehavior::Allocate()); }
    template <typename T>
    T* Order() {
        // The platoon's script holds the order from here on. The returned pointer is for
        // inspection and must not be used once the order has been replaced or cleared.
        T* order = T::Allocate();
        platoon_.SetBehavior(order);
        return order;
    }
    void Run(int times = 1) {
        // Runs the order without moving the clock, so state changes that need no time can be told
        // from those that wait for a limit.
        for (int i = 0; i < times; ++i) platoon_.TopBehavior()->ExecutePlatoon(&platoon_);
    }
    // Whole seconds of game time, the order run after each.
    void Seconds(int seconds) {
        for (int i = 0; i < seconds; ++i) {
            // Ten frames of 100 ms, then one run. The order sees time in steps of a second, which
            // is why the tests check a limit a second or two to either side of it and not on it.
            for (int f = 0; f < 10; ++f) Frame(100);
            Run();
        }
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        // The text of a record starts at byte 12, as in the other captures of kind 5.
        for (const auto& record : link_.Records(5)) texts.emplace_back(reinterpret_cast<const char*>(record.data() + 12));
        return texts;
    }
    std::size_t CountText(const std::string& part) const {
        std::size_t n = 0;
        // Counts texts and not occurrences: a text that holds the part twice adds 1.
        for (const std::string& t : Texts()) n += t.find(part) != std::string::npos;
        return n;
    }
    std::string AllTexts() const {
        std::string all;
        for (const std::string& t : Texts()) all += t + "\n";
        return all;
    }
    static std::vector<std::int32_t> Types(const KQScript& script) {
        std::vector<std::int32_t> types;
        for (const Behavior* b = script.TopBehavior(); b; b = b->GetNext()) types.push_back(b->Type());
        return types;
    }
    // The last behaviour of the type in the script.
    template <typename T>
    static const T* Last(const KQScript& script, std::int32_t type) {
        // Later matches overwrite earlier ones, so the result is the one nearest the tail, or null
        // if there is none. T must be the class that belongs to the type number, since the cast
        // checks nothing.
        const T* found = nullptr;
        for (const Behavior* b = script.TopBehavior(); b; b = b->GetNext())
            if (b->Type() == type) found = static_cast<const T*>(b);
        return found;
    }
    // Null when the team has been sent nowhere, which several tests use as the answer itself.
    static const TeamLocationBehavior* Move(const KQScript& script) {
        return Last<TeamLocationBehavior>(script, kTeamLocationBehaviorType);
    }
    // The approach the text names, for the last "using approach" / "covering approach" line.
    std::vector<int> Approaches(const std::string& verb) const {
        std::vector<int> found;
        // Reads the number straight after the words: with " using approach " a text ending in
        // "using approach 4" gives 4. std::stoi throws if no number follows. The results keep the
        // order of the texts and so the order in which the teams were handled.
        for (const std::string& t : Texts())
            if (const std::size_t at = t.find(verb); at != std::string::npos) found.push_back(std::stoi(t.substr(at + verb.size())));
        return found;
    }
    void ClearTexts() { link_.Clear(); }
    static std::string Stored(const Behavior& behavior) {
        std::ostringstream out;
        behavior.Write(out);
        return out.str();
    }

    VokAIMgr* mgr_ = nullptr;
    DruvoCapture link_;
    PlatoonAI platoon_{0, 0};
    // Members count up from 10 and must stay below 100, the ID that the tests give to a target.
    std::uint32_t nextID_ = 10;
};

// --- shared geometry

TEST_F(PlatoonOrdersTest, DirectionsHaveTheirBordersOnTheHalfAndDoubleSlopes) {
    // Each border is tested from both sides, for example a slope of 1.9 (direction 1) against 2.1
    // (direction 0). With borders at slopes 1/2 and 2 the sectors are unequal: about 53 degrees
    // for the four axes and 37 for the diagonals.
    struct Case {
        float dx, dy;
        std::int32_t direction;
    } const cases[] = {
        {0.0f, 1.0f, 0}, {1.0f, 1.9f, 1}, {1.0f, 2.1f, 0}, {1.0f, 0.4f, 2}, {1.0f, 0.6f, 1},
        {1.0f, -0.4f, 2}, {1.0f, -0.6f, 3}, {1.0f, -2.1f, 4}, {-1.0f, -1.9f, 5}, {-1.0f, -0.4f, 6},
        {-1.0f, 0.6f, 7}, {-1.0f, 2.1f, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platoon_steps::DirectionOf(c.dx, c.dy), c.direction) << c.dx << ", " << c.dy;
}

// --- assault

TEST_F(PlatoonOrdersTest, TheAssaultReadsTheApproachesOfTheNearestStagingAreaOnce) {
    // The second grid has an area in the target's own cell, but its point is 31 m off and does not
    // count as near. One link is too few; three links give three approaches.
    struct Case {
        std::vector<Area> grid;
        const char* line;
        bool valid;
    } const cases[] = {
        {{}, ": EvaluateApproaches failed, no staging areas found", false},
        {{{40, 31.0f, 0.0f, 0xFF}}, ": EvaluateApproaches failed, no staging area near target", false},
        {Centre({2}), ": EvaluateApproaches failed, too few approaches found (1)", false},
        {Centre({0, 1, 4}), ": EvaluateApproaches found 3 approaches", true},
    };
    Team({KQVector3(0.0f, 100.0f, 0.0f)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TerrainAnalysis::Get().Clear();
        // For the first row nothing is loaded after Clear, which is the case of a map without
        // staging areas.
        if (!c.grid.empty()) Grid(c.grid);
        ClearTexts();
        auto* assault = Order<PlatoonAssaultBehavior>();
        // Three runs but one line: a failed evaluation must be remembered too, or it would be
        // repeated and reported at every run.
        Run(3);
        EXPECT_EQ(CountText(std::string("PlatoonAssaultBehavior") + c.line), 1u) << AllTexts();
        EXPECT_EQ(assault->AreApproachesValid(), c.valid);
        EXPECT_EQ(CountText(": Gathering forces (target is <0, 0, 0>)"), 1u) << AllTexts();
    }
}

TEST_F(PlatoonOrdersTest, WithoutApproachesTheTeamsGatherThenWalkStraightOntoTheTarget) {
    Grid({{40, 31.0f, 0.0f, 0xFF}});
    FireTeamAI& team = Team({KQVector3(0.0f, 100.0f, 0.0f)});
    Order<PlatoonAssaultBehavior>();
    Run();
    EXPECT_EQ(Types(team), (std::vector<std::int32_t>{kTeamStateChangeType, kTeamStateChangeType, kTeamLocationBehaviorType}));
    // The team's script is still full, so only the 80 s limit can end the gathering.
    Seconds(81);  // the gather limit
    ASSERT_EQ(CountText(": Moving into position"), 1u) << AllTexts();
    // The same three types as during the gathering, now with the target as location. No cover
    // follows the move, in contrast to a team that has been given an approach.
    EXPECT_EQ(Types(team), (std::vector<std::int32_t>{kTeamStateChangeType, kTeamStateChangeType, kTeamLocationBehaviorType}));
    EXPECT_FLOAT_EQ(Move(team)->GetTeamLocation().y, 0.0f);
    EXPECT_EQ(CountText(" using approach "), 0u);
    // Both areas exist once the teams are moving in. The flank area reaches 30 m and the order
    // area twice as far.
    PathArea area;
    ASSERT_TRUE(platoon_.GetFlankArea(area));
    EXPECT_FLOAT_EQ(area.mRadius, 30.0f);
    ASSERT_TRUE(platoon_.GetOrderArea(area));
    EXPECT_FLOAT_EQ(area.mRadius, 60.0f);
}

TEST_F(PlatoonOrdersTest, TheFirstNorthernTeamTakesTheNorthAndTheSecondTheNorthOrNorthEastEvenly) {
    // Approaches to the north, north-east and south. Both teams stand north of the target, so the
    // southern one must not be drawn by either.
    Grid(Centre({0, 1, 4}));
    FireTeamAI& a = Team({KQVector3(0.0f, 40.0f, 0.0f)});
    FireTeamAI& b = Team({KQVector3(1.0f, 40.0f, 0.0f)});
    // A fixed seed makes the 400 draws, and so the counts below, the same on each run of the test.
    gRandom.Seed(77);
    std::map<int, int> second;
    for (int i = 0; i < 400; ++i) {
        ClearTexts();
        Order<PlatoonAssaultBehavior>();
        Run();
        // Emptying the scripts stands for having arrived. The next Run then leaves the gathering
        // without any time passing.
        a.Clear();
        b.Clear();
        Run();  // empty scripts: gathered
        const std::vector<int> taken = Approaches(" using approach ");
        ASSERT_EQ(taken.size(), 2u) << AllTexts();
        ASSERT_EQ(taken[0], 0);
        ++second[taken[1]];
    }
    EXPECT_EQ(second.count(4), 0u);
    // 400 even draws have a standard deviation of 10, so 40 allows four of them and still catches
    // a lopsided choice.
    EXPECT_NEAR(second[0], 200, 40);
    EXPECT_NEAR(second[1], 200, 40);
    // The approach point and the cover facing the target from it.
    const TeamCoverBehavior* cover = Last<TeamCoverBehavior>(a, kTeamCoverBehaviorType);
    ASSERT_NE(cover, nullptr);
    // From the last round: the northern area's point is (0, 20), and the cover there looks south,
    // back at the target.
    EXPECT_FLOAT_EQ(Move(a)->GetTeamLocation().y, 20.0f);
    EXPECT_FLOAT_EQ(cover->GetThreatDirection().y, -1.0f);
}

TEST_F(PlatoonOrdersTest, ATeamInsideTheRingLooksForAStagingAreaOnItsOwnSide) {
    struct Case {
        KQVector3 at;
        float x, y;  // where it is sent
    } const cases[] = {
        {KQVector3(0.5f, 0.5f, 0.0f), 85.0f, -25.0f},  // within 1 m: along +x
        {KQVector3(-40.0f, 0.0f, 0.0f), -85.0f, 25.0f},
    };
    // Key 35 is in the easternmost column and key 45 in the westernmost. Their points are 5 m off
    // the cell points on both axes, so the checks tell a staging area's own point from one
    // computed from the grid.
    Grid({{35, 85.0f, -25.0f, 0}, {45, -85.0f, 25.0f, 0}});
    for (const Case& c : cases) {
        FireTeamAI& team = Team({c.at});
        Order<PlatoonAssaultBehavior>();
        Run();
        ASSERT_NE(Move(team), nullptr) << c.at.x;
        EXPECT_FLOAT_EQ(Move(team)->GetTeamLocation().x, c.x);
        EXPECT_FLOAT_EQ(Move(team)->GetTeamLocation().y, c.y);
        // The team stays in the platoon for the next row, so its script is emptied and it is moved
        // far off the target.
        team.Clear();
        Place(team, KQVector3(500.0f, 500.0f, 0.0f));
    }
}

TEST_F(PlatoonOrdersTest, TheRangeScaleWidensTheRingAndLengthensTheApproachAndPullBackOnly) {
    Grid(Centre({0, 4}));
    // Scale 2: the ring lies 115 to 125 m out.
    struct Ring {
        float distance;
        bool walks;
    } const rings[] = {{114.0f, false}, {116.0f, false}, {124.0f, false}, {126.0f, true}};
    // Teams at 116 and 124 m are on the ring and may stay. The one at 114 m is too close, but
    // finds no staging area to go to, so only the one at 126 m is given a move.
    for (const Ring& r : rings) {
        FireTeamAI& team = Team({KQVector3(0.0f, r.distance, 0.0f)});
        auto* assault = Order<PlatoonAssaultBehavior>();
        assault->SetScale(2.0f);
        Run();
        // Inside the ring it would search the grid, which has nothing that far out.
        EXPECT_EQ(Move(team) != nullptr, r.walks) << r.distance;
        team.Clear();
        Place(team, KQVector3(500.0f, 500.0f, 0.0f));
    }
    FireTeamAI& team = Team({KQVector3(0.0f, 116.0f, 0.0f)});
    auto* assault = Order<PlatoonAssaultBehavior>();
    assault->SetScale(2.0f);
    // The gather limit stays 80 s.
    Run();
    // The scale must not touch this limit: doubled, it would be 160 s and the order would still be
    // gathering after the 81st second.
    Seconds(80);
    EXPECT_EQ(assault->GetAssaultState(), PlatoonAssaultBehavior::kGathering);
    Seconds(1);
    ASSERT_EQ(assault->GetAssaultState(), PlatoonAssaultBehavior::kMovingIntoPosition);
    // The approach has 120 s here, twice the 60 s that the tests without a scale wait out with
    // Seconds(61).
    Seconds(119);
    EXPECT_EQ(assault->GetAssaultState(), PlatoonAssaultBehavior::kMovingIntoPosition);
    Seconds(2);
    ASSERT_EQ(assault->GetAssaultState(), PlatoonAssaultBehavior::kAdvancing);
    // Far from the target the advance runs to its own limit, 180 s.
    Seconds(178);
    EXPECT_EQ(assault->GetAssaultState(), PlatoonAssaultBehavior::kAdvancing);
    Seconds(2);
    ASSERT_EQ(assault->GetAssaultState(), PlatoonAssaultBehavior::kPullingBack);
    // Inside G (120 m) the team is not pulled back: the limit, 60 s, ends it.
    team.Clear();
    Seconds(58);
    EXPECT_EQ(assault->GetAssaultState(), PlatoonAssaultBehavior::kPullingBack);
    Seconds(2);
    EXPECT_EQ(assault->GetAssaultState(), PlatoonAssaultBehavior::kGathering);
}

TEST_F(PlatoonOrdersTest, AnAdvanceThatLostMoreThanHalfPullsBackAtOnceUnlessRetreatIsOff) {
    Grid(Centre({0, 4}));
    FireTeamAI& a = Team({KQVector3(0.0f, 40.0f, 0.0f), KQVector3(0.0f, 41.0f, 0.0f)});
    FireTeamAI& b = Team({KQVector3(0.0f, -40.0f, 0.0f), KQVector3(0.0f, -41.0f, 0.0f)});
    for (bool retreat : {true, false}) {
        SCOPED_TRACE(retreat);
        auto* assault = Order<PlatoonAssaultBehavior>();
        assault->SetAllowRetreat(retreat);
        Run();
        a.Clear();
        b.Clear();
        // The empty scripts end the gathering at this run, and the 61 s that follow use up the 60
        // s of the approach.
        Run();
        Seconds(61);
        ASSERT_EQ(assault->GetAssaultState(), PlatoonAssaultBehavior::kAdvancing);
        // Holds in the second round as well, although the first round's third team is still in the
        // platoon by then: its members are dead and are not counted.
        EXPECT_EQ(assault->GetAttackerCount(), 4u);
        // A respawned team joins the count: 6 against 3 left is still not below half.
        FireTeamAI& c = Team({KQVector3(0.0f, 60.0f, 0.0f), KQVector3(0.0f, 61.0f, 0.0f)});
        assault->OnFireTeamRespawned(&c);
        EXPECT_EQ(assault->GetAttackerCount(), 6u);
        // Three dead of six leaves exactly half, which is not enough to pull back. The fourth
        // death leaves 2 of 6.
        Kill(a, 0);
        Kill(a, 1);
        Kill(b, 0);
        Run();
        EXPECT_EQ(assault->GetAssaultState(), PlatoonAssaultBehavior::kAdvancing);
        Kill(c, 0);
        Run();
        EXPECT_EQ(assault->GetAssaultState(),
                  retreat ? PlatoonAssaultBehavior::kPullingBack : PlatoonAssaultBehavior::kAdvancing);
        // The pull-back merged the weak teams and sent the rest off at all costs.
        for (FireTeamAI* team : {&a, &b, &c})
            for (std::uint32_t i = 0; i < team->GetNumMembers(); ++i)
                static_cast<ai_test::Standing*>(team->GetHumanAI(i)->GetBody())->mDead = false;
        // Makes the second round start like the first: no order, empty scripts and everyone in
        // teams a and b alive again.
        platoon_.ClearBehaviors();
        for (FireTeamAI* team : {&a, &b, &c}) team->Clear();
        Place(c, KQVector3(500.0f, 500.0f, 0.0f));
        // The third team was made for this round only. Left alive, it would raise the next round's
        // first count from 4 to 6.
        Kill(c, 0);
        Kill(c, 1);
    }
}

TEST_F(PlatoonOrdersTest, TheOrderIsCompletedOnlyWhileTheObjectiveIsHeld) {
    Grid(Centre({0, 4}));
    FireTeamAI& team = Team({KQVector3(0.0f, 40.0f, 0.0f)});
    auto* assault = Order<PlatoonAssaultBehavior>();
    Run();
    EXPECT_FALSE(assault->IsOrderCompleted());
    team.Clear();
    Run();
    EXPECT_FALSE(assault->IsOrderCompleted());
    Seconds(61);
    ASSERT_EQ(assault->GetAssaultState(), PlatoonAssaultBehavior::kAdvancing);
    // At 9 m the team is close enough to hold the objective, so from here only the least advance
    // time delays the completion.
    Place(team, KQVector3(0.0f, 9.0f, 0.0f));
    Seconds(28);
    EXPECT_FALSE(assault->IsOrderCompleted()) << "not before the least advance time";
    // 28 s were too few and 30 are enough, so the least advance time lies between the two. Holding
    // is what makes the order complete.
    Seconds(2);
    EXPECT_TRUE(assault->IsOrderCompleted());
    EXPECT_EQ(CountText(": Holding objective"), 1u);
    // The only member dies, nobody holds the objective any more and the order has to begin again.
    // Completion can thus be withdrawn and must be asked for afresh.
    Kill(team, 0);
    Run();
    EXPECT_FALSE(assault->IsOrderCompleted());
    EXPECT_EQ(assault->GetAssaultState(), PlatoonAssaultBehavior::kGathering);
}

TEST_F(PlatoonOrdersTest, ARetreatWithoutStagingAreasKeepsTheTeamsOrders) {
    // The same three areas that Centre({0, 4}) makes, written out with their link bits: 0x11 is
    // north and south. None of the points is more than 20 m from the target.
    Grid({{31, 0.0f, -20.0f, 0x01}, {40, 0.0f, 0.0f, 0x11}, {49, 0.0f, 20.0f, 0x10}});
    FireTeamAI& team = Team({KQVector3(0.0f, 30.0f, 0.0f)});
    auto* assault = Order<PlatoonAssaultBehavior>();
    Run();
    team.Clear();
    Run();
    // The approach's limit of 60 s and the advance's of 180 s, with one second on top of each.
    Seconds(61 + 181);
    ASSERT_EQ(assault->GetAssaultState(), PlatoonAssaultBehavior::kPullingBack);
    EXPECT_EQ(CountText("PlatoonAssaultBehavior: Team " + std::to_string(team.GetOwnerID()) + " cannot retreat"), 1u)
        << AllTexts();
    // A team that has nowhere to retreat to keeps its script; clearing it first would leave the
    // team without any order.
    EXPECT_EQ(Move(team)->GetTeamLocation().y, 0.0f) << "still the advance's";
}

// --- defend

TEST_F(PlatoonOrdersTest, TheDefenceHoldsTheTargetAndCoversTheLeastUsedApproaches) {
    Grid(Centre({0, 4}));
    FireTeamAI& first = Team({KQVector3(0.0f, 50.0f, 0.0f)});
    FireTeamAI& second = Team({KQVector3(0.0f, 60.0f, 0.0f)});
    FireTeamAI& third = Team({KQVector3(0.0f, 70.0f, 0.0f)});
    auto* defend = Order<PlatoonDefendBehavior>();
    Run();
    EXPECT_EQ(CountText("PlatoonDefendBehavior: EvaluateApproaches found 2 approaches"), 1u) << AllTexts();
    // The first team gets the target itself and no approach. Its script ends in a further state
    // change after the move.
    EXPECT_EQ(Types(first), (std::vector<std::int32_t>{kTeamStateChangeType, kTeamStateChangeType,
                                                        kTeamLocationBehaviorType, kTeamStateChangeType}));
    EXPECT_FLOAT_EQ(Move(first)->GetTeamLocation().y, 0.0f);
    const std::vector<int> taken = Approaches(" covering approach ");
    ASSERT_EQ(taken.size(), 2u) << AllTexts();
    // Compared as a set because either team may draw either approach. Two draws that fill the set
    // mean that the third team avoided the one already in use.
    EXPECT_EQ(std::set<int>(taken.begin(), taken.end()), (std::set<int>{0, 4}));
    // The cover faces outward along the approach.
    for (FireTeamAI* team : {&second, &third}) {
        const float y = Move(*team)->GetTeamLocation().y;
        // The approach points are at y 20 and -20 and the cover looks away from the target, the
        // reverse of the assault, where it looks towards it.
        EXPECT_FLOAT_EQ(Last<TeamCoverBehavior>(*team, kTeamCoverBehaviorType)->GetThreatDirection().y, y > 0 ? 1.0f : -1.0f);
    }
    EXPECT_EQ(defend->GetApproachUse(0), 1u);
    EXPECT_EQ(defend->GetApproachUse(4), 1u);
    // 255 marks a direction that has no approach, so it must be left out when the least used one
    // is looked for.
    EXPECT_EQ(defend->GetApproachUse(2), 255u);
    // A fourth team, respawned, takes either.
    FireTeamAI& fourth = Team({KQVector3(0.0f, 80.0f, 0.0f)});
    defend->OnFireTeamRespawned(&fourth);
    EXPECT_EQ(defend->GetApproachUse(0) + defend->GetApproachUse(4), 3u);
}

TEST_F(PlatoonOrdersTest, WithoutAStagingAreaNearTheTargetTheOthersTakeCoverOnIt) {
    // The only area's point is 31 m from the target, too far to provide approaches.
    Grid({{40, 31.0f, 0.0f, 0xFF}});
    Team({KQVector3(0.0f, 50.0f, 0.0f)});
    FireTeamAI& other = Team({KQVector3(0.0f, 60.0f, 0.0f)});
    Order<PlatoonDefendBehavior>();
    Run();
    // The second team would otherwise cover an approach. Here it moves to the target and then
    // looks for cover there, with no fixed direction to face.
    EXPECT_EQ(Types(other), (std::vector<std::int32_t>{kTeamStateChangeType, kTeamStateChangeType,
                                                        kTeamLocationBehaviorType, kTeamTakeCoverBehaviorType}));
    EXPECT_FLOAT_EQ(Move(other)->GetTeamLocation().y, 0.0f);
}

TEST_F(PlatoonOrdersTest, AVacantTargetIsRetakenByTheFarthestTeamAtMostOnceInTheDelay) {
    Grid(Centre({0, 4}));
    // With the team at exactly 15 m the target counts as vacant; at 14.9 m, further down, it does
    // not.
    FireTeamAI& near = Team({KQVector3(0.0f, 15.0f, 0.0f)});  // exactly on the radius: not on it
    FireTeamAI& far = Team({KQVector3(0.0f, 40.0f, 0.0f)});
    auto* defend = Order<PlatoonDefendBehavior>();
    Seconds(1);
    Engage(near);
    Run();
    ASSERT_EQ(defend->GetDefendState(), PlatoonDefendBehavior::kEngaging);
    // The change to engaging and the re-take need a run each: the first only switches the state,
    // the second finds the target empty and sends the team.
    Run();
    EXPECT_EQ(CountText("PlatoonDefendBehavior: Team " + std::to_string(far.GetOwnerID()) +
                        " heading immediately to vacant target"),
              1u)
        << AllTexts();
    // The hurried form of the order: one state change fewer before the move than in the normal
    // positioning.
    EXPECT_EQ(Types(far), (std::vector<std::int32_t>{kTeamStateChangeType, kTeamLocationBehaviorType, kTeamStateChangeType}));
    EXPECT_TRUE(defend->IsTargetVacant());
    // Still vacant: the next goes only once more than 30 s have passed.
    Seconds(29);
    EXPECT_EQ(CountText(" heading immediately to vacant target"), 1u);
    Seconds(2);
    EXPECT_EQ(CountText(" heading immediately to vacant target"), 2u);
    // A team on it ends the vacancy.
    Place(near, KQVector3(0.0f, 14.9f, 0.0f));
    Run();
    EXPECT_FALSE(defend->IsTargetVacant());
}

TEST_F(PlatoonOrdersTest, WhenTheFightEndsWeakTeamsMergeAndThePositioningStartsAgain) {
    Grid(Centre({0, 4}));
    FireTeamAI& a = Team({KQVector3(0.0f, 50.0f, 0.0f)});
    Team({KQVector3(0.0f, 60.0f, 0.0f)});
    auto* defend = Order<PlatoonDefendBehavior>();
    Run();
    Engage(a);
    Run();
    ASSERT_EQ(defend->GetDefendState(), PlatoonDefendBehavior::kEngaging);
    // Takes off only the engagement that Engage put on top; the orders below it come back to the
    // head.
    a.PopFront();
    Run();
    EXPECT_EQ(defend->GetDefendState(), PlatoonDefendBehavior::kPositioning);
    EXPECT_EQ(CountText("PlatoonDefendBehavior: Positioning forces"), 2u) << AllTexts();
    // Each positioning keeps the first team for the target and sends the second to an approach, so
    // two positionings give two lines and not four.
    EXPECT_EQ(Approaches(" covering approach ").size(), 2u);
    EXPECT_FLOAT_EQ(Move(a)->GetTeamLocation().y, 0.0f) << "the first team takes the target again";
}

TEST_F(PlatoonOrdersTest, TheDefenceIsCompletedSixtySecondsAfterItsLastRetakeAlsoOnAReusedObject) {
    Grid(Centre({0, 4}));
    FireTeamAI& a = Team({KQVector3(0.0f, 40.0f, 0.0f)});
    auto* defend = Order<PlatoonDefendBehavior>();
    Run();
    EXPECT_FALSE(defend->IsOrderCompleted());
    Seconds(60);
    // Brings the time to 60.1 s without running the order, so the completion is worked out from
    // the clock when it is asked for.
    Frame(100);
    EXPECT_TRUE(defend->IsOrderCompleted()) << "a fresh object counts from 0";
    Engage(a);
    Run(2);  // engaging, then the re-take
    EXPECT_FALSE(defend->IsOrderCompleted());
    // The re-take came at 60.1 s, so at 119.1 s only 59 s have gone by since.
    Seconds(59);
    EXPECT_FALSE(defend->IsOrderCompleted());
    // The same pooled object, ordered again: its re-take time starts from 0 again.
    platoon_.ClearBehaviors();
    auto* again = Order<PlatoonDefendBehavior>();
    // The check below depends on getting the same object back. With the old re-take time of 60.1 s
    // kept, it would still answer false at 119.1 s; with 0 the 60 s are long over.
    EXPECT_EQ(again, defend);
    EXPECT_TRUE(again->IsOrderCompleted());
}

// --- seek

TEST_F(PlatoonOrdersTest, TheSeekProbesAtTheTargetThenOneStagingAreaAheadOfItsTravel) {
    // Two areas, the target's own cell and its eastern neighbour at (20, 0), which is the only
    // place one step ahead can lead to.
    Grid(Centre({2}));
    TestController* target = Make(100, simulation_test::kClass_Soldier);
    target->SetPosition(KQVector3(0.0f, 0.0f, 0.0f));
    FireTeamAI& team = Team({KQVector3(0.0f, 50.0f, 0.0f)});
    auto* seek = Order<PlatoonSeekBehavior>();
    seek->SetTarget(IVokObjectMgr::Get()->GetVokSimController(100));
    Run();
    ASSERT_EQ(CountText("PlatoonSeekBehavior: Probing target"), 1u) << AllTexts();
    EXPECT_EQ(Types(team), (std::vector<std::int32_t>{kTeamStateChangeType, kTeamLocationBehaviorType, kTeamPatrolZoneBehaviorType}));
    EXPECT_FLOAT_EQ(Move(team)->GetTeamLocation().x, 0.0f) << "the first probe goes to the target";
    struct Case {
        float x;
        float expected;
    } const cases[] = {{0.9f, 0.9f}, {2.0f, 20.0f}};  // 0.9 and 1.1 travelled east
    // The order of the rows matters, since the travel is measured from the position before. 0.9 m
    // is too little to give a direction, so the target's own position is returned; a further 1.1 m
    // east gives the neighbour's x of 20.
    for (const Case& c : cases) {
        target->SetPosition(KQVector3(c.x, 0.0f, 0.0f));
        EXPECT_FLOAT_EQ(seek->PredictTargetLocation().x, c.expected) << c.x;
    }
    EXPECT_FALSE(seek->IsOrderCompleted());
    // Nothing is run in between: the order looks at the target when it is asked.
    target->mDead = true;
    EXPECT_TRUE(seek->IsOrderCompleted());
}

TEST_F(PlatoonOrdersTest, TheSeekSendsOneTeamAnIntervalLeavingEngagedTeamsAndProbingRespawnsAtOnce) {
    Grid(Centre({2}));
    Make(100, simulation_test::kClass_Soldier)->SetPosition(KQVector3(0.0f, 0.0f, 0.0f));
    FireTeamAI& a = Team({KQVector3(0.0f, 50.0f, 0.0f)});
    FireTeamAI& b = Team({KQVector3(0.0f, 60.0f, 0.0f)});
    auto* seek = Order<PlatoonSeekBehavior>();
    seek->SetTarget(IVokObjectMgr::Get()->GetVokSimController(100));
    // Only one team leaves at the first run, so the platoon is not sent out as a whole.
    Run();
    EXPECT_NE(Move(a), nullptr);
    EXPECT_EQ(Move(b), nullptr);
    Seconds(20);
    EXPECT_NE(Move(b), nullptr) << "the next team at the next interval";
    // All engaged: no orders, the interval goes on.
    a.Clear();
    b.Clear();
    Engage(a);
    Engage(b);
    // Kept to show that the timer moves on even when there is no free team. If it stood still, the
    // next team to become free would be sent outside the rhythm.
    const float before = seek->GetNextProbeTime();
    Seconds(20);
    EXPECT_EQ(Types(a), std::vector<std::int32_t>{kTeamEngagementBehaviorType});
    EXPECT_EQ(Types(b), std::vector<std::int32_t>{kTeamEngagementBehaviorType});
    EXPECT_GT(seek->GetNextProbeTime(), before);
    FireTeamAI& c = Team({KQVector3(0.0f, 70.0f, 0.0f)});
    // The new team does not wait for its interval.
    seek->OnFireTeamRespawned(&c);
    EXPECT_NE(Move(c), nullptr);
    // An order without a target is done.
    auto* none = PlatoonSeekBehavior::Allocate();
    EXPECT_TRUE(none->IsOrderCompleted());
    none->Release();
}

// --- patrol

class PlatoonPatrolTest : public PlatoonOrdersTest {
protected:
    // Zone 7: the box (-100, -100)-(x1, 100).
    void Zone(float x1) {
        // Cleared first, so that the zone with ScriptId 7, the number the tests pass to SetZone,
        // is the only one in the mission.
        data_.mMission.GetSetupFileData().Clear();
        simulation_test::ReadSetup(data_.mMission.GetSetupFileData(),
                                   "<Engine><ZoneList><Zone VeskId=\"1\" ScriptId=\"7\" Name=\"z\" Pos0=\"-100;-100;0;\" Pos1=\"" +
                                       std::to_string(x1) + ";100;0;\"/></ZoneList></Engine>");
    }
    // Staging areas in keys 0, 1, 2, ... (points by their cell), count of them.
    static void Areas(std::uint16_t count) {
        // The first nine keys fill the southern row at y -80 with x from -80 in steps of 20, so
        // for a small count the x alone tells which area a leg leads to.
        std::vector<Area> areas;
        for (std::uint16_t k = 0; k < count; ++k) {
            const KQVector3 p = CellPoint(k);
            areas.push_back({k, p.x, p.y, 0});
        }
        Grid(areas);
    }
    // Constructed with the fixture and so before SetUp: the mission is in place by the time the
    // platoon's manager is initialised.
    MissionData data_;
};

TEST_F(PlatoonPatrolTest, FiveStagingAreasArePatrolledInARandomOrderAndTheSixthLegGoesBackToTheFirst) {
    Zone(100.0f);
    Areas(5);
    FireTeamAI& team = Team({KQVector3(0.0f, 0.0f, 0.0f)});
    auto* patrol = Order<PlatoonPatrolBehavior>();
    patrol->SetZone(7);
    Run();
    EXPECT_EQ(CountText("PlatoonPatrolBehavior: BeginPatrollingPaths found 5 staging areas to patrol"), 1u) << AllTexts();
    std::set<std::uint16_t> keys;
    for (std::uint32_t i = 0; i < 5; ++i) keys.insert(patrol->GetPatrolCell(i));
    EXPECT_EQ(keys, (std::set<std::uint16_t>{0, 1, 2, 3, 4}));
    // 65535 marks an empty place. The filled ones stand together at the front of the 24.
    for (std::uint32_t i = 5; i < 24; ++i) EXPECT_EQ(patrol->GetPatrolCell(i), 65535u);
    std::vector<float> legs;
    for (int leg = 0; leg < 6; ++leg) {
        const TeamPathBehavior* path = Last<TeamPathBehavior>(team, kTeamPathBehaviorType);
        ASSERT_NE(path, nullptr) << leg;
        ASSERT_EQ(path->GetNumPoints(), 1u);
        legs.push_back(path->GetPoint(0).x);
        // An empty script is what tells the order that the leg is done. The following second then
        // gives the team its next one.
        team.Clear();
        Seconds(1);
    }
    // After five legs the index wraps round, so the sequence repeats in the same order and is not
    // drawn again.
    EXPECT_FLOAT_EQ(legs[5], legs[0]);
    EXPECT_FLOAT_EQ(legs[0], CellPoint(patrol->GetPatrolCell(0)).x);
    // A team still busy is left alone; a respawned one gets the next leg at once.
    Seconds(3);
    // Two behaviours are one order. Three more seconds without a Clear must not add a second one.
    EXPECT_EQ(team.GetNumBehaviors(), 2u);
    FireTeamAI& other = Team({KQVector3(0.0f, 0.0f, 0.0f)});
    patrol->OnFireTeamRespawned(&other);
    EXPECT_NE(Last<TeamPathBehavior>(other, kTeamPathBehaviorType), nullptr);
    EXPECT_FALSE(patrol->IsOrderCompleted());
}

TEST_F(PlatoonPatrolTest, OfAHundredStagingAreasTwentyFourAreTakenEachWithTheSameChance) {
    Zone(100.0f);
    std::vector<Area> areas;
    // The points reach from -80 to 80 and the zone from -100 to 100, so no area is lost at the
    // edge.
    for (std::uint16_t k = 0; k < 81; ++k) areas.push_back({k, CellPoint(k).x, CellPoint(k).y, 0});
    Grid(areas);  // 81 cells of 20 m: all in the zone
    Team({KQVector3(0.0f, 0.0f, 0.0f)});
    // Fixes the draws of the 400 runs, so that the counts below do not vary between runs of the
    // test.
    gRandom.Seed(5);
    std::vector<int> taken(81, 0);
    constexpr int kRuns = 400;
    for (int run = 0; run < kRuns; ++run) {
        auto* patrol = Order<PlatoonPatrolBehavior>();
        patrol->SetZone(7);
        Run();
        std::set<std::uint16_t> keys;
        for (std::uint32_t i = 0; i < 24; ++i) keys.insert(patrol->GetPatrolCell(i));
        // 24 different entries: no key is drawn twice for the same patrol. The loop after it uses
        // the keys as indexes into taken, so it must not be reached with a smaller set.
        ASSERT_EQ(keys.size(), 24u);
        for (std::uint16_t k : keys) ++taken[k];
    }
    // 24 of 81 each run: about 118 of 400 for every key, the first keys too.
    for (std::uint16_t k = 0; k < 81; ++k) EXPECT_NEAR(taken[k], kRuns * 24 / 81, 45) << k;
    EXPECT_EQ(CountText(" found 81 staging areas to patrol"), static_cast<std::size_t>(kRuns));
}

TEST_F(PlatoonPatrolTest, TheStoredFormRefusesAnIndexPastTheKeysAndEmptiesUnknownKeys) {
    Zone(100.0f);
    Areas(3);
    Team({KQVector3(0.0f, 0.0f, 0.0f)});
    auto* patrol = Order<PlatoonPatrolBehavior>();
    patrol->SetZone(7);
    Run();
    // Taken before ClearBehaviors, which ends the platoon's hold on the order.
    const std::string stored = Stored(*patrol);
    platoon_.ClearBehaviors();
    TerrainAnalysis::Get().Clear();
    Areas(2);  // key 2 no longer on the grid
    PlatoonPatrolBehavior* copy = PlatoonPatrolBehavior::Allocate();
    {
        std::istringstream in(stored);
        VokStreamReader reader(in, "test");
        ASSERT_TRUE(copy->ReadBehavior(reader));
    }
    std::set<std::uint16_t> keys;
    for (std::uint32_t i = 0; i < 24; ++i) keys.insert(copy->GetPatrolCell(i));
    // The order was stored with keys 0, 1 and 2. On a grid that has only 0 and 1, key 2 is
    // replaced by the empty mark, and the read still succeeds.
    EXPECT_EQ(keys, (std::set<std::uint16_t>{0, 1, 65535}));
    copy->Release();
    std::string bad = stored;
    // The 24 places have the indexes 0 to 23, so 24 is the first value that would read past them.
    bad.back() = 24;  // the next-key index
    PlatoonPatrolBehavior* refused = PlatoonPatrolBehavior::Allocate();
    std::istringstream in(bad);
    VokStreamReader reader(in, "test");
    EXPECT_FALSE(refused->ReadBehavior(reader));
    refused->Release();
}

// --- charge

TEST_F(PlatoonOrdersTest, AChargingTeamSlowsWithinTheEngageRange) {
    // The rows put the team just inside and just outside a range of 8 m.
    struct Case {
        float distance;
        bool slows;
    } const cases[] = {{7.9f, true}, {8.1f, false}};
    for (const Case& c : cases) {
        FireTeamAI& team = Team({KQVector3(0.0f, 50.0f, 0.0f)});
        auto* charge = Order<PlatoonChargeBehavior>();
        charge->SetLocation(KQVector3(0.0f, 0.0f, 0.0f));
        Run();
        EXPECT_EQ(CountText("PlatoonChargeBehavior: Rushing target"), 1u);
        ClearTexts();
        ASSERT_EQ(team.GetNumBehaviors(), 7u);
        // Set by hand because the team's own script is not executed here: the slow-down needs a
        // team that is moving at all costs.
        team.SetMovementROE(kMovementROEAdvanceAtAllCosts);
        Place(team, KQVector3(0.0f, c.distance, 0.0f));
        Run();
        // Either way the head is a state change, so the cast holds: a team left alone still has
        // the first of its seven behaviours there.
        const auto* head = static_cast<const TeamStateChange*>(team.TopBehavior());
        // Slowing replaces the whole script with one change of the movement rule. The count of 1
        // tells it from a script that merely begins with such a change.
        const bool slowed = head->GetKind() == TeamStateChange::kKind_MoveROE && head->GetValue() == kMovementROEAdvance &&
                            team.GetNumBehaviors() == 1u;
        EXPECT_EQ(slowed, c.slows) << c.distance;
        team.Clear();
        Place(team, KQVector3(500.0f, 500.0f, 0.0f));
        // The dead team stays in the platoon for the next row. Its death does not complete the
        // order either, because a charge at a place has no target that could die.
        Kill(team, 0);
        EXPECT_FALSE(charge->IsOrderCompleted()) << "a location charge";
    }
}

TEST_F(PlatoonOrdersTest, TheChargeResendsOneTeamAnIntervalUnlessItFightsNearTheTarget) {
    // Chosen around the 24 m limit: 20 m is near enough to let a fight go on, 25 m is not, and the
    // third team is kept idle.
    FireTeamAI& a = Team({KQVector3(0.0f, 20.0f, 0.0f)});
    FireTeamAI& b = Team({KQVector3(0.0f, 25.0f, 0.0f)});
    FireTeamAI& c = Team({KQVector3(0.0f, 60.0f, 0.0f)});
    TestController* target = Make(100, simulation_test::kClass_Soldier);
    target->SetPosition(KQVector3(0.0f, 0.0f, 0.0f));
    auto* charge = Order<PlatoonChargeBehavior>();
    charge->SetTarget(IVokObjectMgr::Get()->GetVokSimController(100));
    Run();
    // The first sending: six locked changes and a team location each.
    EXPECT_EQ(Types(c), (std::vector<std::int32_t>{kTeamStateChangeType, kTeamStateChangeType, kTeamStateChangeType,
                                                    kTeamStateChangeType, kTeamStateChangeType, kTeamStateChangeType,
                                                    kTeamLocationBehaviorType}));
    for (FireTeamAI* team : {&a, &b}) {
        team->Clear();
        // Puts the team into the state of one that is fighting and has already slowed down, so
        // that only its distance decides.
        team->SetMovementROE(kMovementROEAdvance);
        Engage(*team);
    }
    c.Clear();
    // Three teams, an interval of 5 s: each looked at every 15 s. At 20 m (beyond 8, within 24)
    // the fight goes on; at 25 m the team is sent again; the idle team is sent at its turn.
    std::map<const FireTeamAI*, int> sent;
    for (int s = 0; s < 30; ++s) {
        Seconds(1);
        for (FireTeamAI* team : {&a, &b, &c}) {
            // Seven behaviours are a fresh order. The script is emptied again straight away, or
            // the same sending would be counted in each following second.
            if (team->GetNumBehaviors() == 7u) {
                ++sent[team];
                team->Clear();
                if (team != &c) {
                    team->SetMovementROE(kMovementROEAdvance);
                    Engage(*team);
                }
            }
        }
    }
    // 30 s with a turn every 15 s gives a team two turns. The first used neither of them, the
    // other two used both.
    EXPECT_EQ(sent[&a], 0);
    EXPECT_EQ(sent[&b], 2);
    EXPECT_EQ(sent[&c], 2);
    // A respawned team is sent at once; the order is done when the target is dead.
    FireTeamAI& d = Team({KQVector3(0.0f, 90.0f, 0.0f)});
    charge->OnFireTeamRespawned(&d);
    EXPECT_EQ(d.GetNumBehaviors(), 7u);
    EXPECT_FALSE(charge->IsOrderCompleted());
    target->mDead = true;
    EXPECT_TRUE(charge->IsOrderCompleted());
}

// --- stored forms

TEST_F(PlatoonOrdersTest, EveryOrderReadsBackWhatItWroteAndRefusesAnUnknownState) {
    Grid(Centre({0, 4}));
    Team({KQVector3(0.0f, 40.0f, 0.0f)});
    Make(100, simulation_test::kClass_Soldier)->SetPosition(KQVector3(3.0f, 0.0f, 0.0f));
    const IVokSimController* target = IVokObjectMgr::Get()->GetVokSimController(100);
    std::vector<Behavior*> orders;
    auto* assault = PlatoonAssaultBehavior::Allocate();
    assault->SetLocation(KQVector3(1.0f, 2.0f, 0.0f));
    // A scale of its own, so that a reader that skipped the field would show up in the byte
    // comparison.
    assault->SetScale(0.25f);
    orders.push_back(assault);
    auto* defend = PlatoonDefendBehavior::Allocate();
    defend->SetLocation(KQVector3(1.0f, 2.0f, 0.0f));
    orders.push_back(defend);
    auto* seek = PlatoonSeekBehavior::Allocate();
    seek->SetTarget(target);
    EXPECT_EQ(seek->GetTargetID(), 100u);
    orders.push_back(seek);
    auto* charge = PlatoonChargeBehavior::Allocate();
    charge->SetTarget(target);
    orders.push_back(charge);
    for (Behavior* order : orders) {
        SCOPED_TRACE(order->GetName());
        platoon_.SetBehavior(order);
        // Two runs bring the order past its starting state before it is stored, so the bytes hold
        // more than freshly allocated values.
        Run(2);
        const std::string stored = Stored(*order);
        Behavior* copy = BehaviorClassTable::AllocateByType(order->Type());
        {
            std::istringstream in(stored);
            VokStreamReader reader(in, "test");
            ASSERT_TRUE(copy->ReadBehavior(reader));
        }
        // Writing the copy again and comparing bytes covers every stored field at once, without an
        // accessor for each.
        EXPECT_EQ(Stored(*copy), stored);
        copy->Release();
        // The state field, an i32 after the data before it, set to 9.
        std::string bad = stored;
        // The state is found by its distance from the end, which differs with the fields written
        // after it. A field added behind the state of an order changes its number here.
        const std::size_t fromEnd = order->Type() == kPlatoonAssaultBehaviorType  ? 21
                                    : order->Type() == kPlatoonDefendBehaviorType ? 19
                                    : order->Type() == kPlatoonSeekBehaviorType   ? 24
                                                                                  : 12;
        const std::size_t stateAt = stored.size() - fromEnd;
        // Overwrites one byte of the i32. On a little-endian platform it is the lowest one, which
        // turns a small state into 9.
        bad[stateAt] = 9;
        Behavior* refused = BehaviorClassTable::AllocateByType(order->Type());
        std::istringstream in(bad);
        VokStreamReader reader(in, "test");
        EXPECT_FALSE(refused->ReadBehavior(reader));
        // A refused object still has to be given back by whoever allocated it.
        refused->Release();
    }
    platoon_.ClearBehaviors();
}

}  // namespace
