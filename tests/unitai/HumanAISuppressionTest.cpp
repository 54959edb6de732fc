// A soldier's suppression and what he reports of his fight: the bleed-off through the levels
// with one record a change, the advancing team's cap, the formation slot's cap, the launcher
// aim beyond its range, the three rays of the line of fire, and the suppression, threat-status
// and soldier status records byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/math/KQRandom.h"
#include "simulation/druvo/DruvoAccess.h"
#include "support/AssertRecorder.h"
#include "support/DruvoCapture.h"
#include "unitai/FightingFixture.h"
#include "unitai/IProbeReport.h"
#include "world/awareness/AwarenessEntry.h"

namespace {

using tavrin::test::DruvoCapture;
using unitai_test::FightingTest;

constexpr float kPi = 3.14159265f;

class HumanAISuppressionTest : public FightingTest {};

TEST_F(HumanAISuppressionTest, ABleedOffToNothingTakesAboutTwentySecondsWithOneRecordPerLevel) {
    HumanAI& ai = Armed(300, KQVector3(5.0f, 5.0f, 0.0f));
    DruvoCapture capture;
    gRandom.Seed(3);
    ai.SetSuppression(1.0f);
    const float start = Now();
    float empty = -1.0f;
    for (int frame = 0; frame < 400 && empty < 0.0f; ++frame) {
        Tick();
        ai.UpdateSuppression();
        if (ai.GetSuppression() == 0.0f) empty = Now() - start;
    }
    // Between 0.8 and 1.33 times the bleed-off time by the random factor; a frame's draws
    // average out.
    EXPECT_GE(empty, 16.0f);
    EXPECT_LE(empty, 26.7f);
    const auto records = capture.Records(8);
    std::vector<std::int32_t> levels;
    for (const auto& r : records) levels.push_back(DruvoCapture::S32(r, 16));
    EXPECT_EQ(levels, (std::vector<std::int32_t>{3, 2, 1, 0}));
    EXPECT_EQ(ai.GetSuppressionLevel(), 0);
}

TEST_F(HumanAISuppressionTest, ATeamAdvancingAtAllCostsIsNeverPinned) {
    HumanAI& ai = Armed(300, KQVector3(5.0f, 5.0f, 0.0f));
    team_.SetMovementROE(kMovementROEAdvanceAtAllCosts);
    DruvoCapture capture;
    for (int i = 0; i < 10; ++i) {
        ai.SetSuppression(1.0f);
        Tick();
        ai.UpdateSuppression();
        EXPECT_EQ(ai.GetSuppressionLevel(), 2);
    }
    team_.SetMovementROE(kMovementROEAdvance);
    Tick();
    ai.UpdateSuppression();
    EXPECT_EQ(ai.GetSuppressionLevel(), 3) << "the cap is the rules', not the value's";
    ASSERT_EQ(capture.Records(8).size(), 2u);
}

// The suppression-level record: time, type 8, the soldier's id, 0, the level.
TEST_F(HumanAISuppressionTest, TheSuppressionRecordIsTwentyBytes) {
    HumanAI& ai = Armed(300, KQVector3(5.0f, 5.0f, 0.0f));
    DruvoCapture capture;
    ai.SetSuppression(0.5f);
    Tick();
    ai.UpdateSuppression();
    const auto records = capture.Records(8);
    ASSERT_EQ(records.size(), 1u);
    const std::vector<std::uint8_t>& r = records[0];
    ASSERT_EQ(r.size(), 20u);
    EXPECT_FLOAT_EQ(DruvoCapture::Float(r, 0), Now());
    EXPECT_EQ(DruvoCapture::U32(r, 4), 8u);
    EXPECT_EQ(DruvoCapture::S32(r, 8), 300);
    EXPECT_EQ(DruvoCapture::S32(r, 12), 0);
    EXPECT_EQ(DruvoCapture::S32(r, 16), 2);
}

// The threat-status record: time, type 14, the soldier's id, six threat ids (-1 empty), six
// awareness levels (0 empty), the current threat (-1 none); sent only when it changes.
TEST_F(HumanAISuppressionTest, TheThreatStatusRecordListsTheThreatsAndTheirLevelsOnAChange) {
    HumanAI& ai = Armed(300, KQVector3(5.0f, 5.0f, 0.0f));
    simulation_test::TestController& near = Enemy(ai.GetLocation() + KQVector3(6.0f, 0.0f, 0.0f));
    simulation_test::TestController& far = Enemy(ai.GetLocation() + KQVector3(30.0f, 0.0f, 0.0f));
    AwarenessEntry seen;
    AwarenessEntry heard;
    seen.Set(near.GetWorldPosition(), 0.0f, kAwareState_Seen, kAwareKind_Soldier, 0,
             static_cast<std::int32_t>(near.GetGameObjectID()));
    heard.Set(far.GetWorldPosition(), 0.0f, kAwareState_Noticed, kAwareKind_Soldier, 0,
              static_cast<std::int32_t>(far.GetGameObjectID()));
    DruvoCapture capture;
    HumanAIAwareness& awareness = ai.GetAwareness();
    awareness.AddThreat(far, heard);
    awareness.AddThreat(near, seen);
    ai.UpdateThreatStatus();
    ai.UpdateThreatStatus();
    auto records = capture.Records(14);
    ASSERT_EQ(records.size(), 1u) << "the same list again is not sent";
    std::vector<std::int32_t> words(16);
    ASSERT_EQ(records[0].size(), 64u);
    std::memcpy(words.data(), records[0].data(), 64);
    const auto nearID = static_cast<std::int32_t>(near.GetGameObjectID());
    const auto farID = static_cast<std::int32_t>(far.GetGameObjectID());
    EXPECT_FLOAT_EQ(DruvoCapture::Float(records[0], 0), Now());
    EXPECT_EQ(std::vector<std::int32_t>(words.begin() + 1, words.end()),
              (std::vector<std::int32_t>{14, 300, nearID, farID, -1, -1, -1, -1, 5, 3, 0, 0, 0, 0, nearID}));
    EXPECT_EQ(ai.GetHumanAICombat().GetNextThreat(), &near) << "the first of the list is the combat part's";

    awareness.ClearThreatList();
    ai.UpdateThreatStatus();
    records = capture.Records(14);
    ASSERT_EQ(records.size(), 2u);
    std::memcpy(words.data(), records[1].data(), 64);
    EXPECT_EQ(std::vector<std::int32_t>(words.begin() + 1, words.end()),
              (std::vector<std::int32_t>{14, 300, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, -1}));
    EXPECT_EQ(ai.GetHumanAICombat().GetNextThreat(), nullptr);
}

// The soldier status record of a bound soldier, as the debugging tool's table sizes it (77
// bytes): time, type 2, id, state 3, the name (32 bytes), the stack's serial, the team
// stack's owner and -1 (unset: -1), x and y, then a float, a word and a byte of zeros.
TEST_F(HumanAISuppressionTest, TheStatusRecordOfABoundSoldierIsSeventySevenBytes) {
    DruvoCapture capture;
    HumanAI& ai = Armed(300, KQVector3(5.0f, 6.0f, 0.0f));
    const auto records = capture.Records(2);
    ASSERT_EQ(records.size(), 1u);
    const std::vector<std::uint8_t>& r = records[0];
    ASSERT_EQ(r.size(), 77u);
    EXPECT_EQ(DruvoCapture::U32(r, 4), 2u);
    EXPECT_EQ(DruvoCapture::S32(r, 8), 300);
    EXPECT_EQ(DruvoCapture::S32(r, 12), 3);
    char name[32];
    std::memcpy(name, r.data() + 16, 32);
    EXPECT_STREQ(name, "rifleman");
    EXPECT_EQ(std::vector<std::uint8_t>(r.begin() + 16 + 8, r.begin() + 48), std::vector<std::uint8_t>(24, 0));
    EXPECT_EQ(DruvoCapture::S32(r, 48), -1);
    EXPECT_EQ(DruvoCapture::S32(r, 52), -1);
    EXPECT_EQ(DruvoCapture::S32(r, 56), -1);
    EXPECT_FLOAT_EQ(DruvoCapture::Float(r, 60), ai.GetLocation().x);
    EXPECT_FLOAT_EQ(DruvoCapture::Float(r, 64), ai.GetLocation().y);
    EXPECT_EQ(std::vector<std::uint8_t>(r.begin() + 68, r.end()), std::vector<std::uint8_t>(9, 0));
}

TEST_F(HumanAISuppressionTest, AFormationSlotPastFiveIsForTeamsOfPlayersAlone) {
    HumanAI& ai = Armed(300, KQVector3(5.0f, 5.0f, 0.0f));
    ASSERT_TRUE(team_.AddHumanAI(0, &ai));
    {
        tavrin::test::AssertRecorder asserts;
        ai.SetFormationSlot(7);
        EXPECT_EQ(ai.GetFormationSlot(), 5u) << "an AI member in the team";
        EXPECT_TRUE(asserts.Fired("mFireTeamAI->PlayersOnly()"));
        ai.SetFormationSlot(4);
        EXPECT_EQ(ai.GetFormationSlot(), 4u);
    }
    ai.GetSimHuman()->SetControlFlags(0);
    ai.SetFormationSlot(7);
    EXPECT_EQ(ai.GetFormationSlot(), 7u) << "a team of players";
    team_.RemoveHumanAI(&ai);
}

TEST_F(HumanAISuppressionTest, AThrowBeyondReachGoesOutAtFortyFiveDegrees) {
    HumanAI& thrower = Armed(300, KQVector3(5.0f, 5.0f, 0.0f), simulation_test::FakeItem::kThrown);
    const KQVector3 eye = thrower.GetSimHuman()->GetViewPosition();
    const KQVector3 far = thrower.AimLauncher(eye + KQVector3(0.0f, 500.0f, 0.0f));
    EXPECT_NEAR(far.z, std::sin(kPi / 4.0f), 1e-3f);
    EXPECT_NEAR(far.y, std::cos(kPi / 4.0f), 1e-3f);
    EXPECT_NEAR(far.x, 0.0f, 1e-4f);
    // Within reach the first angle from -30 degrees up whose arc gets there: low and flat.
    const KQVector3 near = thrower.AimLauncher(eye + KQVector3(10.0f, 0.0f, 0.0f));
    EXPECT_GT(near.z, 0.0f);
    EXPECT_LT(near.z, std::sin(10.0f * kPi / 180.0f));
    const KQVector3 below = thrower.AimLauncher(eye + KQVector3(10.0f, 0.0f, -5.0f));
    EXPECT_LT(below.z, 0.0f) << "down a slope the aim dips";
    // A rifle in hand flies no arc: straight at the point.
    HumanAI& rifleman = Armed(301, KQVector3(5.0f, 8.0f, 0.0f));
    const KQVector3 from = rifleman.GetSimHuman()->GetViewPosition();
    const KQVector3 straight = rifleman.AimLauncher(from + KQVector3(30.0f, 0.0f, -3.0f));
    EXPECT_NEAR(straight.z, -3.0f / std::sqrt(909.0f), 1e-4f);
}

// Where the scripted scene's rays hit: none, the straight one, all three.
struct LineCase {
    const char* why;
    float distance;
    bool straightBlocked;
    bool sidesBlocked;
    bool clear;
    std::size_t rays;
};

TEST_F(HumanAISuppressionTest, TheLineOfFireTakesThreeRaysOfFourFifthsTheDistance) {
    HumanAI& ai = Armed(300, KQVector3(5.0f, 5.0f, 0.0f));
    const KQVector3 muzzle = ai.GetSimHuman()->GetMuzzlePosition(0);
    const LineCase cases[] = {
        {"closer than a unit: clear without a ray", 0.5f, true, true, true, 0},
        {"the straight ray free", 20.0f, false, true, true, 1},
        {"the straight ray blocked, both sides free", 20.0f, true, false, true, 3},
        {"the straight and the left blocked: the right one is not needed", 20.0f, true, true, false, 2},
    };
    simulation_test::ScriptedScene scene;
    SimScene* previous = SimScene::Install(&scene);
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.why);
        scene.mRays.clear();
        const KQVector3 straight(1.0f, 0.0f, 0.0f);
        scene.mAnswer = [&](const simulation_test::ScriptedScene::Ray& ray, SimCastRayResult&) {
            return ray.mDirection.Dot(straight) > 0.999f ? c.straightBlocked : c.sidesBlocked;
        };
        DruvoAccess::Get().ResetStatistics();
        EXPECT_EQ(ai.IsLineOfFireClear(muzzle + straight * c.distance), c.clear);
        ASSERT_EQ(scene.mRays.size(), c.rays);
        for (std::size_t i = 0; i < scene.mRays.size(); ++i) {
            const auto& ray = scene.mRays[i];
            EXPECT_NEAR(ray.mLength, 0.8f * c.distance, 1e-4f);
            EXPECT_EQ(ray.mMask, 1u);
            const float angle = std::acos(std::fmin(1.0f, ray.mDirection.Dot(straight)));
            EXPECT_NEAR(angle, i == 0 ? 0.0f : 20.0f * kPi / 180.0f, 1e-3f) << "ray " << i;
            EXPECT_EQ(DruvoAccess::Get().mCastRayStats[1 + i], 1) << "counted as kind " << 1 + i;
        }
    }
    SimScene::Install(previous);
}

}  // namespace

