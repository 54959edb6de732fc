// The material and physics chunk registries: sharing by material id, listing texts, the
// last release, the chunk's out-of-sync release, and memory reports.
#include <gtest/gtest.h>

#include <string>

#include "render/RecordingRendererFixture.h"
#include "render/resources/KQMaterialManager.h"
#include "render/resources/KQPhysicsChunkManager.h"
#include "render/texture/KQTextureSurface.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::AssertRecorder;
using tavrin::test::ChannelCapture;

using ResourceRegistryTest = tavrin::test::RecordingRendererTest;

// Checks how the material and physics chunk registries list, count and drop their entries as
// handles come and go. A registry holds no reference of its own: the handles returned on creation
// keep an entry alive, and the last one to go takes it out of the list. Most tests use the
// registries of a fixture's renderer and read the reports from a captured log channel. The tests
// at the end need no renderer. Ids built here differ only in their last byte, so a comparison that
// stopped early would confuse them.
KQResourceId Id(std::uint8_t last) {
    KQResourceId id{};
    id[15] = last;
    return id;
}

TEST_F(ResourceRegistryTest, TheRendererInstallsItsLightSetAndModelRegistryForTheScene) {
    EXPECT_EQ(IKQNodeLights::Get(), &renderer->GetLightSet());
    EXPECT_EQ(IKQModelSource::Get(), &renderer->GetModelManager());
    // Destroying the renderer must clear both global slots, or scene code would reach its dead
    // members. The fixture still holds this pointer, so it is set to null at once.
    delete renderer;
    renderer = nullptr;
    EXPECT_EQ(IKQNodeLights::Get(), nullptr);
    EXPECT_EQ(IKQModelSource::Get(), nullptr);
}

TEST_F(ResourceRegistryTest, MaterialsShareByIdOldestFirstAndLeaveOnTheirLastRelease) {
    AssertRecorder asserts;
    ChannelCapture log(0);
    KQMaterialManager& materials = renderer->GetMaterialManager();
    KQComPtr<KQMaterialBase> first = materials.CreateMaterial(0);
    first->SetId(Id(1));
    KQComPtr<KQMaterialBase> second = materials.CreateMaterial(7);
    // Two materials share an id on purpose; a look-up then returns the one created first.
    second->SetId(Id(1));
    EXPECT_EQ(materials.FindMaterial(Id(1)).Get(), first.Get());
    EXPECT_EQ(materials.GetMaterial(Id(1)).Get(), first.Get());
    EXPECT_TRUE(asserts.None());
    // On a miss GetMaterial raises an assert and returns null, while FindMaterial only returns
    // null.
    EXPECT_EQ(materials.GetMaterial(Id(2)), nullptr);
    EXPECT_TRUE(asserts.Fired("material"));
    EXPECT_EQ(materials.FindMaterial(Id(3)), nullptr);

    // The first stage's surface names a material in the listing.
    const std::uint8_t dxt1[8] = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
    // Builds a small texture file in memory: 4 + 12 + 4 + 12 = 32 bytes, then one 8-byte DXT1
    // block, which covers 4 by 4 pixels. The total of 40 and the 32 before the block are the same
    // numbers the file carries after its tag.
    std::string file = "KQPR";
    for (std::uint32_t v : {40u, 32u, 1u}) file.append(reinterpret_cast<const char*>(&v), 4);
    const std::uint16_t side[2] = {4, 4};
    file.append(reinterpret_cast<const char*>(side), 4);
    for (std::uint32_t v : {1u, 32u, 8u}) file.append(reinterpret_cast<const char*>(&v), 4);
    file.append(reinterpret_cast<const char*>(dxt1), 8);
    KQComPtr<KQTextureSurface> rock = KQTextureSurface::CreateFromBytes(
        reinterpret_cast<const std::uint8_t*>(file.data()), file.size(), "rock.xpr", 0);
    ASSERT_NE(rock, nullptr);
    // Only the second material gets a surface, so the listing shows both cases.
    second->GetStage(KQMaterialBase::kBaseMap1).SetSurface(KQComPtr<IKQSurface>(rock.Get()));
    log.Clear();
    materials.DisplayLoadedMaterial("Now");
    // The last number on a material's line is its reference count. Without a surface on the first
    // stage, the fixed text "No Base 1" stands in for the name, so "No Base 1 1" means one
    // reference.
    EXPECT_EQ(log.Text(),
              "KQMaterialManager: DisplayLoadedMaterial (Title) Now\n"
              "KQMaterialManager::DisplayLoadedMaterial() : No Base 1 1\n"
              "KQMaterialManager::DisplayLoadedMaterial() : rock.xpr 1\n"
              "KQMaterialManager::DisplayLoadedMaterial() Number Loadded: 2\n");

    KQMapMemoryStats entries[kMapMemoryEntries];
    materials.AddMapMemory(entries);
    // Only the material object itself is counted; the attached texture adds nothing, as entry 5,
    // fed by block 7, shows.
    EXPECT_EQ(entries[0].OtherSize, sizeof(KQMaterialBase));
    EXPECT_EQ(entries[5].OtherSize, sizeof(KQMaterialBase));

    first = nullptr;
    EXPECT_EQ(materials.FindMaterial(Id(1)).Get(), second.Get()) << "the first left the list";
    // The temporary handle from the look-up above ended with its statement, so this is the last
    // reference.
    second = nullptr;
    EXPECT_EQ(materials.FindMaterial(Id(1)), nullptr);
    EXPECT_EQ(materials.GetCount(), 0u);
}

