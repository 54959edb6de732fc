// A vehicle's engage step: VehicleEngageThreatBehavior::Engage for 16 vehicles with two shell
// weapons each, every weapon laid by the ballistic search on every frame (its turret on target
// but the aim time never reached, so each frame re-aims). Beside it, the closed-form elevation
// of the same 32 shots (the lower root of the trajectory's quadratic in tan a, same v and g).
// Target: the engage step at most 20 times the closed form, with no heap block made.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "BenchHeap.h"
#include "behaviors/VehicleEngageThreatBehavior.h"
#include "frame/classes/KQClassUtils.h"
#include "frame/clock/KQClockMgr.h"
#include "objects/items/ThrownItem.h"
#include "objects/vehicles/SimVehicle.h"
#include "unitai/VehicleAI.h"

namespace {

constexpr int kVehicles = 16;
constexpr std::uint32_t kWeapons = 2;

// A vehicle with two shells and two turrets without nodes (on target once stepped).
class ShellVehicle : public SimVehicle {
public:
    ShellVehicle() {
        for (std::uint32_t i = 0; i < kWeapons; ++i) {
            mShells[i] = ThrownItem::Create();
            mTurret.Add(new SimTurret());
            mTurret[i]->AimAt(true, 0.016f);
        }
    }
    ~ShellVehicle() override {
        for (ThrownItem* shell : mShells) shell->Release();
    }
    std::uint16_t GetClassID() const override { return 40; }
    std::uint32_t GetNumberOfExplosionDamageLocations() const override { return 0; }
    KQVector3 GetExplosionDamageLocation(std::uint32_t) const override { return KQVector3(0.0f, 0.0f, 0.0f); }
    void HandleFiredWeapon(std::int32_t, const KQVector3&) override {}
    void ApplyGunshot(const GunshotHit&, float& energy) override { energy = 0.0f; }
    void ApplyExplosion(VokSimController*, const ExplosionData*, std::uint32_t, bool, bool, bool, bool, const KQPlane*,
                        float, const KQVector3&, const KQVector3&, bool) override {}
    void ApplyVehicleDamage(std::uint32_t, std::uint16_t, const KQVector3&, const KQVector3&) override {}
    bool CanFireItem(std::uint8_t) const override { return true; }
    bool IsGroundVehicle() const override { return true; }
    void PlaceVehicle() override {}
    void TriggerDestruction() override {}
    void GetWorldSeatPosition(KQVector3& out, std::uint32_t) const override { out = KQVector3(0, 0, 0); }
    void GetWorldSeatDirection(KQVector3& out, std::uint32_t) const override { out = KQVector3(1, 0, 0); }
    void GetWorldSeatRotation(KQQuat& out, std::uint32_t) const override { out = KQQuat(); }
    void GetWorldDismountQueuePosition(KQVector3& out) const override { out = KQVector3(0, 0, 0); }
    void GetWorldDismountQueueRotation(KQQuat& out) const override { out = KQQuat(); }
    KQObject* GetItem(std::int32_t slot) const override {
        return slot >= 0 && static_cast<std::uint32_t>(slot) < kWeapons ? mShells[slot] : nullptr;
    }

private:
    ThrownItem* mShells[kWeapons] = {};
};

class ShellAI : public VehicleAI {
public:
    ShellAI(std::uint32_t id, SimVehicle* vehicle) : VehicleAI(id) {
        mSimVehicle = vehicle;
        GetInventory().CountWeapons();
    }
    Kind GetKind() const override { return kGround; }
};

// The targets: 30 to 90 m off, 1 to 6 m below or above the muzzle.
KQVector3 Target(int vehicle, std::uint32_t weapon) {
    const float range = 30.0f + 4.0f * static_cast<float>(vehicle) + static_cast<float>(weapon);
    const float rise = -1.0f + 0.4f * static_cast<float>((vehicle * 3 + static_cast<int>(weapon)) % 16);
    return KQVector3(range * 0.8f, range * 0.6f, rise);
}

struct Convoy {
    std::vector<std::unique_ptr<ShellVehicle>> vehicles;
    std::vector<std::unique_ptr<ShellAI>> ais;
    std::vector<VehicleEngageThreatBehavior> engages{kVehicles};

    Convoy() {
        static const bool ready = [] {
            KQClassUtils::Create()->Initialize();
            KQClockMgr* clock = KQClockMgr::Create();
            clock->Initialize();
            clock->Unsuspend();
            return true;
        }();
        (void)ready;
        for (int i = 0; i < kVehicles; ++i) {
            vehicles.push_back(std::make_unique<ShellVehicle>());
            ais.push_back(std::make_unique<ShellAI>(100 + static_cast<std::uint32_t>(i), vehicles.back().get()));
            for (std::uint32_t w = 0; w < kWeapons; ++w) {
                engages[static_cast<std::size_t>(i)].SetTargetPoint(w, Target(i, w));
                // Aiming since now: the 7.5 s never pass, so each frame re-aims.
                engages[static_cast<std::size_t>(i)].SetWeaponState(w, VehicleEngageThreatBehavior::kAim);
                engages[static_cast<std::size_t>(i)].SetWeaponTimer(w, 1e30f);
            }
        }
    }
};

void BM_EngageReAimingShells(benchmark::State& state) {
    Convoy convoy;
    const std::uint32_t before = LiveHeapBlocks();
    for (auto _ : state) {
        for (int i = 0; i < kVehicles; ++i) convoy.engages[static_cast<std::size_t>(i)].Engage(convoy.ais[static_cast<std::size_t>(i)].get());
        benchmark::DoNotOptimize(convoy.engages[0].GetAimPoint(0));
    }
    state.counters["heap_blocks"] = static_cast<double>(LiveHeapBlocks() - before);
    state.counters["state"] = convoy.engages[0].GetWeaponState(0);
}
BENCHMARK(BM_EngageReAimingShells);

void BM_ClosedFormElevations(benchmark::State& state) {
    using namespace vehicle_aim;
    for (auto _ : state) {
        float sum = 0.0f;
        for (int i = 0; i < kVehicles; ++i) {
            for (std::uint32_t w = 0; w < kWeapons; ++w) {
                const KQVector3 to = Target(i, w);
                const float range = std::sqrt(to.x * to.x + to.y * to.y);
                const float v2 = kMuzzleSpeed * kMuzzleSpeed;
                // g d^2 / (2 v^2) tan^2 a - d tan a + (dz + g d^2 / (2 v^2)) = 0, the lower root.
                const float k = kGravity * range * range / (2.0f * v2);
                const float disc = range * range - 4.0f * k * (to.z + k);
                const float tanA = disc >= 0.0f ? (range - std::sqrt(disc)) / (2.0f * k) : 1.0f;
                sum += std::atan(tanA);
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ClosedFormElevations);

}  // namespace
