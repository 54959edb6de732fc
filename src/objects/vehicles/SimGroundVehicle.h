// SimGroundVehicle: the vehicle that drives on the ground, on wheels (a truck) or on treads
// (a tank): its body, wheel and tread nodes, engine blocks and gas tanks, the driving inputs
// its AI driver sets, and the ray-cast physics vehicle that moves it (SimGroundVehiclePhysics.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/containers/KQArray.h"
#include "core/math/KQBoundbox.h"
#include "objects/vehicles/SimVehicle.h"
#include "simulation/groundvehicle/GroundVehicleSetup.h"

class GroundVehicleAction;
class IKQNode;
class IMotionManager;
class MotionBank;
class IBoneList;
class StandStillWouldYaAction;
class VehicleShape;
struct SimPhysicsData;

namespace plat::phys {
class RigidBody;
class RaycastVehicle;
struct VehicleDriverInput;
}  // namespace plat::phys

inline constexpr std::uint16_t kClassID_SimGroundVehicle = 40;

class SimGroundVehicle : public SimVehicle {
public:
    static constexpr std::uint32_t kMaxWheels = 16;
    static constexpr std::uint16_t kFirstTreadBone = 1;
    static constexpr std::uint16_t kLastTreadBone = 13;
    static constexpr float kTreadWheelOffset = 0.2f;
    // The world effect a launcher's shot starts at its muzzle.
    static constexpr std::int32_t kLauncherMuzzleEffect = 2;
    static constexpr float kShakeDistance = 30.0f;
    static constexpr float kShakeAmplitude = 0.05f;
    static constexpr float kShakeDuration = 0.1f;
    static constexpr float kShakePeriod = 0.1f;
    // The tread animation runs at full speed from this speed (m/s) on.
    static constexpr float kFullTreadSpeed = 2.66f;
    static constexpr float kGroundClearance = 0.001f;
    // Collision filter words of the bodies: main body, a part that hits nothing, treads.
    static constexpr std::uint32_t kFilterMainBody = 0x200;
    static constexpr std::uint32_t kFilterPart = 0x400;
    static constexpr std::uint32_t kFilterTreads = 0x20000;
    // Hit locations of the bodies (wheels are 1 + their index).
    static constexpr std::uint32_t kLocationChassis = 0;
    static constexpr std::uint32_t kLocationTreads = 35;
    static constexpr std::uint32_t kLocationTurret = 36;
    static constexpr std::uint32_t kLocationBarrel = 37;

    SimGroundVehicle();
    ~SimGroundVehicle() override;

    // --- KQGameObject
    std::uint16_t GetClassID() const override { return kClassID_SimGroundVehicle; }
    // The base's runnable update after the dying countdown, then the engine sound (the
    // audio controller's).
    void Update() override;
    // The base's form, then a value, the engine block (flag, then its value and whether its
    // effect shows) and the body node's rotation (nine floats).
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;

    // --- VokSimController
    std::uint32_t GetNumberOfExplosionDamageLocations() const override { return kNumExplosionDamageLocations; }
    // The centre of the collision box, and that centre moved to 3 box lengths ahead and
    // behind, in the world (SimGroundVehicleDamage.cpp).
    KQVector3 GetExplosionDamageLocation(std::uint32_t index) const override;
    // The centre of the body node's sphere.
    KQVector3 GetTorsoPosition() const override;
    // A tracer is shown from the muzzle of a firearm; a launcher or main gun shakes the
    // cameras of local players within 30 m.
    void HandleFiredWeapon(std::int32_t slot, const KQVector3& direction) override;
    // The damage model (SimGroundVehicleDamage.cpp), decided on the simulation's master.
    void ApplyGunshot(const GunshotHit& hit, float& energy) override;
    void ApplyExplosion(VokSimController* source, const ExplosionData* explosion, std::uint32_t location, bool forced,
                        bool shaped, bool inFront, bool inCone, const KQPlane* conePlanes, float distance,
                        const KQVector3& centre, const KQVector3& direction, bool first) override;
    // The whole blast on the first damage location it reaches.
    void ApplyExplosionToLocations(VokSimController* source, bool forced, KQSimRoom* room, const KQVector3& centre,
                                   const ExplosionData* explosion, std::int32_t serial) override;
    void ApplyShapedExplosionToLocations(VokSimController* source, bool forced, KQSimRoom* room,
                                         const KQVector3& centre, std::int32_t unused, const KQPlane& dividingPlane,
                                         const KQPlane* frontPlanes, const KQPlane* rearPlanes,
                                         const ExplosionData* explosion, std::int32_t serial) override;
    void Enable() override;
    void Disable() override;
    // On every console, from kMsgID_VehicleDamaged.
    void ApplyVehicleDamage(std::uint32_t collisionFlags, std::uint16_t flags, const KQVector3& point,
                            const KQVector3& normal) override;
    // The chassis shape's gas tank and engine block the last ray met (-1 none).
    std::int32_t GetHitGasTank() const override;
    std::int32_t GetHitEngine() const override;
    void ClearHitGasTank() override;
    void ClearHitEngine() override;

