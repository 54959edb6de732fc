// SimJet: the simulated jet: no physics body, its position advancing each frame by its
// velocity, its attitude kept in an aircraft record of two configurations (the current one
// and the next), its height above the ground, its placement by the scripts, its stream form,
// and its damage, reported at once (SimAirVehicleDamage.cpp).
#pragma once

#include <cstdint>

#include "core/math/KQMatrix33.h"
#include "core/math/KQQuat.h"
#include "core/math/KQVector.h"
#include "objects/vehicles/SimVehicle.h"

inline constexpr std::uint16_t kClassID_SimJet = 46;

// One state of the aircraft: where it is, its attitude (rows), its velocity, and two
// vectors of the force step (the acceleration, which is not streamed, and the force).
struct AircraftConfiguration {
    KQVector3 mPosition{0.0f, 0.0f, 0.0f};
    KQMatrix33 mOrientation;
    KQVector3 mVelocity{0.0f, 0.0f, 0.0f};
    KQVector3 mAcceleration{0.0f, 0.0f, 0.0f};
    KQVector3 mForce{0.0f, 0.0f, 0.0f};
};

// The jet's attitude record: its two configurations, the current one by index (0 or 1).
struct AircraftPhysics {
    float mInverseMass = 0.0f;
    KQVector3 mReference{0.0f, 0.0f, 0.0f};
    AircraftConfiguration mConfigurations[2];
    std::int32_t mBeforeConfigurationIndex = 0;
    std::int32_t mAfterConfigurationIndex = 1;

    AircraftConfiguration& Current() { return mConfigurations[mBeforeConfigurationIndex & 1]; }
    const AircraftConfiguration& Current() const { return mConfigurations[mBeforeConfigurationIndex & 1]; }
};

class SimJet : public SimVehicle {
public:
    static constexpr std::uint16_t kNoRoom = 0xFFFF;

    SimJet();

    std::uint16_t GetClassID() const override { return kClassID_SimJet; }
    void Update() override;
    // The vehicle's form, the altitude, the room id (16 bits, 0xFFFF none), then the aircraft
    // record with only its current configuration. Indices other than 0 and 1 fail the read.
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;

    // --- VokSimController and SimVehicle
    std::uint32_t GetNumberOfExplosionDamageLocations() const override { return 1; }
    KQVector3 GetExplosionDamageLocation(std::uint32_t index) const override;
    void HandleFiredWeapon(std::int32_t, const KQVector3&) override {}
    void ApplyGunshot(const GunshotHit& hit, float& energy) override;
    void ApplyExplosion(VokSimController* source, const ExplosionData* explosion, std::uint32_t location, bool forced,
                        bool shaped, bool inFront, bool inCone, const KQPlane* conePlanes, float distance,
                        const KQVector3& centre, const KQVector3& direction, bool first) override;
    void ApplyVehicleDamage(std::uint32_t location, std::uint16_t flags, const KQVector3& point,
                            const KQVector3& direction) override;
    void Enable() override;
    void SetVehiclePosition(const KQVector3& position) override;
    bool IsJet() const override { return true; }
    bool GetAimPoint(std::int32_t item, const KQVector3& direction) const override { return ShowItemAimLine(item, direction); }
    bool CanFireItem(std::uint8_t) const override { return true; }
    // A jet carries no items: every slot is emptied first.
    bool InitializeModels() override;
    void PlaceVehicle() override;
    void UpdateKind() override;
    void TriggerDestruction() override { Explode(); }
    void GetWorldSeatPosition(KQVector3& out, std::uint32_t seat) const override;
    void GetWorldSeatDirection(KQVector3& out, std::uint32_t seat) const override;
    void GetWorldSeatRotation(KQQuat& out, std::uint32_t seat) const override;
    void GetWorldDismountQueuePosition(KQVector3& out) const override { out = KQVector3(0.0f, 0.0f, 0.0f); }
    void GetWorldDismountQueueRotation(KQQuat& out) const override { out = KQQuat(); }

    // Moves it there facing that way at that speed (no landing test). A facing of (near)
    // zero length keeps the current one.
    void PlaceAt(const KQVector3& position, const KQVector3& facing, float speed);
    // The altitude over the ground below (kept where there is none), then the position moved
    // by the velocity over the frame.
    void UpdatePhysics();
    void UpdateFacing();
    float GetAltitude() const { return mAltitude; }
    const AircraftPhysics& GetAircraft() const { return mAircraft; }
    KQNode* GetBody() const { return mBody; }
    void Explode();

protected:
    virtual float FrameTime() const;
    virtual bool FindGround(const KQVector3& point, float& height) const;

private:
    AircraftPhysics mAircraft;
    KQNode* mBody = nullptr;
    KQQuat mHeading[2];
    float mAltitude = 0.0f;
    bool mEnabled = false;
};
