// The collision cache written from a scene built in code and read back: chunks, groups and
// packed words come back as they were (and write the same bytes again), the chunk section's
// size follows its layout, an old version or a re-exported resource makes it out of date,
// and a damaged cache is refused without a fatal error, rebuilt for a loose map and refused
// for a packed one.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "support/AssertRecorder.h"
#include "support/TestDrives.h"
#include "world/cover/CoverFixtures.h"

namespace {

using tavrin::test::BuiltScene;
using tavrin::test::CodeWorld;

// The wall world and one chunk of 65536 vertices, whose group takes 32-bit indices.
CodeWorld CacheWorld() {
    CodeWorld map = tavrin::test::WallWorld(2.0f, 2.5f);
    map.AddResource("hut.qob", 2);
    KQMapCollisionChunk& wide = map.mChunks.emplace_back();
    // 65536 vertices is the smallest count that the scene stores with 32-bit indices. All but two
    // lie on one point; vertices 65535 and 7 are moved 1 m away, so that the one triangle (0,
    // 65535, 7) has an area of half a square metre.
    wide.mVertices.assign(65536, KQVector3(30, 30, 0));
    wide.mVertices[65535] = KQVector3(31, 30, 0);
    wide.mVertices[7] = KQVector3(30, 31, 0);
    KQMapCollisionGroup group;
    group.mFlags = 0x08;
    group.mSurfaceProperty = 21;
    group.mUses16Bit = false;
    group.mIndices = {0, 65535, 7};
    // The chunk is the last one in the map, which is how the round-trip test finds it again.
    wide.mGroups.push_back(group);
    return map;
}

// Gives the cache as one string in memory, so that tests can index, patch and cut it by byte
// offset without a file.
std::string Write(const SimScene& scene, const IKQSimMapSource& map) {
    std::ostringstream out;
    scene.WriteSHT(out, map);
    return out.str();
}

// Reads four bytes in the host's byte order. Fields follow names of odd length, such as the 15
// characters of CollisionChunks, so they need not be aligned and memcpy is used. The caller keeps
// at + 4 within the string.
std::uint32_t U32At(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

// Overwrites in place under the same bound. The string keeps its length, so offsets from Find stay
// right for the patched bytes.
void PutU32(std::string& bytes, std::size_t at, std::uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); }

// Offsets in a written cache.
struct Layout {
    std::size_t chunksSize = 0;  // the CollisionChunks section's size field
    std::size_t chunksBody = 0;
    std::size_t firstGroup = 0;  // the first group record of the first chunk
    std::size_t havokName = 0;   // the characters of the name "HavokData"
    std::size_t havokBody = 0;
};

// Walks a well-formed cache of this scene to offsets that depend on name lengths and the first
// chunk's vertex count. Nothing is range-checked, so it is called on the good bytes before any
// damage is done.
Layout Find(const std::string& bytes, const SimScene& scene) {
    Layout at;
    std::size_t p = 12;
    // A resource record is a 4-byte name length, the name and 16 more bytes, so hut.qob takes 4 +
    // 7 + 16 = 27. The walk stops at the chunk section's size field.
    for (std::uint32_t n = U32At(bytes, 8); n > 0; --n) p += 4 + U32At(bytes, p) + 16;
    at.chunksSize = p;
    at.chunksBody = p + 4 + 4 + std::strlen("CollisionChunks");
    const std::uint32_t vertices = scene.GetCollisionChunk(0).GetNumVertices();
    // The group records follow 28 bytes for the section, two words, the vertices and one more
    // word. With 8 vertices that is 28 + 8 + 96 + 4 = 136 bytes into the body.
    at.firstGroup = at.chunksBody + 24 + 4 + 4 + 4 + 12 * vertices + 4;
    // A section's size counts its body alone, so adding it to the start of the body lands on the
    // next section.
    const std::size_t havok = at.chunksBody + U32At(bytes, at.chunksSize);
    at.havokName = havok + 8;
    at.havokBody = havok + 8 + std::strlen("HavokData");
    return at;
}

}  // namespace

