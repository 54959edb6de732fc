// The player's order behaviours and his wingmen on teams of standing soldiers: the team
// suppression's shared end time, hold-fire end and stored form; the take-cover's runs ahead
// of the members' posts, its wait for the runners and its cover step; the protection's claim,
// formation and end; the wingman's player, settling, support of his shots, step out of his aim
// and hand-over.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "ai/AIParams.h"
#include "ai/FireTeamAI.h"
#include "ai/SquadFixture.h"
#include "ai/TeamFixture.h"
#include "ai/VokAIMgr.h"
#include "behaviors/BehaviorTable.h"
#include "behaviors/FiringBehaviors.h"
#include "behaviors/MoveBehaviors.h"
#include "behaviors/OrderBehaviors.h"
#include "behaviors/PlanStepBehaviors.h"
#include "behaviors/RunForCoverBehavior.h"
#include "behaviors/TeamHoldBehavior.h"
#include "behaviors/TeamWingmanBehavior.h"
#include "hud/IVokDisplayMgr.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/VokStreamReader.h"
#include "support/DruvoCapture.h"

namespace {

using tavrin::test::DruvoCapture;

class SquadOrderBehaviorsTest : public ai_test::TeamTest {
protected:
    void SetUp() override {
        TeamTest::SetUp();
        BehaviorTable::Install();
        mgr_ai_ = VokAIMgr::Create();
        ASSERT_EQ(mgr_ai_->Initialize(), 0);
        team_->SetName("_Alpha");
        lead_ = Member(10, KQVector3(0.0f, 0.0f, 0.0f));
        other_ = Member(11, KQVector3(0.0f, 10.0f, 0.0f));
        team_->SetFormationLeader(lead_);
    }
    void TearDown() override {
        for (IHumanAI* m : {static_cast<IHumanAI*>(lead_), static_cast<IHumanAI*>(other_)}) m->GetAI().Clear();
        team_->Clear();
        team_.reset();
        delete mgr_ai_;
        TeamTest::TearDown();
    }
    bool Run(Behavior& behavior) {
        bool completed = false;
        Behavior* add = nullptr;
        behavior.ExecuteFireTeam(team_.get(), completed, add);
        return completed;
    }
    static std::vector<std::int32_t> Types(IHumanAI* member) {
        std::vector<std::int32_t> types;
        for (const Behavior* b = member->GetAI().TopBehavior(); b; b = b->GetNext()) types.push_back(b->Type());
        return types;
    }

    VokAIMgr* mgr_ai_ = nullptr;
    DruvoCapture link_;
    ai_test::CountingAI* lead_ = nullptr;
    ai_test::CountingAI* other_ = nullptr;
};

TEST_F(SquadOrderBehaviorsTest, TheTeamSuppressesOneEndTimeEachFromHisOwnPlaceUntilHoldFire) {
    TeamSuppressBehavior* suppress = TeamSuppressBehavior::Allocate();
    suppress->SetTargetLocation(KQVector3(10.0f, 10.0f, 0.0f));
    const float start = KQClockMgr::GameTime();
    EXPECT_FALSE(Run(*suppress));
    const float end = suppress->GetEndTime();
    EXPECT_GE(end - start, AIParam(AIParams::aipTeamSuppressTimeMin));
    EXPECT_LE(end - start, AIParam(AIParams::aipTeamSuppressTimeMax));
    for (IHumanAI* m : {static_cast<IHumanAI*>(lead_), static_cast<IHumanAI*>(other_)}) {
        ASSERT_EQ(Types(m), std::vector<std::int32_t>{kSuppressBehaviorType});
        EXPECT_FLOAT_EQ(static_cast<const SuppressBehavior*>(m->GetAI().TopBehavior())->GetEndTime(), end);
    }
    // Stored and read back: the same state, end time and point; the copy carries on.
    FireTeamAI stored(0, 0, 2), read(0, 0, 3);
    stored.PushBack(suppress);
    std::ostringstream out;
    stored.KQScript::WriteScript(out);
    std::istringstream in(out.str());
    VokStreamReader reader(in, "test");
    ASSERT_TRUE(read.KQScript::ReadScript(reader));
    auto* copy = dynamic_cast<TeamSuppressBehavior*>(read.TopBehavior());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetSuppressState(), 1);
    EXPECT_FLOAT_EQ(copy->GetEndTime(), end);
    EXPECT_FLOAT_EQ(copy->GetTargetLocation().x, 10.0f);
    // Hold fire ends it before the end time: the cover step on the next run.
    EXPECT_FALSE(Run(*copy));
    team_->SetHoldFire(true);
    EXPECT_FALSE(Run(*copy));
    EXPECT_TRUE(Run(*copy));
    EXPECT_TRUE(team_->IsTopBehavior(kTeamCoverBehaviorType)) << "a team without a player covers its threat";
    stored.Clear();
    read.Clear();
}

