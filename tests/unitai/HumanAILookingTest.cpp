// A soldier's glances over a real body: one glance at a time within the delay, and a prone
// soldier who never turns his look wider than a quarter turn for one.
#include <gtest/gtest.h>

#include <cmath>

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

}  // namespace