TEST(SimSceneCache, ARoundTripGivesBackChunksGroupsAndPackedWords) {
    const CodeWorld map = CacheWorld();
    BuiltScene built(map);
    const SimScene& first = built.scene;
    // Without cover points the later comparison of totals would pass on two empty sets.
    ASSERT_GT(built.Cover().GetTotalCoverPoints(), 0u);
    // The terrain analysis's body is kept as it was read.
    TerrainAnalysisBody& terrain = built.scene.GetTerrainAnalysis();
    // These writes go to the same scene that first refers to, so Write below sees them. Entry 0
    // keeps its defaults, and the marks in entry 1 show that more than the first entry is carried
    // over.
    terrain.mValueA = 2.5f;
    terrain.mByteB = 7;
    terrain.mEntries.resize(2);
    terrain.mEntries[1].mKey = 0xBEEF;
    terrain.mEntries[1].mRecord[15] = 0x42;
    const std::string bytes = Write(first, map);

    SimScene second;
    KQSimMAPLoader loader(map);
    std::istringstream in(bytes);
    ASSERT_TRUE(second.ReadSHT(loader, in));
    ASSERT_EQ(second.GetNumCollisionChunks(), first.GetNumCollisionChunks());
    for (std::uint32_t c = 0; c < first.GetNumCollisionChunks(); ++c) {
        const KQCollisionChunk& a = first.GetCollisionChunk(c);
        const KQCollisionChunk& b = second.GetCollisionChunk(c);
        ASSERT_EQ(a.GetNumVertices(), b.GetNumVertices());
        // Compared as raw bytes, so the coordinates must survive exactly, with no rounding.
        EXPECT_EQ(0, std::memcmp(a.GetVertices(), b.GetVertices(), a.GetNumVertices() * sizeof(KQVector3)));
        ASSERT_EQ(a.GetNumGroups(), b.GetNumGroups());
        for (std::uint32_t g = 0; g < a.GetNumGroups(); ++g) {
            EXPECT_EQ(a.GetGroup(g).wallProperties, b.GetGroup(g).wallProperties);
            EXPECT_EQ(a.GetGroup(g).surfacePropertyId, b.GetGroup(g).surfacePropertyId);
            EXPECT_EQ(a.GetGroup(g).sixteenBitIndices, b.GetGroup(g).sixteenBitIndices);
            EXPECT_EQ(a.GetGroup(g).indexWords, b.GetGroup(g).indexWords) << "indices and the packed word";
        }
    }
    const KQCollisionGroup& wide = second.GetCollisionChunk(second.GetNumCollisionChunks() - 1).GetGroup(0);
    EXPECT_FALSE(wide.sixteenBitIndices);
    EXPECT_EQ(wide.GetIndex(1), 65535u);
    // The triangle uses indices 0 to 2, so index 3 reads the packed word: surface 21 in room 0 is
    // 21.
    EXPECT_EQ(wide.GetIndex(3), 21u) << "the packed word after the last index, zero-extended";
    EXPECT_EQ(second.GetNavigationMesh()->GetNumPolygons(), first.GetNavigationMesh()->GetNumPolygons());
    EXPECT_EQ(second.GetCoverPointMgr()->GetTotalCoverPoints(), built.Cover().GetTotalCoverPoints());
    EXPECT_EQ(second.GetPhysics()->GetNumStaticBodies(), first.GetPhysics()->GetNumStaticBodies());
    const TerrainAnalysisBody& back = second.GetTerrainAnalysis();
    EXPECT_EQ(back.mValueA, 2.5f);
    EXPECT_EQ(back.mByteB, 7);
    ASSERT_EQ(back.mEntries.size(), 2u);
    EXPECT_EQ(back.mEntries[1].mKey, 0xBEEF);
    EXPECT_EQ(back.mEntries[1].mRecord[15], 0x42);
    // The trees went with the end of loading; a fresh build writes what was read.
    BuiltScene again(map);
    // The new build has none of the values set by hand above, so they are copied in before the
    // bytes are compared. EXPECT_TRUE keeps a mismatch from printing two strings of more than
    // 786000 bytes each.
    again.scene.GetTerrainAnalysis() = terrain;
    EXPECT_TRUE(Write(again.scene, map) == bytes);
}

TEST(SimSceneCache, TheChunkSectionSizeFollowsItsLayoutAndSmallGroupsKeepTheUpperWordClear) {
    const CodeWorld map = CacheWorld();
    BuiltScene built(map, false);
    const std::string bytes = Write(built.scene, map);
    // Adds up the layout independently of the writer: 28 bytes for the section, 12 and the
    // vertices for each chunk, 20 and the indices for each group. The wide chunk comes to 12 +
    // 65536 * 12 + 20 + 3 * 4 = 786476. The packed word is part of the 20 bytes, so
    // TriangleIndexCount leaves it out.
    std::uint32_t expected = 24 + 4;
    for (std::uint32_t c = 0; c < built.scene.GetNumCollisionChunks(); ++c) {
        const KQCollisionChunk& chunk = built.scene.GetCollisionChunk(c);
        expected += 4 + 4 + 12 * chunk.GetNumVertices() + 4;
        for (std::uint32_t g = 0; g < chunk.GetNumGroups(); ++g) {
            const KQCollisionGroup& group = chunk.GetGroup(g);
            expected += 20 + (group.sixteenBitIndices ? 2 : 4) * SimScene::TriangleIndexCount(group);
        }
    }
    const Layout at = Find(bytes, built.scene);
    EXPECT_EQ(U32At(bytes, at.chunksSize), expected);
    EXPECT_EQ(bytes.substr(at.chunksSize + 8, 15), "CollisionChunks");
    // The packed word is 16 bits wide in a small group but takes 32 bits in the file. Comparing
    // all four bytes with 3 shows that the upper half is written as zero.
    EXPECT_EQ(U32At(bytes, at.firstGroup + 16), 3u) << "surface 3, room 0; upper 16 bits 0";
    EXPECT_EQ(U32At(bytes, 0), 0x406CCCCDu) << "version 3.7";
}

