// The sky's lightning: sources read from the sky model's helper points, strikes and the
// flashes they use, the fade of a flash, the lights and extra ambient colour it gives the
// rooms of the scene, and one advance a frame however many views update the sky.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "scene/env/SceneEnvFile.h"
#include "scene/model/FakeModel.h"
#include "scene/node/KQModelNode.h"
#include "scene/node/KQNode.h"
#include "scene/portal/Room.h"
#include "scene/portal/Scene.h"
#include "scene/sky/KQSky.h"
#include "scene/sky/KQSkyBillboard.h"
#include "support/AssertRecorder.h"

namespace {

constexpr float kDegree = 0.01745329f;

// The sky box model: a sphere of radius 100 and the helper points it is given.
class SkyBoxModel : public tavrin::test::FakeModel {
public:
    // The strike test expects billboards exactly this radius away from the sky's centre, so the
    // two numbers must change together.
    SkyBoxModel() : FakeModel("sky", KQBoundingSphere(KQVector3(0.0f, 0.0f, 0.0f), 100.0f)) {}
    void Draw(KQCamera*, KQCamera*, const KQTransform&, const KQMatrix&, std::uint32_t, const KQMatrix*) override {}
};

// Reports the model node type and hands out its model, which is what the sky looks for below the
// "<skybox>" group. The node does not delete the model, so the model has to outlive it.
class SkyBoxNode : public KQNode {
public:
    explicit SkyBoxNode(IKQModel* model) : mModel(model) {
        SetType(kObjectType_ModelNode);
        SetName(KQString("box"));
    }
    IKQModel* GetModel() const override { return mModel; }
    IKQModel* GetModelInterface() const override { return mModel; }
    void UpdateBoundingSphere() override { mWorldSphere = KQBoundingSphere(GetWorldTransform().GetPosition(), 100.0f); }

private:
    IKQModel* mModel;
};

// Builds root, group and model node. The part "<skybox>" in the group's name is what leads the sky
// to the model. Nothing here keeps the graph: the tests pass it straight to SetRoot.
KQNode* MakeSkyGraph(IKQModel* model) {
    KQNode* root = new KQNode;
    KQNode* group = new KQNode;
    group->SetName(KQString("storm<skybox>"));
    root->AddChild(group);
    group->AddChild(new SkyBoxNode(model));
    root->Update();
    return root;
}

const KQVector3 kSun(0.0f, 0.6f, 0.8f);
const KQVector3 kUp(0.0f, 0.0f, 1.0f);

// The tokens stand for flag, spread in degrees, scale, weight, then red, green and blue from 0 to
// 255. The parser writes into the caller's variables as it reads, so values without a token keep
// what the caller put there.
TEST(SkyLightning, NameTokensGiveTheSourceParameters) {
    struct Case {
        const char* name;
        bool result;
        bool flag;
        float spreadDegrees;
        float scale;
        float weight;
        float red;
    };
    const Case cases[] = {
        {"lightning[1][20][6.5][1][200][200][255]", true, true, 20.0f, 6.5f, 1.0f, 200.0f / 255.0f},
        {"lightningBolt[0][30][4][2][255][255][255]", true, false, 30.0f, 4.0f, 2.0f, 1.0f},
        {"lightning", false, false, 15.0f, 8.0f, 1.0f, 0.5f},
        // Read as far as they go, but not seven: the values are written, the answer false.
        {"lightning[1][45]", false, true, 45.0f, 8.0f, 1.0f, 0.5f},
        {"lightning[1][45][3", false, true, 45.0f, 8.0f, 1.0f, 0.5f},
        {"lightning[2]x[10]", false, false, 10.0f, 8.0f, 1.0f, 0.5f},
    };
    // The unclosed [3 is not a token, so the scale stays 8. A first token of 2 does not give a
    // true flag. The x between two tokens is skipped, which makes [10] the spread.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // These defaults are set anew for each case, since a value left by the case before would
        // hide a token that was not read.
        bool flag = false;
        float weight = 1.0f, spread = 15.0f * kDegree, scale = 8.0f;
        KQColor color(0.5f, 0.5f, 0.5f, 1.0f);
        EXPECT_EQ(KQSky::ParseLightningName(KQString(c.name), flag, weight, spread, scale, color), c.result);
        EXPECT_EQ(flag, c.flag);
        EXPECT_NEAR(spread, c.spreadDegrees * kDegree, 1e-5f);
        EXPECT_FLOAT_EQ(scale, c.scale);
        EXPECT_FLOAT_EQ(weight, c.weight);
        EXPECT_FLOAT_EQ(color.r, c.red);
    }

