// One soldier running on a flat 20 x 20 m floor without cover points: from an explosive (the
// reach of the blast, its radius and 5 m with the edge included, a location that is none, the
// run straight out beyond the radius, the two seconds down, the walk back, the stored form),
// and for cover (a locked prone stance, and no cover: a stance lower where he stands); which
// of the two runs a grenade by his team starts.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ai/FireTeamAI.h"
#include "ai/VokAIMgr.h"
#include "behaviors/BehaviorTable.h"
#include "behaviors/MoveBehaviors.h"
#include "behaviors/RunForCoverBehavior.h"
#include "behaviors/RunFromExplosionBehavior.h"
#include "behaviors/ScatterBehavior.h"
#include "frame/messages/VokStreamReader.h"
#include "human/collision/CollisionFixture.h"
#include "support/DruvoCapture.h"
#include "unitai/HumanAI.h"

namespace {

// Unlike the messages, which last for a whole test, the soldiers' scripts and the team's script
// are left to each test to empty.
class SoldierRunsTest : public human_test::CollisionTest {
protected:
    void SetUp() override {
        CollisionTest::SetUp();
        BehaviorTable::Install();
        mgr_ai_ = VokAIMgr::Create();
        ASSERT_EQ(mgr_ai_->Initialize(), 0);
        BuildFlatMesh();
    }
    // The AIs are destroyed before the manager, and both before the base fixture takes down the
    // simulated bodies.
    void TearDown() override {
        ais_.clear();
        delete mgr_ai_;
        CollisionTest::TearDown();
    }
    // All soldiers carry the same name, so a line that was heard does not tell which of them
    // spoke.
    HumanAI& Enlisted(std::uint32_t id, const KQVector3& at) {
        SimHuman& s = Soldier(id, at);
        s.SetControlFlags(SimHuman::kControl_AI);
        ais_.push_back(std::make_unique<HumanAI>(id));
        HumanAI& made = *ais_.back();
        made.SetName("soldier");
        made.SetFireTeam(&team_);
        made.BindBody(&s);
        return made;
    }
    // Gives one step and reports only whether the behaviour is done; a behaviour it asks to add is
    // dropped.
    bool Run(Behavior& run, HumanAI& ai) {
        bool completed = false;
        Behavior* add = nullptr;
        run.ExecuteHuman(&ai, completed, add);
        return completed;
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& record : link_.Records(5)) texts.emplace_back(reinterpret_cast<const char*>(record.data() + 12));
        return texts;
    }
    // The whole line must match, with the name in front, not just a part of it.
    bool Heard(const std::string& text) const {
        for (const std::string& t : Texts())
            if (t == text) return true;
        return false;
    }

    VokAIMgr* mgr_ai_ = nullptr;
    FireTeamAI team_{0, 0, 0};
    std::vector<std::unique_ptr<HumanAI>> ais_;
    tavrin::test::DruvoCapture link_;
};

TEST_F(SoldierRunsTest, OnlyASoldierWithinTheBlastAndFiveMetresRuns) {
    // The soldier stands at x = 17. From x = 2 that is 15 m, the default radius of 10 m and the 5
    // m, and still counts; from 1.99 it is 15.01 m and does not. The first explosive is also 5 m
    // up, which would make 15.8 m in space, so height is left out. A location of all zeros counts
    // as none.
    struct Case {
        const char* what;
        KQVector3 explosion;
        bool runs;
        const char* line;
    } const cases[] = {
        {"exactly at the reach", {2.0f, 10.0f, 5.0f}, true, nullptr},
        {"a centimetre beyond", {1.99f, 10.0f, 0.0f}, false, "soldier: No worries mate, it's way out of range"},
        {"no location", {0.0f, 0.0f, 0.0f}, false, "soldier: RunFromExplosionBehavior does not have a valid location"},
    };
    std::uint32_t id = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HumanAI& ai = Enlisted(id++, KQVector3(17.0f, 10.0f, 0.0f));
        ASSERT_FLOAT_EQ(ai.GetLocation().x, 17.0f);
        RunFromExplosionBehavior* run = RunFromExplosionBehavior::Allocate();
        run->SetExplosionLocation(c.explosion);
        // The first run does not complete even when there is nothing to run from: it only moves to
        // the finish state, and the next run ends the behaviour.
        EXPECT_FALSE(Run(*run, ai));
        EXPECT_EQ(run->GetState(), c.runs ? RunFromExplosionBehavior::kRunning : RunFromExplosionBehavior::kFinish);
        if (c.line) {
            EXPECT_TRUE(Heard(c.line)) << c.line;
        }
        if (!c.runs) {
            EXPECT_TRUE(Run(*run, ai));
            EXPECT_TRUE(Heard("soldier: Whew! That was close!"));
            EXPECT_TRUE(ai.IsScriptEmpty()) << "his script is left as it was";
        }
        run->Release();
    }
}