TEST_F(SquadOrderBehaviorsTest, TakeCoverRunsAheadOfTheMembersPostsAndWaitsForTheLastRunner) {
    // The leader keeps a post that never ends by itself (a cover area without an end time, as
    // the squad's sectors once it stands): behind it a run would never start.
    lead_->GetAI().PushFront(CoverAreaBehavior::Allocate());
    TeamTakeCoverBehavior* cover = TeamTakeCoverBehavior::Allocate();
    EXPECT_FALSE(Run(*cover));  // start: no leader check
    EXPECT_FALSE(Run(*cover));  // the runs
    EXPECT_EQ(Types(lead_), (std::vector<std::int32_t>{kRunForCoverBehaviorType, kCoverAreaBehaviorType}))
        << "the run heads his script, his post behind it";
    EXPECT_EQ(Types(other_), std::vector<std::int32_t>{kRunForCoverBehaviorType});
    lead_->GetAI().PopFront();
    EXPECT_FALSE(Run(*cover)) << "one still runs for cover";
    other_->GetAI().Clear();
    EXPECT_TRUE(Run(*cover)) << "the leader's post, back at his head, is no run";
    EXPECT_TRUE(team_->IsTopBehavior(kTeamCoverBehaviorType));
    cover->Release();
}

// --- protect friendly

// Alpha holds the player (1) and soldier 2; Bravo soldiers 5 and 6, Charlie soldier 7.
class ProtectFriendlyTest : public ai_test::SquadOrdersTest {
protected:
    void SetUp() override {
        BehaviorTable::Install();
        SquadOrdersTest::SetUp();
        MakeSquad(2);
        for (std::uint32_t id : {5u, 6u}) {
            Make(id, simulation_test::kClass_Soldier, "b");
            ASSERT_TRUE(ai_->CreateHumanAI(0, 0, 1, id - 5, "b", id));
        }
        Make(7, simulation_test::kClass_Soldier, "c");
        ASSERT_TRUE(ai_->CreateHumanAI(0, 0, 2, 0, "c", 7));
    }
    void TearDown() override {
        for (std::uint32_t t = 0; t < 3; ++t) {
            for (std::uint32_t m = 0; m < Team(t).GetNumMembers(); ++m) Team(t).GetHumanAI(m)->GetAI().Clear();
            Team(t).Clear();
        }
        SquadOrdersTest::TearDown();
    }
    TeamProtectFriendlyBehavior* Protect(std::uint32_t team) {
        TeamProtectFriendlyBehavior* protect = TeamProtectFriendlyBehavior::Allocate();
        protect->SetTargetID(2);
        Team(team).PushBack(protect);
        return protect;
    }
    bool Run(std::uint32_t team, Behavior& behavior) {
        bool completed = false;
        Behavior* add = nullptr;
        behavior.ExecuteFireTeam(&Team(team), completed, add);
        return completed;
    }
    std::size_t CountText(const std::string& part) const {
        std::size_t n = 0;
        for (const auto& r : link_.Records(5)) n += Text(r).find(part) != std::string::npos;
        return n;
    }
    DruvoCapture link_;
};

