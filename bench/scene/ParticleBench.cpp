// Advancing a particle system of 1,000 live particles a frame (deaths, motion, spin, size,
// colour and alpha keys, births), beside a plain reference written here: the same count
// of particles in one array of structs, moved, aged and coloured by a straight loop with
// no key tables. Items are particles advanced; the system allocates nothing per frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/math/KQFastMath.h"
#include "core/math/KQRandom.h"
#include "scene/model/KQPointModel.h"
#include "scene/particles/KQParticleSystem.h"

namespace {

constexpr std::uint32_t kParticles = 1000;

void Define(KQParticleSystem& system) {
    KQParticleDefinition& d = system.Definition();
    d.life = 2.0f;
    d.lifeVar = 0.5f;
    d.speed = 3.0f;
    d.speedVar = 0.5f;
    d.size = 0.2f;
    // A looping two-second cycle that emits the whole pool each time round.
    d.cycleType = 1;
    d.emitterStart = 0.0f;
    d.emitterStop = 2.0f;
    d.keyStartTime = 0.0f;
    d.keyEndTime = 2.0f;
    d.animStart = 0.0f;
    d.animStop = 2.0f;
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
    system.SetDirection(KQVector3(0.0f, 0.3f, 1.0f));
    system.SetNumberOfParticles(kParticles);
}

void BM_ParticleSystemAdvance(benchmark::State& state) {
    KQFastMath::BuildTables();
    gRandom.Seed(17);
    KQParticleSystem system;
    Define(system);
    // Two cycles first, so the pool is full.
    const KQTransform at;
    float t = 0.01f;
    for (int i = 0; i < 240; ++i, t += 1.0f / 60.0f) system.Update(t, at);
    std::uint64_t advanced = 0;
    for (auto _ : state) {
        system.Update(t, at);
        t += 1.0f / 60.0f;
        advanced += system.GetNumberOfUsedParticles();
        benchmark::DoNotOptimize(system.GetPointModel()->GetPoints());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(advanced));
}
BENCHMARK(BM_ParticleSystemAdvance);

struct PlainParticle {
    KQVector3 position, velocity;
    float age, lifetime, size;
    KQColor colour;
};

void BM_PlainParticleLoop(benchmark::State& state) {
    std::vector<PlainParticle> particles(kParticles);
    for (std::uint32_t i = 0; i < kParticles; ++i) {
        particles[i] = PlainParticle{KQVector3(0.0f, 0.0f, 0.0f), KQVector3(0.0f, 0.3f, 3.0f), 0.0f,
                                     2.0f + static_cast<float>(i % 50) * 0.01f, 0.2f, KQColor(1, 1, 1, 1)};
    }
    const float dt = 1.0f / 60.0f;
    std::uint64_t advanced = 0;
    for (auto _ : state) {
        for (PlainParticle& p : particles) {
            p.position += p.velocity * dt;
            const float u = p.age / p.lifetime;
            p.size = 0.2f * (1.0f + u);
            p.colour = KQColor(1.0f, 1.0f - 0.7f * u, 1.0f - 0.9f * u, 1.0f - u);
            p.age += dt;
            if (p.age > p.lifetime) p.age = 0.0f;
        }
        advanced += particles.size();
        benchmark::DoNotOptimize(particles.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(advanced));
}
BENCHMARK(BM_PlainParticleLoop);

}  // namespace
