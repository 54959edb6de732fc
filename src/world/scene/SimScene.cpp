/*
 * Holds the static world's rooms, collision chunks, physics world, navigation mesh and cover
 * points, and fills the chunk data the physics world is made from. The chunk setters work from the
 * outside in: the chunk count, then vertices and group counts, then groups, then triangles,
 * because each checks its target against sizes set earlier. InitializeHavokWorld hands the physics
 * world the chunk array and mBounds, so both must be ready before it and the chunks must outlive
 * that world. Load closes both ways of filling the scene, the cache and the build.
 */
#include "world/scene/SimScene.h"

#include <cstring>

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/memory/KQMemoryLog.h"
#include "hud/IVokDisplayMgr.h"
#include "world/cover/CoverPointMgr.h"
#include "world/navmesh/NavigationMesh.h"
#include "world/physics/ISimBodyOwner.h"
#include "world/scene/ISimDuePose.h"
#include "world/scene/ISimCameraEye.h"
#include "world/scene/KQSimRoom.h"

// Integer division drops the extra entry: a group of three triangles holds 10 entries, and 10 / 3
// * 3 gives 9. This relies on a group holding whole triangles plus one word, or nothing at all,
// which gives 0.
std::uint32_t SimScene::TriangleIndexCount(const KQCollisionGroup& group) {
    // The surface word after the indices is not one of them.
    return group.GetNumIndices() / 3 * 3;
}

SimScene* SimScene::Create() {
    return Fill<SimScene>([] { return new SimScene(); });
}

// Set answers the scene that was in the slot, so the slot is already empty while the destructor
// runs. Without a scene this deletes null, which does nothing.
void SimScene::Destroy() { delete Set(nullptr); }

SimScene* SimScene::Install(SimScene* scene) { return Set(scene); }

SimScene::SimScene()
    : mPhysics(new SimScenePhysics()), mNavigationMesh(new NavigationMesh()), mCoverPointMgr(new CoverPointMgr(this)) {}

SimScene::~SimScene() {
    // The poses are not owned: they are told that the scene goes, not deleted.
    for (const DuePose& due : mDuePoses) due.pose->LeaveDueScene();
    mDuePoses.clear();
    // The world goes before the chunks whose arrays its meshes use in place.
    delete mPhysics;
    delete mNavigationMesh;
    delete mCoverPointMgr;
    for (KQSimRoom* room : mRooms) delete room;
    Vacate(this);
}

// A null pose is ignored. The list is not searched for duplicates and RemoveDuePose takes out one
// entry, so a pose must be added only once.
void SimScene::AddDuePose(ISimDuePose* pose, std::uint32_t filterWord) {
    if (pose) mDuePoses.push_back(DuePose{pose, filterWord});
}

void SimScene::RemoveDuePose(ISimDuePose* pose) {
    for (std::size_t i = 0; i < mDuePoses.size(); ++i) {
        if (mDuePoses[i].pose != pose) continue;
        // The last entry fills the gap, so removal shifts nothing but the order of the list is not
        // kept.
        mDuePoses[i] = mDuePoses.back();
        mDuePoses.pop_back();
        return;
    }
}

// --- Rooms

KQSimRoom* SimScene::GetRoom(int index) const {
    // Room 0 of a scene without rooms also ends here, asserted and null, so callers that want the
    // outdoors test the answer.
    if (index < 0 || static_cast<std::uint32_t>(index) >= mRooms.Size()) {
        KQASSERT_TEXT(false, "index < mSize");
        return nullptr;
    }
    return mRooms[static_cast<std::uint32_t>(index)];
}

KQSimRoom* SimScene::FindRoomByName(const KQString& name) const {
    // Linear probing from the hashed slot, wrapping from 299 to 0. A slot without a room ends the
    // search, since EnterRoomName would have used it; the probe limit ends it when all the slots
    // are taken.
    std::uint32_t slot = name.Hash(kMaxRoomNames) % kMaxRoomNames;
    for (int probe = 0; probe < kMaxRoomNames; ++probe, slot = (slot + 1) % kMaxRoomNames) {
        const RoomName& entry = mRoomNames[slot];
        if (!entry.mRoom) return nullptr;
        if (entry.mName == name) return entry.mRoom;
    }
    return nullptr;
}

bool SimScene::EnterRoomName(const KQString& name, KQSimRoom* room) {
    // A null room marks a free slot, so storing one would leave an entry that no search could
    // find.
    if (!room) return false;
    // The loop below ends only at a free slot or an equal name, so a full table must be turned
    // away before it.
    if (mNumRoomNames >= kMaxRoomNames) {
        KQChannelLine(0, "SimScene: the room name table is full (", kMaxRoomNames, " names); room ", name,
                      " is not entered");
        KQASSERT_TEXT(false, "i != kInvalidArrayIndex");
        return false;
    }
    std::uint32_t slot = name.Hash(kMaxRoomNames) % kMaxRoomNames;
    while (mRoomNames[slot].mRoom) {
        if (mRoomNames[slot].mName == name) return false;
        slot = (slot + 1) % kMaxRoomNames;
    }
    mRoomNames[slot].mName = name;
    mRoomNames[slot].mRoom = room;
    ++mNumRoomNames;
    return true;
}