TEST_F(ProtectFriendlyTest, TheTeamClaimsTheSoldierAndKeepsInFormationOnHimReissuedWhenOneRunsOut) {
    TeamProtectFriendlyBehavior* protect = Protect(1);
    protect->SetArrivalDistance(2.5f);
    EXPECT_FALSE(Run(1, *protect));
    EXPECT_EQ(protect->GetProtectState(), 1);
    EXPECT_EQ(Soldier(2).GetEscortTeam(), &Team(1));
    EXPECT_FALSE(Run(1, *protect));
    for (std::uint32_t m = 0; m < 2; ++m) {
        IHumanAI* member = Team(1).GetHumanAI(m);
        const auto* follow = dynamic_cast<const MoveInFormationBehavior*>(member->GetAI().TopBehavior());
        ASSERT_NE(follow, nullptr);
        EXPECT_EQ(follow->GetLeaderID(), 2);
        EXPECT_FLOAT_EQ(follow->GetSpacing(), 2.5f) << "the arrival distance is the walk's arrival radius";
        EXPECT_LT(follow->GetExtraTolerance(), 0.0f) << "and adds nothing to how far he may fall behind";
        EXPECT_EQ(member->GetFormationSlot(), m) << "his slot is his member index";
    }
    // A mark below the second member's walk shows whether his script was given anew.
    AI& second = Team(1).GetHumanAI(1)->GetAI();
    second.PushBack(DelayBehavior::Allocate());
    EXPECT_FALSE(Run(1, *protect));
    EXPECT_EQ(second.GetNumBehaviors(), 2u) << "nobody ran out: nothing given";
    Team(1).GetHumanAI(0)->GetAI().Clear();
    EXPECT_FALSE(Run(1, *protect));
    EXPECT_EQ(second.GetNumBehaviors(), 1u) << "one ran out: all given anew";
    ASSERT_NE(Team(1).GetHumanAI(0)->GetAI().TopBehavior(), nullptr);
    // The same order again to the same team is accepted.
    TeamProtectFriendlyBehavior* again = Protect(1);
    EXPECT_FALSE(Run(1, *again));
    EXPECT_EQ(again->GetProtectState(), 1);
}

TEST_F(ProtectFriendlyTest, ASecondTeamEndsAtOnceCoveringAndOnlyADeadTargetLeavesNoEscort) {
    TeamProtectFriendlyBehavior* protect = Protect(1);
    ASSERT_FALSE(Run(1, *protect));
    TeamProtectFriendlyBehavior* second = Protect(2);
    EXPECT_FALSE(Run(2, *second));
    EXPECT_EQ(CountText("This bloke is already being protected! < ID2 >. This is not currently handled!!"), 1u);
    EXPECT_TRUE(Run(2, *second));
    IHumanAI* covering = Team(2).GetHumanAI(0);
    ASSERT_NE(covering->GetAI().TopBehavior(), nullptr);
    EXPECT_EQ(covering->GetAI().TopBehavior()->Type(), kRunForCoverBehaviorType);
    EXPECT_EQ(covering->GetAI().TopBehavior()->GetNext()->Type(), kCoverAreaBehaviorType);
    EXPECT_EQ(Soldier(2).GetEscortTeam(), &Team(1)) << "the first team's claim stays";

    // Lying incapacitated he is protected still; his death ends it.
    Body(2).mDown = true;
    EXPECT_FALSE(Run(1, *protect));
    EXPECT_EQ(protect->GetProtectState(), 1);
    Body(2).mDead = true;
    EXPECT_FALSE(Run(1, *protect));
    EXPECT_EQ(CountText(" Protect Friendly target dead, ending Protect Friendly behavior."), 1u);
    EXPECT_TRUE(Run(1, *protect));
    EXPECT_EQ(Soldier(2).GetEscortTeam(), nullptr);
}

// --- wingman

class FakeAimDisplay final : public VokDisplayStandIn {
public:
    IVokSimController* GetAimTarget() const override { return mAimed; }
    IVokSimController* mAimed = nullptr;
};

class WingmanTest : public ai_test::TeamTest {
protected:
    void SetUp() override {
        TeamTest::SetUp();
        BehaviorTable::Install();
        mgr_ai_ = VokAIMgr::Create();
        ASSERT_EQ(mgr_ai_->Initialize(), 0);
        previousDisplay_ = IVokDisplayMgr::Set(&display_);
        team_->SetName("_Alpha");
        player_ = Member(10, KQVector3(0.0f, 0.0f, 0.0f));
        left_ = Member(11, KQVector3(0.0f, 2.0f, 0.0f));
        behind_ = Member(12, KQVector3(-3.0f, -2.0f, 0.0f));
        Body(0).mAI = false;
        wingman_ = TeamWingmanBehavior::Allocate();
        team_->PushFront(wingman_);
    }
    void TearDown() override {
        IVokDisplayMgr::Set(previousDisplay_);
        for (std::uint32_t m = 0; m < team_->GetNumMembers(); ++m) team_->GetHumanAI(m)->GetAI().Clear();
        team_->Clear();
        team_.reset();
        delete mgr_ai_;
        TeamTest::TearDown();
    }
    // One run after a frame of 0.1 s; true when the wingman ended.
    bool Step() {
        Frame(100);
        bool completed = false;
        Behavior* add = nullptr;
        wingman_->ExecuteFireTeam(team_.get(), completed, add);
        added_ = add;
        return completed;
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) Step();
    }
    std::size_t CountText(const std::string& part) const {
        std::size_t n = 0;
        for (const auto& record : link_.Records(5))
            n += std::string(reinterpret_cast<const char*>(record.data() + 12)).find(part) != std::string::npos;
        return n;
    }

    VokAIMgr* mgr_ai_ = nullptr;
    FakeAimDisplay display_;
    IVokDisplayMgr* previousDisplay_ = nullptr;
    DruvoCapture link_;
    ai_test::CountingAI* player_ = nullptr;
    ai_test::CountingAI* left_ = nullptr;
    ai_test::CountingAI* behind_ = nullptr;
    TeamWingmanBehavior* wingman_ = nullptr;
    Behavior* added_ = nullptr;
};

