// Billboards: their definitions, the keyed radius, colour and alpha, start arguments, the
// delay, texture frames, recycling, facing, a carrier going away, and the dome they draw.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "effects/kinds/BillboardEffect.h"
#include "effects/kinds/EffectKindFixture.h"
#include "render/KQImmediateDraw.h"
#include "render/RecordingRendererFixture.h"
#include "scene/node/KQNode.h"
#include "support/AssertRecorder.h"
#include "support/TestEnvironment.h"

namespace {

// Follows billboards from an XML definition to the dome they draw. Define writes an .eft file and
// loads it as a template, Place makes a live copy by name, and Update moves that copy through
// delay, keys and end. Templates and live copies sit behind static functions, so each test opens
// the pool first and releases the live copies before closing it. Times are in milliseconds, and
// the tests mostly call Update(0.0f) first so that later times are also ages. The drawing test
// does the same on a recording device and reads back the draw calls and vertices.
class BillboardEffectTest : public tavrin::test::EffectKindTest {
protected:
    void SetUp() override { BillboardEffect::InitPool(); }
    void TearDown() override {
        BillboardEffect::ReleaseAll();
        BillboardEffect::ShutdownPool();
    }
    // Most definitions here have no Name element, yet Place finds them, so the file's name without
    // its ending is enough to look a template up.
    BillboardEffect* Define(const std::string& name, const std::string& body) {
        Write(name + ".eft", "<BillboardEffect>" + body + "</BillboardEffect>");
        return BillboardEffect::LoadTemplate(Path(name + ".eft").c_str());
    }
    // A duration of 0 keeps the template's own. The last two arguments are the fade in and fade
    // out, which the duration test looks for.
    static BillboardEffect* Place(const char* name, float scale = 1.0f, float delay = 0.0f, float duration = 0.0f,
                                  KQInstanceObject* object = nullptr) {
        return BillboardEffect::Create(KQString(name), KQVector3(1.0f, 2.0f, 3.0f), object, scale, delay, duration,
                                       0.25f, 0.5f);
    }
};

TEST_F(BillboardEffectTest, ReadsItsDefinition) {
    // An element's text is its key's index and the attributes are that key's values: the second
    // Radius sets values[1] to 0.6 at key 1. The last Radius names index 4, past the end of the
    // track. Had it been clamped to the last slot, values[3] would be 5 and not the default 1.
    BillboardEffect* flash = Define(
        "flash", "<Name>flash</Name><Duration>60</Duration><NumRadiusKeys>2</NumRadiusKeys>"
                 "<RadiusPeriod>60</RadiusPeriod><RadiusCycle>0</RadiusCycle>"
                 "<Radius RadiusValue=\"0.3\" KeyValue=\"0\">0</Radius><Radius RadiusValue=\"0.6\" KeyValue=\"1\">1</Radius>"
                 "<Color ColorValue=\"1;0.7;0.3\">0</Color><Alpha AlphaValue=\"0.9\">0</Alpha><AlphaPeriod>0</AlphaPeriod>"
                 "<BlendMode>3</BlendMode><Radius RadiusValue=\"5\">4</Radius>");
    ASSERT_NE(flash, nullptr);
    EXPECT_FLOAT_EQ(flash->GetLifetime(), 60.0f);
    EXPECT_EQ(flash->GetRadiusTrack().count, 2u);
    EXPECT_FLOAT_EQ(flash->GetRadiusTrack().period, 60.0f);
    EXPECT_EQ(flash->GetRadiusTrack().cycle, 0);
    EXPECT_FLOAT_EQ(flash->GetRadiusTrack().values[1], 0.6f);
    EXPECT_FLOAT_EQ(flash->GetRadiusTrack().values[3], 1.0f) << "index 4 is ignored";
    EXPECT_FLOAT_EQ(flash->GetColorTrack().values[0].g, 0.7f);
    EXPECT_FLOAT_EQ(flash->GetAlphaTrack().values[0], 0.9f);
    EXPECT_EQ(flash->GetBlendMode(), 3);

    // An unknown blend mode doesn't stop the definition from loading; the live copy made from it
    // gets mode 0.
    ASSERT_NE(Define("odd", "<BlendMode>7</BlendMode>"), nullptr);
    BillboardEffect* odd = Place("odd");
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->GetBlendMode(), 0) << "a live copy always blends, mode 0 here";

