// ISimCameraLeader: what a player's camera asks of the soldier it follows: its eye, facing,
// fields of view, speed, stance, riding and reticule. The soldier answers it; tests give a double.
#pragma once

#include <cstdint>

#include <cmath>

#include "core/math/KQQuat.h"
#include "core/math/KQVector.h"

// A reticule as the camera's HUD reads it: the soldier's own or the mounted gun's he mans.
class ISimCameraReticule {
public:
    virtual bool IsReticuleSteady() const = 0;
    // The reticule's accuracy fraction.
    virtual float GetAccuracyFraction() const { return 0.0f; }

protected:
    ~ISimCameraReticule() = default;
};

class ISimCameraLeader : public ISimCameraReticule {
public:
    virtual std::uint32_t GetCameraLeaderID() const = 0;
    virtual KQVector3 GetEyePosition() const = 0;
    virtual KQVector3 GetFacingDirection() const = 0;
    // The current field of view of the soldier's state and the one it moves towards, radians.
    virtual float GetCurrentFieldOfView() const = 0;
    virtual float GetTargetFieldOfView() const = 0;
    // Metres per second, as the soldier's motion reports it.
    virtual float GetMovementSpeed() const = 0;
    virtual bool IsAttachedToVehicle() const = 0;
    virtual bool IsUpright() const = 0;
    virtual bool IsProne() const = 0;
    // The peek-left request of the soldier's state.
    virtual bool IsPeekingLeft() const = 0;

    // For the aim target: where the soldier looks and its selected weapon's muzzle, its
    // awareness image (-1: none), company and whether its weapon takes aim assistance (a
    // firearm that fires no projectile).
    virtual KQVector3 GetAimLookDirection() const = 0;
    virtual KQVector3 GetAimMuzzlePosition() const = 0;
    virtual std::int32_t GetAwarenessIndex() const = 0;
    virtual std::int32_t GetCompanyID() const = 0;
    virtual bool HoldsAssistedFirearm() const = 0;

    // --- The rest of what the views ask, with answers for doubles that do not say: the
    // soldier's place and rotation (the chase camera's frame), whether the vehicle it rides
    // moves, its drawn body (hidden while the first-person view draws), whether a local
    // player controls it and with which controller.
    virtual KQVector3 GetLeaderPosition() const { return GetEyePosition(); }
    virtual KQQuat GetLeaderRotation() const {
        const KQVector3 f = GetFacingDirection();
        return KQQuat(KQVector3(0.0f, 0.0f, 1.0f), std::atan2(f.y, f.x));
    }
    virtual bool IsVehicleMoving() const { return false; }
    virtual bool IsBodyHidden() const { return false; }
    virtual void SetBodyHidden(bool hidden) { (void)hidden; }
    virtual bool IsLocalPlayerLeader() const { return false; }
    virtual std::uint8_t GetLeaderControllerIndex() const { return 255; }
    // The "fov" command: the current and target field of view of the soldier's state.
    virtual void SetFieldsOfView(float radians) { (void)radians; }
    // For the debug draws and the physics kit's display: the head where the soldier's motion
    // has put it, and the soldier's name (null: none).
    virtual KQVector3 GetAnimatedHeadPosition() const { return GetEyePosition(); }
    virtual const char* GetLeaderName() const { return nullptr; }

protected:
    ~ISimCameraLeader() = default;
};

// Finds the soldier of a game-object id as a camera leader (kMsgID_FollowHuman); null when
// there is none to follow.
class ISimCameraLeaderSource {
public:
    virtual ISimCameraLeader* FindCameraLeader(std::uint32_t gameObjectID) = 0;

protected:
    ~ISimCameraLeaderSource() = default;
};

// A soldier the leader has seen, as the aim target's choice asks it.
class ISimAimCandidate {
public:
    virtual std::uint32_t GetAimCandidateID() const = 0;
    virtual bool IsSimHuman() const = 0;
    virtual bool IsOutOfAction() const = 0;
    // Main-clock seconds of its death.
    virtual float GetTimeOfDeath() const = 0;
    virtual std::int32_t GetCompanyID() const = 0;
    virtual bool IsNeutral() const = 0;
    virtual bool IsInvalidTarget() const = 0;
    // Its eye (the chest point of the aim) and its head.
    virtual KQVector3 GetAimEyePosition() const = 0;
    virtual KQVector3 GetAimHeadPosition() const = 0;

protected:
    ~ISimAimCandidate() = default;
};

// What the aim target's choice asks of the game: the soldiers by id, the clock, whether the
// player gets aim assistance (option, game mode, difficulty), and its ray.
class ISimCameraAimWorld {
public:
    virtual const ISimAimCandidate* FindAimCandidate(std::int32_t id) const = 0;
    virtual float GetAimTime() const = 0;
    virtual bool IsAimAssistEnabled(std::uint32_t playerIndex) const = 0;
    // True when the line from `from` to `to` hits something other than the leader;
    // hitID the soldier it hit (-1: the world).
    virtual bool CastAimRay(const KQVector3& from, const KQVector3& to, std::int32_t& hitID) const = 0;

protected:
    ~ISimCameraAimWorld() = default;
};

// The rays the camera casts to keep out of walls: true on a hit within length, with its
// distance. Null in the camera: nothing is ever hit.
class ISimCameraRays {
public:
    virtual bool CastCameraRay(const KQVector3& from, const KQVector3& direction, float length, std::uint32_t mask,
                               float& hitDistance) const = 0;

protected:
    ~ISimCameraRays() = default;
};
