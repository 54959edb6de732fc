// Tracers: their definition files, their run in stretch and sliding mode, the keyed colour
// and alpha, the pool's recycling, carriers that go away, and the draw they send.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "effects/kinds/EffectKindFixture.h"
#include "effects/kinds/ProjectileEffect.h"
#include "render/KQDeviceCheck.h"
#include "render/KQImmediateDraw.h"
#include "render/RecordingRendererFixture.h"
#include "scene/node/KQNode.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"

namespace {

// Loads tracer definitions, fires pooled tracers between two points and checks the quad, colours
// and lifetime that Update computes, then the triangles that Draw sends to a recording device. A
// definition becomes a template keyed by its file's base name, Create starts a live tracer from
// it, and Update places the four corners for the given time and camera until the lifetime has
// passed and the tracer returns to the pool. Pool, templates and live list are static, so they are
// built and cleared around each test that uses them. The immediate-mode drawing at the end is
// static too and holds one open list at a time.
class ProjectileEffectTest : public tavrin::test::EffectKindTest {
protected:
    void SetUp() override {
        ProjectileEffect::InitPool();
        // The camera looks straight down, so a quad that faces it lies flat and its corners along
        // one side share the same z.
        tavrin::test::LookDown(camera);
    }
    void TearDown() override {
        // Live tracers are returned before their pool is shut down. ReleaseAll also drops the
        // templates, so the next test begins with none.
        ProjectileEffect::ReleaseAll();
        ProjectileEffect::ShutdownPool();
    }
    // A template from a definition whose body is given.
    ProjectileEffect* Define(const std::string& name, const std::string& body) {
        Write(name + ".eft", "<ProjectileEffect>" + body + "</ProjectileEffect>");
        return ProjectileEffect::LoadTemplate(Path(name + ".eft").c_str());
    }
    // By default a tracer runs 100 units along x from the origin. A corner's x is then the
    // distance it has covered, in units and in per cent alike. Returns null when no template has
    // that name or no tracer can be had.
    ProjectileEffect* Fire(const char* name, const KQVector3& from = KQVector3(0.0f, 0.0f, 0.0f),
                           const KQVector3& to = KQVector3(100.0f, 0.0f, 0.0f), KQInstanceObject* sourceObject = nullptr,
                           KQInstanceObject* targetObject = nullptr, float scale = 1.0f, float delay = 0.0f) {
        return ProjectileEffect::Create(KQString(name), from, to, sourceObject, targetObject, scale, delay);
    }
    // Updates at 0 (the start) and then at t.
    void RunTo(ProjectileEffect* effect, float t) {
        // The first update fixes the start of the clock, so t is then the elapsed time. The place
        // follows from the time given and not from the steps taken, which is why tests may jump
        // ahead or call this again on the same tracer.
        effect->Update(0.0f, &camera);
        effect->Update(t, &camera);
    }
    KQCamera camera;
};

TEST_F(ProjectileEffectTest, ReadsItsDefinitionAndKeysTemplatesByFileName) {
    // Name differs from the file's name to show which of them is the key. BlendMode comes twice,
    // first valid and then refused, and an element nobody knows must be passed over without
    // failing the load.
    ProjectileEffect* tracer = Define(
        "red_tracer",
        "<Version>1</Version><Name>Something Else</Name><NumColorKeys>2</NumColorKeys><ColorPeriod>50</ColorPeriod>"
        "<ColorCycle>3</ColorCycle><Color ColorValue=\"1;0.5;0.25\" KeyValue=\"0.2\">1</Color>"
        "<NumAlphaKeys>1</NumAlphaKeys><AlphaPeriod>40</AlphaPeriod><AlphaTail>0</AlphaTail>"
        "<Alpha AlphaValue=\"0.5\" KeyValue=\"0\">0</Alpha><Length>7</Length><Width>0.25</Width>"
        "<Speed>300</Speed><TailSpeed>150</TailSpeed><Stretch>0</Stretch><BlendMode>1</BlendMode>"
        "<BlendMode>7</BlendMode><Unknown>5</Unknown>");
    ASSERT_NE(tracer, nullptr);
    EXPECT_EQ(tracer->GetName(), "Something Else");
    EXPECT_EQ(tracer->GetColorTrack().count, 2u);
    EXPECT_FLOAT_EQ(tracer->GetColorTrack().period, 50.0f);
    EXPECT_EQ(tracer->GetColorTrack().cycle, 3);
    EXPECT_FLOAT_EQ(tracer->GetColorTrack().values[1].g, 0.5f);
    // ColorValue gives three parts; the fourth, alpha, is filled with 1.
    EXPECT_FLOAT_EQ(tracer->GetColorTrack().values[1].a, 1.0f);
    EXPECT_FLOAT_EQ(tracer->GetColorTrack().times[1], 0.2f);
    EXPECT_FLOAT_EQ(tracer->GetAlphaTrack().values[0], 0.5f);
    EXPECT_FALSE(tracer->GetAlphaTail());
    EXPECT_FALSE(tracer->GetStretch());
    EXPECT_FLOAT_EQ(tracer->GetLength(), 7.0f);
    EXPECT_FLOAT_EQ(tracer->GetWidth(), 0.25f);
    EXPECT_FLOAT_EQ(tracer->GetSpeed(), 300.0f);
    EXPECT_FLOAT_EQ(tracer->GetTailSpeed(), 150.0f);
    EXPECT_EQ(tracer->GetBlendMode(), 1) << "mode 7 leaves the record";

    // Found again by the file's lower-case base name, whatever the "Name" says.
    EXPECT_EQ(ProjectileEffect::LoadTemplate("somewhere\\else/Red_Tracer.EFT"), tracer);
    // The search lower-cases the string it is given, in place, so the key must be a variable and
    // is changed afterwards.
    KQString key("RED_TRACER");
    EXPECT_EQ(ProjectileEffect::FindTemplate(key), tracer);
    EXPECT_EQ(key, "red_tracer");
    // Still one template: the load by the other path and spelling returned the existing one and
    // added nothing.
    EXPECT_EQ(ProjectileEffect::Kind().GetNumTemplates(), 1u);

    // A new template's blend record is mode 0, and 7 keeps it.
    ProjectileEffect* plain = Define("plain", "<BlendMode>7</BlendMode>");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetBlendMode(), 0);
    EXPECT_EQ(plain->GetBlendState().source, static_cast<std::uint32_t>(kBlendFactor_SrcAlpha));
}

