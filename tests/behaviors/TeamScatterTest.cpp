// The fire team's scatter from an explosive and its investigation of a spot, on teams of
// standing soldiers: who is sent and with what, the end time, the contact that ends a look,
// a new spot that starts it again, and both behaviours' stored forms.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "ai/FireTeamAI.h"
#include "ai/TeamFixture.h"
#include "ai/VokAIMgr.h"
#include "behaviors/BehaviorTable.h"
#include "behaviors/MoveBehaviors.h"
#include "behaviors/RunForCoverBehavior.h"
#include "behaviors/RunFromExplosionBehavior.h"
#include "behaviors/ScatterBehavior.h"
#include "behaviors/TeamInvestigationBehavior.h"
#include "behaviors/TeamMoves.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/VokStreamReader.h"
#include "support/DruvoCapture.h"

namespace {

using tavrin::test::DruvoCapture;

// Runs the fire team's two group behaviours one step at a time on members standing still, and
// reads the outcome from three places: the members' scripts, the lines sent to the debugging link,
// and the behaviour's own state. A test places members, names a leader, sets up a behaviour and
// calls Run, moving the clock between calls where the end time matters. The stored forms go
// through the script of team_ into a second team, which owns what was read until it is cleared.
class TeamScatterTest : public ai_test::TeamTest {
protected:
    void SetUp() override {
        TeamTest::SetUp();
        BehaviorTable::Install();
        mgr_ai_ = VokAIMgr::Create();
        ASSERT_EQ(mgr_ai_->Initialize(), 0);
        // The name opens each line the team sends, so the expected texts start with "Gate: ".
        team_->SetName("Gate");
    }
    void TearDown() override {
        // The team goes first, while the AI manager and the base fixture's objects still exist;
        // the base is torn down last.
        team_.reset();
        delete mgr_ai_;
        TeamTest::TearDown();
    }
    bool Run(Behavior& behavior) {
        bool completed = false;
        Behavior* add = nullptr;
        // The step is called directly, not through the team's script, so nothing pops or releases
        // the behaviour when it completes. The caller keeps it and may run it again.
        behavior.ExecuteFireTeam(team_.get(), completed, add);
        EXPECT_EQ(add, nullptr);
        return completed;
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        // The text starts at byte 12 of a type 5 record and is read up to its terminating zero.
        for (const auto& record : link_.Records(5)) texts.emplace_back(reinterpret_cast<const char*>(record.data() + 12));
        return texts;
    }
    // The types on a member's script, head first.
    static std::vector<std::int32_t> Types(IHumanAI* member) {
        std::vector<std::int32_t> types;
        for (const Behavior* b = member->GetAI().TopBehavior(); b; b = b->GetNext()) types.push_back(b->Type());
        return types;
    }
    // The behaviour written in its team's script and read back into another team.
    template <typename T>
    const T* RoundTrip(Behavior* behavior, FireTeamAI& read) {
        // The team's script takes the behaviour over here, so the caller must not release it but
        // clears team_ instead. The result belongs to the script of read and dies with its Clear.
        // It is null when the read fails, the script is empty or the top behaviour has another
        // type.
        team_->PushBack(behavior);
        std::ostringstream out;
        team_->KQScript::WriteScript(out);
        std::istringstream in(out.str());
        VokStreamReader reader(in, "test");
        if (!read.KQScript::ReadScript(reader) || !read.TopBehavior()) return nullptr;
        return dynamic_cast<const T*>(read.TopBehavior());
    }
    static float Now() { return KQClockMgr::GameTime(); }

