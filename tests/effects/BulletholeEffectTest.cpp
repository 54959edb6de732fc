// The bullet holes: hits out of view leave nothing, the impact classes' rings and images,
// a full ring replacing only its own oldest hole, holes riding their node and dropped with
// it, the two upright normals, the reset, and the draw as one quad list culled hole by hole.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "effects/BulletholeEffect.h"
#include "effects/kinds/EffectKindFixture.h"
#include "effects/registry/EffectManager.h"
#include "hud/IVokDisplayMgr.h"
#include "render/KQImmediateDraw.h"
#include "render/RecordingRendererFixture.h"
#include "scene/node/KQNode.h"
#include "support/AssertRecorder.h"

namespace {

// Property id p has impact class p (ids past 10 have 0): the surface word of class c is c << 8.
class ClassPerProperty : public VokDisplayStandIn {
public:
    ClassPerProperty() { mPrevious = IVokDisplayMgr::Set(this); }
    ~ClassPerProperty() override { IVokDisplayMgr::Set(mPrevious); }
    std::int32_t GetSurfacePropertyValue(std::uint32_t id) const override {
        return id <= 10 ? static_cast<std::int32_t>(id) : (id == 120 ? 42 : 0);
    }

private:
    IVokDisplayMgr* mPrevious = nullptr;
};

// The registry's impacts as they are asked for.
class ImpactRecorder : public EffectManager {
public:
    ComboEffect* CreateBulletImpact(std::int32_t impactClass, const KQVector3& position, const KQVector3&,
                                    KQInstanceObject*, Room*, Actor*, float, float) override {
        impacts.push_back(impactClass);
        positions.push_back(position);
        return nullptr;
    }
    std::vector<std::int32_t> impacts;
    std::vector<KQVector3> positions;
};

std::uint16_t Word(std::int32_t property) { return static_cast<std::uint16_t>(property << 8 | 0x8000 | 0x3F); }

class BulletholeEffectTest : public testing::Test {
protected:
    void SetUp() override {
        holes.Initialize();
        tavrin::test::LookDown(camera);
    }
    void Hit(std::int32_t property, KQVector3 at = KQVector3(0.0f, 0.0f, 0.0f),
             KQVector3 normal = KQVector3(0.0f, 0.0f, 1.0f), KQNode* owner = nullptr, std::uint8_t create = 1) {
        holes.AddBullethole(&camera, registry, at, normal, Word(property), owner, create);
    }

