// One poll of 100 armed proximity and exit-zone blocks over a force of 64 soldiers (spheres, boxes
// and 12-corner polygons), beside a plain loop making the same containment tests on the same
// points (target: at least 0.5 of the loop's rate; the poll's id lookups are the difference).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/ScriptConsoleWorld.h"
#include "core/math/KQFastMath.h"
#include "data/mission/MissionFile.h"
#include "data/mission/SetupFileData.h"
#include "data/mission/SetupFileZoneEntry.h"
#include "scene/node/KQNode.h"
#include "scene/portal/Actor.h"
#include "script/ScriptLocation.h"
#include "script/VokScriptMgr.h"
#include "sim/IVokObjectMgr.h"
#include "simulation/controller/VokSimController.h"
#include "state/IVokDataMgr.h"
#include "state/records/VokForce.h"
#include "state/rules/VokRulesMgr.h"

namespace {

constexpr int kBlocks = 100;
constexpr std::uint32_t kCompanies = 2, kPlatoons = 2, kTeams = 4, kMembers = 4;  // 64 soldiers

class Soldier : public VokSimController {
public:
    Soldier() : VokSimController(KQString()), mActorObject(0) {
        mActorObject.SetNode(new KQNode());
        SetActor(&mActorObject, nullptr);
    }
    ~Soldier() override { SetActor(nullptr, nullptr); }
    std::uint16_t GetClassID() const override { return 250; }
    void Initialize(KQObject*) override {}
    void Update() override {}
    Actor mActorObject;
};

class Mission : public IVokDataMgr {
public:
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    MissionFile* GetMission() override { return &mMission; }
    MissionFile mMission;
};

// A block's unit (by level) and its location, as the plain loop sees them.
struct Case {
    std::uint32_t triggerType;
    std::uint32_t company, platoon, team;  // 0xFF: the whole level
    ScriptLocation location;
};

void Put(std::string& out, std::int32_t value) { out.append(reinterpret_cast<const char*>(&value), 4); }

struct World : tavrin::test::ScriptConsoleWorld {
    VokObjectMgrStandIn objects;
    Mission mission;
    VokRulesMgr* rules = nullptr;
    std::vector<std::unique_ptr<Soldier>> soldiers;
    std::vector<Case> cases;
    // Each soldier's position by company, platoon, team and member.
    std::vector<KQVector3> positions;

    World() {
        KQFastMath::BuildTables();
        IVokObjectMgr::Set(&objects);
        IVokDataMgr::Set(&mission);
        rules = VokRulesMgr::Create();
        rules->Initialize("Tavrin", -1, 0x01000000, 0x01000000);
        std::uint32_t id = 1;
        for (std::uint32_t c = 0; c < kCompanies; ++c) {
            Company* company = rules->AddCompany(KQString("C"), 0);
            for (std::uint32_t p = 0; p < kPlatoons; ++p) {
                Platoon* platoon = company->AddPlatoon(p, KQString("P"));
                for (std::uint32_t t = 0; t < kTeams; ++t) {
                    FireTeam* team = platoon->AddFireTeam(t, KQString("T"));
                    for (std::uint32_t m = 0; m < kMembers; ++m, ++id) {
                        team->AddMember(m, static_cast<std::int32_t>(id));
                        team->SetMemberActive(m, static_cast<std::int32_t>(id), true);
                        auto soldier = std::make_unique<Soldier>();
                        soldier->SetGameObjectID(id);
                        // Everyone in the square 0-40 x 0-40.
                        const KQVector3 at(static_cast<float>(id % 8) * 5.0f, static_cast<float>(id / 8) * 5.0f, 0.0f);
                        soldier->SetPosition(at);
                        positions.push_back(at);
                        objects.File(id, soldier.get());
                        soldiers.push_back(std::move(soldier));
                    }
                }
            }
        }
        BuildScript();
    }

    // Zone i: a sphere, a box or a 12-corner polygon. Proximity blocks look at places away from
    // the force, exit-zone blocks at places holding all of it, so that no block fires and each
    // walks its whole unit.
    void AddZone(std::int32_t i, bool holdsAll) {
        SetupFileZoneEntry zone;
        zone.mVeskId = zone.mScriptId = 1000 + i;
        const float cx = holdsAll ? 20.0f : 200.0f + static_cast<float>(i), cy = 20.0f;
        const float r = holdsAll ? 40.0f : 10.0f;
        switch (i % 3) {
        case 0:
            zone.mType = ztRadius;
            zone.mCorner0 = KQVector3(cx, cy, 0.0f);
            zone.mCorner1 = KQVector3(cx + r, cy, 0.0f);
            break;
        case 1:
            zone.mType = ztBox;
            zone.mCorner0 = KQVector3(cx - r, cy - r, 0.0f);
            zone.mCorner1 = KQVector3(cx + r, cy + r, 0.0f);
            break;
        default:
            zone.mPolygon = true;
            for (int k = 0; k < 12; ++k) {
                // Half a step round, so that no corner is level with a soldier (a corner on the
                // crossing segment counts for both its edges).
                const float a = (static_cast<float>(k) + 0.5f) * 0.5235988f;
                zone.mPolygonPoints.Add(KQVector3(cx + r * std::cos(a), cy + r * std::sin(a), 0.0f));
            }
            break;
        }
        mission.mMission.GetSetupFileData().AddZone(zone);
        Case c;
        c.location.SetFromZone(mission.mMission.GetSetupFileData(), zone.mScriptId);
        cases.push_back(c);
    }