TEST_F(WingmanTest, TheLaterOfTwoPlayersLeadsAndAChangeOfPlayerRestarts) {
    Body(1).mAI = false;
    Step();
    EXPECT_EQ(wingman_->GetPlayerID(), 11);
    EXPECT_EQ(team_->GetFormationLeader(), left_);
    ASSERT_NE(behind_->GetAI().TopBehavior(), nullptr);
    EXPECT_EQ(behind_->GetAI().TopBehavior()->Type(), kMoveInFormationBehaviorType);
    const std::size_t restarts = CountText("_Alpha: restarting wingman");
    Body(1).mAI = true;
    Step();
    EXPECT_EQ(wingman_->GetPlayerID(), 10);
    EXPECT_EQ(CountText("_Alpha: restarting wingman"), restarts + 1);
}

TEST_F(WingmanTest, ShortStopsAddUpToTheSettleThatSendsTheMembersToTheirSectors) {
    Step();  // the start
    Steps(25);
    Body(0).SetPosition(KQVector3(0.5f, 0.0f, 0.0f));
    Step();  // he moved: no time added, none taken away
    Steps(24);
    EXPECT_EQ(wingman_->GetWingmanState(), TeamWingmanBehavior::kFollowing);
    EXPECT_NEAR(wingman_->GetSettleTime(), 4.9f, 0.01f);
    Steps(2);
    EXPECT_EQ(wingman_->GetWingmanState(), TeamWingmanBehavior::kSettled);
    for (IHumanAI* m : {static_cast<IHumanAI*>(left_), static_cast<IHumanAI*>(behind_)}) {
        ASSERT_NE(m->GetAI().TopBehavior(), nullptr);
        EXPECT_EQ(m->GetAI().TopBehavior()->Type(), kCoverAreaBehaviorType);
    }
}

TEST_F(WingmanTest, ThePlayersShotsGetOneAnswerASecondOnlyOnceHeHasStoodStill) {
    Step();
    wingman_->OnMemberFired(*team_, player_);
    EXPECT_EQ(CountText("_Alpha: supporting player"), 0u) << "still walking";
    wingman_->OnMemberFired(*team_, left_);
    Steps(6);
    wingman_->OnMemberFired(*team_, player_);
    wingman_->OnMemberFired(*team_, player_);
    EXPECT_EQ(CountText("_Alpha: supporting player"), 1u) << "once a second";
    EXPECT_EQ(wingman_->GetWingmanState(), TeamWingmanBehavior::kSupporting);
    // The mate behind him and to the side is sent up level with him (no walkable ground
    // here: only the cover along his aim); the mate beside him covers.
    EXPECT_EQ(CountText(": wingman support, can't find a valid probe location"), 1u);
    EXPECT_EQ(CountText(": i'm close enough, just covering"), 1u);
    Steps(11);
    wingman_->OnMemberFired(*team_, player_);
    EXPECT_EQ(CountText("_Alpha: supporting player"), 2u);
    // The mate beside him already covers: his arc is turned to the aim; the one behind is
    // sent up again.
    EXPECT_EQ(CountText(": that's already in my cover arc, centering arc on it"), 1u);
    EXPECT_EQ(CountText(": wingman support, can't find a valid probe location"), 2u);
    const auto* arc = dynamic_cast<const CoverAreaBehavior*>(left_->GetAI().TopBehavior());
    ASSERT_NE(arc, nullptr);
    EXPECT_FLOAT_EQ(arc->GetDirection().x, 1.0f);
}