    tavrin::test::AssertRecorder asserts;
    bool flag = false;
    float weight = 0.0f, spread = 0.0f, scale = 0.0f;
    KQColor color;
    // Exactly seven tokens count as success. With eight the answer is false and an assert fires,
    // yet blue has already been stored as 7 / 255.
    EXPECT_FALSE(KQSky::ParseLightningName(KQString("lightning[1][2][3][4][5][6][7][8]"), flag, weight, spread,
                                           scale, color));
    EXPECT_EQ(asserts.Count(), 1u) << "an eighth token is a mistake";
    EXPECT_FLOAT_EQ(color.b, 7.0f / 255.0f) << "the first seven stay";
}

TEST(SkyLightning, BillboardsAreQuadsAcrossTheirAxis) {
    for (std::int32_t axis = 0; axis < 3; ++axis) {
        SCOPED_TRACE(axis);
        KQModelNode* node = KQSky::MakeBillboard(2.0f, 3.0f, axis, "none.kqb", KQColor(1.0f, 0.0f, 0.0f, 1.0f));
        auto* model = dynamic_cast<KQSkyBillboard*>(node->GetKQModel());
        ASSERT_NE(model, nullptr);
        EXPECT_STREQ(model->GetName(), "Billboard");
        EXPECT_EQ(model->GetMemoryBlock(), 6u);
        for (std::uint32_t i = 0; i < 4; ++i) {
            const KQVector3& corner = model->GetCorner(i);
            const float across[3] = {corner.x, corner.y, corner.z};
            EXPECT_EQ(across[axis], 0.0f) << "corner " << i;
        }
        // The sum of the components is 2 + 3 = 5 whichever axis is the flat one, so one check
        // serves the three orientations.
        EXPECT_EQ(model->GetCorner(2).Dot(KQVector3(1.0f, 1.0f, 1.0f)), 5.0f) << "(w, h) at corner 2";
        EXPECT_EQ(model->GetTexCoord(0).y, 1.0f);
        EXPECT_EQ(model->GetTexCoord(2).x, 1.0f);
        EXPECT_EQ(model->GetTexCoord(2).y, 0.0f);
        EXPECT_FALSE(model->HasTexture()) << "no renderer, no texture";
        EXPECT_EQ(model->GetDepth().enable, 0u) << "no depth test";
        EXPECT_EQ(model->GetDepth().write, 0u);
        // The radius is the distance to a corner, sqrt(2 * 2 + 3 * 3) = sqrt(13), so width and
        // height are measured from the centre and act as half sizes.
        EXPECT_NEAR(node->GetBoundingSphere().GetRadius(), std::sqrt(13.0f), 1e-5f);
        // The billboard was not attached to a parent, so the test has to delete it.
        delete node;
    }
}

// Gives each test a scene of two rooms and a sky whose model carries helper points. Tests strike
// with TriggerLightning, move time on with Update and then look at the flashes and the rooms.
class SkyLightningTest : public testing::Test {
protected:
    void SetUp() override {
        env.SetLightningColor(KQColor(0.5f, 0.5f, 1.0f, 1.0f));
        // The points must be in the model before SetRoot, which reads them. The plain name becomes
        // source 0 and the bolt source 1; the capitalised and the empty name give no source.
        model.AddPoint("lightning", KQVector3(1.0f, 2.0f, 3.0f));
        model.AddPoint("Lightning[1][20][6.5][1][200][200][255]", KQVector3(0.0f, 0.0f, 0.0f));  // case counts
        model.AddPoint("", KQVector3(0.0f, 0.0f, 0.0f));
        model.AddPoint("lightningBolt[0][30][4][1][255][255][255]", KQVector3(4.0f, 5.0f, 6.0f));
        scene = Scene::Create();
        for (int i = 0; i < 2; ++i) scene->AddRoom(new Room());
        sky = new KQSky(&env);
        ASSERT_TRUE(sky->SetRoot(MakeSkyGraph(&model), kSun));
        // The scene takes over the sky and deletes it when another is set, so TearDown only
        // destroys the scene.
        scene->SetSky(sky);
    }
    void TearDown() override { Scene::Destroy(); }

