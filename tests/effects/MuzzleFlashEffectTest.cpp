// The muzzle flashes: a single shot's flash capped at 0.17 s, a burst's pulses and its
// companion combination once a shot, a second flash on a node ending the first, a long frame
// completing several shots, a hidden actor's flash running on undrawn, a half period of 0,
// and a flash following its moving node.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "data/equipment/SpecialEffectsFile.h"
#include "effects/MuzzleFlashEffect.h"
#include "effects/kinds/ComboEffect.h"
#include "effects/kinds/EffectKindFixture.h"
#include "effects/registry/EffectManager.h"
#include "scene/node/KQNode.h"
#include "scene/portal/Actor.h"

namespace {

class MuzzleFlashEffectTest : public tavrin::test::EffectKindTest {
protected:
    void SetUp() override {
        registry.Initialize();
        // Preset 1, the companion at the muzzle: a combination of one colour-remap trigger.
        Write("flash.preset", "<preset/>");
        Write("muzzle.cbo", "<ComboEffect><Name>muzzle</Name><ComboEntry Name=\"flash.preset\"/></ComboEffect>");
        std::istringstream in("<SpecialEffectsFile><MuzzleFlash>muzzle.cbo</MuzzleFlash></SpecialEffectsFile>");
        ASSERT_TRUE(file.LoadFromStream(in));
        registry.LoadPresets(file);
        ASSERT_NE(registry.GetSlot(1), nullptr);
        flashes.Initialize();
        tavrin::test::LookDown(camera);
    }
    void TearDown() override {
        flashes.Shutdown();
        registry.Shutdown();
    }
    // The companions started since the test began.
    std::uint32_t Companions() const { return ComboEffect::Kind().GetTakenCount() - takenBefore; }
    void Add(KQNode& node, float halfPeriod, std::uint32_t count, IActor* actor = nullptr) {
        flashes.AddMuzzleFlash(registry, &node, actor, 2.0f, halfPeriod, count, KQVector3(1.0f, 0.0f, 0.0f), KQQuat());
    }
    // Steps of dt until the node's flash ends; the seconds it ran (capped at 10).
    float RunUntilEnded(const KQNode& node, float dt) {
        float t = 0.0f;
        while (flashes.Find(node) && t < 10.0f) {
            flashes.Update(registry, dt);
            t += dt;
        }
        return t;
    }