TEST_F(ProjectileEffectTest, RefusesFilesThatAreNotTracerDefinitions) {
    struct Case {
        const char* file;
        const char* text;  // null: no file
        const char* log;
    };
    // Each file fails one step later than the one before: it is not there, it does not parse
    // because the root is never closed, or it parses but has another kind's root.
    const Case cases[] = {
        {"missing.eft", nullptr, "ProjectileEffect: Could not find effects/missing.eft"},
        {"broken.eft", "<ProjectileEffect><Name>x</Name>", "ProjectileEffect: XML Parse Error"},
        {"wrongroot.eft", "<BillboardEffect><Name>wrongroot</Name></BillboardEffect>",
         "ProjectileEffect: Invalid XML root node"},
    };
    for (const Case& c : cases) {
        if (c.text) Write(c.file, c.text);
        // The second try must fail with the same message. A failed load leaves nothing behind that
        // a later call could find.
        for (int twice = 0; twice < 2; ++twice) {
            tavrin::test::ChannelCapture log(0);
            EXPECT_EQ(ProjectileEffect::LoadTemplate(Path(c.file).c_str()), nullptr) << c.file;
            EXPECT_NE(log.Text().find(c.log), std::string::npos) << log.Text();
        }
    }
    EXPECT_EQ(ProjectileEffect::Kind().GetNumTemplates(), 0u);
    // Without a template Create returns null and takes no tracer from the pool.
    EXPECT_EQ(Fire("wrongroot"), nullptr);
    EXPECT_EQ(ProjectileEffect::GetLiveCount(), 0);
}

TEST_F(ProjectileEffectTest, BoundsKeyAndSurfaceIndicesWithALine) {
    tavrin::test::ChannelCapture log(0);
    // The order of the elements matters. Surface 0 comes before NumSurfaces, while the count is
    // still 0, so it is refused; after the count of 2 the index 2 is one too many. NumAlphaKeys
    // keeps the accepted 3 when -1 follows, and NumColorKeys keeps its default 1.
    ProjectileEffect* keys = Define(
        "keys",
        "<NumColorKeys>5</NumColorKeys><NumAlphaKeys>3</NumAlphaKeys><NumAlphaKeys>-1</NumAlphaKeys>"
        "<Color ColorValue=\"0;0;0\">4</Color><Alpha AlphaValue=\"0.5\">-1</Alpha>"
        "<Surface Texture=\"a.kqb\">0</Surface><NumSurfaces>2</NumSurfaces><Surface Texture=\"b.kqb\">2</Surface>");
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->GetColorTrack().count, 1u);
    EXPECT_EQ(keys->GetAlphaTrack().count, 3u);
    EXPECT_EQ(keys->GetSurfaces().count, 2u);
    // Each refusal has its own line, so a definition with several bad indices reports them one by
    // one and does not stop at the first.
    for (const char* line : {"NumColorKeys 5 is outside 0 to 4", "NumAlphaKeys -1 is outside", "Color index 4",
                             "Alpha index -1", "Surface index 0 is not below 0", "Surface index 2 is not below 2"}) {
        EXPECT_NE(log.Text().find(line), std::string::npos) << line << "\n" << log.Text();
    }
    // A computed frame stays below the count, whatever the time and period.
    EffectSurfaces surfaces;
    surfaces.count = 3;
    // A zero period cannot be divided by and a negative one turns the sign. The times add the far
    // end of a period, one many periods on and one before the start; a frame that is used as an
    // index must stay below 3 for all of them.
    for (float period : {300.0f, 0.0f, -5.0f}) {
        surfaces.period = period;
        for (float t : {0.0f, 99.0f, 299.999f, 1e9f, -1.0f}) EXPECT_LT(surfaces.Frame(t, 0.0f), 3u) << period << " " << t;
    }
    surfaces.period = 300.0f;
    // Three surfaces share 300 ms, 100 ms each, so the middle of each share gives frames 0, 1 and
    // 2.
    EXPECT_EQ(surfaces.Frame(50.0f, 0.0f), 0u);
    EXPECT_EQ(surfaces.Frame(150.0f, 0.0f), 1u);
    EXPECT_EQ(surfaces.Frame(250.0f, 0.0f), 2u);
}