    ClassPerProperty display;
    ImpactRecorder registry;
    BulletholeEffect holes;
    KQCamera camera;
};

TEST_F(BulletholeEffectTest, AHitOutOfViewLeavesNoHoleAndStartsNoImpact) {
    Hit(3, KQVector3(500.0f, 0.0f, 0.0f));
    EXPECT_EQ(holes.GetNumLive(), 0u);
    EXPECT_TRUE(registry.impacts.empty());
    // Without a camera (between views) nothing is culled.
    holes.AddBullethole(nullptr, registry, KQVector3(500.0f, 0.0f, 0.0f), KQVector3(0.0f, 0.0f, 1.0f), Word(3),
                        nullptr, 1);
    EXPECT_EQ(holes.GetNumLive(), 1u);
}

TEST_F(BulletholeEffectTest, EachImpactClassHasItsRingAndImageOrOnlyItsImpact) {
    struct Case {
        std::int32_t property;
        std::uint8_t create;
        std::int32_t ring;  // -1: no hole
        float u, v;
        bool impact;
    };
    const Case cases[] = {
        {0, 1, -1, 0, 0, true},     {1, 1, -1, 0, 0, true},     {2, 1, -1, 0, 0, true},
        {3, 1, 2, 0.0f, 0.5f, true}, {4, 1, 1, 0.5f, 0.0f, true}, {5, 1, 0, 0.0f, 0.0f, true},
        {6, 1, 3, 0.5f, 0.5f, true}, {7, 1, 0, 0.0f, 0.0f, true}, {8, 1, -1, 0, 0, true},
        {10, 1, -1, 0, 0, true},    {3, 0, -1, 0, 0, true},     {6, 0, -1, 0, 0, true},
        // A class past the impact table (a property the table would not give) starts nothing.
        {120, 1, -1, 0, 0, false},
    };
    for (const Case& c : cases) {
        BulletholeEffect fresh;
        fresh.Initialize();
        registry.impacts.clear();
        fresh.AddBullethole(&camera, registry, KQVector3(1.0f, 2.0f, 0.0f), KQVector3(0.0f, 0.0f, 1.0f),
                            Word(c.property), nullptr, c.create);
        const std::string what = "property " + std::to_string(c.property) + " create " + std::to_string(c.create);
        EXPECT_EQ(registry.impacts.size(), c.impact ? 1u : 0u) << what;
        if (c.impact && !registry.impacts.empty()) {
            EXPECT_EQ(registry.impacts[0], c.property) << what;
        }
        for (std::uint32_t r = 0; r < BulletholeEffect::kNumBulletholeRings; ++r) {
            EXPECT_EQ(fresh.GetRing(r).mCount, static_cast<std::int32_t>(r) == c.ring ? 1u : 0u) << what << " ring " << r;
        }
        if (c.ring < 0) continue;
        const BulletholeEffect::Bullethole& hole = fresh.GetRing(static_cast<std::uint32_t>(c.ring)).Live(0);
        EXPECT_EQ(hole.mSurfaceProperty, c.property) << what;
        // Corners 0 to 3: (u, v + 0.5), (u, v), (u + 0.5, v), (u + 0.5, v + 0.5).
        const float expected[4][2] = {{c.u, c.v + 0.5f}, {c.u, c.v}, {c.u + 0.5f, c.v}, {c.u + 0.5f, c.v + 0.5f}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(hole.mVertices[i].u, expected[i][0]) << what << " corner " << i;
            EXPECT_FLOAT_EQ(hole.mVertices[i].v, expected[i][1]) << what << " corner " << i;
        }
    }
}

TEST_F(BulletholeEffectTest, TheHundredAndFirstOfAClassReplacesOnlyItsRingsOldest) {
    Hit(4, KQVector3(-5.0f, 0.0f, 0.0f));  // wood, ring 1
    for (int i = 0; i < 101; ++i) Hit(i % 2 == 0 ? 5 : 7, KQVector3(0.01f * static_cast<float>(i), 0.0f, 0.0f));
    const BulletholeEffect::BulletholeRing& rock = holes.GetRing(0);
    EXPECT_EQ(rock.mCount, 100u);
    EXPECT_EQ(rock.mHead, 1u);
    EXPECT_EQ(rock.mNext, 1u);
    // Oldest to newest: the second hit first, the 101st last.
    EXPECT_NEAR(rock.Live(0).mTransform.GetPosition().x, 0.01f, 1e-5f);
    EXPECT_NEAR(rock.Live(99).mTransform.GetPosition().x, 1.0f, 1e-5f);
    EXPECT_EQ(holes.GetRing(1).mCount, 1u);
    EXPECT_FLOAT_EQ(holes.GetRing(1).Live(0).mTransform.GetPosition().x, -5.0f);
    // The greys alternate by slot.
    EXPECT_EQ(rock.mBulletholes[0].mColors[0].ToARGB(), 0xFF7F7F7Fu);
    EXPECT_EQ(rock.mBulletholes[1].mColors[0].ToARGB(), 0xFF808080u);
}

TEST_F(BulletholeEffectTest, UprightNormalsLayTheQuadFlatFacingThem) {
    Hit(3, KQVector3(1.0f, 2.0f, 3.0f), KQVector3(0.0f, 0.0f, 1.0f));
    Hit(3, KQVector3(1.0f, 2.0f, 3.0f), KQVector3(0.0f, 0.0f, -1.0f));
    Hit(3, KQVector3(1.0f, 2.0f, 3.0f), KQVector3(1.0f, 0.0f, 0.0f));
    const BulletholeEffect::BulletholeRing& ring = holes.GetRing(2);
    ASSERT_EQ(ring.mCount, 3u);
    const KQVector3 expectedZ[3] = {KQVector3(0.0f, 0.0f, 1.0f), KQVector3(0.0f, 0.0f, -1.0f), KQVector3(1.0f, 0.0f, 0.0f)};
    for (std::uint32_t i = 0; i < 3; ++i) {
        const KQTransform& t = ring.Live(i).mTransform;
        const KQVector3 z = t.Rotate(KQVector3(0.0f, 0.0f, 1.0f));
        const KQVector3 p = t.GetPosition();
        EXPECT_NEAR((z - expectedZ[i]).Length(), 0.0f, 1e-5f) << i;
        EXPECT_NEAR((p - (KQVector3(1.0f, 2.0f, 3.0f) + expectedZ[i] * 0.02f)).Length(), 0.0f, 1e-5f) << i;
        for (float m : t.GetRotation().m) EXPECT_TRUE(std::isfinite(m)) << i;
    }
    // Straight up is the identity; straight down the half-turn about x (y flips, x stays).
    EXPECT_NEAR((ring.Live(0).mTransform.Rotate(KQVector3(1.0f, 0.0f, 0.0f)) - KQVector3(1.0f, 0.0f, 0.0f)).Length(), 0.0f,
                1e-6f);
    EXPECT_NEAR((ring.Live(1).mTransform.Rotate(KQVector3(0.0f, 1.0f, 0.0f)) - KQVector3(0.0f, -1.0f, 0.0f)).Length(),
                0.0f, 1e-6f);
    EXPECT_NEAR((ring.Live(1).mTransform.Rotate(KQVector3(1.0f, 0.0f, 0.0f)) - KQVector3(1.0f, 0.0f, 0.0f)).Length(),
                0.0f, 1e-6f);
}

TEST_F(BulletholeEffectTest, AHoleRidesItsNodeAndGoesWithIt) {
    KQNode node;
    node.GetLocalTransform().SetTranslation(KQVector3(2.0f, 0.0f, 0.0f));
    node.Update();
    Hit(6, KQVector3(2.0f, 0.0f, 1.0f), KQVector3(0.0f, 0.0f, 1.0f), &node);
    Hit(6, KQVector3(-2.0f, 0.0f, 1.0f));
    const BulletholeEffect::BulletholeRing& glass = holes.GetRing(3);
    ASSERT_EQ(glass.mCount, 2u);
    EXPECT_NEAR((glass.Live(0).mTransform.GetPosition() - KQVector3(0.0f, 0.0f, 1.02f)).Length(), 0.0f, 1e-5f)
        << "kept relative to the node";
    node.GetLocalTransform().SetTranslation(KQVector3(4.0f, 1.0f, 0.0f));
    node.Update();
    const KQVector3 world = BulletholeEffect::WorldTransform(glass.Live(0)).GetPosition();
    EXPECT_NEAR((world - KQVector3(4.0f, 1.0f, 1.02f)).Length(), 0.0f, 1e-5f);

    // The node released: its hole is dropped, the other kept, and new holes follow on.
    holes.DetachNode(&node);
    ASSERT_EQ(glass.mCount, 1u);
    EXPECT_EQ(glass.Live(0).mOwner, nullptr);
    EXPECT_NEAR(glass.Live(0).mTransform.GetPosition().x, -2.0f, 1e-5f);
    Hit(6, KQVector3(-3.0f, 0.0f, 1.0f));
    ASSERT_EQ(glass.mCount, 2u);
    EXPECT_NEAR(glass.Live(1).mTransform.GetPosition().x, -3.0f, 1e-5f);
}

class BulletholeDrawTest : public tavrin::test::RecordingRendererTest {
protected:
    ClassPerProperty display;
    ImpactRecorder registry;
    KQCamera camera;
};

TEST_F(BulletholeDrawTest, OneQuadListOfTheHolesInViewAndNothingAfterAReset) {
    ASSERT_TRUE(Start());
    tavrin::test::AssertRecorder asserts;  // the recording device has no shader programs
    tavrin::test::LookDown(camera);
    BulletholeEffect holes;
    holes.Initialize();
    EXPECT_EQ(holes.GetBlendState().source, kBlendFactor_DestColor);
    EXPECT_EQ(holes.GetBlendState().destination, kBlendFactor_SrcColor);
    holes.AddBullethole(nullptr, registry, KQVector3(0.0f, 0.0f, 0.0f), KQVector3(0.0f, 0.0f, 1.0f), Word(5), nullptr, 1);
    holes.AddBullethole(nullptr, registry, KQVector3(1.0f, 0.0f, 0.0f), KQVector3(0.0f, 0.0f, 1.0f), Word(3), nullptr, 1);
    // Behind the camera: stored (no camera to cull it when it was hit), never drawn.
    holes.AddBullethole(nullptr, registry, KQVector3(0.0f, 0.0f, 80.0f), KQVector3(0.0f, 0.0f, 1.0f), Word(5), nullptr, 1);
    ASSERT_EQ(holes.GetNumLive(), 3u);
    device->Forget();
    holes.Draw(&camera);
    EXPECT_EQ(device->CountCalls(plat::GfxOp::DrawPrimitiveUP), 1u);
    ASSERT_EQ(KQImmediateDraw::GetVertexCount(), 8u);
    EXPECT_EQ(holes.GetDrawnCount(), 2u);
    // Ring 0's hole first: its corners 0.05 about the point, 0.02 up, in the even slot's grey.
    const KQImmediateDraw::Vertex& first = KQImmediateDraw::GetVertices()[0];
    EXPECT_NEAR(first.x, -0.05f, 1e-6f);
    EXPECT_NEAR(first.y, -0.05f, 1e-6f);
    EXPECT_NEAR(first.z, 0.02f, 1e-6f);
    EXPECT_EQ(first.color, 0xFF7F7F7Fu);
    EXPECT_NEAR(KQImmediateDraw::GetVertices()[4].x, 0.95f, 1e-6f) << "then ring 2's";
    EXPECT_EQ(KQImmediateDraw::GetVertices()[4].color, 0xFF7F7F7Fu);

    holes.Reset();
    device->Forget();
    holes.Draw(&camera);
    EXPECT_EQ(device->CountCalls(plat::GfxOp::DrawPrimitiveUP), 0u);
    EXPECT_EQ(holes.GetDrawnCount(), 0u);
}

}  // namespace