TEST_F(SoldierRunsTest, WithoutCoverHeRunsStraightOutLiesProneAndWalksBack) {
    HumanAI& ai = Enlisted(200, KQVector3(10.0f, 10.0f, 0.0f));
    RunFromExplosionBehavior* run = RunFromExplosionBehavior::Allocate();
    run->SetExplosionLocation(KQVector3(4.0f, 10.0f, 0.0f));
    run->SetBlastRadius(4.0f);
    EXPECT_FALSE(Run(*run, ai));
    ASSERT_EQ(run->GetState(), RunFromExplosionBehavior::kRunning);
    ASSERT_TRUE(run->IsTopBehavior(kLocationBehaviorType));
    const auto* leg = static_cast<const LocationBehavior*>(run->TopBehavior());
    // From the explosive at x = 4 the goal is 4 + 4 + 2 = 10. He is 6 m away, inside the reach of
    // 4 + 5 = 9 m, so he does react.
    EXPECT_NEAR(leg->GetGoal().x, 10.0f, 0.5f) << "the blast radius and 2 m out from the explosive, along his way";
    EXPECT_NEAR(leg->GetGoal().y, 10.0f, 0.5f);
    EXPECT_EQ(run->GetCoverPoint(), nullptr);

    // The leg sits on the behaviour's own script; emptying that is how the behaviour learns that
    // the run is over.
    run->Clear();  // the run has ended
    EXPECT_FALSE(Run(*run, ai));
    EXPECT_EQ(ai.GetDesiredStance(), 2) << "prone without cover";
    EXPECT_EQ(run->GetState(), RunFromExplosionBehavior::kDown);
    // Nineteen ticks make 1.9 s, still short of the 2 s. The two further ticks below bring it to
    // 2.1 s.
    for (int i = 0; i < 19; ++i) Tick();
    EXPECT_FALSE(Run(*run, ai));
    EXPECT_EQ(run->GetState(), RunFromExplosionBehavior::kDown) << "down for 2 s";
    Tick();
    Tick();
    EXPECT_FALSE(Run(*run, ai));
    EXPECT_EQ(run->GetState(), RunFromExplosionBehavior::kReturn);
    EXPECT_EQ(ai.GetDesiredStance(), 0);

    // The walk back goes onto the soldier's script and not the behaviour's own, so the behaviour
    // has to be there too. From here the script owns it, and the Clear at the end gives it back.
    ai.PushFront(run);
    EXPECT_FALSE(Run(*run, ai));
    ASSERT_TRUE(ai.IsTopBehavior(kLocationBehaviorType)) << "the walk back runs ahead of the behaviour";
    EXPECT_FLOAT_EQ(static_cast<const LocationBehavior*>(ai.TopBehavior())->GetGoal().x, 10.0f);
    // The behaviour is run directly although the walk is now on top, which takes it from the
    // return to its end without the walk being made.
    EXPECT_TRUE(Run(*run, ai));
    EXPECT_TRUE(Heard("soldier: Whew! That was close!"));

    std::ostringstream out;
    // The qualified call writes just the stack of behaviours and not what the AI may add to it;
    // the read below uses the matching form.
    ai.KQScript::WriteScript(out);
    HumanAI read(201);
    std::istringstream in(out.str());
    VokStreamReader reader(in, "test");
    ASSERT_TRUE(read.KQScript::ReadScript(reader));
    ASSERT_NE(read.TopBehavior(), nullptr);
    // The walk back was pushed in front, so the behaviour is the second entry.
    const auto* back = dynamic_cast<const RunFromExplosionBehavior*>(read.TopBehavior()->GetNext());
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->GetExplosionLocation().x, 4.0f);
    EXPECT_FLOAT_EQ(back->GetBlastRadius(), 4.0f);
    EXPECT_EQ(back->GetState(), RunFromExplosionBehavior::kFinish);
    EXPECT_FALSE(back->HasReturnLocation()) << "not stored";
    read.Clear();
    ai.Clear();
}