TEST_F(ProjectileEffectTest, StretchModeRunsTheHeadToTheTargetAndTheTailAfterIt) {
    // The head is twice as fast as the tail, so that the two ends separate and their times can be
    // told apart.
    ASSERT_NE(Define("stretch", "<Speed>100</Speed><TailSpeed>50</TailSpeed><Length>10</Length><Width>1</Width>"),
              nullptr);
    ProjectileEffect* tracer = Fire("stretch");
    ASSERT_NE(tracer, nullptr);
    // d = 100: the head takes 1000 ms, the tail 2000 ms, the run 100 + 2000 ms.
    EXPECT_FLOAT_EQ(tracer->GetHeadTime(), 1000.0f);
    EXPECT_FLOAT_EQ(tracer->GetTailTime(), 2000.0f);
    // The extra 100 ms fits the time the head needs for the tracer's Length: 10 units at 100 a
    // second. The default Length of 100 used in other tests gives 1000 ms in the same way.
    EXPECT_FLOAT_EQ(tracer->GetLifetime(), 2100.0f);
    struct Case {
        float t, head, tail;
    };
    // The tail leaves the source at 2100 - 2000 = 100 ms.
    const Case cases[] = {{50.0f, 5.0f, 0.0f},      {100.0f, 10.0f, 0.0f},    {500.0f, 50.0f, 20.0f},
                          {1000.0f, 100.0f, 45.0f}, {1500.0f, 100.0f, 70.0f}, {2099.0f, 100.0f, 99.95f}};
    // At 500 ms the head has 500 of its 1000 ms behind it and stands at 50. The tail has moved for
    // 500 - 100 = 400 of its 2000 ms and stands at 20. From 1000 ms on the head waits at the
    // target while the tail closes up.
    for (const Case& c : cases) {
        // Goes back to 0 before each case, so no case depends on the one before it.
        tracer->Update(0.0f, &camera);
        tracer->Update(c.t, &camera);
        // Corners 1 and 2 at the head, 0 and 3 at the tail, half the width to either side.
        EXPECT_NEAR(tracer->GetCorner(1).position.x, c.head, 1e-2f) << c.t;
        EXPECT_NEAR(tracer->GetCorner(2).position.x, c.head, 1e-2f) << c.t;
        EXPECT_NEAR(tracer->GetCorner(0).position.x, c.tail, 1e-2f) << c.t;
        EXPECT_NEAR(tracer->GetCorner(3).position.x, c.tail, 1e-2f) << c.t;
        // The corners at one end lie 2 apart for a Width of 1: Width is measured from the middle
        // line to one side.
        EXPECT_NEAR((tracer->GetCorner(2).position - tracer->GetCorner(1).position).Length(), 2.0f, 1e-3f);
    }
    // One millisecond past the lifetime of 2100 ms. At 2099 ms the tracer was still live.
    tracer->Update(2101.0f, &camera);
    EXPECT_EQ(ProjectileEffect::GetLiveCount(), 0) << "released at the end of its lifetime";
}

TEST_F(ProjectileEffectTest, AHeldTracerRunsEveryLapAsItsFirst) {
    ASSERT_NE(Define("lap", "<Speed>100</Speed><TailSpeed>50</TailSpeed><Length>10</Length><Width>1</Width>"),
              nullptr);
    ProjectileEffect* tracer = Fire("lap");
    ASSERT_NE(tracer, nullptr);
    // Held, so that it begins again at the end of its lifetime and is not released there.
    tracer->SetValue(1);
    const float lap = tracer->GetLifetime();  // 2100 ms
    tracer->Update(0.0f, &camera);
    // The four times cover the phases of a lap: the tail still at the source, both ends moving,
    // the head waiting at the target, and just before the end.
    for (float into : {50.0f, 500.0f, 1500.0f, 2099.0f}) {
        tracer->Update(into, &camera);
        const float head = tracer->GetCorner(1).position.x, tail = tracer->GetCorner(0).position.x;
        const float alpha = tracer->GetCornerColor(1).a;
        // Later laps, each reached in frames of 16 ms from the lap before, and one far on.
        for (int laps : {1, 2, 3, 40}) {
            // Steps of 16 ms cross the end of a lap at uneven points, as real frames do, so an
            // error that builds up at each wrap would show. For 40 the time jumps straight to lap
            // 39 and runs on from there.
            for (float t = static_cast<float>(laps - 1) * lap + into; t < static_cast<float>(laps) * lap + into;
                 t += 16.0f) {
                tracer->Update(t, &camera);
            }
            // The loop stops short of the wanted time in general, so this update lands on it
            // exactly before comparing.
            tracer->Update(static_cast<float>(laps) * lap + into, &camera);
            // The head covers 0.1 units in a millisecond, so a tolerance of 0.05 allows half a
            // millisecond of rounding at the large times.
            EXPECT_NEAR(tracer->GetCorner(1).position.x, head, 0.05f) << laps << " laps on at " << into;
            EXPECT_NEAR(tracer->GetCorner(0).position.x, tail, 0.05f) << laps << " laps on at " << into;
            EXPECT_NEAR(tracer->GetCornerColor(1).a, alpha, 1e-4f) << laps << " laps on at " << into;
        }
        tracer->Update(into, &camera);  // back to the first lap
        EXPECT_FLOAT_EQ(tracer->GetCorner(1).position.x, head) << into;
    }
    EXPECT_EQ(ProjectileEffect::GetLiveCount(), 1);
}