// A soldier's escort request and its end reach his fire team (no rules manager: no game type,
// so not the search-and-rescue variant).
TEST_F(HumanAISuppressionTest, AnEscortRequestAndItsEndGoToTheFireTeam) {
    HumanAI& ai = Armed(300, KQVector3(5.0f, 5.0f, 0.0f));
    HumanAI& escort = Armed(301, KQVector3(7.0f, 5.0f, 0.0f));
    escort.SetName("Holt");
    team_.SetName("Gate");
    DruvoCapture capture;
    ai.RequestEscort(&escort);
    ai.ReleaseEscort(&escort);
    std::string texts;
    for (const std::vector<std::uint8_t>& r : capture.Records(5))
        if (r.size() > 12) texts += std::string(reinterpret_cast<const char*>(r.data() + 12), r.size() - 12).c_str() + std::string("\n");
    EXPECT_NE(texts.find("Gate: rifleman requests an escort from Holt\n"), std::string::npos) << texts;
    EXPECT_EQ(texts.find("requests a rescue"), std::string::npos) << texts;
    EXPECT_NE(texts.find("Gate: rifleman is released by his escort Holt\n"), std::string::npos) << texts;
}

// A soldier whose team has nobody standing counts as in an active team while he is a medic on his
// way to a fallen mate: a Protect Friendly order for him is refused unless his team is Bravo.
TEST_F(HumanAISuppressionTest, AMedicCountsAsInAnActiveTeamWithNobodyStanding) {
    HumanAI& ai = Armed(300, KQVector3(5.0f, 5.0f, 0.0f));
    ASSERT_EQ(team_.GetNumActiveMembers(), 0u) << "the fixture lists nobody in the team";
    EXPECT_FALSE(ai.IsInActiveTeam());
    ai.PushFront(new unitai_test::PlainBehavior(kMedicBehaviorType, false, false));
    EXPECT_TRUE(ai.IsInActiveTeam()) << "a medic";
    ai.Clear();
    ai.SetFireTeam(nullptr);
    EXPECT_FALSE(ai.IsInActiveTeam()) << "no team, no medic";
}

