/*
 * Draws a node's single model and then its children, all behind one sphere test. The sphere must
 * cover both, so the bounds update merges the model's sphere into the one built from the children.
 * The model is held through its interface, and the destructor gives that reference back.
 */
#include "scene/node/KQItemNode.h"

#include "core/debug/KQAssert.h"
#include "frame/perf/IKQPerfLabels.h"
#include "render/KQSavedRenderState.h"
#include "scene/camera/KQCamera.h"
#include "scene/model/KQModel.h"

KQItemNode::KQItemNode() { SetType(kObjectType_ItemNode); }

KQItemNode::~KQItemNode() {
    IKQModelSource::Release(mModel);
    mModel = nullptr;
}

void KQItemNode::Draw(KQCamera* camera) {
    KQPixEvent event("KQItemNode::Draw");
    static KQPerfLabel label("DrawActorGeometry_DrawItemNode");
    KQPerfScope scope(label);
    // Leaving here is balanced: TestSphere has not run yet, so there are no planes to restore.
    if (GetStateFlag()) return;
    if (camera->TestSphere(mWorldSphere, mPlaneFlags) != kCull_Outside) {
        if (mModel) mModel->DrawWithCamera(camera, mWorldTransform, mWorldMatrix, 0, nullptr);
        for (KQInstanceObject* child : mChildren) {
            KQASSERT(child);
            if (child) child->Draw(camera);
        }
    }
    camera->RestorePlanes(mPlaneFlags);
}

void KQItemNode::UpdateBoundingSphere() {
    // Goes first because it overwrites mWorldSphere; a model sphere merged earlier would be lost.
    KQNode::UpdateBoundingSphere();
    KQASSERT(mModel);
    if (!mModel) return;
    const KQBoundingSphere& local = mModel->GetBoundingSphere();
    const KQBoundingSphere world(mWorldTransform.TransformPoint(local.GetCenter()),
                                 local.GetRadius() * mWorldTransform.GetScale());
    mWorldSphere.Merge(world);
}

void KQItemNode::DrawCollision(KQCamera* camera, bool chunks, bool lowChunks, bool spheres, bool boxes, bool fifth) {
    if (camera->TestSphere(mWorldSphere, mPlaneFlags) != kCull_Outside) {
        // The collision view is a method of KQModel, while mModel is only known as an IKQModel; a
        // model of another class, or none, is passed over.
        if (KQModel* model = dynamic_cast<KQModel*>(mModel)) {
            const KQCollisionDrawFlags flags{chunks, lowChunks, spheres, boxes, fifth};
            model->DrawCollision(camera, flags, mWorldTransform);
        }
        for (KQInstanceObject* child : mChildren) {
            KQASSERT(child);
            if (KQNode* node = AsNode(child)) node->DrawCollision(camera, chunks, lowChunks, spheres, boxes, fifth);
        }
    }
    camera->RestorePlanes(mPlaneFlags);
}