    EffectManager registry;
    SpecialEffectsFile file;
    MuzzleFlashEffect flashes;
    KQCamera camera;
    std::uint32_t takenBefore = ComboEffect::Kind().GetTakenCount();
};

TEST_F(MuzzleFlashEffectTest, ASingleShotLastsAtMostSeventeenHundredthsOfASecond) {
    KQNode node;
    takenBefore = ComboEffect::Kind().GetTakenCount();
    Add(node, 0.1f, 1);
    ASSERT_NE(flashes.Find(node), nullptr);
    EXPECT_FLOAT_EQ(flashes.Find(node)->mPeriod, 0.17f);
    EXPECT_NEAR(RunUntilEnded(node, 0.01f), 0.18f, 0.005f) << "ends in the update that passes 0.17 s";
    EXPECT_EQ(Companions(), 1u);
    // A single shot of a short period keeps it.
    Add(node, 0.05f, 1);
    EXPECT_FLOAT_EQ(flashes.Find(node)->mPeriod, 0.1f);
}

TEST_F(MuzzleFlashEffectTest, ABurstOfThreePulsesThreeTimesWithACompanionEachShot) {
    KQNode node;
    takenBefore = ComboEffect::Kind().GetTakenCount();
    Add(node, 0.05f, 3);
    EXPECT_EQ(Companions(), 1u) << "one as it is added";
    // The pulse: a triangle over each 0.1 s shot, full size at its middle.
    const auto scale = [&] { return flashes.Find(node)->mLocalTransform.GetScale(); };
    flashes.Update(registry, 0.025f);
    EXPECT_NEAR(scale(), 1.0f, 1e-4f) << "half the size of 2 a quarter into the shot";
    flashes.Update(registry, 0.025f);
    EXPECT_NEAR(scale(), 2.0f, 1e-4f);
    flashes.Update(registry, 0.0375f);
    EXPECT_NEAR(scale(), 0.5f, 1e-4f);
    flashes.Update(registry, 0.0225f);  // 0.11 s: into the second shot
    EXPECT_EQ(Companions(), 2u);
    EXPECT_EQ(flashes.Find(node)->mFlashesDone, 1u);
    flashes.Update(registry, 0.1f);  // 0.21 s: the third
    EXPECT_EQ(Companions(), 3u);
    flashes.Update(registry, 0.08f);  // 0.29 s
    ASSERT_NE(flashes.Find(node), nullptr);
    flashes.Update(registry, 0.02f);  // 0.31 s: past the third period
    EXPECT_EQ(flashes.Find(node), nullptr);
    EXPECT_EQ(Companions(), 3u);
}

TEST_F(MuzzleFlashEffectTest, ASecondFlashOnANodeEndsTheFirstAndALongFrameSeveralShots) {
    KQNode a, b;
    Add(a, 0.05f, 10);
    Add(b, 0.05f, 10);
    Add(a, 0.02f, 4);
    EXPECT_EQ(flashes.GetNumActive(), 2u);
    EXPECT_FLOAT_EQ(flashes.Find(a)->mPeriod, 0.04f);
    // One frame of 0.25 s: two of b's 0.1 s shots and every one of a's four.
    flashes.Update(registry, 0.25f);
    EXPECT_EQ(flashes.Find(a), nullptr) << "four shots of 0.04 s are over in one long frame";
    ASSERT_NE(flashes.Find(b), nullptr);
    EXPECT_EQ(flashes.Find(b)->mFlashesDone, 2u);
    flashes.RemoveMuzzleFlash(&b);
    flashes.RemoveMuzzleFlash(&b);
    EXPECT_EQ(flashes.GetNumActive(), 0u);
    // A half period of 0 (or below) ends at once instead of looping on it.
    Add(a, 0.0f, 5);
    Add(b, -1.0f, 5);
    flashes.Update(registry, 0.016f);
    EXPECT_EQ(flashes.GetNumActive(), 0u);
}

TEST_F(MuzzleFlashEffectTest, AHiddenActorsFlashIsNotDrawnButEndsOnTime) {
    KQNode shown, hidden;
    KQNode* body = new KQNode();
    Actor actor(0);
    actor.SetNode(body);  // the actor's to delete
    body->SetStateFlag(true);
    Add(shown, 0.05f, 2);
    Add(hidden, 0.05f, 2, &actor);
    const std::uint32_t drawn = flashes.GetDrawnCount();
    flashes.Draw(&camera);
    EXPECT_EQ(flashes.GetDrawnCount(), drawn + 1);
    EXPECT_NEAR(RunUntilEnded(hidden, 0.01f), 0.21f, 0.005f);
    EXPECT_EQ(flashes.Find(shown), nullptr) << "both end in the same update";
}

TEST_F(MuzzleFlashEffectTest, AFlashFollowsItsNodeAndAResetEndsEveryFlash) {
    KQNode node;
    Add(node, 0.05f, 10);
    EXPECT_NEAR(flashes.Find(node)->mWorldTransform.GetPosition().x, 1.0f, 1e-5f);
    node.GetLocalTransform().SetTranslation(KQVector3(5.0f, 0.0f, 0.0f));
    node.Update();
    flashes.Update(registry, 0.01f);
    EXPECT_NEAR(flashes.Find(node)->mWorldTransform.GetPosition().x, 6.0f, 1e-5f);
    flashes.Reset();
    EXPECT_EQ(flashes.GetNumActive(), 0u);
    // A second start keeps the pool it has; adding goes on working.
    flashes.Initialize();
    Add(node, 0.05f, 10);
    EXPECT_EQ(flashes.GetNumActive(), 1u);
}

}  // namespace