namespace {

// A probe of the tests' own, done or not.
class DoneProbe : public unitai_test::PlainBehavior, public IProbeReport {
public:
    explicit DoneProbe(bool done) : PlainBehavior(kProbeBehaviorType, false, false), mDone(done) {}
    bool IsProbeDone() const override { return mDone; }
    bool mDone;
};

}  // namespace

// With a threat in hand, a soldier of the player's squad whose probe is done drops it to fight;
// a probe not done, or a script soldier's, stays.
TEST_F(HumanAISuppressionTest, ASquadSoldiersFinishedProbeIsDroppedForTheFight) {
    struct Case {
        const char* what;
        bool squad, done, dropped;
    };
    const Case cases[] = {{"squad, done", true, true, true},
                          {"squad, not done", true, false, false},
                          {"script soldier, done", false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ais_.clear();
        HumanAI& ai = Armed(300, KQVector3(5.0f, 5.0f, 0.0f));
        team_.SetScriptControlled(!c.squad);
        simulation_test::TestController& enemy = Enemy(ai.GetLocation() + KQVector3(6.0f, 0.0f, 0.0f));
        AwarenessEntry seen;
        seen.Set(enemy.GetWorldPosition(), 0.0f, kAwareState_Seen, kAwareKind_Soldier, 0,
                 static_cast<std::int32_t>(enemy.GetGameObjectID()));
        ai.GetAwareness().AddThreat(enemy, seen);
        ai.Clear();
        ai.PushFront(new DoneProbe(c.done));
        DruvoCapture capture;
        ai.UpdateThreatStatus();
        EXPECT_EQ(ai.IsTopBehavior(kProbeBehaviorType), !c.dropped);
        bool said = false;
        for (const std::vector<std::uint8_t>& r : capture.Records(5))
            said = said || std::string(r.begin() + 12, r.end()).find(": probe completed, i am about to lay some smack down on someone") !=
                               std::string::npos;
        EXPECT_EQ(said, c.dropped);
        EXPECT_EQ(ai.GetHumanAICombat().GetNextThreat(), &enemy);
        ai.Clear();
    }
    team_.SetScriptControlled(true);
}
