// SimBarrageWorld: the barrages' world as the running game holds it: the collision scene's
// ground, the soldiers and companies of the simulation and the rules, the game clock, the
// data manager's projectile files and the simulation manager's explosions.
#pragma once

#include "simulation/barrage/IBarrageWorld.h"

class SimBarrageWorld final : public IBarrageWorld {
public:
    // The one world, which the simulation manager hands to its barrage manager.
    static SimBarrageWorld& Instance();

    const ExplosionData* FindProjectileExplosion(const char* fileName) override;
    bool CastGroundRay(const KQVector3& from, float length, float& height, std::int32_t& property) override;
    bool PlaceOnGround(KQVector3& point) override;
    bool FindSoldier(std::int32_t id, KQVector3& position, bool& alive) override;
    bool FindLocalPlayerSoldier(KQVector3& position) override;
    bool IsTeamGameMode() override;
    bool HasDetectableEnemy() override;
    float GetTime() override;
    std::uint16_t GetImpactRoom(const KQVector3& point) override;
    void ApplyExplosionAt(const ExplosionData& explosion, const KQVector3& point, std::uint16_t roomID) override;
};