TEST_F(WingmanTest, OnlyTwoSecondsOfAimOnATeammateMoveHim) {
    Steps(53);
    ASSERT_EQ(wingman_->GetWingmanState(), TeamWingmanBehavior::kSettled);
    // An enemy under the aim: nobody.
    simulation_test::TestController* enemy = Make(40, simulation_test::kClass_Soldier, "enemy");
    display_.mAimed = enemy;
    Steps(30);
    EXPECT_EQ(wingman_->GetInTheWayID(), -1);
    display_.mAimed = &Body(1);
    Steps(16);
    EXPECT_EQ(wingman_->GetInTheWayID(), 11);
    EXPECT_EQ(CountText("GetOuttaTheWay"), 0u) << "1.5 s of aim";
    Steps(8);
    // No ground here to stand on: the step is tried and given up, again on each run.
    EXPECT_GE(CountText("TeamWingmanBehavior::GetOuttaTheWay: No nav point found in proximity we can move to? ("), 1u);
    EXPECT_EQ(left_->GetAI().TopBehavior()->Type(), kCoverAreaBehaviorType) << "no step pushed";
}

// A mate sent to cover beyond the 7.5 m the wingman keeps his mates within (the console's
// run searches 40 m) keeps his run: cleared there, he would stand where the clearing caught
// him, since a formation without the player's trail leaves him in place. A mate who strays
// without such a run still brings the team back to following.
TEST_F(WingmanTest, AMateRunningForCoverFarOffKeepsHisRun) {
    Steps(53);
    ASSERT_EQ(wingman_->GetWingmanState(), TeamWingmanBehavior::kSettled);
    RunForCoverBehavior* run = RunForCoverBehavior::Allocate();
    ASSERT_NE(run, nullptr);
    run->SetThreatLocation(KQVector3(0.0f, 0.0f, 1.5f));
    run->SetSearchRadius(40.0f);
    left_->GetAI().PushFront(run);
    Body(1).SetPosition(KQVector3(-9.0f, 2.0f, 0.0f));
    Steps(3);
    EXPECT_EQ(wingman_->GetWingmanState(), TeamWingmanBehavior::kSettled) << "the runner is not left behind";
    ASSERT_NE(left_->GetAI().TopBehavior(), nullptr);
    EXPECT_EQ(left_->GetAI().TopBehavior()->Type(), kRunForCoverBehaviorType);

    Body(2).SetPosition(KQVector3(-9.0f, -2.0f, 0.0f));
    Step();
    EXPECT_EQ(wingman_->GetWingmanState(), TeamWingmanBehavior::kFollowing);
    ASSERT_NE(behind_->GetAI().TopBehavior(), nullptr);
    EXPECT_EQ(behind_->GetAI().TopBehavior()->Type(), kMoveInFormationBehaviorType);
    EXPECT_EQ(left_->GetAI().TopBehavior()->Type(), kRunForCoverBehaviorType) << "the run is kept when the rest form up";
}

TEST_F(WingmanTest, WithoutAPlayerTheTeamKeepsAFollowingHoldOrGetsOneThatTakesNoCover) {
    Step();
    team_->SetMovementROE(kMovementROEHold);
    TeamHoldBehavior* hold = TeamHoldBehavior::Allocate();
    team_->PushBack(hold);
    Body(0).mDead = true;
    EXPECT_TRUE(Step());
    EXPECT_EQ(added_, nullptr) << "the hold behind it stays";
    EXPECT_EQ(CountText("_Alpha: done with wingman, no player on team"), 1u);
    EXPECT_EQ(left_->GetAI().TopBehavior(), nullptr) << "scripts cleared";
    team_->RemoveAt(1);
    EXPECT_TRUE(Step());
    auto* inserted = dynamic_cast<TeamHoldBehavior*>(added_);
    ASSERT_NE(inserted, nullptr);
    EXPECT_FALSE(inserted->IsTakingCover());
    EXPECT_EQ(CountText("_Alpha: dropping wingman, inserting hold"), 1u);
    inserted->Release();
    // Not holding: the members cover the way the leader faces.
    team_->SetMovementROE(kMovementROEAdvance);
    EXPECT_TRUE(Step());
    EXPECT_EQ(added_, nullptr);
    ASSERT_NE(left_->GetAI().TopBehavior(), nullptr);
    EXPECT_EQ(left_->GetAI().TopBehavior()->Type(), kCoverAreaBehaviorType);
}

}  // namespace