TEST_F(ProjectileEffectTest, SlidingModeMovesAQuadOfTwiceItsLengthAndWidth) {
    // In sliding mode the quad keeps its size and moves as a whole, so the lifetime is just
    // distance over speed: 100 / 100 = 1 s, with nothing added for a tail.
    ASSERT_NE(Define("slide", "<Stretch>0</Stretch><Speed>100</Speed><Length>2</Length><Width>0.5</Width>"),
              nullptr);
    ProjectileEffect* tracer = Fire("slide", KQVector3(0.0f, 0.0f, 0.0f), KQVector3(100.0f, 0.0f, 0.0f), nullptr,
                                    nullptr, 2.0f);
    ASSERT_NE(tracer, nullptr);
    EXPECT_FLOAT_EQ(tracer->GetLifetime(), 1000.0f);
    for (float t : {250.0f, 500.0f, 900.0f}) {
        RunTo(tracer, t);
        const KQVector3 c0 = tracer->GetCorner(0).position, c1 = tracer->GetCorner(1).position,
                        c2 = tracer->GetCorner(2).position, c3 = tracer->GetCorner(3).position;
        // Corners 0 and 2 are opposite, so their mean is the centre of the quad. At 100 units a
        // second it stands at t / 10, for example at 25 after 250 ms.
        EXPECT_NEAR((c0.x + c2.x) * 0.5f, t / 10.0f, 1e-2f) << t;
        // Length and Width count from the centre, so the sides are twice as long, and the scale of
        // 2 doubles them again: 2 x 2 x 2 = 8 and 2 x 0.5 x 2 = 2.
        EXPECT_NEAR((c1 - c0).Length(), 2.0f * 2.0f * 2.0f, 1e-3f) << "2 x length x scale";
        EXPECT_NEAR((c3 - c0).Length(), 2.0f * 0.5f * 2.0f, 1e-3f) << "2 x width x scale";
        EXPECT_NEAR(c2.z, c1.z, 1e-4f) << "the quad faces the camera above it";
    }
}

TEST_F(ProjectileEffectTest, KeysColourAndAlphaOverTheLifetimeOrTheirPeriod) {
    // A single key holds its value over the whole run. With AlphaTail off the tail has the head's
    // alpha; in the two definitions that follow it stays on and the tail gets a twentieth.
    ASSERT_NE(Define("constant", "<Color ColorValue=\"0.2;0.4;0.6\">0</Color><Alpha AlphaValue=\"0.5\">0</Alpha>"
                                 "<AlphaTail>0</AlphaTail>"),
              nullptr);
    ASSERT_NE(Define("ramp", "<NumColorKeys>2</NumColorKeys><Color ColorValue=\"0;0;0\" KeyValue=\"0\">0</Color>"
                             "<Color ColorValue=\"1;1;1\" KeyValue=\"1\">1</Color><NumAlphaKeys>2</NumAlphaKeys>"
                             "<Alpha AlphaValue=\"1\" KeyValue=\"0\">0</Alpha>"
                             "<Alpha AlphaValue=\"0\" KeyValue=\"1\">1</Alpha>"),
              nullptr);
    // With a period the keys repeat over that time and not over the lifetime. Alpha has no keys
    // here and stays at 1.
    ASSERT_NE(Define("periodic", "<NumColorKeys>2</NumColorKeys><ColorPeriod>100</ColorPeriod>"
                                 "<Color ColorValue=\"0;0;0\" KeyValue=\"0\">0</Color>"
                                 "<Color ColorValue=\"1;1;1\" KeyValue=\"1\">1</Color>"),
              nullptr);
    struct Case {
        const char* name;
        float t;
        float red, alphaHead, alphaTail;
    };
    // Stretch tracers over 100 units at 100 a second: lifetime 2000 ms.
    const Case cases[] = {
        {"constant", 100.0f, 0.2f, 0.5f, 0.5f},   {"constant", 1900.0f, 0.2f, 0.5f, 0.5f},
        {"ramp", 1000.0f, 0.5f, 0.5f, 0.025f},    {"ramp", 500.0f, 0.25f, 0.75f, 0.0375f},
        {"periodic", 1050.0f, 0.5f, 1.0f, 0.05f}, {"periodic", 1025.0f, 0.25f, 1.0f, 0.05f},
    };
    // For "ramp" 500 of 2000 ms is a quarter: red 0.25, head alpha 0.75, tail alpha 0.75 x 0.05 =
    // 0.0375. For "periodic" 1050 ms is ten whole periods of 100 ms and a half, so red is 0.5.
    for (const Case& c : cases) {
        ProjectileEffect* tracer = Fire(c.name);
        ASSERT_NE(tracer, nullptr);
        // The expected values of the ramp are worked out for 2000 ms, so another lifetime stops
        // the test here and not at a puzzling colour.
        ASSERT_FLOAT_EQ(tracer->GetLifetime(), 2000.0f);
        RunTo(tracer, c.t);
        EXPECT_NEAR(tracer->GetCornerColor(1).r, c.red, 1e-4f) << c.name << " " << c.t;
        EXPECT_NEAR(tracer->GetCornerColor(1).a, c.alphaHead, 1e-4f) << c.name << " " << c.t;
        EXPECT_NEAR(tracer->GetCornerColor(2).a, c.alphaHead, 1e-4f) << c.name << " " << c.t;
        EXPECT_NEAR(tracer->GetCornerColor(0).a, c.alphaTail, 1e-4f) << c.name << " " << c.t;
        EXPECT_NEAR(tracer->GetCornerColor(3).a, c.alphaTail, 1e-4f) << c.name << " " << c.t;
        ProjectileEffect::Release(tracer);
    }
}

