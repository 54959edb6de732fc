// One group-AI frame: 4 platoons of 4 fire teams of 4 soldiers (64 in an 8 x 8 block on the
// yard, as the soldiers' benchmarks stand them) with their formations of every type, rules of
// engagement, alert states and two known enemies a team, stepped through the platoons' update
// (the soldiers' own AI counts its frames only). Beside it a plain loop that computes the same
// formation slots and the same distances (each member to its slot, each enemy to its leader)
// over the same positions. The frame's heap blocks are counted (none is the aim).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "BenchHeap.h"
#include "ai/AITestSupport.h"
#include "ai/FireTeamAI.h"
#include "ai/PlatoonAI.h"
#include "ai/TeamBehaviorFakes.h"
#include "scene/node/KQNode.h"
#include "scene/portal/Actor.h"
#include "sim/IVokObjectMgr.h"
#include "simulation/controller/VokSimController.h"

namespace {

constexpr std::uint32_t kPlatoons = 4;
constexpr std::uint32_t kTeams = 4;
constexpr std::uint32_t kMembers = 4;
constexpr std::uint32_t kSoldiers = kPlatoons * kTeams * kMembers;
constexpr std::uint32_t kEnemies = 16;
constexpr std::uint32_t kFirstID = 100;
constexpr std::uint32_t kFirstEnemyID = 500;
constexpr float kX0 = 8.4f, kY0 = -3.8f;

// A soldier standing where he is put, facing his way.
class YardSoldier : public VokSimController {
public:
    YardSoldier(const KQVector3& at, const KQVector3& facing, std::int32_t side)
        : VokSimController(KQString("")), mFacing(facing), mActorObject(0) {
        mActorObject.SetNode(new KQNode());
        SetActor(&mActorObject, nullptr);
        SetPosition(at);
        SetTeam(side);
    }
    ~YardSoldier() override { SetActor(nullptr, nullptr); }
    bool IsSimHuman() const override { return true; }
    KQVector3 GetFacingDirection() const override { return mFacing; }
    KQVector3 mFacing;
    Actor mActorObject;
};

// The yard's soldiers, their enemies beyond the yard, and the platoons over them.
struct Yard {
    VokObjectMgrStandIn objects;
    IVokObjectMgr* previousObjects = IVokObjectMgr::Set(&objects);
    ai_test::FakeBehaviorTable behaviors;
    std::vector<std::unique_ptr<YardSoldier>> soldiers;
    std::vector<std::unique_ptr<PlatoonAI>> platoons;

    Yard() {
        for (std::uint32_t i = 0; i < kSoldiers; ++i) {
            const float heading = 0.1f * static_cast<float>(i);
            const KQVector3 at(kX0 + 1.2f * static_cast<float>(i % 8), kY0 + 1.5f * static_cast<float>(i / 8), 0.0f);
            soldiers.push_back(std::make_unique<YardSoldier>(at, KQVector3(std::cos(heading), std::sin(heading), 0.0f), 1));
            objects.File(kFirstID + i, soldiers.back().get());
        }
        for (std::uint32_t i = 0; i < kEnemies; ++i) {
            const KQVector3 at(kX0 + 6.0f * static_cast<float>(i % 4), kY0 + 15.0f + 8.0f * static_cast<float>(i / 4), 0.0f);
            soldiers.push_back(std::make_unique<YardSoldier>(at, KQVector3(0.0f, -1.0f, 0.0f), 2));
            objects.File(kFirstEnemyID + i, soldiers.back().get());
        }
        for (std::uint32_t p = 0; p < kPlatoons; ++p) {
            platoons.push_back(std::make_unique<PlatoonAI>(1, static_cast<std::int32_t>(p)));
            for (std::uint32_t t = 0; t < kTeams; ++t) {
                FireTeamAI* team = platoons.back()->CreateFireTeamAI(p, t, "team");
                const std::uint32_t n = p * kTeams + t;
                for (std::uint32_t m = 0; m < kMembers; ++m) {
                    auto* member = new ai_test::CountingAI(kFirstID + n * kMembers + m);
                    member->BindBody(soldiers[n * kMembers + m].get());
                    team->AddHumanAI(t, member);
                }
                team->SetFormationLeader(team->GetHumanAI(0));
                team->AssignFormationIndices();
                team->SetFormation(static_cast<std::int32_t>(n % 4));
                team->SetCombatROE(n % 2 ? kCombatROEVale : kCombatROEAssault);
                if (n % 3 == 0) team->SetMovementROE(kMovementROEHold);
                team->SetAlertState(n % 2 ? 1 : 3, true);
                team->AddEnemy(static_cast<std::int32_t>(kFirstEnemyID + n % kEnemies), true);
                team->AddEnemy(static_cast<std::int32_t>(kFirstEnemyID + (n + 5) % kEnemies), n % 2 == 0);
            }
        }
        // The first frame starts what the teams will do (their engagements and holds).
        Frame();
    }
    ~Yard() {
        platoons.clear();
        IVokObjectMgr::Set(previousObjects);
    }
    void Frame() {
        for (const auto& platoon : platoons) platoon->Update();
    }
};

void BM_FireTeamFrame_AI(benchmark::State& state) {
    Yard yard;
    const std::uint32_t before = LiveHeapBlocks();
    for (auto _ : state) {
        yard.Frame();
        benchmark::ClobberMemory();
    }
    state.counters["heap_blocks"] = static_cast<double>(LiveHeapBlocks() - before);
    state.SetItemsProcessed(state.iterations() * kSoldiers);
}
BENCHMARK(BM_FireTeamFrame_AI);

// The same slots (formation 2's offsets for every team) and distances over the same positions.
void BM_FormationSlotsPlainLoop_AI(benchmark::State& state) {
    Yard yard;
    static constexpr float kSlots[5][2] = {
        {-2.1213f, 2.1213f}, {-1.06065f, -1.06065f}, {-4.2426f, 4.2426f}, {-3.18195f, -3.18195f}, {-6.3639f, 6.3639f}};
    std::vector<KQVector3> positions, facings, enemies;
    for (const auto& soldier : yard.soldiers) {
        positions.push_back(soldier->GetWorldPosition());
        facings.push_back(soldier->GetFacingDirection());
    }
    for (std::uint32_t n = 0; n < kPlatoons * kTeams; ++n) {
        enemies.push_back(positions[kSoldiers + n % kEnemies]);
        enemies.push_back(positions[kSoldiers + (n + 5) % kEnemies]);
    }
    for (auto _ : state) {
        float sum = 0.0f;
        for (std::uint32_t n = 0; n < kPlatoons * kTeams; ++n) {
            const KQVector3& leader = positions[n * kMembers];
            const KQVector3& facing = facings[n * kMembers];
            const float heading = std::atan2(facing.y, facing.x);
            const float c = std::cos(heading), s = std::sin(heading);
            KQVector3 slots[6] = {leader};
            for (int k = 0; k < 5; ++k)
                slots[k + 1] = slots[k == 2 || k == 3 ? k - 1 : k == 4 ? 3 : 0] +
                               KQVector3(c * kSlots[k][0] - s * kSlots[k][1], s * kSlots[k][0] + c * kSlots[k][1], 0.0f);
            for (std::uint32_t m = 1; m < kMembers; ++m) sum += (positions[n * kMembers + m] - slots[m]).LengthSquared();
            for (int e = 0; e < 2; ++e) {
                const KQVector3 d = enemies[n * 2 + e] - leader;
                sum += d.x * d.x + d.y * d.y;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSoldiers);
}
BENCHMARK(BM_FormationSlotsPlainLoop_AI);

}  // namespace