    // --- SimVehicle
    void SetVehiclePosition(const KQVector3& position) override;
    bool IsGroundVehicle() const override { return true; }
    bool StopsWithoutDriver() const override { return mIsWheeled; }
    bool CanFireItem(std::uint8_t) const override { return true; }
    void SetHoldStill(bool hold) override;
    // The base's door routine.
    bool SetDoorOpen(bool driverSide, std::uint32_t door, bool open) override { return MoveDoor(driverSide, door, open); }
    // The gas tank nearest the point (the lower index on a tie); -1 without any.
    std::int32_t GetNearestGasTank(const KQVector3& point, KQVector3& out) const override;
    void GetGasTankPosition(std::int32_t index, KQVector3& out) const override;
    void GetEnginePosition(KQVector3& out) const override;
    bool HasGasTanks() const override { return mGasTankNodes.Size() > 0; }
    bool HasEngines() const override { return mEngineNodes.Size() > 0; }
    bool InitializeModels() override;
    void PlaceVehicle() override;
    void CreateDestructionData() override;
    void UpdateTurrets() override;
    void TriggerDestruction() override;
    void GetWorldSeatPosition(KQVector3& out, std::uint32_t seat) const override;
    void GetWorldSeatDirection(KQVector3& out, std::uint32_t seat) const override;
    void GetWorldSeatRotation(KQQuat& out, std::uint32_t seat) const override;
    void GetWorldDismountQueuePosition(KQVector3& out) const override;
    void GetWorldDismountQueueRotation(KQQuat& out) const override;

    // --- Driving, set by the vehicle AI; they act at the next physics synchronisation. A
    // value out of range is asserted and not taken.
    void SetGas(float value);
    void SetBrake(float value);
    void SetSteering(float value);
    void SetHandBrake(bool on) { mHandBrake = on; }
    float GetGas() const { return mGas; }
    float GetBrake() const { return mBrake; }
    float GetSteering() const { return mSteering; }
    bool GetHandBrake() const { return mHandBrake; }
    // The vehicle's speed, negative while it moves against its facing.
    float GetSignedSpeed() const;
    // A live local player sits in the driver's seat: his stick drives, not the vehicle AI.
    bool IsDrivenByLocalPlayer() const;
    // A driver's movement stick as driving inputs: forward (back negative) is gas or brake
    // and reverse, side (right positive) steers; inside the dead zone neither acts, and a
    // vehicle left standing without a pedal gets the hand brake.
    void TakeDriverStick(float forward, float side);
    static constexpr float kStickDeadZone = 0.05f;
    static constexpr float kHandBrakeSpeed = 0.5f;
    // The engine block's centre in the world, by the body node.
    void GetEngineBlockWorldPosition(KQVector3& out) const;

    // --- Physics steps (SimGroundVehiclePhysics.cpp)
    // Hands the driving inputs to the physics vehicle: a dead vehicle gets none and the hand
    // brake; gas drives with a negative pedal, and wins over the brake.
    void UpdateDriverInput();
    void UpdateWheelsAndTreads();
    // Once per wheel: its friction times 10 and its radius times 0.6. An index past the
    // wheels is asserted and ignored.
    void DamageWheel(std::int32_t wheel);

