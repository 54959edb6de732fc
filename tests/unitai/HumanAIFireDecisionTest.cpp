// A soldier's fire decision over a real body: the rules that hold his fire, aimed or
// suppressive fire and the chance between them by range, the moving-fire burst and its
// cooldown, the hold-fire window after medical attention, and the facing limit of a shot.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/math/KQRandom.h"
#include "unitai/FightingFixture.h"

namespace {

using unitai_test::FightingTest;
using unitai_test::PlainBehavior;

constexpr float kPi = 3.14159265f;

// Adds nothing to the shared fixture; it only gives these tests their own suite name.
class HumanAIFireDecisionTest : public FightingTest {};

// What stands between a soldier with an enemy 15 m before him and his fire.
struct HoldCase {
    const char* why;
    // A plain function pointer, so the lambdas can't capture anything and must work through the
    // soldier and team they are handed.
    void (*prepare)(HumanAI& ai, FireTeamAI& team);
    std::size_t pushes;
};

TEST_F(HumanAIFireDecisionTest, OnlyAnArmedSoldierOfAFiringTeamPushesFire) {
    const HoldCase cases[] = {
        {"an assaulting team fires", [](HumanAI&, FireTeamAI&) {}, 1},
        {"quiet rules never fire", [](HumanAI&, FireTeamAI& team) { team.SetCombatROE(kCombatROEVale); }, 0},
        {"a hold-fire order", [](HumanAI&, FireTeamAI& team) { team.SetHoldFire(true); }, 0},
        {"a pinned script soldier lying prone",
         [](HumanAI& ai, FireTeamAI&) {
             ai.SetSuppression(1.0f);
             // Called by hand because the loop below updates only the combat part, which would
             // leave the new suppression value unprocessed.
             ai.UpdateSuppression();
             ai.GetSimHuman()->SetStance(2);
         },
         0},
        {"a head behaviour on the move that cannot shoot",
         [](HumanAI& ai, FireTeamAI&) { ai.PushFront(new PlainBehavior(7, false, false)); }, 0},
    };
    // Each case arms a new soldier under a new id, 1 m further north, so suppression, stance and
    // pushed behaviours don't carry over. The team and the firing records are shared between cases
    // and are therefore put back at the top of the loop.
    std::uint32_t id = 300;
    for (const HoldCase& c : cases) {
        SCOPED_TRACE(c.why);
        team_.SetCombatROE(kCombatROEAssault);
        team_.SetHoldFire(false);
        firing_.mEngaged.clear();
        firing_.mSuppressed.clear();
        HumanAI& ai = Armed(id, KQVector3(5.0f, 5.0f + static_cast<float>(id - 300), 0.0f));
        ++id;
        // Without a ready weapon the cases that expect no push would pass for the wrong reason.
        ASSERT_TRUE(ai.GetHumanAIInventory().IsWeaponReady());
        simulation_test::TestController& enemy = Enemy(ai.GetLocation() + KQVector3(15.0f, 0.0f, 0.0f));
        // Runs after the team has been reset and the soldier armed, so the case's own change is
        // the last word before the first update.
        c.prepare(ai, team_);
        for (int frame = 0; frame < 20; ++frame) ai.GetHumanAICombat().Update(&enemy);
        EXPECT_EQ(firing_.Pushes(), c.pushes) << "one firing behaviour at a time";
        EXPECT_EQ(ai.GetHumanAICombat().GetNextThreat(), &enemy) << "the threat is kept all the same";
        if (c.pushes) {
            EXPECT_EQ(team_.GetAlertState(), 3) << "his team is in contact";
        }
    }
}

TEST_F(HumanAIFireDecisionTest, SuppressionIsPreferredThreeTimesInFourUpToTwentyMetresAndRarelyFarOut) {
    HumanAI& ai = Armed(300, KQVector3(5.0f, 5.0f, 0.0f));
    ASSERT_TRUE(ai.GetHumanAIInventory().CanFireFullAuto() && ai.GetHumanAIInventory().CanFireSingle());
    // The chance holds at 0.75 out to 20 m, is down to 0.25 at 60 m and rests at 0.05 from 300 m
    // on; the 900 m row shows it falls no further.
    const struct {
        float d;
        float chance;
    } cases[] = {{10.0f, 0.75f}, {20.0f, 0.75f}, {60.0f, 0.25f}, {300.0f, 0.05f}, {900.0f, 0.05f}};
    gRandom.Seed(2026);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.d);
        simulation_test::TestController& enemy = Enemy(ai.GetLocation() + KQVector3(0.0f, c.d, 0.0f));
        ai.GetHumanAICombat().SetNextThreat(&enemy);
        // With 4000 rolls the standard error at 0.75 is about 0.007, so the 0.025 tolerance is
        // more than three times that. The fixed seed also makes every run draw the same sequence.
        constexpr int kRolls = 4000;
        int preferred = 0;
        for (int i = 0; i < kRolls; ++i) preferred += ai.GetHumanAICombat().PreferSuppression();
        EXPECT_NEAR(preferred / static_cast<float>(kRolls), c.chance, 0.025f);
    }
    // A team that prefers suppression suppresses at any range at the highest chance.
    team_.SetCombatROE(kCombatROESuppress);
    // The threat is still the one 900 m out from the last row, where the chance was 0.05. The jump
    // to 0.75 therefore comes from the team's rules and not from the range.
    int preferred = 0;
    for (int i = 0; i < 4000; ++i) preferred += ai.GetHumanAICombat().PreferSuppression();
    EXPECT_NEAR(preferred / 4000.0f, 0.75f, 0.025f);
}