KQSimRoom* SimScene::GetRoomByID(short id) const {
    for (KQSimRoom* room : mRooms) {
        // The id is compared as its unsigned 16 bits: -1 looks for a room whose ID is 65535.
        if (room->GetID() == static_cast<std::uint16_t>(id)) return room;
    }
    return nullptr;
}

KQSimPortal* SimScene::GetPortal(int index) const {
    // Nothing adds portals: every index is outside the array.
    KQASSERT_TEXT(index < 0, "index < mSize");
    return nullptr;
}

KQSimPortal* SimScene::FindPortalByName(const KQString&) const { return nullptr; }

void SimScene::AddRoom(KQSimRoom* room) {
    if (!KQVERIFY(room)) return;
    // The index is the size before the room is added, so it equals the room's place in mRooms and
    // the first room gets 0, the outdoors. The name is not entered here; that takes a call of
    // EnterRoomName.
    room->SetIndex(static_cast<std::int32_t>(mRooms.Size()));
    mRooms.Add(room);
}

// --- Collision chunks

bool SimScene::CheckChunk(std::uint32_t chunkIndex) const {
    return KQVERIFY_TEXT(chunkIndex < mCollisionChunks.size(), "chunkIndex<mNumCollisionChunks");
}

bool SimScene::CheckGroup(std::uint32_t chunkIndex, std::uint32_t groupIndex) const {
    // The chunk is checked first, and && stops there on failure, so a bad chunk index never
    // reaches the array access in the second check.
    return CheckChunk(chunkIndex) &&
           KQVERIFY_TEXT(groupIndex < mCollisionChunks[chunkIndex].GetNumGroups(),
                         "groupIndex<mCollisionChunkArray[chunkIndex].mGroupArray.size()");
}

void SimScene::SetNumCollisionChunks(std::uint32_t n) {
    // Clearing first makes every chunk a fresh one; resize alone would keep the old contents of
    // those that remain. A physics world that uses the old arrays must be released before this.
    mCollisionChunks.clear();
    mCollisionChunks.resize(n);
}

void SimScene::SetCollisionChunkVertexCount(std::uint32_t chunkIndex, const KQString&, std::uint32_t vertexCount,
                                            bool isForestChunk) {
    if (!CheckChunk(chunkIndex)) return;
    KQCollisionChunk& chunk = mCollisionChunks[chunkIndex];
    chunk.GetVertexArray().assign(vertexCount, KQVector3(0.0f, 0.0f, 0.0f));
    // SetCollisionGroup reads this flag for the forest bit, so it has to be set before the chunk's
    // groups are.
    chunk.SetFlag(isForestChunk);
}

void SimScene::SetCollisionChunkVertex(std::uint32_t chunkIndex, std::uint32_t vertexIndex,
                                       const KQVector3& position) {
    if (!CheckChunk(chunkIndex)) return;
    KQCollisionChunk& chunk = mCollisionChunks[chunkIndex];
    if (!KQVERIFY_TEXT(vertexIndex < chunk.GetNumVertices(),
                       "vertexIndex<mCollisionChunkArray[chunkIndex].mVertexArray.size()")) {
        return;
    }
    chunk.GetVertexArray()[vertexIndex] = position;
    // Each vertex widens the outdoors' box, which ComputeBounds later gathers into the scene box.
    // The box only grows: setting the same vertex again leaves its earlier position inside.
    if (KQSimRoom* outdoors = GetRoom(0)) outdoors->GetBoundingBox().AddPoint(position);
}

void SimScene::SetCollisionChunkGroupCount(std::uint32_t chunkIndex, std::uint32_t groupCount) {
    if (!CheckChunk(chunkIndex)) return;
    mCollisionChunks[chunkIndex].GetGroupArray().assign(groupCount, KQCollisionGroup());
}

