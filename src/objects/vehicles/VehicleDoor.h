// VehicleDoor: one animated door of a vehicle: its model node, the node's local rotation
// when closed and when open, the movement under way (target and timer), whether it is open,
// and the keyframed physics body that follows the node.
#pragma once

#include <cstdint>

#include "core/math/KQQuat.h"

class KQNode;
namespace plat::phys {
class RigidBody;
class World;
}  // namespace plat::phys

struct VehicleDoor {
    KQQuat mClosedRotation;
    KQQuat mOpenRotation;
    // Seconds since the current movement started.
    float mTimer = 0.0f;
    KQNode* mNode = nullptr;
    // 1 while opening, 0 while closing.
    std::uint8_t mTarget = 1;
    std::uint8_t mOpen = 0;
    plat::phys::RigidBody* mBody = nullptr;
    plat::phys::World* mBodyWorld = nullptr;
};
