// One 8-pellet shot through the host's handlers over the sample map's yard: the gunshot's
// pellets cast into the yard, each hit checked by the host and passed on as world damage,
// the near-miss walk over the listed objects and the fired-weapon message; beside the same
// eight ray casts made directly through the scene (the handlers' and messages' overhead).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "core/math/KQFastMath.h"
#include "core/math/KQLine3.h"
#include "core/math/KQRandom.h"
#include "core/object/KQPrimitives.h"
#include "data/equipment/GunFile.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "sim/objects/IInventoryItem.h"
#include "state/IVokDataMgr.h"
#include "simulation/SimulationBenchWorld.h"
#include "world/HeightScene.h"

namespace {

using namespace simulation_bench;

constexpr std::uint16_t kClassID_BenchSoldier = 26;
constexpr int kPellets = 8;

class BenchGun : public KQObject, public IInventoryItem {
public:
    std::uint16_t GetClassID() const override { return 34; }
    std::uint16_t GetTypeID() const override { return 34; }
    bool IsFirearm() const override { return true; }
    std::uint16_t GetDataIndex() const override { return 0; }
    void SetCount(std::uint32_t) override {}
    std::uint32_t GetCount() const override { return 1; }
    KQString GetCountText() const override { return KQString(); }
    KQString GetNameToken() const override { return KQString(); }
    KQString GetItemFileName() const override { return KQString(); }
    KQString GetModelFileName() const override { return KQString(); }
};

// A soldier-less shooter (a mounted gun's kind of object) standing over the yard.
class BenchShooter : public VokSimController {
public:
    std::uint16_t GetClassID() const override { return kClassID_BenchSoldier; }
    void Initialize(KQObject*) override {}
    void Update() override {}
    KQObject* GetItem(std::int32_t) const override { return const_cast<BenchGun*>(&mGun); }
    bool FireWeapon(std::int32_t) override { return true; }
    void HandleFiredWeapon(std::int32_t, const KQVector3&) override {}
    KQVector3 GetMuzzlePosition(std::int32_t) const override { return GetWorldPosition(); }
    BenchGun mGun;
};

// The data manager's one gun: eight pellets in a 0.05 cone.
class ShotgunData : public IVokDataMgr {
public:
    ShotgunData() : mPrevious(IVokDataMgr::Set(this)) {
        std::istringstream xml("<GunFile><MagazineCapacity>8</MagazineCapacity><MaxRange>300</MaxRange>"
                               "<ProjectileCount>8</ProjectileCount><ProjectileSpread>0.05</ProjectileSpread>"
                               "<Selective><SelectiveOption RateOfFire=\"60\"/></Selective></GunFile>");
        mGun.LoadFromStream(xml);
    }
    ~ShotgunData() override { IVokDataMgr::Set(mPrevious); }
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    GunFile* GetGun(std::uint16_t index) override { return index == 0 ? &mGun : nullptr; }
    GunFile mGun;

private:
    IVokDataMgr* mPrevious;
};

// The muzzle above the yard's corner, aimed down into it.
const KQVector3 kMuzzle(9.4f, -2.8f, 8.0f);
// Normalised where it is used: the fast square root's tables are built first.
const KQVector3 kAimRaw(4.0f, 5.0f, -6.0f);

void BM_Shot_EightPellets_HostHandlers(benchmark::State& state) {
    KQFastMath::BuildTables();
    World world;
    ShotgunData data;
    for (std::uint8_t c = 0; c < kSystemChannelCount; ++c) world.Rules().SetMaster(c, true);
    world_bench::BuildYardScene(*world.Scene(), TAVRIN_SOURCE_DIR);
    KQClassUtils::Get()->RegisterClass(kClassID_BenchSoldier, []() -> KQStreamable* { return new BenchShooter; });
    auto* shooter = static_cast<BenchShooter*>(VokObjectMgr::Get()->CreateGameObject(kClassID_BenchSoldier, 900, 0));
    shooter->SetPosition(kMuzzle);
    world.Sim()->AddController(shooter);
    const KQVector3 aim = kAimRaw.Normalized();
    const std::uint32_t before = world.Scene()->GetRayCastCount();
    for (auto _ : state) {
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_Gunshot);
        msg->AddPayload(static_cast<unsigned int>(900));
        msg->AddPayload(static_cast<char>(0));
        msg->AddPayload(kMuzzle);
        msg->AddPayload(aim);
        msg->AddPayload(300.0f);
        msg->AddPayload(false);
        IKQGameMessageMgr::SendLocal(msg);
        msg->Release();
    }
    state.counters["rays_per_shot"] = static_cast<double>(world.Scene()->GetRayCastCount() - before) /
                                      static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kPellets);
}
BENCHMARK(BM_Shot_EightPellets_HostHandlers);

void BM_Shot_EightPellets_RayCastsAlone(benchmark::State& state) {
    KQFastMath::BuildTables();
    World world;
    world_bench::BuildYardScene(*world.Scene(), TAVRIN_SOURCE_DIR);
    KQQuat cone;
    cone.FromTwoVectors(KQVector3(1.0f, 0.0f, 0.0f), kAimRaw.Normalized());
    std::int32_t hits = 0;
    for (auto _ : state) {
        for (int pellet = 0; pellet < kPellets; ++pellet) {
            const float radius = 0.05f * (1.0f - gRandom.UnitFloat() * gRandom.UnitFloat());
            const float angle = gRandom.UnitFloat() * 6.2831853f;
            const KQVector3 ray = cone.Rotate(KQVector3(1.0f, std::cos(angle) * radius, std::sin(angle) * radius).Normalized());
            SimCastRayResult hit;
            hits += world.Scene()->CastRay(KQLine3(kMuzzle, ray.Normalized()), hit, 10000.0f, nullptr, 0x25F81, true) ? 1 : 0;
        }
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kPellets);
}
BENCHMARK(BM_Shot_EightPellets_RayCastsAlone);

}  // namespace
