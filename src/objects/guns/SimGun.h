// SimGun: a mounted gun placed in a mission (a machine gun on its mount or an anti-aircraft
// gun): a model whose "<gun>" node turns and tilts, the firearm that carries its gun data,
// a keyframed box in the physics world, the gunner who mans it from behind, its replicated
// aim and fire state, and the heat its bursts build up.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "core/math/KQPlane.h"
#include "core/math/KQQuat.h"
#include "core/math/KQVector.h"
#include "objects/guns/SimGunState.h"
#include "objects/items/Firearm.h"
#include "sim/objects/ISimGun.h"
#include "simulation/controller/VokSimController.h"
#include "world/physics/RigidBodyCollisionFilter.h"

class GunFile;
class KQAudioController;
class KQGameMessage;
class KQSimRoom;
class Room;

namespace plat::phys {
class RigidBody;
class World;
}

inline constexpr std::uint16_t kClassID_SimGun = 52;

class SimGun : public VokSimController, public ISimGun {
public:
    enum OperatingState : std::int32_t { kGunNormal = 0, kGunOverheating = 1, kGunOverheated = 2 };

    static constexpr std::uint32_t kNumUpdateTimes = 16;
    static constexpr float kManningDistanceSquared = 4.0f;
    static constexpr float kManningAngle = 0.7853982f;  // behind the gun within 45 degrees
    static constexpr float kReachAngle = 1.5707964f;
    static constexpr float kDefaultSeatDistance = 0.95f;
    static constexpr float kManningLift = 2.0f;
    static constexpr float kClearanceRayLength = 1.0f;
    static constexpr std::uint32_t kClearanceRayFilter = 155521;
    static constexpr std::uint32_t kAimingRayFilter = 1;
    static constexpr float kHorizStepsPerRadian = 7.639437f;  // 48 steps a turn
    static constexpr float kVertStepsPerRadian = 1.4323945f;  // 9 steps a turn
    static constexpr std::uint32_t kBodyFilter = RigidBodyCollisionFilter::kFlag_MountedGun;
    // Firing and heat.
    static constexpr float kShotRange = 10000.0f;
    static constexpr float kMaxInaccuracy = 1500.0f;
    static constexpr float kCoolingPerSecond = 5.0f;
    static constexpr float kOverheatingHeat = 40.0f;
    static constexpr float kOverheatedHeat = 50.0f;
    static constexpr float kCooldownTime = 3.0f;
    static constexpr float kHeatAfterCooldown = 20.0f;
    static constexpr std::uint8_t kDamageKind_Gunshot = 2;
    static constexpr std::uint8_t kDamageKind_Explosion = 4;
    static constexpr std::uint8_t kDamageKind_Hit = 8;

    SimGun();
    ~SimGun() override;