    // --- Queries
    bool IsWheeled() const { return mIsWheeled; }
    bool HasTreads() const { return mSetupInfo.mTracked != 0; }
    const GroundVehicleSetupInfo& GetSetupInfo() const { return mSetupInfo; }
    IKQNode* GetBody() const { return mBody; }
    IKQNode* GetTreadsNode() const { return mTreadsNode; }
    std::uint32_t GetNumWheelNodes() const { return mWheelNodes.Size(); }
    std::uint32_t GetNumGasTanks() const { return mGasTankNodes.Size(); }
    std::uint32_t GetNumEngines() const { return mEngineNodes.Size(); }
    bool IsWheelDamaged(std::uint32_t wheel) const { return wheel < kMaxWheels && mWheelDamaged[wheel]; }
    float GetInputX() const { return mInputXPosition; }
    float GetInputY() const { return mInputYPosition; }
    bool IsHoldingStill() const { return mHoldStillActive; }
    bool IsPhysicsAsleep() const { return mPhysicsAsleep; }
    VehicleShape* GetVehicleShape() const override { return mVehicleShape; }
    plat::phys::RaycastVehicle* GetRaycastVehicle() const { return mRaycastVehicle; }
    plat::phys::RigidBody* GetChassisBody() const { return mChassisBody; }
    plat::phys::RigidBody* GetTurretBody() const { return mTurretRigidBody; }
    plat::phys::RigidBody* GetBarrelBody() const { return mBarrelRigidBody; }
    plat::phys::RigidBody* GetTreadsBody() const { return mTreadsRigidBody; }
    std::uint32_t GetNumWheelBodies() const { return mWheelRigidBodies.Size(); }
    plat::phys::RigidBody* GetWheelBody(std::uint32_t i) const {
        return i < mWheelRigidBodies.Size() ? mWheelRigidBodies[i] : nullptr;
    }
    const plat::phys::VehicleDriverInput* GetDriverInput() const { return mDriverInput.get(); }
    // The tread material's last animation value.
    float GetTreadAnimationSpeed() const { return mTreadAnimationSpeed; }
    // The tread animation value at a speed: -speed / 2.66 down to -1, and 0 under 0.0266.
    static float TreadAnimationSpeed(float speed);
    // How hard a launcher's shot at that distance shakes a camera: 0.05 at the muzzle, down
    // to 0 at 30 m and beyond.
    static float LauncherShakeAmplitude(float distance);

    // --- Damage (SimGroundVehicleDamage.cpp): the flags of kMsgID_VehicleDamaged, the hit
    // locations' ranges, and the rules' values.
    static constexpr std::uint16_t kDamage_Destroyed = 0x01;
    static constexpr std::uint16_t kDamage_Gunshot = 0x02;
    static constexpr std::uint16_t kDamage_Explosion = 0x04;
    static constexpr std::uint16_t kDamage_DirectHit = 0x08;
    static constexpr std::uint16_t kDamage_EngineBlock = 0x10;
    static constexpr std::uint16_t kDamage_GasTank = 0x20;
    static constexpr std::uint16_t kDamage_Wheel = 0x40;
    static constexpr std::uint32_t kFirstWheelLocation = 1;
    static constexpr std::uint32_t kFirstEngineLocation = 17;
    static constexpr std::uint32_t kFirstGasTankLocation = 26;
    static constexpr std::uint32_t kNumExplosionDamageLocations = 3;
    static constexpr float kExplosionLocationReach = 3.0f;
    // Gas-tank hits that add up past this blow the vehicle up.
    static constexpr float kGasTankExplosionEnergy = 13000.0f;
    // Engine damage past the file's kill energy is announced this long after.
    static constexpr float kDyingTime = 4.0f;
    // What a blast that is not lethal takes, when the armour's chance lets it.
    static constexpr float kBlastDamage = 30.0f;
    float GetGasTankDamage() const { return mGasTankDamage; }
    bool IsEngineBlockEffectShown() const { return mEngineBlockEffectShown; }
    // The destroyed look: a burning hull, or, once the destruction has started, the body's
    // own bodies out of the world and the treads hidden.
    void ShowDestruction(std::uint16_t flags, const KQVector3& point);
    void NotifyVehicleAI(bool destroyed);