    void BuildScript() {
        // Proximity: team 5, platoon 16, company 6; exit zone: team member 48, platoon member 49,
        // company member 50, entire team 51, entire platoon 52, entire company 53.
        const std::uint32_t types[] = {5, 16, 6, 48, 49, 50, 51, 52, 53};
        std::string bytes;
        Put(bytes, 0);
        Put(bytes, kBlocks);
        for (std::int32_t i = 0; i < kBlocks; ++i) {
            const std::uint32_t type = types[static_cast<std::uint32_t>(i) % std::size(types)];
            const bool proximity = type == 5 || type == 16 || type == 6;
            AddZone(i, !proximity);
            Case& c = cases.back();
            c.triggerType = type;
            c.company = static_cast<std::uint32_t>(i) % kCompanies;
            c.platoon = type == 6 || type == 50 || type == 53 ? 0xFF : static_cast<std::uint32_t>(i / 2) % kPlatoons;
            c.team = c.platoon == 0xFF || type == 16 || type == 49 || type == 52 ? 0xFF : static_cast<std::uint32_t>(i / 4) % kTeams;
            const std::int32_t unitScriptID = 2000 + i;
            Put(bytes, -1);
            Put(bytes, static_cast<std::int32_t>(type));
            Put(bytes, unitScriptID);
            Put(bytes, 1000 + i);
            if (proximity) Put(bytes, 0);
            Put(bytes, 0);  // no operations
        }
        // Load resets the bindings: bind again after it.
        std::vector<std::pair<std::int32_t, std::uint32_t>> units;
        for (std::int32_t i = 0; i < kBlocks; ++i) {
            const Case& c = cases[static_cast<std::size_t>(i)];
            units.emplace_back(2000 + i, c.company << 24 | c.platoon << 16 | c.team << 8);
        }
        std::istringstream in(bytes);
        scripts->Load(in);
        for (const auto& [scriptID, unit] : units) scripts->BindUnit(scriptID, unit);
        scripts->EnableBlocks(-1);
    }

    // The soldiers a case walks, in the poll's order.
    template <typename Visit>
    void ForMembers(const Case& c, Visit visit) const {
        const std::uint32_t perCompany = kPlatoons * kTeams * kMembers;
        for (std::uint32_t p = 0; p < kPlatoons; ++p) {
            if (c.platoon != 0xFF && p != c.platoon) continue;
            for (std::uint32_t t = 0; t < kTeams; ++t) {
                if (c.team != 0xFF && t != c.team) continue;
                for (std::uint32_t m = 0; m < kMembers; ++m)
                    visit(positions[c.company * perCompany + (p * kTeams + t) * kMembers + m]);
            }
        }
    }
};

World& TheWorld() {
    static World world;
    return world;
}

std::uint64_t ContainmentTests(const World& world) {
    std::uint64_t tests = 0;
    for (const Case& c : world.cases) world.ForMembers(c, [&](const KQVector3&) { ++tests; });
    return tests;
}

void BM_ScriptPollOfProximityAndExitZoneBlocks(benchmark::State& state) {
    World& world = TheWorld();
    for (auto _ : state) {
        world.scripts->PollProximityTriggers();
        world.scripts->PollExitZoneTriggers();
        benchmark::DoNotOptimize(world.scripts->GetPendingBlocks().GetCount());
    }
    if (!world.scripts->GetPendingBlocks().IsEmpty()) state.SkipWithError("a block fired");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * ContainmentTests(world)));
}
BENCHMARK(BM_ScriptPollOfProximityAndExitZoneBlocks);

void BM_PlainContainmentLoopOverTheSamePoints(benchmark::State& state) {
    World& world = TheWorld();
    for (auto _ : state) {
        std::uint32_t inside = 0;
        for (const Case& c : world.cases) world.ForMembers(c, [&](const KQVector3& p) { inside += c.location.Contains(p); });
        benchmark::DoNotOptimize(inside);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * ContainmentTests(world)));
}
BENCHMARK(BM_PlainContainmentLoopOverTheSamePoints);

}  // namespace
