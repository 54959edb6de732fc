// SimShellCasings: the fixed pool of spent-case bodies that weapons throw out when they fire
// (15 rifle, 5 pistol at half scale), handed out round robin, and the invisible fake
// projectiles whose landing points a grenade throw is planned from.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/math/KQVector.h"
#include "platform/physics/PhysBody.h"

class IActor;
class IKQModel;
class IPortalRenderer;
class Room;
class SimScenePhysics;

class SimShellCasings {
public:
    static constexpr std::uint32_t kRifleCasings = 15;
    static constexpr std::uint32_t kPistolCasings = 5;
    static constexpr std::uint32_t kCasingFilterWord = 0x10000;

    struct Casing {
        IActor* mActor = nullptr;
        plat::phys::RigidBody* mBody = nullptr;
    };

    // The one model every casing draws (the pistol's at half scale).
    static constexpr const char* kCasingModel = "shell_casing_generic.qob";

    ~SimShellCasings();
    // Makes the bodies (and, with a portal renderer, their actors in the outdoor room, each
    // node drawing its model, which takes a reference of each) and adds them to the world;
    // nothing while they exist. Both indices start at 0.
    void Create(SimScenePhysics* physics, IPortalRenderer* portal, Room* outdoors, IKQModel* rifleModel,
                IKQModel* pistolModel);
    // Takes every body out of its world and every actor out of the scene.
    void Release(SimScenePhysics* physics, IPortalRenderer* portal);
    // The actors follow their bodies.
    void Update();
    bool IsCreated() const { return mRifle.Size() > 0; }
    // The next casing after the last one handed out (so the first is number 1); two nulls
    // when there are none.
    Casing NextRifle() { return Next(mRifle, mRifleIndex, kRifleCasings); }
    Casing NextPistol() { return Next(mPistol, mPistolIndex, kPistolCasings); }

private:
    static Casing Next(const KQArray<Casing>& casings, std::uint32_t& index, std::uint32_t count);
    KQArray<Casing> mRifle{kRifleCasings};
    KQArray<Casing> mPistol{kPistolCasings};
    std::uint32_t mRifleIndex = 0;
    std::uint32_t mPistolIndex = 0;
};

// Fake projectiles in flight, each with the key of its requester, and the points where they
// landed until the requester collects them.
class SimFakeProjectiles {
public:
    static constexpr float kRadius = 0.1875f;  // the grenade's radius 0.075, times 2.5
    // Results nobody collects are capped: a new one drops the oldest.
    static constexpr std::uint32_t kMaxResults = 49;

    ~SimFakeProjectiles();
    void Create(SimScenePhysics* physics, const KQVector3& start, const KQVector3& velocity, std::uint32_t key);
    // Each projectile that touched something leaves a result and its world, in order; the
    // one moved into its place waits for the next frame.
    void Update(SimScenePhysics* physics);
    // The first result of the key, and every result of that key is consumed.
    bool TakeResult(std::uint32_t key, KQVector3& position);
    void Clear(SimScenePhysics* physics);
    std::uint32_t GetFlyingCount() const { return mFlying.Size(); }
    // Where the projectile in flight of that index (below the count) is now.
    KQVector3 GetFlyingPosition(std::uint32_t index) const;
    std::uint32_t GetResultCount() const { return mResults.Size(); }

private:
    class Listener : public plat::phys::ContactListener {
    public:
        void ContactPointAdded(plat::phys::RigidBody*, plat::phys::RigidBody*) override { mHit = true; }
        void EntityRemoved(plat::phys::RigidBody*) override {}
        bool mHit = false;
    };
    struct Flying {
        plat::phys::RigidBody* mBody = nullptr;
        Listener* mListener = nullptr;
        std::uint32_t mKey = 0;
    };
    struct Result {
        std::uint32_t mKey = 0;
        KQVector3 mPosition{0.0f, 0.0f, 0.0f};
    };
    static void Destroy(SimScenePhysics* physics, Flying& flying);
    KQArray<Flying> mFlying{8};
    KQArray<Result> mResults{8};
};
