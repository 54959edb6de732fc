/*
 * Decides which pairs of bodies may collide and numbers the sub-groups that keep one owner's
 * bodies apart. CollisionsAllowed works from the two filter words alone; IsPairEnabled also looks
 * at the bodies' owners, reports a projectile's hit on a human, and otherwise ends in
 * CollisionsAllowed. Sub-group numbers come from one pool shared by the whole process, and
 * CalcFilterInfo packs them above the flags.
 */
#include "world/physics/RigidBodyCollisionFilter.h"

#include <algorithm>

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "platform/physics/PhysBody.h"
#include "world/physics/ISimBodyOwner.h"

namespace {

// next is the lowest number never handed out, so inUse equals next - 1 minus the released count.
// After taking 1, 2, 3 and giving back 2: next is 4, released {2}, inUse 2, and the next request
// gets 2.
struct SubGroupPool {
    std::uint32_t next = 1;
    std::vector<std::uint32_t> released;
    std::uint32_t inUse = 0;
};

SubGroupPool& Pool() {
    static SubGroupPool pool;
    return pool;
}

bool Either(std::uint32_t a, std::uint32_t b, std::uint32_t flagsA, std::uint32_t flagsB) {
    return ((a & flagsA) && (b & flagsB)) || ((b & flagsA) && (a & flagsB));
}

bool Both(std::uint32_t a, std::uint32_t b, std::uint32_t flags) { return (a & flags) && (b & flags); }

ISimBodyOwner* OwnerOf(const plat::phys::Collidable& c) {
    return c.body ? static_cast<ISimBodyOwner*>(c.body->GetOwner()) : nullptr;
}

}  // namespace

std::uint32_t RigidBodyCollisionFilter::CalcFilterInfo(std::uint32_t flags, std::uint32_t subGroup) {
    KQASSERT_TEXT(subGroup < (1u << 12), "subGroup < (1<<12)");
    // Flags 0x80 with sub-group 5 give 0x00500080.
    return (flags & kFlagMask) | ((subGroup & 0xFFFu) << 20);
}

bool RigidBodyCollisionFilter::CollisionsAllowed(std::uint32_t a, std::uint32_t b) {
    const std::uint32_t groupA = GetSubgroup(a);
    if (groupA != 0 && groupA == GetSubgroup(b)) return false;
    // One carrier of this bit is enough. kFlag_MountedGun (0x403) contains it, so a mounted gun is
    // refused against everything here.
    if ((a | b) & kFlag_VehicleNoCollide) return false;
    if (Either(a, b, kFlag_VehicleDoor, kFlag_VehicleBody)) return false;
    if (Either(a, b, kFlag_Projectile, 0x2)) return false;
    // The two words need not share a bit: a soldier (0x4007) and a ragdoll bone (0x800) are
    // refused too.
    if (Both(a, b, kFlag_RagdollBone | 0x4000)) return false;
    if (Both(a, b, kFlag_RotorBlade)) return false;
    // Static bodies carry their shape group, 0-127, in the low bits, so a mesh of group 8 or 16
    // lets vehicle bodies (0x200) and ragdoll bones (0x800) through.
    if (Either(a, b, 0x18, 0xA00)) return false;
    if (Both(a, b, 0x10010)) return false;
    if (Either(a, b, kFlag_ShellCasing, 0x2)) return false;
    if (Either(a, b, kFlag_Tread, kFlag_VehicleBody)) return false;
    if (Either(a, b, kFlag_Tread, kFlag_VehicleDoor)) return false;
    return true;
}

bool RigidBodyCollisionFilter::IsPairEnabled(const plat::phys::Collidable& a, const plat::phys::Collidable& b) const {
    // A projectile never meets its own shooter's bodies: the sub-group rule comes first, so
    // that the shooter's ragdoll bones do not stop it either.
    const std::uint32_t groupA = GetSubgroup(a.filterWord);
    if (groupA != 0 && groupA == GetSubgroup(b.filterWord)) return false;
    ISimBodyOwner* ownerA = OwnerOf(a);
    ISimBodyOwner* ownerB = OwnerOf(b);
    if (ownerA && ownerB) {
        const bool humanA = ownerA->GetBodyOwnerKind() == ISimBodyOwner::kKind_Human;
        const bool humanB = ownerB->GetBodyOwnerKind() == ISimBodyOwner::kKind_Human;
        ISimBodyOwner* projectile = nullptr;
        ISimBodyOwner* soldier = nullptr;
        if (humanA && (b.filterWord & kFlag_Projectile)) {
            projectile = ownerB;
            soldier = ownerA;
        } else if (humanB && (a.filterWord & kFlag_Projectile)) {
            projectile = ownerA;
            soldier = ownerB;
        }
        // Asking about such a pair has a side effect, the hit itself. The early true is needed
        // because a soldier's 0x4007 includes 0x2, which CollisionsAllowed refuses to projectiles.
        if (projectile) {
            auto* receiver = dynamic_cast<IProjectileHitReceiver*>(projectile);
            KQASSERT_TEXT(receiver, "proj && human");
            if (receiver) {
                receiver->OnHit(soldier->GetVokSimController());
                return true;
            }
        }
    }
    if ((a.filterWord & kFlag_VehicleBody) && b.kind == plat::phys::kBroadPhase_Phantom) return false;
    if ((b.filterWord & kFlag_VehicleBody) && a.kind == plat::phys::kBroadPhase_Phantom) return false;
    return CollisionsAllowed(a.filterWord, b.filterWord);
}

std::uint32_t RigidBodyCollisionFilter::GetNewSystemGroup() {
    SubGroupPool& pool = Pool();
    if (!pool.released.empty()) {
        const std::uint32_t group = pool.released.back();
        pool.released.pop_back();
        ++pool.inUse;
        return group;
    }
    if (pool.next > kMaxSubGroup) {
        KQASSERT_TEXT(false, "m_currentFreeSystemGroup < ((1 << 12) - 1)");
        KQChannelLine(0, "RigidBodyCollisionFilter: no collision sub-group left");
        return 0;
    }
    ++pool.inUse;
    return pool.next++;
}

void RigidBodyCollisionFilter::ReleaseSystemGroup(std::uint32_t subGroup) {
    SubGroupPool& pool = Pool();
    // Numbers from next upward were never handed out. The search below stops a double release from
    // giving one number to two owners.
    if (subGroup == 0 || subGroup >= pool.next) return;
    if (std::find(pool.released.begin(), pool.released.end(), subGroup) != pool.released.end()) return;
    pool.released.push_back(subGroup);
    --pool.inUse;
}

std::uint32_t RigidBodyCollisionFilter::GetNumSystemGroupsInUse() { return Pool().inUse; }

void RigidBodyCollisionFilter::ResetSystemGroups() { Pool() = SubGroupPool(); }