TEST_F(HumanAIFireDecisionTest, SuppressiveFireLastsTwoToFourSeconds) {
    HumanAI& ai = Armed(300, KQVector3(5.0f, 5.0f, 0.0f));
    simulation_test::TestController& enemy = Enemy(ai.GetLocation() + KQVector3(10.0f, 0.0f, 0.0f));
    gRandom.Seed(7);
    // The clock is not ticked in this loop, so every end time was set at the same moment and can
    // be compared with a single Now() afterwards. At 10 m about 150 of the 200 decisions should
    // suppress and 50 aim, which fills both lists.
    for (int frame = 0; frame < 200; ++frame) {
        ai.GetHumanAICombat().Update(&enemy);
        // Each done at once, so that the next frame decides again.
        if (!ai.IsScriptEmpty()) ai.PopFront();
    }
    ASSERT_FALSE(firing_.mSuppressed.empty());
    ASSERT_FALSE(firing_.mEngaged.empty()) << "a quarter of the decisions at 10 m aim";
    for (const float end : firing_.mEndTimes) {
        EXPECT_GE(end - Now(), 2.0f);
        EXPECT_LE(end - Now(), 4.0f);
    }
}

TEST_F(HumanAIFireDecisionTest, AMovingBurstLastsAtMostFourTenthsAndWaitsTwoSecondsAfterItsLastPull) {
    HumanAI& ai = Armed(300, KQVector3(5.0f, 5.0f, 0.0f));
    ai.PushFront(new PlainBehavior(7, false, true));
    simulation_test::TestController& enemy = Enemy(ai.GetLocation() + KQVector3(15.0f, 0.0f, 0.0f));
    HumanAICombat& combat = ai.GetHumanAICombat();
    std::vector<float> pulls;
    // Eighty ticks of 0.1 s make 8 s, room for several bursts with their 2 s waits.
    for (int frame = 0; frame < 80; ++frame) {
        Tick();
        combat.Update(&enemy);
        // The exact comparison is meant: it is true only in a frame whose own pull has just been
        // stamped with the present time.
        if (combat.GetLastBurstShotTime() == Now()) pulls.push_back(Now());
    }
    EXPECT_EQ(firing_.Pushes(), 0u) << "on the move he fires himself";
    ASSERT_GE(pulls.size(), 2u);
    EXPECT_EQ(combat.GetFiringMode(), HumanAICombat::fmMoving);
    EXPECT_TRUE(ai.GetHumanAIInventory().IsPreferFastestFire());
    // Group the pulls into bursts: a pull within the frame after the last one goes on.
    std::vector<std::pair<float, float>> bursts;
    // Frames are 0.1 s apart, so 0.15 joins neighbours and splits on a single skipped frame. Pulls
    // at 1.0, 1.1, 1.2 and 3.4 become the bursts 1.0 to 1.2 and 3.4 to 3.4.
    for (const float t : pulls) {
        if (!bursts.empty() && t - bursts.back().second < 0.15f) bursts.back().second = t;
        else bursts.push_back({t, t});
    }
    ASSERT_GE(bursts.size(), 2u) << "8 s hold more than one burst";
    for (std::size_t i = 0; i < bursts.size(); ++i) {
        EXPECT_LE(bursts[i].second - bursts[i].first, 0.4f + 1e-3f) << "burst " << i;
        if (i > 0) {
            // The wait is measured from the last pull of one burst to the first of the next, not
            // from start to start.
            EXPECT_GT(bursts[i].first - bursts[i - 1].second, 2.0f) << "burst " << i;
        }
    }
}

