// The interpreter over one block of 9,999 operations (pushes, queries and responses with trivial
// entries), beside a plain switch loop over the same operation array on a reserved std::vector
// stack (target: at least 0.3 of the loop's rate); and the script timer heap with 1,000 timers
// pushed and popped, beside std::priority_queue (target: at least 0.5 of its rate).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <queue>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/ScriptConsoleWorld.h"
#include "core/memory/KQXMemTracker.h"
#include "script/VokScriptMgr.h"

namespace {

// Times one operation list twice, once loaded from bytes into a script manager and once walked by
// a local loop, and does the same with one list of timer expiries. Operations() feeds both script
// runs and Expiries() both timer runs, so each pair works on identical input. The loaded block
// reaches the three callbacks through its query and response operands, and World installs them
// before it loads the block. All four benchmarks report items processed, so the pairs are compared
// by rate.
constexpr std::int32_t kOps = kMaxScriptBlockOps - 1;
constexpr std::int32_t kQuerySum = 100;
constexpr std::int32_t kResponseTake = 260;
constexpr std::int32_t kResponseKeep = 262;
constexpr std::uint32_t kBlack = 40;
std::uint32_t gSink = 0;

// The operand pushed last comes off first: b is the 4, the next pop gives the 3. The returned 7 is
// what TakeResponse takes off again.
std::uint32_t SumQuery(VokScriptMgr& s) {
    const std::int32_t b = s.PopInt();
    return static_cast<std::uint32_t>(s.PopInt() + b);
}
bool TakeResponse(VokScriptMgr& s) {
    // The sum is unsigned, so wrapping is well defined: a block adds 2,499 times 7, or 17,493, and
    // passes 32 bits after some 245,500 blocks.
    gSink += static_cast<std::uint32_t>(s.PopInt());
    return true;
}
bool KeepResponse(VokScriptMgr& s) {
    // The benchmark fires this one block repeatedly without reloading it, so each run ends by
    // asking for the block to stay armed.
    s.SetKeepArmed(true);
    return true;
}

// push, push, sum, take; then keep-armed last.
std::vector<VokScriptMgr::Op> Operations() {
    std::vector<VokScriptMgr::Op> ops;
    // Stops at 9,996 operations, which is 2,499 groups; two no-ops then make 9,998 and the
    // keep-armed response 9,999. Each group pops all it pushed, so the stack does not grow along
    // the block.
    while (static_cast<std::int32_t>(ops.size()) + 4 < kOps) {
        ops.push_back({VokScriptMgr::kOp_PushInt, 3});
        ops.push_back({VokScriptMgr::kOp_PushInt, 4});
        ops.push_back({VokScriptMgr::kOp_Query, kQuerySum});
        ops.push_back({VokScriptMgr::kOp_Response, kResponseTake});
    }
    while (static_cast<std::int32_t>(ops.size()) + 1 < kOps) ops.push_back({VokScriptMgr::kOp_Nop, 0});
    ops.push_back({VokScriptMgr::kOp_Response, kResponseKeep});
    return ops;
}

struct World : tavrin::test::ScriptConsoleWorld {
    World() {
        VokScriptMgr::InstallQuery(kQuerySum, SumQuery);
        VokScriptMgr::InstallResponse(kResponseTake, TakeResponse);
        VokScriptMgr::InstallResponse(kResponseKeep, KeepResponse);
        std::string bytes;
        // Appends the value's four bytes in the machine's own order.
        const auto put = [&](std::int32_t v) { bytes.append(reinterpret_cast<const char*>(&v), 4); };
        put(0);
        put(1);
        put(-1);
        put(static_cast<std::int32_t>(kBlack));
        const std::vector<VokScriptMgr::Op> ops = Operations();
        // The count must go before the operations and match them, each being an opcode followed by
        // its operand.
        put(static_cast<std::int32_t>(ops.size()));
        for (const VokScriptMgr::Op& op : ops) put(op.opcode), put(op.operand);
        std::istringstream in(bytes);
        scripts->Load(in);
        scripts->EnableBlocks(-1);
    }
};

std::uint32_t LiveBlocks() {
    std::uint32_t live = 0;
    for (std::int32_t type = 0; type < 27; ++type) live += KQXMemTracker::Instance()->GetNumAllocations(type);
    return live;
}

void BM_ScriptBlockThroughTheInterpreter(benchmark::State& state) {
    // The library may call this function several times while it settles on an iteration count; a
    // static world is built and loaded only once.
    static World world;
    world.scripts->FireBlack();
    world.scripts->ExecutePendingBlocks();  // the stack's storage grows once
    // Taken after the first run, so that its one-time growth stays out of the reported difference.
    const std::uint32_t before = LiveBlocks();
    for (auto _ : state) {
        world.scripts->FireBlack();
        world.scripts->ExecutePendingBlocks();
    }
    state.counters["live_blocks_added"] = static_cast<double>(LiveBlocks() - before);
    state.SetItemsProcessed(state.iterations() * kOps);
    benchmark::DoNotOptimize(gSink);
}
BENCHMARK(BM_ScriptBlockThroughTheInterpreter);

void BM_SwitchLoopOverTheSameOperations(benchmark::State& state) {
    const std::vector<VokScriptMgr::Op> ops = Operations();
    std::vector<std::uint32_t> stack;
    // No more than two values are ever on the stack, so it never reallocates inside the timed
    // loop.
    stack.reserve(64);
    std::uint32_t sink = 0;
    bool keep = false;
    for (auto _ : state) {
        for (const VokScriptMgr::Op& op : ops) {
            switch (op.opcode) {
            case VokScriptMgr::kOp_Nop:
                break;
            case VokScriptMgr::kOp_PushInt:
                stack.push_back(static_cast<std::uint32_t>(op.operand));
                break;
            case VokScriptMgr::kOp_Query: {
                const std::uint32_t b = stack.back();
                stack.pop_back();
                const std::uint32_t a = stack.back();
                stack.pop_back();
                stack.push_back(a + b);
                break;
            }
            // Responses are told apart by operand: the keep-armed one pops nothing, the other
            // takes the sum. The list holds a single query, so that case needs no such test.
            case VokScriptMgr::kOp_Response:
                if (op.operand == kResponseKeep) {
                    keep = true;
                } else {
                    sink += stack.back();
                    stack.pop_back();
                }
                break;
            default:
                break;
            }
        }
        benchmark::DoNotOptimize(keep);
    }
    state.SetItemsProcessed(state.iterations() * kOps);
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_SwitchLoopOverTheSameOperations);

constexpr int kTimers = 1000;

std::vector<float> Expiries() {
    // A fixed seed gives both timer benchmarks the same order. Values run from 0.00 to 999.99, so
    // a draw of 12345 becomes 123.45; duplicates may occur.
    std::mt19937 random(7);
    std::vector<float> expiries(kTimers);
    for (float& e : expiries) e = static_cast<float>(random() % 100000) / 100.0f;
    return expiries;
}

void BM_ScriptTimerHeap(benchmark::State& state) {
    static World world;
    const std::vector<float> expiries = Expiries();
    for (auto _ : state) {
        for (int i = 0; i < kTimers; ++i) {
            VokScriptMgr::Timer timer;
            timer.id = i;
            timer.expiry = expiries[static_cast<std::size_t>(i)];
            world.scripts->PushTimer(timer);
        }
        float last = 0.0f;
        // Timers start at index 1, so a size of 1 means that none are left. Draining fully lets
        // the next iteration start from an empty heap.
        while (world.scripts->GetTimers().Size() > 1) {
            last = world.scripts->GetTimers()[1].expiry;
            world.scripts->PopTimer();
        }
        benchmark::DoNotOptimize(last);
    }
    state.SetItemsProcessed(state.iterations() * kTimers);
}
BENCHMARK(BM_ScriptTimerHeap);

void BM_StdPriorityQueue(benchmark::State& state) {
    const std::vector<float> expiries = Expiries();
    struct Timer {
        std::int32_t id;
        float duration;
        float expiry;
        bool operator>(const Timer& other) const { return expiry > other.expiry; }
    };
    std::vector<Timer> storage;
    storage.reserve(kTimers);
    // std::greater puts the smallest expiry on top. Moving the storage in keeps its reserved
    // capacity, so 1,000 pushes do not reallocate.
    std::priority_queue<Timer, std::vector<Timer>, std::greater<Timer>> queue(std::greater<Timer>(), std::move(storage));
    for (auto _ : state) {
        for (int i = 0; i < kTimers; ++i) queue.push({i, 0.0f, expiries[static_cast<std::size_t>(i)]});
        float last = 0.0f;
        while (!queue.empty()) {
            last = queue.top().expiry;
            queue.pop();
        }
        benchmark::DoNotOptimize(last);
    }
    state.SetItemsProcessed(state.iterations() * kTimers);
}
BENCHMARK(BM_StdPriorityQueue);

}  // namespace