    VokAIMgr* mgr_ai_ = nullptr;
    DruvoCapture link_;
};

// --- scatter

TEST_F(TeamScatterTest, EveryFreeAIMemberRunsThenCoversAndTheRestKeepTheirScripts) {
    IHumanAI* lead = Member(10, KQVector3(0.0f, 0.0f, 0.0f));
    IHumanAI* other = Member(11, KQVector3(-2.0f, 0.0f, 0.0f));
    IHumanAI* player = Member(12, KQVector3(-4.0f, 0.0f, 0.0f));
    // The third member is turned into the player's soldier, whom the scatter must pass over.
    Body(2).mAI = false;
    team_->SetFormationLeader(lead);
    // Each script starts with a walk, so a replaced script can be told from an untouched one.
    for (IHumanAI* m : {lead, other, player}) m->GetAI().PushFront(LocationBehavior::Allocate());
    struct Case {
        bool fromExplosion;
        std::int32_t run;
    } const cases[] = {{false, kRunForCoverBehaviorType}, {true, kRunFromExplosionBehaviorType}};
    // Both cases use the same team. In the second pass the members still hold the first pass's
    // pair, so an exact match of two entries also shows that the old orders are replaced and not
    // added to.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fromExplosion);
        const std::size_t before = Texts().size();
        ScatterBehavior* scatter = ScatterBehavior::Allocate();
        const KQVector3 grenade(3.0f, 1.0f, 0.0f);
        // The first place is the explosive, the second is where the members look once in cover,
        // and the last value is a game time, not a duration.
        scatter->SetScatter(grenade, KQVector3(20.0f, 0.0f, 0.0f), Now() + 3.0f);
        scatter->SetRunFromExplosion(c.fromExplosion);
        EXPECT_FALSE(Run(*scatter));
        for (IHumanAI* m : {lead, other}) {
            ASSERT_EQ(Types(m), (std::vector<std::int32_t>{c.run, kCoverAreaBehaviorType})) << "the old walk is gone";
            const auto* cover = static_cast<const CoverAreaBehavior*>(m->GetAI().TopBehavior()->GetNext());
            EXPECT_FLOAT_EQ(cover->GetCoverLocation().x, 20.0f) << "covering where the danger came from";
            EXPECT_FALSE(cover->AdjustsStance()) << "the stance is the run's";
        }
        // The explosive's place goes into whichever run was chosen; the radii are values the
        // scatter fills in itself, as the test sets none.
        if (c.fromExplosion) {
            const auto* run = static_cast<const RunFromExplosionBehavior*>(lead->GetAI().TopBehavior());
            EXPECT_FLOAT_EQ(run->GetExplosionLocation().x, grenade.x);
            EXPECT_FLOAT_EQ(run->GetBlastRadius(), 10.0f);
            EXPECT_FLOAT_EQ(run->GetMinCoverDistance(), 5.0f);
        } else {
            const auto* run = static_cast<const RunForCoverBehavior*>(lead->GetAI().TopBehavior());
            EXPECT_FLOAT_EQ(run->GetThreatLocation().y, grenade.y);
            EXPECT_FLOAT_EQ(run->GetSearchRadius(), 50.0f);
        }
        EXPECT_EQ(Types(player), std::vector<std::int32_t>{kLocationBehaviorType}) << "the player's soldier is left alone";
        ASSERT_EQ(Texts().size(), before + 1);
        EXPECT_EQ(Texts().back(), "Gate: scattering");
        // 2.9 s is still short of the 3 s end time; the further 200 ms make 3.1 s and pass it.
        Advance(2900);
        EXPECT_FALSE(Run(*scatter)) << "the members are sent once";
        EXPECT_EQ(Types(lead).size(), 2u);
        Advance(200);
        EXPECT_TRUE(Run(*scatter));
        EXPECT_EQ(Texts().back(), "Gate: done scattering");
        EXPECT_EQ(Types(lead).size(), 2u) << "finishing leaves the members' scripts";
        scatter->Release();
    }
}

TEST_F(TeamScatterTest, AnEndTimeInThePastEndsInTheStepThatSendsTheMembers) {
    IHumanAI* lead = Member(10);
    team_->SetFormationLeader(lead);
    ScatterBehavior* scatter = ScatterBehavior::Allocate();
    scatter->SetScatter(KQVector3(1.0f, 0.0f, 0.0f), KQVector3(1.0f, 0.0f, 0.0f), Now() - 1.0f);
    // The first step does both jobs: it hands out the scripts and then finds the time already
    // over, so it completes without a second call.
    EXPECT_TRUE(Run(*scatter));
    EXPECT_EQ(Types(lead).size(), 2u);
    const std::vector<std::string> texts = Texts();
    // The two last lines are taken by iterator below, which needs at least two to exist.
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(texts.end() - 2, texts.end()),
              (std::vector<std::string>{"Gate: scattering", "Gate: done scattering"}));
    scatter->Release();
}

