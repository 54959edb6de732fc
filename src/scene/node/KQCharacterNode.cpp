#include "scene/node/KQCharacterNode.h"

#include "core/debug/KQAssert.h"
#include "frame/perf/IKQPerfLabels.h"
#include "render/KQSavedRenderState.h"
#include "render/shader/KQShaderConstants.h"
#include "scene/IKQMotionManager.h"
#include "scene/camera/KQCamera.h"
#include "scene/model/KQModel.h"

KQCharacterNode::KQCharacterNode() { SetType(kObjectType_CharacterNode); }

KQCharacterNode::~KQCharacterNode() {
    IKQModelSource::Release(mModel);
    mModel = nullptr;
}

void KQCharacterNode::SetModel(KQModel* model) {
    if (model == mModel) return;
    IKQModelSource::Release(mModel);
    mModel = model;
}

IKQModel* KQCharacterNode::GetModel() const { return mModel; }

void KQCharacterNode::Draw(KQCamera* camera) {
    KQPixEvent event("KQCharacterNode::Draw");
    static KQPerfLabel label("DrawActorGeometry_DrawCharacterObject");
    KQPerfScope scope(label);
    if (KQInstanceObject::GetStateFlag()) return;
    {
        static KQPerfLabel updateLabel("DrawCharacterObject_MotionManagerUpdate");
        KQPerfScope updateScope(updateLabel);
        // A node not (or no longer) connected to a motion manager keeps its last palette.
        if (mMotionManager) mMotionManager->UpdateForDraw(*this);
    }
    if (camera->TestSphere(mWorldSphere, mPlaneFlags) != kCull_Outside) {
        const std::uint32_t boneCount = mBoneMatrices.Size();
        const KQMatrix* bones = boneCount != 0 ? mBoneMatrices.Ptr() : nullptr;
        KQSetSkinPalette(bones, boneCount);
        if (mModel) mModel->Draw(nullptr, camera, mWorldTransform, mWorldMatrix, boneCount, bones);
        for (KQInstanceObject* child : mChildren) {
            KQASSERT(child);
            if (child) child->Draw(camera);
        }
    }
    camera->RestorePlanes(mPlaneFlags);
}

void KQCharacterNode::UpdateBoundingSphere() {
    KQNode::UpdateBoundingSphere();
    mWorldSphere.Merge(KQWorldSphere(mLocalSphere, mWorldTransform));
}

void KQCharacterNode::AddMemoryUsage(KQMemoryStats* stats) const {
    KQNode::AddMemoryUsage(stats);
    stats[KQMemoryStatsBucket(KQBaseObject::GetMemoryBlock())].mBytes +=
        static_cast<std::uint32_t>(sizeof(KQCharacterNode) - sizeof(KQNode) +
                                   mBoneMatrices.Capacity() * sizeof(KQMatrix));
}
