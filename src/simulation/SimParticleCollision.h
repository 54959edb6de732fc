// SimParticleCollision: the simulation's side of the particles' collision force: the test of
// a particle's step against the whole collision scene, and the stream form of the room a
// collision force belongs to (the room's name).
#pragma once

#include <istream>
#include <ostream>

#include "core/math/KQVector.h"

class SimParticleCollision {
public:
    // Installs the three callbacks of KQSimCollisionForce (the effects manager, as it starts).
    static void Install();

    // False when the two positions coincide; otherwise the step's segment cast against the
    // collision scene, with the impact point, its normal and the distance from previous.
    static bool HitsWorld(const KQVector3& previous, const KQVector3& position, KQVector3& impactPoint,
                          KQVector3& impactNormal, float& distance);
    // A room name, looked up in the collision scene (null for a name it does not know).
    static bool ReadRoom(std::istream& in, void*& room);
    // The room's name; an empty name for none.
    static bool WriteRoom(std::ostream& out, const void* room);
};