TEST_F(SoldierRunsTest, ALockedProneSoldierStaysAndOneWithoutCoverGetsLower) {
    HumanAI& locked = Enlisted(200, KQVector3(10.0f, 10.0f, 0.0f));
    // Stance 2 is prone, the lowest, and the lock keeps him in it, so the behaviour ends on its
    // first run without looking for cover.
    locked.SetDesiredStance(2, 0.0f);
    locked.SetStanceLocked(true);
    RunForCoverBehavior* run = RunForCoverBehavior::Allocate();
    run->SetThreatLocation(KQVector3(2.0f, 2.0f, 0.0f));
    EXPECT_TRUE(Run(*run, locked));
    EXPECT_FALSE(run->IsCoverChosen()) << "no search";
    // This has to be checked before the second soldier runs, because his message has the same text
    // and stays in the record.
    EXPECT_FALSE(Heard("soldier: no cover found"));
    run->Release();

    HumanAI& ai = Enlisted(201, KQVector3(12.0f, 10.0f, 0.0f));
    run = RunForCoverBehavior::Allocate();
    run->SetThreatLocation(KQVector3(2.0f, 2.0f, 0.0f));
    EXPECT_TRUE(Run(*run, ai));
    EXPECT_TRUE(Heard("soldier: no cover found"));
    // One step down from 0 gives 1; he does not drop straight to prone.
    EXPECT_EQ(ai.GetDesiredStance(), 1) << "upright to crouched";
    EXPECT_FLOAT_EQ(ai.GetProgressPoint().x, 12.0f) << "he holds where he is";
    EXPECT_FALSE(run->IsMoving());
    run->Release();
}

TEST_F(SoldierRunsTest, AGrenadeBesideTheSquadsSoldierHasTheTeamRunFromItAndOthersRunForCover) {
    struct Case {
        std::uint8_t flags;
        bool fromExplosion;
    } const cases[] = {
        {SimHuman::kControl_AI | SimHuman::kControl_NotSquadMember, false},
        {SimHuman::kControl_AI | SimHuman::kControl_SquadMember, true},
    };
    std::uint32_t id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.flags));
        HumanAI& reporter = Enlisted(id++, KQVector3(0.0f, 0.0f, 0.0f));
        // Replaces the plain AI flag set on enlisting; whether the reporter belongs to the squad
        // is all that differs between the cases.
        reporter.GetSimHuman()->SetControlFlags(c.flags);
        // Empties the team's script, so that the behaviour on top afterwards comes from this
        // grenade and not from the case before.
        team_.Clear();
        team_.OnProjectileLanded(&reporter, -1, KQVector3(2.0f, 0.0f, 0.0f));
        const auto* scatter = dynamic_cast<const ScatterBehavior*>(team_.TopBehavior());
        ASSERT_NE(scatter, nullptr);
        EXPECT_EQ(scatter->RunsFromExplosion(), c.fromExplosion);
    }
    // The team is a member and lives on through the teardown, so its last scatter is given back
    // here while the fixture is still up.
    team_.Clear();
}

}  // namespace
