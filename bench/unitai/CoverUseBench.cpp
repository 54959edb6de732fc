// The soldiers' cover use: the frame's cover step (HumanAI::UpdateCover) of 64 soldiers on the
// sample map's yard, each behind his own pillar from a threat far to the east, hiding and
// peeking in turn. Beside it, the cover points' own work for the same soldiers: the place
// behind each pillar and whether it shields, one call each (target: at most 3 times its time).
#include <benchmark/benchmark.h>

#include "BenchClock.h"

#include <memory>
#include <sstream>
#include <vector>

#include "ai/FireTeamAI.h"
#include "frame/classes/KQClassUtils.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessageMgr.h"
#include "frame/messages/VokStreamReader.h"
#include "human/SoldierYard.h"
#include "unitai/HumanAI.h"
#include "world/cover/CoverPoint.h"
#include "world/cover/CoverPointMgr.h"

namespace {

using namespace soldier_yard;


constexpr float kPillarRadius = 0.2f;
const KQVector3 kThreat(60.0f, 2.7f, 1.5f);

// A pillar half a metre east of each soldier, filed in the cache's form into the 10 m cells
// of a 2 x 2 grid over the yard and read into the scene's cover points.
bool LoadPillars(CoverPointMgr& covers, const std::vector<SimHuman*>& soldiers) {
    const KQVector3 min(kX0, kY0, -10.0f), max(kX0 + 19.9f, kY0 + 19.9f, 10.0f);
    std::vector<CoverPoint> cells[4];
    for (const SimHuman* s : soldiers) {
        const KQVector3 at = s->GetWorldPosition() + KQVector3(kPillarRadius + CoverPointMgr::kHumanRadius, 0.0f, 0.0f);
        const int cx = static_cast<int>((at.x - min.x) / CoverPointMgr::kCellSize);
        const int cy = static_cast<int>((at.y - min.y) / CoverPointMgr::kCellSize);
        cells[cx + 2 * cy].emplace_back(at, kPillarRadius, KQVector2(0, 0), KQVector2(0, 0), true);
    }
    std::ostringstream out;
    VokPut(out, static_cast<std::uint32_t>(4));
    for (const auto& cell : cells) {
        VokPut(out, static_cast<std::uint16_t>(cell.size()));
        for (const CoverPoint& point : cell) point.Write(out);
    }
    for (float f : {min.x, min.y, min.z, max.x, max.y, max.z}) VokPut(out, f);
    VokPut(out, static_cast<std::uint32_t>(2));
    std::istringstream in(out.str());
    return covers.Read(in);
}

// The clock on a 16 ms tick, a bus, the yard with its soldiers each in cover behind his
// pillar, and one frame run per iteration.
template <typename Frame>
void Run(benchmark::State& state, Frame frame) {
    KQClassUtils::Create()->Initialize();
    BenchClock clock(true);
    {
        YardWorld world;
        CoverPointMgr& covers = *world.scene.GetCoverPointMgr();
        if (!LoadPillars(covers, world.soldiers)) {
            state.SkipWithError("the pillars do not load");
        } else {
            FireTeamAI team(0, 0, 0);
            team.SetAlertState(3, true);
            std::vector<std::unique_ptr<HumanAI>> ais;
            std::vector<CoverPoint*> pillars;
            for (SimHuman* s : world.soldiers) {
                s->SetControlFlags(SimHuman::kControl_AI);
                ais.push_back(std::make_unique<HumanAI>(s->GetGameObjectID()));
                HumanAI& ai = *ais.back();
                ai.SetFireTeam(&team);
                ai.BindBody(s);
                CoverPoint* pillar = nullptr;
                const KQVector3 at = s->GetWorldPosition() + KQVector3(kPillarRadius + CoverPointMgr::kHumanRadius, 0.0f, 0.0f);
                covers.FindCoverPointAt(at, &pillar);
                KQVector3 behind;
                if (pillar && covers.GetCoverPosition(pillar, kThreat, behind)) {
                    ai.SetCoverPoint(pillar, behind);
                    ai.StartUsingCover();
                }
                pillars.push_back(pillar);
            }
            std::size_t inCover = 0;
            for (auto _ : state) {
                clock.Tick();
                inCover = frame(covers, ais, pillars);
                clock.Bus()->Update();
            }
            state.counters["in cover"] = static_cast<double>(inCover);
            state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kSoldiers);
        }
    }
}

void BM_CoverUse_UpdateCover_64Soldiers(benchmark::State& state) {
    Run(state, [](CoverPointMgr&, std::vector<std::unique_ptr<HumanAI>>& ais, const std::vector<CoverPoint*>&) {
        std::size_t inCover = 0;
        for (auto& ai : ais) {
            ai->UpdateCover();
            inCover += ai->IsUsingCover();
        }
        return inCover;
    });
}
BENCHMARK(BM_CoverUse_UpdateCover_64Soldiers);

void BM_CoverUse_PositionAndShieldCalls_64Soldiers(benchmark::State& state) {
    Run(state, [](CoverPointMgr& covers, std::vector<std::unique_ptr<HumanAI>>&, const std::vector<CoverPoint*>& pillars) {
        std::size_t inCover = 0;
        for (const CoverPoint* pillar : pillars) {
            KQVector3 behind;
            if (pillar && covers.GetCoverPosition(pillar, kThreat, behind)) inCover += pillar->ProvidesCoverFrom(kThreat, behind);
            benchmark::DoNotOptimize(behind);
        }
        return inCover;
    });
}
BENCHMARK(BM_CoverUse_PositionAndShieldCalls_64Soldiers);

}  // namespace
