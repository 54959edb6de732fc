// SimCameraSoldier: a soldier of the simulation as a player camera's leader, read through
// its query interfaces; the scene's rays the cameras keep out of walls with, and the game
// the aim target is chosen in.
#pragma once

#include <cstdint>

#include "simulation/camera/ISimCameraLeader.h"

class ISimGun;
class VokSimController;

// The mounted gun a camera's leader mans, as the reticule the HUD shows in place of his.
class SimCameraGunReticule : public ISimCameraReticule {
public:
    void Bind(const ISimGun* gun) { mGun = gun; }
    const ISimGun* GetGun() const { return mGun; }
    bool IsReticuleSteady() const override;
    float GetAccuracyFraction() const override;

private:
    const ISimGun* mGun = nullptr;
};

class SimCameraSoldier : public ISimCameraLeader, public ISimCameraLeaderSource {
public:
    // The soldier the camera follows this frame (not owned; null: none). The simulation
    // binds it again every frame from the player's avatar or followed soldier.
    void Bind(VokSimController* soldier);
    VokSimController* GetSoldier() const { return mSoldier; }
    // The reticule of the gun the bound soldier mans; null while he mans none.
    const ISimCameraReticule* GetMannedGunReticule() const { return mGunReticule.GetGun() ? &mGunReticule : nullptr; }

    // --- ISimCameraLeaderSource: binds to the listed soldier of that id.
    ISimCameraLeader* FindCameraLeader(std::uint32_t gameObjectID) override;

    // --- ISimCameraLeader
    std::uint32_t GetCameraLeaderID() const override;
    // The soldier's camera point, or its view point before its first update places it.
    KQVector3 GetEyePosition() const override;
    KQVector3 GetFacingDirection() const override;
    float GetCurrentFieldOfView() const override;
    float GetTargetFieldOfView() const override;
    float GetMovementSpeed() const override;
    bool IsAttachedToVehicle() const override;
    bool IsUpright() const override;
    bool IsProne() const override;
    bool IsPeekingLeft() const override;
    KQVector3 GetAimLookDirection() const override;
    KQVector3 GetAimMuzzlePosition() const override;
    std::int32_t GetAwarenessIndex() const override;
    std::int32_t GetCompanyID() const override;
    // A firearm in hand that is not a launcher.
    bool HoldsAssistedFirearm() const override;
    bool IsReticuleSteady() const override;
    KQVector3 GetLeaderPosition() const override;
    KQQuat GetLeaderRotation() const override;
    bool IsBodyHidden() const override;
    void SetBodyHidden(bool hidden) override;
    bool IsLocalPlayerLeader() const override;
    std::uint8_t GetLeaderControllerIndex() const override;
    float GetAccuracyFraction() const override;
    void SetFieldsOfView(float radians) override;
    // The head bone's place; the soldier's object name.
    KQVector3 GetAnimatedHeadPosition() const override;
    const char* GetLeaderName() const override;

private:
    VokSimController* mSoldier = nullptr;
    SimCameraGunReticule mGunReticule;
};

// The collision scene's ray for the cameras: the nearest hit within length, leaving out the
// bodies whose filter word shares a bit with the mask.
class SimCameraSceneRays : public ISimCameraRays {
public:
    bool CastCameraRay(const KQVector3& from, const KQVector3& direction, float length, std::uint32_t mask,
                       float& hitDistance) const override;
};

// The aim target's game: the listed soldiers by id, the main clock, the assistance the game
// allows (not in a multiplayer lobby of solo or team play, not on the hard difficulty) and
// the scene's ray from the muzzle (mask 6).
class SimCameraAimWorld : public ISimCameraAimWorld {
public:
    static constexpr std::uint32_t kAimRayMask = 6;
    const ISimAimCandidate* FindAimCandidate(std::int32_t id) const override;
    float GetAimTime() const override;
    bool IsAimAssistEnabled(std::uint32_t playerIndex) const override;
    bool CastAimRay(const KQVector3& from, const KQVector3& to, std::int32_t& hitID) const override;
};