    tavrin::test::ChannelCapture log(0);
    // A file with the wrong root and a file that isn't there both give null, but each has its own
    // line in the log.
    Write("wrong.eft", "<ProjectileEffect/>");
    EXPECT_EQ(BillboardEffect::LoadTemplate(Path("wrong.eft").c_str()), nullptr);
    EXPECT_NE(log.Text().find("BillboardEffect: Invalid XML root node"), std::string::npos) << log.Text();
    EXPECT_EQ(BillboardEffect::LoadTemplate("effects/none.eft"), nullptr);
    EXPECT_NE(log.Text().find("BillboardEffect: Could not find effects/none.eft"), std::string::npos);
}

TEST_F(BillboardEffectTest, KeysRadiusColourAndAlphaOverTheirPeriods) {
    // No RadiusCycle is given, and the radius then repeats: at 250 it is halfway, 1 + 2 * 0.5 = 2,
    // at 499 it is 2.996, and at 500 it starts again at 1. At 750 it is 2 once more, and a placing
    // scale of 2 makes that 4.
    ASSERT_NE(Define("grow", "<Duration>2000</Duration><NumRadiusKeys>2</NumRadiusKeys><RadiusPeriod>500</RadiusPeriod>"
                             "<Radius RadiusValue=\"1\" KeyValue=\"0\">0</Radius>"
                             "<Radius RadiusValue=\"3\" KeyValue=\"1\">1</Radius>"),
              nullptr);
    // Without a period the keys run over 1000 ms, not over the duration of 2000. At 600 the key
    // time is 0.6, halfway from 0.2 to 1, which gives radius 4.5 and alpha 0.2. At 100 the key
    // time is 0.1, before the first key.
    ASSERT_NE(Define("late", "<Duration>2000</Duration><NumRadiusKeys>2</NumRadiusKeys><NumAlphaKeys>2</NumAlphaKeys>"
                             "<NumColorKeys>2</NumColorKeys>"
                             "<Radius RadiusValue=\"4\" KeyValue=\"0.2\">0</Radius><Radius RadiusValue=\"5\" KeyValue=\"1\">1</Radius>"
                             "<Alpha AlphaValue=\"0.3\" KeyValue=\"0.2\">0</Alpha><Alpha AlphaValue=\"0.1\" KeyValue=\"1\">1</Alpha>"
                             "<Color ColorValue=\"1;1;1\" KeyValue=\"0.2\">0</Color>"
                             "<Color ColorValue=\"1;1;1\" KeyValue=\"1\">1</Color>"),
              nullptr);
    // A single key holds for the whole life: radius 2 times scale 3 is 6 at both 1 and 1999 ms.
    ASSERT_NE(Define("constant", "<Duration>2000</Duration><Radius RadiusValue=\"2\">0</Radius>"
                                 "<Color ColorValue=\"0.5;0.5;0.5\">0</Color><Alpha AlphaValue=\"0.4\">0</Alpha>"),
              nullptr);
    struct Case {
        const char* name;
        float t, scale, expectedScale, red, alpha;
    };
    const Case cases[] = {
        {"grow", 250.0f, 1.0f, 2.0f, 1.0f, 1.0f},  {"grow", 499.0f, 1.0f, 2.996f, 1.0f, 1.0f},
        {"grow", 500.0f, 1.0f, 1.0f, 1.0f, 1.0f},  {"grow", 750.0f, 2.0f, 4.0f, 1.0f, 1.0f},
        // Before the first key: the interpolations' default pair, radius 1, alpha 1, black.
        {"late", 100.0f, 1.0f, 1.0f, 0.0f, 1.0f},  {"late", 600.0f, 1.0f, 4.5f, 1.0f, 0.2f},
        {"constant", 1.0f, 3.0f, 6.0f, 0.5f, 0.4f}, {"constant", 1999.0f, 3.0f, 6.0f, 0.5f, 0.4f},
    };
    for (const Case& c : cases) {
        BillboardEffect* b = Place(c.name, c.scale);
        ASSERT_NE(b, nullptr);
        b->Update(0.0f);
        b->Update(c.t);
        // The transform's scale carries the keyed radius times the scale given when placing.
        EXPECT_NEAR(b->GetTransform().GetScale(), c.expectedScale, 1e-2f) << c.name << " " << c.t;
        EXPECT_NEAR(b->GetColor().r, c.red, 1e-4f) << c.name << " " << c.t;
        EXPECT_NEAR(b->GetColor().a, c.alpha, 1e-4f) << c.name << " " << c.t;
        BillboardEffect::Release(b);
    }
}

