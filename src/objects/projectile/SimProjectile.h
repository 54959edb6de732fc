// SimProjectile: a grenade, rocket or shell in flight: a physics body (a ballistic sphere or a
// missile box that gravity does not pull, with a swept shape and a speed cap) whose place the
// object follows each frame, and, on the master, the detonation on impact, by fuse or by range.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "core/math/KQQuat.h"
#include "core/math/KQVector.h"
#include "objects/projectile/SimProjectileState.h"
#include "simulation/controller/VokSimController.h"
#include "world/physics/RigidBodyCollisionFilter.h"

class AntiGravityAction;
class IKQModel;
class ProjectileCollisionListener;
class ProjectileFile;
namespace plat::phys {
class RigidBody;
}

inline constexpr std::uint16_t kClassID_SimProjectile = 30;

class SimProjectile : public VokSimController, public IProjectileHitReceiver {
public:
    static constexpr float kBallisticRadius = 0.075f;
    static constexpr float kBallisticRollingFriction = 0.2f;
    static constexpr float kMissileHalfLength = 0.15f;
    static constexpr float kMissileHalfWidth = 0.075f;
    static constexpr float kMaxLaunchSpeed = 150.0f;
    static constexpr float kSlowRocketSpeed = 0.25f;
    static constexpr float kDefaultMaxRange = 10000.0f;
    // The hit id of a detonation that struck nothing (or does not detonate on impact).
    static constexpr std::uint32_t kNoHit = 0xFFFFFFFFu;

    SimProjectile();
    ~SimProjectile() override;

    // --- KQGameObject / VokSimController
    std::uint16_t GetClassID() const override { return kClassID_SimProjectile; }
    // The base, both states, the data file's name, launch time, shooter, range, direction,
    // launch position, velocity and rotation, then whether the body is in flight. Reading
    // restarts a projectile in flight from the state it was saved with; one already
    // detonated stays without a body.
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;
    // From the init message (430): name, data index, launch position and velocity, launch
    // time, shooter and range; a malformed message or an unknown index makes nothing.
    void Initialize(KQObject* initData) override;
    KQGameObjectState* GetGameObjectState() override { return &mState; }
    // 431: the state of the console that flies the projectile.
    void HandleMessage(KQGameMessage* msg) override;
    void RegisterMessageHandlers() override;
    void UnregisterMessageHandlers() override;
    void Update() override;
    bool IsSimProjectile() const override { return true; }
    const ExplosionData* GetExplosionRecord() const override;
    KQVector3 GetCollisionNormal() const override { return mCollisionNormal; }
    KQVector3 GetVelocity() const override { return mState.mVelocity; }
    KQVector3 GetPosition() const override { return mState.mPosition; }

    // --- IProjectileHitReceiver: the collision filter's report of a soldier's body met.
    void OnHit(VokSimController* other) override;

    bool HasCollided() const override;
    bool IsBallistic() const;
    bool IsInWorld() const { return mInWorld; }
    plat::phys::RigidBody* GetRigidBody() const { return mBody; }
    const SimProjectileState& GetFlightState() const { return mState; }
    const SimProjectileState& GetPreviousState() const { return mPreviousState; }
    const ProjectileFile* GetProjectileFile() const { return mProjectileFile; }
    std::uint32_t GetShooterID() const { return mShooterID; }
    VokSimController* GetHitController() const { return mHitController; }
    const KQVector3& GetLaunchVelocity() const { return mLaunchVelocity; }
    const KQQuat& GetLaunchRotation() const { return mLaunchRotation; }

    // The console switches "showProjectileOutline" and "slowRockets".
    static bool& ShowOutline();
    static bool& SlowRockets();

private:
    bool LoadModel();
    void ReleaseModel();
    // Makes the body at the given place and velocity and puts it in the scene's world.
    void CreateRigidBody(const KQVector3& position, const KQQuat& rotation, KQVector3 velocity);
    void DestroyRigidBody();
    // The velocity capped at 150 m/s, or 0.25 m/s for a missile while "slowRockets" is on.
    KQVector3 LaunchSpeed(const KQVector3& velocity) const;
    void CheckDetonation(bool collided, std::uint32_t hitID);
    // On the master, a projectile past the world's limits (its bounds widened by
    // kWorldMargin, nothing above) is removed with a log line; true when it was.
    bool LeftTheWorld();

public:
    static constexpr float kWorldMargin = 50.0f;
    // Past the bounds by more than the margin in x or y, or below them; never for bounds
    // that hold nothing.
    static bool IsOutsideWorld(const KQBoundbox& bounds, const KQVector3& point);

private:
    std::uint32_t ShooterSubGroup() const;

    SimProjectileState mState;
    SimProjectileState mPreviousState;
    const ProjectileFile* mProjectileFile = nullptr;
    float mLaunchTime = 0.0f;
    KQVector3 mDirection{1.0f, 0.0f, 0.0f};
    std::uint32_t mShooterID = kNoHit;
    float mMaxRangeForDetonation = kDefaultMaxRange;
    KQVector3 mLaunchPosition{0.0f, 0.0f, 0.0f};
    KQVector3 mLaunchVelocity{0.0f, 0.0f, 0.0f};
    KQQuat mLaunchRotation;
    plat::phys::RigidBody* mBody = nullptr;
    ProjectileCollisionListener* mCollisionListener = nullptr;
    bool mInWorld = false;
    AntiGravityAction* mAntiGravityAction = nullptr;
    bool mDetonateOnImpact = true;
    VokSimController* mHitController = nullptr;
    KQVector3 mCollisionNormal{0.0f, 0.0f, 1.0f};
    IKQModel* mModel = nullptr;
};