    // --- KQGameObject and VokSimController
    std::uint16_t GetClassID() const override { return kClassID_SimGun; }
    const char* RandomKind() const override { return "gun"; }
    // After the base's form: the current and last-frame states, operating state, heat,
    // overheat time, the gun file's name, the firearm, the base direction, the actor's
    // position and rotation and the floor record. A malformed form fails the stream and
    // leaves the gun as it was.
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;
    // From kMsgID_InitSimGun: type name, gun data index (u16), location, base direction.
    void Initialize(KQObject* initData) override;
    KQGameObjectState* GetGameObjectState() override { return &mCurrentState; }
    void HandleMessage(KQGameMessage* msg) override;
    void RegisterMessageHandlers() override;
    void UnregisterMessageHandlers() override;
    void Update() override;
    void PackModelIndex(std::uint32_t modelIndex, std::uint32_t& location) const override {
        PackModelBits(modelIndex, location);
    }
    std::uint32_t UnpackModelIndex(std::uint32_t location) const override { return ModelBits(location); }
    bool FireWeapon(std::int32_t slot) override;
    KQVector3 GetMuzzlePosition(std::int32_t) const override { return mMuzzlePosition; }
    bool IsTracerRound(std::int32_t) const override { return true; }
    // A round it fired along direction: heat, and its tracer from the muzzle.
    void HandleFiredWeapon(std::int32_t slot, const KQVector3& direction) override;
    KQObject* GetItem(std::int32_t slot) const override;
    bool IsFirearmAt(std::int32_t slot) const override { return slot == 0; }
    // The accepted shot stops in the gun; the hit is reported.
    void ApplyGunshot(const GunshotHit& hit, float& energy) override;
    void ApplyExplosion(VokSimController* source, const ExplosionData* explosion, std::uint32_t location, bool forced,
                        bool shaped, bool inFront, bool inCone, const KQPlane* conePlanes, float distance,
                        const KQVector3& centre, const KQVector3& direction, bool first) override;
    // The master's handler of the damage report: a gun takes no damage.
    void ApplyControllerDamage(std::uint32_t collisionFlags, std::uint8_t flags, const KQVector3& point,
                               const KQVector3& normal, const KQVector3& direction) override;
    std::int32_t ExpendRound(std::int32_t slot) override;
    void StartedShooting() override;
    void StoppedShooting() override;
    void Disable() override;
    bool CanTarget(const VokSimController* soldier) const override { return soldier && CanBeMannedBy(*soldier); }
    ISimGun* GetSimGunInterface() override { return this; }
    KQVector3 GetMuzzleDirection() const { return mMuzzleDirection; }
    // A hit seen by a ray: reported as damage kind 8.
    void ReportHit(const void* ignored, const KQVector3& point, const KQVector3& normal);

    // --- IVokSimController
    KQVector3 GetFacingDirection() const override { return mBaseDirection; }
    // Manned guns are out of action for anyone else.
    bool IsDead() const override { return mGunnerID != -1; }
    bool IsSimGun() const override { return true; }
    KQVector3 GetMuzzlePoint(std::uint32_t) const override { return mMuzzlePosition; }
    KQVector3 GetTargetPoint() const override;

    // --- ISimGun
    bool IsAAGun() const override { return mCurrentState.IsFreeTraverse(); }
    // The AI's "attached" gun is the state's flag bit 0, which is the anti-aircraft bit: the
    // gun whose seat turns with the barrel, the one that can take aircraft.
    bool IsAttached() const override { return IsAAGun(); }
    bool IsFiring() const override { return mCurrentState.mIsFiring != 0; }
    VokSimController* GetGunner() const override { return mGunner; }
    KQNode* GetGunModelNode() const override { return mGunNode; }
    float GetAimHeading() const override { return mBaseHeading + mCurrentState.mGunHorizAngle; }
    bool CanBeMannedBy(const VokSimController& soldier) const override;
    bool CanBeReachedBy(const VokSimController& soldier) const override;
    bool CanAimAt(const KQVector3& point) const override;
    KQVector3 GetManningPoint() const override;
    void SetHorizontalAngle(float heading) override;
    void SetVerticalAngle(float angle) override;
    void StartFiring() override;
    void FireDueRounds() override;
    void StopFiring() override;
    void SetGunner(VokSimController* soldier) override;
    void ClearGunner() override;
    void SaveFrameStates() override;
    // Its rounds spread by the gun file's standing accuracy, which no shot or turn changes.
    float GetReticuleAccuracyFraction() const override;
    bool IsReticuleSteady() const override { return true; }