TEST_F(HumanAIFireDecisionTest, NoMovingFireAtAThreatOutsideTheArc) {
    HumanAI& ai = Armed(300, KQVector3(5.0f, 5.0f, 0.0f));
    ai.PushFront(new PlainBehavior(7, false, true));
    // 20 degrees off his facing, beyond the arc of 11.25.
    const float off = 20.0f * kPi / 180.0f;
    simulation_test::TestController& enemy =
        Enemy(ai.GetLocation() + KQVector3(15.0f * std::cos(off), 15.0f * std::sin(off), 0.0f));
    for (int frame = 0; frame < 20; ++frame) {
        Tick();
        ai.GetHumanAICombat().Update(&enemy);
    }
    // Zero means no burst has begun. The clock was ticked before each update, so a real pull would
    // have left a time above zero.
    EXPECT_EQ(ai.GetHumanAICombat().GetBurstStartTime(), 0.0f);
    EXPECT_EQ(ai.GetHumanAICombat().GetLastBurstShotTime(), 0.0f);
}

TEST_F(HumanAIFireDecisionTest, TheHoldFireWindowEndsAfterTwoSecondsAndClearsItself) {
    // A bare combat object with no body is enough, since the window depends on the clock alone.
    HumanAICombat combat;
    combat.StartHoldFire();
    for (int i = 0; i < 10; ++i) Tick();
    EXPECT_TRUE(combat.IsHoldingFire()) << "1 s after";
    for (int i = 0; i < 15; ++i) Tick();
    EXPECT_FALSE(combat.IsHoldingFire()) << "2.5 s after";
    // Read after the IsHoldingFire call above, with no Update of the combat object in between, so
    // the expired window is cleared without one.
    EXPECT_EQ(combat.GetHoldFireEndTime(), 0.0f);
    combat.StartHoldFire();
    combat.Reset();
    EXPECT_FALSE(combat.IsHoldingFire()) << "a new life has no window";
}

// A threat 5 m from the muzzle at an angle off the facing, and what a sure hit becomes.
struct FacingCase {
    float degrees;
    bool hit;
    bool wild;
    const char* why;
};

TEST_F(HumanAIFireDecisionTest, AtFiveMetresTheFacingLimitRedirectsOrSpoilsAHit) {
    // At this range the limit is 45 degrees and the outer one 2.75 x 45 = 123.75. The 30 degree
    // threat is inside the first, 100 lies between the two and 150 is beyond both.
    const FacingCase cases[] = {
        {30.0f, true, false, "within 45 degrees: at the aim point"},
        {100.0f, true, false, "within 2.75 x 45: redirected at the threat"},
        {150.0f, false, true, "beyond it: a wild shot"},
    };
    const KQVector3 muzzle(0.0f, 0.0f, 1.5f);
    const KQVector3 facing(1.0f, 0.0f, 0.0f);
    gRandom.Seed(11);
    for (const FacingCase& c : cases) {
        SCOPED_TRACE(c.why);
        const float a = c.degrees * kPi / 180.0f;
        simulation_test::TestController& threat = Enemy(muzzle + KQVector3(5.0f * std::cos(a), 5.0f * std::sin(a), 0.0f));
        HumanAICombat combat;
        // A sure hit whatever the range.
        combat.SetAccuracyScale(1000.0f);
        combat.SetAimedThreat(&threat);
        KQVector3 out;
        // The direction is filled in for a miss as well as a hit, which is why its length is
        // checked for every case. The report is taken afterwards because it describes this shot.
        EXPECT_EQ(combat.GetShotTarget(muzzle, facing, out), c.hit);
        EXPECT_NEAR(out.Length(), 1.0f, 1e-4f);
        HumanAIShotReport report;
        combat.FillShotReport(report);
        EXPECT_EQ(report.mHit, c.hit);
        EXPECT_EQ(report.mThreatID, static_cast<std::int32_t>(threat.GetGameObjectID()));
        if (c.wild) {
            // An x above 0.99 allows about 8 degrees off the facing, or some 7 m at 50 m. A shot
            // at the threat itself, 150 degrees round, would have a negative x.
            EXPECT_GT(out.x, 0.99f) << "50 m along the facing, a few metres off";
            EXPECT_EQ(report.mHitChance, 0.0f);
        } else {
            EXPECT_NEAR(out.x, std::cos(a), 0.02f);
            EXPECT_NEAR(out.y, std::sin(a), 0.02f);
            // The scale of 1000 takes the chance above 1, and the report shows it as it is, not
            // capped.
            EXPECT_GT(report.mHitChance, 1.0f);
        }
    }
}

}  // namespace
