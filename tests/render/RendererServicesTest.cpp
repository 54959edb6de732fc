// The renderer's services through its hooks: scene nodes from the scene's IKQRenderScene,
// scene files through the asset loaders' IKQSceneFileLoader (which name is looked for in
// which order), the level memory report with its named counters, the object-manager
// memory report, and the two console commands.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/console/ConsoleTestSupport.h"
#include "core/files/KQModSystem.h"
#include "render/IKQNode.h"
#include "render/IKQRenderScene.h"
#include "render/IKQSceneFileLoader.h"
#include "render/KQNamedMemoryRegistry.h"
#include "render/RecordingRendererFixture.h"
#include "render/registry/KQMapMemoryStats.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::AssertRecorder;
using tavrin::test::ChannelCapture;

// Any distinct non-null address stands for a node: the renderer only hands it on.
IKQNode* FakeNode(std::uintptr_t n) { return reinterpret_cast<IKQNode*>(n * 16); }

// Takes the place of the scene behind the renderer's hook. It hands out recognisable nodes, keeps
// a list of those given back and reports fixed sizes, so each number a test expects can be traced
// to this class.
class FakeScene final : public IKQRenderScene {
public:
    // Counting up before use makes the first node FakeNode(1), at address 16, so a created node is
    // never null and can be told from "no scene".
    IKQNode* CreateNode() override { return FakeNode(++created); }
    void DestroyNode(IKQNode* node) override { destroyed.push_back(node); }
    std::uint32_t GetNodeCount() const override { return 7; }
    // With the 7 nodes above this makes the 7 * 304 = 2128 bytes that the object-manager report
    // must print.
    std::uint32_t GetNodeBytes() const override { return 304; }
    // Owners add to the entries with += because the same array goes from one to the next. A plain
    // assignment would wipe out what an earlier owner had counted.
    void AddMapMemory(KQMapMemoryStats* entries) override {
        entries[0].OtherSize += 1000;
        entries[4].VertexSize += 40;
    }
    std::uintptr_t created = 0;
    std::vector<IKQNode*> destroyed;
};

// Logs each request in calls, in order, and answers from the three node fields, where null means
// "not found". By default nothing is preloaded and the two other steps succeed; a test changes a
// field to push the search further or make it fail.
class FakeLoader final : public IKQSceneFileLoader {
public:
    IKQNode* LoadPreloaded(const char* name, std::uint32_t, bool) override {
        calls.push_back(std::string("preloaded ") + name);
        return preloaded;
    }
    IKQNode* LoadConverted(const char* fileName, std::istream& stream, std::uint32_t block, bool) override {
        std::string first;
        // Logs the first word of the stream, which shows that the renderer opened the right file
        // and handed it over unread.
        stream >> first;
        calls.push_back(std::string("converted ") + fileName + " " + first + " " + std::to_string(block));
        return converted;
    }
    IKQNode* LoadText(const char* name, std::uint32_t, bool) override {
        calls.push_back(std::string("text ") + name);
        return text;
    }
    void AddMapMemory(KQMapMemoryStats* entries) override {
        entries[3].PhysicsSize += 30;
        entries[0].StaticLightingSize += 200;
    }
    IKQNode* preloaded = nullptr;
    IKQNode* converted = FakeNode(100);
    IKQNode* text = FakeNode(200);
    std::vector<std::string> calls;
};

class RendererServicesTest : public tavrin::test::RecordingRendererTest {
protected:
    void SetUp() override {
        RecordingRendererTest::SetUp();
        // Set() returns the hook it replaces, and both old ones are kept for TearDown.
        previousScene = IKQRenderScene::Set(&scene);
        previousLoader = IKQSceneFileLoader::Set(&loader);
        // A crate in both forms, a barrel only as text.
        ASSERT_TRUE(tavrin::test::WriteHostFile('d', "crate.xpob", "converted-bytes"));
        ASSERT_TRUE(tavrin::test::WriteHostFile('d', "crate.pob", "text"));
        ASSERT_TRUE(tavrin::test::WriteHostFile('d', "barrel.pob", "text"));
        mods.AddDiscMod();
    }
    void TearDown() override {
        // The hooks are global and point into this fixture. They must be put back before the
        // fixture is destroyed, or the next test would reach a dead scene or loader.
        IKQRenderScene::Set(previousScene);
        IKQSceneFileLoader::Set(previousLoader);
        RecordingRendererTest::TearDown();
    }

    FakeScene scene;
    FakeLoader loader;
    IKQRenderScene* previousScene = nullptr;
    IKQSceneFileLoader* previousLoader = nullptr;
    KQModSystem mods;
};

