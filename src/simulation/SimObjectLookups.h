// SimObjectLookups: the registry's game objects by id as the simulation's own class, and the
// lookups that need the state and the rules: a local player's soldier and the member of a unit
// nearest a point. Each answers null for an id without such an object, never an assertion.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"

class VokSimController;

namespace sim_lookup {

// The simulated object of the id; null for a free id or another kind of game object.
VokSimController* GetVokSimController(std::uint32_t id);
// The same, only when the object is a soldier, a vehicle or a rigid-body map object.
VokSimController* GetSimHuman(std::uint32_t id);
VokSimController* GetSimVehicle(std::uint32_t id);
VokSimController* GetSimRigidBody(std::uint32_t id);
// The soldier the state manager holds as local controller 0-3's avatar.
VokSimController* GetLocalPlayerSimHuman(std::uint32_t controller);
// The unit id packs company << 24, platoon << 16 and fire team << 8, 255 meaning all: the
// nearest active member of the company (with its vehicles when asked), of the platoon or of
// the fire team; null when the unit or a member is missing.
const VokSimController* GetNearestOrganizationMember(const KQVector3& point, std::uint32_t unitID,
                                                     bool includeVehicles);

}  // namespace sim_lookup
