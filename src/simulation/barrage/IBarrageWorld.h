// IBarrageWorld: what a barrage asks of the world it fires into: the ground under an aim
// point, the soldiers it must spare, the enemies that set a proximity barrage off, the game
// clock, the projectile data of its ordnance and the explosion of each round.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"

class ExplosionData;

class IBarrageWorld {
public:
    virtual ~IBarrageWorld() = default;

    // The explosion data of the projectile file of that name; null when none is loaded.
    virtual const ExplosionData* FindProjectileExplosion(const char* fileName) = 0;
    // The first ground along the ray straight down from the point, at most length below
    // it: its height and surface property; false for none.
    virtual bool CastGroundRay(const KQVector3& from, float length, float& height, std::int32_t& property) = 0;
    // Puts the point on the ground below or above it; false (point kept) when there is none.
    virtual bool PlaceOnGround(KQVector3& point) = 0;
    // The soldier of that game object id: its position and whether he lives; false when
    // there is no such soldier.
    virtual bool FindSoldier(std::int32_t id, KQVector3& position, bool& alive) = 0;
    // The local player's soldier; false when there is none.
    virtual bool FindLocalPlayerSoldier(KQVector3& position) = 0;
    // Team game modes (2 and 3), in which every tracked soldier is spared.
    virtual bool IsTeamGameMode() = 0;
    // Some active, living, detectable object of an enemy company is in play.
    virtual bool HasDetectableEnemy() = 0;
    // The game clock, seconds.
    virtual float GetTime() = 0;
    // The room id of an impact point.
    virtual std::uint16_t GetImpactRoom(const KQVector3& point) = 0;
    // The explosion of a round at the point, with no attacker.
    virtual void ApplyExplosionAt(const ExplosionData& explosion, const KQVector3& point, std::uint16_t roomID) = 0;
};