TEST_F(RendererServicesTest, NodesComeFromTheSceneAndGoBackToIt) {
    // The node calls go through the IKQRenderer interface, not the concrete class.
    IKQRenderer& services = *renderer;
    IKQNode* node = services.CreateNode();
    EXPECT_EQ(node, FakeNode(1));
    services.DestroyNode(node);
    EXPECT_EQ(scene.destroyed, std::vector<IKQNode*>{node});

    AssertRecorder asserts;
    // A null node asserts and stops there: the list of destroyed nodes must still hold one entry.
    services.DestroyNode(nullptr);
    EXPECT_TRUE(asserts.Fired("node"));
    EXPECT_EQ(scene.destroyed.size(), 1u);

    // No need to put the scene back here, since TearDown sets the previous hook in any case.
    IKQRenderScene::Set(nullptr);
    EXPECT_EQ(services.CreateNode(), nullptr) << "no scene, no node";
}

TEST_F(RendererServicesTest, ATextSceneNameIsLookedForAsTheConvertedBaseNameFirst) {
    // A loaded block of the converted name wins before any file is looked for.
    loader.preloaded = FakeNode(50);
    EXPECT_EQ(renderer->LoadPOB("d:\\maps\\props\\crate.pob", 2, false), FakeNode(50));
    // Folders are dropped and the extension swapped, so d:\maps\props\crate.pob is asked for as
    // crate.xpob. A single logged call proves that a hit ends the search.
    EXPECT_EQ(loader.calls, std::vector<std::string>{"preloaded crate.xpob"});

    // Then the converted file the mod file system finds.
    loader.preloaded = nullptr;
    // The log keeps growing across calls, so it is emptied before the second load.
    loader.calls.clear();
    // The request names maps\props, but the file was written without those folders: the converted
    // file is found by its base name.
    EXPECT_EQ(renderer->LoadPOB("d:\\maps\\props\\crate.pob", 2, false), FakeNode(100));
    ASSERT_EQ(loader.calls.size(), 2u);
    EXPECT_EQ(loader.calls[0], "preloaded crate.xpob");
    // The file name may be passed with a path in front, so the start and the tail are checked
    // apart. The final 2 is the block number given to LoadPOB, passed on unchanged.
    EXPECT_EQ(loader.calls[1].rfind("converted ", 0), 0u);
    EXPECT_NE(loader.calls[1].find("crate.xpob converted-bytes 2"), std::string::npos) << loader.calls[1];
}

TEST_F(RendererServicesTest, ATextFileOnlyGoesToTheTextLoaderUnderTheNameGiven) {
    // Captures channel 2, where the message for a missing scene file goes, as the test for
    // ghost.pob shows.
    ChannelCapture artist(2);
    EXPECT_EQ(renderer->LoadPOB("props\\barrel.pob", 0, true), FakeNode(200));
    // The preloaded lookup gets the bare converted name, while the text loader gets the name as
    // the caller gave it, folder included. No converted call appears between them because there is
    // no barrel.xpob.
    EXPECT_EQ(loader.calls, (std::vector<std::string>{"preloaded barrel.xpob", "text props\\barrel.pob"}));
    EXPECT_EQ(artist.Text(), "") << "a text file is no missing file";
}

TEST_F(RendererServicesTest, ABareNameGoesToTheTextLoaderWithItsExtension) {
    // Missions name models without an extension ("supply_crate").
    EXPECT_EQ(renderer->LoadPOB("barrel", 0, false), FakeNode(200));
    // Each step adds its own extension to the bare name: .xpob for the lookup of loaded blocks and
    // .pob for the text loader.
    EXPECT_EQ(loader.calls, (std::vector<std::string>{"preloaded barrel.xpob", "text barrel.pob"}));
}

TEST_F(RendererServicesTest, ASceneFileFoundNowhereIsReportedAndFails) {
    // The text loader is the last step, so a null from it means the whole search has failed. No
    // file called ghost exists in either form.
    loader.text = nullptr;
    ChannelCapture artist(2);
    AssertRecorder asserts;
    EXPECT_EQ(renderer->LoadPOB("ghost.pob", 0, false), nullptr);
    EXPECT_EQ(artist.Text(), "ARTIST_OUT: POBLoader: Could not find ghost.pob\n");
    EXPECT_TRUE(asserts.Fired("node"));
    EXPECT_EQ(loader.calls.back(), "text ghost.pob");
}