TEST(SimSceneCache, AnOldVersionOrARe_exportedResourceIsOutOfDate) {
    const CodeWorld map = CacheWorld();
    BuiltScene built(map, false);
    const std::string bytes = Write(built.scene, map);
    // One version below the current 3.7 and one above it: the reader wants an exact match, not a
    // minimum.
    for (float version : {3.6f, 3.8f}) {
        std::string old = bytes;
        std::memcpy(old.data(), &version, 4);
        tavrin::test::ChannelCapture artists(2);
        SimScene scene;
        KQSimMAPLoader loader(map);
        std::istringstream in(old);
        EXPECT_FALSE(scene.ReadSHT(loader, in));
        EXPECT_EQ(artists.Text(), "ARTIST_OUT: Sht file version has changed.\nARTIST_OUT: The .sht file needs to be rebuilt.\n");
        // The version read stays available after the refusal, so a caller can tell what was found.
        EXPECT_FLOAT_EQ(scene.GetReadSHTVersion(), version);
    }
    CodeWorld reexported = map;
    // One changed byte in the second resource's identifier is enough, and the message names that
    // resource.
    reexported.mGuids[1].bytes[3] ^= 0xFF;
    tavrin::test::ChannelCapture artists(2);
    SimScene scene;
    KQSimMAPLoader loader(reexported);
    std::istringstream in(bytes);
    EXPECT_FALSE(scene.ReadSHT(loader, in));
    EXPECT_EQ(artists.Text(), "ARTIST_OUT: External resource hut.qob is out of date.\n"
                              "ARTIST_OUT: The .sht file needs to be rebuilt.\n");
    EXPECT_EQ(scene.GetNumCollisionChunks(), 0u);
    // Any build type is accepted, and a cache listing no resources is current for any map.
    const Layout at = Find(bytes, built.scene);
    std::string otherBuild = bytes;
    PutU32(otherBuild, 4, 0x40000000u);
    // Keeps the first 8 bytes, writes a count of zero and continues at the chunk section, so the
    // resource records are dropped whole and the rest still lines up.
    std::string noResources = bytes.substr(0, 8) + std::string(4, '\0') + bytes.substr(at.chunksSize);
    KQSimMAPLoader current(map);
    for (const std::string* accepted : {&otherBuild, &noResources}) {
        SimScene reader;
        std::istringstream other(*accepted);
        EXPECT_TRUE(reader.ReadSHT(current, other));
    }
}

