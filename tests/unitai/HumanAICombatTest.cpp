// The soldier's fighting: the hit roll's range accuracy and multipliers, the body parts hits
// aim at, the facing limit, unit ids, the threat list's order and the suppression amounts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "ai/AIParams.h"
#include "ai/CompanyAI.h"
#include "ai/FireTeamAI.h"
#include "ai/VokAIMgr.h"
#include "core/math/KQRandom.h"
#include "frame/messages/VokStreamReader.h"
#include "sim/objects/ISimHuman.h"
#include "sim/respawn/EnemyRespawn.h"
#include "simulation/AwarenessFixture.h"
#include "unitai/HumanAIWorldFixture.h"
#include "support/AssertRecorder.h"
#include "unitai/HumanAI.h"
#include "unitai/HumanAICombat.h"
#include "world/awareness/AwarenessEntry.h"

namespace {

using simulation_test::AwareSoldier;

constexpr float kPi = 3.14159265f;
// The sample rifle's ranges (15, 30, 85 m) and accuracies there.
constexpr float kRanges[3] = {15.0f, 30.0f, 85.0f};
constexpr float kAccuracies[3] = {0.8f, 0.2f, 0.1f};

// One distance along the sample gun's curve; why is printed when the row fails, so it has to tell
// the rows apart.
struct RangeCase {
    float d;
    float expected;
    const char* why;
};

TEST(HumanAICombatRoll, RangeAccuracyRunsFromPointBlankThroughTheGunsRangesToOutOfRange) {
    const RangeCase cases[] = {
        {3.0f, 0.95f, "point blank"},
        {10.0f, 0.875f, "halfway from point blank to the short range"},
        {22.5f, 0.5f, "halfway through the medium band"},
        {84.9f, 0.10018f, "just inside the long range"},
        {85.0f, 0.01f, "exactly the long range is out of range"},
        {300.0f, 0.01f, "far out"},
    };
    for (const RangeCase& c : cases) EXPECT_NEAR(HumanAICombat::RangeAccuracy(kRanges, kAccuracies, c.d), c.expected, 1e-4f) << c.why;
}

// With all three ranges at 15 m the medium and long bands have no width, so interpolating inside
// them would divide by 0. The band from point blank still has its 10 m, hence the usual 0.875 at
// 10 m.
TEST(HumanAICombatRoll, EqualRangesTakeTheFarEndsAccuracyWithoutADivisionByZero) {
    tavrin::test::AssertRecorder asserts;
    const float ranges[3] = {15.0f, 15.0f, 15.0f};
    const float p = HumanAICombat::RangeAccuracy(ranges, kAccuracies, 10.0f);
    EXPECT_NEAR(p, 0.875f, 1e-4f);
    // 15 m is the distance where all the bands meet, the one place where a zero width could enter
    // the result.
    EXPECT_TRUE(std::isfinite(HumanAICombat::RangeAccuracy(ranges, kAccuracies, 15.0f)));
    // A short range beyond the medium one makes the medium band's width negative; the result still
    // has to be a finite number. Both 15 < 15 and 30 < 15 fail the asserted condition, so either
    // set of ranges can be the one recorded.
    const float unordered[3] = {30.0f, 15.0f, 85.0f};
    EXPECT_TRUE(std::isfinite(HumanAICombat::RangeAccuracy(unordered, kAccuracies, 20.0f)));
    EXPECT_TRUE(asserts.Fired("shortRange < mediumRange")) << "the debug build names unordered gun data";
}

// The factors of one shot and the chance they must give; a row changes just what it tests and
// leaves the rest at the defaults.
struct ChanceCase {
    HumanAIShotFactors factors;
    float expected;
    const char* why;
};

// Starts from the default factors, which multiply by 1 as the first row shows, then lets change
// alter them. The change runs last, so it could also replace the range accuracy. It is a plain
// function pointer, so the lambdas passed in cannot capture anything.
HumanAIShotFactors Factors(float range, void (*change)(HumanAIShotFactors&)) {
    HumanAIShotFactors f;
    f.mRangeAccuracy = range;
    change(f);
    return f;
}

// Dividing the expected chance by the range accuracy gives each multiplier: full automatic 0.2,
// burst 0.4, pinned 0.6, running 0.5, a crouched target 0.85, a prone one 0.7, normal difficulty
// 0.8 for a script soldier and hard 1. A new multiplier must be 1 at its default, or every row
// here shifts.
TEST(HumanAICombatRoll, TheHitChanceIsTheRangeAccuracyTimesTheMultipliersInOrder) {
    const ChanceCase cases[] = {
        {Factors(0.5f, [](HumanAIShotFactors&) {}), 0.5f, "a still, upright script soldier with no other factor"},
        {Factors(0.2f,
                 [](HumanAIShotFactors& f) {
                     f.mScriptControlled = false;
                     f.mStance = 2;
                     // Difficulty counts only with this flag set; mHard stays false here, which
                     // means normal. 0.2 * 2 * 2.5 comes to exactly 1.
                     f.mDifficultyApplies = true;
                 }),
         1.0f, "a prone, still squad soldier on normal: x 2 x 2.5, a sure hit from 0.2 on"},
        {Factors(0.5f, [](HumanAIShotFactors& f) { f.mRateOfFire = HumanAIShotFactors::kFullAuto; }), 0.1f, "full automatic"},
        {Factors(0.5f, [](HumanAIShotFactors& f) { f.mRateOfFire = HumanAIShotFactors::kBurst; }), 0.2f, "a burst"},
        {Factors(0.5f, [](HumanAIShotFactors& f) { f.mSuppressionLevel = 3; }), 0.3f, "a pinned script soldier"},
        {Factors(0.5f,
                 [](HumanAIShotFactors& f) {
                     f.mScriptControlled = false;
                     f.mSuppressionLevel = 3;
                 }),
         0.5f, "suppression does not spoil a squad soldier's aim"},
        {Factors(0.5f, [](HumanAIShotFactors& f) { f.mMotion = HumanAIShotFactors::kRunning; }), 0.25f, "running"},
        {Factors(0.5f, [](HumanAIShotFactors& f) { f.mTargetStance = 3; }), 0.425f, "the fourth stance counts as crouched"},
        {Factors(0.5f, [](HumanAIShotFactors& f) { f.mTargetStance = 2; }), 0.35f, "a prone target"},
        {Factors(0.5f,
                 [](HumanAIShotFactors& f) {
                     f.mDifficultyApplies = true;
                     f.mHard = true;
                 }),
         0.5f, "an enemy on hard"},
        {Factors(0.5f, [](HumanAIShotFactors& f) { f.mDifficultyApplies = true; }), 0.4f, "an enemy on normal"},
        {Factors(0.5f,
                 [](HumanAIShotFactors& f) {
                     // The scale takes 0.5 to 0.25, and the protected target's 0.6 takes that to
                     // 0.15.
                     f.mAccuracyScale = 0.5f;
                     f.mTargetProtected = true;
                 }),
         0.15f, "the script's scale and a protected target"},
    };
    for (const ChanceCase& c : cases) EXPECT_NEAR(HumanAICombat::HitChance(c.factors), c.expected, 1e-5f) << c.why;
}

// The parts are counted over an even sweep of draws instead of random ones, so the shares are the
// same on every run. The first argument tells a script soldier (true) from a squad soldier
// (false).
TEST(HumanAICombatRoll, ScriptSoldiersNeverAimAtTheHeadAndTheSquadHitsTheChestSixTimesInTen) {
    std::int32_t scriptHeads = 0;
    std::int32_t squadChest = 0;
    std::int32_t squadHeads = 0;
    constexpr std::int32_t kSteps = 1000;
    for (std::int32_t i = 0; i < kSteps; ++i) {
        // Takes the middle of each step, 0.0005 to 0.9995, so no draw falls on a boundary such as
        // 0.2, where rounding would decide the part.
        const float r = (static_cast<float>(i) + 0.5f) / kSteps;
        scriptHeads += HumanAICombat::ChooseHitPart(true, r) == HumanAICombat::kHead;
        squadChest += HumanAICombat::ChooseHitPart(false, r) == HumanAICombat::kChest;
        squadHeads += HumanAICombat::ChooseHitPart(false, r) == HumanAICombat::kHead;
    }
    EXPECT_EQ(scriptHeads, 0);
    // 0.002 allows two of the 1000 steps to fall on the other side of a boundary. With 0.6 for the
    // chest and 0.2 for the head, the four limbs share the remaining 0.2.
    EXPECT_NEAR(squadChest / static_cast<float>(kSteps), 0.6f, 0.002f);
    EXPECT_NEAR(squadHeads / static_cast<float>(kSteps), 0.2f, 0.002f);
    // Head, then the arms, then the legs along the draw.
    EXPECT_EQ(HumanAICombat::ChooseHitPart(false, 0.22f), HumanAICombat::kFirstArm);
    EXPECT_EQ(HumanAICombat::ChooseHitPart(false, 0.27f), HumanAICombat::kSecondArm);
    EXPECT_EQ(HumanAICombat::ChooseHitPart(false, 0.32f), HumanAICombat::kFirstLeg);
    EXPECT_EQ(HumanAICombat::ChooseHitPart(false, 0.37f), HumanAICombat::kSecondLeg);
}

// The limit is a quarter of pi times a factor that falls from 4.5 at 0 m to 1 at 10 m, then stays
// there. At 5 m it is 2.75, or 123.75 degrees. At 0 m it is 202.5 degrees, more than any target
// can be off the facing, so nothing is refused there.
TEST(HumanAICombatRoll, TheFacingLimitWidensWithinTenMetres) {
    EXPECT_NEAR(HumanAICombat::AllowedShotAngle(5.0f), 2.75f * kPi / 4.0f, 1e-5f);
    EXPECT_NEAR(HumanAICombat::AllowedShotAngle(0.0f), 4.5f * kPi / 4.0f, 1e-5f);
    EXPECT_NEAR(HumanAICombat::AllowedShotAngle(10.0f), kPi / 4.0f, 1e-5f);
    EXPECT_NEAR(HumanAICombat::AllowedShotAngle(40.0f), kPi / 4.0f, 1e-5f);
    // At 5 m a target 100 degrees off the facing is within it (the hit is redirected), one
    // at 150 degrees is not (a wild shot).
    EXPECT_LT(100.0f * kPi / 180.0f, HumanAICombat::AllowedShotAngle(5.0f));
    EXPECT_GT(150.0f * kPi / 180.0f, HumanAICombat::AllowedShotAngle(5.0f));
}

// With no threat set, the shot goes to a point scattered around one 50 m ahead, and the direction
// to it comes back normalised. The worst case, 3 m aside and 2 m up, leaves x at 50 / 50.13 =
// 0.997, which is why 0.99 is a sure lower bound.
TEST(HumanAICombatRoll, WithoutAThreatEveryShotIsAWildMissWithNoChance) {
    HumanAICombat combat;
    gRandom.Seed(5);
    const KQVector3 muzzle(0.0f, 0.0f, 1.5f);
    // The facing is level, so the z of the returned direction comes from the scatter alone.
    const KQVector3 facing(1.0f, 0.0f, 0.0f);
    for (std::int32_t i = 0; i < 20; ++i) {
        KQVector3 out;
        EXPECT_FALSE(combat.GetShotTarget(muzzle, facing, out));
        EXPECT_NEAR(out.Length(), 1.0f, 1e-4f);
        // 50 m out, at most 2 up or down and 3 aside.
        EXPECT_GT(out.x, 0.99f);
        EXPECT_LE(std::fabs(out.z), 2.0f / 50.0f + 1e-3f);
        // A new report for each shot, so that no value can carry over from the one before.
        HumanAIShotReport report;
        combat.FillShotReport(report);
        EXPECT_EQ(report.mHitChance, 0.0f);
        EXPECT_FALSE(report.mHit);
        EXPECT_EQ(report.mThreatID, -1);
        EXPECT_EQ(report.mModeCode, 2) << "aimed fire";
    }
    KQVector3 out;
    // The point is level with the muzzle and square to the facing: the direction must be exactly
    // (0, 1, 0), without scatter, and the facing limit does not stop the shot.
    combat.SetTargetLocation(KQVector3(0.0f, 10.0f, 1.5f));
    EXPECT_TRUE(combat.GetShotTarget(muzzle, facing, out)) << "fire at a location always hits it";
    EXPECT_NEAR(out.y, 1.0f, 1e-5f);
    HumanAIShotReport report;
    combat.FillShotReport(report);
    EXPECT_EQ(report.mModeCode, 7);
}

TEST(HumanAICombatRoll, LoadOfAnUnknownThreatLeavesItNull) {
    HumanAICombat combat;
    std::ostringstream out;
    // Written by hand in the order and widths that Load reads; a change to the saved layout must
    // be made here too, or the values land in the wrong fields.
    VokPut<float>(out, 0.5f);
    VokPut<std::uint32_t>(out, 4321);
    VokPutVector(out, KQVector3(1.0f, 2.0f, 3.0f));
    VokPut<std::uint32_t>(out, 0xFFFFFFFFu);
    VokPut<float>(out, 0.0f);
    VokPut<float>(out, 0.0f);
    // The firing mode. 9 is not refused: Load still succeeds and takes aimed fire in its place.
    VokPut<std::int32_t>(out, 9);
    VokPut<float>(out, 0.0f);
    std::istringstream bytes(out.str());
    VokStreamReader in(bytes, "combat");
    ASSERT_TRUE(combat.Load(in));
    EXPECT_EQ(combat.GetThreat(), nullptr);
    EXPECT_EQ(combat.GetAccuracyScale(), 0.5f);
    EXPECT_EQ(combat.GetFiringMode(), HumanAICombat::fmAimed) << "a mode from elsewhere";
}

struct UnitCase {
    std::int32_t pattern;
    std::int32_t id;
    bool matches;
    const char* why;
};

// Company, platoon and team take one byte each from the top down, and the lowest byte stays 0: 2 *
// 16777216 + 1 * 65536 + 3 * 256 = 33620736. 255 in the pattern stands for any number. A pattern
// of -1 has all its bits set, yet it matches no unit instead of every one, so it must not be
// treated as three wildcards.
TEST(HumanAIUnitIDs, PackAndMatchWithTheWildcardOfThePatternOnly) {
    EXPECT_EQ(MakeUnitID(2, 1, 3), 33620736);
    EXPECT_EQ(GetUnitIDCompany(33620736), 2);
    EXPECT_EQ(GetUnitIDPlatoon(33620736), 1);
    EXPECT_EQ(GetUnitIDTeam(33620736), 3);
    const UnitCase cases[] = {
        {MakeUnitID(2, 255, 255), MakeUnitID(2, 3, 1), true, "the whole of company 2"},
        {MakeUnitID(2, 255, 255), MakeUnitID(1, 3, 1), false, "another company"},
        {-1, MakeUnitID(0, 0, 0), false, "no unit"},
        {MakeUnitID(2, 1, 255), MakeUnitID(2, 3, 0), false, "another platoon of company 2"},
        {MakeUnitID(2, 1, 255), MakeUnitID(2, 1, 7), true, "any team of platoon 1"},
        {MakeUnitID(2, 1, 3), MakeUnitID(2, 255, 255), false, "the wildcard is read from the pattern only"},
    };
    for (const UnitCase& c : cases) EXPECT_EQ(UnitIDMatches(c.pattern, c.id), c.matches) << c.why;
}

// --- On soldiers of the awareness world

const KQVector3 kEast(1.0f, 0.0f, 0.0f);
const KQVector3 kWest(-1.0f, 0.0f, 0.0f);

// Soldiers in a world with the AI running. The generator is seeded again for each test, so the
// draws do not depend on which tests ran before.
class HumanAIFightingTest : public unitai_test::HumanAIWorldTest {
protected:
    void SetUp() override {
        HumanAIWorldTest::SetUp();
        gRandom.Seed(71);
    }
};

TEST_F(HumanAIFightingTest, SixEnemiesAreListedMostImportantFirstAndAWeakerSeventhIsNot) {
    AwareSoldier* sentry = Soldier(1, KQVector3(-20.0f, 0.0f, 0.0f), 1, kEast);
    ASSERT_NE(sentry, nullptr);
    AwareSoldier* enemies[7];
    // The threat list keeps pointers to these entries, as the address comparison below shows, so
    // they must stay in place while the list is in use.
    AwarenessEntry entries[7];
    for (std::uint32_t i = 0; i < 7; ++i) {
        // Seen, 6 m to 18 m off: the nearer the more important.
        const KQVector3 at(-14.0f + 2.0f * static_cast<float>(i), 20.0f, 0.0f);
        // Straight-line distance to the sentry grows with the index, from about 20.9 m for 0 to
        // 26.9 m for 6, so the expected order is simply the index order.
        enemies[i] = Soldier(2 + i, at, 2, kWest);
        ASSERT_NE(enemies[i], nullptr);
        enemies[i]->mAI = false;
        entries[i].Set(at, 0.0f, kAwareState_Seen, kAwareKind_Soldier, 0, static_cast<std::int32_t>(enemies[i]->GetGameObjectID()));
    }
    Think(0.05f);
    HumanAIAwareness& awareness = AIOf(sentry)->GetAwareness();
    // Empties the list, then adds the enemies in the given order. The preferred and avoided
    // settings outlast the clearing, which lets the later calls be made after setting them.
    const auto fill = [&](std::initializer_list<std::uint32_t> order) {
        awareness.ClearThreatList();
        for (const std::uint32_t i : order) awareness.AddThreat(*enemies[i], entries[i]);
    };
    // Enemy 6 comes third and is listed while there is room. When 4 arrives as the seventh, it
    // goes in by importance and pushes 6 off the end, so a place once taken is not kept.
    fill({3, 1, 6, 0, 5, 2, 4});
    ASSERT_EQ(awareness.GetThreatCount(), 6u);
    for (std::uint32_t i = 0; i < 6; ++i) {
        ASSERT_NE(awareness.GetThreat(i), nullptr);
        EXPECT_EQ(awareness.GetThreat(i)->mThreat, enemies[i]) << "place " << i;
    }
    EXPECT_EQ(awareness.GetThreat(6), nullptr);

    // Two of equal importance keep the older in front.
    AwarenessEntry twin = entries[0];
    // The twin holds the same values at another address, so only the pointer can tell which of the
    // two stands in front.
    fill({0});
    awareness.AddThreat(*enemies[0], twin);
    EXPECT_EQ(awareness.GetThreat(0)->mAwareness, &entries[0]);

    // The farthest preferred goes first; the nearest ignored sorts last and, with six
    // stronger ones listed, is not taken.
    awareness.SetPreferredObject(static_cast<std::int32_t>(enemies[6]->GetGameObjectID()));
    awareness.SetAvoidedObject(static_cast<std::int32_t>(enemies[0]->GetGameObjectID()));
    // Enemy 0 comes first and gets a place although it is avoided. 1 to 5 fill the list, then the
    // preferred 6 goes to the front and 0 drops off, leaving 6, 1, 2, 3, 4, 5.
    fill({0, 1, 2, 3, 4, 5, 6});
    EXPECT_EQ(awareness.GetThreat(0)->mThreat, enemies[6]);
    EXPECT_GT(awareness.GetThreat(0)->mImportance, 900000.0f);
    EXPECT_EQ(awareness.GetThreat(5)->mThreat, enemies[5]);
    EXPECT_EQ(awareness.GetThreatCount(), 6u);
    // Enemy 3 is neither the preferred nor the avoided object, so its low importance can come only
    // from the unit pattern.
    awareness.SetAvoidedUnit(MakeUnitID(2, 255, 255));
    EXPECT_LT(awareness.GetThreatImportance(entries[3], *enemies[3]), -900000.0f) << "the whole of the other side ignored";
}

// A saved game is read while the soldiers of before still stand (they go with the reset that
// follows): the read threats stay ids until the AI's first frame after the load finds them
// among the soldiers read with it, and a save in between writes the same ids again.
TEST_F(HumanAIFightingTest, ASavedThreatIsFoundOnceTheLoadedSoldiersStand) {
    // The enemy already stands at the read, so the null threat after Load shows that the lookup is
    // put off, not that it failed.
    AwareSoldier* enemy = Soldier(5, KQVector3(0.0f, 20.0f, 0.0f), 2, kWest);
    ASSERT_NE(enemy, nullptr);
    HumanAICombat saved;
    saved.SetNextThreat(enemy);
    std::ostringstream out;
    saved.Save(out);

    HumanAICombat read;
    std::istringstream bytes(out.str());
    VokStreamReader in(bytes, "combat");
    ASSERT_TRUE(read.Load(in));
    EXPECT_EQ(read.GetNextThreat(), nullptr) << "not resolved against the soldiers standing at the read";
    std::ostringstream again;
    // This has to come before LinkSaved: it checks that a threat still held as an id is written as
    // that id and not as none.
    read.Save(again);
    EXPECT_EQ(again.str(), out.str());
    // No soldier's AI owns this object, so the test makes the call itself.
    read.LinkSaved();
    EXPECT_EQ(read.GetNextThreat(), enemy);
    EXPECT_EQ(read.GetThreat(), nullptr) << "none saved";
}

// The factor falls by 1.8 with each event, from 10 to 1, and stays at 1: the shots add 0.5, 0.41,
// 0.32, 0.23, 0.14, 0.05 and 0.05.
TEST_F(HumanAIFightingTest, GunfireCountsForLessAsTheSoldierGetsUsedToItAndFreshAfterAQuietSpell) {
    AwareSoldier* sentry = Soldier(1, KQVector3(0.0f, 0.0f, 0.0f), 1, kEast);
    ASSERT_NE(sentry, nullptr);
    Think(0.05f);
    HumanAI* ai = AIOf(sentry);
    ASSERT_NE(ai, nullptr);
    sentry->SetAlertLevel(3);
    // Prepared (in combat): 0.05 a shot at him, times the factor.
    const float factors[] = {10.0f, 8.2f, 6.4f, 4.6f, 2.8f, 1.0f, 1.0f};
    for (const float factor : factors) {
        // Set back to 0 so that one shot's amount is read by itself, below the cap; this does not
        // reset the count of events, so the factor goes on falling.
        ai->SetSuppression(0.0f);
        ai->OnUnderFire();
        EXPECT_NEAR(ai->GetSuppression(), 0.05f * factor, 1e-5f) << "after " << ai->GetSuppressionEvents() - 1 << " events";
    }
    Think(15.5f);
    // Set again after the long think, since the amount depends on the level at the moment of the
    // shot.
    sentry->SetAlertLevel(3);
    ai->SetSuppression(0.0f);
    ai->OnUnderFire();
    EXPECT_NEAR(ai->GetSuppression(), 0.5f, 1e-5f) << "after 15 s of quiet";
    // Unprepared (not in combat): three times as much, capped at 1.
    sentry->SetAlertLevel(2);
    // The quiet spell renews only the first shot after it. This one is back at factor 1, not 8.2,
    // which would give 0.05 * 3 * 8.2 = 1.23 and end at the cap.
    ai->SetSuppression(0.0f);
    ai->OnUnderFire();
    EXPECT_NEAR(ai->GetSuppression(), 0.05f * 3.0f, 1e-5f) << "used to it again: the plain amount";
}

}  // namespace
