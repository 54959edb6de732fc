// The sky on the recording backend: its set-up from the environment file, the frame's draw
// sequence with the sun measurements, and the smoothing of the measured visibilities that
// fades the lens flare.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "render/shader/ShaderTestSupport.h"
#include "scene/camera/KQCamera.h"
#include "scene/env/SceneEnvFile.h"
#include "scene/model/FakeModel.h"
#include "scene/node/KQNode.h"
#include "scene/sky/KQCloudDome.h"
#include "scene/sky/KQSky.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"

namespace {

using plat::GfxOp;

class SkyModel : public tavrin::test::FakeModel {
public:
    SkyModel() : FakeModel("sky", KQBoundingSphere(KQVector3(0.0f, 0.0f, 0.0f), 50.0f)) {}
    void Draw(KQCamera*, KQCamera*, const KQTransform&, const KQMatrix&, std::uint32_t, const KQMatrix*) override {
        // Drawing only counts. It sends nothing to the device, so the sky box does not appear in
        // the recorded sequences.
        ++draws;
    }

    int draws = 0;
};

// A node that draws its model, as the model nodes of a loaded sky file do.
class SkyModelNode : public KQNode {
public:
    SkyModelNode(IKQModel* model, const char* name) : mModel(model) {
        SetType(kObjectType_ModelNode);
        SetName(KQString(name));
    }
    IKQModel* GetModel() const override { return mModel; }
    IKQModel* GetModelInterface() const override { return mModel; }
    void Draw(KQCamera* camera) override { mModel->DrawWithCamera(camera, GetWorldTransform(), KQMatrix(), 0, nullptr); }
    void UpdateBoundingSphere() override { mWorldSphere = KQBoundingSphere(GetWorldTransform().GetPosition(), 50.0f); }

private:
    IKQModel* mModel;
};

// The sky model's scene graph: a root, a "<skybox>" group and the model node below it.
KQNode* MakeSkyGraph(IKQModel* model, bool withModelNode = true, const char* groupName = "dusk<skybox>") {
    // Leaving out the model node, or passing a group name without "<skybox>", gives the two broken
    // graphs that SetRoot must refuse.
    KQNode* root = new KQNode;
    KQNode* group = new KQNode;
    group->SetName(KQString(groupName));
    root->AddChild(group);
    if (withModelNode) group->AddChild(new SkyModelNode(model, "box"));
    return root;
}

// Low over the horizon ahead of the camera (2, 0, 1) / sqrt(5), given exactly: the fast
// square root's tables are not built while globals are made.
const KQVector3 kSunDirection(0.89442719f, 0.0f, 0.44721360f);

// Runs the sky on a device that records its calls. SetUp turns on sun, flare and clouds by naming
// their textures and points the camera along +x, towards the sun. A test that wants less clears a
// name before it builds its sky.
class SkyTest : public tavrin::test::ShaderTest {
protected:
    void SetUp() override {
        ShaderTest::SetUp();
        env.SetSkyboxSunFileName(KQString("textures\\moon.kqb"));
        env.SetLensFlareFileName(KQString("flare.kqb"));
        env.SetCloudTextureFileName(KQString("clouds.kqb"));
        camera.SetView(KQVector3(5.0f, 6.0f, 1.5f), KQVector3(1.0f, 0.0f, 0.0f), KQVector3(0.0f, 0.0f, 1.0f));
        camera.UpdateMatrices();
        // Fog starts out on, so the sky has something to switch off and restore. Forget comes
        // after it to keep the set-up calls out of the sequences.
        device->SetRenderState(plat::kRS_FogEnable, 1);
        device->Forget();
    }
    void TearDown() override {
        // These switches are global. One left on would add draws to the sequences that later tests
        // compare.
        gDrawSunCloudOcclusion = false;
        gDrawSunSceneOcclusion = false;
        ShaderTest::TearDown();
    }
    // Every slot of a query's block answers the same.
    void Answer(KQOcclusionQuery& query, std::uint32_t pixels, bool ready = true) {
        // A block covers four result slots in a row: block 2 has the slots 8 to 11. Filling the
        // four of them means a test need not know which slot the sky reads in a given frame.
        for (std::uint32_t slot = 0; slot < 4; ++slot) {
            device->SetVisibilityResult(static_cast<std::uint32_t>(query.GetBlock()) * 4 + slot, pixels, ready);
        }
    }
    // Turns the recorded calls into short words. Calls and render states other than those named
    // are dropped, so the expected lists fix only the order of draws, measurements and fog
    // changes.
    std::vector<std::string> Sequence() const {
        std::vector<std::string> out;
        for (const plat::GfxCall& call : device->GetCalls()) {
            switch (call.op) {
                case GfxOp::DrawPrimitiveUP: out.push_back("sprite"); break;
                // Dome and fan go through the same call and differ only in their number of
                // triangles.
                case GfxOp::DrawStreamsUP: out.push_back(call.b == KQCloudDome::kTriangleCount ? "dome" : "fan"); break;
                case GfxOp::BeginVisibilityTest: out.push_back("begin"); break;
                case GfxOp::EndVisibilityTest: out.push_back("end"); break;
                case GfxOp::SetRenderState:
                    if (call.a == plat::kRS_FogEnable) out.push_back(call.b ? "fog on" : "fog off");
                    break;
                default: break;
            }
        }
        return out;
    }