TEST_F(BillboardEffectTest, StartsAfterItsDelayAndTakesOnlyALongerDuration) {
    ASSERT_NE(Define("timed", "<Duration>300</Duration><Radius RadiusValue=\"2\">0</Radius>"), nullptr);
    // A duration of 0 isn't longer than the template's 300, so the lifetime stays, and so does the
    // fade out of 1: the 0.5 that Place passes is dropped. With 1000 below, the lifetime and both
    // fades are taken.
    BillboardEffect* kept = Place("timed", 1.0f, 0.0f, 0.0f);
    ASSERT_NE(kept, nullptr);
    EXPECT_FLOAT_EQ(kept->GetLifetime(), 300.0f);
    EXPECT_FLOAT_EQ(kept->GetFadeOut(), 1.0f);
    BillboardEffect* longer = Place("timed", 1.0f, 0.0f, 1000.0f);
    EXPECT_FLOAT_EQ(longer->GetLifetime(), 1000.0f);
    EXPECT_FLOAT_EQ(longer->GetFadeIn(), 0.25f);
    EXPECT_FLOAT_EQ(longer->GetFadeOut(), 0.5f);

    BillboardEffect* delayed = Place("timed", 1.0f, 200.0f);
    // The delay is still running at exactly 200; the billboard starts only once the time is past
    // it.
    for (float t : {0.0f, 100.0f, 200.0f}) {
        delayed->Update(t);
        EXPECT_FALSE(delayed->IsStarted()) << t;
        EXPECT_FLOAT_EQ(delayed->GetTransform().GetScale(), 1.0f) << "nothing changes during the delay";
    }
    delayed->Update(201.0f);
    EXPECT_TRUE(delayed->IsStarted());
    EXPECT_FLOAT_EQ(delayed->GetTransform().GetScale(), 2.0f);
    // Delay 200 plus duration 300 makes 500 the last moment it lives. At 501 Update itself returns
    // it to the pool, so the pointer must not be used after that. The other two were never updated
    // and stay live.
    delayed->Update(500.0f);
    EXPECT_EQ(BillboardEffect::GetLiveCount(), 3);
    delayed->Update(501.0f);
    EXPECT_EQ(BillboardEffect::GetLiveCount(), 2) << "ends after delay + duration";
}

TEST_F(BillboardEffectTest, RecyclesTheOldestUnprotectedAndRefusesWhenAllAreProtected) {
    ASSERT_NE(Define("many", ""), nullptr);
    std::vector<BillboardEffect*> placed;
    for (int i = 0; i < BillboardEffect::kMaxLive; ++i) placed.push_back(Place("many"));
    for (BillboardEffect* b : placed) ASSERT_NE(b, nullptr);
    // With the oldest one protected, the next oldest has to give way. The new billboard comes back
    // at the same address as placed[1], and the live count stays at its limit.
    placed[0]->SetProtected(true);
    EXPECT_EQ(Place("many"), placed[1]);
    EXPECT_EQ(BillboardEffect::GetLiveCount(), BillboardEffect::kMaxLive);
    // The walk over the live list also protects the one just recycled, so no candidate is left and
    // Place returns null.
    for (BillboardEffect* b = BillboardEffect::GetFirstLive(); b; b = BillboardEffect::GetNextLive(b)) {
        b->SetProtected(true);
    }
    EXPECT_EQ(Place("many"), nullptr);
}

TEST_F(BillboardEffectTest, FacesTheCameraAndUsesTheYAxisWithTheCameraStraightAbove) {
    const KQVector3 at(1.0f, 2.0f, 3.0f);
    // The eyes are level with the billboard, straight above it, straight below it, and at a slant.
    // Above and below, the view direction is parallel to up, so up can't fix the turn and the Y
    // axis is used.
    for (const KQVector3& eye : {KQVector3(11.0f, 2.0f, 3.0f), KQVector3(1.0f, 2.0f, 30.0f),
                                 KQVector3(1.0f, 2.0f, -30.0f), KQVector3(4.0f, -5.0f, 9.0f)}) {
        const KQMatrix33 m = BillboardEffect::Facing(at, eye);
        const KQVector3 x = m.Transform(KQVector3(1.0f, 0.0f, 0.0f));
        const KQVector3 y = m.Transform(KQVector3(0.0f, 1.0f, 0.0f));
        const KQVector3 z = m.Transform(KQVector3(0.0f, 0.0f, 1.0f));
        const KQVector3 toEye = (eye - at).Normalized();
        EXPECT_NEAR(x.Dot(toEye), 1.0f, 1e-4f) << "+X points at the camera";
        EXPECT_NEAR(y.Length(), 1.0f, 1e-4f);
        EXPECT_NEAR(z.Length(), 1.0f, 1e-4f);
        EXPECT_NEAR(x.Dot(y), 0.0f, 1e-4f);
        EXPECT_NEAR(y.Dot(z), 0.0f, 1e-4f);
        // Seen from straight above or below, +Z lies flat and its z is 0; the small margin allows
        // for rounding.
        EXPECT_GE(z.z, -1e-4f) << "+Z stays as close to up as the view allows";
    }
}

