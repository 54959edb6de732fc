// The surface registry: keys by stem, sharing, the default-surface fallback, streams,
// reloads, memory reports and the leak report; and the list registry shape the other
// registries share.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/files/KQModSystem.h"
#include "render/bitmap/KQB.h"
#include "render/registry/KQListRegistry.h"
#include "render/texture/KQStringHash.h"
#include "render/texture/KQSurfaceManager.h"
#include "render/texture/KQTextureSurface.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::ChannelCapture;

// Checks how surfaces are found by name, shared, reloaded, measured and released, from the hash
// underneath up to the surface manager, and then the list registry used for other resources. Small
// stand-alone types take the place of real resources in the hash and list tests, while the surface
// tests read files from the d: drive through a mod file system. Ownership is the common thread:
// the registries refer to their entries without keeping them alive, and what is still there at
// shutdown is reported in the log.
struct Named {
    std::string name;
    const std::string& GetName() const { return name; }
};

TEST(StringHashTest, KeysAreStemsFoldedForTheBucketAndExactForTheMatch) {
    KQStringHash<Named> hash;
    Named wall{"wall.kqb"}, noDot{"sky"}, ab{"ab.dds"}, ba{"ba.dds"}, accent{"\xE9t\xE9.tga"};
    for (Named* n : {&wall, &noDot, &ab, &ba, &accent}) hash.Add(n);
    struct Case {
        const char* name;
        const Named* found;
    };
    // The extension is ignored on both sides, so wall.dds finds wall.kqb. WALL.kqb falls into the
    // same bucket as wall.kqb but fails the exact comparison.
    for (const Case c : {Case{"wall.dds", &wall}, Case{"wall", &wall}, Case{"WALL.kqb", nullptr}, Case{"sky", &noDot},
                         Case{"sky.kqb", &noDot}, Case{"ab", &ab}, Case{"ba.kqb", &ba}, Case{"\xE9t\xE9", &accent},
                         Case{"walls.kqb", nullptr}}) {
        EXPECT_EQ(hash.Find(c.name), c.found) << c.name;
    }
    EXPECT_EQ(KQStringHash<Named>::Hash("WALL.kqb"), KQStringHash<Named>::Hash("wall.dds"));
    EXPECT_EQ(KQStringHash<Named>::Hash("ab"), KQStringHash<Named>::Hash("ba")) << "equal sums share a bucket";
    // Only the last 12 stem characters count.
    EXPECT_EQ(KQStringHash<Named>::Hash("xx_123456789012.kqb"), KQStringHash<Named>::Hash("yy_123456789012"));
    // Both names sit in one bucket, so this also shows that removing one entry leaves its
    // neighbour findable.
    hash.Remove(&ab);
    EXPECT_EQ(hash.Find("ab"), nullptr);
    EXPECT_EQ(hash.Find("ba"), &ba);
}

TEST(StringHashTest, ABucketGrowsOneSlotAtATimePastFour) {
    KQStringHash<Named> hash;
    // The hash keeps pointers to these elements, so the vector gets its full size before the first
    // Add and must not grow afterwards.
    std::vector<Named> same(6, Named{"tex.kqb"});
    const std::uint32_t bucket = KQStringHash<Named>::Hash("tex");
    // The first entry brings room for four; the fifth and sixth each add a single slot.
    const std::size_t capacities[] = {4, 4, 4, 4, 5, 6};
    for (std::size_t i = 0; i < same.size(); ++i) {
        hash.Add(&same[i]);
        EXPECT_EQ(hash.BucketCapacity(bucket), capacities[i]) << i;
    }
    EXPECT_EQ(hash.Find("tex"), &same[0]) << "the first in bucket order";
}

// A mod file system over the temporary d: drive with a few textures.
class SurfaceRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteKqb("textures/wall.kqb", 4, 0x11);
        WriteKqb("textures/floor.kqb", 8, 0x22);
        mods_.AddDiscMod();
    }
    static void WriteKqb(const std::string& path, std::uint32_t side, std::uint8_t value) {
        KQB image;
        image.Create(side, side, 8, 8, 8, 8);
        // Every byte gets the same value, so a test can check the first pixel byte whatever the
        // channel order.
        std::memset(image.GetPixels(), value, side * side * 4);
        image.GetAttributes().SetMipMapsEnabled(false);
        std::ostringstream out;
        image.Write(out);
        ASSERT_TRUE(tavrin::test::WriteHostFile('d', "surfaces/" + path, out.str()));
    }
    std::string Kqb(std::uint32_t side) {
        KQB image;
        image.Create(side, side, 8, 8, 8, 8);
        image.GetAttributes().SetMipMapsEnabled(false);
        std::ostringstream out;
        image.Write(out);
        return out.str();
    }

    KQModSystem mods_;
};

