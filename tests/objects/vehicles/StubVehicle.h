// StubVehicle: a vehicle kind for the vehicle tests and fuzz targets that does nothing of its
// own: no damage, seats at the origin facing +x, nothing placed. Tests override what they watch.
#pragma once

#include "core/math/KQQuat.h"
#include "core/math/KQVector.h"
#include "objects/vehicles/SimVehicle.h"

namespace objects_test {

class StubVehicle : public SimVehicle {
public:
    std::uint16_t GetClassID() const override { return 40; }
    std::uint32_t GetNumberOfExplosionDamageLocations() const override { return 0; }
    KQVector3 GetExplosionDamageLocation(std::uint32_t) const override { return KQVector3(0.0f, 0.0f, 0.0f); }
    void HandleFiredWeapon(std::int32_t, const KQVector3&) override {}
    void ApplyGunshot(const GunshotHit&, float& energy) override { energy = 0.0f; }
    void ApplyExplosion(VokSimController*, const ExplosionData*, std::uint32_t, bool, bool, bool, bool, const KQPlane*,
                        float, const KQVector3&, const KQVector3&, bool) override {}
    void ApplyVehicleDamage(std::uint32_t, std::uint16_t, const KQVector3&, const KQVector3&) override {}
    bool CanFireItem(std::uint8_t) const override { return true; }
    void PlaceVehicle() override {}
    void TriggerDestruction() override {}
    void GetWorldSeatPosition(KQVector3& out, std::uint32_t) const override { out = KQVector3(0, 0, 0); }
    void GetWorldSeatDirection(KQVector3& out, std::uint32_t) const override { out = KQVector3(1, 0, 0); }
    void GetWorldSeatRotation(KQQuat& out, std::uint32_t) const override { out = KQQuat(); }
    void GetWorldDismountQueuePosition(KQVector3& out) const override { out = KQVector3(0, 0, 0); }
    void GetWorldDismountQueueRotation(KQQuat& out) const override { out = KQQuat(); }
};

}  // namespace objects_test
