// ProximityBarrage: a barrage that fires by itself while it is active: on its whole zone
// while enemies are in play, or as a strike line walking across the zone from the side a
// squad soldier came in by, with single aimed rounds at a soldier who lingers.
#pragma once

#include "simulation/barrage/BarrageEffect.h"
#include "simulation/barrage/BarrageUtility.h"

class ProximityBarrage : public BarrageEffect {
public:
    // The strike line crosses the zone at this speed, metres a second.
    static constexpr float kStrikeLineSpeed = 0.5f;

    explicit ProximityBarrage(std::int32_t setupIndex = -1, IBarrageWorld* world = nullptr)
        : BarrageEffect(setupIndex, world) {}

    bool Initialize(const BarrageEntry* entry, const BarrageKindInfo* ordnance, const KQArray<std::int32_t>& allies,
                    bool setUp) override;
    void SetPlayerAllies(const KQArray<std::int32_t>& allies) override;
    void Reset() override;
    void Activate(float duration) override;
    void Deactivate(bool immediately) override;
    void Update(float dt) override;
    void MoveTo(const KQVector3& centre) override;
    void Walk(float) override {}
    bool IsWalking() const override { return false; }
    void StopWalk() override {}
    bool ProtectsSoldiers() const override { return mProtectsAvatar || mProtectsSquad; }
    bool ProtectsKorrins() const override { return mProtectsSquad; }
    bool ProtectsAvatar() const override { return mProtectsAvatar; }
    bool ForcesAirburst() const override { return mForcesAirburst; }
    void SetForcesAirburst(bool forces) override { mForcesAirburst = forces; }
    void Write(std::ostream& out) const override;
    bool Read(VokStreamReader& in) override;

    // What the utility asks of its barrage.
    bool IsStrikeWalking() const { return mWalking; }
    bool IsHolding() const { return mHolding; }
    // Starts the tubes on the zone as it is (enemy trigger).
    void StartHolding();
    // The zone becomes the strike rectangle of corners a and b; the tubes start.
    void StartStrikeWalk(const KQVector3& a, const KQVector3& b, bool forceAirburst);
    // Both corners of the strike rectangle move by delta.
    void AdvanceStrike(const KQVector3& delta, bool forceAirburst);
    // The trigger ended: the tubes stop, their rounds in flight dropped.
    void EndStrike();
    // One round at the point through the extra tube, sparing no one.
    void FireAimedRound(const KQVector3& point);
    const BarrageUtility& GetUtility() const { return mUtility; }

private:
    bool mWalking = false;
    bool mHolding = false;
    bool mProtectsAvatar = false;
    bool mProtectsSquad = false;
    bool mForcesAirburst = false;
    BarrageUtility mUtility;
    BarrageTube mExtraTube;
};
