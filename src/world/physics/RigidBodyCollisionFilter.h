// RigidBodyCollisionFilter: the game's rules over the bodies' filter words (flag bits 0-19 tell
// the kind of body, bits 20-31 a sub-group whose bodies never meet), the projectile's hit on a
// soldier's body, and the pool of sub-groups the soldiers take and give back.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/physics/PhysWorld.h"

class VokSimController;

// What a projectile's owner does when its body meets a soldier's (the soldier is the other
// owner's controller). The projectile class implements it.
class IProjectileHitReceiver {
public:
    virtual void OnHit(VokSimController* other) = 0;

protected:
    ~IProjectileHitReceiver() = default;
};

class RigidBodyCollisionFilter : public plat::phys::CollisionFilter {
public:
    // The kinds of body, as the simulated objects flag them.
    enum Flags : std::uint32_t {
        kFlag_Projectile = 0x80,
        kFlag_Soldier = 0x4007,
        kFlag_RagdollBone = 0x800,
        kFlag_MountedGun = 0x403,
        kFlag_VehicleBody = 0x200,
        kFlag_VehicleNoCollide = 0x400,
        kFlag_VehicleDoor = 0x1000,
        kFlag_RotorBlade = 0x2000,
        kFlag_Tread = 0x20000,
        kFlag_TrainCar = 0x8000,
        kFlag_DebrisPiece = 0x100,
        kFlag_ShellCasing = 0x10000,
    };
    static constexpr std::uint32_t kFlagMask = 0xFFFFF;
    static constexpr std::uint32_t kMaxSubGroup = 4094;

    static std::uint32_t CalcFilterInfo(std::uint32_t flags, std::uint32_t subGroup);
    static std::uint32_t GetFlags(std::uint32_t info) { return info & kFlagMask; }
    static std::uint32_t GetSubgroup(std::uint32_t info) { return info >> 20; }
    // The eleven rules; symmetric in a and b.
    static bool CollisionsAllowed(std::uint32_t a, std::uint32_t b);

    // --- The pool of sub-groups, one for all worlds: 1 to 4094, given back ones first.
    // Asking with none left reports and answers 0 (no sub-group).
    static std::uint32_t GetNewSystemGroup();
    // Gives a sub-group back (0 and groups not handed out are ignored).
    static void ReleaseSystemGroup(std::uint32_t subGroup);
    static std::uint32_t GetNumSystemGroupsInUse();
    // Between tests: the pool starts again at 1.
    static void ResetSystemGroups();

    // --- The layer's hooks
    bool IsCollisionEnabled(std::uint32_t a, std::uint32_t b) const override { return CollisionsAllowed(a, b); }
    bool IsPairEnabled(const plat::phys::Collidable& a, const plat::phys::Collidable& b) const override;
};
