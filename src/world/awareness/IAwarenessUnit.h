// IAwarenessUnit: a simulated object as the awareness and sound propagation code ask it for
// its kind, team, place, senses and alert level. The simulation's controllers implement it.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"

class IAwarenessUnit {
public:
    // How a soldier moves, for the range at which it is heard.
    enum NoiseMovement : std::uint8_t { kNoise_Still, kNoise_Slow, kNoise_Normal, kNoise_Fast };

    virtual std::uint32_t GetGameObjectID() const = 0;
    // The next object of the simulation's list, null at its end.
    virtual IAwarenessUnit* GetNextAwarenessUnit() const = 0;

    virtual bool IsSimHuman() const = 0;
    virtual bool IsSimVehicle() const = 0;
    virtual bool IsSimProjectile() const = 0;
    virtual bool IsSimExplosive() const = 0;
    // An explosive that senses what comes near it.
    virtual bool IsSensor() const = 0;
    // A projectile that has struck something.
    virtual bool HasCollided() const = 0;

    virtual bool IsAware() const = 0;
    virtual bool IsActive() const = 0;
    virtual bool IsOutOfAction() const = 0;
    virtual bool IsDetectable() const = 0;
    // One of the player's squad.
    virtual bool IsPlayerAlly() const = 0;
    virtual bool IsLocalPlayerControlled() const = 0;
    virtual bool IsProne() const = 0;
    virtual bool IsUsingNightVision() const = 0;
    virtual NoiseMovement GetNoiseMovement() const = 0;

    virtual std::int32_t GetCompanyID() const = 0;
    // The room the object is in; equal numbers mean the same room.
    virtual std::int32_t GetAwarenessRoom() const = 0;

    virtual KQVector3 GetWorldPosition() const = 0;
    virtual KQVector3 GetViewPosition() const = 0;
    // The direction the object looks (an AI soldier: where its AI looks).
    virtual KQVector3 GetAwarenessLookDirection() const = 0;
    // A soldier's world position of the bone of that type.
    virtual KQVector3 GetAwarenessBonePosition(std::uint32_t boneType) const = 0;
    // The point the others test their sight against.
    virtual const KQVector3& GetLookPoint() const = 0;
    virtual void SetLookPoint(const KQVector3& point) = 0;

    virtual float GetFieldOfViewCosine() const = 0;
    virtual float GetSightFactor() const = 0;
    virtual float GetVisibilityFactor() const = 0;
    virtual float GetRecognitionFactor() const = 0;
    // The object its AI is engaging, or null.
    virtual const IAwarenessUnit* GetCurrentTarget() const = 0;

    // Which awareness image is the object's (-1: none).
    virtual std::int32_t GetAwarenessIndex() const = 0;
    virtual void SetAwarenessIndex(std::int32_t index) = 0;
    // 0 asleep, 1 bored, 2 alert, 3 combat (4: unavailable).
    virtual std::int32_t GetAlertLevel() const = 0;
    virtual void SetAlertLevel(std::int32_t level) = 0;

    // The loudness below which the object hears nothing; a heard sound raises it.
    virtual float GetHearingThreshold() const = 0;
    virtual void RaiseHearingThreshold(float level) = 0;

protected:
    ~IAwarenessUnit() = default;
};
