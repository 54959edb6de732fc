/*
 * Draws one placed model from a transform and a matrix cached from it. SetTransform refreshes
 * both; after an edit through the non-const GetTransform, UpdateMatrix must run before Draw, or
 * the model gets a new transform with an old matrix.
 */
#include "scene/node/KQStaticNode.h"

#include "core/debug/KQAssert.h"
#include "render/IKQModel.h"
#include "scene/model/KQModel.h"

KQStaticNode::KQStaticNode() : KQBaseObject(kMemoryBlock_None, kObjectType_StaticNode) {}

KQStaticNode::~KQStaticNode() = default;

IKQModel* KQStaticNode::GetModelInterface() const { return mModel.Get(); }

void KQStaticNode::SetTransform(const KQTransform& transform) {
    mTransform = transform;
    mMatrix = mTransform.GetMatrix();
}

// Unlike SetTransform, this asserts that a model is already set.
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