TEST_F(BillboardEffectTest, AGoneCarrierFixesThePositionAndEndsIt5000MsLater) {
    ASSERT_NE(Define("carried", "<Duration>100</Duration>"), nullptr);
    auto* carrier = new KQNode();
    KQTransform place;
    place.SetTranslation(KQVector3(10.0f, 0.0f, 0.0f));
    carrier->SetLocalTransform(place);
    // The carrier is brought up to date before the billboard is placed on it. The offset of 1 from
    // Place is added to its 10, which gives the x of 11 checked below.
    carrier->Update();
    BillboardEffect* b = Place("carried", 1.0f, 0.0f, 0.0f, carrier);
    ASSERT_NE(b, nullptr);
    b->SetValue(1);
    b->Update(0.0f);
    b->Update(50.0f);
    // Deleting the carrier must reach the billboard at once: the checks below run with no Update
    // between, and a pointer kept here would dangle.
    delete carrier;
    EXPECT_EQ(b->GetObject(), nullptr);
    EXPECT_EQ(b->GetHold(), 0);
    EXPECT_FLOAT_EQ(b->GetTransform().GetPosition().x, 11.0f);
    // The last update was at 50, so the new end is 50 + 5000 = 5050, in place of the defined 100.
    // That moment still counts as alive, and 5051 ends it.
    EXPECT_FLOAT_EQ(b->GetLifetime(), 5050.0f);
    b->Update(5050.0f);
    EXPECT_EQ(BillboardEffect::GetLiveCount(), 1);
    b->Update(5051.0f);
    EXPECT_EQ(BillboardEffect::GetLiveCount(), 0);
}

class BillboardDrawTest : public tavrin::test::RecordingRendererTest {
protected:
    void SetUp() override {
        const std::string source = tavrin::test::SourceDir();
        if (source.empty()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
        for (const char* texture : {"fx_flash.kqb", "fx_puff.kqb", "fx_streak.kqb"}) {
            ASSERT_TRUE(tavrin::test::CopyHostFile('d', source + "/data/textures/" + texture,
                                                   std::string("billboarddraw/textures/") + texture));
        }
        // Three surfaces share a period of 300, so each shows for 100 ms. Radius, colour and alpha
        // have one key each, so only the surface changes with time.
        ASSERT_TRUE(tavrin::test::WriteHostFile(
            'd', "billboarddraw/effects/frames.eft",
            "<BillboardEffect><Duration>1000</Duration><NumSurfaces>3</NumSurfaces><SurfacePeriod>300</SurfacePeriod>"
            "<Surface Texture=\"fx_flash.kqb\">0</Surface><Surface Texture=\"fx_puff.kqb\">1</Surface>"
            "<Surface Texture=\"fx_streak.kqb\">2</Surface><Color ColorValue=\"1;0.5;0\">0</Color>"
            "<Alpha AlphaValue=\"0.5\">0</Alpha><Radius RadiusValue=\"2\">0</Radius></BillboardEffect>"));
        mods.AddDiscMod();
        RecordingRendererTest::SetUp();
    }
    KQModSystem mods;
    KQCamera camera;
};

TEST_F(BillboardDrawTest, StepsThroughItsFramesAndDrawsTheDomeInOneColour) {
    ASSERT_TRUE(Start());
    tavrin::test::AssertRecorder asserts;  // the recording device has no shader programs
    tavrin::test::LookDown(camera);
    BillboardEffect::InitPool();
    ASSERT_NE(BillboardEffect::LoadTemplate("effects/frames.eft"), nullptr);
    BillboardEffect* b = BillboardEffect::Create(KQString("frames"), KQVector3(0.0f, 0.0f, 0.0f), nullptr, 1.0f,
                                                 0.0f, 0.0f, 0.0f, 1.0f);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->GetSurfaces().count, 3u);
    b->Update(0.0f);
    struct Frame {
        float t;
        std::uint32_t frame;
    };
    // The frame is the time within the period divided by 100: 350 is 50 into the second round,
    // frame 0, and 599 is 299 into it, frame 2.
    for (const Frame& f : {Frame{50.0f, 0}, Frame{150.0f, 1}, Frame{250.0f, 2}, Frame{350.0f, 0}, Frame{599.0f, 2}}) {
        b->Update(f.t);
        EXPECT_EQ(b->GetTextureStage().GetSurface().Get(), b->GetSurfaces().surfaces[f.frame].Get()) << f.t;
    }
    // If the textures were one and the same, the frame checks above would prove nothing.
    EXPECT_NE(b->GetSurfaces().surfaces[0].Get(), b->GetSurfaces().surfaces[1].Get());

