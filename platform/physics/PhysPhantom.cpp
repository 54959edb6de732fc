#include "platform/physics/PhysPhantom.h"

#include <algorithm>

#include "platform/physics/PhysInternal.h"

namespace plat::phys {

namespace {

// Records whether a pair test found any point where the two shapes touch or overlap.
struct Touch : btCollisionWorld::ContactResultCallback {
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        if (point.getDistance() <= 0.0f) mTouched = true;
        return 0.0f;
    }
    bool mTouched = false;
};

// Hands each body a contact test meets with a touching or overlapping point to the
// collector, once (a fixed list remembers the first bodies seen; past it a body may repeat),
// when the world's filter lets it meet the phantom. Allocates nothing.
struct Penetrations : btCollisionWorld::ContactResultCallback {
    Penetrations(const btCollisionObject* self, std::uint32_t word, const CollisionFilter& filter,
                 PenetrationCollector& collector)
        : mSelf(self), mWord(word), mFilter(filter), mCollector(collector) {}
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
        if (point.getDistance() > 0.0f) return 0.0f;
        for (const btCollisionObjectWrapper* side : {a, b}) {
            if (side->getCollisionObject() == mSelf) continue;
            RigidBody* body = BodyOf(side->getCollisionObject());
            if (!body || std::find(mSeen, mSeen + mSeenCount, body) != mSeen + mSeenCount) continue;
            if (mSeenCount < kSeen) mSeen[mSeenCount++] = body;
            if (mFilter.IsCollisionEnabled(mWord, body->GetFilterWord()))
                mCollector.AddPair(mWord, body, body->GetFilterWord());
        }
        return 0.0f;
    }
    static constexpr int kSeen = 32;
    const btCollisionObject* mSelf;
    std::uint32_t mWord;
    const CollisionFilter& mFilter;
    PenetrationCollector& mCollector;
    RigidBody* mSeen[kSeen] = {};
    int mSeenCount = 0;
};

}  // namespace

Phantom::Phantom(const PhantomDesc& desc)
    : mImpl((RouteKitAllocations(), new PhantomImpl())), mShape(desc.shape), mFilterWord(desc.filterWord) {
    if (mShape) mShape->AddReference();
    mImpl->ghost = std::make_unique<btPairCachingGhostObject>();
    btGhostObject& ghost = *mImpl->ghost;
    if (mShape) ghost.setCollisionShape(mShape->GetImpl()->shape);
    ghost.setCollisionFlags(ghost.getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    ghost.setUserPointer(this);
    ghost.setUserIndex(kPhantomTag);
    btTransform place;
    place.setOrigin(btVector3(desc.position[0], desc.position[1], desc.position[2]));
    place.setRotation(btQuaternion(desc.rotation[0], desc.rotation[1], desc.rotation[2], desc.rotation[3]));
    ghost.setWorldTransform(place);
}

Phantom::~Phantom() {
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
    btTransform place = mImpl->ghost->getWorldTransform();
    place.setOrigin(btVector3(position[0], position[1], position[2]));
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
        if (!body || std::find(out.begin(), out.end(), body) != out.end()) continue;
        Touch touch;
        world.contactPairTest(&ghost, other, touch);
        if (touch.mTouched) out.push_back(body);
    }
}

void Phantom::SetShape(Shape* shape) {
    if (shape == mShape) return;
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

void Phantom::CollectPenetrations(PenetrationCollector& collector) const {
    if (!mWorld || !mShape) return;
    Penetrations found(mImpl->ghost.get(), mFilterWord, mWorld->GetCollisionFilter(), collector);
    mWorld->GetImpl()->world->contactTest(mImpl->ghost.get(), found);
}

}  // namespace plat::phys
