// The effect registry: its preset slots from the special-effects file, the create
// operations and their ranges, the named combinations, the wind's gusts, the colour-remap
// triggers' weights, the tagged nodes and the placed effects.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "data/equipment/SpecialEffectsFile.h"
#include "effects/kinds/BillboardEffect.h"
#include "effects/kinds/ColorRemapEffect.h"
#include "effects/kinds/ComboEffect.h"
#include "effects/kinds/EffectKindFixture.h"
#include "effects/registry/EffectManager.h"
#include "effects/registry/RemapPreset.h"
#include "scene/node/KQNode.h"
#include "scene/particles/KQParticleSystem.h"
#include "scene/particles/KQWindForce.h"
#include "support/AssertRecorder.h"

namespace {

// Drives an EffectManager through real files: Load builds a special-effects document in memory and
// hands it to LoadPresets, and WriteCombo supplies the .cbo files its elements name. Clearing the
// default names first means a slot is filled by what the test itself lists. The registry is
// initialized and shut down around each test, but the wind force, the shader gusts and the remap
// table are reached through static calls and so are shared beyond it.
class EffectManagerTest : public tavrin::test::EffectKindTest {
protected:
    void SetUp() override { registry.Initialize(); }
    void TearDown() override { registry.Shutdown(); }

    // The given elements over a file whose every default name is cleared.
    void Load(const std::string& children) {
        // An empty element stands for "no effect here". The names cleared are the named effects,
        // 11 bullet impacts and 14 explosion types in three media.
        std::string cleared;
        for (std::uint32_t i = 0; i < SpecialEffectsFile::kNumNamedEffects; ++i) {
            const std::string e = SpecialEffectsFile::GetNamedEffectElement(i);
            cleared += "<" + e + "></" + e + ">";
        }
        for (int i = 0; i < 11; ++i) cleared += "<BulletImpact" + std::to_string(i) + "></BulletImpact" + std::to_string(i) + ">";
        for (const char* medium : {"ExplosionAir", "ExplosionGround", "ExplosionWater"}) {
            for (int t = 0; t < 14; ++t) {
                const std::string e = medium + std::to_string(t);
                cleared += "<" + e + "></" + e + ">";
            }
        }
        // An element given in children occurs twice in the document, first empty and then filled.
        // The tests need the later one to take effect, so children must come last.
        std::istringstream in("<SpecialEffectsFile>" + cleared + children + "</SpecialEffectsFile>");
        // A failed ASSERT here leaves Load but not the calling test, which would go on with no
        // presets loaded.
        ASSERT_TRUE(file.LoadFromStream(in));
        registry.LoadPresets(file);
    }
    // A combination of one trigger named name.cbo.
    void WriteCombo(const std::string& name, const std::string& comboName) {
        Write("flash.preset", "<preset/>");
        // The file name and the Name element are separate arguments, so a test can tell which of
        // the two a lookup uses.
        Write(name + ".cbo", "<ComboEffect><Name>" + comboName + "</Name><ComboEntry Name=\"flash.preset\"/></ComboEffect>");
    }
    ComboEffect* Explosion(std::int32_t type, std::int32_t medium) {
        // The arguments the range checks do not depend on are fixed: origin, an upward direction,
        // no nodes and unit scale values.
        return registry.CreateExplosion(type, medium, KQVector3(0.0f, 0.0f, 0.0f), KQVector3(0.0f, 0.0f, 1.0f), nullptr,
                                        nullptr, nullptr, 1.0f, 0.0f);
    }

