#include "scene/particles/KQStaticParticleNode.h"

#include "core/debug/KQAssert.h"
#include "scene/particles/KQParticleSystem.h"

KQStaticParticleNode::KQStaticParticleNode() { SetType(kObjectType_StaticParticleNode); }

KQStaticParticleNode::~KQStaticParticleNode() { delete mParticleSystem; }

void KQStaticParticleNode::SetParticleSystem(KQParticleSystem* system) {
    if (system == mParticleSystem) return;
    delete mParticleSystem;
    mParticleSystem = system;
}

void KQStaticParticleNode::UpdateMatrix() {
    KQASSERT(mParticleSystem);
    mMatrix = mTransform.GetMatrix();
}

void KQStaticParticleNode::Draw(KQCamera* camera) {
    if (!mParticleSystem || !camera) return;
    mParticleSystem->Draw(camera, camera, mTransform, mMatrix);
}

void KQStaticParticleNode::UpdateBoundingSphere() {
    if (!mParticleSystem) return;
    const KQBoundingSphere& local = mParticleSystem->GetLocalSphere();
    mWorldSphere = KQBoundingSphere(mTransform.TransformPoint(local.GetCenter()), local.GetRadius() * mTransform.GetScale());
}