std::uint32_t SimScene::ComputeShapeGroup(std::uint32_t mapFlags, std::int32_t surfaceProperty, bool forest) {
    std::uint32_t group = 0;
    // A surface outside 0 to 107 is not looked up and gives neither kind bit. Example: map flags
    // 0x28 give 0x01 and 0x04, a surface of kind 8 gives 0x10 and a forest chunk 0x20, together
    // 0x35.
    if (surfaceProperty >= 0 && surfaceProperty <= kMaxSurfaceProperty) {
        const std::int32_t kind = IVokDisplayMgr::Get()->GetSurfacePropertyValue(static_cast<std::uint32_t>(surfaceProperty));
        if (kind == 2) group |= 0x08;
        if (kind == 8) group |= 0x10;
    }
    if (mapFlags & 0x08) group |= 0x01;
    if (mapFlags & 0x10) group |= 0x02;
    if (mapFlags & 0x20) group |= 0x04;
    if (mapFlags & 0x40) group |= 0x40;
    if (forest) group |= 0x20;
    return group;
}

void SimScene::SetCollisionGroup(std::uint32_t chunkIndex, std::uint32_t groupIndex, std::uint32_t mapFlags,
                                 std::int32_t surfaceProperty, std::uint32_t numIndices) {
    if (!CheckGroup(chunkIndex, groupIndex)) return;
    KQASSERT(surfaceProperty>=-1);
    KQCollisionChunk& chunk = mCollisionChunks[chunkIndex];
    KQCollisionGroup& group = chunk.GetGroup(groupIndex);
    group.wallProperties = ComputeShapeGroup(mapFlags, surfaceProperty, chunk.GetFlag());
    // A surface out of range is stored as 0, which keeps it within the low byte of the surface
    // word and the range ReadCollisionChunks accepts. The shape group above was worked out from
    // the value as given.
    group.surfacePropertyId = surfaceProperty < 0 || surfaceProperty > kMaxSurfaceProperty ? 0 : surfaceProperty;
    // The packed surface word (the surface, room 0) lies right after the last index, where
    // the ray cast reads it back from the physics world's shared index array.
    const bool narrow = chunk.GetNumVertices() <= 65535;
    // Only whole triangles are kept: the word after them must be the surface word, never
    // read as an index.
    numIndices -= numIndices % 3;
    // A group without triangles gets no surface word either; WriteCollisionChunks then makes one
    // from surfacePropertyId.
    if (numIndices == 0) {
        group.SetIndexCount(0, narrow);
        return;
    }
    // Asked for 10 indices, the group keeps 9 and gets 10 slots, with the surface word in slot 9.
    // The index width comes from the chunk's vertex count, so the vertices must be sized before
    // this call.
    group.SetIndexCount(numIndices + 1, narrow);
    group.SetIndex(numIndices, PackSurfaceInfo(static_cast<std::uint32_t>(group.surfacePropertyId), 0));
}

void SimScene::SetCollisionTriangle(std::uint32_t chunkIndex, std::uint32_t groupIndex, std::uint32_t triangleIndex,
                                    std::uint32_t v0Index, std::uint32_t v1Index, std::uint32_t v2Index) {
    if (!CheckGroup(chunkIndex, groupIndex)) return;
    KQCollisionChunk& chunk = mCollisionChunks[chunkIndex];
    KQCollisionGroup& group = chunk.GetGroup(groupIndex);
    const std::size_t vertices = chunk.GetNumVertices();
    bool ok = KQVERIFY_TEXT(triangleIndex < TriangleIndexCount(group) / 3,
                            "triangleIndex<mCollisionChunkArray[chunkIndex].mGroupArray[groupIndex].GetNumIndices()/3");
    // The check stands before "&& ok" so that it runs, and reports, even when an earlier one
    // failed.
    ok = KQVERIFY_TEXT(v0Index < vertices, "v0Index<mCollisionChunkArray[chunkIndex].mVertexArray.size()") && ok;
    ok = KQVERIFY_TEXT(v1Index < vertices, "v1Index<mCollisionChunkArray[chunkIndex].mVertexArray.size()") && ok;
    ok = KQVERIFY_TEXT(v2Index < vertices, "v2Index<mCollisionChunkArray[chunkIndex].mVertexArray.size()") && ok;
    if (group.sixteenBitIndices) {
        ok = KQVERIFY(v0Index<=65535) && ok;
        ok = KQVERIFY(v1Index<=65535) && ok;
        ok = KQVERIFY(v2Index<=65535) && ok;
    }
    // All three corners are stored or none, so a refused call never leaves a half-changed
    // triangle.
    if (!ok) return;
    // Triangle 2 fills slots 6, 7 and 8. The triangle check above keeps these writes off the
    // surface word in the last slot.
    group.SetIndex(3 * triangleIndex, v0Index);
    group.SetIndex(3 * triangleIndex + 1, v1Index);
    group.SetIndex(3 * triangleIndex + 2, v2Index);
}

std::uint16_t SimScene::PackSurfaceInfo(std::uint32_t propType, std::uint32_t roomIndex) {
    KQASSERT(propType<256);
    KQASSERT(roomIndex<256);
    // Surface 5 in room 2 packs to 0x0205. The masks keep a value above 255 from spilling into the
    // other byte.
    return static_cast<std::uint16_t>((propType & 0xFF) | (roomIndex & 0xFF) << 8);
}

