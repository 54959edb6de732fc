// One frame of 64 soldiers' state broadcast: each soldier walks, a quarter of them turn
// their look and switch running on or off, every eighth is due; the last-sent snapshot's change test decides, and each
// soldier that sends builds its update message (ten payloads). Beside it, the floor: the
// same fields as a plain struct, compared with memcmp and copied into a flat byte buffer.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "frame/classes/KQClassUtils.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageMgr.h"
#include "human/state/SimHumanState.h"

namespace {

constexpr std::uint32_t kSoldiers = 64;

struct Soldier {
    SimHumanState current;
    SimHumanState snapshot;
};

// Frame f's movement of soldier i: a walk along x, a look turn on every fourth soldier.
void Move(SimHumanState& s, std::uint32_t i, std::uint32_t frame) {
    s.SetLocation(KQVector3(0.05f * static_cast<float>(frame), static_cast<float>(i), 0.0f));
    s.SetVelocity(KQVector3(1.5f, 0.0f, 0.0f));
    if (i % 4 == frame % 4) {
        s.SetLookHorizAngle(0.1f * static_cast<float>(frame % 60));
        s.SetActionFlag(SimHumanState::kAction_Fast, (frame & 4) != 0);
    }
}

void BM_SoldierChangeTestAndMessages(benchmark::State& state) {
    KQClassUtils::Create()->Initialize();
    KQClockMgr* clock = KQClockMgr::Create();
    clock->Initialize();
    KQGameMessageMgr* mgr = KQGameMessageMgr::Create();
    mgr->Initialize();
    std::vector<Soldier> soldiers(kSoldiers);
    std::uint32_t frame = 0, sent = 0;
    for (auto _ : state) {
        ++frame;
        for (std::uint32_t i = 0; i < kSoldiers; ++i) {
            Soldier& s = soldiers[i];
            Move(s.current, i, frame);
            s.snapshot.SetOnlyIfChanged((i + frame) % 8 == 0 ? 0 : 1);
            if (!s.snapshot.UpdateFrom(&s.current)) continue;
            KQGameMessage* msg = s.snapshot.BuildUpdateMessage(i + 1);
            benchmark::DoNotOptimize(msg->GetPayloadCount());
            msg->Release();
            ++sent;
        }
    }
    state.counters["sent/frame"] = benchmark::Counter(static_cast<double>(sent) / static_cast<double>(frame));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kSoldiers);
    delete mgr;
    delete clock;
}
BENCHMARK(BM_SoldierChangeTestAndMessages);

struct PlainState {
    float location[3];
    float velocity[3];
    float look[2];
    std::uint8_t buttons;
    std::uint16_t flags;
    std::int8_t slot;
    float fov;
    std::uint8_t posture;
};

void BM_PlainStructMemcmpAndCopy(benchmark::State& state) {
    std::vector<PlainState> current(kSoldiers), sent(kSoldiers);
    std::memset(current.data(), 0, sizeof(PlainState) * kSoldiers);
    std::memset(sent.data(), 0, sizeof(PlainState) * kSoldiers);
    std::vector<std::uint8_t> wire(sizeof(PlainState) * kSoldiers);
    std::uint32_t frame = 0;
    for (auto _ : state) {
        ++frame;
        std::size_t at = 0;
        for (std::uint32_t i = 0; i < kSoldiers; ++i) {
            PlainState& s = current[i];
            s.location[0] = 0.05f * static_cast<float>(frame);
            s.location[1] = static_cast<float>(i);
            s.velocity[0] = 1.5f;
            if (i % 4 == frame % 4) {
                s.look[0] = 0.1f * static_cast<float>(frame % 60);
                s.flags = static_cast<std::uint16_t>((frame & 4) != 0 ? 0x10 : 0);
            }
            if ((i + frame) % 8 != 0 && std::memcmp(&s, &sent[i], sizeof s) == 0) continue;
            sent[i] = s;
            std::memcpy(wire.data() + at, &s, sizeof s);
            at += sizeof s;
        }
        benchmark::DoNotOptimize(wire.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kSoldiers);
}
BENCHMARK(BM_PlainStructMemcmpAndCopy);

}  // namespace