TEST_F(ProjectileEffectTest, RecyclesTheOldestUnprotectedTracerAndRefusesWhenAllAreProtected) {
    ASSERT_NE(Define("pooled", ""), nullptr);
    std::vector<ProjectileEffect*> fired;
    // Fills the live list to its limit, so the next Fire has to recycle or refuse.
    for (int i = 0; i < ProjectileEffect::kMaxLive; ++i) fired.push_back(Fire("pooled"));
    for (ProjectileEffect* t : fired) ASSERT_NE(t, nullptr);
    // The oldest tracer is protected, which makes the second one the oldest that may be taken.
    fired[0]->SetProtected(true);
    ProjectileEffect* second = fired[1];
    ProjectileEffect* next = Fire("pooled");
    EXPECT_EQ(next, second) << "the oldest unprotected one is recycled";
    // Recycling ends one tracer and starts another, so the count stays at the limit. The protected
    // first tracer keeps its place at the head of the list.
    EXPECT_EQ(ProjectileEffect::GetLiveCount(), ProjectileEffect::kMaxLive);
    EXPECT_EQ(ProjectileEffect::GetFirstLive(), fired[0]) << "creation order";

    for (ProjectileEffect* t = ProjectileEffect::GetFirstLive(); t; t = ProjectileEffect::GetNextLive(t)) {
        t->SetProtected(true);
    }
    // With every live tracer protected there is nothing to recycle, and the caller gets null.
    // Callers of Create must expect that even when the template exists.
    EXPECT_EQ(Fire("pooled"), nullptr);
    EXPECT_EQ(ProjectileEffect::GetLiveCount(), ProjectileEffect::kMaxLive);
    ProjectileEffect::ReleaseAll();
    EXPECT_EQ(ProjectileEffect::GetLiveCount(), 0);
    // ReleaseAll goes beyond the live tracers, protected ones included: the templates are gone as
    // well and must be loaded again before the next Fire.
    EXPECT_EQ(ProjectileEffect::Kind().GetNumTemplates(), 0u);
}

// A small kind of its own: full of kept effects it refuses another with a line and its pool
// does not grow; a kind of no items refuses with a line too.
TEST(ProjectileEffectPoolTest, AFullOrEmptyPoolRefusesTheEffectWithALine) {
    // The first argument is the limit on live effects, the 2 that the refusal names. Both calls to
    // Take succeed although the second argument is 1.
    EffectKind<ProjectileEffect> small(2, 1);
    ProjectileEffect* a = small.Take();
    ProjectileEffect* b = small.Take();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    a->SetProtected(true);
    b->SetProtected(true);
    {
        tavrin::test::ChannelCapture capture(0);
        EXPECT_EQ(small.Take(), nullptr);
        EXPECT_NE(capture.Text().find("ProjectileEffect: all 2 effects are kept, another one is refused"), std::string::npos)
            << capture.Text();
    }
    EXPECT_EQ(small.GetLiveCount(), 2);
    // The refused call took no item, so the count is what it was before.
    EXPECT_EQ(small.GetTakenCount(), 2u);
    // Return accepts a protected effect; the protection guards against recycling, not against
    // being given back.
    EXPECT_TRUE(small.Return(a));
    EXPECT_TRUE(small.Return(b));

    // The limit of 2 is not reached here, so the refusal comes from having no items at all.
    EffectKind<ProjectileEffect> none(2, 0);
    tavrin::test::ChannelCapture capture(0);
    EXPECT_EQ(none.Take(), nullptr);
    EXPECT_FALSE(capture.Text().empty());
}

