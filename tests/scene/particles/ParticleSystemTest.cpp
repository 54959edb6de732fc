// The particle system: time mapping, emission and ageing over a seeded generator, key
// tables, the guarded definitions, and where its draw goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/math/KQRandom.h"
#include "core/math/KQSinCos.h"
#include "render/shader/ShaderTestSupport.h"
#include "scene/camera/KQCamera.h"
#include "scene/model/KQPointModel.h"
#include "scene/particles/KQGravityForce.h"
#include "scene/particles/KQParticleSystem.h"
#include "scene/particles/KQWindForce.h"
#include "support/AssertRecorder.h"

namespace {

// Ten particles of two seconds' life emitted over the first second, rising at 1 unit a
// second; effect time maps one to one onto animation time.
void Define(KQParticleSystem& system, std::uint32_t count = 10) {
    KQParticleDefinition& d = system.Definition();
    d.life = 2.0f;
    d.speed = 1.0f;
    d.size = 0.5f;
    d.emitterStart = 0.0f;
    d.emitterStop = 1.0f;
    d.keyStartTime = 0.0f;
    d.keyEndTime = 10.0f;
    d.animStart = 0.0f;
    d.animStop = 10.0f;
    system.SetDirection(KQVector3(0.0f, 0.0f, 1.0f));
    system.SetNumberOfParticles(count);
}

TEST(ParticleSystem, EmissionAndAgeingFollowTheEmitterInterval) {
    gEffectsRandom.Seed(7);
    KQParticleSystem system;
    Define(system);
    const KQTransform at;
    struct Step {
        float t;
        std::uint32_t live;
        float emitTime;
    };
    // 0.5 primes the clock (gathering from the start value -1); 0.6 has 0.6 s of a 1 s
    // interval: 6 of 10. An update within a millisecond moves nothing but gathers; the
    // rest of the interval brings the other 4; past the interval time only gathers; after
    // their two seconds of life all are gone.
    const Step steps[] = {{0.5f, 0, 1.5f},  {0.6f, 6, 0.0f},   {0.6005f, 6, 0.0005f},
                          {1.2f, 10, 0.0f}, {2.0f, 10, 0.8f},  {3.5f, 0, 2.3f}};
    for (const Step& step : steps) {
        system.Update(step.t, at);
        EXPECT_EQ(system.GetNumberOfUsedParticles(), step.live) << step.t;
        EXPECT_NEAR(system.GetEmitTime(), step.emitTime, 1e-4f) << step.t;
        if (step.t > 0.5f) {
            EXPECT_EQ(system.GetPointModel()->GetNumberOfPoints(), step.live) << step.t;
        }
    }
    EXPECT_FALSE(system.HasLiveParticles());
}

TEST(ParticleSystem, ParticlesAgeRiseAndAreTheSameForTheSameSeed) {
    std::vector<KQVector3> first;
    for (int run = 0; run < 2; ++run) {
        gEffectsRandom.Seed(42);
        KQParticleSystem system;
        Define(system);
        system.Definition().speedVar = 0.5f;
        system.Definition().emitterSize = KQVector3(2.0f, 2.0f, 0.0f);
        KQTransform at;
        at.SetTranslation(KQVector3(10.0f, 0.0f, 0.0f));
        system.Update(0.5f, at);
        system.Update(0.6f, at);
        ASSERT_EQ(system.GetNumberOfUsedParticles(), 6u);
        at.SetTranslation(KQVector3(-50.0f, 0.0f, 0.0f));  // moving the emitter moves no live particle
        system.Update(0.8f, at);
        const KQPointVertex* points = system.GetPointModel()->GetPoints();
        for (std::uint32_t i = 0; i < 6; ++i) {
            EXPECT_NEAR(points[i].position.x, 10.0f, 1.0f) << i;
            EXPECT_GT(points[i].position.z, 0.0f) << i;
            EXPECT_LE(system.GetAge(i), 0.3f + 1e-5f);
            EXPECT_GE(system.GetAge(i), 0.2f - 1e-5f) << "born part-way through its step, then aged 0.2";
            EXPECT_NEAR(system.GetVelocity(i).Length(), 1.0f, 0.5f + 1e-4f);
            if (run == 0) first.push_back(points[i].position);
            if (run == 1) {
                EXPECT_EQ(points[i].position, first[i]) << i;
            }
        }
    }
}

TEST(ParticleSystem, AFullPoolCarriesItsBirthsOver) {
    gEffectsRandom.Seed(3);
    KQParticleSystem system;
    Define(system, 4);
    system.Definition().life = 0.5f;
    system.Definition().emitterStop = 4.0f;
    const KQTransform at;
    system.Update(0.1f, at);
    system.Update(3.0f, at);  // 3 s of a 4 s interval: 3 particles
    EXPECT_EQ(system.GetNumberOfUsedParticles(), 3u);
    system.Update(5.0f, at);  // the rest of the interval: all four at once, once the old ones died
    EXPECT_EQ(system.GetNumberOfUsedParticles(), 1u);
    EXPECT_EQ(system.GetPendingBirths(), 0u);

    KQParticleSystem burst;
    Define(burst, 4);
    burst.Update(0.1f, at);
    burst.Update(0.2f, at);
    EXPECT_EQ(burst.GetNumberOfUsedParticles(), 0u) << "0.2 of 4 particles is none yet";
    burst.Update(3.0f, at);  // the gathered time covers start and stop: all N
    EXPECT_EQ(burst.GetNumberOfUsedParticles(), 4u);
}

TEST(ParticleSystem, KeyTablesGiveSizeColourAndAlphaOverLife) {
    struct Case {
        std::int32_t count;
        float times[4];
        float values[4];
        float u;
        float start;
        float expected;
    };
    const Case cases[] = {
        {1, {0, 0, 0, 0}, {3, 9, 9, 9}, 0.5f, 1.0f, 1.0f},        // one key: no pair, the start value
        {2, {0, 1, 0, 0}, {1, 3, 0, 0}, 0.25f, 1.0f, 1.5f},       // between two keys
        {2, {0.1f, 0.4f, 0, 0}, {0, 3, 0, 0}, 0.3f, 1.0f, 2.0f},  // keys a span apart that is no power of two
        {3, {0, 0.5f, 1, 0}, {0, 4, 2, 0}, 0.75f, 1.0f, 3.0f},    // the second pair
        {2, {0.2f, 0.4f, 0, 0}, {5, 6, 0, 0}, 0.9f, 0.0f, 0.0f},  // no pair covers it: black for colour
        {2, {0.5f, 0.5f, 0, 0}, {5, 6, 0, 0}, 0.5f, 1.0f, 5.0f},  // equal times: the first key
        {9, {0, 0.5f, 1, 1}, {1, 2, 3, 7}, 1.0f, 1.0f, 3.0f},     // more than four keys: four
        {4, {0, 0.5f, 0.5f, 1}, {1, 2, 8, 4}, 0.5f, 1.0f, 8.0f},  // three pairs hold it: the last
        {3, {0, 1, 0.2f, 0}, {1, 3, 5, 0}, 0.5f, 1.0f, 2.0f},     // keys out of order: the pair that holds it
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(KQParticleSystem::InterpolateKeys(c.times, c.values, c.count, c.u, c.start), c.expected)
            << c.count << " keys at " << c.u;
    }

    gEffectsRandom.Seed(11);
    KQParticleSystem system;
    Define(system, 2);
    KQParticleDefinition& d = system.Definition();
    d.numSizeKeys = 2;
    d.sizeKeyTime[1] = 1.0f;
    d.sizeKeyValue[0] = 1.0f;
    d.sizeKeyValue[1] = 3.0f;
    d.numColorKeys = 2;
    d.colorKeyTime[1] = 1.0f;
    d.colorKeyValue[0] = KQVector3(1.0f, 0.0f, 0.0f);
    d.colorKeyValue[1] = KQVector3(0.0f, 0.0f, 1.0f);
    d.alphaKeyValue[0] = 0.25f;
    const KQTransform at;
    system.Update(0.5f, at);
    system.Update(0.8f, at);
    ASSERT_EQ(system.GetNumberOfUsedParticles(), 1u);
    const float bornAge = system.GetAge(0);
    EXPECT_FLOAT_EQ(system.GetPointModel()->GetColor(0).a, 0.25f);
    system.Update(1.8f, at);
    ASSERT_EQ(system.GetNumberOfUsedParticles(), 1u);
    const float u = bornAge / 2.0f;  // the key position uses the age before the step
    EXPECT_NEAR(system.GetPointModel()->GetPoints()[0].size, 0.5f * (1.0f + 2.0f * u), 1e-4f);
    const KQColor colour = system.GetPointModel()->GetColor(0);
    EXPECT_NEAR(colour.r, 1.0f - u, 1e-4f);
    EXPECT_NEAR(colour.b, u, 1e-4f);
    EXPECT_FLOAT_EQ(colour.a, 0.25f);
}

TEST(ParticleSystem, EveryParticleTakesItsKeysAtItsOwnPosition) {
    // More than eight particles (the animation works in blocks of eight): size keys a power of two apart, colour keys
    // that are not; alpha over the colour's key times, then over times of its own.
    for (const bool alphaOwnTimes : {false, true}) {
        gEffectsRandom.Seed(23);
        KQParticleSystem system;
        Define(system, 11);
        KQParticleDefinition& d = system.Definition();
        d.life = 5.0f;
        d.lifeVar = 2.0f;
        d.spinTime = 0.7f;
        d.numSizeKeys = 4;
        const float sizeTimes[4] = {0.0f, 0.25f, 0.5f, 1.0f}, sizeValues[4] = {1.0f, 3.0f, 2.0f, 0.5f};
        std::copy(sizeTimes, sizeTimes + 4, d.sizeKeyTime);
        std::copy(sizeValues, sizeValues + 4, d.sizeKeyValue);
        d.numColorKeys = 3;
        const float colourTimes[3] = {0.0f, 0.3f, 0.9f};
        std::copy(colourTimes, colourTimes + 3, d.colorKeyTime);
        d.colorKeyValue[0] = KQVector3(1.0f, 0.0f, 0.5f);
        d.colorKeyValue[1] = KQVector3(0.2f, 0.7f, 0.1f);
        d.colorKeyValue[2] = KQVector3(0.0f, 1.0f, 0.9f);
        d.numAlphaKeys = 3;
        const float alphaTimes[3] = {0.0f, alphaOwnTimes ? 0.6f : 0.3f, 0.9f}, alphaValues[3] = {0.0f, 1.0f, 0.4f};
        std::copy(alphaTimes, alphaTimes + 3, d.alphaKeyTime);
        std::copy(alphaValues, alphaValues + 3, d.alphaKeyValue);
        const KQTransform at;
        for (float t = 0.05f; t < 1.2f; t += 0.05f) system.Update(t, at);
        const std::uint32_t n = system.GetNumberOfUsedParticles();
        ASSERT_GT(n, 8u);
        ASSERT_NE(n % 8, 0u) << "a last block part full";
        std::vector<float> u(n);
        for (std::uint32_t i = 0; i < n; ++i) u[i] = system.GetAge(i) / system.GetLifetime(i);
        system.Update(1.5f, at);
        ASSERT_EQ(system.GetNumberOfUsedParticles(), n) << "none died or was born";
        const KQPointVertex* points = system.GetPointModel()->GetPoints();
        float red[3], green[3], blue[3];
        for (int k = 0; k < 3; ++k) {
            red[k] = d.colorKeyValue[k].x;
            green[k] = d.colorKeyValue[k].y;
            blue[k] = d.colorKeyValue[k].z;
        }
        for (std::uint32_t i = 0; i < n; ++i) {
            const KQPointVertex& p = points[i];
            EXPECT_EQ(p.size, 0.5f * KQParticleSystem::InterpolateKeys(sizeTimes, sizeValues, 4, u[i], 1.0f)) << i;
            const KQColor expected(KQParticleSystem::InterpolateKeys(colourTimes, red, 3, u[i], 0.0f),
                                   KQParticleSystem::InterpolateKeys(colourTimes, green, 3, u[i], 0.0f),
                                   KQParticleSystem::InterpolateKeys(colourTimes, blue, 3, u[i], 0.0f),
                                   KQParticleSystem::InterpolateKeys(alphaTimes, alphaValues, 3, u[i], 1.0f));
            EXPECT_EQ(p.color, expected) << i << (alphaOwnTimes ? " alpha over its own times" : "");
            EXPECT_EQ(p.packedColor, expected.ToARGB()) << i;
            float s = 0.0f, c = 0.0f;
            KQSinCos(p.rotation, s, c);
            EXPECT_EQ(p.rotationSin, s) << i;
            EXPECT_EQ(p.rotationCos, c) << i;
        }
    }
}

// Every field of every live particle, and the system's counts and clocks, over 600 frames
// of five definitions that between them take every path of the advance: key tables shared
// and not, cycling, key spans a power of two apart and not, equal and out-of-order key
// times, spin that wraps, no spin and zero angles, forces, both emission kinds, a turning
// and moving emitter, steps that only gather. The hash is of the results the advance gave
// when it was first written, so a faster advance must give them bit for bit.
TEST(ParticleSystem, TheAdvanceGivesTheSameBitsFrameAfterFrame) {
    const auto bits = [](float f) {
        std::uint32_t b;
        std::memcpy(&b, &f, sizeof b);
        return b;
    };
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a over 32-bit words
    const auto mix = [&hash](std::uint32_t word) {
        for (int i = 0; i < 4; ++i) {
            hash ^= (word >> (8 * i)) & 0xFFu;
            hash *= 1099511628211ull;
        }
    };
    const auto mixVector = [&](const KQVector3& v) {
        mix(bits(v.x));
        mix(bits(v.y));
        mix(bits(v.z));
    };
    using Change = void (*)(KQParticleDefinition&);
    const Change definitions[] = {
        [](KQParticleDefinition& d) {  // size keys a power of two apart, alpha over the colour's key times
            d.cycleType = 1;
            d.lifeVar = 0.5f;
            d.speedVar = 0.5f;
            d.sizeVar = 0.05f;
            d.numSizeKeys = 3;
            d.sizeKeyTime[1] = 0.5f;
            d.sizeKeyTime[2] = 1.0f;
            d.sizeKeyValue[1] = 2.0f;
            d.numColorKeys = 2;
            d.colorKeyTime[1] = 1.0f;
            d.colorKeyValue[1] = KQVector3(1.0f, 0.3f, 0.1f);
            d.numAlphaKeys = 2;
            d.alphaKeyTime[1] = 1.0f;
            d.alphaKeyValue[1] = 0.0f;
            d.spinTime = 2.0f;
            d.directionVar = 1.0f;
        },
        [](KQParticleDefinition& d) {  // cycling keys, spans no power of two, spherical emission
            d.cycleType = 1;
            d.systemType = 3;
            d.offAxisSpread = 1.2f;
            d.offPlaneSpread = 3.0f;
            d.lifeVar = 1.5f;
            d.numSizeKeys = 4;
            const float sizeTimes[4] = {0.0f, 0.1f, 0.4f, 0.9f}, sizeValues[4] = {0.5f, 2.0f, 1.5f, 3.0f};
            std::copy(sizeTimes, sizeTimes + 4, d.sizeKeyTime);
            std::copy(sizeValues, sizeValues + 4, d.sizeKeyValue);
            d.sizeCycle = 1;
            d.sizePeriod = 0.7f;
            d.numColorKeys = 3;
            d.colorKeyTime[1] = 0.3f;
            d.colorKeyTime[2] = 0.8f;
            d.colorKeyValue[1] = KQVector3(0.2f, 0.9f, 1.4f);
            d.colorKeyValue[2] = KQVector3(-0.1f, 0.4f, 0.6f);
            d.colorCycle = 2;
            d.colorPeriod = 0.7f;
            d.numAlphaKeys = 3;
            d.alphaKeyTime[1] = 0.35f;
            d.alphaKeyTime[2] = 1.0f;
            d.alphaKeyValue[1] = 0.6f;
            d.alphaCycle = 1;
            d.alphaPeriod = 1.3f;
            d.axisEntered = 0;
            d.spinTime = -0.5f;
            d.spinTimeVar = 0.3f;
            d.spinPhase = 3.0f;
            d.spinPhaseVar = 7.0f;  // some start past a whole turn
        },
        [](KQParticleDefinition& d) {  // forces; equal, out-of-order and too many keys; no spin
            d.cycleType = 1;
            d.gravity = true;
            d.gravityMult = 0.5f;
            d.wind = true;
            d.accelerate = true;
            d.accelerationMult = 0.3f;
            d.emitterSize = KQVector3(1.0f, 2.0f, 0.5f);
            d.numSizeKeys = 9;
            const float sizeTimes[4] = {0.0f, 0.5f, 0.5f, 1.0f}, sizeValues[4] = {1.0f, 2.0f, 8.0f, 4.0f};
            std::copy(sizeTimes, sizeTimes + 4, d.sizeKeyTime);
            std::copy(sizeValues, sizeValues + 4, d.sizeKeyValue);
            d.numColorKeys = 3;
            d.colorKeyTime[1] = 1.0f;
            d.colorKeyTime[2] = 0.2f;
            d.colorKeyValue[1] = KQVector3(0.0f, 1.0f, 0.0f);
            d.colorKeyValue[2] = KQVector3(0.0f, 0.0f, 1.0f);
            d.numAlphaKeys = 3;
            d.alphaKeyTime[1] = 0.6f;
            d.alphaKeyTime[2] = 0.9f;
            d.alphaKeyValue[1] = 0.2f;
            d.spinTime = 0.0f;
        },
        [](KQParticleDefinition& d) {  // ping-pong time, keys that leave positions uncovered, alpha of no period
            d.cycleType = 2;
            d.lifeVar = 1.0f;
            d.numColorKeys = 2;
            d.colorKeyTime[0] = 0.2f;
            d.colorKeyTime[1] = 0.6f;
            d.colorKeyValue[1] = KQVector3(0.5f, 0.25f, 2.0f);
            d.numAlphaKeys = 2;
            d.alphaCycle = 1;
            d.alphaPeriod = 0.0f;
            d.numSizeKeys = 2;
            d.sizeKeyTime[0] = 0.25f;
            d.sizeKeyTime[1] = 0.75f;
            d.sizeKeyValue[1] = 0.0f;
            d.spinTime = 1.0f;
            d.spinTimeVar = 2.0f;
        },
        [](KQParticleDefinition& d) {  // fast spin; colour and alpha share a cycle but not the size's
            d.cycleType = 1;
            d.spinTime = 0.01f;
            d.spinPhase = -1.0f;
            d.spinPhaseVar = 1.0f;
            d.numSizeKeys = 2;
            d.sizeKeyTime[1] = 0.3f;
            d.sizeKeyValue[1] = 5.0f;
            d.numColorKeys = 4;
            const float colourTimes[4] = {0.0f, 0.25f, 0.75f, 1.0f};
            std::copy(colourTimes, colourTimes + 4, d.colorKeyTime);
            d.colorKeyValue[1] = KQVector3(0.5f, 0.0f, 0.5f);
            d.colorKeyValue[2] = KQVector3(0.0f, 0.5f, 1.0f);
            d.colorKeyValue[3] = KQVector3(1.0f, 1.0f, 0.0f);
            d.colorCycle = 1;
            d.colorPeriod = 0.5f;
            d.numAlphaKeys = 4;
            std::copy(colourTimes, colourTimes + 4, d.alphaKeyTime);
            d.alphaKeyValue[1] = 0.5f;
            d.alphaKeyValue[2] = 0.25f;
            d.alphaKeyValue[3] = 0.0f;
            d.alphaCycle = 1;
            d.alphaPeriod = 0.5f;
        },
    };
    KQParticleSystem::GetGravityForce().SetStrength(-9.8f);
    KQParticleSystem::GetGravityForce().SetDirection(KQVector3(0.0f, 0.0f, 1.0f));
    KQParticleSystem::GetWindForce().SetStrength(0.4f);
    KQParticleSystem::GetWindForce().SetDirection(KQVector3(1.0f, 0.0f, 0.0f));
    int index = 0;
    for (const Change change : definitions) {
        gEffectsRandom.Seed(31);
        KQParticleSystem system;
        KQParticleDefinition& d = system.Definition();
        d.life = 2.0f;
        d.speed = 3.0f;
        d.size = 0.2f;
        d.emitterStop = 2.0f;
        d.keyEndTime = 2.0f;
        d.animStop = 2.0f;
        change(d);
        system.SetDirection(KQVector3(0.0f, 0.3f, 1.0f));
        // Pools of a few dozen and of some hundreds, the advance working through them in runs,
        // and one of eight, a whole number of blocks with nothing to spare past the last.
        const std::uint32_t pools[] = {45, 290, 8, 290, 45};
        system.SetNumberOfParticles(pools[index++]);
        KQTransform at;
        at.SetRotation(KQMatrix33(0.8f, 0.6f, 0.0f, -0.6f, 0.8f, 0.0f, 0.0f, 0.0f, 1.0f));
        float t = 0.01f;
        for (int frame = 0; frame < 600; ++frame) {
            t += frame % 7 == 3 ? 0.0005f : 1.0f / 60.0f;
            at.SetTranslation(KQVector3(0.01f * static_cast<float>(frame), 2.0f, -1.0f));
            system.Update(t, at);
            mix(system.GetNumberOfUsedParticles());
            mix(system.GetPendingBirths());
            mix(bits(system.GetEmitTime()));
            const KQPointVertex* points = system.GetPointModel()->GetPoints();
            for (std::uint32_t i = 0; i < system.GetNumberOfUsedParticles(); ++i) {
                const KQPointVertex& p = points[i];
                mixVector(p.position);
                for (float f : {p.size, p.rotation, p.rotationSin, p.rotationCos, p.color.r, p.color.g, p.color.b,
                                p.color.a, system.GetAge(i), system.GetLifetime(i), system.GetSpinRate(i)}) {
                    mix(bits(f));
                }
                mix(p.packedColor);
                mix(p.index);
                mixVector(system.GetVelocity(i));
                mixVector(system.GetBirthPosition(i));
            }
        }
    }
    KQParticleSystem::GetGravityForce().SetStrength(0.0f);
    KQParticleSystem::GetWindForce().SetStrength(0.0f);
    EXPECT_EQ(hash, 588994982711799242ull);
}

TEST(ParticleSystem, TimeMappingOnceLoopAndPingPong) {
    KQParticleSystem system;
    KQParticleDefinition& d = system.Definition();
    d.keyStartTime = 2.0f;
    d.keyEndTime = 4.0f;
    struct Case {
        std::int32_t cycle;
        float t;
        float tau;
    };
    const Case cases[] = {{0, 1.0f, 2.0f}, {0, 3.0f, 3.0f}, {0, 5.0f, 4.0f}, {1, 1.0f, 3.0f},
                          {1, 5.0f, 3.0f}, {2, 1.0f, 3.0f}, {2, 3.0f, 3.0f}, {2, 3.5f, 2.5f}};
    for (const Case& c : cases) {
        d.cycleType = c.cycle;
        EXPECT_FLOAT_EQ(system.ComputeTime(c.t), c.tau) << c.cycle << " at " << c.t;
    }
    for (float t = 0.0f; t < 12.0f; t += 0.37f) {
        const float tau = system.ComputeTime(t);
        EXPECT_GE(tau, 2.0f);
        EXPECT_LE(tau, 4.0f) << "ping-pong never leaves the key span";
    }
    d.cycleType = 0;
    system.ComputeTime(9.0f);
    EXPECT_TRUE(system.IsFinished());

    KQParticleSystem aligned;
    aligned.Definition().animationType = 1;
    aligned.Definition().keyStartTime = 2.0f;
    aligned.Definition().keyEndTime = 4.0f;
    EXPECT_FLOAT_EQ(aligned.ComputeTime(7.0f), 2.0f) << "the first update maps to the key start";
    EXPECT_FLOAT_EQ(aligned.ComputeTime(8.0f), 3.0f);

    tavrin::test::AssertRecorder asserts;
    d.cycleType = 5;
    EXPECT_FLOAT_EQ(system.ComputeTime(3.0f), 2.0f);
    EXPECT_TRUE(asserts.Fired("0"));
}

TEST(ParticleSystem, DegenerateDefinitionsNeitherDivideByZeroNorEmit) {
    const KQTransform at;
    struct Case {
        const char* what;
        void (*change)(KQParticleDefinition&);
    };
    const Case cases[] = {
        {"emitter start equals stop", [](KQParticleDefinition& d) { d.emitterStop = d.emitterStart = 0.5f; }},
        {"emitter stops before it starts", [](KQParticleDefinition& d) { d.emitterStop = -1.0f; }},
        {"key start equals key end", [](KQParticleDefinition& d) { d.keyEndTime = d.keyStartTime = 1.0f; }},
    };
    for (const Case& c : cases) {
        gEffectsRandom.Seed(5);
        KQParticleSystem system;
        Define(system);
        c.change(system.Definition());
        for (float t = 0.25f; t < 3.0f; t += 0.25f) system.Update(t, at);
        EXPECT_EQ(system.GetNumberOfUsedParticles(), 0u) << c.what;
        EXPECT_TRUE(std::isfinite(system.GetEmitTime())) << c.what;
    }

    // Zero lifetimes and periods stay on the first key; a tiny spin time gives no spin.
    gEffectsRandom.Seed(5);
    KQParticleSystem system;
    Define(system);
    KQParticleDefinition& d = system.Definition();
    d.life = 0.0f;
    d.numSizeKeys = 3;
    d.sizeKeyValue[0] = 2.0f;
    d.numAlphaKeys = 2;
    d.alphaCycle = 1;
    d.alphaPeriod = 0.0f;
    d.spinTime = 0.00005f;
    system.Update(0.5f, at);
    system.Update(0.8f, at);
    ASSERT_GT(system.GetNumberOfUsedParticles(), 0u);
    EXPECT_EQ(system.GetSpinRate(0), 0.0f);
    EXPECT_TRUE(std::isfinite(system.GetPointModel()->GetPoints()[0].size));
    system.Update(1.1f, at);
    EXPECT_TRUE(std::isfinite(system.GetPointModel()->GetColor(0).a));
}

TEST(ParticleSystem, ACopiedDefinitionKeepsThePoolsCapacity) {
    KQParticleSystem big;
    Define(big, 50);
    KQParticleSystem small;
    Define(small, 5);
    gEffectsRandom.Seed(9);
    const KQTransform at;
    small.CopyDefinition(big);
    small.Update(0.5f, at);
    small.Update(0.9f, at);
    EXPECT_EQ(small.GetNumberOfParticles(), 5u);
    EXPECT_LE(small.GetNumberOfUsedParticles(), 5u);
}

TEST(ParticleSystem, DirectionAxesBlendModesAndBounds) {
    KQParticleSystem system;
    struct Case {
        KQVector3 direction;
        KQVector3 first;
    };
    const Case cases[] = {{{0, 1, 0}, {0, 0, 1}}, {{1, 0, 0}, {0, 1, 0}}, {{0, 0, 5}, {1, 0, 0}}};
    for (const Case& c : cases) {
        system.SetDirection(c.direction);
        EXPECT_NEAR(system.Definition().direction.Length(), 1.0f, 1e-5f);
    }
    EXPECT_EQ(system.GetBlendMode(), 0) << "no point model";
    Define(system, 3);
    for (std::int32_t mode : {1, 2, 3, 0}) {
        system.SetBlendMode(mode);
        EXPECT_EQ(system.GetBlendMode(), mode);
    }
    system.SetBlendMode(7);
    EXPECT_EQ(system.GetBlendMode(), 0);
    system.SetBlendMode(1);
    system.SetNumberOfParticles(6);
    EXPECT_EQ(system.GetPointModel()->GetBlendState().mode, 1u) << "no texture: the new model's own state";
    EXPECT_EQ(system.GetPointModel()->GetDepthState().write, 0u);
    system.Definition().speedVar = 0.5f;
    const KQBoundbox box = system.GetBoundingBox();
    EXPECT_FLOAT_EQ(box.GetMax().x, 1.5f * 1.0f * 2.0f);
}

class ParticleDrawTest : public tavrin::test::ShaderTest {};

TEST_F(ParticleDrawTest, BlendedParticlesAreDeferredAndAdditiveOnesDrawnAtOnce) {
    gEffectsRandom.Seed(1);
    KQParticleSystem system;
    Define(system);
    system.ComputeBoundingSphere();
    KQTransform at;
    at.SetTranslation(KQVector3(5.0f, 0.0f, 0.0f));
    system.Update(0.5f, at);
    system.Update(0.8f, at);
    ASSERT_TRUE(system.HasLiveParticles());
    KQCamera camera;
    camera.UpdateMatrices();
    KQAccumulator accumulator;
    camera.SetAccumulator(&accumulator);

    system.SetBlendMode(0);
    system.DrawSimple(&camera, at, at.GetMatrix());
    EXPECT_EQ(accumulator.Size(), 1u);
    EXPECT_EQ(device->CountCalls(plat::GfxOp::DrawPrimitiveUP), 0u);
    system.SetBlendMode(1);
    system.DrawSimple(&camera, at, at.GetMatrix());
    EXPECT_EQ(accumulator.Size(), 1u);
    EXPECT_EQ(device->CountCalls(plat::GfxOp::DrawPrimitiveUP), 1u);

    KQTransform behind;
    behind.SetTranslation(KQVector3(-50.0f, 0.0f, 0.0f));
    system.DrawSimple(&camera, behind, behind.GetMatrix());
    EXPECT_EQ(device->CountCalls(plat::GfxOp::DrawPrimitiveUP), 1u) << "outside the frustum";
    camera.SetAccumulator(nullptr);
}

}  // namespace
