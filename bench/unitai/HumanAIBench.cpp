// The soldier AI's frame: HumanAI::Update of 64 idle AI soldiers standing on the sample
// map's yard, each in its fire team, its messages on the bus. Beside it, the plain
// counterpart: a loop over the same soldiers that reads each body's state, asks the
// navigation mesh the one stance query of the frame and sends the two idle movement
// messages on the same bus (target: at most 3 times its time, and no heap block left by
// a frame).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "BenchClock.h"
#include "BenchHeap.h"
#include "ai/FireTeamAI.h"
#include "frame/classes/KQClassUtils.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessageMgr.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "human/SoldierYard.h"
#include "unitai/HumanAI.h"

namespace {

using namespace soldier_yard;


// A clock on a tick of 16 ms, a bus, the yard with its soldiers AI-controlled, and one frame
// run per iteration; the heap blocks a frame leaves are counted.
template <typename Frame>
void Run(benchmark::State& state, Frame frame) {
    KQClassUtils::Create()->Initialize();
    BenchClock clock(true);
    {
        YardWorld world;
        FireTeamAI team(0, 0, 0);
        std::vector<std::unique_ptr<HumanAI>> ais;
        for (SimHuman* s : world.soldiers) {
            s->SetControlFlags(SimHuman::kControl_AI);
            ais.push_back(std::make_unique<HumanAI>(s->GetGameObjectID()));
            ais.back()->SetFireTeam(&team);
            ais.back()->BindBody(s);
        }
        std::uint32_t blocks = 0;
        for (auto _ : state) {
            clock.Tick();
            const std::uint32_t before = LiveHeapBlocks();
            frame(world, ais);
            clock.Bus()->Update();
            const std::uint32_t after = LiveHeapBlocks();
            if (after > before) blocks = after - before;
        }
        state.counters["heap blocks"] = static_cast<double>(blocks);
        state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kSoldiers);
    }
}

void BM_HumanAIUpdate_64IdleSoldiers(benchmark::State& state) {
    Run(state, [](YardWorld&, std::vector<std::unique_ptr<HumanAI>>& ais) {
        for (auto& ai : ais) ai->Update();
    });
}
BENCHMARK(BM_HumanAIUpdate_64IdleSoldiers);

void SendIdle(std::uint16_t id, std::uint32_t body, int direction) {
    KQSendMessage(id, KQMessageRoute::SendLocal(), [body, direction](KQGameMessage* msg) {
        msg->AddPayloadULong(body);
        msg->AddPayload(direction);
        msg->AddPayload(0.0f);
    });
}

void BM_HumanAIUpdate_64IdleSoldiers_PlainLoop(benchmark::State& state) {
    Run(state, [](YardWorld& world, std::vector<std::unique_ptr<HumanAI>>&) {
        const NavigationMesh& mesh = *world.scene.GetNavigationMesh();
        for (SimHuman* s : world.soldiers) {
            const SimHumanState& body = s->GetCurrentState();
            bool upright = true, crouch = true, prone = true, clear = true;
            mesh.GetAllowedStancesNear(body.GetLocation(), upright, crouch, prone, clear, true);
            benchmark::DoNotOptimize(upright);
            benchmark::DoNotOptimize(body.GetLookHorizAngle());
            SendIdle(kMsgID_AnalogMove, s->GetGameObjectID(), 0);
            SendIdle(kMsgID_AnalogStep, s->GetGameObjectID(), 2);
        }
    });
}
BENCHMARK(BM_HumanAIUpdate_64IdleSoldiers_PlainLoop);

}  // namespace
