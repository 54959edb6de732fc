/*
 * Carries a loaded map into the simulation in two phases. During LoadMap the renderer calls the
 * static functions here, which find or make rooms in the current scene and forward actors and
 * progress through two file-wide pointers, as plain function callbacks carry no loader object.
 * Afterwards CopyMapInto reads the map through one interface, whether it was supplied directly or
 * is held by the renderer, and fills the navigation mesh and then the collision chunks. The scene
 * has to exist before LoadMap, or RoomCallback answers -1 for the rooms.
 */
#include "world/scene/KQSimMAPLoader.h"

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "scene/portal/IPortalRenderer.h"
#include "scene/portal/Room.h"
#include "world/navmesh/KQCollisionCylinder.h"
#include "world/navmesh/NavigationMesh.h"
#include "world/scene/KQSimRendererMap.h"
#include "world/scene/KQSimRoom.h"
#include "world/scene/SimScene.h"

namespace {

// Shared by all loaders and left alone by the destructor, so a callback stays set for later loads
// until it is replaced.
KQSimMAPLoader::ObjectCallback sObjectCallback = nullptr;
KQSimMAPLoader::ProgressCallback sProgressCallback = nullptr;

void ActorCallback(Actor* actor, std::int32_t kind) {
    if (sObjectCallback) sObjectCallback(actor, kind);
}

std::int32_t MapProgress(IPortalRenderer*) {
    if (sProgressCallback) sProgressCallback();
    return 0;
}

}  // namespace

KQSimMAPLoader::KQSimMAPLoader(IPortalRenderer* renderer) : mRenderer(renderer) {
    if (!mRenderer) return;
    mRenderer->SetMapLoadedCallback(MapProgress);
    mRenderer->SetActorCallback(ActorCallback);
    mRenderer->SetRoomCallback(RoomCallback);
}

// Keeps only the address, so the map must outlive the loader. mRenderer stays null, hence LoadMap
// on such a loader destroys the scene and answers false.
KQSimMAPLoader::KQSimMAPLoader(const IKQSimMapSource& map) : mMap(&map) {}

// Clears whatever callbacks the renderer holds, not just those this loader set, so the lifetimes
// of two loaders on one renderer must not overlap.
KQSimMAPLoader::~KQSimMAPLoader() {
    if (!mRenderer) return;
    mRenderer->SetMapLoadedCallback(nullptr);
    mRenderer->SetActorCallback(nullptr);
    mRenderer->SetRoomCallback(nullptr);
}

void KQSimMAPLoader::SetObjectCallback(ObjectCallback callback) { sObjectCallback = callback; }
void KQSimMAPLoader::SetProgressCallback(ProgressCallback callback) { sProgressCallback = callback; }

bool KQSimMAPLoader::LoadMap(const KQString& path) {
    // Both resets come before the renderer reads the file: rooms made by RoomCallback take their
    // ids from this counter, and a kept mRendererMap would go on serving the chunks it copied from
    // the previous map.
    KQSimRoom::ResetIDCounter();
    mRendererMap.reset();
    if (mRenderer && mRenderer->LoadMap(path, 0)) return true;
    SimScene::Destroy();
    return false;
}

// A reference to the renderer's map holds until the next LoadMap or the loader's end, since either
// drops the object behind it.
const IKQSimMapSource& KQSimMAPLoader::GetMap() {
    if (mMap) return *mMap;
    if (!mRendererMap) mRendererMap = std::make_unique<KQSimRendererMap>(mRenderer);
    return *mRendererMap;
}

void KQSimMAPLoader::CopyMapInto(SimScene& scene) {
    const IKQSimMapSource& map = GetMap();
    // The mesh is passed by reference, so the scene must already have one.
    LoadPlanningData(map.GetPlanningChunk(), *scene.GetNavigationMesh());
    CopyCollisionChunks(map, scene);
}

std::int32_t KQSimMAPLoader::RoomCallback(Room* room) {
    SimScene* scene = SimScene::Get();
    if (!scene || !room) return -1;
    return FindOrAddRoom(*scene, room->GetName(), room);
}

std::int32_t KQSimMAPLoader::FindOrAddRoom(SimScene& scene, const KQString& name, Room* sceneRoom) {
    // A name met again uses up no id, and sceneRoom is not applied to the room found. For the new
    // names A, B and then A again after LoadMap's reset, ids 0 and 1 are given out and the third
    // call answers A's index.
    if (KQSimRoom* existing = scene.FindRoomByName(name)) return existing->GetIndex();
    auto* room = new KQSimRoom(name, sceneRoom);
    // Must come before GetIndex: a room's index is -1 until the scene sets it.
    scene.AddRoom(room);
    scene.EnterRoomName(name, room);
    return room->GetIndex();
}