    // Forget drops the calls recorded so far, so the counts below belong to this DrawAll alone.
    device->Forget();
    BillboardEffect::DrawAll(&camera);
    ASSERT_EQ(device->CountCalls(plat::GfxOp::DrawPrimitiveUP), 1u);
    for (const plat::GfxCall& call : device->GetCalls()) {
        if (call.op == plat::GfxOp::DrawPrimitiveUP) {
            EXPECT_EQ(call.b, 24u);
        }
    }
    ASSERT_EQ(KQImmediateDraw::GetVertexCount(), BillboardEffect::kDomeIndices);
    const std::uint32_t color = KQColor(1.0f, 0.5f, 0.0f, 0.5f).ToARGB();
    for (std::uint32_t i = 0; i < BillboardEffect::kDomeIndices; ++i) {
        EXPECT_EQ(KQImmediateDraw::GetVertices()[i].color, color) << i;
    }
    // The tip, turned towards the camera above and sized by the radius, in world space.
    EXPECT_NEAR(KQImmediateDraw::GetVertices()[48].z, BillboardEffect::kDome[16].x * 2.0f, 1e-5f);
    EXPECT_NEAR(KQImmediateDraw::GetVertices()[48].x, 0.0f, 1e-5f);

    // Billboards in a row with the same look share one list.
    BillboardEffect* second = BillboardEffect::Create(KQString("frames"), KQVector3(3.0f, 0.0f, 0.0f), nullptr, 1.0f,
                                                      0.0f, 0.0f, 0.0f, 1.0f);
    ASSERT_NE(second, nullptr);
    second->Update(0.0f);
    second->Update(250.0f);
    // The first billboard goes back from 599 to 250, which puts both on frame 2. With the same
    // surface and colour they go out in one call with twice the vertices.
    b->Update(250.0f);
    device->Forget();
    BillboardEffect::DrawAll(&camera);
    ASSERT_EQ(device->CountCalls(plat::GfxOp::DrawPrimitiveUP), 1u);
    EXPECT_EQ(KQImmediateDraw::GetVertexCount(), 2 * BillboardEffect::kDomeIndices);
    // 300 is the start of a new round, so this one shows frame 0 while the other stays on frame 2.
    // The different surface splits the list into two calls.
    second->Update(300.0f);  // the next frame: another surface
    device->Forget();
    BillboardEffect::DrawAll(&camera);
    EXPECT_EQ(device->CountCalls(plat::GfxOp::DrawPrimitiveUP), 2u);
    BillboardEffect::Release(second);
    EXPECT_EQ(device->GetRenderState(plat::kRS_SrcBlend), KQBlendFactorValue(kBlendFactor_SrcAlpha));
    EXPECT_EQ(device->GetRenderState(plat::kRS_DestBlend), KQBlendFactorValue(kBlendFactor_InvSrcAlpha));

    // Behind the camera: culled by its sphere.
    b->Start(KQVector3(0.0f, 0.0f, 80.0f), nullptr, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    device->Forget();
    BillboardEffect::DrawAll(&camera);
    EXPECT_EQ(device->CountCalls(plat::GfxOp::DrawPrimitiveUP), 0u);
    // This fixture has no pool handling of its own, so the test that opened the pool closes it,
    // live copies first.
    BillboardEffect::ReleaseAll();
    BillboardEffect::ShutdownPool();
}

}  // namespace
