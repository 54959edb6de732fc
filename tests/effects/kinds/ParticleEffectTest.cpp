// Particle effects: the definition applied to the template's system, the copy into a pooled
// system, the start, the fades of size and speed, the carrier, and the particle capacity.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "effects/kinds/EffectKindFixture.h"
#include "effects/kinds/ParticleEffect.h"
#include "scene/model/KQPointModel.h"
#include "scene/node/KQNode.h"
#include "scene/particles/KQParticleSystem.h"
#include "scene/particles/KQStaticParticleNode.h"
#include "support/AssertRecorder.h"

namespace {

// Writes small definition files, loads them as templates and drives pooled particle effects from
// start to release, reading back what the particle system holds. Data goes from the file into the
// template's own system, is copied into a pooled item when Emit names the template, and is then
// altered by Update and by the loss of a carrier. The times given to Update are points on a clock
// in milliseconds, not steps. The pool and the live effects are static state of ParticleEffect, so
// each test builds the pool before its first Define and tears it down afterwards.
class ParticleEffectTest : public tavrin::test::EffectKindTest {
protected:
    void SetUp() override { ParticleEffect::InitPool(); }
    void TearDown() override {
        // Live effects go back first, while the pool that holds their items still exists. This
        // state is static, so anything left here would reach the next test.
        ParticleEffect::ReleaseAll();
        ParticleEffect::ShutdownPool();
    }
    // The base name of the file is also the name that Emit looks up: the definitions of "puff",
    // "fading" and the others have no Name element and are still found. Returns null when the load
    // is refused.
    ParticleEffect* Define(const std::string& name, const std::string& body) {
        Write(name + ".eft", "<ParticleEffect>" + body + "</ParticleEffect>");
        return ParticleEffect::LoadTemplate(Path(name + ".eft").c_str());
    }
    // Fixed place, direction and scale let a test state only what it varies. The defaults ask for
    // nothing beyond the template: lifetime 0 leaves the template's own, and fades of 0 and 1 mean
    // no fade at either end.
    static ParticleEffect* Emit(const char* name, float lifetime = 0.0f, float fadeIn = 0.0f, float fadeOut = 1.0f,
                                KQInstanceObject* object = nullptr, float delay = 0.0f) {
        return ParticleEffect::Create(KQString(name), KQVector3(1.0f, 2.0f, 3.0f), KQVector3(0.0f, 0.0f, 1.0f),
                                      object, 1.0f, delay, lifetime, fadeIn, fadeOut);
    }
};

TEST_F(ParticleEffectTest, AppliesTheDefinitionToTheTemplatesSystem) {
    // Values that must be refused sit among good ones, so one load also shows that a refusal does
    // not stop the reading: BlendMode follows the SizeKey with index 4 and still arrives.
    ParticleEffect* smoke = Define(
        "smoke", "<Name>smoke</Name><KeyStartTime>0</KeyStartTime><KeyEndTime>2.5</KeyEndTime><CycleType>1</CycleType>"
                 "<Speed>3</Speed><SpeedVar>1</SpeedVar><Life>1.5</Life><Size>0.4</Size>"
                 "<Direction>0;0;2</Direction><V1>0;1;0</V1><Gravity>true</Gravity><Wind>TRUE</Wind>"
                 "<Accelerate>yes</Accelerate><NumSizeKeys>2</NumSizeKeys><SizeKey SizeValue=\"3\" KeyValue=\"1\">1</SizeKey>"
                 "<ColorKey ColorValue=\"0.5;0.4;0.3\" KeyValue=\"0.2\">2</ColorKey><AlphaKey AlphaValue=\"0.25\">0</AlphaKey>"
                 "<NumAlphaKeys>9</NumAlphaKeys><SizeKey SizeValue=\"7\">4</SizeKey><BlendMode>1</BlendMode>"
                 "<GridTexture>TRUE</GridTexture><NumFrames>4</NumFrames><GridTexturePeriod>0.5</GridTexturePeriod>"
                 "<SceneGraphUpdate>TRUE</SceneGraphUpdate>");
    ASSERT_NE(smoke, nullptr);
    const KQParticleDefinition& d = smoke->GetSystem()->Definition();
    EXPECT_FLOAT_EQ(smoke->GetLifetime(), 2500.0f) << "KeyEndTime is seconds";
    EXPECT_EQ(d.cycleType, 1);
    EXPECT_FLOAT_EQ(d.speed, 3.0f);
    EXPECT_FLOAT_EQ(d.life, 1.5f);
    EXPECT_FLOAT_EQ(d.direction.z, 1.0f) << "normalised";
    EXPECT_FLOAT_EQ(smoke->GetSystem()->GetPlaneAxis1().y, 1.0f) << "V1 after Direction";
    EXPECT_FALSE(d.gravity) << "only \"TRUE\" is true";
    EXPECT_TRUE(d.wind);
    EXPECT_FALSE(d.accelerate);
    EXPECT_EQ(d.numSizeKeys, 2);
    // The text of a key element is its slot and the attributes are the value and the time. So 3
    // lands in slot 1 of the sizes, and the colour's middle part, 0.4, in slot 2.
    EXPECT_FLOAT_EQ(d.sizeKeyValue[1], 3.0f);
    EXPECT_FLOAT_EQ(d.colorKeyValue[2].y, 0.4f);
    EXPECT_FLOAT_EQ(d.colorKeyTime[2], 0.2f);
    EXPECT_FLOAT_EQ(d.alphaKeyValue[0], 0.25f);
    EXPECT_EQ(d.numAlphaKeys, 1) << "9 keys are refused";
    // Slot 3 is the last one. It must still hold the default 1; an index of 4 clamped to 3 would
    // have put the 7 here.
    EXPECT_FLOAT_EQ(d.sizeKeyValue[3], 1.0f) << "index 4 is refused";
    EXPECT_EQ(smoke->GetSystem()->GetBlendMode(), 1);
    EXPECT_EQ(smoke->GetSystem()->GetNumberOfParticles(), 100u) << "no NumParticles: 100";

    // The copy: everything but the scene-graph flag, grid period included; 100 particles.
    ParticleEffect* live = Emit("smoke");
    ASSERT_NE(live, nullptr);
    const KQParticleDefinition& c = live->GetSystem()->Definition();
    EXPECT_FLOAT_EQ(c.speed, 3.0f);
    EXPECT_TRUE(c.gridTexture);
    EXPECT_FLOAT_EQ(c.gridTexturePeriod, 0.5f);
    EXPECT_FALSE(c.sceneGraphUpdate);
    EXPECT_FLOAT_EQ(live->GetSystem()->GetPlaneAxis1().y, 1.0f);
    EXPECT_EQ(live->GetSystem()->GetBlendMode(), 1);
    EXPECT_EQ(live->GetSystem()->GetNumberOfParticles(), 100u);
    EXPECT_FLOAT_EQ(live->GetLifetime(), 2500.0f);
    EXPECT_NE(live->GetNode(), nullptr);
    EXPECT_EQ(live->GetNode()->GetType(), kObjectType_StaticParticleNode);

    // The capture has to exist before the load, because the message is written while the file is
    // read.
    tavrin::test::ChannelCapture log(0);
    Write("wrong.eft", "<LightEffect/>");
    EXPECT_EQ(ParticleEffect::LoadTemplate(Path("wrong.eft").c_str()), nullptr);
    EXPECT_NE(log.Text().find("ParticleEffect: Invalid XML root node"), std::string::npos) << log.Text();
}

TEST_F(ParticleEffectTest, StartsWithItsDelayAndKeepsTheTemplatesLongerLifetime) {
    ASSERT_NE(Define("puff", "<KeyEndTime>1</KeyEndTime>"), nullptr);
    struct Case {
        float lifetime, fadeIn, fadeOut, expectedLifetime, expectedIn, expectedOut;
    };
    // The template runs 1000 ms. A requested lifetime must be longer than that to count, and the
    // fades are taken along with it: 0 and exactly 1000 leave 1000 ms with fades 0 and 1, while
    // 1500 brings its own 0.3 and 0.6.
    for (const Case& c : {Case{0.0f, 0.3f, 0.6f, 1000.0f, 0.0f, 1.0f}, Case{1000.0f, 0.3f, 0.6f, 1000.0f, 0.0f, 1.0f},
                          Case{1500.0f, 0.3f, 0.6f, 1500.0f, 0.3f, 0.6f}}) {
        ParticleEffect* e = Emit("puff", c.lifetime, c.fadeIn, c.fadeOut);
        ASSERT_NE(e, nullptr);
        EXPECT_FLOAT_EQ(e->GetLifetime(), c.expectedLifetime) << c.lifetime;
        EXPECT_FLOAT_EQ(e->GetFadeIn(), c.expectedIn) << c.lifetime;
        EXPECT_FLOAT_EQ(e->GetFadeOut(), c.expectedOut) << c.lifetime;
        // Released in each pass so that the live count at the end of the test covers the delayed
        // effect alone.
        ParticleEffect::Release(e);
    }
    // It starts when the elapsed time reaches the delay.
    ParticleEffect* delayed = Emit("puff", 0.0f, 0.0f, 1.0f, nullptr, 100.0f);
    // The first update fixes the start of the clock at 0, which makes the 99 and 100 below elapsed
    // times on either side of the delay.
    delayed->Update(0.0f);
    delayed->Update(99.0f);
    EXPECT_FALSE(delayed->IsStarted());
    delayed->Update(100.0f);
    EXPECT_TRUE(delayed->IsStarted());
    EXPECT_FLOAT_EQ(delayed->GetNode()->GetTransform().GetPosition().z, 3.0f);

    tavrin::test::AssertRecorder asserts;
    EXPECT_EQ(ParticleEffect::Create(KQString("puff"), KQVector3(0.0f, 0.0f, 0.0f), KQVector3(0.0f, 0.0f, 0.0f),
                                     nullptr, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f),
              nullptr);
    EXPECT_TRUE(asserts.Fired("!direction.IsZero()"));
    // The one live effect is the delayed one: a refused Create leaves no item behind in the live
    // list.
    EXPECT_EQ(ParticleEffect::GetLiveCount(), 1);
}

TEST_F(ParticleEffectTest, FadesSizeAndSpeedOutOverTheLastPartOfTheRunUnlessLooping) {
    ASSERT_NE(Define("fading", "<Size>2</Size><Speed>4</Speed><KeyEndTime>0.5</KeyEndTime>"), nullptr);
    struct Case {
        bool loop;
        float t, size;
    };
    const Case cases[] = {{false, 100.0f, 2.0f}, {false, 1500.0f, 2.0f}, {false, 1750.0f, 1.0f},
                          {false, 2000.0f, 0.0f}, {true, 1750.0f, 2.0f},  {true, 5000.0f, 2.0f}};
    // The run is 2000 ms and the fade starts at 0.75 of it, at 1500 ms. At 1750 ms half of the
    // remaining 500 ms is left, so the size is 2 x 0.5 = 1. The requested 2000 ms exceeds the
    // template's 500 ms, without which the fade would not be taken.
    for (const Case& c : cases) {
        ParticleEffect* e = Emit("fading", 2000.0f, 0.0f, 0.75f);
        ASSERT_NE(e, nullptr);
        // A value of 1 holds the effect in its loop. It then keeps its full size and is still live
        // at 5000 ms, well past its lifetime.
        e->SetValue(c.loop ? 1 : 0);
        e->Update(0.0f);
        e->Update(c.t);
        EXPECT_NEAR(e->GetSystem()->Definition().size, c.size, 1e-4f) << c.loop << " " << c.t;
        // Size and speed shrink by the same factor, and the template's speed of 4 is twice its
        // size of 2, so one expected number serves both.
        EXPECT_NEAR(e->GetSystem()->Definition().speed, 2.0f * c.size, 1e-4f) << c.loop << " " << c.t;
        ParticleEffect::Release(e);
    }
    // The pooled system gets its own values back when released.
    ParticleEffect* e = Emit("fading", 2000.0f, 0.0f, 0.75f);
    e->Update(0.0f);
    // Deep in the fade: 100 of the last 500 ms are left, so the size is down to 2 x 0.2 = 0.4
    // before the release.
    e->Update(1900.0f);
    ParticleEffect::Release(e);
    // Release gives the item back to the pool without destroying it, which is why its system can
    // still be read here.
    EXPECT_FLOAT_EQ(e->GetSystem()->Definition().size, 2.0f);
}

TEST_F(ParticleEffectTest, ARecycledItemStartsAsTheTemplateDefinesAfterARunChangedIt) {
    ASSERT_NE(Define("again", "<Size>2</Size><Speed>4</Speed><EmitterStart>0</EmitterStart><EmitterStop>1</EmitterStop>"
                              "<AnimationType>0</AnimationType><KeyEndTime>1</KeyEndTime>"),
              nullptr);
    ASSERT_NE(Define("other", "<Size>7</Size><BlendMode>1</BlendMode>"), nullptr);
    auto* carrier = new KQNode();
    // This run changes as much as it can: the fade from 1000 ms on lowers size and speed, and
    // losing the carrier closes the emitter window. The carrier must go while the effect is live,
    // or the window would stay as it was.
    ParticleEffect* first = Emit("again", 2000.0f, 0.0f, 0.5f, carrier);
    ASSERT_NE(first, nullptr);
    first->Update(0.0f);
    first->Update(1800.0f);
    delete carrier;  // the emitter window goes to 0
    ParticleEffect::Release(first);
    // The pool hands the same item back: everything the run changed is the template's again.
    ParticleEffect* second = Emit("again");
    // The checks below mean something only for the same item; a fresh one would hold the
    // template's values anyway.
    ASSERT_EQ(second, first);
    const KQParticleDefinition& d = second->GetSystem()->Definition();
    EXPECT_FLOAT_EQ(d.size, 2.0f);
    EXPECT_FLOAT_EQ(d.speed, 4.0f);
    EXPECT_FLOAT_EQ(d.emitterStop, 1.0f);
    EXPECT_EQ(d.animationType, 0);
    EXPECT_FLOAT_EQ(d.animationPhase, 0.0f);
    // And its run starts afresh: nothing emitted, no clock, no carrier.
    EXPECT_FALSE(second->IsStarted());
    EXPECT_EQ(second->GetSystem()->GetNumberOfUsedParticles(), 0u);
    // An elapsed time of -1 marks a clock that has not begun; the next update sets its start.
    EXPECT_FLOAT_EQ(second->GetElapsed(), -1.0f);
    EXPECT_EQ(second->GetObject(), nullptr);
    // Started again while it runs: the run so far goes.
    second->Update(0.0f);
    second->Update(500.0f);
    ASSERT_TRUE(second->IsStarted());
    // Makes sure the system has really run, so that the -1 after the restart shows a change.
    ASSERT_GE(second->GetSystem()->GetLastTime(), 0.0f);
    // Start is called on a live effect without a release in between, so it has to clear the
    // earlier run by itself.
    ASSERT_TRUE(second->Start(KQVector3(0.0f, 0.0f, 0.0f), KQVector3(0.0f, 0.0f, 1.0f), nullptr, 1.0f, 0.0f, 0.0f,
                              0.0f, 1.0f));
    EXPECT_FALSE(second->IsStarted());
    EXPECT_FLOAT_EQ(second->GetElapsed(), -1.0f);
    EXPECT_FLOAT_EQ(second->GetSystem()->GetLastTime(), -1.0f) << "the system restarted";
    ParticleEffect::Release(second);
    // The same item now serves another template, and neither the size nor the blend mode of
    // "again" may show through.
    ParticleEffect* third = Emit("other");
    ASSERT_EQ(third, first);
    EXPECT_FLOAT_EQ(third->GetSystem()->Definition().size, 7.0f);
    EXPECT_EQ(third->GetSystem()->GetBlendMode(), 1);
}

TEST_F(ParticleEffectTest, AGoneCarrierStopsTheEmitterAndEndsTheEffect5000MsLater) {
    ASSERT_NE(Define("carried", "<EmitterStart>0</EmitterStart><EmitterStop>1</EmitterStop>"), nullptr);
    auto* carrier = new KQNode();
    KQTransform place;
    place.SetTranslation(KQVector3(10.0f, 0.0f, 0.0f));
    carrier->SetLocalTransform(place);
    // Brings the node's world transform up to date, from which the effect takes its place: carrier
    // at x 10 plus the effect's own offset of 1 gives 11.
    carrier->Update();
    ParticleEffect* e = Emit("carried", 0.0f, 0.0f, 1.0f, carrier);
    ASSERT_NE(e, nullptr);
    // Held on purpose, so that the fall to 0 when the carrier goes can be seen. An effect still
    // held would not end.
    e->SetValue(1);
    e->Update(0.0f);
    e->Update(20.0f);
    EXPECT_FLOAT_EQ(e->GetPosition().x, 11.0f);
    // Deleting the node reaches the effect at once: the checks that follow see the result without
    // another update.
    delete carrier;
    EXPECT_EQ(e->GetObject(), nullptr);
    EXPECT_EQ(e->GetHold(), 0);
    EXPECT_FLOAT_EQ(e->GetSystem()->Definition().emitterStart, 0.0f);
    EXPECT_FLOAT_EQ(e->GetSystem()->Definition().emitterStop, 0.0f);
    // The end is counted from the elapsed time at the loss: 20 + 5000 = 5020 ms.
    EXPECT_FLOAT_EQ(e->GetLifetime(), 5020.0f);
    e->Update(5020.0f);
    EXPECT_FLOAT_EQ(e->GetPosition().x, 11.0f) << "at the carrier's last position";
    // The effect is still live at exactly 5020 ms and is released once the time has passed its
    // lifetime.
    e->Update(5021.0f);
    EXPECT_EQ(ParticleEffect::GetLiveCount(), 0);
}

TEST_F(ParticleEffectTest, PooledSystemsGrowOnceForALargerDefinitionAndEmitItsCount) {
    ASSERT_NE(Define("small", "<NumParticles>20</NumParticles>"), nullptr);
    // A count of 20 fits the initial 100, so the pool's capacity stays. The 300 below raises it as
    // soon as the template loads, before anything is emitted.
    EXPECT_EQ(ParticleEffect::GetItemCapacity(), 100u);
    ASSERT_NE(Define("big", "<NumParticles>300</NumParticles><KeyEndTime>2</KeyEndTime><EmitterStart>0</EmitterStart>"
                            "<EmitterStop>0.5</EmitterStop><AnimStart>0</AnimStart><AnimStop>2</AnimStop>"
                            "<Life>5</Life><Speed>1</Speed>"),
              nullptr);
    EXPECT_EQ(ParticleEffect::GetItemCapacity(), 300u);
    ASSERT_NE(Define("huge", "<NumParticles>100000</NumParticles>"), nullptr) << "the count is refused, not the file";
    EXPECT_EQ(ParticleEffect::GetItemCapacity(), 300u);

    ParticleEffect* small = Emit("small");
    ASSERT_NE(small, nullptr);
    // The count in use comes from the definition, the capacity from the largest one accepted so
    // far; the two must not be mixed up.
    EXPECT_EQ(small->GetSystem()->GetNumberOfParticles(), 20u);
    EXPECT_EQ(small->GetSystem()->GetParticleCapacity(), 300u);
    ParticleEffect::Release(small);

    ParticleEffect* big = Emit("big");
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->GetSystem()->GetNumberOfParticles(), 300u);
    // Small steps let the emitter give birth over many updates. Life is set far beyond this span,
    // so that the used count reflects the births and not the deaths.
    for (float t = 0.0f; t <= 1900.0f; t += 50.0f) big->Update(t);
    // The system's births round down step by step; far beyond the pool's first 100.
    EXPECT_GT(big->GetSystem()->GetNumberOfUsedParticles(), 290u);
    EXPECT_LE(big->GetSystem()->GetNumberOfUsedParticles(), 300u);
}

}  // namespace

