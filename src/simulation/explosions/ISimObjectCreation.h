// ISimObjectCreation: the creation of game objects from the simulation's handlers (the
// projectile a throw or launch makes, a placed explosive, a soldier's inventory from a kit),
// as the force creation serves it. Empty, nothing is created and the handlers say so.
#pragma once

#include <cstdint>

#include "core/math/KQQuat.h"
#include "core/math/KQVector.h"
#include "core/text/KQString.h"
#include "frame/manager/KQServiceSlot.h"

class ISimObjectCreation : public KQServiceSlot<ISimObjectCreation> {
public:
    virtual ~ISimObjectCreation() = default;
    // The new projectile's game-object id (0xFFFF when none was made).
    virtual std::uint32_t CreateProjectile(std::uint16_t projectileIndex, const KQVector3& start,
                                           const KQVector3& velocity, std::uint32_t owner, float range,
                                           std::uint32_t flags) = 0;
    virtual bool CreateExplosive(std::uint16_t itemIndex, const KQVector3& location, const KQQuat& rotation,
                                 std::uint32_t owner) = 0;
    virtual bool CreateInventoryForHuman(std::uint32_t soldier, const KQString& kit, std::int32_t setting) = 0;
    // The data manager knows a kit of that name.
    virtual bool IsKnownKit(const KQString& kit) const = 0;
};