TEST_F(ProjectileEffectTest, AGoneCarrierFreezesItsEndAndBothGoneEndTheTracer5000MsLater) {
    ASSERT_NE(Define("carried", "<Speed>100</Speed>"), nullptr);
    auto* source = new KQNode();
    auto* target = new KQNode();
    KQTransform place;
    place.SetTranslation(KQVector3(10.0f, 0.0f, 0.0f));
    source->SetLocalTransform(place);
    // The source's world transform must be current before the tracer reads it. Its end then stands
    // at 10 + 1 = 11.
    source->Update();
    ProjectileEffect* tracer = Fire("carried", KQVector3(1.0f, 0.0f, 0.0f), KQVector3(50.0f, 0.0f, 0.0f), source,
                                    target);
    ASSERT_NE(tracer, nullptr);
    tracer->SetValue(1);  // looping
    RunTo(tracer, 10.0f);
    EXPECT_FLOAT_EQ(tracer->GetSourcePoint().x, 11.0f);
    // The node keeps count of the effects attached to it, and its deletion reaches the tracer at
    // once: the source object is null before any further update.
    EXPECT_EQ(source->GetNumAttachedEffects(), 1u);

    delete source;
    EXPECT_EQ(tracer->GetSourceObject(), nullptr);
    EXPECT_EQ(tracer->GetHold(), 1) << "one carrier is left";
    // The point given to Fire is relative to the carrier. With the carrier gone the end must stay
    // at 11 and not fall back to 1.
    tracer->Update(20.0f, &camera);
    EXPECT_FLOAT_EQ(tracer->GetSourcePoint().x, 11.0f) << "frozen at its last world position";

    delete target;
    EXPECT_EQ(tracer->GetHold(), 0);
    // The last update was at 20 ms, so the lifetime is now 5020 ms. Losing the second carrier also
    // dropped the hold, without which the tracer would loop on past that end.
    EXPECT_FLOAT_EQ(tracer->GetLifetime(), tracer->GetElapsed() + 5000.0f);
    // Well inside the remaining time: the tracer is still live but drawn with no alpha.
    tracer->Update(3000.0f, &camera);
    EXPECT_EQ(ProjectileEffect::GetLiveCount(), 1);
    EXPECT_EQ(tracer->GetCornerColor(1).a, 0.0f) << "unseen for its last 5000 ms";
    // First time past 5020 ms, at which the tracer returns to the pool.
    tracer->Update(5021.0f, &camera);
    EXPECT_EQ(ProjectileEffect::GetLiveCount(), 0);
}

// A damaged number is refused with a line naming the kind, the file and the element; the
// template keeps the value it had (the default, or an earlier element's) and still loads.
TEST_F(ProjectileEffectTest, ANumberThatIsNoneIsRefusedWithALineNamingTheFileAndField) {
    struct Case {
        const char* name;
        const char* body;
        const char* field;
    };
    // Some bodies give a valid number first and then a damaged one, to show that the earlier value
    // stays: 250 for the speed, mode 1 for the blend. In the others the default stays. The value
    // 1e39 is well formed but larger than a float can hold.
    const Case cases[] = {
        {"nan_speed", "<Speed>250</Speed><Speed>nan</Speed>", "Speed"},
        {"inf_width", "<Width>inf</Width>", "Width"},
        {"huge_length", "<Length>1e39</Length>", "Length"},
        {"nan_stretch", "<Stretch>0</Stretch><Stretch>nan</Stretch>", "Stretch"},
        {"word_blend", "<BlendMode>1</BlendMode><BlendMode>additive</BlendMode>", "BlendMode"},
        {"nan_count", "<NumColorKeys>nan</NumColorKeys>", "NumColorKeys"},
        {"nan_key_time", "<Alpha AlphaValue=\"0.5\" KeyValue=\"-nan\">0</Alpha>", "Alpha KeyValue"},
        {"nan_colour", "<Color ColorValue=\"1;nan;0\">0</Color>", "Color ColorValue"},
    };
    for (const Case& c : cases) {
        tavrin::test::ChannelCapture log;
        ProjectileEffect* tracer = Define(c.name, c.body);
        ASSERT_NE(tracer, nullptr) << c.name;
        // The line is matched up to "is not a", so the check covers the kind, the file and the
        // field but leaves the end of the wording open.
        const std::string expected =
            std::string("ProjectileEffect: effects/") + c.name + ".eft: " + c.field + " is not a";
        EXPECT_NE(log.Text().find(expected), std::string::npos) << c.name << ": " << log.Text();
        // Each check runs for each case, so a bad number must also leave the other fields alone:
        // they keep the defaults, except in the case that sets them itself.
        EXPECT_FLOAT_EQ(tracer->GetSpeed(), std::string(c.name) == "nan_speed" ? 250.0f : 100.0f) << c.name;
        EXPECT_FLOAT_EQ(tracer->GetWidth(), 0.1f) << c.name;
        EXPECT_FLOAT_EQ(tracer->GetLength(), 100.0f) << c.name;
        EXPECT_EQ(tracer->GetStretch(), std::string(c.name) != "nan_stretch") << c.name;
        EXPECT_EQ(tracer->GetBlendMode(), std::string(c.name) == "word_blend" ? 1 : 0) << c.name;
        EXPECT_EQ(tracer->GetColorTrack().count, 1u) << c.name;
        // One bad part refuses the colour as a whole. The definition's green was nan, and slot 0
        // still has the default 1.
        EXPECT_FLOAT_EQ(tracer->GetColorTrack().values[0].g, 1.0f) << c.name;
        EXPECT_FLOAT_EQ(tracer->GetAlphaTrack().times[0], 0.0f) << c.name;
        // It still runs.
        ProjectileEffect* fired = Fire(c.name);
        ASSERT_NE(fired, nullptr) << c.name;
        RunTo(fired, 100.0f);
        // A nan that slipped into the template would spread through the keyed alpha into the
        // corners, where this would catch it.
        EXPECT_TRUE(std::isfinite(fired->GetCornerColor(1).a)) << c.name;
        ProjectileEffect::Release(fired);
    }
}

