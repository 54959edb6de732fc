/*
 * Builds converted levels and single chunks as bytes in memory, feeds them to the loader and
 * checks the resulting scene, the parsed values and the log lines. Whole levels are joined from a
 * header, a texture chunk, a memory block and the level part, so a test can spoil one piece and
 * leave the rest valid; other tests hand one chunk straight to its reader. A loaded level lives in
 * global state: the scene, and the memory block which the scene's room keeps alive. Two level
 * blocks cannot exist together, so the scene is destroyed between loads and again at the end of
 * each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/files/KQModSystem.h"
#include "assets/converted/ConvertedTestSupport.h"
#include "scene/light/KQLight.h"
#include "scene/node/KQNode.h"
#include "scene/occluder/KQOccluder.h"
#include "scene/portal/Actor.h"
#include "scene/portal/PortalRenderer.h"
#include "scene/portal/Room.h"
#include "scene/portal/Scene.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"
#include "support/TestEnvironment.h"

namespace {

using tavrin::test::ChannelCapture;
using tavrin::test::ReadHostFile;
using tavrin::test::XBlock;
using tavrin::test::XChunk;
using tavrin::test::XHeader;
using tavrin::test::XLevel;
using tavrin::test::XLight;
using tavrin::test::XNode;
using tavrin::test::XTextures;

// Writes the count as given and does not compare it with the records. That lets a test claim
// 100000 lights and supply none, to see that the count itself is refused.
std::string Count(std::uint32_t count, const std::string& records = std::string()) {
    tools::TokenOut out;
    out.U32(count);
    return out.bytes + records;
}

class ConvertedFilesTest : public tavrin::test::ConvertedTest {
protected:
    // The scene goes before the base fixture is torn down, because its room still holds the
    // level's memory block. It also clears up after a test that stopped early at a failed
    // assertion.
    void TearDown() override {
        Scene::Destroy();
        ConvertedTest::TearDown();
    }
    // The map ids read from the file are dropped here; a test that checks them calls LoadXMAP
    // itself. The name yard.xmap is the one the expected log lines quote.
    bool LoadLevel(const std::string& bytes) {
        KQArray<KQMapGuid> guids(4);
        return loader.LoadXMAP(KQString("yard.xmap"), bytes, guids);
    }
    // The pieces stand in the order the loader reads them: header, textures, block, level. The
    // defaults make a version 4.2 level that loads, so a test passes just the piece it wants to
    // change.
    static std::string Level(const XLevel& level, const std::string& textures = XTextures(1),
                             const XBlock& block = XBlock()) {
        return XHeader("XMAP", 4, 2) + textures + block.Bytes() + level.Bytes();
    }
    // Gives null when no scene is loaded, so a failed load does not end in a null dereference
    // here.
    Room* Room0() { return Scene::Get() ? Scene::Get()->GetRoom(0) : nullptr; }
};

TEST_F(ConvertedFilesTest, TheFileVersionMustBeAtLeastFourPointTwo) {
    // Major and minor are compared as a pair, not one by one: 3.9 is refused although 9 is above
    // 2, and 5.0 is accepted although 0 is below 2. The 4.10 case shows that the minor is a whole
    // number, ten, and not the decimal 4.1.
    const struct {
        std::uint32_t major, minor;
        bool accepted;
    } kCases[] = {{4, 1, false}, {3, 9, false}, {4, 0, false}, {4, 2, true}, {4, 10, true}, {5, 0, true}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
        ChannelCapture log(0);
        // Everything after the header is valid, so the version alone decides the result.
        const std::string bytes = XHeader("XMAP", c.major, c.minor) + XTextures(1) + XBlock().Bytes() + XLevel().Bytes();
        EXPECT_EQ(LoadLevel(bytes), c.accepted) << log.Text();
        if (!c.accepted) {
            // The closing newline is part of the match, so the text for 4.1 could not be satisfied
            // by a line that says 4.10.
            const std::string expected =
                "Cannot load XMAP 'yard.xmap' with version " + std::to_string(c.major) + "." + std::to_string(c.minor) + "\n";
            EXPECT_NE(log.Text().find(expected), std::string::npos) << log.Text();
            EXPECT_EQ(Scene::Get(), nullptr) << "a refused level leaves no scene";
        }
        // An accepted level must go before the next case loads, since a second level block is a
        // fatal error.
        Scene::Destroy();
    }
    ChannelCapture log(0);
    // The version is acceptable here, so the refusal comes from the tag alone, and the log quotes
    // the tag that was read.
    EXPECT_FALSE(LoadLevel(XHeader("XQOB", 4, 2)));
    EXPECT_NE(log.Text().find("XMAP file 'yard.xmap' does not have the proper header: {XQOB}"), std::string::npos);
}

TEST_F(ConvertedFilesTest, AChunkOfAnotherMinorVersionIsReadAndAnotherMajorIsRefused) {
    // Cutting 16 bytes takes the header off the ready texture chunk and leaves its contents, which
    // XChunk wraps again under version 1.7. The contents are those of the usual version, so the
    // load succeeds if the minor number is not held against it.
    EXPECT_TRUE(LoadLevel(XHeader("XMAP", 4, 2) + XChunk("TXTR", 1, XTextures(0).substr(16), 7) + XBlock().Bytes() +
                          XLevel().Bytes()));
    Scene::Destroy();
    ChannelCapture log(0);
    // The same contents under version 2.3. Nothing follows the chunk, as the loader is expected to
    // stop at its header.
    EXPECT_FALSE(LoadLevel(XHeader("XMAP", 4, 2) + XChunk("TXTR", 2, XTextures(0).substr(16), 3)));
    EXPECT_NE(log.Text().find("Unable to load texture data version 2.3"), std::string::npos) << log.Text();
    EXPECT_NE(log.Text().find("Failed to load texture chunk in file yard.xmap"), std::string::npos);
}

TEST_F(ConvertedFilesTest, TextureCountsStopBelowOneHundredThousand) {
    std::vector<KQTextureStage> textures;
    // The highest count accepted. The reader is called directly, so no level has to be built
    // around so many textures.
    const std::string most = XTextures(99999);
    KQConvertedReader in(most.data(), most.size());
    EXPECT_TRUE(loader.ReadTextureChunk(in, textures));
    EXPECT_EQ(textures.size(), 99999u);
    // The last texture has its surface, so the records were read to the end and not just counted.
    EXPECT_NE(textures[99998].GetSurface().Get(), nullptr);

    ChannelCapture log(0);
    // One more than the limit. The chunk really holds 100000 textures, so the refusal cannot come
    // from missing data.
    const std::string past = XTextures(100000);
    KQConvertedReader refused(past.data(), past.size());
    EXPECT_FALSE(loader.ReadTextureChunk(refused, textures));
    EXPECT_NE(log.Text().find("Invalid number of textures read: 100000"), std::string::npos) << log.Text();
}

TEST_F(ConvertedFilesTest, ATextureNamesItsSurfaceByIndexAndMayBeAnimatedWithoutFrames) {
    if (tavrin::test::SourceDir().empty()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_TRUE(tavrin::test::WriteHostFile('d', "convtex/checker.kqb",
                                            ReadHostFile(tavrin::test::SourceDir() + "/data/textures/checker.kqb")));
    // Made after the file is written: adding the disc mod lists what is on the drive at that
    // moment, and checker.kqb has to be found by its name.
    KQModSystem mods;
    mods.AddDiscMod();
    tools::TokenOut out;
    // Three surface names come first, then two texture records that refer to them by index. The
    // records differ in the animated word alone.
    out.U32(3);
    for (const char* name : {"none", "white.kqb", "checker.kqb"}) out.String(name);
    out.U32(2);
    for (std::uint32_t animated : {0u, 1u}) {
        // The surface index, then the address mode 3 and the filter mode 1, all different so that
        // swapped fields would show.
        out.U32(2);
        out.U32(3);
        out.U32(1);
        // Two values of UV scale, then two of UV offset.
        for (float value : {2.0f, 2.0f, 0.25f, 0.0f}) out.Float(value);
        out.U32(animated);
        for (float value : {0.5f, 0.0f, 0.0f, 0.1f}) out.Float(value);
        out.U32(0);  // frames
        out.U32(0);
    }
    const std::string chunk = XChunk("TXTR", 1, out.bytes);
    KQConvertedReader in(chunk.data(), chunk.size());
    std::vector<KQTextureStage> textures;
    ASSERT_TRUE(loader.ReadTextureChunk(in, textures));
    ASSERT_EQ(textures.size(), 2u);
    ASSERT_NE(textures[0].GetSurface().Get(), nullptr);
    EXPECT_STREQ(textures[0].GetSurface()->GetTextureName(), "checker.kqb") << "surface index 2, the third name";
    EXPECT_EQ(textures[0].GetAddressMode(), 3u);
    EXPECT_EQ(textures[0].GetFilterMode(), 1u);
    EXPECT_FLOAT_EQ(textures[0].GetUVScale().x, 2.0f);
    EXPECT_FLOAT_EQ(textures[0].GetUVOffset().x, 0.25f);
    EXPECT_EQ(textures[0].GetAnimation(), nullptr);
    EXPECT_NE(textures[1].GetAnimation(), nullptr) << "kind 1 is animated, frames or not";
}

TEST_F(ConvertedFilesTest, CollisionGroupsTakeTwoOrFourBytesAnIndex) {
    for (bool sixteen : {true, false}) {
        SCOPED_TRACE(sixteen ? "16-bit" : "32-bit");
        tools::TokenOut out;
        out.U32(1);
        out.U32(3);
        // Nine floats make the three vertices announced above, so the valid indices are 0 to 2.
        for (int v = 0; v < 9; ++v) out.Float(static_cast<float>(v));
        out.U32(1);
        // Wall properties 7, surface property 12, then the word that chooses the index width and
        // the number of indices.
        out.U32(7);
        out.U32(12);
        out.U32(sixteen ? 1 : 0);
        out.U32(5);
        // Five is odd on purpose: at two bytes each the indices take 10 bytes, which is no
        // multiple of four. A reader that padded them, or took the wrong width, would not find
        // 0xABCD next.
        for (std::uint32_t k : {0u, 1u, 2u, 2u, 1u}) {
            if (sixteen) out.U16(static_cast<std::uint16_t>(k));
            else out.U32(k);
        }
        out.U32(0xABCD);  // what follows the chunk
        KQConvertedReader in(out.bytes.data(), out.bytes.size());
        KQCollisionChunk chunk;
        ASSERT_TRUE(loader.ReadCollisionChunk(in, chunk));
        EXPECT_EQ(in.U32(), 0xABCDu) << "the group took exactly its bytes";
        ASSERT_EQ(chunk.GetNumGroups(), 1u);
        const KQCollisionGroup& group = chunk.GetGroup(0);
        // The indices are kept as 16-bit words in both forms, so five 32-bit indices fill ten
        // words while GetNumIndices still says five.
        EXPECT_EQ(group.indexWords.size(), sixteen ? 5u : 10u);
        EXPECT_EQ(group.GetNumIndices(), 5u);
        EXPECT_EQ(group.GetIndex(3), 2u);
        EXPECT_EQ(group.wallProperties, 7u);
        EXPECT_EQ(group.surfacePropertyId, 12);
    }
    // An index past the vertices fails the chunk.
    tools::TokenOut bad;
    // One vertex at the origin, its zero words serving as floats, then one group with 16-bit
    // indices and a single index. That index is 1 and the one vertex has number 0, so it is the
    // smallest index that must fail.
    for (std::uint32_t word : {0u, 1u, 0u, 0u, 0u, 1u, 0u, 0u, 1u, 1u}) bad.U32(word);
    bad.U16(1);
    KQConvertedReader in(bad.bytes.data(), bad.bytes.size());
    KQCollisionChunk chunk;
    EXPECT_FALSE(loader.ReadCollisionChunk(in, chunk));
}

TEST_F(ConvertedFilesTest, EverythingOfALevelEndsInRoomOne) {
    XLevel level;
    tools::TokenOut statics;
    statics.U32(2);
    // Both static nodes use model 0. Their first nine floats are an identity matrix; the tenth
    // sets them apart, 0 for the first and 3 for the second.
    for (int n = 0; n < 2; ++n) {
        statics.U32(0);
        for (float value : {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 3.0f * n, 0.0f, 0.0f, 1.0f}) {
            statics.Float(value);
        }
    }
    level.statics = statics.bytes;
    // The outer count is the number of actors. The inner 2 is the actor's user value, checked
    // below, and not a number of nodes; it only happens to equal the number of children.
    level.actors = Count(1, Count(2) + XNode("crate_root", -1, {XNode("lid"), XNode("body", 0)}));
    tools::TokenOut occluders;
    occluders.U32(2);
    // Both records carry the same numbers, ending in 2, 3 and 0.5, and differ in type. Type 1
    // becomes a cylinder that uses 2 for both radii and leaves the 0.5 aside; type 2 becomes a
    // cone with 0.5 as its top radius.
    for (std::uint32_t type : {1u, 2u}) {
        for (std::uint32_t word : {type, 9u, 0u, 0u, 0u, 0u}) occluders.U32(word);
        for (float value : {1.0f, 2.0f, 0.0f, 0.0f, 0.0f, 1.0f, 2.0f, 3.0f, 0.5f}) occluders.Float(value);
    }
    level.occluders = occluders.bytes;
    // Each light has its own red value, 0.1 to 0.4, by which the checks below tell which light
    // ended up where.
    level.lights = Count(4, XLight(0, 0.1f) + XLight(0, 0.2f) + XLight(2, 0.3f) + XLight(3, 0.4f, true));
    tools::TokenOut guids;
    guids.U32(1);
    guids.Guid(std::array<std::uint8_t, 16>{7});
    level.guids = guids.bytes;
    KQArray<KQMapGuid> ids(4);
    // Two ids are in the list before the load. The file holds one, so a size of 1 afterwards shows
    // replacement, where appending would give 3.
    ids.Add(KQMapGuid());
    ids.Add(KQMapGuid());
    ChannelCapture log(0);
    // Static so that the callback can reach it without a capture. It is set to zero separately
    // because a static keeps its value when the test is repeated in one run.
    static int progress = 0;
    progress = 0;
    // The callback is global to the renderer, so the former one is kept and put back after the
    // load.
    const auto previous = PortalRenderer::SetLoadProgressCallback([] { ++progress; });
    ASSERT_TRUE(loader.LoadXMAP(KQString("yard.xmap"), Level(level), ids)) << log.Text();
    PortalRenderer::SetLoadProgressCallback(previous);
    EXPECT_EQ(progress, 3) << "after the textures, the block and the end";
    Scene* scene = Scene::Get();
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->GetRoomCount(), 1u);
    Room* room = Room0();
    EXPECT_STREQ(room->GetName().CStr(), "1");
    EXPECT_TRUE(room->HasPackedNodes());
    ASSERT_EQ(scene->GetActorCount(), 1u);
    Actor* actor = scene->GetActor(0);
    EXPECT_EQ(actor->GetUserValue(), 2);
    EXPECT_STREQ(actor->GetName().CStr(), "crate_root");
    EXPECT_EQ(actor->GetRoom(), room);
    EXPECT_EQ(actor->GetNode()->GetNumberOfChildren(), 2u);
    ASSERT_EQ(room->GetOccluderCount(), 2u);
    auto* cylinder = dynamic_cast<KQCylinderOccluder*>(room->GetOccluder(0));
    ASSERT_NE(cylinder, nullptr);
    EXPECT_FLOAT_EQ(cylinder->GetTopRadius(), 2.0f) << "a cylinder is a cone of equal radii";
    EXPECT_FLOAT_EQ(cylinder->GetBaseRadius(), 2.0f);
    auto* cone = dynamic_cast<KQConeOccluder*>(room->GetOccluder(1));
    ASSERT_NE(cone, nullptr);
    EXPECT_FLOAT_EQ(cone->GetTopRadius(), 0.5f);
    EXPECT_EQ(cone->GetIdentifier(), 9);
    // The second ambient light replaced the first; the point light is a map light, the
    // shadow-mapped spot a shadow light, all of the room.
    EXPECT_FLOAT_EQ(room->GetAmbientLight()->GetColor().r, 0.2f);
    EXPECT_EQ(room->GetAmbientLight()->GetOwnerRoom(), room);
    ASSERT_EQ(room->GetMapLights().Size(), 1u);
    EXPECT_FLOAT_EQ(room->GetMapLights()[0]->GetColor().r, 0.3f);
    ASSERT_EQ(room->GetShadowLights().Size(), 1u);
    EXPECT_TRUE(room->GetShadowLights()[0]->IsShadowMapped());
    EXPECT_EQ(room->GetShadowLights()[0]->GetOwnerRoom(), room);
    ASSERT_EQ(ids.Size(), 1u) << "the list is replaced";
    EXPECT_EQ(ids[0].bytes[0], 7);
    // The room holds the level's block until the scene goes.
    EXPECT_NE(Blocks().GetMAPBlock().Get(), nullptr);
    Scene::Destroy();
    EXPECT_EQ(Blocks().GetMAPBlock().Get(), nullptr);
    EXPECT_NE(log.Text().find("Destroying memory block named yard.xmap"), std::string::npos);
}

TEST_F(ConvertedFilesTest, ABadChunkFailsTheLevelWithItsLines) {
    const struct {
        const char* what;
        XLevel level;
        std::vector<const char*> lines;
    } kCases[] = {
        {"occluder type 3",
         [] {
             XLevel level;
             tools::TokenOut out;
             // One occluder of type 3, the first type past the cylinder and the cone. The record
             // has its full length, so the type is the only thing to refuse.
             for (std::uint32_t word : {1u, 3u, 0u, 0u, 0u, 0u, 0u}) out.U32(word);
             for (int f = 0; f < 9; ++f) out.Float(0.0f);
             level.occluders = out.bytes;
             return level;
         }(),
         {"Read invalid occluder type: 3", "Failed to load occluder chunk in file yard.xmap"}},
        {"a failing actor",
         [] {
             XLevel level;
             // The first actor is good and the second has a wrong node tag. Actors are numbered
             // from zero in the log, hence actor #1, and the actor already built must go with the
             // scene.
             level.actors = Count(2, Count(0) + XNode("good") + Count(1) + XNode("bad", -1, {}, "NODX"));
             return level;
         }(),
         {"Node header invalid: {NODX}", "Failed to load actor #1", "Failed to load room models in file yard.xmap"}},
        {"a static node past the models",
         [] {
             XLevel level;
             tools::TokenOut out;
             // One static node which asks for model 1. The default block holds a single model,
             // number 0, so the index is just past the end.
             out.U32(1);
             out.U32(1);
             for (float value : {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f}) out.Float(value);
             level.statics = out.bytes;
             return level;
         }(),
         {"Static node model index out of range: 1", "Failed to load room models in file yard.xmap"}},
        {"a shadow map past the largest target", [] {
             XLevel level;
             level.lights = Count(1, XLight(3, 0.4f, true, 8192));
             return level;
         }(),
         {"Invalid shadow map of light 0: 8192 x 256", "Failed to load light chunk in file yard.xmap"}},
        {"too many lights", [] {
             XLevel level;
             // A count with no lights behind it: it has to be refused before any record is read.
             level.lights = Count(100000);
             return level;
         }(),
         {"Invalid number of lights read: 100000", "Failed to load light chunk in file yard.xmap"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        ChannelCapture log(0);
        EXPECT_FALSE(LoadLevel(Level(c.level)));
        std::size_t at = 0;
        for (const char* line : c.lines) {
            // Each search starts where the previous line was found, so the lines must come in this
            // order, the inner cause before the chunk that failed. After a miss the position is
            // npos and the remaining lines fail too.
            at = log.Text().find(line, at);
            EXPECT_NE(at, std::string::npos) << line << " in order in\n" << log.Text();
        }
        EXPECT_EQ(Scene::Get(), nullptr);
        EXPECT_EQ(Blocks().GetMAPBlock().Get(), nullptr) << "the block went with the scene";
    }
}

TEST_F(ConvertedFilesTest, ASecondLevelBlockIsAFatalErrorAndNoBlock) {
    // This level stays loaded while the next block is asked for; without it the creation below
    // would be an ordinary first block.
    ASSERT_TRUE(LoadLevel(Level(XLevel())));
    tavrin::test::FatalErrorRecorder fatal;
    ChannelCapture log(0);
    EXPECT_EQ(Blocks().CreateMAPBlock("next.xmap", KQMemoryBlockSizes()).Get(), nullptr);
    // Exactly one fatal error, with code 0. The refused call returns an empty pointer, and the
    // level already loaded is left to TearDown.
    EXPECT_EQ(fatal.Codes(), std::vector<int>{0});
    EXPECT_NE(log.Text().find("Fatal Error: Tried to create more than one MAP memory block 'next.xmap'. Cannot load "
                              "more than one MAP at a time."),
              std::string::npos)
        << log.Text();
}

}  // namespace