TEST_F(ResourceRegistryTest, PhysicsChunksListByCountAndReportAnOutOfSyncRelease) {
    AssertRecorder asserts;
    ChannelCapture log(0);
    KQPhysicsChunkManager& chunks = renderer->GetPhysicsChunkManager();
    KQComPtr<KQPhysicsChunk> a = chunks.CreatePhysicsChunk(0);
    KQComPtr<KQPhysicsChunk> b = chunks.CreatePhysicsChunk(1);
    // A second handle to the same chunk, which makes its line in the listing end in 2.
    KQComPtr<KQPhysicsChunk> b2 = b;
    KQComPtr<KQPhysicsChunk> c = chunks.CreatePhysicsChunk(2);
    c->SetDataSize(1000);
    log.Clear();
    chunks.DisplayLoadedPhysicsChunks("Now");
    chunks.DisplayMemoryStats();
    // The report adds each chunk's data size to the size of its object; only the third chunk has
    // data, 1000 bytes.
    const std::string size = std::to_string(3 * sizeof(KQPhysicsChunk) + 1000);
    EXPECT_EQ(log.Text(),
              "KQPhysicsChunkManager: DisplayLoadedPhysicsChunks (Title) Now\n"
              "KQPhysicsChunkManager::DisplayLoadedPhysicsChunks() : No Base 1 1\n"
              "KQPhysicsChunkManager::DisplayLoadedPhysicsChunks() : No Base 1 2\n"
              "KQPhysicsChunkManager::DisplayLoadedPhysicsChunks() : No Base 1 1\n"
              "KQPhysicsChunkManager::DisplayLoadedPhysicsChunks() Number Loadded: 3\n"
              " \n  -- Physics Chunk Manager Memory Stats --\n Total Physics Chunk Memory: 3 physics chunks at " +
                  size + " bytes\n  -- End Physics Chunk Memory Stats --\n");

    // A handle that goes at once takes its chunk out with it.
    chunks.CreatePhysicsChunk(0);
    EXPECT_EQ(chunks.GetCount(), 3u);
    EXPECT_TRUE(asserts.None());
}

TEST(ResourceRegistryEmptyTest, EmptyRegistriesReportNothingAtZero) {
    ChannelCapture log(0);
    {
        KQMaterialManager materials;
        materials.DisplayMemoryStats();
        EXPECT_EQ(log.Text(), " \n  -- Material Manager Memory Stats --\n Total Material Memory: 0 materials at 0 "
                              "bytes\n  -- End Material Manager Memory Stats --\n");
        // Cleared as the last step in the block, so the text checked below comes from the
        // destructor alone. It lists even when there is nothing to list.
        log.Clear();
    }
    EXPECT_EQ(log.Text(), "KQMaterialManager: DisplayLoadedMaterial (Title) Shutdown\n"
                          "KQMaterialManager::DisplayLoadedMaterial() Number Loadded: 0\n");
}

TEST(ResourceRegistryEmptyTest, AReleaseAtZeroIsReportedAndChangesNothing) {
    AssertRecorder asserts;
    auto* chunk = new KQPhysicsChunk(0);
    // A chunk made with plain new has no references yet. Releasing it must neither delete it nor
    // lower the count, since the AddRef and Release below still rely on a count of zero.
    chunk->Release();
    EXPECT_TRUE(asserts.Fired("!\"PhysicsChunk Refcount has gotten out of sync\""));
    chunk->AddRef();
    chunk->Release();  // deletes it
}

}  // namespace