TEST_F(RendererServicesTest, TheMapMemoryReportAddsEveryOwnerAndPublishesTheCounters) {
    ChannelCapture log(0);
    renderer->DisplayMapMemory();
    const KQNamedMemoryRegistry& named = KQNamedMemoryRegistry::Instance();
    // After the report the interface hook leads to this registry, so code that uses IKQNamedMemory
    // sees the same counters.
    EXPECT_EQ(IKQNamedMemory::Get(), &named);
    // Entry 0: the scene's 1000 other bytes, its grass block's 40 vertex bytes (entry 4
    // joins 0), the loaded blocks' 200 static-lighting bytes; entry 3's physics joins 1.
    EXPECT_EQ(named.GetBytes("MAPMEM100_LevelMemory"), 1240u);
    // System memory is other plus physics, 1000 + 0. Video memory is textures, static lighting and
    // geometry, 0 + 200 + 40 = 240. Together they give the 1240 above. The loader's 30 physics
    // bytes are absent because they end up in entry 1.
    EXPECT_EQ(named.GetBytes("MAPMEM101__LevelSysMem"), 1000u);
    EXPECT_EQ(named.GetBytes("MAPMEM103___LevelPhysicsMem"), 0u);
    EXPECT_EQ(named.GetBytes("MAPMEM104___LevelOtherMem"), 1000u);
    EXPECT_EQ(named.GetBytes("MAPMEM105__LevelVidMem"), 240u);
    EXPECT_EQ(named.GetBytes("MAPMEM106___LevelTextureMem"), 0u);
    EXPECT_EQ(named.GetBytes("MAPMEM107___LevelStaticLightingMem"), 200u);
    EXPECT_EQ(named.GetBytes("MAPMEM108___LevelGeometryMem"), 40u);
    EXPECT_EQ(log.Text().rfind("Displaying detailed Map memory breakdown:\n", 0), 0u);
    EXPECT_NE(log.Text().find("Memory block name: RendererMapMemory."), std::string::npos);

    // Without a scene or loaded blocks the registries still report; with neither
    // surfaces nor static lighting every video byte is geometry.
    IKQRenderScene::Set(nullptr);
    IKQSceneFileLoader::Set(nullptr);
    renderer->DisplayMapMemory();
    EXPECT_EQ(named.GetBytes("MAPMEM107___LevelStaticLightingMem"), 0u);
    // Compared with each other instead of with a fixed number, as the bytes the registries still
    // report are not set by this test.
    EXPECT_EQ(named.GetBytes("MAPMEM108___LevelGeometryMem"), named.GetBytes("MAPMEM105__LevelVidMem"));
    // Counts the names that start with MAPMEM, each comparison adding 0 or 1. After two reports
    // there must still be nine, so the second one updated the counters by name instead of adding
    // new ones.
    std::uint32_t mapEntries = 0;
    for (std::uint32_t i = 0; i < named.GetEntryCount(); ++i)
        mapEntries += std::string(named.GetEntryName(i)).rfind("MAPMEM", 0) == 0;
    EXPECT_EQ(mapEntries, 9u);
}

TEST_F(RendererServicesTest, TheObjectManagerReportCountsTheSceneNodes) {
    ChannelCapture log(0);
    renderer->DisplayObjectManagerMemoryStats();
    // rfind with position 0 matches at the start of the text or not at all, so the report must
    // come first in the log, but more may follow.
    EXPECT_EQ(log.Text().rfind(" \n  -- Object Manager Memory Stats --\n Total Object Manager Memory: 7 nodes at 2128 "
                               "bytes\n  -- End Object Manager Memory Stats --\n",
                               0),
              0u)
        << log.Text();
}

TEST_F(RendererServicesTest, TheMemoryCommandsRunOnTheRendererAndWithoutOneDoNothing) {
    KQConsole& console = tavrin::test::ReadyConsole();
    ChannelCapture log(0);
    console.Execute(false, "RefreshMemoryCounters");
    // The commands are recognised by a piece of the report each one prints, not by its full text.
    EXPECT_NE(log.Text().find("RendererMapMemory"), std::string::npos);
    console.Execute(false, "displayloadedmodels");
    EXPECT_NE(log.Text().find("DisplayLoadedModels"), std::string::npos);
    // Emptied so that the last check can demand that nothing at all is printed.
    log.Clear();
    // Set() hands back the current renderer, which is kept and put back before TearDown runs.
    // Without a renderer both commands must return quietly.
    KQRenderer* const kept = KQRenderer::Set(nullptr);
    console.Execute(false, "RefreshMemoryCounters");
    console.Execute(false, "displayloadedmodels");
    EXPECT_EQ(log.Text(), "");
    KQRenderer::Set(kept);
}

}  // namespace