namespace {

// A grid-texture effect hands its grid to the point model, and each particle's frame runs
// through the grid once a period of its age.
TEST_F(ParticleEffectTest, AGridTexturesFramesRunThroughTheGridOverItsPeriod) {
    ASSERT_NE(Define("grid", "<GridTexture>TRUE</GridTexture><NumFrames>4</NumFrames><GridTexturePeriod>0.4</GridTexturePeriod>"
                             "<KeyEndTime>2</KeyEndTime><EmitterStart>0</EmitterStart><EmitterStop>0.1</EmitterStop>"
                             "<AnimStart>0</AnimStart><AnimStop>2</AnimStop><Life>5</Life><NumParticles>10</NumParticles>"),
              nullptr);
    ASSERT_NE(Define("plain", "<NumFrames>4</NumFrames><KeyEndTime>2</KeyEndTime>"), nullptr);
    ParticleEffect* grid = Emit("grid");
    ASSERT_NE(grid, nullptr);
    // Running to 600 ms takes the oldest particles past one period of 0.4 s, so the wrap back to
    // the first frame is tested too.
    for (float t = 0.0f; t <= 600.0f; t += 20.0f) grid->Update(t);
    const KQPointModel* points = grid->GetSystem()->GetPointModel();
    ASSERT_TRUE(points->IsGridTexture());
    EXPECT_EQ(points->GetGridFrames(), 4);
    const std::uint32_t live = grid->GetSystem()->GetNumberOfUsedParticles();
    ASSERT_GT(live, 0u);
    bool later = false;
    for (std::uint32_t i = 0; i < live; ++i) {
        const float age = grid->GetSystem()->GetAge(i);
        // Four frames in 0.4 s make 0.1 s each. An age of 0.55 wraps to 0.15, which is 0.375 of
        // the period, and 0.375 x 4 = 1.5 rounds down to frame 1.
        const float expected = std::floor(std::fmod(age, 0.4f) / 0.4f * 4.0f);
        EXPECT_FLOAT_EQ(points->GetPoints()[i].frame, expected) << age;
        // Without this flag the loop would also pass if every particle stayed at frame 0.
        later |= expected > 0.0f;
    }
    EXPECT_TRUE(later) << "some particle is past its first frame";
    // Given back before the next Emit, so that the pool can hand out the item that carried the
    // grid.
    ParticleEffect::Release(grid);
    ParticleEffect* plain = Emit("plain");
    ASSERT_NE(plain, nullptr);
    plain->Update(0.0f);
    plain->Update(100.0f);
    EXPECT_FALSE(plain->GetSystem()->GetPointModel()->IsGridTexture()) << "a reused item drops the grid";
}

}  // namespace