TEST(SimSceneCache, ADamagedCacheIsRefusedRebuiltWhenLooseAndRefusedWhenPacked) {
    const CodeWorld map = CacheWorld();
    BuiltScene built(map, false);
    const std::string good = Write(built.scene, map);
    const Layout at = Find(good, built.scene);
    // Each spoil function gets a new copy of the good bytes, with offsets found in the good cache.
    struct Damage {
        const char* what;
        void (*spoil)(std::string& bytes, const Layout& at);
    };
    // In a group record the shape group is at offset 0, the surface at 4, the index count at 12
    // and the first index at 20. A cut at 20 bytes ends inside the first resource record, since
    // the header takes 12 and a record at least 20.
    const Damage damages[] = {
        {"cut in the header", [](std::string& b, const Layout&) { b.resize(20); }},
        {"cut in the chunks", [](std::string& b, const Layout& at) { b.resize(at.firstGroup + 6); }},
        {"cut in the trees", [](std::string& b, const Layout& at) { b.resize(at.havokBody + 30); }},
        {"cut one byte short", [](std::string& b, const Layout&) { b.pop_back(); }},
        {"a section out of place", [](std::string& b, const Layout& at) { b[at.havokName] = 'J'; }},
        {"a section size past the end", [](std::string& b, const Layout& at) { PutU32(b, at.chunksSize, 0x7FFFFFF0u); }},
        {"shape group 128", [](std::string& b, const Layout& at) { PutU32(b, at.firstGroup, 128); }},
        {"surface 108", [](std::string& b, const Layout& at) { PutU32(b, at.firstGroup + 4, 108); }},
        {"an index count not in threes", [](std::string& b, const Layout& at) { PutU32(b, at.firstGroup + 12, 4); }},
        {"a vertex index past the count",
         [](std::string& b, const Layout& at) { b[at.firstGroup + 20] = 9; }},
        {"a tree the layer cannot read", [](std::string& b, const Layout& at) { b[at.havokBody + 20] ^= 0x55; }},
        {"a resource count past the end", [](std::string& b, const Layout&) { PutU32(b, 8, 0x10000000u); }},
    };
    for (const Damage& damage : damages) {
        std::string bytes = good;
        damage.spoil(bytes, at);
        // Stays in place through the refusal, the packed load and the rebuild, so the check at the
        // end of the loop covers all three.
        tavrin::test::FatalErrorRecorder fatal;
        tavrin::test::AssertRecorder asserts;
        SimScene scene;
        KQSimMAPLoader loader(map);
        KQSimMAPLoader::FindOrAddRoom(scene, KQString("outdoors"), nullptr);
        {
            // Each attempt gets its own stream, because the one before has already moved its read
            // position.
            std::istringstream in(bytes);
            EXPECT_FALSE(scene.ReadSHT(loader, in)) << damage.what;
            // The chunks come before the trees, so a cache damaged in the trees fails after chunks
            // were read. They must be gone again, as the same scene is loaded twice more below.
            EXPECT_EQ(scene.GetNumCollisionChunks(), 0u) << damage.what;
            EXPECT_EQ(scene.GetNavigationMesh()->GetNumPolygons(), 0u) << damage.what;
        }
        {
            std::istringstream in(bytes);
            tavrin::test::ChannelCapture log(0);
            // The last argument decides: with false the bad cache ends the load, with true the
            // same bytes lead to a rebuild from the map.
            EXPECT_FALSE(scene.LoadStaticWorld(loader, KQString("packed.map"), &in, false)) << damage.what;
            EXPECT_NE(log.Text().find("is not rebuilt"), std::string::npos) << damage.what;
        }
        {
            std::istringstream in(bytes);
            // A build writes its cache beside the map, so the loose map's path lies in the
            // temporary directory.
            const std::string path = testing::TempDir() + "loose.map";
            EXPECT_TRUE(scene.LoadStaticWorld(loader, KQString(path.c_str()), &in, true)) << damage.what;
            EXPECT_EQ(scene.GetNumCollisionChunks(), built.scene.GetNumCollisionChunks()) << damage.what;
            EXPECT_GT(scene.GetNavigationMesh()->GetNumPolygons(), 0u) << damage.what;
        }
        EXPECT_TRUE(fatal.None()) << damage.what;
    }
}

TEST(SimSceneCache, ABuildWritesTheCacheBesideTheMapAndAMapWithoutResourcesWritesNone) {
    const CodeWorld map = CacheWorld();
    const std::string path = testing::TempDir() + "written.map";
    // Removes the result of an earlier run, which could otherwise pass for the file this build has
    // to write.
    std::remove((testing::TempDir() + "written.sht").c_str());
    SimScene scene;
    KQSimMAPLoader loader(map);
    EXPECT_TRUE(scene.Build(loader, KQString(path.c_str())));
    std::ifstream written(testing::TempDir() + "written.sht", std::ios::binary);
    ASSERT_TRUE(written);
    SimScene reader;
    KQSimMAPLoader readerLoader(map);
    EXPECT_TRUE(reader.ReadSHT(readerLoader, written));

    CodeWorld converted = map;
    // Names and identifiers describe the same resources by position, so both lists are emptied
    // together.
    converted.mNames.clear();
    converted.mGuids.clear();
    tavrin::test::ChannelCapture artists(2);
    SimScene plain;
    KQSimMAPLoader plainLoader(converted);
    // False here reports the cache, not the world: the chunks are still built.
    EXPECT_FALSE(plain.Build(plainLoader, KQString("converted.map")));
    EXPECT_EQ(artists.Text(), "ARTIST_OUT: Fatal Error: See Error log for details.\n");
    EXPECT_EQ(plain.GetNumCollisionChunks(), map.GetCollisionChunkCount()) << "built all the same";
    // A cache that cannot be created is reported and loading goes on.
    artists.Clear();
    EXPECT_FALSE(plain.WriteSHT(KQString("/nonexistent-dir/x.sht"), map));
    EXPECT_EQ(artists.Text(), "ARTIST_OUT: SimScene: Couldn't open SHT file for writing.\n");
}
