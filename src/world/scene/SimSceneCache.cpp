// The collision cache of a map (".sht"): a header with the cache version and the map's
// resource identifiers, then five sections in a fixed order, each its body size, its name
// and its body. The cache ships with maps and packages, so everything read is checked: each
// body is read from its own bytes and must fill them exactly, and a cache that does not hold
// together is refused (and rebuilt where the map allows), never half used.
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "core/debug/KQDebugger.h"
#include "core/files/KQPath.h"
#include "frame/messages/VokStreamReader.h"
#include "world/cover/CoverPointMgr.h"
#include "world/navmesh/NavigationMesh.h"
#include "world/scene/ISimTerrainAnalysis.h"
#include "world/scene/KQSimMAPLoader.h"
#include "world/scene/KQSimRoom.h"
#include "world/scene/SimScene.h"

namespace {

// Indexed by Section, so both lists must keep the same order. The names also go into the file,
// where ReadSection compares them: changing one makes the caches already written refused.
const char* const kSectionNames[] = {"CollisionChunks", "HavokData", "NavMesh", "CoverPointMgr", "TerrainAnalysis"};
enum Section { kCollisionChunks, kHavokData, kNavMesh, kCoverPointMgr, kTerrainAnalysis };
// More chunks than this cannot be a map (the physics world takes 4095 parts a shape group).
constexpr std::uint32_t kMostChunks = 1u << 20;

// The text is stored as its length and its characters, without a terminating zero.
void PutString(std::ostream& out, const char* text) {
    const auto length = static_cast<std::uint32_t>(std::char_traits<char>::length(text));
    VokPut(out, length);
    out.write(text, length);
}

// Writes one section: a placeholder for the size, the name, the body, then the size of the
// body (from the end of the name) over the placeholder.
template <typename Body>
void WriteSection(std::ostream& out, const char* name, Body&& body) {
    // The stream must be able to seek, since the size is known only after the body is written.
    // Example: a NavMesh section starting at 100 has its size at 100, the name's length at 104,
    // the name at 108 and its body from 115; a body ending at 165 puts 50 at 100.
    const std::streampos sizeAt = out.tellp();
    VokPut(out, std::uint32_t{0});
    PutString(out, name);
    const std::streampos bodyAt = out.tellp();
    body();
    const std::streampos end = out.tellp();
    out.seekp(sizeAt);
    VokPut(out, static_cast<std::uint32_t>(end - bodyAt));
    // Back to the end, or the next section would be written over this one's name and body.
    out.seekp(end);
}

// Reads one section's frame and takes its body's bytes; false when the name is not the one
// expected or the body does not fit in what is left.
bool ReadSection(std::istream& in, Section section, std::string& body) {
    VokStreamReader frame(in, "SimScene::ReadSHT");
    const std::uint32_t size = frame.Count<std::uint32_t>(1, 0xFFFFFFFFu, "section size");
    const KQString name = frame.Text(64);
    // The name is compared only when the frame was read whole, so a cut-off file is not reported
    // as a section in the wrong place.
    if (frame.Ok() && name != kSectionNames[section]) {
        KQChannelLine(0, "SimScene::ReadSHT: section ", name, " found where ", kSectionNames[section], " belongs");
        return false;
    }
    // Checked before body is sized, so a damaged size cannot ask for a buffer of up to 4 GB.
    if (frame.Ok() && size > frame.Left()) frame.Fail("section size", size);
    // After a failure the body is left empty and no bytes are asked for.
    body.assign(frame.Ok() ? size : 0, '\0');
    frame.Bytes(body.data(), body.size());
    return frame.Ok();
}

// peek also answers eof on a stream that has already failed, so this proves nothing by itself:
// callers test the result of the read first and this second.
bool AtEnd(std::istream& in) { return in.peek() == std::char_traits<char>::eof(); }

bool Finite(const KQVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Only reports. Whether a build follows is decided in LoadStaticWorld, after ReadSHT has answered
// false.
void Rebuild(const char* what) {
    KQChannelLine(0, "SimScene::ReadSHT: the collision cache's ", what, " does not hold together; it is to be rebuilt");
    KQChannelLine(2, "ARTIST_OUT: ", "The .sht file needs to be rebuilt.");
}

}  // namespace

float SimScene::GetSHTVersion() {
    const SimScene* scene = Get();
    return scene ? scene->mSHTVersionRead : 0.0f;
}

void SimScene::EnsureOutdoorRoom() {
    // GetRoom(0) is taken for the outdoors throughout, and the first room added gets index 0. A
    // scene that already has rooms is left as it is.
    if (mRooms.Size() == 0) KQSimMAPLoader::FindOrAddRoom(*this, KQString("outdoors"), nullptr);
}

void SimScene::ClearStaticWorld() {
    // The world first: its meshes use the chunks' arrays in place.
    mPhysics->Release();
    // The rooms and their names stay: a load needs them, and they are made before it. The mesh,
    // cover points and physics objects are emptied, not deleted, so pointers to them held
    // elsewhere remain valid.
    mCollisionChunks.clear();
    mBounds.Reset();
    mNavigationMesh->Clear();
    mCoverPointMgr->Clear();
    mTerrainAnalysis.Clear();
}

// --- Writing

void SimScene::WriteCollisionChunks(std::ostream& out) const {
    const KQVector3& min = mBounds.GetMin();
    const KQVector3& max = mBounds.GetMax();
    // ReadCollisionChunks takes the fields back in just this order and these widths, so the two
    // must be changed together.
    for (float f : {min.x, min.y, min.z, max.x, max.y, max.z}) VokPut(out, f);
    VokPut(out, GetNumCollisionChunks());
    for (const KQCollisionChunk& chunk : mCollisionChunks) {
        VokPut(out, std::uint32_t{chunk.GetFlag() ? 1u : 0u});
        VokPut(out, chunk.GetNumVertices());
        for (std::uint32_t v = 0; v < chunk.GetNumVertices(); ++v) {
            const KQVector3& p = chunk.GetVertices()[v];
            VokPut(out, p.x);
            VokPut(out, p.y);
            VokPut(out, p.z);
        }
        VokPut(out, chunk.GetNumGroups());
        for (std::uint32_t g = 0; g < chunk.GetNumGroups(); ++g) {
            const KQCollisionGroup& group = chunk.GetGroup(g);
            const std::uint32_t indices = TriangleIndexCount(group);
            // The packed surface word lies right after the last index.
            const std::uint32_t word = indices != 0 ? group.GetIndex(indices)
                                                    : PackSurfaceInfo(static_cast<std::uint32_t>(group.surfacePropertyId), 0);
            // The five values ahead of the indices take 20 bytes, the least size the reader
            // assumes for a group. A group of three triangles takes 20 + 9 * 2 = 38 bytes with
            // 16-bit indices and 20 + 9 * 4 = 56 with 32-bit ones.
            VokPut(out, group.wallProperties);
            VokPut(out, group.surfacePropertyId);
            VokPut(out, std::uint32_t{group.sixteenBitIndices ? 1u : 0u});
            // This count leaves out the surface word, which is written on its own before the
            // indices although it follows them in memory. The reader adds the extra slot again.
            VokPut(out, indices);
            VokPut(out, word & 0xFFFFu);
            for (std::uint32_t i = 0; i < indices; ++i) {
                if (group.sixteenBitIndices) {
                    VokPut(out, static_cast<std::uint16_t>(group.GetIndex(i)));
                } else {
                    VokPut(out, group.GetIndex(i));
                }
            }
        }
    }
}

void SimScene::WriteSHT(std::ostream& out, const IKQSimMapSource& map) const {
    // The version comes first because the reader judges it before it relies on the layout of
    // anything after it.
    VokPut(out, kSHTVersion);
    VokPut(out, kSHTBuildType);
    const std::uint32_t resources = map.GetResourceCount();
    VokPut(out, resources);
    for (std::uint32_t i = 0; i < resources; ++i) {
        // The name only serves the reader's message about a resource that is out of date; the
        // identifier is what it checks.
        const KQString name = map.GetResourceName(i);
        VokPut(out, static_cast<std::uint32_t>(name.Length()));
        out.write(name.CStr(), name.Length());
        const KQMapGuid guid = map.GetResourceGuid(i);
        out.write(reinterpret_cast<const char*>(guid.bytes), sizeof guid.bytes);
    }
    WriteSection(out, kSectionNames[kCollisionChunks], [&] { WriteCollisionChunks(out); });
    // The trees must still be there, so this has to run before Load releases them.
    WriteSection(out, kSectionNames[kHavokData], [&] { mPhysics->WriteTrees(out); });
    WriteSection(out, kSectionNames[kNavMesh], [&] { mNavigationMesh->Write(out); });
    WriteSection(out, kSectionNames[kCoverPointMgr], [&] { mCoverPointMgr->Write(out); });
    WriteSection(out, kSectionNames[kTerrainAnalysis], [&] { mTerrainAnalysis.Write(out); });
}

bool SimScene::WriteSHT(const KQString& path, const IKQSimMapSource& map) const {
    // Binary mode keeps the section sizes true: text mode may turn a newline byte in the data into
    // two. An existing cache is emptied as soon as the file is opened.
    std::ofstream out(path.CStr(), std::ios::binary | std::ios::trunc);
    if (!out) {
        KQChannelText(2, "ARTIST_OUT: ", "SimScene: Couldn't open SHT file for writing.\n");
        return false;
    }
    WriteSHT(out, map);
    return static_cast<bool>(out);
}

// --- Reading

bool SimScene::ReadCollisionChunks(std::istream& stream) {
    VokStreamReader in(stream, "SimScene::ReadSHT CollisionChunks");
    // The box waits in locals until the whole body has been accepted, so a refused body changes
    // neither mBounds nor the outdoors' box.
    float box[6] = {};
    for (float& f : box) f = in.Get<float>();
    const KQVector3 min(box[0], box[1], box[2]), max(box[3], box[4], box[5]);
    if (!in.Ok() || !Finite(min) || !Finite(max)) return false;
    // A chunk is at least its flag and its two counts; a vertex 12 bytes; a group 20.
    const std::uint32_t chunks = in.Count<std::uint32_t>(12, kMostChunks, "chunk count");
    SetNumCollisionChunks(chunks);
    for (std::uint32_t c = 0; in.Ok() && c < chunks; ++c) {
        KQCollisionChunk& chunk = mCollisionChunks[c];
        chunk.SetFlag(in.Get<std::uint32_t>() != 0);
        const std::uint32_t vertices = in.Count<std::uint32_t>(12, 0xFFFFFFFFu, "vertex count");
        chunk.GetVertexArray().resize(vertices);
        for (KQVector3& v : chunk.GetVertexArray()) {
            v.x = in.Get<float>();
            v.y = in.Get<float>();
            v.z = in.Get<float>();
            // Fail only marks the reader; the loop runs on, and the Ok tests further down turn the
            // mark into a refusal.
            if (!Finite(v)) in.Fail("vertex of chunk", c);
        }
        const std::uint32_t groups = in.Count<std::uint32_t>(20, 0xFFFFFFFFu, "group count");
        chunk.GetGroupArray().resize(groups);
        for (KQCollisionGroup& group : chunk.GetGroupArray()) {
            const std::uint32_t flags = in.Get<std::uint32_t>();
            const std::int32_t surface = in.Get<std::int32_t>();
            const std::uint32_t narrow = in.Get<std::uint32_t>();
            // The width is read before the count because it sets the least size of an index, 2 or
            // 4 bytes, against which the count is checked.
            const std::uint32_t indices = in.Count<std::uint32_t>(narrow ? 2 : 4, 0xFFFFFFFFu, "index count");
            const std::uint32_t word = in.Get<std::uint32_t>();
            // Leaves before the range checks, so values from a read that failed are not reported
            // as bad ones.
            if (!in.Ok()) break;
            if (flags >= static_cast<std::uint32_t>(SimScenePhysics::kNumShapeGroups)) in.Fail("shape group", flags);
            if (surface < 0 || surface > kMaxSurfaceProperty) in.Fail("surface property", static_cast<std::uint32_t>(surface));
            if (narrow > 1) in.Fail("index width", narrow);
            // TriangleIndexCount depends on whole triangles: with 10 indices and the word, 11
            // entries would count as 9 and the word would be looked for in the wrong slot.
            if (indices % 3 != 0) in.Fail("index count", indices);
            // The low byte is the surface and must be within 0 to 107: 0x0205 passes with surface
            // 5, while 0x006C is refused because its low byte is 108. The room in the high byte is
            // not checked here.
            if (word > 0xFFFF || (word & 0xFF) > static_cast<std::uint32_t>(kMaxSurfaceProperty)) in.Fail("surface word", word);
            if (!in.Ok()) break;
            group.wallProperties = flags;
            group.surfacePropertyId = surface;
            if (indices == 0) {
                // The word from the file is dropped here, as SetCollisionGroup keeps none for an
                // empty group either.
                group.SetIndexCount(0, narrow != 0);
                continue;
            }
            group.SetIndexCount(indices + 1, narrow != 0);
            for (std::uint32_t i = 0; i < indices; ++i) {
                const std::uint32_t index = narrow ? in.Get<std::uint16_t>() : in.Get<std::uint32_t>();
                // The physics world uses these arrays in place, so an index past the last vertex
                // would make it read outside them.
                if (index >= vertices) {
                    in.Fail("vertex index", index);
                    break;
                }
                group.SetIndex(i, index);
            }
            group.SetIndex(indices, word);
        }
    }
    if (!in.Ok() || !AtEnd(stream)) return false;
    mBounds = KQBoundbox(min, max);
    // The vertices went straight into their arrays, past SetCollisionChunkVertex, so the outdoors'
    // box is widened here by the saved corners instead.
    if (KQSimRoom* outdoors = GetRoom(0)) {
        outdoors->GetBoundingBox().AddPoint(min);
        outdoors->GetBoundingBox().AddPoint(max);
    }
    return true;
}

bool SimScene::ReadSHT(KQSimMAPLoader& loader, std::istream& in) {
    const IKQSimMapSource& map = loader.GetMap();
    // Starting from an empty scene lets the early returns below leave without cleaning up, since
    // nothing is loaded until the sections are read.
    ClearStaticWorld();
    EnsureOutdoorRoom();
    VokStreamReader header(in, "SimScene::ReadSHT");
    // Stored before it is judged, so GetSHTVersion also answers the version of a cache that was
    // refused for it.
    mSHTVersionRead = header.Get<float>();
    if (!header.Ok()) {
        Rebuild("header");
        return false;
    }
    // An exact comparison of floats works here because the file holds the very bits of the
    // constant that was written.
    if (mSHTVersionRead != kSHTVersion && mSHTVersionRead != kSHTAcceptedVersion) {
        KQChannelLine(2, "ARTIST_OUT: ", "Sht file version has changed.");
        KQChannelLine(2, "ARTIST_OUT: ", "The .sht file needs to be rebuilt.");
        return false;
    }
    // Read only to step over it: the value is not compared.
    header.Get<float>();  // the build type
    // A resource is at least its name's length and its identifier.
    const std::uint32_t resources = header.Count<std::uint32_t>(4 + 16, 0xFFFFFFFFu, "resource count");
    for (std::uint32_t i = 0; header.Ok() && i < resources; ++i) {
        const KQString name = header.Text();
        KQMapGuid guid;
        header.Bytes(guid.bytes, sizeof guid.bytes);
        // One identifier the map does not know is enough to refuse the cache, since its collision
        // data was made with that resource.
        if (header.Ok() && !map.HasResourceGuid(guid)) {
            KQChannelLine(2, "ARTIST_OUT: ", "External resource ", name, " is out of date.");
            KQChannelLine(2, "ARTIST_OUT: ", "The .sht file needs to be rebuilt.");
            return false;
        }
    }
    if (!header.Ok()) {
        Rebuild("header");
        return false;
    }

    std::string body;
    bool ok = ReadSection(in, kCollisionChunks, body);
    if (ok) {
        // Each body gets a stream of its own, so a reader that takes too much runs into the end of
        // its section, not into the next one. From here on, ok carries the first failure past all
        // later reads.
        std::istringstream chunks(body);
        ok = ReadCollisionChunks(chunks);
    }
    if (ok) ok = ReadSection(in, kHavokData, body);
    if (ok) {
        // A tree the physics layer cannot read is built in its place: the cache is stale.
        std::istringstream trees(body);
        // The chunks and mBounds must have been read by now, because the world is made over them.
        // Bytes left over after the trees refuse the cache too.
        ok = InitializeHavokWorld(&trees) && AtEnd(trees);
    }
    if (ok) ok = ReadSection(in, kNavMesh, body);
    if (ok) {
        std::istringstream mesh(body);
        ok = mNavigationMesh->Read(mesh, mSHTVersionRead) && AtEnd(mesh);
    }
    if (ok) ok = ReadSection(in, kCoverPointMgr, body);
    if (ok) {
        std::istringstream cover(body);
        ok = mCoverPointMgr->Read(cover) && AtEnd(cover);
    }
    if (ok) ok = ReadSection(in, kTerrainAnalysis, body);
    if (ok) {
        std::istringstream terrain(body);
        ok = mTerrainAnalysis.Read(terrain) && AtEnd(terrain);
    }
    // The terrain grid, where the AI is there to take it, must hold together as well.
    if (ISimTerrainAnalysis* analysis = ISimTerrainAnalysis::Get(); ok && analysis) {
        // body still holds the terrain section. It needs a second stream because the first has
        // been read to its end by mTerrainAnalysis.
        std::istringstream terrain(body);
        ok = analysis->Load(terrain) && AtEnd(terrain);
    }
    if (!ok) {
        Rebuild("sections");
        // A late failure leaves earlier sections loaded, so everything is dropped again, the
        // physics world before its chunks.
        ClearStaticWorld();
        return false;
    }
    Load();
    return true;
}

// --- Building

bool SimScene::Build(KQSimMAPLoader& loader, const KQString& mapPath) {
    const IKQSimMapSource& map = loader.GetMap();
    ClearStaticWorld();
    EnsureOutdoorRoom();
    const std::uint32_t resources = map.GetResourceCount();
    if (resources == 0) {
        // Without identifiers no cache could ever be found out of date: none is written.
        KQChannelLine(0, "SimScene::Build: cannot generate SHT file for converted map ", mapPath);
        KQChannelText(2, "ARTIST_OUT: ", "Fatal Error: See Error log for details.\n");
    } else {
        KQChannelLine(2, "ARTIST_OUT: ", "The map file contains ", resources, " guid resources:");
        for (std::uint32_t i = 0; i < resources; ++i) KQChannelLine(2, "ARTIST_OUT: ", map.GetResourceName(i));
    }
    // The order from here matters: the copied map gives the rooms' boxes, ComputeBounds joins
    // them, and the physics world is then made from the chunks and that box.
    loader.CopyMapInto(*this);
    ComputeBounds();
    InitializeHavokWorld(nullptr);
    mNavigationMesh->Collapse(this);
    mCoverPointMgr->Build();
    mTerrainAnalysis.Clear();
    if (ISimTerrainAnalysis* analysis = ISimTerrainAnalysis::Get()) {
        analysis->BuildGrid();
        // The grid is saved to memory and read back into mTerrainAnalysis, the copy WriteSHT puts
        // in the cache. With no terrain analysis present, that copy stays cleared.
        std::stringstream terrain;
        analysis->Save(terrain);
        mTerrainAnalysis.Read(terrain);
    }
    bool written = false;
    if (resources != 0) {
        KQString path = mapPath;
        // Only the copy of the path is changed: for a map "a.map" the cache is "a.sht" beside it.
        KQChangeFileExtension(path, KQString("sht"));
        written = WriteSHT(path, map);
    }
    Load();
    return written;
}

bool SimScene::LoadStaticWorld(KQSimMAPLoader& loader, const KQString& mapPath, std::istream* cache,
                               bool mayRebuild) {
    // A null cache is treated like a refused one.
    if (cache && ReadSHT(loader, *cache)) return true;
    if (!mayRebuild) {
        KQChannelLine(0, "SimScene: the collision cache of ", mapPath,
                      " is missing or out of date, and the cache of a packed map is not rebuilt");
        // ReadSHT clears up after its own refusals, but with no cache it was never called and an
        // earlier map's world could still be here.
        ClearStaticWorld();
        return false;
    }
    // Build's answer tells only whether a cache was written, so it is not passed on: the scene is
    // built either way.
    Build(loader, mapPath);
    return true;
}
