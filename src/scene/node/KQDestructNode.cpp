/*
 * Draws one separately placed object with its own model. The sphere derived from that model and
 * the world transform decides whether Draw and DrawCollision reach the model at all. A change of
 * model or placement therefore has to reach the sphere before the next draw.
 */
#include "scene/node/KQDestructNode.h"

#include "render/KQSavedRenderState.h"
#include "scene/camera/KQCamera.h"
#include "scene/model/KQModel.h"

KQDestructNode::KQDestructNode() { SetType(kObjectType_DestructNode); }

KQDestructNode::KQDestructNode(KQModel* model, const KQTransform& localTransform) : KQDestructNode() {
    mModel = model;
    SetLocalTransform(localTransform);
    // Comes last, so that the update finds both the model and the placement already set.
    UpdateAndPropagate();
}

KQDestructNode::~KQDestructNode() {
    IKQModelSource::Release(mModel);
    mModel = nullptr;
}

IKQModel* KQDestructNode::GetModelInterface() const { return mModel; }

void KQDestructNode::Draw(KQCamera* camera) {
    if (KQInstanceObject::GetStateFlag()) return;
    // The sphere is tested before the model pointer, so TestSphere also runs for a part without a
    // model and the RestorePlanes below has its partner on both paths.
    if (camera->TestSphere(mWorldSphere, mPlaneFlags) != kCull_Outside && mModel)
        mModel->DrawWithCamera(camera, mWorldTransform, mWorldMatrix, 0, nullptr);
    camera->RestorePlanes(mPlaneFlags);
}

void KQDestructNode::DrawCollision(KQCamera* camera, bool chunks, bool lowChunks, bool spheres, bool boxes,
                                   bool fifth) {
    if (camera->TestSphere(mWorldSphere, mPlaneFlags) != kCull_Outside && mModel) {
        const KQCollisionDrawFlags flags{chunks, lowChunks, spheres, boxes, fifth};
        mModel->DrawCollision(camera, flags, mWorldTransform);
    }
    camera->RestorePlanes(mPlaneFlags);
}

void KQDestructNode::AddMemoryUsage(KQMemoryStats* stats) const {
    KQInstanceObject::AddMemoryUsage(stats);
    stats[KQMemoryStatsBucket(KQBaseObject::GetMemoryBlock())].mBytes +=
        static_cast<std::uint32_t>(sizeof(KQDestructNode) - sizeof(KQInstanceObject));
}

void KQDestructNode::UpdateBoundingSphere() {
    mWorldSphere = mModel ? KQWorldSphere(mModel->GetBoundingSphere(), mWorldTransform)
                          : KQBoundingSphere(mWorldTransform.GetPosition(), 0.0f);
}
