/*
 * Connects the particles' collision force to the collision scene through three static callbacks.
 * HitsWorld turns a particle's step into a ray cast, while WriteRoom and ReadRoom store a room by
 * name and find it again in the current scene. The scene is fetched at each use, so the callbacks
 * can be installed before it exists.
 */
#include "simulation/SimParticleCollision.h"

#include <cmath>

#include "core/math/KQLine3.h"
#include "core/text/KQString.h"
#include "scene/particles/KQSimCollisionForce.h"
#include "world/scene/KQSimRoom.h"
#include "world/scene/SimScene.h"

void SimParticleCollision::Install() {
    KQSimCollisionForce::SetCollisionCallback(&HitsWorld);
    KQSimCollisionForce::SetReadCallback(&ReadRoom);
    KQSimCollisionForce::SetWriteCallback(&WriteRoom);
}

bool SimParticleCollision::HitsWorld(const KQVector3& previous, const KQVector3& position, KQVector3& impactPoint,
                                     KQVector3& impactNormal, float& distance) {
    const KQVector3 step = position - previous;
    const float length = std::sqrt(step.LengthSquared());
    // Written this way round, the test also refuses a NaN length, and it keeps the division below
    // from dividing by zero.
    if (!(length > 0.0f)) return false;
    const SimScene* scene = SimScene::Get();
    if (!scene) return false;
    const KQVector3 direction = step * (1.0f / length);
    SimCastRayResult hit{};
    // The ray is capped at the step's length, so a surface beyond the new position is no hit. The
    // three outputs stay untouched on a miss.
    if (!scene->CastRay(KQLine3(previous, direction), hit, length, nullptr, 0, false)) return false;
    distance = hit.mDistance;
    // The direction has unit length, so a step from the origin to (0, 0, -5) with a hit at
    // distance 2 gives (0, 0, -2).
    impactPoint = previous + direction * hit.mDistance;
    impactNormal = hit.mNormal;
    return true;
}

bool SimParticleCollision::ReadRoom(std::istream& in, void*& room) {
    KQString name;
    KQString::ReadBinary(in, name);
    if (!in) return false;
    const SimScene* scene = SimScene::Get();
    room = scene ? scene->FindRoomByName(name) : nullptr;
    // Only a failed read returns false; an unknown name or an absent scene succeeds with a null
    // room.
    return true;
}

bool SimParticleCollision::WriteRoom(std::ostream& out, const void* room) {
    // The cast is unchecked, so the pointer must be null or come from a KQSimRoom.
    const auto* simRoom = static_cast<const KQSimRoom*>(room);
    KQString::WriteBinary(out, simRoom ? simRoom->GetName() : KQString());
    return static_cast<bool>(out);
}