TEST_F(SurfaceRegistryTest, NamesShareOneSurfaceAndMissingOnesGetTheDefault) {
    ChannelCapture artists(2);
    KQSurfaceManager registry;
    const std::string whiteFile = Kqb(1);
    KQComPtr<IKQSurface> fallback = KQTextureSurface::CreateFromBytes(
        reinterpret_cast<const std::uint8_t*>(whiteFile.data()), whiteFile.size(), "white.kqb", 0).Get();
    registry.SetDefaultSurface(fallback);
    {
        // Directory and extension are dropped, so this and the plain name below both lead to
        // wall.kqb and to one surface.
        KQComPtr<IKQSurface> a = registry.GetSurface("maps\\desert\\wall.dds", 0);
        KQComPtr<IKQSurface> b = registry.GetSurface("wall", 0);
        KQComPtr<IKQSurface> c = registry.GetSurface("floor.tga", 7);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a.Get(), b.Get());
        EXPECT_EQ(a->GetWidth(), 4u);
        EXPECT_EQ(a->GetPixelData()[0], 0x11);
        EXPECT_EQ(c->GetWidth(), 8u);
        EXPECT_EQ(registry.GetCount(), 2u);

        KQMapMemoryStats entries[kMapMemoryEntries];
        registry.AddMapMemory(entries);
        EXPECT_EQ(entries[0].SurfaceSize, 4u * 4 * 4);
        EXPECT_EQ(entries[5].SurfaceSize, 8u * 8 * 4) << "block 7 adds into entry 5";
        EXPECT_GT(entries[5].OtherSize, 0u);

        // A failed lookup is not remembered: the second request searches again and prints the
        // message again.
        EXPECT_EQ(registry.GetSurface("missing.kqb", 0).Get(), fallback.Get());
        EXPECT_EQ(registry.GetSurface("missing.kqb", 0).Get(), fallback.Get());
        EXPECT_EQ(artists.Text(), "ARTIST_OUT: Could not find texture 'missing.kqb'.\n"
                                  "ARTIST_OUT: Could not find texture 'missing.kqb'.\n");
        EXPECT_EQ(registry.GetCount(), 2u) << "the default is not registered under the name";
    }
    // The block's end released the three references to two surfaces. The fallback is still alive
    // but was created outside the registry and does not count.
    EXPECT_EQ(registry.GetCount(), 0u) << "the last release takes a surface out";
    registry.SetDefaultSurface(nullptr);
}

TEST_F(SurfaceRegistryTest, StreamsReloadsAndTheLeakReport) {
    ChannelCapture artists(2);
    ChannelCapture log(0);
    // Declared outside the block so that this surface outlives the registry and turns up in its
    // leak report.
    KQComPtr<IKQSurface> held;
    {
        KQSurfaceManager registry;
        std::istringstream glob(Kqb(2));
        KQComPtr<KQTextureSurface> fromStream = registry.LoadSurfaceFromStream(glob, "pack\\decal.kqb", 1);
        ASSERT_NE(fromStream, nullptr);
        EXPECT_EQ(fromStream->GetName(), "decal.kqb");
        std::istringstream again(Kqb(4));
        // The name is already taken, so the 4 x 4 data is ignored and the first surface comes
        // back, with a notice on the artists' channel.
        EXPECT_EQ(registry.LoadSurfaceFromStream(again, "decal.kqb", 1).Get(), fromStream.Get());
        EXPECT_NE(artists.Text().find("Ignoring already-loaded texture 'decal.kqb'"), std::string::npos);
        std::istringstream broken("not a texture");
        EXPECT_EQ(registry.LoadSurfaceFromStream(broken, "broken.kqb", 1), nullptr);

        held = registry.GetSurface("wall.kqb", 0);
        ASSERT_EQ(held->GetWidth(), 4u);
        WriteKqb("textures/wall.kqb", 16, 0x33);
        // The stem finds the surface despite the other extension. It is refilled in place, so the
        // held reference sees side 16.
        registry.ReloadSurface("wall.dds");
        EXPECT_EQ(held->GetWidth(), 16u);
        EXPECT_EQ(held->GetPixelData()[0], 0x33);
        EXPECT_EQ(static_cast<KQTextureSurface*>(held.Get())->Reload("nothing.kqb"), KQTextureSurface::kNotFound);

        log.Clear();
        // Released while the registry still exists, so this surface is logged as destroyed and not
        // as leaked.
        fromStream = nullptr;
    }
    EXPECT_NE(log.Text().find("Surface with name 'wall.kqb' was not properly freed before shutdown.\n"),
              std::string::npos);
    EXPECT_NE(log.Text().find("Destroying KQSurface with name 'decal.kqb'.\n"), std::string::npos);
    EXPECT_EQ(log.Text().find("Surface with name 'decal.kqb' was not"), std::string::npos);
    // The registry is already gone, so the surface must be able to delete itself without calling
    // back into it.
    held = nullptr;  // after the registry: deletes itself without it
    {
        log.Clear();
        KQSurfaceManager empty;
    }
    EXPECT_EQ(log.Text(), "All surfaces were properly freed before shutdown. Congratulations.\n");
}

