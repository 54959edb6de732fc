/*
 * Holds a map's navigation arrays and collision cylinders, draws them for debugging and reports
 * their size. SetNavMesh and FreeNavMesh change the arrays and their separate counts together, and
 * drawing and sizing rely on those counts. The cylinder lists are filled from outside through
 * GetCylinders, so EvenCylinderLists has to run after a filling that may leave them unequal.
 */
#include "assets/map/KQPlanningChunk.h"

#include "core/console/KQConsole.h"
#include "render/debug/KQDebugDraw.h"
#include "scene/camera/KQCamera.h"

namespace {

// "planningColorActive" and "planningSolidActive": kept for the console; the planning
// chunk draws the same whatever their values.
bool gPlanningColorActive = false;
bool gPlanningSolidActive = false;
KQConsoleVariable gPlanningColorActiveVariable("planningColorActive", &gPlanningColorActive, "bool", 0);
KQConsoleVariable gPlanningSolidActiveVariable("planningSolidActive", &gPlanningSolidActive, "bool", 0);

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kCylinderColours[KQPlanningChunk::kCylinderLists] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
constexpr float kCylinderHeight = 10.0f;

}  // namespace

void KQPlanningChunk::Draw(KQCamera* camera) {
    if (!camera) return;
    KQDebugDraw draw(KQDebugCamera{camera->GetViewMatrix(), camera->GetProjectionMatrix()});
    const KQTransform identity;
    // DrawIndexed leaves out any triangle that names a vertex past the count.
    draw.DrawIndexed(mVertexCount, mVertices.data(), GetTriangleCount() * 3, mIndices.data(), kWhite, identity);
    for (std::uint32_t list = 0; list < kCylinderLists; ++list) {
        for (const KQBoundingSphere& cylinder : mCollisionCylinders[list]) {
            draw.DrawCylinder(cylinder.GetCenter(), cylinder.GetRadius(), kCylinderHeight, kCylinderColours[list], identity);
        }
    }
}

std::uint32_t KQPlanningChunk::GetMemorySize() const {
    std::uint32_t bytes = static_cast<std::uint32_t>(sizeof(KQPlanningChunk));
    // 12 bytes per vertex, 2 per index and 4 per tag: 100 vertices, 300 indices and 100 tags add
    // 1200 + 600 + 400 = 2200. The cylinder lists count by capacity, so room reserved but not yet
    // used is included.
    bytes += mVertexCount * 12u + mIndexCount * 2u + mTagCount * 4u;
    for (const KQArray<KQBoundingSphere>& list : mCollisionCylinders) bytes += list.Capacity() * 16u;
    return bytes;
}

void KQPlanningChunk::SetNavMesh(std::vector<KQVector3>&& vertices, std::vector<std::uint16_t>&& indices,
                                 std::vector<std::uint32_t>&& tags) {
    mVertices = std::move(vertices);
    mIndices = std::move(indices);
    mTags = std::move(tags);
    // Taken from the members, since the parameters have been moved from by now.
    mVertexCount = static_cast<std::uint32_t>(mVertices.size());
    mIndexCount = static_cast<std::uint32_t>(mIndices.size());
    mTagCount = static_cast<std::uint32_t>(mTags.size());
}

void KQPlanningChunk::FreeNavMesh() {
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<KQVector3>().swap(mVertices);
    std::vector<std::uint16_t>().swap(mIndices);
    std::vector<std::uint32_t>().swap(mTags);
    mVertexCount = mIndexCount = mTagCount = 0;
}

void KQPlanningChunk::EvenCylinderLists() {
    std::uint32_t longest = 0;
    for (const KQArray<KQBoundingSphere>& list : mCollisionCylinders) longest = list.Size() > longest ? list.Size() : longest;
    for (KQArray<KQBoundingSphere>& list : mCollisionCylinders) {
        // A padded entry takes the centre of the entry it stands beside in list 0, radius 0.
        while (list.Size() < longest) {
            // With lengths 3, 1 and 2, list 1 gains entries 1 and 2 and list 2 gains entry 2,
            // centred as in list 0. If list 0 is itself short, its new entries lie at the origin,
            // and lists padded after it copy that centre.
            const std::uint32_t i = list.Size();
            const KQVector3 centre = mCollisionCylinders[0].Size() > i ? mCollisionCylinders[0][i].GetCenter()
                                                                        : KQVector3(0.0f, 0.0f, 0.0f);
            list.Add(KQBoundingSphere(centre, 0.0f));
        }
    }
}
