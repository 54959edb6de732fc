// The shots' near-miss test (VokSoundMgr::NearMissDistance and its classification) over 1000
// shots past a listener, beside a plain closest-point loop over the same segments: the test's
// early outs and its classification cost little over the geometry. Registered side by side
// (…/NearMiss, …/ClosestPoint); the ratio stays at or below 2.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/math/KQFastMath.h"
#include "core/math/KQRandom.h"
#include "sound/VokSoundMgr.h"

namespace {

struct Shot {
    KQVector3 weapon;
    KQVector3 fire;
};

constexpr std::size_t kShots = 1000;
const KQVector3 kListener(0.0f, 0.0f, 1.7f);

// Shots from 20-80 m around the listener, aimed near him: most pass within a few metres.
const std::vector<Shot>& Shots() {
    static const std::vector<Shot> shots = [] {
        // The lengths below and the test's own go through the square-root tables.
        KQFastMath::BuildTables();
        KQRandom random;
        random.Seed(1234);
        std::vector<Shot> made(kShots);
        for (Shot& shot : made) {
            const float angle = random.Angle();
            const float range = random.FloatRange(20.0f, 80.0f);
            shot.weapon = KQVector3(range * std::cos(angle), range * std::sin(angle), 1.5f);
            const KQVector3 aim(random.FloatRange(-4.0f, 4.0f), random.FloatRange(-4.0f, 4.0f), 1.0f);
            KQVector3 fire = aim - shot.weapon;
            shot.fire = fire * (1.0f / fire.Length());
        }
        return made;
    }();
    return shots;
}

void BM_Shots1000_NearMiss(benchmark::State& state) {
    const std::vector<Shot>& shots = Shots();
    for (auto _ : state) {
        int heard = 0;
        for (const Shot& shot : shots) {
            KQVector3 closest;
            const float d = VokSoundMgr::NearMissDistance(shot.weapon, shot.fire, kListener, true, closest);
            heard += VokSoundMgr::ClassifyNearMiss(d) != VokSoundMgr::kNearMiss_None ? 1 : 0;
        }
        benchmark::DoNotOptimize(heard);
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(kShots));
}
BENCHMARK(BM_Shots1000_NearMiss);

void BM_Shots1000_ClosestPoint(benchmark::State& state) {
    const std::vector<Shot>& shots = Shots();
    for (auto _ : state) {
        float sum = 0.0f;
        for (const Shot& shot : shots) {
            const KQVector3 to = kListener - shot.weapon;
            const float along = to.x * shot.fire.x + to.y * shot.fire.y + to.z * shot.fire.z;
            const KQVector3 closest = shot.weapon + shot.fire * along;
            sum += (kListener - closest).LengthSquared();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(kShots));
}
BENCHMARK(BM_Shots1000_ClosestPoint);

}  // namespace
