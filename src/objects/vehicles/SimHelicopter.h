// SimHelicopter: the simulated helicopter: one physics body its AI (or a test, or a pilot's
// pad) steers by velocity commands in the helicopter's own frame, two rotors (top and rear,
// each a still and a motion-blurred model) that spin up and down, the landing test of its
// placement, its stream form, and its damage: a fatal gunshot sets it burning for four
// seconds before it explodes (SimAirVehicleDamage.cpp).
#pragma once

#include <cstdint>

#include "core/math/KQQuat.h"
#include "core/math/KQVector.h"
#include "objects/vehicles/SimVehicle.h"

namespace plat::phys {
class RigidBody;
}

inline constexpr std::uint16_t kClassID_SimHelicopter = 39;

class SimHelicopter : public SimVehicle {
public:
    // Three turns a second at full speed; the blurred models show from 4.5π.
    static constexpr float kMaxRotorRate = 18.849556f;
    static constexpr float kBlurRate = 14.137167f;
    static constexpr float kSpinUpTime = 2.0f;
    static constexpr float kSpinDownTime = 5.0f;
    static constexpr float kLandingTolerance = 0.5f;
    static constexpr std::uint32_t kNumStrobeSteps = 53;
    static constexpr std::uint32_t kNumThrottleSamples = 20;
    static constexpr float kBurnTime = 4.0f;
    // The passengers a destroying blast reaches: their bone 10 within 2.0.
    static constexpr float kPassengerBlastRadiusSquared = 4.0f;
    static constexpr std::uint32_t kPassengerBlastBone = 10;
    static constexpr std::uint16_t kNoRoom = 0xFFFF;
    // The body.
    static constexpr float kMass = 10000.0f;
    static constexpr float kDamping = 0.2f;
    static constexpr float kFriction = 0.9f;
    static constexpr float kRestitution = 0.005f;
    static constexpr std::uint32_t kBodyFilter = 0x200;

    // The factor on the drawn turn of the blurred top rotor at each strobe step: steady,
    // then slowing and turning slowly backwards.
    static float StrobeFactor(std::uint32_t step);

    struct Propellor {
        KQNode* mBlurryNode = nullptr;
        KQNode* mRealNode = nullptr;
        float mAngle = 0.0f;  // 0..2π
    };

    SimHelicopter();
    ~SimHelicopter() override;

    std::uint16_t GetClassID() const override { return kClassID_SimHelicopter; }
    void Update() override;
    // The vehicle's form, the landed byte, three floats, the room id (16 bits, 0xFFFF none).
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
    void Disable() override;
    void SetVehiclePosition(const KQVector3& position) override;
    bool IsHelicopter() const override { return true; }
    bool CanFireItem(std::uint8_t) const override { return true; }
    bool InitializeModels() override;
    // The body, then the placement on the vehicle's start.
    void PlaceVehicle() override;
    void UpdateKind() override;
    // Explode: destroyed at once (a script's or the console's destruction).
    void TriggerDestruction() override;
    void GetWorldSeatPosition(KQVector3& out, std::uint32_t seat) const override;
    void GetWorldSeatDirection(KQVector3& out, std::uint32_t seat) const override;
    void GetWorldSeatRotation(KQQuat& out, std::uint32_t seat) const override;
    void GetWorldDismountQueuePosition(KQVector3& out) const override { out = KQVector3(0.0f, 0.0f, 0.0f); }
    void GetWorldDismountQueueRotation(KQQuat& out) const override { out = KQQuat(); }

    // --- Velocity commands (the AI, a test or a pilot): v from -1 to 1 commands
    // v / 2 × (max − min) on its axis; v outside, or an empty range, is refused with an
    // assertion and changes nothing.
    void SetAngularVelocityRangeX(float min, float max);
    void SetAngularVelocityRangeY(float min, float max);
    void SetAngularVelocityRangeZ(float min, float max);
    void GetAngularVelocityRangeX(float& min, float& max) const;
    void GetAngularVelocityRangeY(float& min, float& max) const;
    void GetAngularVelocityRangeZ(float& min, float& max) const;
    void SetLinearVelocityRange(const KQVector3& min, const KQVector3& max);
    void GetLinearVelocityRange(KQVector3& min, KQVector3& max) const;
    void SetAngularVelocityX(float v) { SetCommand(mDesiredAngularVelocity, mAngularVelocityRange, 0, v); }
    void SetAngularVelocityY(float v) { SetCommand(mDesiredAngularVelocity, mAngularVelocityRange, 1, v); }
    void SetAngularVelocityZ(float v) { SetCommand(mDesiredAngularVelocity, mAngularVelocityRange, 2, v); }
    void SetLinearVelocityX(float v) { SetCommand(mDesiredLinearVelocity, mLinearVelocityRange, 0, v); }
    void SetLinearVelocityY(float v) { SetCommand(mDesiredLinearVelocity, mLinearVelocityRange, 1, v); }
    void SetLinearVelocityZ(float v) { SetCommand(mDesiredLinearVelocity, mLinearVelocityRange, 2, v); }
    float GetAngularVelocityX() const { return mDesiredAngularVelocity.x; }
    float GetAngularVelocityY() const { return mDesiredAngularVelocity.y; }
    float GetAngularVelocityZ() const { return mDesiredAngularVelocity.z; }
    const KQVector3& GetLinearVelocity() const { return mDesiredLinearVelocity; }
    void AddThrottleSample(float value);
    float GetAverageThrottle() const;
    // 0 when the rotors stand, 1 at full speed.
    float GetRotorSpeed() const { return mRotorRate / kMaxRotorRate; }
    // Each rotor's still model: its place in the world, the world direction it turns about
    // (the top one the vertical, the rear one -y, each turned by its node) and its radius
    // (half its bounding sphere's). Without the model, the origin, the untouched axis and 0.
    KQVector3 GetTopRotorPosition() const;
    KQVector3 GetRearRotorPosition() const;
    KQVector3 GetTopRotorAxis() const;
    KQVector3 GetRearRotorAxis() const;
    float GetTopRotorRadius() const;
    float GetRearRotorRadius() const;
    bool GetAimPoint(std::int32_t item, const KQVector3& direction) const override { return ShowItemAimLine(item, direction); }