TEST_F(ProjectileEffectTest, ATracerWithoutASpeedEndsAtItsNextUpdate) {
    // A speed that is not positive gives no usable travel time, so the tracer cannot have a proper
    // end. One definition breaks the head's speed, the other the tail's.
    ASSERT_NE(Define("still", "<Speed>0</Speed>"), nullptr);
    ASSERT_NE(Define("tailless", "<TailSpeed>-1</TailSpeed>"), nullptr);
    for (const char* name : {"still", "tailless"}) {
        tavrin::test::AssertRecorder asserts;
        ProjectileEffect* tracer = Fire(name);
        ASSERT_NE(tracer, nullptr);
        // The assertion on mSpeed belongs to the head's speed and must not fire for the bad tail
        // speed.
        EXPECT_EQ(asserts.Fired("mSpeed > 0.0f"), std::string(name) == "still");
        // Holding normally keeps a tracer looping. Here it must not help, or a tracer without an
        // end would occupy its place in the pool.
        tracer->SetValue(1);
        tracer->Update(0.0f, &camera);
        EXPECT_EQ(ProjectileEffect::GetLiveCount(), 0) << name;
    }
    // Source and target together: lifetime 0, ended after the first update.
    ASSERT_NE(Define("slide0", "<Stretch>0</Stretch>"), nullptr);
    ProjectileEffect* zero = Fire("slide0", KQVector3(0.0f, 0.0f, 0.0f), KQVector3(0.0f, 0.0f, 0.0f));
    ASSERT_NE(zero, nullptr);
    EXPECT_FLOAT_EQ(zero->GetLifetime(), 0.0f);
    // At 0 ms the lifetime of 0 is reached but not passed; the update at 1 ms passes it and
    // releases the tracer.
    zero->Update(0.0f, &camera);
    zero->Update(1.0f, &camera);
    EXPECT_EQ(ProjectileEffect::GetLiveCount(), 0);
}

// Works on a recording device that keeps the calls and render states it is sent, so a draw can be
// checked without a picture.
class ProjectileDrawTest : public tavrin::test::RecordingRendererTest {
protected:
    KQCamera camera;
};

