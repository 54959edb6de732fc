/*
 * Each test builds a small pool and checks which item every call hands out and how the pool's
 * block count changes. The path runs from the free list to growth when that list is dry, and back
 * through Free or LinkFreeList. Expected assertions are caught by a recorder, so misuse can be
 * tested without stopping the run. One counting type shows when objects are built and destroyed,
 * and the last test compares the memory log before and after a growth.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/containers/KQMemoryPool.h"
#include "core/memory/KQMemoryLog.h"
#include "platform/kernel/KernelMemory.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::AssertRecorder;

// Two 32-bit fields without padding make eight bytes, and the byte totals expected below (480000
// and 32) are worked out from that size.
struct Thing {
    std::int32_t a = 0;
    std::int32_t b = 0;
};
static_assert(sizeof(Thing) == 8);

using Pool = KQMemoryPool<Thing>;
using Item = Pool::Item;

// The empty check matters because find_first_not_of also returns npos for an empty text, which
// would otherwise pass as a number.
bool IsDecimal(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The cast holds only while the object is the first member of its item, which the first test
// checks before relying on it.
Item* ItemOf(Thing* thing) { return reinterpret_cast<Item*>(thing); }

// Blocks of two items, one block to start with and two more at each growth. The six allocations
// therefore use up exactly 1 + 2 = 3 blocks.
TEST(KQMemoryPool, HandOutOrderAfterConstructionGrowthAndFree) {
    Pool pool(2, 1, 2, "Things");
    Item* first = pool.GetFirstItem();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(&first->GetObject(), reinterpret_cast<Thing*>(first)) << "the object is the front of its item";

    // A fresh pool hands out its first block in address order.
    Thing* t0 = pool.Allocate();
    Thing* t1 = pool.Allocate();
    EXPECT_EQ(ItemOf(t0), first);
    EXPECT_EQ(ItemOf(t1), first + 1);
    EXPECT_EQ(ItemOf(t0)->GetNext(), nullptr) << "a handed-out item is off the free list";

    // The third allocation grows by two blocks and takes the last item of the newest,
    // then runs backwards through the new items.
    Thing* t2 = pool.Allocate();
    EXPECT_EQ(pool.GetNumberAllocatedBlocks(), 3u);
    Thing* t3 = pool.Allocate();
    EXPECT_EQ(ItemOf(t3) + 1, ItemOf(t2));
    Thing* t4 = pool.Allocate();
    Thing* t5 = pool.Allocate();
    EXPECT_EQ(ItemOf(t5) + 1, ItemOf(t4));
    // A set drops duplicates, so a size of 6 proves that no item was handed out twice while the
    // others were still in use.
    EXPECT_EQ((std::set<Thing*>{t0, t1, t2, t3, t4, t5}).size(), 6u);
    EXPECT_EQ(pool.GetNumberAllocatedBlocks(), 3u);

    // Freed items come back last in, first out.
    pool.Free(t1);
    pool.Free(t4);
    EXPECT_EQ(pool.Allocate(), t4);
    EXPECT_EQ(pool.Allocate(), t1);

    // Relinking takes everything back, in address order from the first block.
    pool.LinkFreeList();
    // t0 was never freed, yet it is handed out again: LinkFreeList does not look at which items
    // are in use, so pointers held from before must no longer be used after it.
    EXPECT_EQ(pool.Allocate(), t0);
    EXPECT_EQ(pool.Allocate(), t1);
    pool.Free(nullptr);  // ignored, like delete of null
    EXPECT_EQ(pool.GetNumberAllocatedBlocks(), 3u);
}

// 1000 objects in each of 60 blocks at 8 bytes give 480000. The 5000 allocations stay well below
// the 60000 items, so neither the total nor the block count may move.
TEST(KQMemoryPool, TotalBytesCountsObjectsOfEveryBlock) {
    Pool pool(1000, 60, 1, "Records");
    EXPECT_EQ(pool.GetTotalBytes(), 480000u);
    for (int i = 0; i < 5000; ++i) pool.Allocate();
    EXPECT_EQ(pool.GetTotalBytes(), 480000u);
    EXPECT_EQ(pool.GetNumberAllocatedBlocks(), 60u);
}

TEST(KQMemoryPool, TwoStepInitialisationHappensOnce) {
    AssertRecorder asserts;
    // The default constructor leaves the pool without blocks, and asking such a pool for its first
    // item asserts and yields null.
    Pool pool;
    EXPECT_EQ(pool.GetNumberAllocatedBlocks(), 0u);
    EXPECT_EQ(pool.GetFirstItem(), nullptr);
    EXPECT_TRUE(asserts.Fired("GetNumberAllocatedBlocks() > 0"));

    pool.Init(4, 3, 1, "Late");
    EXPECT_EQ(pool.GetNumberAllocatedBlocks(), 3u);
    EXPECT_STREQ(pool.GetName(), "Late");
    Thing* held = pool.Allocate();
    EXPECT_EQ(ItemOf(held), pool.GetFirstItem());

    // Clearing first makes sure that the assertion found next comes from the second Init and not
    // from the earlier GetFirstItem.
    asserts.Clear();
    pool.Init(8, 2, 1, "Again");
    EXPECT_TRUE(asserts.Fired("mBlockSize == 0"));
    EXPECT_EQ(pool.GetNumberAllocatedBlocks(), 3u);
    EXPECT_STREQ(pool.GetName(), "Late");
    // Had the second Init relinked the free list, the first item would be at its front again and
    // this call would return the one already held.
    EXPECT_NE(pool.Allocate(), held) << "an item in use must not be handed out twice";
}

TEST(KQMemoryPool, APoolMadeAtCompileTimeIsUnsetAndTakeFreeNeverGrows) {
    AssertRecorder asserts;
    // Unlike the default-constructed pool above, this one is made through the Unset tag. Its
    // getters give zero or empty values until Init is called.
    Pool pool{Pool::Unset{}};
    EXPECT_EQ(pool.GetBlockSize(), 0);
    EXPECT_EQ(pool.GetNumberAllocatedBlocks(), 0u);
    EXPECT_STREQ(pool.GetName(), "");
    EXPECT_EQ(pool.TakeFree(), nullptr) << "an unset pool answers nothing, without an assertion";
    EXPECT_TRUE(asserts.None());

    // One block of two items: the two TakeFree calls that follow empty it, and the third finds
    // nothing.
    pool.Init(2, 1, 1, "Early");
    Thing* t0 = pool.TakeFree();
    EXPECT_EQ(ItemOf(t0), pool.GetFirstItem()) << "the same order as a constructed pool";
    EXPECT_EQ(ItemOf(t0)->GetNext(), nullptr);
    Thing* t1 = pool.TakeFree();
    ASSERT_NE(t1, nullptr);
    EXPECT_EQ(pool.TakeFree(), nullptr) << "a dry free list is not grown";
    EXPECT_EQ(pool.GetNumberAllocatedBlocks(), 1u);
    EXPECT_NE(pool.Allocate(), nullptr) << "Allocate grows it";
    EXPECT_EQ(pool.GetNumberAllocatedBlocks(), 2u);
    // The block just added still has an unused item, but the freed one goes to the front of the
    // list and is taken before it.
    pool.Free(t1);
    EXPECT_EQ(pool.TakeFree(), t1);
    EXPECT_TRUE(asserts.None());
}

TEST(KQMemoryPool, NamesAreCutToSixtyThreeCharacters) {
    const std::string longName(80, 'n');
    // Zero initial blocks are allowed, and the name is stored even when there is no item yet. A
    // null name is stored as an empty text.
    Pool named(1, 0, 1, longName.c_str());
    EXPECT_EQ(std::string(named.GetName()), longName.substr(0, 63));
    Pool unnamed(1, 0, 1, nullptr);
    EXPECT_STREQ(unnamed.GetName(), "");
}

TEST(KQMemoryPool, AllocateWithoutAnyItemToGiveAssertsAndReturnsNull) {
    AssertRecorder asserts;
    // With no Init there is no block size to grow by, so Allocate fails and the block count has to
    // stay at zero.
    Pool never;
    EXPECT_EQ(never.Allocate(), nullptr);
    EXPECT_TRUE(asserts.Fired("mFreeList != NULL"));
    EXPECT_EQ(never.GetNumberAllocatedBlocks(), 0u);

    asserts.Clear();
    // A growth of zero fixes the capacity at 2 x 1 = 2 items. The third request fails, but the
    // pool remains usable and serves again as soon as an item is freed.
    Pool fixed(2, 1, 0, "Fixed");
    Thing* a = fixed.Allocate();
    Thing* b = fixed.Allocate();
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(asserts.None());
    EXPECT_EQ(fixed.Allocate(), nullptr);
    EXPECT_TRUE(asserts.Fired("mFreeList != NULL"));
    EXPECT_EQ(fixed.GetNumberAllocatedBlocks(), 1u);
    fixed.Free(a);
    EXPECT_EQ(fixed.Allocate(), a);
}

// Both counters are static and so shared by the tests that use this type. Each of those tests sets
// them to zero before it makes a pool.
struct Counted {
    static inline int sConstructed = 0;
    static inline int sDestroyed = 0;
    Counted() { ++sConstructed; }
    ~Counted() { ++sDestroyed; }
    std::string text = std::string(32, 'x');  // heap memory the sanitiser tracks
};

TEST(KQMemoryPool, ItemsLiveAsLongAsTheirBlocks) {
    Counted::sConstructed = 0;
    Counted::sDestroyed = 0;
    {
        // Three items in each of two blocks are all constructed along with the pool, before
        // anything is allocated.
        KQMemoryPool<Counted> pool(3, 2, 1, "Counted");
        EXPECT_EQ(Counted::sConstructed, 6);
        Counted* c = pool.Allocate();
        pool.Free(c);
        // The result is left allocated on purpose: the pool's end must destroy this item too and
        // reach the count of 6.
        pool.Allocate();
        EXPECT_EQ(Counted::sConstructed, 6) << "handing out and taking back construct nothing";
        EXPECT_EQ(Counted::sDestroyed, 0);
    }
    EXPECT_EQ(Counted::sDestroyed, 6) << "every item is destroyed with the pool, in use or not";
}

TEST(KQMemoryPool, BuiltOnFirstUseHandsOutTheSameOrderAndDestroysWhatWasBuilt) {
    Counted::sConstructed = 0;
    Counted::sDestroyed = 0;
    {
        using CountedPool = KQMemoryPool<Counted>;
        CountedPool pool(CountedPool::BuildOnFirstUse{}, 3, 2, 1, "Counted");
        EXPECT_EQ(Counted::sConstructed, 0) << "nothing is built, nor touched, with the pool";
        EXPECT_EQ(pool.GetNumberAllocatedBlocks(), 2u);
        // Only the address is wanted here. Nothing has been constructed in the item yet, so its
        // contents must not be read.
        auto* first = reinterpret_cast<KQMemoryPool<Counted>::Item*>(pool.GetFirstItem());
        Counted* a = pool.Allocate();
        Counted* b = pool.Allocate();
        EXPECT_EQ(reinterpret_cast<KQMemoryPool<Counted>::Item*>(a), first);
        EXPECT_EQ(reinterpret_cast<KQMemoryPool<Counted>::Item*>(b), first + 1);
        // Construction follows the hand-outs one by one in this mode: two allocations, two
        // objects, while four items of the two blocks remain unbuilt.
        EXPECT_EQ(Counted::sConstructed, 2);
        pool.Free(a);
        EXPECT_EQ(pool.Allocate(), a) << "freed items come first";
        EXPECT_EQ(Counted::sConstructed, 2) << "and are not built again";
        for (int i = 0; i < 4; ++i) pool.Allocate();  // the rest of both blocks, in address order
        EXPECT_EQ(Counted::sConstructed, 6);
        EXPECT_EQ(pool.GetNumberAllocatedBlocks(), 2u);
        // All six items are in use, so this seventh request adds a block. Its three items are
        // constructed at once, not on first use, which takes the count from 6 to 9.
        pool.Allocate();  // grows by one block, built with it
        EXPECT_EQ(pool.GetNumberAllocatedBlocks(), 3u);
        EXPECT_EQ(Counted::sConstructed, 9);
    }
    EXPECT_EQ(Counted::sDestroyed, 9);
    {
        // The counters run on from the first pool: 9 plus the 4 x 2 = 8 items here give 17.
        // LinkFreeList has to construct the seven items not yet handed out, since anything on the
        // free list counts as built.
        KQMemoryPool<Counted> pool(KQMemoryPool<Counted>::BuildOnFirstUse{}, 4, 2, 1, "Counted");
        pool.Allocate();
        pool.LinkFreeList();  // everything free again, and so built
        EXPECT_EQ(Counted::sConstructed, 17);
    }
    EXPECT_EQ(Counted::sDestroyed, 17);
}

TEST(KQMemoryPool, GrowthWritesOneMemoryLogLineWhenLoggingIsOn) {
    const std::string logPath = tavrin::test::HostDir('r') + "/memory.log";
    {
        Pool quiet(2, 1, 1, "Quiet");
        // This growth happens before logging is enabled, so the log must still read as empty. The
        // check would prove nothing if it came after the switch below.
        quiet.ExtendPool(1);
    }
    EXPECT_EQ(tavrin::test::ReadHostFile(logPath), "") << "logging off writes nothing";

    KQEnableMemoryLog();
    KQSetMemoryLogOn(true);
    {
        Pool pool(2, 1, 1, "Things");
        // Taking the text before the growth lets the test cut away whatever the log already holds
        // and look at the new part alone.
        const std::string before = tavrin::test::ReadHostFile(logPath);
        pool.Allocate();
        pool.Allocate();
        // The label's total of 32 bytes is 2 blocks x 2 items x 8 bytes, counted after the growth.
        pool.Allocate();  // grows to 2 blocks of 2 eight-byte objects
        const std::string after = tavrin::test::ReadHostFile(logPath);
        ASSERT_GT(after.size(), before.size());
        std::string line = after.substr(before.size());
        if (line[0] == '#') line = line.substr(line.find('\n') + 1);  // the header of a log opened here
        // "<drop> <-- used by <label>, <in use> (heap <heap>, budget <budget>)" with
        // decimal numbers.
        const std::string label = " <-- used by KQMemoryPool::ExtendPool Things to 2 at 32 total bytes, ";
        const std::size_t at = line.find(label);
        ASSERT_NE(at, std::string::npos) << line;
        const std::string drop = line.substr(0, at);
        const std::string figures = line.substr(at + label.size());
        // The first figure is a change in memory and may be negative, so one leading minus sign is
        // removed before the digits are checked.
        EXPECT_TRUE(IsDecimal(drop[0] == '-' ? drop.substr(1) : drop)) << line;
        const std::size_t heap = figures.find(" (heap ");
        const std::size_t budget = figures.find(", budget ");
        // Both markers must be present and in this order, or the lengths computed for the
        // substrings below would be wrong. The 7 and 9 used there are the lengths of " (heap " and
        // ", budget ".
        ASSERT_TRUE(heap != std::string::npos && budget != std::string::npos && heap < budget) << line;
        EXPECT_TRUE(IsDecimal(figures.substr(0, heap))) << line;
        EXPECT_TRUE(IsDecimal(figures.substr(heap + 7, budget - heap - 7))) << line;
        EXPECT_EQ(figures.substr(budget + 9), std::to_string(plat::kMemoryBudget) + ")\n") << line;
    }
    // The switch is global to the process, so it is turned off again here to keep later growths
    // out of the log.
    KQSetMemoryLogOn(false);
}

}  // namespace
