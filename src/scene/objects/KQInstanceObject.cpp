/*
 * Computes world placement from the local one and the parent's, refits spheres up the parent
 * chain, and tells attached effects when the object is destroyed. A moved object runs Update
 * first, then its ancestors refit through UpdateBounds, so they see its new sphere.
 */
#include "scene/objects/KQInstanceObject.h"

#include "core/debug/KQAssert.h"
#include "scene/objects/IKQAttachedEffect.h"

KQInstanceObject::KQInstanceObject() = default;

KQInstanceObject::~KQInstanceObject() {
    // Entry 0 is read afresh each round because effects remove themselves during the call, which
    // would make a running index skip entries.
    while (mAttachedEffects.Size() != 0) {
        const std::uint32_t before = mAttachedEffects.Size();
        mAttachedEffects[0]->OnObjectChanged(this);
        // An effect that stays on the list would be told again and again: when the list
        // did not shrink, its first entry goes here.
        if (mAttachedEffects.Size() >= before) mAttachedEffects.RemoveAt(0);
    }
    mAttachedEffects.Clear();
}

KQInstanceObject& KQInstanceObject::operator=(const KQInstanceObject& other) {
    if (this == &other) return *this;
    KQBaseObject::operator=(other);
    // The copied world values hold only until the next UpdateTransform, which recomputes them from
    // the target's own parent.
    mWorldTransform = other.mWorldTransform;
    mLocalTransform = other.mLocalTransform;
    mWorldMatrix = other.mWorldMatrix;
    mWorldSphere = other.mWorldSphere;
    mStateFlag = other.mStateFlag;
    return *this;
}

void KQInstanceObject::Draw(KQCamera* camera) {}

void KQInstanceObject::AddMemoryUsage(KQMemoryStats* stats) const {
    stats[KQMemoryStatsBucket(GetMemoryBlock())].mBytes +=
        static_cast<std::uint32_t>(sizeof(KQInstanceObject) + sizeof(IKQAttachedEffect*) * mAttachedEffects.Capacity());
}

void KQInstanceObject::NotImplemented() { KQASSERT(false); }

void KQInstanceObject::UpdateTransform() {
    mWorldTransform = mLocalTransform;
    // The parent's world transform as it stands: the tree is walked top-down.
    if (mParent) mWorldTransform.Combine(mParent->mWorldTransform);
    mWorldMatrix = mWorldTransform.GetMatrix();
}

void KQInstanceObject::Update() {
    UpdateTransform();
    UpdateBoundingSphere();
}

void KQInstanceObject::UpdateBounds() {
    UpdateBoundingSphere();
    // Climbs until an object has no parent; siblings' spheres are not refitted.
    if (mParent) mParent->UpdateBounds();
}

void KQInstanceObject::UpdateAndPropagate() {
    Update();
    if (mParent) mParent->UpdateBounds();
}

bool KQInstanceObject::RemoveAttachedEffect(IKQAttachedEffect* effect) {
    const std::int32_t index = mAttachedEffects.Find(effect);
    // Tested before the cast, since -1 would become index 4294967295.
    if (index < 0) return false;
    mAttachedEffects.RemoveAt(static_cast<std::uint32_t>(index));
    return true;
}
