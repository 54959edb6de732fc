/*
 * Lights and draws one foliage model at a time. ChooseLights passes the lights of room 0 through
 * Consider, which keeps the two strongest in its slots. Draw puts those lights into the renderer's
 * light set, copies the node's values into gTreeShaderParams, draws the model and takes the lights
 * out again. The parameters are one global shared by all nodes, so they must be written just
 * before each model is drawn.
 */
#include "scene/portal/KQStaticFoliageNode.h"

#include <utility>

#include "core/debug/KQAssert.h"
#include "render/IKQModel.h"
#include "render/KQLightSet.h"
#include "render/KQRenderer.h"
#include "scene/light/KQLight.h"
#include "scene/model/KQModel.h"
#include "scene/portal/Room.h"
#include "scene/portal/Scene.h"

KQTreeShaderParams gTreeShaderParams;

KQStaticFoliageNode::KQStaticFoliageNode() : KQBaseObject(kMemoryBlock_None, kObjectType_StaticFoliageNode) {}

KQStaticFoliageNode::~KQStaticFoliageNode() = default;

void KQStaticFoliageNode::SetTransformAndBounds(const KQTransform& transform, const KQBoundbox& bounds) {
    mTransform = transform;
    // Must follow each change of mTransform, because Draw hands both the transform and this matrix
    // to the model.
    mMatrix = mTransform.GetMatrix();
    mBounds = bounds;
}

namespace {

// Squared distance from the point to the box (0 inside).
float DistanceSquaredToBox(const KQVector3& p, const KQBoundbox& box) {
    const KQVector3& lo = box.GetMin();
    const KQVector3& hi = box.GetMax();
    const float point[3] = {p.x, p.y, p.z};
    const float low[3] = {lo.x, lo.y, lo.z};
    const float high[3] = {hi.x, hi.y, hi.z};
    float sum = 0.0f;
    // Each axis adds only the part by which the point lies outside the box. For a box from 0 to 10
    // on each axis and a point at (13, 5, -4), the sum is 9 + 0 + 16 = 25.
    for (int axis = 0; axis < 3; ++axis) {
        float d = 0.0f;
        if (point[axis] < low[axis]) d = low[axis] - point[axis];
        else if (point[axis] > high[axis]) d = point[axis] - high[axis];
        sum += d * d;
    }
    return sum;
}

struct Candidate {
    float score = 0.0f;
    KQLight* light = nullptr;
};

void Consider(KQLight* light, const KQBoundbox& box, const KQVector3& centre, Candidate slots[2], std::uint32_t& filled) {
    if (!light) return;
    const std::int32_t type = light->GetType();
    if (type == kLightAmbient || type == kLightDirectional) KQASSERT(0);
    if (!light->IsEnabled()) return;
    const float radius = light->GetAttenuationEnd();
    // Both sides are squared, which spares a root. A light with radius 5 at squared distance 25
    // just touches the box and stays in.
    if (DistanceSquaredToBox(light->GetPosition(), box) > radius * radius) return;
    const float score = light->GetIntensityAt(centre);
    if (filled < KQStaticFoliageNode::kMaxLights) {
        slots[filled++] = {score, light};
        return;
    }
    // Replace the weakest held light that the new one beats (the first on a tie).
    int weakest = -1;
    // With held scores 3 and 5, a new 4 replaces the 3, a new 6 also replaces the 3, and a new 3
    // beats neither and is dropped.
    for (int i = 0; i < 2; ++i) {
        if (slots[i].score < score && (weakest < 0 || slots[i].score < slots[weakest].score)) weakest = i;
    }
    if (weakest >= 0) slots[weakest] = {score, light};
}

}  // namespace

std::uint32_t KQStaticFoliageNode::ChooseLights(const KQBoundbox& box, KQLight* out[kMaxLights]) {
    Scene* scene = Scene::Get();
    if (!KQVERIFY(scene)) return 0;
    Room* room = scene->GetRoomCount() > 0 ? scene->GetRoom(0) : nullptr;
    if (!KQVERIFY(room)) return 0;
    const KQVector3 centre = (box.GetMin() + box.GetMax()) * 0.5f;
    Candidate slots[2];
    std::uint32_t filled = 0;
    // Trees are lit from room 0's lights, whatever room holds them.
    for (const KQArray<KQLight*>* list : {&room->GetMapLights(), &room->GetDynamicLights(), &room->GetShadowLights()}) {
        for (KQLight* light : *list) Consider(light, box, centre, slots, filled);
    }
    // Entries from the returned count onward are not written, so callers must go by the count.
    for (std::uint32_t i = 0; i < filled; ++i) out[i] = slots[i].light;
    return filled;
}

void KQStaticFoliageNode::Draw(KQCamera* cullCamera, KQCamera* drawCamera) {
    // A node is drawn only once it has its model.
    if (!mModel) return;
    KQLight* lights[kMaxLights] = {};
    const std::uint32_t count = ChooseLights(mBounds, lights);
    KQLightSet* set = KQRenderer::Get() ? &KQRenderer::Get()->GetLightSet() : nullptr;
    if (set) {
        for (std::uint32_t i = 0; i < count; ++i) set->AddNodeLight(lights[i]);
    }
    gTreeShaderParams.branchFactor = mBranchFactor;
    gTreeShaderParams.windIndex = mWindIndex;
    gTreeShaderParams.topHeight = mTopHeight;
    gTreeShaderParams.baseHeight = mBaseHeight;
    gTreeShaderParams.swayStartHeight = mSwayStartHeight;
    gTreeShaderParams.swayScale = mSwayScale;
    mModel->Draw(cullCamera, drawCamera, mTransform, mMatrix, 0, nullptr);
    // The same pointers leave as went in, so this node's lights do not reach the next node drawn.
    if (set) {
        for (std::uint32_t i = 0; i < count; ++i) set->RemoveNodeLight(lights[i]);
    }
}

void KQStaticFoliageNode::DrawCollision(KQCamera* camera, const KQCollisionDrawFlags& flags) {
    // Any nonzero override keeps the node out of the collision drawing.
    if (mCollisionOverride != 0 || !mModel) return;
    mModel->DrawCollision(camera, flags, mTransform);
}
