/*
 * Stores triangle indices as 16-bit words at either of two widths and draws collision groups for
 * debugging. A group's width is settled by SetIndexCount before the indices are filled in, because
 * GetNumIndices, GetIndex and SetIndex read the word array according to it. DebugDraw gives each
 * group a lasting colour from one cycle that the chunks share, so colours follow the order in
 * which groups are first drawn.
 */
#include "render/resources/KQCollisionChunk.h"

#include <utility>

#include "core/console/KQConsole.h"
#include "render/KQRenderer.h"

namespace {

// "collisionColorActive" and "collisionSolidActive": kept for the console; the collision
// chunks draw the same whatever their values.
bool gCollisionColorActive = true;
bool gCollisionSolidActive = false;
KQConsoleVariable gCollisionColorActiveVariable("collisionColorActive", &gCollisionColorActive, "bool", 0);
KQConsoleVariable gCollisionSolidActiveVariable("collisionSolidActive", &gCollisionSolidActive, "bool", 0);

constexpr std::uint32_t kColorCycle[] = {0xFFFFFFFFu, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu,
                                         0xFFFFFF00u, 0xFF00FFFFu, 0xFFFF00FFu};
std::uint32_t gNextColor = 0;

}  // namespace

std::uint32_t KQCollisionGroup::GetIndex(std::uint32_t i) const {
    if (i >= GetNumIndices()) return 0;
    if (sixteenBitIndices) return indexWords[i];
    // The words 0x0001, 0x0002 make index 0x00020001, the layout GetIndices32 also counts on when
    // it reads the words in place.
    return static_cast<std::uint32_t>(indexWords[2 * i]) | (static_cast<std::uint32_t>(indexWords[2 * i + 1]) << 16);
}

void KQCollisionGroup::SetIndexCount(std::uint32_t numIndices, bool sixteenBit) {
    sixteenBitIndices = sixteenBit;
    indexWords.assign(sixteenBit ? numIndices : 2 * static_cast<std::size_t>(numIndices), 0);
}

void KQCollisionGroup::SetIndex(std::uint32_t i, std::uint32_t vertex) {
    if (i >= GetNumIndices()) return;
    if (sixteenBitIndices) {
        // The upper half is dropped, so vertex 65536 would be stored as 0; numbers that large need
        // a group set up with the wide form.
        indexWords[i] = static_cast<std::uint16_t>(vertex);
    } else {
        indexWords[2 * static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(vertex & 0xFFFF);
        indexWords[2 * static_cast<std::size_t>(i) + 1] = static_cast<std::uint16_t>(vertex >> 16);
    }
}

void KQCollisionChunk::Exchange(KQCollisionChunk& other) {
    mVertices.swap(other.mVertices);
    mGroups.swap(other.mGroups);
    mFlag = other.mFlag;
}

void KQCollisionChunk::Clear() {
    mVertices.clear();
    mGroups.clear();
    mFlag = 0;
}

std::uint32_t KQCollisionChunk::GetMemorySize() const {
    // Capacity is counted, not size: vector::clear keeps its storage, so the vertex and group
    // slots still weigh in after Clear.
    std::size_t bytes = sizeof(KQCollisionChunk) + mVertices.capacity() * sizeof(KQVector3) +
                        mGroups.capacity() * sizeof(KQCollisionGroup);
    for (const KQCollisionGroup& group : mGroups) bytes += group.indexWords.capacity() * sizeof(std::uint16_t);
    return static_cast<std::uint32_t>(bytes);
}

void KQCollisionChunk::ResetColorCycle() { gNextColor = 0; }

void KQCollisionChunk::DebugDraw(const KQDebugCamera& camera, const KQTransform& transform) {
    KQRenderer* renderer = KQRenderer::Get();
    for (KQCollisionGroup& group : mGroups) {
        // Every colour of the cycle has alpha 0xFF, so 0 can stand for "none yet". The colour is
        // taken even without a renderer, and after seven new groups the eighth is white again.
        if (group.debugColor == 0) {
            group.debugColor = kColorCycle[gNextColor];
            gNextColor = (gNextColor + 1) % (sizeof kColorCycle / sizeof kColorCycle[0]);
        }
        if (!renderer) continue;
        if (group.sixteenBitIndices) {
            renderer->DebugDrawIndexed(camera, GetNumVertices(), GetVertices(), group.GetNumIndices(),
                                       group.GetIndices16(), group.debugColor, transform);
        } else {
            renderer->DebugDrawTriangles(camera, GetNumVertices(), GetVertices(), group.GetNumIndices(),
                                         group.GetIndices32(), group.debugColor, transform);
        }
    }
}
