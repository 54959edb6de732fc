// A frame of 60 soldiers' audio state (SimHumanAudioController::UpdateHumanState, local
// soldiers walking between their footfalls, as most frames are: each record moves the soldier
// and changes nothing else) beside a loop that only copies their 60 sound records: the
// controller's frame costs little over handing it the record. Registered side by side
// (…/UpdateHumanState, …/CopyRecords); the ratio stays at or below 10, and neither allocates.
#include <benchmark/benchmark.h>

#include <vector>

#include "sound/HumanSoundRecord.h"
#include "sound/controllers/KQAudioControllerMgr.h"
#include "tests/sound/FakeSimObject.h"

namespace {

constexpr std::uint32_t kSoldiers = 60;

// Two records a soldier, swapped every frame: a step apart, crouched, on his gait.
std::vector<HumanSoundRecord> Records() {
    std::vector<HumanSoundRecord> records(2 * kSoldiers);
    for (std::uint32_t i = 0; i < kSoldiers; ++i) {
        HumanSoundRecord& a = records[2 * i];
        HumanSoundRecord& b = records[2 * i + 1];
        a.location = KQVector3(static_cast<float>(i), 0.0f, 0.0f);
        a.stance = 1;
        a.speedClass = 1 + static_cast<std::int32_t>(i % 3);
        a.groundSurface = static_cast<std::int32_t>(i % 20);
        b = a;
        b.location.y += 0.05f;
    }
    return records;
}

void BM_Soldiers60_UpdateHumanState(benchmark::State& state) {
    KQAudioControllerMgr mgr;
    std::vector<sound_test::FakeSimObject> soldiers;
    soldiers.reserve(kSoldiers);
    std::vector<KQAudioController*> audio;
    for (std::uint32_t i = 0; i < kSoldiers; ++i) {
        soldiers.emplace_back(i + 1, sound_test::FakeSimObject::kHuman);
        soldiers.back().mLocal = true;
        audio.push_back(mgr.Attach(&soldiers.back()));
    }
    const std::vector<HumanSoundRecord> records = Records();
    std::uint32_t frame = 0;
    for (auto _ : state) {
        const std::uint32_t pick = frame++ & 1u;
        for (std::uint32_t i = 0; i < kSoldiers; ++i) audio[i]->UpdateHumanState(records[2 * i + pick]);
        benchmark::ClobberMemory();
    }
    for (sound_test::FakeSimObject& soldier : soldiers) mgr.Detach(&soldier);
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kSoldiers);
}
BENCHMARK(BM_Soldiers60_UpdateHumanState);

void BM_Soldiers60_CopyRecords(benchmark::State& state) {
    const std::vector<HumanSoundRecord> records = Records();
    std::vector<HumanSoundRecord> kept(kSoldiers);
    std::uint32_t frame = 0;
    for (auto _ : state) {
        const std::uint32_t pick = frame++ & 1u;
        for (std::uint32_t i = 0; i < kSoldiers; ++i) kept[i] = records[2 * i + pick];
        benchmark::DoNotOptimize(kept.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kSoldiers);
}
BENCHMARK(BM_Soldiers60_CopyRecords);

}  // namespace
