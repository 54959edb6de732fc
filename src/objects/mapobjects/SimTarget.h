// SimTarget: a shooting-range target among the map's movable objects: down at start, raised
// by 850 from the master, knocked down again by the hit that takes its one hit point (or by
// any blast), which fires the script's map-object trigger. It is never destroyed.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "objects/mapobjects/SimDynamic.h"

inline constexpr std::uint16_t kClassID_SimTarget = 50;

class SimTarget : public SimDynamic {
public:
    std::uint16_t GetClassID() const override { return kClassID_SimTarget; }
    // The base, then whether the target is raised.
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;
    // 850 (raise, from the master) as well as the base's messages.
    void HandleMessage(KQGameMessage* msg) override;
    void RegisterMessageHandlers() override;
    void UnregisterMessageHandlers() override;
    void ResetDamageState() override;
    bool IsSimTarget() const override { return true; }
    // Down: the shot passes untouched. Raised: the shot stops and costs a hit point.
    void ApplyGunshot(const GunshotHit& hit, float& energy) override;
    // Down: nothing. Raised: any blast knocks it down.
    void ApplyExplosion(VokSimController* source, const ExplosionData* explosion, std::uint32_t location, bool forced,
                        bool shaped, bool inFront, bool inCone, const KQPlane* conePlanes, float distance,
                        const KQVector3& centre, const KQVector3& direction, bool first) override;
    // Flag 1 on a raised target knocks it down and fires the trigger; a gunshot leaves a hole.
    void ApplyControllerDamage(std::uint32_t hitPart, std::uint8_t flags, const KQVector3& a, const KQVector3& b,
                               const KQVector3& c) override;
    SimDynamicState* CreateGameObjectState() const override { return new SimDynamicState(kClassID_SimTargetState); }
    // One hit point, and indestructible.
    void ResetHitPoints() override;

    bool IsRaised() const { return mRaised != 0; }
    bool IsReversed() const { return mAnimationReversed != 0; }
    void Raise();
    void KnockDown();

private:
    std::uint8_t mRaised = 0;
};
