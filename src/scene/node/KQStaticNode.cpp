#include "scene/node/KQStaticNode.h"

#include <utility>

#include "core/debug/KQAssert.h"
#include "render/IKQModel.h"
#include "scene/model/KQModel.h"

KQStaticNode::KQStaticNode() : KQBaseObject(kMemoryBlock_None, kObjectType_StaticNode) {}

KQStaticNode::~KQStaticNode() { ReleaseModel(); }

KQStaticNode::KQStaticNode(KQStaticNode&& other) noexcept
    : KQBaseObject(other),
      mModel(std::exchange(other.mModel, nullptr)),
      mTransform(other.mTransform),
      mMatrix(other.mMatrix),
      mCollisionOverride(other.mCollisionOverride) {}

KQStaticNode& KQStaticNode::operator=(KQStaticNode&& other) noexcept {
    if (this == &other) return *this;
    ReleaseModel();
    KQBaseObject::operator=(other);
    mModel = std::exchange(other.mModel, nullptr);
    mTransform = other.mTransform;
    mMatrix = other.mMatrix;
    mCollisionOverride = other.mCollisionOverride;
    return *this;
}

void KQStaticNode::ReleaseModel() {
    IKQModelSource::Release(mModel);
    mModel = nullptr;
}

void KQStaticNode::SetModel(KQModel* model) {
    if (model == mModel) return;
    ReleaseModel();
    mModel = model;
}

IKQModel* KQStaticNode::GetModelInterface() const { return mModel; }

void KQStaticNode::SetTransform(const KQTransform& transform) {
    mTransform = transform;
    mMatrix = mTransform.GetMatrix();
}

void KQStaticNode::UpdateMatrix() {
    KQASSERT(mModel);
    mMatrix = mTransform.GetMatrix();
}

void KQStaticNode::Draw(KQCamera* cullCamera, KQCamera* drawCamera) {
    // A node is drawn only once it has its model.
    if (!mModel) return;
    mModel->Draw(cullCamera, drawCamera, mTransform, mMatrix, 0, nullptr);
}

void KQStaticNode::DrawCollision(KQCamera* camera, const KQCollisionDrawFlags& flags) {
    if (mCollisionOverride != 0 || !mModel) return;
    mModel->DrawCollision(camera, flags, mTransform);
}