TEST_F(ProjectileDrawTest, SendsTwoTrianglesWithTheCornerColoursAndItsBlendState) {
    ASSERT_TRUE(Start());
    tavrin::test::AssertRecorder asserts;  // the recording device has no shader programs
    tavrin::test::LookDown(camera);
    // The tracer below is a local object and not a pooled one. This fixture sets up no pool of its
    // own, so the test opens the pool here and shuts it down at its end.
    ProjectileEffect::InitPool();
    ProjectileEffect tracer;
    tracer.InitRenderStates();
    // Mode 1 is the additive blend, which the render states further down show as One and One. It
    // is set after InitRenderStates, so that the mode's record is there to choose from.
    tracer.SetBlendMode(1);
    tracer.Start(KQVector3(-10.0f, 0.0f, 0.0f), KQVector3(10.0f, 0.0f, 0.0f), nullptr, nullptr, 1.0f, 0.0f);
    tracer.Update(0.0f, &camera);
    tracer.Update(100.0f, &camera);
    // Clears the calls recorded so far, so that the count below belongs to Draw alone.
    device->Forget();
    tracer.Draw(&camera);
    ASSERT_EQ(device->CountCalls(plat::GfxOp::DrawPrimitiveUP), 1u);
    for (const plat::GfxCall& call : device->GetCalls()) {
        if (call.op != plat::GfxOp::DrawPrimitiveUP) continue;
        EXPECT_EQ(call.a, plat::kPrimTriangleList);
        EXPECT_EQ(call.b, 2u);
    }
    ASSERT_EQ(KQImmediateDraw::GetVertexCount(), 6u);
    // Two triangles, 0-2-1 and 2-0-3, share the diagonal from corner 0 to corner 2, which turns
    // four corners into six vertices.
    const int order[6] = {0, 2, 1, 2, 0, 3};
    for (int i = 0; i < 6; ++i) {
        const KQImmediateDraw::Vertex& v = KQImmediateDraw::GetVertices()[i];
        EXPECT_EQ(v.color, tracer.GetCornerColor(static_cast<std::uint32_t>(order[i])).ToARGB()) << i;
        EXPECT_FLOAT_EQ(v.x, tracer.GetCorner(static_cast<std::uint32_t>(order[i])).position.x) << i;
    }
    // Vertex 0 is corner 0, at the tail: 0.05 x 255 = 12.75, rounded to 13, or 0x0D in the top
    // byte.
    EXPECT_EQ(KQImmediateDraw::GetVertices()[0].color >> 24, 0x0Du) << "the tail corners at 5% alpha";
    EXPECT_EQ(device->GetRenderState(plat::kRS_SrcBlend), KQBlendFactorValue(kBlendFactor_One));
    EXPECT_EQ(device->GetRenderState(plat::kRS_DestBlend), KQBlendFactorValue(kBlendFactor_One));
    EXPECT_EQ(device->GetRenderState(plat::kRS_ZWriteEnable), 0u);

    // Behind the camera: culled, nothing sent.
    tracer.Start(KQVector3(-10.0f, 0.0f, 90.0f), KQVector3(10.0f, 0.0f, 90.0f), nullptr, nullptr, 1.0f, 0.0f);
    // Both points lie at z 90, behind a camera that looks down. The same object is simply started
    // again, so it needs a first update to set its clock anew.
    tracer.Update(0.0f, &camera);
    tracer.Update(100.0f, &camera);
    device->Forget();
    tracer.Draw(&camera);
    EXPECT_EQ(device->CountCalls(plat::GfxOp::DrawPrimitiveUP), 0u);
    // Reset comes before the pool is shut down, while everything the tracer may refer to still
    // exists.
    tracer.Reset();
    ProjectileEffect::ShutdownPool();
}

TEST_F(ProjectileDrawTest, AFailedImmediateListIsReportedAndTheNextOneDraws) {
    ASSERT_TRUE(Start());
    tavrin::test::AssertRecorder asserts;
    tavrin::test::ChannelCapture log(0);
    // Begin, Position and End work on one shared list. The refused second Begin leaves the first
    // list open, so the Position after it still has a list to go to.
    ASSERT_EQ(KQImmediateDraw::Begin(plat::kPrimTriangleList), plat::kGfxOk);
    EXPECT_TRUE(plat::GfxFailed(KQImmediateDraw::Begin(plat::kPrimTriangleList))) << "one list at a time";
    KQImmediateDraw::Position(0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(plat::GfxFailed(KQImmediateDraw::End())) << "one vertex is no triangle";
    // The failed End above closed its list all the same, so another End finds none open.
    EXPECT_TRUE(plat::GfxFailed(KQImmediateDraw::End())) << "no list open";
    // A refused primitive type opens nothing, which is why the Begin for the quad list below
    // succeeds.
    EXPECT_TRUE(plat::GfxFailed(KQImmediateDraw::Begin(7)));
    // From here the device fails each draw until the result is set back, so the error now comes
    // from the device and not from the list's own checks.
    device->SetResult(plat::GfxOp::DrawPrimitiveUP, plat::kGfxErrInvalidCall);
    ASSERT_EQ(KQImmediateDraw::Begin(plat::kPrimQuadList), plat::kGfxOk);
    for (int i = 0; i < 4; ++i) KQImmediateDraw::Position(static_cast<float>(i), 0.0f, 0.0f);
    // The macro takes the result of End, writes the FAIL_ASSERT line and raises an assertion,
    // which the recorder catches so the test can go on.
    KQ_FAIL_ASSERT(KQImmediateDraw::End());
    EXPECT_NE(log.Text().find("FAIL_ASSERT:"), std::string::npos) << log.Text();
    EXPECT_FALSE(asserts.None());
    device->SetResult(plat::GfxOp::DrawPrimitiveUP, plat::kGfxOk);
    // This Begin succeeds only if the failed draw closed its list; otherwise one device error
    // would block later drawing.
    ASSERT_EQ(KQImmediateDraw::Begin(plat::kPrimQuadList), plat::kGfxOk);
    for (int i = 0; i < 4; ++i) KQImmediateDraw::Position(static_cast<float>(i), 0.0f, 0.0f, 2.0f);
    EXPECT_EQ(KQImmediateDraw::End(), plat::kGfxOk);
    // The fourth position was given x 3 and w 2, and the stored vertex holds 3 / 2 = 1.5.
    EXPECT_FLOAT_EQ(KQImmediateDraw::GetVertices()[3].x, 1.5f) << "divided by w";
}

}  // namespace