void SimScene::UnpackSurfaceInfo(std::uint32_t word, std::uint32_t* propType, std::uint32_t* roomIndex) {
    // Either output may be null when the caller wants only the other. 0x0205 gives 5 and 2, and
    // bits above the low 16 are ignored.
    if (propType) *propType = word & 0xFF;
    if (roomIndex) *roomIndex = (word & 0xFF00) >> 8;
}

// --- Building and loading

void SimScene::ComputeBounds() {
    mBounds.Reset();
    for (KQSimRoom* room : mRooms) {
        if (!KQVERIFY(room)) continue;
        // A box whose smallest x exceeds its largest encloses nothing, so it must not take part in
        // the scene box.
        if (room->GetBoundingBox().GetMin().x <= room->GetBoundingBox().GetMax().x) mBounds.AddBox(room->GetBoundingBox());
    }
}

void SimScene::Step(float dt) {
    ++mStepCount;
    mPhysics->Step(dt);
}

void SimScene::SetPhysics(SimScenePhysics* physics) {
    // Without this test, setting the current world again would delete it and then keep the dead
    // pointer.
    if (physics == mPhysics) return;
    delete mPhysics;
    // mPhysics must not be null, as Step and GetHavokWorld use it unchecked. The new world is not
    // initialised over the chunks here.
    mPhysics = physics ? physics : new SimScenePhysics();
}

bool SimScene::InitializeHavokWorld(std::istream* sht) {
    // The physics world gets the chunk array itself, so the chunks may not be resized or cleared
    // until it is released. Build passes a null stream, ReadSHT the saved trees.
    return mPhysics->InitializeHavokWorld(mCollisionChunks.data(), GetNumCollisionChunks(), mBounds, sht);
}

void SimScene::Load() {
    // Build writes the cache before it calls Load, because WriteTrees needs the trees that are let
    // go here.
    mPhysics->ReleaseTrees();
    if (mNavigationMesh->GetNumPolygons() == 0) KQChannelText(2, "ARTIST_OUT: ", "No Navigation Mesh Loaded.\n");
    if (KQIsMemoryLogOn()) KQWriteMemoryLogLine("SimScene::Load: built structures");
    KQChannelText(0, "SimScene::Build() - Done\n");
}

// --- Memory

std::uint32_t SimScene::GetMemoryUsage() const {
    // The sum covers the mesh, the cover points and the chunks; the physics world and the rooms
    // are not in it.
    std::size_t bytes = mNavigationMesh->GetMemoryUsage() + mCoverPointMgr->GetMemoryUsage();
    for (const KQCollisionChunk& chunk : mCollisionChunks) {
        bytes += chunk.GetMemorySize();  // its record, vertex slots, group slots and index words
    }
    return static_cast<std::uint32_t>(bytes);
}

void SimScene::LogMemoryStats() const {
    mNavigationMesh->LogMemoryStats();
    mCoverPointMgr->LogMemoryStats();
    std::uint32_t vertices = 0, groups = 0, indices16 = 0, indices32 = 0;
    for (const KQCollisionChunk& chunk : mCollisionChunks) {
        vertices += chunk.GetNumVertices();
        groups += chunk.GetNumGroups();
        for (std::uint32_t g = 0; g < chunk.GetNumGroups(); ++g) {
            const KQCollisionGroup& group = chunk.GetGroup(g);
            (group.sixteenBitIndices ? indices16 : indices32) += TriangleIndexCount(group);
        }
    }
    std::uint32_t total = 0;
    // total is captured by reference, so each call prints its line and also adds to the sum
    // reported last. The index counts leave out the surface words: three 16-bit triangles count as
    // 9 indices, 18 bytes.
    const auto line = [&total](const char* label, std::uint32_t count, const char* unit, std::uint32_t size) {
        KQChannelLine(0, label, count, unit, size, " bytes = ", count * size, " bytes");
        total += count * size;
    };
    line("  KQCollisionChunk: ", GetNumCollisionChunks(), " CollisionChunks at ",
         static_cast<std::uint32_t>(sizeof(KQCollisionChunk)));
    line("  KQCollisionChunk Verts: ", vertices, " Verts at ", static_cast<std::uint32_t>(sizeof(KQVector3)));
    line("  KQCollisionGroup: ", groups, " Collision Groups at ", static_cast<std::uint32_t>(sizeof(KQCollisionGroup)));
    line("  KQCollisionGroup 16-bit Indices: ", indices16, " Indices at ", 2u);
    line("  KQCollisionGroup 32-bit Indices: ", indices32, " Indices at ", 4u);
    KQChannelLine(0, "Total SimScene collision data:  ", total);
}
