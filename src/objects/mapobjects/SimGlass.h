// SimGlass: a pane of glass among the map's movable objects: standard glass unless its model
// says otherwise; one breaking hit shatters it (hidden, broken-glass penetration values) and
// its next run takes it out of the scene. No debris, no destroyed model.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "objects/mapobjects/SimDynamic.h"

inline constexpr std::uint16_t kClassID_SimGlass = 47;

class SimGlass : public SimDynamic {
public:
    static constexpr float kBrokenResistance = 5.0f;
    static constexpr float kBrokenLoss = 0.05f;

    SimGlass();

    std::uint16_t GetClassID() const override { return kClassID_SimGlass; }
    // The base, then whether the removal is pending; a broken pane takes the broken-glass values.
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;
    void Initialize(KQObject* initData) override;
    // A pending removal: no collision, and 848 to the console's own systems; then the base's run.
    void Update() override;
    void ResetDamageState() override;
    bool IsSimGlass() const override { return true; }
    // A broken pane takes no more damage, not even a bullet hole.
    void ApplyControllerDamage(std::uint32_t hitPart, std::uint8_t flags, const KQVector3& a, const KQVector3& b,
                               const KQVector3& c) override;
    SimDynamicState* CreateGameObjectState() const override { return new SimDynamicState(kClassID_SimGlassState); }
    // Shatters: the awareness hears it, the node is hidden, the removal waits for the next run.
    using SimDynamic::Destroy;
    void Destroy(std::uint8_t flags, const KQVector3& position, const KQVector3& b, const KQVector3& c) override;
    CollisionType GetDefaultCollision3DType() const override { return kPolygonCollisionType; }

    bool IsRemovePending() const { return mRemovePending != 0; }

private:
    std::uint8_t mRemovePending = 0;
    float mInitialPenetrationResistance = 10.0f;
    float mInitialPenetrationLoss = 0.05f;
};