    // The manning point turned with the barrel's horizontal angle.
    KQVector3 GetManningPosition() const;
    const KQVector3& GetBaseDirection() const { return mBaseDirection; }
    float GetBaseHeading() const { return mBaseHeading; }
    const SimGunState& GetCurrentState() const { return mCurrentState; }
    const SimGunState& GetRemoteState() const { return mRemoteState; }
    std::int32_t GetGunnerID() const { return mGunnerID; }
    std::int32_t GetOperatingState() const { return mOperatingState; }
    float GetHeat() const { return mHeat; }
    float GetOverheatTime() const { return mOverheatTime; }
    float GetUpdateInterval() const { return mUpdateInterval; }
    float GetNextUpdateTime() const { return mNextUpdateTime; }
    const GunFile* GetGunData() const { return mGunData; }
    const Firearm& GetFirearm() const { return mFirearm; }
    plat::phys::RigidBody* GetBody() const { return mBody; }
    std::uint8_t GetLastHorizStep() const { return mLastHorizStep; }
    // The seconds between two rounds at the first fire mode's rate (0 without a rate).
    float GetFireInterval() const;
    // The spread of a player's rounds about the barrel: the standing accuracy of the gun file
    // over the most inaccuracy.
    float GetRoundSpread() const;
    // The aiming lines of every gun ("showFixedGunAiming").
    static bool IsAimingShown() { return sShowAiming; }
    static void SetAimingShown(bool on) { sShowAiming = on; }
    // The gun's audio controller, attached with its models and detached at its destruction.
    KQAudioController* GetAudioController() const { return mAudioController; }

protected:
    // The model of the gun file (the renderer's scene file of that name); null when none loads.
    virtual KQNode* LoadModel(const KQString& fileName);

private:
    bool InitializeModels(KQSimRoom* room);
    void UpdateBounds();
    void ComputeManningPosition();
    void ComputeBaseHeading();
    void UpdateGunNode();
    void RecordUpdateArrival(float time);
    void ComputeAngularRates();
    void CreateBody(const KQVector3& location);
    void DestroyBody();
    // The seat's horizontal distance and the floor below a point raised above the gun.
    float SeatDistance() const;
    KQVector3 FloorBelow(KQVector3 point) const;
    bool BarrelBlocked() const;
    void BroadcastStep(float angle, float stepsPerRadian, std::uint8_t& lastStep);
    void HandleUpdateSimGun(KQGameMessage* msg);
    void HandleControllerManipulated(KQGameMessage* msg);
    void HandleChangeOperatingState(KQGameMessage* msg);
    void DrawAimingLine();
    // Firing and heat.
    void AddHeat();
    void SetOperatingState(std::int32_t state);
    void UpdateOperatingState();
    void SendDamageReport(std::uint32_t location, std::uint8_t kind, const KQVector3& a, const KQVector3& b,
                          const KQVector3& c);
    bool IsGunnerLocalPlayer() const;
    // A local player mans the gun and his options let his controller shake.
    bool IsGunnerVibrating() const;

    SimGunState mCurrentState;
    SimGunState mLastFrameState;
    SimGunState mRemoteState;
    const GunFile* mGunData = nullptr;
    std::uint16_t mGunDataIndex = 0xFFFF;
    KQVector3 mBaseDirection{0.0f, 0.0f, 0.0f};
    float mBaseHeading = 0.0f;
    KQVector3 mManningPosition{0.0f, 0.0f, 0.0f};
    KQVector3 mCameraPoint{-0.4f, 0.0f, 0.44f};
    KQVector3 mWorldCameraPoint{0.0f, 0.0f, 0.0f};
    KQVector3 mMuzzlePosition{0.0f, 0.0f, 0.0f};
    KQVector3 mMuzzleDirection{1.0f, 0.0f, 0.0f};
    KQVector3 mMuzzleFlashOffset{0.0f, 0.0f, 0.0f};
    KQQuat mMuzzleFlashRotation;
    KQNode* mGunNode = nullptr;
    bool mFloorValid = false;
    KQPlane mFloorPlane;
    KQSimRoom* mFloorRoom = nullptr;
    float mFloorHeight = 0.0f;
    Firearm mFirearm;
    VokSimController* mGunner = nullptr;
    std::int32_t mGunnerID = -1;
    std::int32_t mOperatingState = kGunNormal;
    float mHeat = 0.0f;
    float mOverheatTime = 0.0f;
    float mNextUpdateTime = 0.0f;
    float mUpdateTimes[kNumUpdateTimes] = {};
    float mUpdateInterval = 0.05f;
    bool mExtrapolationDone = false;
    std::uint8_t mLastHorizStep = 0;
    std::uint8_t mLastVertStep = 0;
    plat::phys::RigidBody* mBody = nullptr;
    plat::phys::World* mBodyWorld = nullptr;  // the world the body is in
    // The firing sounds, from the sound manager (null without one).
    KQAudioController* mAudioController = nullptr;

    static inline bool sShowAiming = false;
};