    EffectManager registry;
    SpecialEffectsFile file;
};

TEST_F(EffectManagerTest, SlotsComeFromTheFilesElementsAndCreateInRangeOnly) {
    WriteCombo("boom", "boom");
    WriteCombo("hit", "hit");
    Load("<ExplosionAir5>boom.cbo</ExplosionAir5><ExplosionWater5></ExplosionWater5><BulletImpact10>hit.cbo</BulletImpact10>"
         "<TracerEffect>hit.cbo</TracerEffect><HumanRainSplash></HumanRainSplash><DustEffect>missing.cbo</DustEffect>");
    // Explosion slots start at 34, three per type in the order air, ground, water. Type 5 in air
    // is 34 + 15 + 0 = 49, and in water 34 + 15 + 2 = 51.
    EXPECT_NE(registry.GetSlot(34 + 5 * 3 + 0), nullptr);
    EXPECT_EQ(registry.GetSlot(51), nullptr) << "an empty ExplosionWater5";
    EXPECT_EQ(Explosion(5, 2), nullptr);
    ComboEffect* boom = Explosion(5, 0);
    ASSERT_NE(boom, nullptr);
    EXPECT_EQ(boom->GetName(), KQString("boom"));
    // Bullet impacts start at slot 23, so type 10 is slot 33, the last before the explosions at
    // 34.
    EXPECT_NE(registry.GetSlot(23 + 10), nullptr);
    EXPECT_NE(registry.GetSlot(0), nullptr);
    EXPECT_EQ(registry.GetSlot(8), nullptr) << "a missing file leaves its slot empty";

    const KQVector3 o(0.0f, 0.0f, 0.0f), up(0.0f, 0.0f, 1.0f);
    // Type and medium need their own range checks, as a bad pair can still give a valid index:
    // type 5 with medium 3 would be 34 + 15 + 3 = 52, the air slot of type 6, and type -1 would be
    // 31, a bullet impact.
    EXPECT_EQ(Explosion(14, 0), nullptr);
    EXPECT_EQ(Explosion(5, 3), nullptr);
    EXPECT_EQ(Explosion(-1, 0), nullptr);
    // 23 is one past the last plain preset, being the index where the bullet impacts begin.
    EXPECT_EQ(registry.CreatePresetCombo(23, o, up, nullptr, nullptr, nullptr, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f), nullptr);
    EXPECT_EQ(registry.CreateLinkedPresetCombo(23, o, up, nullptr, nullptr, nullptr, nullptr, 1.0f, 0.0f, 0.0f, 0.0f,
                                               1.0f),
              nullptr);
    // Impact types run from 0 to 10; 23 + 11 = 34 would already be the first explosion slot.
    EXPECT_EQ(registry.CreateBulletImpact(11, o, up, nullptr, nullptr, nullptr, 1.0f, 0.0f), nullptr);
    EXPECT_NE(registry.CreateBulletImpact(10, o, up, nullptr, nullptr, nullptr, 1.0f, 0.0f), nullptr);
    EXPECT_NE(registry.CreatePresetCombo(0, o, up, nullptr, nullptr, nullptr, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f), nullptr);

    // Reset has to clear both the slots and the combos created from them, here the explosion, the
    // impact and the tracer preset that are still live.
    registry.Reset();
    EXPECT_EQ(registry.GetSlot(0), nullptr);
    EXPECT_EQ(ComboEffect::GetLiveCount(), 0);
}

// The lookup key is the Name element, "foo", and not the file name "foo_file". The name is passed
// as a variable because the call rewrites it in place.
TEST_F(EffectManagerTest, NamedCombosAreFoundByTheirLowerCaseName) {
    WriteCombo("foo_file", "foo");
    Load("<ComboEffect0>foo_file.cbo</ComboEffect0>");
    ASSERT_EQ(registry.GetNumNamedCombos(), 1u);
    KQString name("Foo");
    EXPECT_NE(registry.CreateNamedCombo(name, KQVector3(0.0f, 0.0f, 0.0f), KQVector3(0.0f, 0.0f, 1.0f), nullptr, nullptr,
                                        nullptr, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f),
              nullptr);
    EXPECT_EQ(name, KQString("foo")) << "the caller's name is lower-cased";
    KQString other("bar");
    EXPECT_EQ(registry.CreateNamedCombo(other, KQVector3(0.0f, 0.0f, 0.0f), KQVector3(0.0f, 0.0f, 1.0f), nullptr,
                                        nullptr, nullptr, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f),
              nullptr);
}

TEST_F(EffectManagerTest, GustsRunOnlyUnderTheOverrideWithPeaksFromItsStrength) {
    // Without the override an update leaves the gusts at zero, which gives the later check for
    // movement a known start.
    registry.Update(100.0f, nullptr, 0, nullptr);
    for (std::int32_t i = 0; i < EffectManager::kNumGusts; ++i) {
        EXPECT_EQ(EffectManager::GetShaderGusts().strength[i], 0.0f);
    }
    registry.SetWindOverride(true);
    registry.SetWindStrength(0.5f);
    registry.SetWindDirection(KQVector3(0.0f, 1.0f, 0.0f));
    bool moving = false;
    // 32 updates, from 1000 to 8750 in steps of 250, give the gusts time to start and change.
    for (float now = 1000.0f; now < 9000.0f; now += 250.0f) {
        registry.Update(now, nullptr, 0, nullptr);
        for (std::int32_t i = 0; i < EffectManager::kNumGusts; ++i) {
            // With strength 0.5 the peaks must stay within 1 to 2, while the value handed to the
            // shader stays within -1 to 1.
            EXPECT_GE(registry.GetGustPeak(i), 1.0f);
            EXPECT_LE(registry.GetGustPeak(i), 2.0f);
            EXPECT_LE(std::fabs(EffectManager::GetShaderGusts().strength[i]), 1.0f);
            // A single gust may be at zero in a given update, so it is enough that one of them is
            // nonzero once during the run.
            moving |= EffectManager::GetShaderGusts().strength[i] != 0.0f;
        }
    }
    EXPECT_TRUE(moving);
    // The particle systems' wind force is static, so the override has to reach it through Update
    // and not just stay in the registry.
    EXPECT_FLOAT_EQ(KQParticleSystem::GetWindForce().GetStrength(), 0.5f) << "the override's strength";
    EXPECT_FLOAT_EQ(KQParticleSystem::GetWindForce().GetDirection().y, 1.0f);
}

// A player at the origin and a view that sees everything.
struct Viewers : IEffectViewers {
    bool GetViewerPosition(std::int32_t player, KQVector3& position) const override {
        // The position is written for every player, but the result is true for player 1 alone, so
        // the trigger can reach that player's remap state and no other.
        position = KQVector3(0.0f, 0.0f, 0.0f);
        return player == 1;
    }
    // Visibility is always granted, which leaves distance as the one reason a trigger in the cases
    // below goes unseen.
    bool CanSee(const KQVector3&) const override { return true; }
};

TEST_F(EffectManagerTest, ATriggerWeighsByDistanceAndIsAppliedOnceSeenOrNot) {
    ColorRemapEffect::LoadTemplate("flash.preset");
    const Viewers viewers;
    struct Case {
        float distance;
        bool seen;
        float weight;
    };
    // The three distances cover a partial weight, the full weight and none at all.
    for (const Case& c : {Case{20.0f, true, 0.5f}, Case{5.0f, true, 1.0f}, Case{35.0f, false, 0.0f}}) {
        registry.Reset();
        // The wounded row lasts long enough to be seen showing.
        RemapPresetTable::Get().GetRow(2).mDuration = 10.0f;
        // The type is set on the template before Create, and the created trigger carries it:
        // preset 2 is what the player's state shows below.
        ColorRemapEffect::LoadTemplate("flash.preset")->SetRemapType(2);
        ColorRemapEffect* trigger =
            ColorRemapEffect::Create(KQString("flash"), KQVector3(c.distance, 0.0f, 0.0f), 1.0f, 0.0f, 0.0f, 0.0f, 1.0f);
        ASSERT_NE(trigger, nullptr);
        // Two updates are needed: the trigger is not yet applied after the first, and the second
        // applies it.
        registry.Update(0.0f, nullptr, 1, &viewers);
        EXPECT_FALSE(trigger->IsApplied()) << "not started at its first update";
        registry.Update(16.0f, nullptr, 1, &viewers);
        EXPECT_TRUE(trigger->IsApplied()) << c.distance;
        const EffectRemapState& seen = registry.GetRemapState(1);
        // At distance 35 the trigger still counts as applied, but no request becomes active: the
        // state keeps preset 0 with its resting value of 1.
        EXPECT_EQ(seen.GetActive().mPreset, c.seen ? 2 : 0) << c.distance;
        EXPECT_FLOAT_EQ(seen.GetActive().mValue, c.seen ? c.weight : 1.0f) << c.distance;
        EXPECT_EQ(registry.GetRemapState(0).GetActive().mPreset, 0) << "player 0 controls nothing";
        EXPECT_EQ(registry.GetRemapState(0).GetNumPending(), 0u);
    }
    // The table is shared by the whole process, so the changed row is put back for the tests that
    // follow.
    RemapPresetTable::Get().GetRow(2) = RemapPreset{};
}

TEST_F(EffectManagerTest, TaggedNodes) {
    KQNode a, b, c;
    a.SetEffectNodeID(1);
    b.SetEffectNodeID(2);
    c.SetEffectNodeID(3);
    // Untagging a node that was not tagged must leave the list empty and do no harm.
    registry.UntagNode(&a);
    EXPECT_EQ(registry.GetNumTaggedNodes(), 0u);
    registry.TagNode(&a);
    registry.TagNode(&b);
    registry.TagNode(&c);
    {
        // The recorder takes the assert that a second TagNode for the same node raises, and lives
        // just for this block.
        tavrin::test::AssertRecorder asserts;
        registry.TagNode(&b);
        EXPECT_TRUE(asserts.Fired("mTaggedObjects.Find( object ) == kInvalidArrayIndex"));
    }
    EXPECT_EQ(registry.GetNumTaggedNodes(), 3u) << "tagged once";
    registry.UntagNode(&a);
    EXPECT_EQ(registry.GetNumTaggedNodes(), 2u);
    // After the first node is removed the third is still found by 3, so the search goes by the
    // node's own ID and not by its place in the list.
    EXPECT_EQ(registry.FindTaggedNode(3), &c);
    EXPECT_EQ(registry.FindTaggedNode(1), nullptr);
}

TEST_F(EffectManagerTest, PlacedEffectsLoopAndAreProtected) {
    Write("steam.eft", "<BillboardEffect><Duration>100</Duration></BillboardEffect>");
    BillboardEffect* placed = registry.CreateBillboardFromFile(Path("steam.eft").c_str(), KQVector3(1.0f, 2.0f, 3.0f),
                                                               nullptr, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->GetHold(), 1);
    EXPECT_TRUE(placed->IsProtected());
    registry.Update(0.0f, nullptr, 0, nullptr);
    // 5000 is far past the Duration of 100, so an effect without the hold would have run out by
    // now.
    registry.Update(5000.0f, nullptr, 0, nullptr);
    EXPECT_TRUE(placed->IsLive());
    EXPECT_EQ(registry.CreateBillboardFromFile(Path("nowhere.eft").c_str(), KQVector3(0.0f, 0.0f, 0.0f), nullptr, 1.0f,
                                               0.0f, 0.0f, 0.0f, 1.0f),
              nullptr);
}

}  // namespace
