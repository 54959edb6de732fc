// A soldier's looking over a real body: one glance at a time within the delay, each later
// glance turning him again; a prone soldier who never turns his look wider than a quarter
// turn for one; the timed look that moves within its angle each period; the chance of a
// look back at an old glance; the weapon lowered for a teammate in the line of fire.
#include <gtest/gtest.h>

#include <cmath>

#include "core/math/KQRandom.h"
#include "support/DruvoCapture.h"
#include "unitai/FightingFixture.h"

namespace {

using unitai_test::FightingTest;
using unitai_test::PlainBehavior;

constexpr float kPi = 3.14159265f;

class HumanAILookingTest : public FightingTest {
protected:
    // The point 10 m from his eye at that many degrees left of east.
    static KQVector3 Around(const HumanAI& ai, float degrees) {
        const float a = degrees * kPi / 180.0f;
        return ai.GetSimHuman()->GetViewPosition() + KQVector3(10.0f * std::cos(a), 10.0f * std::sin(a), 0.0f);
    }
};

TEST_F(HumanAILookingTest, AGlanceWithinThreeSecondsOfTheLastIsIgnored) {
    HumanAI& ai = Armed(300, KQVector3(5.0f, 5.0f, 0.0f));
    for (int i = 0; i < 40; ++i) Tick();
    ASSERT_TRUE(ai.GlanceAtPoint(Around(ai, 30.0f), false, true));
    const float first = ai.GetLastGlanceTime();
    const KQVector3 look = ai.GetDesiredLook();
    EXPECT_NEAR(look.y / look.x, std::tan(30.0f * kPi / 180.0f), 1e-3f);
    for (int i = 0; i < 10; ++i) Tick();
    EXPECT_FALSE(ai.GlanceAtPoint(Around(ai, -30.0f), true, true)) << "1 s later";
    EXPECT_EQ(ai.GetLastGlanceTime(), first);
    EXPECT_GT(ai.GetDesiredLook().y, 0.0f) << "still the first glance's way";
    for (int i = 0; i < 21; ++i) Tick();
    EXPECT_TRUE(ai.GlanceAtPoint(Around(ai, -30.0f), true, true)) << "3.1 s later";
    EXPECT_GT(ai.GetLastGlanceTime(), first);
}

TEST_F(HumanAILookingTest, NoGlanceWhileTheHeadBehaviourForbidsLookingAround) {
    HumanAI& ai = Armed(300, KQVector3(5.0f, 5.0f, 0.0f));
    for (int i = 0; i < 40; ++i) Tick();
    auto* busy = new PlainBehavior(7, true, false);
    busy->mChecksSix = false;
    ai.PushFront(busy);
    EXPECT_FALSE(ai.GlanceAtPoint(Around(ai, 30.0f), false, true));
    team_.SetMovementROE(kMovementROEAdvanceAtAllCosts);
    busy->mChecksSix = true;
    EXPECT_FALSE(ai.GlanceAtPoint(Around(ai, 30.0f), false, true)) << "nor for a team advancing at all costs";
    team_.SetMovementROE(kMovementROEAdvance);
    EXPECT_TRUE(ai.GlanceAtPoint(Around(ai, 30.0f), false, true));
}

// A prone soldier's glance at that angle, with the body allowed to turn or not.
struct ProneCase {
    float degrees;
    bool mayTurn;
    bool looks;
    const char* why;
};

TEST_F(HumanAILookingTest, AProneSoldierNeverGlancesWiderThanAQuarterTurn) {
    const ProneCase cases[] = {
        {30.0f, true, true, "within a quarter turn he looks"},
        {30.0f, false, true, "also when the body may not turn"},
        {60.0f, true, false, "wider: he only marks that a turn is needed"},
        {150.0f, false, false, "behind him, the body held"},
    };
    std::uint32_t id = 300;
    for (const ProneCase& c : cases) {
        SCOPED_TRACE(c.why);
        HumanAI& ai = Armed(id, KQVector3(5.0f, 5.0f + 2.0f * static_cast<float>(id - 300), 0.0f));
        ++id;
        ai.GetSimHuman()->SetStance(2);
        for (int i = 0; i < 40; ++i) Tick();
        const KQVector3 before = ai.GetDesiredLook();
        EXPECT_TRUE(ai.GlanceAtPoint(Around(ai, c.degrees), false, c.mayTurn)) << "the glance is taken";
        EXPECT_EQ(ai.DoesGlanceNeedTurn(), !c.looks);
        const KQVector3 after = ai.GetDesiredLook();
        const float turned = std::acos(std::fmin(1.0f, before.Dot(after) / (before.Length() * after.Length())));
        if (c.looks) {
            EXPECT_NEAR(turned, c.degrees * kPi / 180.0f, 0.05f);
        } else {
            EXPECT_LT(turned, 1e-4f) << "the look stays";
        }
    }
}

// The body turns to the AI's desired look at once, and the frame's focus runs.
void Face(HumanAI& ai) {
    ai.GetSimHuman()->GetCurrentState().SetLookDirection(ai.GetDesiredLook());
    ai.UpdateFocus();
}

TEST_F(HumanAILookingTest, EachLaterGlanceTurnsTheLookAgain) {
    HumanAI& ai = Armed(300, KQVector3(5.0f, 5.0f, 0.0f));
    for (int i = 0; i < 40; ++i) Tick();
    ASSERT_TRUE(ai.GlanceAtPoint(Around(ai, 30.0f), true, true));
    EXPECT_TRUE(ai.IsLookHeld());
    KQVector3 held;
    EXPECT_TRUE(ai.GetLookTarget(held));
    Face(ai);
    EXPECT_FALSE(ai.IsLookHeld()) << "faced: the hold ends";
    EXPECT_FALSE(ai.IsLookActive());
    EXPECT_FALSE(ai.GetLookTarget(held));
    for (int i = 0; i < 31; ++i) Tick();
    ASSERT_TRUE(ai.GlanceAtPoint(Around(ai, -30.0f), true, true));
    EXPECT_LT(ai.GetDesiredLook().y, 0.0f) << "the second glance turns him";
    // A walk ends the look before he faces the glance: the next glance still turns him.
    ai.MoveTowards(ai.GetLocation() + KQVector3(0.0f, 5.0f, 0.0f), true, nullptr);
    EXPECT_FALSE(ai.IsLookActive());
    for (int i = 0; i < 31; ++i) Tick();
    ASSERT_TRUE(ai.GlanceAtPoint(Around(ai, -90.0f), true, true));
    EXPECT_NEAR(ai.GetDesiredLook().x, 0.0f, 1e-3f);
    EXPECT_LT(ai.GetDesiredLook().y, -0.9f) << "the third glance turns him too";
}

TEST_F(HumanAILookingTest, TheTimedLookMovesWithinItsAngleOncePerPeriod) {
    HumanAI& ai = Armed(300, KQVector3(5.0f, 5.0f, 0.0f));
    tavrin::test::DruvoCapture capture;
    // The looks' own draws from here on: about one run in fifty of the shared sequence gave no
    // check six in the minute's twenty looks.
    gRandom.Seed(7);
    const KQVector3 east(1.0f, 0.0f, 0.0f);
    ai.LookAround(east, 0.5f, 3.0f);
    EXPECT_TRUE(ai.IsLookActive());
    EXPECT_EQ(ai.GetDesiredLook().x, 1.0f) << "the look starts along the direction";
    KQVector3 last = ai.GetDesiredLook();
    float lastChange = Now();
    int changes = 0;
    for (int i = 0; i < 600; ++i) {
        Tick();
        Face(ai);
        const KQVector3 look = ai.GetDesiredLook();
        if (look.x == last.x && look.y == last.y && look.z == last.z) continue;
        const float between = Now() - lastChange;
        // A check six moves no look, so a change comes one or more periods after the last.
        EXPECT_GE(between, 2.65f);
        EXPECT_LE(std::atan2(std::fabs(look.y), look.x), 0.5f + 1e-4f) << "within the angle";
        EXPECT_LE(std::fabs(std::asin(look.z)), 0.17453292f + 1e-4f) << "within the vertical variance";
        last = look;
        lastChange = Now();
        ++changes;
    }
    // 60 s of looks every 2.7-3.3 s, a fifth of them checks behind him.
    EXPECT_GE(changes, 8);
    EXPECT_LE(changes, 22);
    std::size_t checks = 0;
    for (const auto& r : capture.Records(5))
        checks += std::string(reinterpret_cast<const char*>(r.data() + 12)).find(": Checking six...") != std::string::npos;
    EXPECT_GE(checks, 1u);
    EXPECT_LE(checks, 12u);
}

struct ReglanceCase {
    float since;
    bool quick;
    float chance;
};

TEST_F(HumanAILookingTest, TheChanceToLookBackAtAGlanceFadesOverTwentySeconds) {
    const ReglanceCase cases[] = {
        {0.0f, false, 0.95f}, {0.0f, true, 0.95f}, {10.0f, false, 0.5f}, {10.0f, true, 0.6f},
        {20.0f, false, 0.05f}, {20.0f, true, 0.15f}, {60.0f, false, 0.05f}, {60.0f, true, 0.15f},
    };
    for (const ReglanceCase& c : cases)
        EXPECT_NEAR(HumanAI::ReglanceChance(c.since, c.quick), c.chance, 1e-5f) << c.since << " s, quick " << c.quick;
}

struct MateCase {
    KQVector3 offset;
    bool lowered;
    const char* why;
};

TEST_F(HumanAILookingTest, TheWeaponIsLoweredForATeammateInTheLineOfFireWithinTenMetres) {
    HumanAI& ai = Armed(300, KQVector3(2.0f, 10.0f, 0.0f));
    ai.GetSimHuman()->GetCurrentState().SetLookDirection(KQVector3(1.0f, 0.0f, 0.0f));
    auto* moving = new PlainBehavior(1, false, false);
    moving->mChecksTeammates = true;
    ai.PushFront(moving);
    ASSERT_TRUE(team_.AddHumanAI(0, &ai));
    const MateCase cases[] = {
        {KQVector3(5.0f, 0.0f, 0.0f), true, "5 m ahead"},
        {KQVector3(5.0f, 1.5f, 0.0f), true, "ahead, 1.5 m aside"},
        {KQVector3(5.0f, 3.0f, 0.0f), false, "3 m aside"},
        {KQVector3(11.0f, 0.0f, 0.0f), false, "11 m ahead: beyond the 100 squared window"},
        {KQVector3(-5.0f, 0.0f, 0.0f), false, "behind"},
    };
    std::uint32_t id = 310;
    for (const MateCase& c : cases) {
        SCOPED_TRACE(c.why);
        HumanAI& mate = Armed(id++, ai.GetLocation() + c.offset);
        ASSERT_TRUE(team_.AddHumanAI(0, &mate));
        for (int i = 0; i < 13; ++i) Tick();
        ai.UpdateSafeWeapon();
        EXPECT_EQ(ai.IsWeaponLowered(), c.lowered);
        team_.RemoveHumanAI(&mate);
    }
    // A behaviour that does not watch for teammates raises it at once.
    HumanAI& mate = Armed(id, ai.GetLocation() + KQVector3(5.0f, 0.0f, 0.0f));
    ASSERT_TRUE(team_.AddHumanAI(0, &mate));
    for (int i = 0; i < 13; ++i) Tick();
    ai.UpdateSafeWeapon();
    EXPECT_TRUE(ai.IsWeaponLowered());
    moving->mChecksTeammates = false;
    ai.UpdateSafeWeapon();
    EXPECT_FALSE(ai.IsWeaponLowered());
    team_.RemoveHumanAI(&mate);
    team_.RemoveHumanAI(&ai);
}

}  // namespace