TEST_F(TeamScatterTest, TheScatterKeepsItsPlacesAndTimeButNotItsRunChoice) {
    Member(10);
    ScatterBehavior* scatter = ScatterBehavior::Allocate();
    scatter->SetScatter(KQVector3(1.0f, 2.0f, 3.0f), KQVector3(4.0f, 5.0f, 6.0f), 7.5f);
    scatter->SetRunFromExplosion(true);
    FireTeamAI read(0, 0, 1);
    const auto* back = RoundTrip<ScatterBehavior>(scatter, read);
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->GetExplosiveLocation().z, 3.0f);
    EXPECT_FLOAT_EQ(back->GetCoverFromLocation().y, 5.0f);
    EXPECT_FLOAT_EQ(back->GetEndTime(), 7.5f);
    EXPECT_FALSE(back->IsStarted());
    EXPECT_FALSE(back->RunsFromExplosion()) << "not stored";
    // Both scripts are emptied before the next Allocate, so the object that had its run choice set
    // is back in the pool and may be the one handed out.
    read.Clear();
    team_->Clear();
    ScatterBehavior* again = ScatterBehavior::Allocate();
    EXPECT_FALSE(again->RunsFromExplosion()) << "a pooled object keeps nothing of its last user";
    again->Release();
}

// --- investigation

TEST_F(TeamScatterTest, TheInvestigationMovesTheTeamUntilContactOrArrival) {
    IHumanAI* lead = Member(10, KQVector3(0.0f, 0.0f, 0.0f));
    IHumanAI* other = Member(11, KQVector3(-2.0f, 0.0f, 0.0f));
    team_->SetFormationLeader(lead);

    // Contact before the first step: nobody moves.
    team_->SetAlertState(3, true);
    TeamInvestigationBehavior* look = TeamInvestigationBehavior::Allocate();
    look->SetLocation(KQVector3(30.0f, 0.0f, 0.0f));
    EXPECT_TRUE(Run(*look));
    EXPECT_TRUE(look->IsScriptEmpty());
    look->Release();

    team_->SetAlertState(0, true);
    // A walk on the second member makes the clearing of the members' scripts visible.
    other->GetAI().PushFront(LocationBehavior::Allocate());
    look = TeamInvestigationBehavior::Allocate();
    look->SetLocation(KQVector3(30.0f, 0.0f, 0.0f));
    EXPECT_FALSE(Run(*look));
    // The team's move sits on the investigation's own script, not on the team's.
    ASSERT_TRUE(look->IsTopBehavior(kTeamLocationBehaviorType));
    EXPECT_FLOAT_EQ(static_cast<const TeamLocationBehavior*>(look->TopBehavior())->GetTeamLocation().x, 30.0f);
    EXPECT_NE(Types(other), std::vector<std::int32_t>{kLocationBehaviorType}) << "the members' scripts are cleared";

    // A new spot starts the move again there.
    look->SetLocation(KQVector3(0.0f, 25.0f, 0.0f));
    // Setting another spot drops the started mark; the move itself is replaced only by the next
    // step.
    EXPECT_FALSE(look->IsStarted());
    EXPECT_FALSE(Run(*look));
    ASSERT_TRUE(look->IsTopBehavior(kTeamLocationBehaviorType));
    EXPECT_FLOAT_EQ(static_cast<const TeamLocationBehavior*>(look->TopBehavior())->GetTeamLocation().y, 25.0f);
    EXPECT_EQ(look->TopBehavior()->GetNext(), nullptr) << "the old move is gone";

    // Contact while moving ends it at once.
    team_->SetAlertState(3, true);
    EXPECT_TRUE(Run(*look));
    EXPECT_TRUE(look->IsInterruptedByHold());

    FireTeamAI read(0, 0, 1);
    // Its own script is emptied so that the stored form holds the investigation alone. RoundTrip
    // then gives it to team_, whose Clear at the end takes the place of a Release.
    look->Clear();
    const auto* back = RoundTrip<TeamInvestigationBehavior>(look, read);
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->GetSpot().y, 25.0f);
    // Unlike the scatter above, which never ran, this one was started, and the mark survives both
    // the contact and the stream.
    EXPECT_TRUE(back->IsStarted());
    read.Clear();
    team_->Clear();
}

}  // namespace
