/*
 * Places a shape in the world as one of Bullet's ghost objects and finds the rigid bodies it
 * touches. The pose is kept in the ghost's transform alone; moving the phantom rewrites it and,
 * once there is a world, refreshes the bounds the broad phase works from. Both queries start from
 * the overlaps the broad phase holds for the ghost, then run an exact pair test on the candidates
 * left. Without a world or a shape they find nothing.
 */
#include "platform/physics/PhysPhantom.h"

#include <algorithm>

#include "platform/physics/PhysInternal.h"

namespace plat::phys {

namespace {

// Records whether a pair test found any point where the two shapes touch or overlap.
struct Touch : btCollisionWorld::ContactResultCallback {
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        // Overlap gives a distance below 0 and bare touching gives 0. The kit may also report
        // points still a little apart, which do not count.
        if (point.getDistance() <= 0.0f) mTouched = true;
        return 0.0f;
    }
    bool mTouched = false;
};

}  // namespace

// The allocation hooks are set before PhantomImpl is made, so that memory the kit takes for the
// ghost already goes through them.
Phantom::Phantom(const PhantomDesc& desc)
    : mImpl((RouteKitAllocations(), new PhantomImpl())),
      mShape(desc.shape),
      mFilterWord(desc.filterWord),
      mPosed(desc.posed) {
    if (mShape) mShape->AddReference();
    mImpl->ghost = std::make_unique<btPairCachingGhostObject>();
    btGhostObject& ghost = *mImpl->ghost;
    if (mShape) ghost.setCollisionShape(mShape->GetImpl()->shape);
    // This flag lets the kit find overlaps with the ghost but keeps the solver from pushing
    // anything because of it.
    ghost.setCollisionFlags(ghost.getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    ghost.setUserPointer(this);
    ghost.setUserIndex(kPhantomTag);
    // The kit's default transform leaves its values unset, so both the origin and the rotation
    // must be given.
    btTransform place;
    place.setOrigin(btVector3(desc.position[0], desc.position[1], desc.position[2]));
    place.setRotation(btQuaternion(desc.rotation[0], desc.rotation[1], desc.rotation[2], desc.rotation[3]));
    ghost.setWorldTransform(place);
}

Phantom::~Phantom() {
    // The ghost holds a bare pointer to the shape's kit object, so it goes before the shape's
    // reference is released.
    mImpl->ghost.reset();
    delete mImpl;
    if (mShape) mShape->RemoveReference();
}

void Phantom::RemoveReference() {
    if (--mReferences == 0) delete this;
}

void Phantom::GetPosition(float out[3]) const {
    const btVector3& origin = mImpl->ghost->getWorldTransform().getOrigin();
    for (int i = 0; i < 3; ++i) out[i] = static_cast<float>(origin[i]);
}

void Phantom::SetPosition(const float position[3]) {
    // Starting from a copy of the present transform keeps the rotation.
    btTransform place = mImpl->ghost->getWorldTransform();
    place.setOrigin(btVector3(position[0], position[1], position[2]));
    mImpl->ghost->setWorldTransform(place);
    // Without this the broad phase would go on using the bounds of the old place until they were
    // next refreshed.
    if (mWorld) mWorld->GetImpl()->world->updateSingleAabb(mImpl->ghost.get());
}

void Phantom::GetRotation(float out[4]) const {
    const btQuaternion q = mImpl->ghost->getWorldTransform().getRotation();
    out[0] = q.x();
    out[1] = q.y();
    out[2] = q.z();
    out[3] = q.w();
}

void Phantom::SetRotation(const float rotation[4]) {
    btTransform place = mImpl->ghost->getWorldTransform();
    place.setRotation(btQuaternion(rotation[0], rotation[1], rotation[2], rotation[3]));
    mImpl->ghost->setWorldTransform(place);
    if (mWorld) mWorld->GetImpl()->world->updateSingleAabb(mImpl->ghost.get());
}

void Phantom::GetOverlappingBodies(std::vector<RigidBody*>& out) const {
    out.clear();
    if (!mWorld || !mShape) return;
    btCollisionWorld& world = *mWorld->GetImpl()->world;
    btPairCachingGhostObject& ghost = *mImpl->ghost;
    for (int i = 0; i < ghost.getNumOverlappingObjects(); ++i) {
        btCollisionObject* other = ghost.getOverlappingObject(i);
        RigidBody* body = BodyOf(other);
        // The search of the list comes before the pair test, so a body already reported is not
        // tested again.
        if (!body || std::find(out.begin(), out.end(), body) != out.end()) continue;
        Touch touch;
        world.contactPairTest(&ghost, other, touch);
        if (touch.mTouched) out.push_back(body);
    }
}

void Phantom::SetShape(Shape* shape) {
    if (shape == mShape) return;
    // The new shape is referenced first: if the old one held the last reference to it, releasing
    // the old one first would delete both.
    if (shape) shape->AddReference();
    if (mShape) mShape->RemoveReference();
    mShape = shape;
    if (mShape) mImpl->ghost->setCollisionShape(mShape->GetImpl()->shape);
    if (mWorld && mShape) mWorld->GetImpl()->world->updateSingleAabb(mImpl->ghost.get());
}

void Phantom::SetPose(const float position[3], const float rotation[4]) {
    btTransform place;
    place.setOrigin(btVector3(position[0], position[1], position[2]));
    place.setRotation(btQuaternion(rotation[0], rotation[1], rotation[2], rotation[3]));
    mImpl->ghost->setWorldTransform(place);
    if (mWorld && mShape) mWorld->GetImpl()->world->updateSingleAabb(mImpl->ghost.get());
}

void Phantom::CollectPenetrations(PenetrationCollector& collector, std::uint32_t interest) const {
    if (!mWorld || !mShape) return;
    btCollisionWorld& world = *mWorld->GetImpl()->world;
    btPairCachingGhostObject& ghost = *mImpl->ghost;
    const CollisionFilter& filter = mWorld->GetCollisionFilter();
    // The broad phase keeps the bodies whose bounds overlap the phantom's; only those of
    // interest that the filter lets meet it are tested for a touching point.
    for (int i = 0; i < ghost.getNumOverlappingObjects(); ++i) {
        RigidBody* body = BodyOf(ghost.getOverlappingObject(i));
        // A bit in either word is enough: words 0x2 and 0x10 join to 0x12, which meets an interest
        // of 0x10 but not one of 0x4.
        if (!body || ((body->GetFilterWord() | mFilterWord) & interest) == 0) continue;
        if (!filter.IsCollisionEnabled(mFilterWord, body->GetFilterWord())) continue;
        Touch touch;
        world.contactPairTest(&ghost, ghost.getOverlappingObject(i), touch);
        if (touch.mTouched) collector.AddPair(mFilterWord, body, body->GetFilterWord());
    }
}

}  // namespace plat::phys