    // The box of the models of a node and of its model children (their local placement
    // carried), in the node's own space or, asked, its parent's; false when it holds none.
    static bool ModelBoxOf(IKQNode* node, bool inParentSpace, KQBoundbox& out);

protected:
    // The treads' animator, its bones and its motions; the tests give their own. Null: none.
    virtual IMotionManager* CreateTreadsMotionManager();
    virtual const IBoneList* GetTreadsBoneList() const;
    virtual MotionBank* GetTreadsMotionBank() const;
    // The end of the dying countdown: the damage model announces the death.
    virtual void OnDyingEnd();

private:
    // Damage: every living rider dies in a lethal blast; the first damage location a blast
    // reaches (any one when forced); whether its sphere touches the collision box.
    void KillRiders(VokSimController* source, const ExplosionData* explosion, const KQVector3& centre);
    bool FindBlastLocation(bool forced, const KQVector3& centre, float& distance, KQVector3& direction) const;
    bool BlastReachesBox(const KQVector3& centre, float radius) const;
    float mGasTankDamage = 0.0f;

    void CreateTreads();
    void BuildWheelList();
    void BuildTreadWheels();
    void BuildWheels();
    void CreateEngineAndGasTankShapes();
    void CreateTreadsRigidBody();
    void CreateTurretBodies(const KQQuat& facing);
    void SetTreadMaterialSpeed(float value);
    void ReleasePhysics();
    VehicleShape* CreateHull(IKQNode* node, bool inParentSpace, const KQString& name);
    // The rotation that turns the x axis onto the state's facing.
    KQQuat FacingRotation() const;
    KQVector3 ChassisPosition() const;

    bool mIsWheeled = false;
    IKQNode* mBody = nullptr;
    IKQNode* mTreadsNode = nullptr;
    IKQNode* mTreadShapeNode = nullptr;
    KQArray<IKQNode*> mWheelNodes{kMaxWheels};
    KQArray<IKQNode*> mEngineNodes{4};
    KQArray<IKQNode*> mGasTankNodes{4};
    KQArray<plat::phys::RigidBody*> mWheelRigidBodies{kMaxWheels};
    GroundVehicleSetupInfo mSetupInfo;
    bool mEngineBlockExists = false;
    bool mEngineBlockEffectShown = false;
    KQBoundbox mEngineBlockBox;
    float mEngineBlockValue = -1.0f;
    std::int32_t mStreamedValue = 0;
    IMotionManager* mMotionManager = nullptr;
    plat::phys::RigidBody* mTurretRigidBody = nullptr;
    plat::phys::RigidBody* mBarrelRigidBody = nullptr;
    plat::phys::RigidBody* mTreadsRigidBody = nullptr;
    // The chassis body is the physics vehicle's; the vehicle owns it for the physics world.
    plat::phys::RigidBody* mChassisBody = nullptr;
    plat::phys::RaycastVehicle* mRaycastVehicle = nullptr;
    std::unique_ptr<plat::phys::VehicleDriverInput> mDriverInput;
    std::unique_ptr<GroundVehicleAction> mGroundVehicleAction;
    GroundVehicleSetup mVehicleSetup;
    float mInputXPosition = 0.0f;
    float mInputYPosition = 0.0f;
    float mGas = 0.0f;
    float mBrake = 0.0f;
    float mSteering = 0.0f;
    bool mHandBrake = false;
    bool mWheelDamaged[kMaxWheels] = {};
    std::unique_ptr<StandStillWouldYaAction> mHoldStillAction;
    bool mHoldStillActive = false;
    VehicleShape* mVehicleShape = nullptr;
    VehicleShape* mTurretShape = nullptr;
    VehicleShape* mBarrelShape = nullptr;
    bool mTurretBodiesInWorld = false;
    // The physics data the hulls' mesh shapes read (they live as long as the physics).
    std::vector<std::unique_ptr<SimPhysicsData>> mHullData;
    bool mPhysicsAsleep = false;
    KQVector3 mSleepPosition{0.0f, 0.0f, 0.0f};
    float mTreadAnimationSpeed = 0.0f;

    static std::int32_t sTreadCounter;
};