    std::uint32_t ActiveFlashes() const {
        std::uint32_t active = 0;
        for (std::uint32_t i = 0; i < sky->GetLightningFlashCount(); ++i) active += sky->GetLightningFlash(i).active;
        return active;
    }
    Room& RoomAt(std::uint32_t index) { return *scene->GetRoom(index); }

    SceneEnvFile env;
    SkyBoxModel model;
    Scene* scene = nullptr;
    KQSky* sky = nullptr;
    // Update ignores a frame number it has just handled, so tests raise this before each call that
    // should move time on.
    std::uint32_t frame = 0;
};

TEST_F(SkyLightningTest, SourcesComeFromTheSkyModelsHelperPoints) {
    ASSERT_EQ(sky->GetLightningSourceCount(), 2u);
    // A bare name has no tokens, so this source keeps the defaults: the environment's colour, 15
    // degrees and scale 8.
    const KQLightningSource& plain = sky->GetLightningSource(0);
    EXPECT_EQ(plain.position, KQVector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(plain.color, KQColor(0.5f, 0.5f, 1.0f, 1.0f)) << "the environment's lightning colour";
    EXPECT_NEAR(plain.spread, 15.0f * kDegree, 1e-6f);
    EXPECT_EQ(plain.scale, 8.0f);
    const KQLightningSource& bolt = sky->GetLightningSource(1);
    EXPECT_NEAR(bolt.spread, 30.0f * kDegree, 1e-6f);
    EXPECT_EQ(bolt.scale, 4.0f);
    EXPECT_EQ(bolt.position, KQVector3(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(bolt.color, KQColor(1.0f, 1.0f, 1.0f, 1.0f));

    ASSERT_EQ(sky->GetLightningFlashCount(), kLightningFlashCount);
    for (std::uint32_t i = 0; i < kLightningFlashCount; ++i) {
        const KQLightningFlash& flash = sky->GetLightningFlash(i);
        EXPECT_FALSE(flash.active);
        ASSERT_NE(flash.billboard, nullptr);
        EXPECT_EQ(flash.billboard->GetParent(), sky->GetRootNode()) << "billboards move with the sky";
        // The light is set up with type 1; a strike switches it to type 2.
        EXPECT_EQ(flash.light.GetType(), 1);
    }

    // A new root sets the lightning up again on it; the old billboards go with the old one.
    ASSERT_TRUE(sky->SetRoot(MakeSkyGraph(&model), kSun));
    EXPECT_EQ(sky->GetLightningSourceCount(), 2u);
    EXPECT_EQ(sky->GetLightningFlash(0).billboard->GetParent(), sky->GetRootNode());
}

TEST_F(SkyLightningTest, ThreeStrikesUseEveryFlashAndAFourthStartsNone) {
    // A strike of kind 0 takes three flashes, a strike of kind 1 only two. Flash 3 therefore opens
    // the second strike here, which is why its start time is 0 below.
    for (int strike = 0; strike < 3; ++strike) sky->TriggerLightning(0, 0, kUp);
    EXPECT_EQ(ActiveFlashes(), kLightningFlashCount);
    // This refers to the sky's own flash, so it shows the current state after later calls.
    const KQLightningFlash& first = sky->GetLightningFlash(0);
    EXPECT_EQ(first.light.GetType(), 2);
    EXPECT_EQ(first.baseColor, sky->GetLightningSource(0).color);
    // The flashes of one strike follow each other by 0.375 to 0.75 seconds.
    const float gap = sky->GetLightningFlash(1).startTime - first.startTime;
    EXPECT_GE(gap, 0.375f);
    EXPECT_LE(gap, 0.75f);
    EXPECT_EQ(sky->GetLightningFlash(3).startTime, 0.0f) << "each strike starts at once";
    // The billboard lies within the spread around the strike, as far out as the sky box.
    const KQVector3 at = first.billboard->GetLocalTransformConst().GetPosition();
    EXPECT_NEAR(std::sqrt(at.LengthSquared()), 100.0f, 1e-3f);
    // The strike goes straight up, so z / 100 is the cosine of the angle between billboard and
    // strike. Within 15 degrees it is at least about 0.966.
    EXPECT_GE(at.z / 100.0f, std::cos(15.0f * kDegree) - 1e-4f);
    EXPECT_EQ(first.billboard->GetLocalTransformConst().GetScale(), 8.0f);

    // No flash is free now, so neither kind of strike can start one.
    sky->TriggerLightning(0, 0, kUp);
    sky->TriggerLightning(1, 0, kUp);
    EXPECT_EQ(ActiveFlashes(), kLightningFlashCount);
}

TEST_F(SkyLightningTest, BadStrikesDoNothingAndUnknownSourcesUseTheDefault) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Kinds other than 0 and 1 are refused, and so are directions that cannot be normalized,
    // whether of zero length or holding a NaN.
    sky->TriggerLightning(2, 0, kUp);
    sky->TriggerLightning(-1, 0, kUp);
    sky->TriggerLightning(0, 0, KQVector3(0.0f, 0.0f, 0.0f));
    sky->TriggerLightning(0, 0, KQVector3(nan, 0.0f, 1.0f));
    EXPECT_EQ(ActiveFlashes(), 0u);

    // There are only sources 0 and 1, so 255 makes the strike fall back to the default source's
    // colour.
    sky->TriggerLightning(1, 255, KQVector3(0.0f, 1.0f, 0.0f));
    ASSERT_EQ(ActiveFlashes(), 2u);
    const KQLightningFlash& second = sky->GetLightningFlash(1);
    EXPECT_EQ(sky->GetLightningFlash(0).profile, 0);
    EXPECT_EQ(second.profile, 1);
    EXPECT_EQ(second.baseColor, sky->GetDefaultLightningSource().color);
    // The light is placed 1000 units out along the strike's direction, much farther than the
    // billboard at the sky box radius.
    EXPECT_EQ(second.light.GetPosition(), KQVector3(0.0f, 1000.0f, 0.0f));
}

TEST_F(SkyLightningTest, AFlashFadesInHoldsAndFadesOutOnePhaseAnUpdate) {
    sky->TriggerLightning(1, 0, kUp);  // flash 0: profile 0 at once
    const KQLightningFlash& flash = sky->GetLightningFlash(0);
    struct Step {
        float seconds;
        std::int32_t phase;
        float intensity;
        bool active;
    };
    // Fade-in 0.25 s, no hold, fade-out 0.5 s; a phase's clock restarts at the update
    // that enters it.
    const Step steps[] = {
        {0.125f, kLightningPhase_FadeIn, 0.5f, true},  {0.125f, kLightningPhase_FadeIn, 1.0f, true},
        {0.125f, kLightningPhase_Hold, 1.0f, true},    {0.125f, kLightningPhase_FadeOut, 1.0f, true},
        {0.25f, kLightningPhase_FadeOut, 0.5f, true},  {0.25f, kLightningPhase_FadeOut, 0.0f, true},
        {0.125f, kLightningPhase_FadeOut, 0.0f, false},
    };
    // One update changes the phase at most once, so even the empty hold takes an update. The third
    // step enters the hold and the fourth enters the fade-out with its clock at 0, both at 1.0.
    // After 0.25 of 0.5 seconds the intensity is 0.5, then 0.0, and only the update after that
    // ends the flash.
    for (const Step& step : steps) {
        sky->Update(step.seconds, ++frame);
        SCOPED_TRACE(sky->GetLightningClock());
        EXPECT_EQ(flash.phase, step.phase);
        EXPECT_NEAR(flash.intensity, step.intensity, 1e-5f);
        EXPECT_EQ(flash.active, step.active);
    }
}

TEST_F(SkyLightningTest, TwoViewsOfOneFrameAdvanceTheFlashesOnce) {
    sky->TriggerLightning(1, 0, kUp);
    const KQLightningFlash& flash = sky->GetLightningFlash(0);
    // Time moves on only when the frame number changes. One step of 0.125 s in a fade-in of 0.25 s
    // gives 0.5; counting both views would give 1.0. The next frame adds 0.0625 s, and 0.1875 /
    // 0.25 = 0.75.
    sky->Update(0.125f, 7);
    sky->Update(0.125f, 7);  // the second player's view of the same frame
    EXPECT_NEAR(sky->GetLightningClock(), 0.125f, 1e-6f);
    EXPECT_NEAR(flash.intensity, 0.5f, 1e-5f);
    sky->Update(0.0625f, 8);
    sky->Update(0.0625f, 8);
    EXPECT_NEAR(flash.intensity, 0.75f, 1e-5f);
}

TEST_F(SkyLightningTest, ShiningFlashesLightEveryRoomUntilTheyGoOut) {
    sky->TriggerLightning(0, 1, kUp);  // the bolt source: white
    const KQLightningFlash& first = sky->GetLightningFlash(0);
    // With no time passed the active flash still has intensity 0, and its light joins the rooms
    // only once it shines.
    sky->Update(0.0f, ++frame);
    EXPECT_FALSE(first.lightAdded) << "not before it shines";
    EXPECT_EQ(RoomAt(0).GetDynamicLights().Size(), 0u);

    sky->Update(0.125f, ++frame);
    ASSERT_TRUE(first.lightAdded);
    for (std::uint32_t room = 0; room < 2; ++room) {
        ASSERT_EQ(RoomAt(room).GetDynamicLights().Size(), 1u);
        EXPECT_EQ(RoomAt(room).GetDynamicLights()[0], &first.light);
        // The rooms start from the neutral (0, 0, 0, 1). White at intensity 0.5 adds 0.5 to each
        // channel, alpha included, which makes alpha 1.5.
        EXPECT_EQ(RoomAt(room).GetExtraAmbient(), KQColor(0.5f, 0.5f, 0.5f, 1.5f));
    }
    auto* billboard = dynamic_cast<KQSkyBillboard*>(first.billboard->GetKQModel());
    ASSERT_NE(billboard, nullptr);
    // The billboard gets the base colour times the intensity, here without the neutral alpha that
    // the rooms add.
    EXPECT_EQ(billboard->GetColor(), KQColor(0.5f, 0.5f, 0.5f, 0.5f));

    // Run until every flash has gone out: the lights leave the rooms and the colour is back.
    for (int i = 0; i < 40; ++i) sky->Update(0.1f, ++frame);
    EXPECT_EQ(ActiveFlashes(), 0u);
    EXPECT_EQ(RoomAt(1).GetDynamicLights().Size(), 0u);
    EXPECT_EQ(RoomAt(1).GetExtraAmbient(), KQColor(0.0f, 0.0f, 0.0f, 1.0f));
}

TEST_F(SkyLightningTest, TheSummedColourIsScaledBackToOne) {
    // Two double strikes start two white flashes at once (flashes 0 and 2); their second
    // flashes wait at least 0.375 s. Fully bright together they give (2, 2, 2, 3), scaled
    // to (1, 1, 1, 1).
    sky->TriggerLightning(1, 1, kUp);
    sky->TriggerLightning(1, 1, kUp);
    // 0.3 s is past the fade-in of 0.25 s, so the first flashes stand at exactly 1, and it is
    // still before the earliest second flash at 0.375 s.
    sky->Update(0.3f, ++frame);
    ASSERT_EQ(sky->GetLightningFlash(0).intensity, 1.0f);
    ASSERT_EQ(sky->GetLightningFlash(2).intensity, 1.0f);
    ASSERT_FALSE(sky->GetLightningFlash(1).lightAdded);
    EXPECT_EQ(RoomAt(0).GetExtraAmbient(), KQColor(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(RoomAt(0).GetDynamicLights().Size(), 2u);
}

TEST_F(SkyLightningTest, DestroyingTheSkyTakesItsLightsOutOfTheRooms) {
    sky->TriggerLightning(0, 0, kUp);
    sky->Update(0.125f, ++frame);
    ASSERT_EQ(RoomAt(0).GetDynamicLights().Size(), 1u);
    // The rooms hold pointers to lights that live inside the sky's flashes, so the sky must take
    // them out before its memory goes.
    scene->SetSky(nullptr);
    EXPECT_EQ(RoomAt(0).GetDynamicLights().Size(), 0u) << "no light of a deleted sky stays behind";
}

}  // namespace
