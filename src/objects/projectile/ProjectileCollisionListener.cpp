#include "objects/projectile/ProjectileCollisionListener.h"

#include "simulation/controller/VokSimController.h"
#include "world/physics/ISimBodyOwner.h"

namespace {

VokSimController* ControllerOf(plat::phys::RigidBody* body) {
    auto* owner = body ? static_cast<ISimBodyOwner*>(body->GetOwner()) : nullptr;
    return owner ? owner->GetVokSimController() : nullptr;
}

}  // namespace

ProjectileCollisionListener::ProjectileCollisionListener(plat::phys::RigidBody* body, bool destructibleOnly)
    : mBody(body), mDestructibleOnly(destructibleOnly) {
    if (mBody) {
        mBody->AddContactListener(this);
        mBody->SetReportContactPoints(true);
    }
}

ProjectileCollisionListener::~ProjectileCollisionListener() {
    if (mBody) mBody->RemoveContactListener(this);
}

void ProjectileCollisionListener::ContactPointAdded(plat::phys::RigidBody* bodyA, plat::phys::RigidBody* bodyB) {
    if (mHit) return;
    if (mDestructibleOnly) {
        VokSimController* a = ControllerOf(bodyA);
        VokSimController* b = ControllerOf(bodyB);
        const bool counts = !a || !b || (a->IsSimDestructible() != b->IsSimDestructible());
        if (!counts) return;
    }
    mBodyA = bodyA;
    mBodyB = bodyB;
    mHit = true;
}

void ProjectileCollisionListener::ContactPointDetail(const plat::phys::ContactEvent& event) {
    if (mHasNormal) return;
    mHasNormal = true;
    mNormal = KQVector3(event.normal[0], event.normal[1], event.normal[2]);
}

void ProjectileCollisionListener::EntityRemoved(plat::phys::RigidBody*) {}

plat::phys::RigidBody* ProjectileCollisionListener::GetOtherBody() const {
    if (!mHit) return nullptr;
    return mBodyA == mBody ? mBodyB : mBodyA;
}
