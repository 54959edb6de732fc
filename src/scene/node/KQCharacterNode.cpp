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

namespace {

// How far a character's body reaches out from the vertical line through its sphere's centre.
constexpr float kBodyReach = 0.35f;

// Whether the camera stands inside the character: within its body's reach (and the camera's
// near distance) of that line, between its sphere's bottom and top. Drawn, it would be cut
// open by the near plane across the view.
bool HoldsCamera(const KQBoundingSphere& sphere, const KQCamera& camera) {
    const KQVector3& c = sphere.GetCenter();
    const KQVector3& eye = camera.GetPosition();
    const float r = sphere.GetRadius();
    if (!(r > 0.0f) || eye.z < c.z - r || eye.z > c.z + r) return false;
    const float dx = eye.x - c.x, dy = eye.y - c.y;
    const float reach = kBodyReach + camera.GetNearPlane();
    return dx * dx + dy * dy < reach * reach;
}

}  // namespace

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
    if (camera->TestSphere(mWorldSphere, mPlaneFlags) != kCull_Outside && !HoldsCamera(mWorldSphere, *camera)) {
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