    // --- Rotors, placement and physics
    // Ignored while the helicopter is dead.
    void SetBladesOn(bool on);
    bool AreBladesOn() const { return mBladesOn; }
    bool AreBladesBlurred() const { return mBladesBlurred; }
    float GetRotorRate() const { return mRotorRate; }
    std::int32_t GetStrobeStep() const { return mStrobeStep; }
    const Propellor& GetTopPropellor() const { return mTopPropellor; }
    const Propellor& GetRearPropellor() const { return mRearPropellor; }
    // Moves it there facing that way at that speed; landed within 0.5 of the ground below.
    // A facing of (near) zero length keeps the current one.
    void PlaceAt(const KQVector3& position, const KQVector3& facing, float speed);
    bool IsLanded() const { return mLanded; }
    // The body's velocities from the commands, the body's pose into the node, the motion.
    void UpdatePhysics();
    void UpdateFacing();
    void UpdateMotionState();
    const KQVector3& GetAngularVelocity() const { return mAngularVelocity; }
    KQNode* GetBody() const { return mBody; }
    plat::phys::RigidBody* GetRigidBody() const { return mHavokRigidBody; }

    // --- Damage (SimAirVehicleDamage.cpp)
    bool IsBurning() const { return IsDying(); }
    float GetBurnTimer() const { return GetDyingTimer(); }
    // The body left the physics world (the vehicle base's destroyed flag).
    bool IsBodyRemoved() const { return mDestroyed; }
    void Explode();

protected:
    // The frame time of this frame (the game clock's; tests may replace it).
    virtual float FrameTime() const;
    // The ground below a point; false where there is none.
    virtual bool FindGround(const KQVector3& point, float& height) const;

private:
    static void SetCommand(KQVector3& command, const KQVector3 range[2], int axis, float v);
    void InitializePhysics();
    // The rigid body over the body's models, made once (where its state stands, facing its way).
    void BuildBody();
    void ReleaseBody();
    void UpdateRotors(float dt);
    void ShowBlurred(bool blurred);
    void TurnRotors(float topStep, float dt);
    void RunBurn(float dt);
    // The body out of the world, the audio stopped and the fireball (the destroyed flag).
    void BlowUp(const KQVector3& position);
    void RunDestructionSequence();
    void BlastPassengers(VokSimController* source, const ExplosionData* explosion, const KQVector3& centre);

    KQNode* mBody = nullptr;
    Propellor mTopPropellor;
    Propellor mRearPropellor;
    bool mLanded = true;
    float mStreamFloats[3] = {};
    bool mEnabled = false;
    bool mBladesOn = true;
    bool mBladesBlurred = true;
    float mSpinDownTime = 0.0f;
    float mSpinUpTime = 0.0f;
    float mRotorRate = 0.0f;
    plat::phys::RigidBody* mHavokRigidBody = nullptr;
    VehicleShape* mShape = nullptr;
    bool mFirstFrame = true;
    std::int32_t mStrobeStep = 0;
    std::int32_t mStrobeFrameCounter = 0;
    KQVector3 mDesiredAngularVelocity{0.0f, 0.0f, 0.0f};
    KQVector3 mDesiredLinearVelocity{0.0f, 0.0f, 0.0f};
    KQVector3 mAngularVelocityRange[2] = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    KQVector3 mLinearVelocityRange[2] = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    float mThrottleSamples[kNumThrottleSamples] = {};
    std::int8_t mSampleIndex = 0;
    KQVector3 mAngularVelocity{0.0f, 0.0f, 0.0f};
    bool mDestroyed = false;
    bool mBodyFrozen = false;
    KQVector3 mFrozenPosition{0.0f, 0.0f, 0.0f};
};