bool KQSimMAPLoader::CopyCollisionChunks(const IKQSimMapSource& map, SimScene& scene) {
    const std::uint32_t count = map.GetCollisionChunkCount();
    // Sizes go in from the outside inwards, each before the elements it covers: chunks, then a
    // chunk's vertices and groups, then a group's indices.
    scene.SetNumCollisionChunks(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const KQMapCollisionChunk& chunk = map.GetCollisionChunk(i);
        const KQTransform transform = map.GetCollisionChunkTransform(i);
        const auto vertices = static_cast<std::uint32_t>(chunk.mVertices.size());
        scene.SetCollisionChunkVertexCount(i, KQString(""), vertices, chunk.mIsForestChunk);
        for (std::uint32_t j = 0; j < vertices; ++j) {
            scene.SetCollisionChunkVertex(i, j, transform.TransformPoint(chunk.mVertices[j]));
        }
        const auto groups = static_cast<std::uint32_t>(chunk.mGroups.size());
        scene.SetCollisionChunkGroupCount(i, groups);
        for (std::uint32_t k = 0; k < groups; ++k) {
            const KQMapCollisionGroup& group = chunk.mGroups[k];
            const auto indices = static_cast<std::uint32_t>(group.mIndices.size());
            scene.SetCollisionGroup(i, k, group.mFlags, group.mSurfaceProperty, indices);
            // Keeps the low 16 bits of a 16-bit group's indices, which are held in 32-bit slots:
            // 0x10005 would become 5. Wide indices pass unchanged.
            const std::uint32_t mask = group.mUses16Bit ? 0xFFFFu : 0xFFFFFFFFu;
            // Whole triangles only: 7 indices give triangles 0 and 1, and the seventh is not read.
            for (std::uint32_t t = 0; t < indices / 3; ++t) {
                scene.SetCollisionTriangle(i, k, t, group.mIndices[3 * t] & mask, group.mIndices[3 * t + 1] & mask,
                                           group.mIndices[3 * t + 2] & mask);
            }
        }
    }
    return true;
}

bool KQSimMAPLoader::LoadPlanningData(const KQSimPlanningChunk* planning, NavigationMesh& mesh,
                                      const KQSimStanceHeights& heights) {
    if (!planning) return true;
    const std::size_t vertices = planning->mVertices.size();
    const std::size_t indices = planning->mIndices.size();
    const std::size_t tags = planning->mTags.size();
    const std::size_t cylinders = planning->mCollisionCylinders[0].size();
    // Each later check stands to the left of "&& ok", so it is still evaluated after an earlier
    // failure. The mesh is not touched until all of them have passed.
    bool ok = KQVERIFY_TEXT(vertices <= kUInt16Max, "planningChunk->mVertexCount <= kUInt16Max");
    ok = KQVERIFY_TEXT(indices <= kUInt16Max, "planningChunk->mIndexCount <= kUInt16Max") && ok;
    ok = KQVERIFY_TEXT(indices % 3 == 0, "( planningChunk->mIndexCount % 3 ) == 0") && ok;
    ok = KQVERIFY_TEXT(tags <= kUInt16Max, "planningChunk->mTagCount <= kUInt16Max") && ok;
    ok = KQVERIFY_TEXT(tags == indices / 3, "planningChunk->mTagCount == ( planningChunk->mIndexCount / 3 )") && ok;
    ok = KQVERIFY_TEXT(cylinders <= kUInt16Max, "cylinderCount <= kUInt16Max") && ok;
    ok = KQVERIFY_TEXT(planning->mCollisionCylinders[1].size() == cylinders,
                       "planningChunk->mCollisionCylinders[ 1 ].Size() == cylinderCount") &&
         ok;
    ok = KQVERIFY_TEXT(planning->mCollisionCylinders[2].size() == cylinders,
                       "planningChunk->mCollisionCylinders[ 2 ].Size() == cylinderCount") &&
         ok;
    // Runs only when the counts are good and stops at the first index that names no vertex: with
    // 100 vertices, 99 passes and 100 refuses the chunk.
    for (std::size_t i = 0; ok && i < indices; ++i) ok = planning->mIndices[i] < vertices;
    if (!ok) {
        KQChannelLine(0, "KQSimMAPLoader: the map's planning data is out of range and is not loaded");
        return true;
    }
    mesh.SetNumVertices(static_cast<std::uint16_t>(vertices));
    for (std::size_t i = 0; i < vertices; ++i) mesh.SetVertex(static_cast<std::uint16_t>(i), planning->mVertices[i]);
    // Fits 16 bits because of the checks above: at most 65535 indices make at most 21845
    // triangles.
    const auto triangles = static_cast<std::uint16_t>(indices / 3);
    mesh.SetNumBaseTriangles(triangles);
    for (std::uint16_t t = 0; t < triangles; ++t) {
        mesh.AddBaseTriangle(planning->mIndices[3 * t], planning->mIndices[3 * t + 1], planning->mIndices[3 * t + 2]);
    }
    for (std::uint16_t t = 0; t < triangles; ++t) mesh.SetBaseTriangleTag(t, planning->mTags[t]);
    // The chunk stores no heights, so they come from the caller. Their order must match the stance
    // lists: upright, crouched, prone.
    const float stanceHeights[kNumCollisionCylinderTypes] = {heights.upright, heights.crouched, heights.prone};
    for (std::size_t i = 0; i < cylinders; ++i) {
        // Entry i of the three lists forms one cylinder set, a shape per stance. The equal-length
        // checks keep the index valid in each list.
        KQCollisionCylinder three[kNumCollisionCylinderTypes];
        for (int s = 0; s < kNumCollisionCylinderTypes; ++s) {
            const KQPlanningCylinder& entry = planning->mCollisionCylinders[s][i];
            three[s].mPosition = entry.mPosition;
            three[s].mRadius = entry.mRadius;
            three[s].mOuterRadius = entry.mRadius;
            three[s].mHeight = stanceHeights[s];
        }
        mesh.AddCollisionCylinder(three);
    }
    return true;
}
