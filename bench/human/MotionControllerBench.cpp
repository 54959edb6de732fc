// One frame of 64 soldiers' motion controllers, both halves (the update before movement and
// the one after it): the soldiers stand, walk, run and sidestep in turn, so the locomotion
// choice runs its tables on some frames and keeps its sets on the others. Beside it, the
// floor: the same soldiers' motion picked from a flat table by the movement bits and one
// play record written per soldier.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "human/motion/FakeMotionOwner.h"
#include "human/motion/HumanMotion.h"
#include "human/motion/RecordingMotionManager.h"

namespace {

constexpr std::uint32_t kSoldiers = 64;

std::uint16_t Movement(std::uint32_t soldier, std::uint32_t frame) {
    static constexpr std::uint16_t kMoves[] = {
        0, SimHumanState::kAction_Forward, SimHumanState::kAction_Forward | SimHumanState::kAction_Fast,
        SimHumanState::kAction_Forward | SimHumanState::kAction_Left, SimHumanState::kAction_Backward};
    // Each soldier changes its movement every 16 frames.
    return kMoves[(soldier + frame / 16) % std::size(kMoves)];
}

struct Soldier {
    FakeMotionOwner owner;
    RecordingMotionManager manager;
    std::unique_ptr<HumanMotion> motion;
};

void BM_MotionControllerUpdates(benchmark::State& state) {
    std::vector<std::unique_ptr<Soldier>> soldiers;
    for (std::uint32_t i = 0; i < kSoldiers; ++i) {
        auto s = std::make_unique<Soldier>();
        s->owner.GiveRifle();
        s->owner.alertLevel = 1 + static_cast<std::int32_t>(i % 3);
        s->manager.plays.reserve(64);
        s->motion = std::make_unique<HumanMotion>(s->owner, s->manager);
        soldiers.push_back(std::move(s));
    }
    std::uint32_t frame = 0;
    for (auto _ : state) {
        for (std::uint32_t i = 0; i < kSoldiers; ++i) {
            Soldier& s = *soldiers[i];
            s.owner.previous.SetActionFlags(s.owner.state.GetActionFlags());
            s.owner.state.SetActionFlags(Movement(i, frame));
            s.owner.now += 1.0f / 60.0f;
            s.manager.plays.clear();
            s.motion->Update();
            s.motion->UpdateAfterMovement();
        }
        ++frame;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kSoldiers);
}
BENCHMARK(BM_MotionControllerUpdates);

// The floor: a motion id from a table indexed by the four direction bits and the fast bit.
void BM_FlatMotionTable(benchmark::State& state) {
    std::array<std::uint16_t, 32> table{};
    for (std::uint16_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::uint16_t>(54 + i);
    std::vector<RecordingMotionManager::Play> plays(kSoldiers);
    std::vector<std::uint16_t> last(kSoldiers, 0);
    std::uint32_t frame = 0;
    for (auto _ : state) {
        for (std::uint32_t i = 0; i < kSoldiers; ++i) {
            const std::uint16_t move = Movement(i, frame);
            if (move == last[i]) continue;
            last[i] = move;
            plays[i].motion1 = table[move & 31u];
            plays[i].loop = true;
        }
        benchmark::DoNotOptimize(plays.data());
        ++frame;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kSoldiers);
}
BENCHMARK(BM_FlatMotionTable);

}  // namespace
