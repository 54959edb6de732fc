/*
 * Fills, measures and draws the collision shapes of a model: boxes, spheres, lists of cylinders
 * stored as bounding spheres, and a high and a low detail chunk. Set exchanges arrays and chunks
 * with its caller but copies the cylinders, while SetNumCylinders and SetCylinder fill a cylinder
 * list element by element, in that order.
 */
#include "render/resources/KQPhysicsChunk.h"

#include "render/KQRenderer.h"

bool KQPhysicsChunk::SetNumCylinders(std::uint32_t list, std::uint16_t n) {
    if (!KQVERIFY(list < kCylinderLists)) return false;
    // SetSize is tried only once the capacity has been obtained; false means that one of the two
    // failed.
    return mCylinders[list].SetCapacity(n) && mCylinders[list].SetSize(n);
}

void KQPhysicsChunk::SetCylinder(std::uint32_t list, std::uint16_t i, const KQBoundingSphere& cylinder) {
    if (!KQVERIFY(list < kCylinderLists)) return;
    mCylinders[list][i] = cylinder;
}

const KQBoundingSphere& KQPhysicsChunk::GetCylinder(std::uint32_t list, std::uint16_t i) const {
    // Static, because the function returns a reference that must outlive the call.
    static const KQBoundingSphere kNone;
    if (!KQVERIFY(list < kCylinderLists)) return kNone;
    return mCylinders[list][i];
}

void KQPhysicsChunk::Set(KQArray16<KQBoundbox>& boxes, KQArray16<KQBoundingSphere>& spheres,
                         const KQBoundingSphere* cylinder0, const KQBoundingSphere* cylinder1,
                         const KQBoundingSphere* cylinder2, KQCollisionChunk* high, KQCollisionChunk* low) {
    // The caller's arrays come back holding what this chunk had before, so they must not be read
    // as the input afterwards.
    mBoxes.Swap(boxes);
    mSpheres.Swap(spheres);
    const KQBoundingSphere* cylinders[kCylinderLists] = {cylinder0, cylinder1, cylinder2};
    for (std::uint32_t list = 0; list < kCylinderLists; ++list) {
        if (!cylinders[list]) continue;
        KQArray16<KQBoundingSphere>& target = mCylinders[list];
        // Cylinders are appended, not replaced: a second Set leaves two in each list that was
        // given one both times.
        const std::uint16_t at = target.Size();
        // Sizes are 16-bit, so at 0xFFFF the sum would wrap to 0 and empty the list. A cylinder
        // that does not fit is skipped and the others still go in.
        if (at == 0xFFFFu || !target.SetSize(static_cast<std::uint16_t>(at + 1))) continue;
        target[at] = *cylinders[list];
    }
    if (high) mHighDetail.Exchange(*high);
    if (low) mLowDetail.Exchange(*low);
}

std::uint32_t KQPhysicsChunk::GetMemorySize() const {
    std::uint32_t bytes = sizeof(KQPhysicsChunk) + mDataSize;
    // Capacity is counted, not size, because reserved elements take memory too.
    bytes += mBoxes.Capacity() * static_cast<std::uint32_t>(sizeof(KQBoundbox));
    bytes += mSpheres.Capacity() * static_cast<std::uint32_t>(sizeof(KQBoundingSphere));
    for (const auto& list : mCylinders) bytes += list.Capacity() * static_cast<std::uint32_t>(sizeof(KQBoundingSphere));
    // The chunk object is a member and already within sizeof(KQPhysicsChunk), so its own size is
    // taken off to avoid counting it twice.
    bytes += mHighDetail.GetMemorySize() - static_cast<std::uint32_t>(sizeof(KQCollisionChunk));
    bytes += mLowDetail.GetMemorySize() - static_cast<std::uint32_t>(sizeof(KQCollisionChunk));
    return bytes;
}

void KQPhysicsChunk::DebugDraw(const KQDebugCamera& camera, bool drawHigh, bool drawLow, bool drawSpheres,
                               bool drawBoxes, bool, const KQTransform& transform) {
    if (drawHigh) mHighDetail.DebugDraw(camera, transform);
    if (drawLow) mLowDetail.DebugDraw(camera, transform);
    KQRenderer* renderer = KQRenderer::Get();
    // The detail chunks are drawn before this test; without a renderer only the spheres and boxes
    // are skipped.
    if (!renderer) return;
    if (drawSpheres) {
        // The renderer's sphere takes model-space centres through the transform; the radius
        // scales with it.
        for (const KQBoundingSphere& sphere : mSpheres) {
            renderer->DebugDrawSphere(camera, sphere.GetCenter(), sphere.GetRadius(), 0xFFFF0000u, transform);
        }
    }
    if (drawBoxes) {
        for (const KQBoundbox& box : mBoxes) {
            const KQVector3& a = box.GetMin();
            const KQVector3& b = box.GetMax();
            // The first four corners go round the face at the lowest z and the next four repeat
            // them at the highest, so corner 5 lies opposite corner 1. DebugDrawBoxCorners depends
            // on its own corner order, so keep this one.
            const KQVector3 corners[8] = {{a.x, a.y, a.z}, {b.x, a.y, a.z}, {b.x, b.y, a.z}, {a.x, b.y, a.z},
                                          {a.x, a.y, b.z}, {b.x, a.y, b.z}, {b.x, b.y, b.z}, {a.x, b.y, b.z}};
            renderer->DebugDrawBoxCorners(camera, corners, 0xFF0000FFu, transform);
        }
    }
}