// A resource of the list registries' shape.
struct Chunk {
    Chunk(std::uint32_t block, const char* name) : memoryBlock(block), label(name) {}
    std::uint32_t GetMemoryBlock() const { return memoryBlock; }
    std::uint32_t GetMemorySize() const { return 100; }
    // A plain number set by the test, not a real count; the listing prints it after the name.
    std::int32_t GetRefCount() const { return refs; }
    void SetRegistry(KQListRegistry<Chunk>* owner) { registry = owner; }
    std::uint32_t memoryBlock;
    std::string label;
    std::int32_t refs = 0;
    KQListRegistry<Chunk>* registry = nullptr;
};
// The registry template finds this through its argument's type, so it must stay in the same
// namespace as Chunk.
std::string KQListingName(const Chunk& chunk) { return chunk.label; }

// The order matters, as each text fills a fixed place in the listings compared below.
const KQListRegistryTexts kTexts = {"Header ", "Entry: ", "Count: ", "  -- Stats --\n", " Total: ", " chunks at ",
                                    "  -- End --\n"};

TEST(ListRegistryTest, ListingMemoryAndShutdownKeepTheResources) {
    ChannelCapture log(0);
    Chunk* kept = nullptr;
    {
        KQListRegistry<Chunk> registry(kTexts);
        registry.Display("Empty");
        registry.DisplayMemoryStats();
        EXPECT_EQ(log.Text(), "Header Empty\nCount: 0\n \n  -- Stats --\n Total: 0 chunks at 0 bytes\n  -- End --\n");

        Chunk* a = registry.Create(0, "a");
        Chunk* b = registry.Create(7, "b");
        b->refs = 2;
        EXPECT_EQ(a->registry, &registry);
        Chunk stranger(0, "x");
        // Removing something that was never registered must do nothing, so the count stays 2.
        registry.Remove(&stranger);
        EXPECT_EQ(registry.GetCount(), 2u);

        KQMapMemoryStats entries[kMapMemoryEntries];
        registry.AddMapMemory(entries);
        EXPECT_EQ(entries[0].OtherSize, 100u);
        EXPECT_EQ(entries[5].OtherSize, 100u);

        // Remove only takes the entry off the list, and deleting is up to the caller. It has to
        // come first, or the registry would be left with a dangling pointer to list at shutdown.
        registry.Remove(a);
        delete a;
        kept = b;
        log.Clear();
    }
    // The destructor lists what is left, here b with its count of 2, and clears its back pointer.
    EXPECT_EQ(log.Text(), "Header Shutdown\nEntry: b 2\nCount: 1\n");
    EXPECT_EQ(kept->registry, nullptr) << "the registry forgets, never deletes";
    delete kept;
}

TEST(MapMemoryTest, BlockNamesAndTotals) {
    EXPECT_STREQ(KQMemoryBlockName(0), "Level");
    EXPECT_STREQ(KQMemoryBlockName(8), "Dynamic");
    EXPECT_STREQ(KQMemoryBlockName(9), "INVALID");
    KQMapMemoryStats a;
    // Distinct powers of two show which fields enter each total. Doubled by Add they are 2, 4 and
    // 8: system memory is 2 + 4 = 6, video memory is the surfaces' 8, and together they make 14.
    a.OtherSize = 1;
    a.IndexSize = 2;
    a.SurfaceSize = 4;
    KQMapMemoryStats b = a;
    b.Add(a);
    EXPECT_EQ(b.SystemTotal(), 6u);
    EXPECT_EQ(b.VideoTotal(), 8u);
    EXPECT_EQ(b.Total(), 14u);
    EXPECT_NE(std::string(b.Summary("Level")).find("           SurfaceSize:        8\n"), std::string::npos);
}

}  // namespace