    SceneEnvFile env;
    SkyModel model;
    KQCamera camera;
};

TEST(SkyRules, ScrollPeriodsClampModesAndTheFacingRotation) {
    struct Case {
        float period;
        float rate;
    };
    // The rate is 1 / period with the sign kept: -2 gives -0.5. Periods that are too short or too
    // long stop the scrolling: 0.4 gives 0 but 0.5 gives 2, and 1800 still scrolls while 2000 does
    // not.
    const Case cases[] = {{0.0f, 0.0f},   {0.4f, 0.0f},  {2000.0f, 0.0f}, {2.0f, 0.5f},
                          {-2.0f, -0.5f}, {0.5f, 2.0f},  {1800.0f, 1.0f / 1800.0f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(KQSky::ScrollRate(c.period), c.rate) << c.period;
    // The two flags form a bit mask: the second argument is bit 0 and the first is bit 1.
    EXPECT_EQ(KQSky::ClampMode(false, false), 0u);
    EXPECT_EQ(KQSky::ClampMode(false, true), 1u);
    EXPECT_EQ(KQSky::ClampMode(true, false), 2u);
    EXPECT_EQ(KQSky::ClampMode(true, true), 3u);

    // The sprite's x axis points from the direction back to the origin.
    // A sun straight along +x leaves the shortest arc from +x to its horizontal undefined.
    for (const KQVector3& d : {kSunDirection, KQVector3(0.0f, 0.0f, 1.0f), KQVector3(-0.3f, 0.8f, 0.2f).Normalized(),
                               KQVector3(1.0f, 0.0f, 0.0f)}) {
        const KQMatrix33 r = KQSky::FacingRotation(d, false);
        const KQVector3 x = r.Transform(KQVector3(1.0f, 0.0f, 0.0f));
        // Two unit vectors have the dot product -1 only when they point in opposite directions.
        EXPECT_NEAR(x.Dot(d), -1.0f, 1e-4f) << d.x << " " << d.y << " " << d.z;
    }
}

TEST_F(SkyTest, SetupTakesItsSettingsFromTheEnvironmentFile) {
    env.SetCloudScroll(2.0f, 0.4f);
    env.SetCloudClamp(true, false);
    env.SetCloudTile(3.0f, 2.0f);
    env.SetSunScale(0.25f);
    KQSky sky(&env);
    ASSERT_TRUE(sky.SetRoot(MakeSkyGraph(&model), kSunDirection));
    EXPECT_EQ(sky.GetSkyBoxNode()->GetName(), "box") << "the model node below the \"<skybox>\" group";
    EXPECT_TRUE(sky.IsSunEnabled());
    EXPECT_FALSE(sky.IsGlowEnabled());
    EXPECT_TRUE(sky.IsFlareEnabled());
    EXPECT_TRUE(sky.AreCloudsEnabled());
    EXPECT_EQ(sky.GetCloudStage().GetAddressMode(), 2u);
    EXPECT_EQ(sky.GetCloudStage().GetUVScale().x, 3.0f);
    // The scroll periods 2 and 0.4 become the rates 0.5 and 0, as 0.4 is too short. One moving
    // axis is enough for the stage to get its animation.
    EXPECT_FLOAT_EQ(sky.GetCloudScrollRate().x, 0.5f);
    EXPECT_FLOAT_EQ(sky.GetCloudScrollRate().y, 0.0f);
    EXPECT_NE(sky.GetCloudStage().GetAnimation(), nullptr) << "a scrolling stage has its effect";
    EXPECT_EQ(sky.GetCloudMaskStage().GetAnimation(), nullptr);
    EXPECT_EQ(sky.GetCloudMaskStage().GetAddressMode(), 3u) << "the standard mask, clamped";
    EXPECT_FLOAT_EQ(sky.GetCloudMaskScrollRate().x, 0.0f);
    // The sun's scale of 0.25 is half the quad's side. The quad lies in the yz plane because its x
    // axis is the one turned towards the viewer.
    EXPECT_EQ(sky.GetSunQuad()[2].position, KQVector3(0.0f, 0.25f, 0.25f));
    EXPECT_EQ(sky.GetFlareQuad()[0].position, KQVector3(0.0f, -1.0f, -1.0f));
    EXPECT_EQ(sky.GetSunTransform().GetPosition(), kSunDirection);
    EXPECT_EQ(sky.GetCloudTransform().GetPosition(), KQVector3(0.0f, 0.0f, 1.0f)) << "height 0.5 x 4 - 1";
    // Before the first measurement the full count is the largest signed 32-bit value, so a ratio
    // taken against it would be practically 0.
    EXPECT_EQ(sky.GetFullSunPixels(), 0x7FFFFFFFu);
    // SetRoot has already built the fan for this sun direction. The fan is static, so the sky set
    // up last decides what it holds.
    EXPECT_FLOAT_EQ(KQCloudDome::GetSunFanSphere().GetRadius(), 0.1f);
}

TEST_F(SkyTest, AMissingModelOrNodeFailsTheSetup) {
    KQSky sky(&env);
    {
        tavrin::test::AssertRecorder asserts;
        // Without "<skybox>" in the group's name the search finds no node. The next block finds
        // the group but no model node below it, which fires a different assert.
        EXPECT_FALSE(sky.SetRoot(MakeSkyGraph(&model, true, "dusk"), kSunDirection));
        EXPECT_TRUE(asserts.Fired("mSkyBoxNode"));
    }
    {
        tavrin::test::AssertRecorder asserts;
        EXPECT_FALSE(sky.SetRoot(MakeSkyGraph(&model, false), kSunDirection));
        EXPECT_TRUE(asserts.Fired("modelNode"));
    }
    device->Forget();
    sky.Draw(&camera);
    sky.DrawAfterScene(&camera);
    EXPECT_TRUE(device->GetCalls().empty()) << "an unusable sky draws nothing";

    tavrin::test::ChannelCapture artists(2);
    // No loader is set yet, so loading fails and the sky is left without a root. The message names
    // the file without its folder.
    EXPECT_FALSE(sky.Load("sky\\dusk.pob", kSunDirection));
    EXPECT_EQ(artists.Text(), "ARTIST_OUT: KQSky: Couldn't load file [dusk.pob]\n");
    EXPECT_EQ(sky.GetRootNode(), nullptr);

    static SkyModel* loaderModel = nullptr;
    loaderModel = &model;
    // The lambda captures nothing, so that it can convert to a plain function pointer, and reaches
    // the model through the static variable. It is asked for "dusk.pob", without the folder.
    KQSky::SetNodeLoader([](const char* name) { return std::string(name) == "dusk.pob" ? MakeSkyGraph(loaderModel) : nullptr; });
    EXPECT_TRUE(sky.Load("sky\\dusk.pob", kSunDirection));
    // The loader is static and would otherwise stay set for later tests, with a pointer to a model
    // that is gone by then.
    KQSky::SetNodeLoader(nullptr);
}

TEST_F(SkyTest, TheFrameDrawsBoxSunCloudsAndTheMeasurements) {
    KQSky sky(&env);
    ASSERT_TRUE(sky.SetRoot(MakeSkyGraph(&model), kSunDirection));
    gDrawSunSceneOcclusion = true;
    sky.Draw(&camera);
    EXPECT_EQ(model.draws, 1);
    // Draw moves the root to the camera, so the viewer cannot come closer to the sky.
    EXPECT_EQ(sky.GetRootNode()->GetLocalTransformConst().GetPosition(), camera.GetPosition());
    EXPECT_EQ(sky.GetSunFanFrustumState(), kCull_Inside);
    sky.DrawAfterScene(&camera);
    // Draw accounts for the entries up to the first "fog on": the sun's sprite, the clouds and two
    // measurements. DrawAfterScene adds the rest. Its first fan, outside begin and end, is there
    // only because gDrawSunSceneOcclusion is set; the second is the scene measurement.
    const std::vector<std::string> expected = {"fog off", "sprite", "dome", "begin", "fan", "end", "begin", "fan", "end",
                                               "fog on",  "fog off", "fan", "begin", "fan", "end", "fog on"};
    EXPECT_EQ(Sequence(), expected);

    // The projected fan lies on the far plane along the same lines of sight.
    const KQCloudDomeVertex* projected = KQCloudDome::GetProjectedFan();
    // The fan's vertices are in the dome's space. The cloud transform and then the root's world
    // transform take them to the world, before the camera's transform is applied.
    KQTransform frame = sky.GetCloudTransform();
    frame.Combine(sky.GetRootNode()->GetWorldTransform());
    const KQVector3 far = camera.WorldToCamera(frame.TransformPoint(projected[3].position));
    EXPECT_NEAR(far.z, camera.GetFarPlane(), 0.5f);
    const KQVector3 near = camera.WorldToCamera(frame.TransformPoint(KQCloudDome::GetSunFan()[3].position));
    // Equal x / z means that both points lie on one line of sight horizontally, although their
    // distances differ.
    EXPECT_NEAR(far.x / far.z, near.x / near.z, 1e-4f);

    // Without clouds there is no coverage measurement; looking away, no measurement at all.
    env.SetCloudTextureFileName(KQString());
    KQSky clear(&env);
    ASSERT_TRUE(clear.SetRoot(MakeSkyGraph(&model), kSunDirection));
    device->Forget();
    clear.Draw(&camera);
    EXPECT_EQ(Sequence(), (std::vector<std::string>{"fog off", "sprite", "begin", "fan", "end", "fog on"}));
    camera.SetView(camera.GetPosition(), KQVector3(-1.0f, 0.0f, 0.0f), KQVector3(0.0f, 0.0f, 1.0f));
    camera.UpdateMatrices();
    device->Forget();
    clear.Draw(&camera);
    EXPECT_EQ(clear.GetSunFanFrustumState(), kCull_Outside);
    // Only the measurement depends on the fan being in view; the sun's sprite is still submitted.
    EXPECT_EQ(Sequence(), (std::vector<std::string>{"fog off", "sprite", "fog on"}));

    // No sun: nothing measured and nothing after the scene.
    env.SetSkyboxSunFileName(KQString());
    KQSky moonless(&env);
    ASSERT_TRUE(moonless.SetRoot(MakeSkyGraph(&model), kSunDirection));
    device->Forget();
    moonless.DrawAfterScene(&camera);
    EXPECT_TRUE(device->GetCalls().empty());
}

TEST_F(SkyTest, ShiningLightningFlashesDrawAfterTheClouds) {
    // Without a sun, the sprites recorded below can only come from lightning flashes.
    env.SetSkyboxSunFileName(KQString());
    KQSky sky(&env);
    ASSERT_TRUE(sky.SetRoot(MakeSkyGraph(&model), kSunDirection));
    sky.Draw(&camera);  // places the sky on the camera
    // This model has no helper points, so source 0 does not exist and the strike uses the default
    // source.
    sky.TriggerLightning(1, 0, KQVector3(1.0f, 0.0f, 0.2f).Normalized());  // ahead of the camera
    sky.Update(0.125f, 1);
    device->Forget();
    sky.Draw(&camera);
    EXPECT_EQ(Sequence(), (std::vector<std::string>{"fog off", "dome", "sprite", "sprite", "fog on"}))
        << "both flashes of the strike are active (the second black until its delay is over)";
    const plat::GfxCall* flash = nullptr;
    for (const plat::GfxCall& call : device->GetCalls()) {
        // The loop keeps the last sprite, which belongs to the second flash, still black at this
        // time.
        if (call.op == GfxOp::DrawPrimitiveUP) flash = &call;
    }
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->b, 2u) << "two triangles";

    // The frame number has to be a new one each time or Update would not move the clock. The 38
    // steps of 0.1 s also let each flash pass through its phases one by one.
    for (std::uint32_t frame = 2; frame < 40; ++frame) sky.Update(0.1f, frame);
    device->Forget();
    sky.Draw(&camera);
    EXPECT_EQ(Sequence(), (std::vector<std::string>{"fog off", "dome", "fog on"})) << "out again";
}

TEST_F(SkyTest, MeasurementsAreSmoothedAndFadeTheLensFlare) {
    KQSky sky(&env);
    ASSERT_TRUE(sky.SetRoot(MakeSkyGraph(&model), kSunDirection));
    // Plays one frame. The answers are set before drawing because the sky reads earlier results
    // while it draws.
    auto frame = [&](std::uint32_t cloud, std::uint32_t coverage, std::uint32_t scene, bool ready = true) {
        Answer(sky.GetCloudQuery(), cloud, ready);
        Answer(sky.GetCoverageQuery(), coverage, ready);
        Answer(sky.GetSceneQuery(), scene, ready);
        sky.Draw(&camera);
        sky.DrawAfterScene(&camera);
    };
    frame(100, 50, 100);
    EXPECT_EQ(sky.GetFullSunPixels(), 100u);
    // Each new result moves a visibility a fifth of the way to the measured ratio. From 0 the
    // cloud value goes to 0.2 * 50 / 100 = 0.1 and the scene value to 0.2 * 100 / 100 = 0.2, and
    // their product is 0.02.
    EXPECT_FLOAT_EQ(sky.GetCloudVisibility(), 0.1f);
    EXPECT_FLOAT_EQ(sky.GetSceneVisibility(), 0.2f);
    EXPECT_FLOAT_EQ(sky.GetLensFlareStrength(), 0.02f) << "scene times cloud visibility";
    frame(100, 100, 100, false);
    EXPECT_FLOAT_EQ(sky.GetCloudVisibility(), 0.1f) << "a result not yet there changes nothing";
    EXPECT_FLOAT_EQ(sky.GetSceneVisibility(), 0.2f);
    frame(0, 0, 0);
    EXPECT_EQ(sky.GetFullSunPixels(), 0u);
    // The full count is now 0, and dividing by it must be avoided. With the ratio taken as 0 the
    // value only decays: 0.1 * 0.8 = 0.08.
    EXPECT_FLOAT_EQ(sky.GetCloudVisibility(), 0.08f) << "a cloud count of 0 gives the ratio 0";
    // The remaining distance shrinks by 0.8 a frame, and 0.8 to the power of 60 is about
    // 0.0000015, well within the tolerance.
    for (int i = 0; i < 60; ++i) frame(400, 400, 400);
    EXPECT_NEAR(sky.GetCloudVisibility(), 1.0f, 1e-4f);
    EXPECT_NEAR(sky.GetSceneVisibility(), 1.0f, 1e-4f);
    // The ratio would be 4000 / 400 = 10, so without a limit the value would jump to 2.8.
    frame(400, 400, 4000);
    EXPECT_FLOAT_EQ(sky.GetSceneVisibility(), 1.0f) << "never above 1";

    camera.SetView(camera.GetPosition(), KQVector3(-1.0f, 0.0f, 0.0f), KQVector3(0.0f, 0.0f, 1.0f));
    camera.UpdateMatrices();
    // The queries still answer with full counts, but with the fan out of view the target is 0, so
    // 1.0 falls to 0.8.
    frame(400, 400, 400);
    EXPECT_NEAR(sky.GetSceneVisibility(), 0.8f, 1e-5f) << "out of view the visibilities fade";
    EXPECT_NEAR(sky.GetCloudVisibility(), 0.8f, 1e-5f);
}

TEST_F(SkyTest, WithoutCloudsTheFlareFollowsTheSceneAlone) {
    env.SetCloudTextureFileName(KQString());
    KQSky sky(&env);
    ASSERT_TRUE(sky.SetRoot(MakeSkyGraph(&model), kSunDirection));
    // The full sun is counted even without clouds, since the scene's ratio needs it: 100 / 200 =
    // 0.5, and a fifth of that is 0.1. The flare's strength then has no cloud factor.
    Answer(sky.GetCloudQuery(), 200);
    Answer(sky.GetSceneQuery(), 100);
    sky.Draw(&camera);
    // Draw has just recorded the sun's sprite. Dropping it here leaves the flare as the only
    // sprite to count.
    device->Forget();
    sky.DrawAfterScene(&camera);
    EXPECT_FLOAT_EQ(sky.GetSceneVisibility(), 0.1f);
    EXPECT_FLOAT_EQ(sky.GetLensFlareStrength(), 0.1f);
    EXPECT_EQ(device->CountCalls(GfxOp::DrawPrimitiveUP), 1u) << "the flare";
}

}  // namespace
