// Messages sent and dispatched per second through the message bus with 1, 8 and 64
// processors on one id, each adding the message's int payload to a sum, against the
// same work dispatched through a plain vector of std::function.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "frame/classes/KQClassUtils.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageMgr.h"
#include "frame/messages/KQMessageIDs.h"

namespace {

constexpr std::uint16_t kBenchID = kMsgID_Quit;

struct Summer {
    std::int64_t mSum = 0;
    void Handle(KQGameMessage* msg) { mSum += msg->GetPayloadInt(0); }
};

// The bus with `count` processors registered on kBenchID for the life of the object.
class Bus {
public:
    explicit Bus(std::size_t count) : mSummers(count) {
        KQClassUtils::Create()->Initialize();
        mClock = KQClockMgr::Create();
        mMgr = KQGameMessageMgr::Create();
        mMgr->Initialize();
        for (Summer& s : mSummers) KQGameMessageHandler<Summer>::Register(&s, kBenchID, &Summer::Handle, 0);
    }
    ~Bus() {
        for (Summer& s : mSummers) mMgr->UnregisterProcessor(kBenchID, &s);
        delete mMgr;
        delete mClock;
    }
    KQGameMessageMgr* Mgr() const { return mMgr; }
    std::int64_t Sum() const { return mSummers.empty() ? 0 : mSummers.front().mSum; }

private:
    std::vector<Summer> mSummers;
    KQClockMgr* mClock = nullptr;
    KQGameMessageMgr* mMgr = nullptr;
};

// Create, one payload, send (dispatched at once), release: the common sender's pattern.
void BM_BusSend(benchmark::State& state) {
    Bus bus(static_cast<std::size_t>(state.range(0)));
    int value = 0;
    for (auto _ : state) {
        KQGameMessage* msg = KQGameMessage::Create(kBenchID);
        msg->AddPayload(++value);
        IKQGameMessageMgr::Send(msg);
        msg->Release();
    }
    benchmark::DoNotOptimize(bus.Sum());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BusSend)->Arg(1)->Arg(8)->Arg(64);

// The same messages posted and delivered by the manager's update, 64 per frame.
void BM_BusPostUpdate(benchmark::State& state) {
    Bus bus(static_cast<std::size_t>(state.range(0)));
    int value = 0;
    for (auto _ : state) {
        for (int i = 0; i < 64; ++i) {
            KQGameMessage* msg = KQGameMessage::Create(kBenchID);
            msg->AddPayload(++value);
            IKQGameMessageMgr::Post(msg);
            msg->Release();
        }
        bus.Mgr()->Update();
    }
    benchmark::DoNotOptimize(bus.Sum());
    state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_BusPostUpdate)->Arg(1)->Arg(8)->Arg(64);

// The baseline: the same sums through a vector of std::function taking the value.
void BM_FunctionVector(benchmark::State& state) {
    const std::size_t count = static_cast<std::size_t>(state.range(0));
    std::vector<std::int64_t> sums(count, 0);
    std::vector<std::function<void(int)>> handlers;
    handlers.reserve(count);
    for (std::size_t i = 0; i < count; ++i) handlers.emplace_back([&sums, i](int v) { sums[i] += v; });
    int value = 0;
    for (auto _ : state) {
        ++value;
        for (const auto& handler : handlers) handler(value);
    }
    benchmark::DoNotOptimize(sums.front());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FunctionVector)->Arg(1)->Arg(8)->Arg(64);

}  // namespace
