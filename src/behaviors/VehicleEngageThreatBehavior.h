// VehicleEngageThreatBehavior: aims and fires every weapon of one vehicle at its per-weapon
// target point: a gun bursts at a scattered point once in its range, a shell or rocket is laid
// by the ballistic aim and fired after a long aim; a friendly soldier in the line holds the
// fire. Each vehicle's combat part keeps one and runs it itself: it never stands on a stack.
// Also the ballistic aim the vehicles' shells are laid by.
#pragma once

#include <cstdint>

#include "behaviors/PooledBehavior.h"
#include "core/math/KQVector.h"
#include "unitai/IVehicleEngageThreat.h"

class KQRandom;
class SimVehicle;
class VehicleAI;

namespace vehicle_aim {

inline constexpr float kMuzzleSpeed = 100.0f;
inline constexpr float kGravity = 9.8f;
inline constexpr float kLowestElevation = -0.2618f;
inline constexpr float kHighestElevation = 0.7854f;
inline constexpr float kElevationStep = 0.0087266f;

// The point on the vertical line through the target a straight barrel at the muzzle must
// point at for a shell of that muzzle speed (100 unless given) under gravity 9.8 to come
// down at the target's height: the first elevation from -15 degrees up in half-degree steps
// that reaches it, else 45 degrees. A target straight above or below the muzzle is aimed at
// itself.
KQVector3 BallisticAim(const KQVector3& muzzle, const KQVector3& target, float speed = kMuzzleSpeed);
// The elevation the search takes for that horizontal range and rise.
float SearchElevation(float range, float rise, float speed = kMuzzleSpeed);
// Where the turret of the vehicle's item lays its shell for the target: a missile flies
// straight and is aimed at the target itself; a ballistic shell by the ballistic aim at the
// speed it leaves the muzzle with (its projectile file's initial velocity, at most the
// projectiles' launch limit; 100 when the file gives none).
KQVector3 ShellAim(const SimVehicle& vehicle, std::int32_t slot, const KQVector3& target);

}  // namespace vehicle_aim

class VehicleEngageThreatBehavior final
    : public PooledBehavior<VehicleEngageThreatBehavior, kVehicleEngageThreatBehaviorType, 83, 2>,
      public IVehicleEngageThreat {
public:
    static constexpr const char* kName = "VehicleEngageThreatBehavior";
    // The weapon states.
    enum WeaponState : std::int32_t { kAcquire = 0, kAim = 1, kAimedShot = 2, kGunBurst = 3, kHoldFire = 4 };
    static constexpr float kNoTime = 3.4028235e38f;
    static constexpr float kGunScatter = 0.15f;
    static constexpr float kGunTolerance = 0.5236f;
    static constexpr float kShellTolerance = 0.0873f;
    static constexpr float kAimTime = 7.5f;
    static constexpr float kAimedShotTime = 0.25f;
    static constexpr float kGunPause = 0.25f;
    static constexpr float kFriendlyCheckAhead = 10.0f;
    static constexpr float kFriendlyCheckRadius = 1.5f;

    // Per weapon: no time, acquiring, scatter 1.0; then the base.
    void Reset() override;

    // ---- IVehicleEngageThreat
    std::int32_t GetWeaponState(std::uint32_t weapon) const override;
    void SetWeaponState(std::uint32_t weapon, std::int32_t state) override;
    KQVector3 GetAimPoint(std::uint32_t weapon) const override;
    void SetAimPoint(std::uint32_t weapon, const KQVector3& point) override;
    void SetTargetPoint(std::uint32_t weapon, const KQVector3& point) override;
    KQVector3 GetTargetPoint(std::uint32_t weapon) const;
    float GetWeaponTimer(std::uint32_t weapon) const override;
    void SetWeaponTimer(std::uint32_t weapon, float time) override;
    float GetScatterRadius(std::uint32_t weapon) const { return weapon < kMaxWeapons ? mScatterRadius[weapon] : 0.0f; }
    // For each weapon the inventory counted (at most four): the requests cleared, the aim
    // jittered round the target, held while a friendly (not riding here) is in the line, then
    // the weapon's state run.
    void Engage(VehicleAI* vehicleAI) override;
    void ReleaseEngage() override { Release(); }

private:
    void Acquire(VehicleAI& ai, SimVehicle& vehicle, std::uint32_t i);
    void GunSolution(VehicleAI& ai, SimVehicle& vehicle, std::uint32_t i);
    void ShellSolution(VehicleAI& ai, SimVehicle& vehicle, std::uint32_t i);
    void ReAim(KQRandom& random, SimVehicle& vehicle, std::uint32_t i);
    void Aim(VehicleAI& ai, SimVehicle& vehicle, std::uint32_t i);
    void FireAimedShot(VehicleAI& ai, SimVehicle& vehicle, std::uint32_t i);
    void GunBurst(VehicleAI& ai, SimVehicle& vehicle, std::uint32_t i);

    float mWeaponTimer[kMaxWeapons] = {kNoTime, kNoTime, kNoTime, kNoTime};
    std::int32_t mWeaponState[kMaxWeapons] = {};
    KQVector3 mAimPoint[kMaxWeapons]{};
    KQVector3 mTargetPoint[kMaxWeapons]{};
    float mScatterRadius[kMaxWeapons] = {1.0f, 1.0f, 1.0f, 1.0f};
};
