/*
 * Exercises decal effects from XML definition to expiry: loading and lookup of templates,
 * placement as pooled copies, timed activation and release, orientation and surface cycling. The
 * fixture writes definitions to the test drive, loads them as templates and places decals by
 * template name; time then advances only through the values handed to UpdateAll. Templates and the
 * active list are static state shared by the tests, so the fixture initialises it before each one
 * and releases it afterwards. No placement here has a room or actor, so these tests check state
 * rather than projected triangles.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/files/KQModSystem.h"
#include "scene/decal/DecalEffect.h"
#include "support/TestDrives.h"

namespace {

class DecalEffectTest : public testing::Test {
protected:
    // The static decal state is set up first. Write then stores the default "scorch" definition,
    // but tests that need it as a template still have to call Load themselves.
    void SetUp() override {
        DecalEffect::Initialize();
        Write("scorch.xml",
              "<DecalEffect><Name>scorch</Name><Duration>1000</Duration><Width>2</Width><Length>3</Length>"
              "<ClipNear>0.5</ClipNear><ClipFar>4</ClipFar><CullMode>1</CullMode><ClipMode>1</ClipMode>"
              "<AlphaOnly>TRUE</AlphaOnly><Persist>TRUE</Persist></DecalEffect>");
    }
    void TearDown() override {
        // Active decals go back before the shared state is shut down. The mod system is a fixture
        // member, so it is destroyed only after this has run.
        DecalEffect::ReleaseAll();
        DecalEffect::Shutdown();
    }
    // Rebuilds the mod system after each file so that the new file is among those it lists. The
    // old instance is reset first because make_unique would otherwise construct the second while
    // the first still exists. A failed ASSERT returns from this helper only; the calling test
    // carries on.
    void Write(const std::string& name, const std::string& text) {
        ASSERT_TRUE(tavrin::test::WriteHostFile('d', "effects/decals/" + name, text));
        mods.reset();
        mods = std::make_unique<KQModSystem>();
        mods->AddDiscMod();
    }
    static DecalEffect* Load(const std::string& name) {
        return DecalEffect::LoadTemplate(("effects/decals/" + name).c_str());
    }
    // The last two arguments to Create are the fade-in and fade-out keys, 0.1 and 0.9. Null room
    // and actor leave the decal nothing to project onto, though it still activates and ages.
    static DecalEffect* Place(const char* name = "scorch", float delay = 0.0f, float duration = 0.0f) {
        return DecalEffect::Create(KQString(name), KQVector3(0.0f, 0.0f, 5.0f), KQVector3(0.0f, 0.0f, -1.0f),
                                   nullptr, nullptr, 1.0f, delay, duration, 0.1f, 0.9f);
    }
    std::unique_ptr<KQModSystem> mods;
};

TEST_F(DecalEffectTest, LoadsADefinitionOnceAndFindsItByLowerCaseName) {
    DecalEffect* scorch = Load("scorch.xml");
    ASSERT_NE(scorch, nullptr);
    EXPECT_EQ(scorch->GetName(), "scorch");
    EXPECT_FLOAT_EQ(scorch->GetDuration(), 1000.0f);
    EXPECT_FLOAT_EQ(scorch->GetWidth(), 2.0f);
    // The XML element is Length, but the value is read back as the height.
    EXPECT_FLOAT_EQ(scorch->GetHeight(), 3.0f);
    EXPECT_FLOAT_EQ(scorch->GetNearDistance(), 0.5f);
    EXPECT_FLOAT_EQ(scorch->GetFarDistance(), 4.0f);
    EXPECT_EQ(scorch->GetFacingTest(), 1);
    EXPECT_TRUE(scorch->GetAlphaOnly());
    EXPECT_TRUE(scorch->GetPersist());
    // The definition names no projection, so perspective is the expected default.
    EXPECT_EQ(scorch->GetProjectionMode(), KQProjectedLight::kProjectionPerspective);

    // A file whose "Name" differs from its file name is still found by the file's name.
    Write("crater_big.xml", "<DecalEffect><Name>Big Crater</Name></DecalEffect>");
    // The file was written in lower case; loading it with capitals must still find it.
    DecalEffect* crater = Load("Crater_Big.xml");
    ASSERT_NE(crater, nullptr);
    EXPECT_EQ(Load("Crater_Big.xml"), crater);
    EXPECT_EQ(Load("scorch.xml"), scorch);
    // Five Load calls have been made for two files; the repeats returned the existing templates
    // instead of adding more.
    EXPECT_EQ(DecalEffect::GetNumTemplates(), 2u);
    EXPECT_EQ(DecalEffect::FindTemplate(KQString("CRATER_BIG")), crater);
    EXPECT_EQ(DecalEffect::FindTemplate(KQString("big crater")), crater);
    EXPECT_EQ(DecalEffect::FindTemplate(KQString("none")), nullptr);
}

TEST_F(DecalEffectTest, RefusesFilesThatAreNotDecalDefinitions) {
    struct Case {
        const char* file;
        const char* text;  // null: no file
        const char* log;
    };
    const Case cases[] = {
        {"missing.xml", nullptr, "DecalEffect: Could not find effects/decals/missing.xml"},
        {"broken.xml", "<DecalEffect><Name>x</Name>", "DecalEffect: XML Parse Error"},
        {"wrongroot.xml", "<ParticleEffect><Name>x</Name></ParticleEffect>", "DecalEffect: Invalid XML root node"},
    };
    for (const Case& c : cases) {
        if (c.text) Write(c.file, c.text);
        // The capture starts after Write, so the text searched below comes from the load attempt.
        // The expected string need only occur somewhere in it.
        tavrin::test::ChannelCapture log(0);
        EXPECT_EQ(Load(c.file), nullptr) << c.file;
        EXPECT_NE(log.Text().find(c.log), std::string::npos) << log.Text();
    }
    // A refused file must not leave a partly filled template registered.
    EXPECT_EQ(DecalEffect::GetNumTemplates(), 0u);
    // Creating from a name without a template changes nothing.
    EXPECT_EQ(Place("wrongroot"), nullptr);
    EXPECT_EQ(DecalEffect::GetActiveCount(), 0);
}

TEST_F(DecalEffectTest, KeepsKeyAndSurfaceIndicesAndCountsInBounds) {
    // Counts are clamped, while out-of-range indices are refused. Elements take effect in document
    // order, which is why the same Surface element can fail before NumSurfaces and be accepted
    // after it.
    Write("keys.xml",
          "<DecalEffect><NumColorKeys>400</NumColorKeys><NumAlphaKeys>-2</NumAlphaKeys>"
          "<Color ColorValue=\"0.5;0.25;1;\" KeyValue=\"0.3\">1</Color>"
          "<Color ColorValue=\"9;9;9;\" KeyValue=\"9\">4</Color>"
          "<Alpha AlphaValue=\"0.5\" KeyValue=\"0.7\">-1</Alpha><Alpha AlphaValue=\"0.25\" KeyValue=\"0.6\">3</Alpha>"
          "<Surface Texture=\"early.tga\">0</Surface>"
          "<NumSurfaces>100000</NumSurfaces><Surface Texture=\"late.tga\">40</Surface>"
          "<Surface Texture=\"x.tga\">2</Surface></DecalEffect>");
    tavrin::test::ChannelCapture log(0);
    DecalEffect* keys = Load("keys.xml");
    ASSERT_NE(keys, nullptr);
    // 400 is cut to the four available keys, and the negative alpha count below becomes 0 instead
    // of wrapping to a huge unsigned number.
    EXPECT_EQ(keys->GetNumColorKeys(), 4u);
    EXPECT_EQ(keys->GetNumAlphaKeys(), 0u);
    EXPECT_FLOAT_EQ(keys->GetColorKey(1).g, 0.25f);
    EXPECT_FLOAT_EQ(keys->GetColorKeyTime(1), 0.3f);
    EXPECT_FLOAT_EQ(keys->GetColorKey(3).r, 1.0f);  // index 4 was refused
    // Key 3 is stored although the alpha count is 0: an index is checked against the fixed four
    // slots, not against the declared count.
    EXPECT_FLOAT_EQ(keys->GetAlphaKey(3), 0.25f);
    EXPECT_FLOAT_EQ(keys->GetAlphaKey(0), 1.0f);  // index -1 was refused
    // 100000 is cut to the limit of 32, so index 40 is still refused afterwards.
    EXPECT_EQ(keys->GetNumSurfaces(), DecalEffect::kMaxSurfaces);
    EXPECT_NE(log.Text().find("Surface index 0 is not below 0"), std::string::npos) << log.Text();
    EXPECT_NE(log.Text().find("Surface index 40 is not below 32"), std::string::npos) << log.Text();
    EXPECT_NE(log.Text().find("Color index 4"), std::string::npos);
}

TEST_F(DecalEffectTest, RecyclesTheOldestUnprotectedDecalAtTheLimit) {
    ASSERT_NE(Load("scorch.xml"), nullptr);
    std::vector<DecalEffect*> placed;
    for (int i = 0; i < DecalEffect::kMaxDecals; ++i) placed.push_back(Place());
    for (DecalEffect* d : placed) ASSERT_NE(d, nullptr);
    EXPECT_EQ(DecalEffect::GetActiveCount(), DecalEffect::kMaxDecals);

    // Protecting the oldest decal makes the second oldest the one to be recycled.
    placed[0]->SetProtected(true);
    DecalEffect* second = placed[1];
    DecalEffect* next = Place();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next, second);  // the pool hands the recycled decal straight back
    EXPECT_EQ(DecalEffect::GetActiveCount(), DecalEffect::kMaxDecals);
    // The active list stays in order of age: the protected decal keeps slot 0, placed[2] moves
    // down into slot 1, and the new decal goes to the end.
    EXPECT_EQ(DecalEffect::GetActive(0), placed[0]);
    EXPECT_EQ(DecalEffect::GetActive(1), placed[2]);
    EXPECT_EQ(DecalEffect::GetActive(DecalEffect::kMaxDecals - 1), next);

    // Every active decal protected: the request is refused and nothing is released.
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(DecalEffect::kMaxDecals); ++i) {
        DecalEffect::GetActive(i)->SetProtected(true);
    }
    EXPECT_EQ(Place(), nullptr);
    EXPECT_EQ(DecalEffect::GetActiveCount(), DecalEffect::kMaxDecals);
    EXPECT_EQ(DecalEffect::GetActive(0), placed[0]);
}

// Records which children report that they are done, so a test can check both the number of
// notifications and the pointer passed.
struct ParentEffect : EffectsBase {
    std::vector<EffectsBase*> done;
    void OnChildDone(EffectsBase* child) override { done.push_back(child); }
};

TEST_F(DecalEffectTest, ShowsAfterItsDelayAndEndsAfterItsDuration) {
    ASSERT_NE(Load("scorch.xml"), nullptr);
    DecalEffect* decal = Place("scorch", 500.0f, 0.0f);
    ASSERT_NE(decal, nullptr);
    DecalEffect::UpdateAll(0.0f);
    // The delay has to be exceeded, not just reached: 500 still waits and 501 shows the decal.
    DecalEffect::UpdateAll(500.0f);
    EXPECT_FALSE(decal->IsActivated());
    DecalEffect::UpdateAll(501.0f);
    EXPECT_TRUE(decal->IsActivated());
    EXPECT_FALSE(decal->IsGeometryBuilt());  // no room: shown, but nothing to draw
    EXPECT_EQ(decal->GetNumVertices(), 0u);
    // The delay does not use up the duration. With a delay of 500 and a duration of 1000, the
    // decal is still active at 1500 and gone at 1501.
    DecalEffect::UpdateAll(1500.0f);
    EXPECT_EQ(DecalEffect::GetActiveCount(), 1);
    DecalEffect::UpdateAll(1501.0f);
    EXPECT_EQ(DecalEffect::GetActiveCount(), 0);

    // Held (SetValue(1)): never released by its update.
    DecalEffect* held = Place();
    ASSERT_NE(held, nullptr);
    held->SetValue(1);
    DecalEffect::UpdateAll(0.0f);
    DecalEffect::UpdateAll(1e6f);
    EXPECT_EQ(DecalEffect::GetActiveCount(), 1);
    // Released by hand so that the counts checked below refer to the child alone.
    DecalEffect::Release(held);

    // Owned by a parent: waits for it; releasing it tells the parent.
    ParentEffect parent;
    DecalEffect* child = Place();
    ASSERT_NE(child, nullptr);
    child->SetParentEffect(&parent);
    DecalEffect::UpdateAll(0.0f);
    DecalEffect::UpdateAll(5000.0f);
    EXPECT_EQ(DecalEffect::GetActiveCount(), 1);
    EXPECT_TRUE(parent.done.empty());
    // The parent is a local and is gone before TearDown runs, so the child has to be released
    // while the parent still exists.
    DecalEffect::Release(child);
    ASSERT_EQ(parent.done.size(), 1u);
    EXPECT_EQ(parent.done[0], child);
    EXPECT_EQ(DecalEffect::GetActiveCount(), 0);
    // A second release of the same decal does nothing.
    DecalEffect::Release(child);
    EXPECT_EQ(DecalEffect::GetActiveCount(), 0);
}

TEST_F(DecalEffectTest, PlacementDurationOnlyLengthensTheDefinition) {
    ASSERT_NE(Load("scorch.xml"), nullptr);
    // 200 is below the definition's 1000, so the placement's duration is ignored and its fade keys
    // with it: they read 0 and 1, not the 0.1 and 0.9 passed in. The 3000 below takes effect
    // together with its keys.
    DecalEffect* shorter = Place("scorch", 0.0f, 200.0f);
    ASSERT_NE(shorter, nullptr);
    EXPECT_FLOAT_EQ(shorter->GetDuration(), 1000.0f);
    EXPECT_FLOAT_EQ(shorter->GetFadeInKey(), 0.0f);
    EXPECT_FLOAT_EQ(shorter->GetFadeOutKey(), 1.0f);
    DecalEffect* longer = Place("scorch", 0.0f, 3000.0f);
    ASSERT_NE(longer, nullptr);
    EXPECT_FLOAT_EQ(longer->GetDuration(), 3000.0f);
    EXPECT_FLOAT_EQ(longer->GetFadeInKey(), 0.1f);
    EXPECT_FLOAT_EQ(longer->GetFadeOutKey(), 0.9f);
    // The copy carries the definition's projection.
    EXPECT_FLOAT_EQ(longer->GetWidth(), 2.0f);
    EXPECT_EQ(longer->GetFacingTest(), 1);
    EXPECT_TRUE(longer->GetAlphaOnly());
}

TEST_F(DecalEffectTest, OrientsAlongItsDirection) {
    ASSERT_NE(Load("scorch.xml"), nullptr);
    struct Case {
        KQVector3 direction;
        KQVector3 right;  // forward x reference axis, normalised
    };
    // For the first case, (0, 0, -1) x (1, 0, 0) = (0, -1, 0). The last has x and z both 0, hence
    // equal, so it also uses (0, 0, 1): (0, 1, 0) x (0, 0, 1) = (1, 0, 0). Its length of 2 checks
    // that directions need not be unit vectors.
    const Case cases[] = {
        {{0.0f, 0.0f, -1.0f}, {0.0f, -1.0f, 0.0f}},  // reference (1, 0, 0)
        {{1.0f, 0.0f, 1.0f}, {0.0f, -1.0f, 0.0f}},   // x and z equal: reference (0, 0, 1)
        {{0.0f, 2.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        DecalEffect* decal = DecalEffect::Create(KQString("scorch"), KQVector3(1.0f, 2.0f, 3.0f), c.direction,
                                                 nullptr, nullptr, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f);
        ASSERT_NE(decal, nullptr);
        DecalEffect::UpdateAll(0.0f);
        DecalEffect::UpdateAll(1.0f);
        ASSERT_TRUE(decal->IsActivated());
        EXPECT_NEAR(decal->GetRight().x, c.right.x, 1e-4f);
        EXPECT_NEAR(decal->GetRight().y, c.right.y, 1e-4f);
        EXPECT_NEAR(decal->GetRight().z, c.right.z, 1e-4f);
        // The projector stands at the position and looks along the direction.
        EXPECT_NEAR(decal->GetWorldPosition().x, 1.0f, 1e-5f);
        EXPECT_NEAR(decal->GetWorldPosition().z, 3.0f, 1e-5f);
        // Normalised so that the dot product is 1 exactly when the axes agree; the raw (0, 2, 0)
        // would give 2.
        const KQVector3 forward = KQProjectedLight::SafeUnit(c.direction);
        EXPECT_NEAR(decal->GetWorldAxisX().Dot(forward), 1.0f, 1e-4f);
        DecalEffect::Release(decal);
    }
}

// The period is shared evenly among the surfaces: 300 over 3 gives 100 each, so 150 picks index 1,
// and 350 wraps to 50 and picks index 0. A zero or negative period, a NaN time or an empty set
// yields 0. The NaN has to be caught before any conversion, since turning it into an integer is
// undefined in C++.
TEST(DecalSurfaces, IndexCyclesThroughThePeriod) {
    struct Case {
        float elapsed, period;
        std::uint32_t count, index;
    };
    const Case cases[] = {
        {50.0f, 300.0f, 3, 0}, {150.0f, 300.0f, 3, 1}, {350.0f, 300.0f, 3, 0}, {299.99f, 300.0f, 3, 2},
        {10.0f, 0.0f, 3, 0},   {10.0f, -5.0f, 3, 0},   {std::nanf(""), 300.0f, 3, 0},  {10.0f, 300.0f, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecalEffect::SurfaceIndex(c.elapsed, c.period, c.count), c.index) << c.elapsed << " " << c.period;
    }
}

}  // namespace
