/*
 * Checks that KQXMemTracker counts each block under the type current when it was made, and takes
 * the same amounts back when it is freed. Tests that use Instance() see the real new and delete of
 * the process, so they compare a Snapshot before with one after. Tests of errors, full tables and
 * dumps mostly use a private tracker with made-up addresses, which keeps the process's counters
 * balanced. MemoryTagScope sets the current type for a block of code, and AssertRecorder collects
 * the failed conditions. Anything that allocates for the test itself has to happen outside the
 * span being compared.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/debug/KQAssert.h"
#include "core/memory/KQReservedBlock.h"
#include "core/memory/KQXMemTracker.h"
#include "platform/kernel/KernelMemory.h"
#include "support/TestDrives.h"

namespace {

using Table = KQNumericHash<AllocationData>;

// Keeps the compiler from dropping a new-expression whose block is not otherwise used.
template <typename T>
T* Keep(T* block) {
    // The asm claims to use the pointer and to touch memory, so the block counts as used.
    asm volatile("" : "+r"(block) : : "memory");
    return block;
}

// Records assertion reports without allocating (some tests run while the tracker's
// table is full), and reports every failure while it lives.
class AssertRecorder {
public:
    // The handler in force before is kept for the destructor. The list is static, so making a
    // second recorder while one lives would reset the first one's count; only one may live at a
    // time.
    AssertRecorder() : mPrevious(KQSetAssertHandler(&Record)), mPreviousOnlyOnce(gAssertOnlyOnce) {
        sCount = 0;
        gAssertOnlyOnce = false;
    }
    ~AssertRecorder() {
        KQSetAssertHandler(mPrevious);
        gAssertOnlyOnce = mPreviousOnlyOnce;
    }
    // Searches only the first kMax conditions, the ones that were stored. Total also counts the
    // later ones.
    int Count(const char* condition) const {
        int n = 0;
        for (int i = 0; i < sCount && i < kMax; ++i) n += std::strcmp(sConditions[i], condition) == 0;
        return n;
    }
    int Total() const { return sCount; }

private:
    static constexpr int kMax = 16;
    // Static, because the tracker calls it through a plain function pointer. It writes into fixed
    // buffers, since an allocation here would re-enter the tracker that is reporting.
    static void Record(const char*, std::int32_t, const char* condition) {
        // A condition longer than 159 characters is cut, and Count would then no longer match its
        // full text.
        if (sCount < kMax) std::snprintf(sConditions[sCount], sizeof sConditions[sCount], "%s", condition);
        ++sCount;
    }
    static inline char sConditions[kMax][160];
    static inline int sCount = 0;
    KQAssertHandler mPrevious;
    bool mPreviousOnlyOnce;
};

// Both counters of every memory type at one moment.
struct Snapshot {
    // The arrays lie inside the object, so taking a snapshot does not itself change what is being
    // counted.
    explicit Snapshot(const KQXMemTracker& tracker) {
        for (int type = 0; type < kNumMemoryTypes; ++type) {
            bytes[type] = tracker.GetExclusiveMemory(type);
            blocks[type] = tracker.GetNumAllocations(type);
        }
    }
    // Unsigned like the tracker's own counters: differences wrap, and an unmatched free shows as a
    // number near 2^32.
    std::uint32_t bytes[kNumMemoryTypes];
    std::uint32_t blocks[kNumMemoryTypes];
};

// Compares every type, so a block taken off the wrong one fails even when the total is right.
void ExpectSameCounters(const Snapshot& before, const Snapshot& after) {
    for (int type = 0; type < kNumMemoryTypes; ++type) {
        EXPECT_EQ(after.bytes[type], before.bytes[type]) << KQXMemTracker::GetTypeName(type);
        EXPECT_EQ(after.blocks[type], before.blocks[type]) << KQXMemTracker::GetTypeName(type);
    }
}

// The table object itself plus its slots. The tracker adds no heap overhead for these blocks, as
// the exact comparisons below show.
std::uint32_t OwnTableBytes(std::uint32_t slots) {
    return static_cast<std::uint32_t>(sizeof(Table) + slots * Table::kBytesPerSlot);
}

// Addresses for blocks recorded on a private tracker; nothing is ever stored in them.
alignas(16) char gFakeBlocks[16 * 16];
// Steps of 16 bytes give distinct, aligned addresses. The buffer has room for i from 0 to 15.
const void* FakeBlock(int i) { return &gFakeBlocks[16 * i]; }

TEST(XMemTracker, NewTrackerCountsItsOwnTableUnderMemoryTracking) {
    KQXMemTracker own(64);
    // A new tracker starts with the global type current, yet its own three blocks go under
    // kMemoryTracking.
    EXPECT_EQ(own.GetCurrentType(), kGlobalMemory);
    EXPECT_EQ(own.GetNumAllocations(kTotalMemory), 3u);
    EXPECT_EQ(own.GetExclusiveMemory(kTotalMemory), OwnTableBytes(64));
    EXPECT_EQ(own.GetNumAllocations(kMemoryTracking), 3u);
    EXPECT_EQ(own.GetExclusiveMemory(kMemoryTracking), OwnTableBytes(64));

    // The process's tracker did the same with its full-size table, and nothing else
    // is ever counted under that type.
    KQXMemTracker* tracker = KQXMemTracker::Instance();
    EXPECT_EQ(tracker->GetAllocationTable()->GetSize(), KQXMemTracker::kAllocationTableSlots);
    EXPECT_EQ(tracker->GetNumAllocations(kMemoryTracking), 3u);
    EXPECT_EQ(tracker->GetExclusiveMemory(kMemoryTracking), OwnTableBytes(KQXMemTracker::kAllocationTableSlots));
}

TEST(XMemTracker, NewIsCountedUnderTheScopeTypeAndDeleteTakesItBackAnywhere) {
    // This test passing also shows the replacement operators are linked into the program.
    KQXMemTracker* tracker = KQXMemTracker::Instance();
    const Snapshot before(*tracker);
    char* block = nullptr;
    {
        MemoryTagScope scope(kStringMemory);
        block = Keep(new char[100]);
    }
    // Asked while the block is still live, since the answer is about that block.
    const std::uint32_t overhead = static_cast<std::uint32_t>(plat::HeapOverhead(block));
    const Snapshot during(*tracker);
    // The overhead is counted twice on purpose: as part of the block under its own type and the
    // total, and once more alone under kOverheadMemory.
    EXPECT_EQ(during.bytes[kStringMemory] - before.bytes[kStringMemory], 100 + overhead);
    EXPECT_EQ(during.blocks[kStringMemory] - before.blocks[kStringMemory], 1u);
    EXPECT_EQ(during.bytes[kTotalMemory] - before.bytes[kTotalMemory], 100 + overhead);
    EXPECT_EQ(during.blocks[kTotalMemory] - before.blocks[kTotalMemory], 1u);
    EXPECT_EQ(during.bytes[kOverheadMemory] - before.bytes[kOverheadMemory], overhead);
    EXPECT_EQ(during.blocks[kOverheadMemory] - before.blocks[kOverheadMemory], 1u);
    {
        // The type is looked up with the block. If delete used the current type instead,
        // kMapMemory would drop and kStringMemory would stay too high.
        MemoryTagScope elsewhere(kMapMemory);
        delete[] block;
    }
    ExpectSameCounters(before, Snapshot(*tracker));
}

// While leak tracking is on, new and delete leave their straight path (a block then has
// a leak stack, which its delete gives back): the counters still balance, block by block.
TEST(XMemTracker, NewAndDeleteWhileTrackingLeaksBalanceTheCounters) {
    KQXMemTracker* tracker = KQXMemTracker::Instance();
    AssertRecorder asserts;
    const Snapshot before(*tracker);
    tracker->SetTrackLeaks(true);
    char* first = nullptr;
    char* second = nullptr;
    {
        MemoryTagScope scope(kEffectMemory);
        first = Keep(new char[24]);
        second = Keep(new char[40]);
    }
    // Switched off while both blocks live, so their deletes run with tracking off and must still
    // give back the leak stacks.
    tracker->SetTrackLeaks(false);
    const std::uint32_t overhead = static_cast<std::uint32_t>(plat::HeapOverhead(first));
    const Snapshot during(*tracker);
    // 24 + 40 = 64 bytes asked for, plus the overhead of two blocks.
    EXPECT_EQ(during.bytes[kEffectMemory] - before.bytes[kEffectMemory], 64 + 2 * overhead);
    EXPECT_EQ(during.blocks[kEffectMemory] - before.blocks[kEffectMemory], 2u);
    delete[] first;
    char* third = Keep(new char[8]);  // made with tracking off, beside a tracked block
    // The tracked and untracked blocks are freed in mixed order, so each delete must find out from
    // the block's own record whether it has a stack.
    delete[] second;
    delete[] third;
    ExpectSameCounters(before, Snapshot(*tracker));
    EXPECT_EQ(asserts.Total(), 0);
}

// A reserved block is counted under the scope's type as a block of new is, heap or pages,
// and given back when freed; a large one is pages outside the heap, so the heap's bytes in
// use do not grow by it.
TEST(XMemTracker, ReservedBlocksAreCountedUnderTheScopeTypeWhereverTheyLie) {
    KQXMemTracker* tracker = KQXMemTracker::Instance();
    // The sizes one below and exactly at kReservedPagesFrom take the two different ways; the last
    // is not a whole number of pages.
    for (const std::size_t bytes : {std::size_t{100}, kReservedPagesFrom - 1, kReservedPagesFrom,
                                    std::size_t{3 * 1024 * 1024 + 5}}) {
        // The trace entry may allocate and lives to the end of the pass, so it must be there
        // before the first snapshot.
        SCOPED_TRACE(bytes);
        const Snapshot before(*tracker);
        const std::uint64_t heapBefore = plat::HeapBytesInUse();
        KQReservedBlock block;
        {
            MemoryTagScope scope(kStringMemory);
            block = KQReservedBlock(bytes);
        }
        ASSERT_NE(block.Get(), nullptr);
        EXPECT_EQ(block.GetSize(), bytes);
        // Writing the first and last byte shows that the whole requested range is usable memory.
        block.Get()[0] = std::byte{1};
        block.Get()[bytes - 1] = std::byte{2};
        const Snapshot during(*tracker);
        // At least the size asked for: what is counted may also include overhead or rounding.
        EXPECT_GE(during.bytes[kStringMemory] - before.bytes[kStringMemory], bytes);
        EXPECT_EQ(during.blocks[kStringMemory] - before.blocks[kStringMemory], 1u);
        EXPECT_EQ(during.blocks[kTotalMemory] - before.blocks[kTotalMemory], 1u);
        // The unsigned difference is cast to signed so that a heap that shrank gives a small
        // negative number instead of a huge one.
        const auto heapGrowth = static_cast<std::int64_t>(plat::HeapBytesInUse() - heapBefore);
        if (bytes >= kReservedPagesFrom) {
            EXPECT_LT(heapGrowth, static_cast<std::int64_t>(bytes));
        }
        {
            MemoryTagScope elsewhere(kMapMemory);
            // Assigning an empty block frees the old one, under a different type than it was made
            // with.
            block = KQReservedBlock();
        }
        ExpectSameCounters(before, Snapshot(*tracker));
    }
}

// Calls the operators by name, because a compiler may leave out the allocation of a new-expression
// but not a direct call. A missing replacement for any form would show as a block that is not
// counted or not taken back.
TEST(XMemTracker, EveryOperatorFormIsCounted) {
    constexpr std::size_t kSize = 24;
    constexpr std::align_val_t kWide{128};
    // One matching pair of operators. The lambdas capture nothing, so they convert to plain
    // function pointers; an alignment of 0 means there is none to check.
    struct Form {
        const char* name;
        void* (*make)();
        void (*release)(void*);
        std::size_t alignment;
    };
    const Form forms[] = {
        {"new / delete", [] { return ::operator new(kSize); }, [](void* p) { ::operator delete(p); }, 0},
        {"new / sized delete", [] { return ::operator new(kSize); }, [](void* p) { ::operator delete(p, kSize); }, 0},
        {"new[] / delete[]", [] { return ::operator new[](kSize); }, [](void* p) { ::operator delete[](p); }, 0},
        {"new[] / sized delete[]", [] { return ::operator new[](kSize); }, [](void* p) { ::operator delete[](p, kSize); }, 0},
        {"nothrow new / nothrow delete", [] { return ::operator new(kSize, std::nothrow); },
         [](void* p) { ::operator delete(p, std::nothrow); }, 0},
        {"nothrow new[] / nothrow delete[]", [] { return ::operator new[](kSize, std::nothrow); },
         [](void* p) { ::operator delete[](p, std::nothrow); }, 0},
        {"aligned new / aligned delete", [] { return ::operator new(kSize, kWide); },
         [](void* p) { ::operator delete(p, kWide); }, 128},
        {"aligned new / sized aligned delete", [] { return ::operator new(kSize, kWide); },
         [](void* p) { ::operator delete(p, kSize, kWide); }, 128},
        {"aligned new[] / aligned delete[]", [] { return ::operator new[](kSize, kWide); },
         [](void* p) { ::operator delete[](p, kWide); }, 128},
        {"aligned new[] / sized aligned delete[]", [] { return ::operator new[](kSize, kWide); },
         [](void* p) { ::operator delete[](p, kSize, kWide); }, 128},
        {"aligned nothrow new / delete", [] { return ::operator new(kSize, kWide, std::nothrow); },
         [](void* p) { ::operator delete(p, kWide, std::nothrow); }, 128},
        {"aligned nothrow new[] / delete[]", [] { return ::operator new[](kSize, kWide, std::nothrow); },
         [](void* p) { ::operator delete[](p, kWide, std::nothrow); }, 128},
    };
    KQXMemTracker* tracker = KQXMemTracker::Instance();
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        const Snapshot before(*tracker);
        void* block = nullptr;
        {
            MemoryTagScope scope(kUIMemory);
            block = form.make();
        }
        ASSERT_NE(block, nullptr);
        if (form.alignment) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % form.alignment, 0u);
        }
        const Snapshot during(*tracker);
        EXPECT_EQ(during.blocks[kUIMemory] - before.blocks[kUIMemory], 1u);
        // An aligned block is counted by the size asked for plus its overhead too.
        EXPECT_EQ(during.bytes[kUIMemory] - before.bytes[kUIMemory], kSize + plat::HeapOverhead(block));
        form.release(block);
        ExpectSameCounters(before, Snapshot(*tracker));
    }
}

TEST(XMemTracker, NestedScopesRestoreTheirPreviousTypes) {
    KQXMemTracker* tracker = KQXMemTracker::Instance();
    const std::int32_t outside = tracker->GetCurrentType();
    {
        MemoryTagScope outer(kMapMemory);
        EXPECT_EQ(tracker->GetCurrentType(), kMapMemory);
        {
            MemoryTagScope inner(kCharacterMemory);
            EXPECT_EQ(tracker->GetCurrentType(), kCharacterMemory);
        }
        EXPECT_EQ(tracker->GetCurrentType(), kMapMemory);

        AssertRecorder asserts;
        {
            MemoryTagScope bad(kNumMemoryTypes);  // not a type: refused, the type stays
            EXPECT_EQ(tracker->GetCurrentType(), kMapMemory);
        }
        // Still one report after the scope has ended: leaving a refused scope puts back the old
        // type without a second assertion.
        EXPECT_EQ(asserts.Total(), 1);
        EXPECT_EQ(tracker->GetCurrentType(), kMapMemory);
    }
    EXPECT_EQ(tracker->GetCurrentType(), outside);
}

// Global because a new-handler is a plain function without arguments. The test resets it before
// use.
int gNewHandlerCalls = 0;
// It returns without freeing anything. The tracker calls it once per refused request and then
// gives up.
void CountingNewHandler() { ++gNewHandlerCalls; }

TEST(XMemTracker, RequestsAbove64000000BytesAreRefusedThroughTheOutOfMemoryPath) {
    KQXMemTracker* tracker = KQXMemTracker::Instance();
    AssertRecorder asserts;
    gNewHandlerCalls = 0;
    const std::new_handler previous = std::set_new_handler(&CountingNewHandler);
    const Snapshot before(*tracker);

    EXPECT_EQ(tracker->Allocate(64000001), nullptr);
    EXPECT_EQ(gNewHandlerCalls, 1);
    EXPECT_EQ(asserts.Count("false && \"Allocation request exceeds total physical memory on Xbox\""), 1);
    ExpectSameCounters(before, Snapshot(*tracker));

    // The throwing forms must not hand a null block to a constructor.
    EXPECT_THROW(Keep(new char[64000001]), std::bad_alloc);
    EXPECT_EQ(Keep(new (std::nothrow) char[64000001]), nullptr);
    EXPECT_EQ(::operator new(64000001, std::align_val_t{64}, std::nothrow), nullptr);
    // One call for Allocate and one for each of the three new forms above.
    EXPECT_EQ(gNewHandlerCalls, 4);
    ExpectSameCounters(before, Snapshot(*tracker));

    // A handler may throw instead of returning; the nothrow forms still answer null.
    std::set_new_handler(+[] { throw std::bad_alloc(); });
    // The handler's exception has to be caught inside the nothrow operator. This handler does not
    // count, so the number stays at 4 below.
    EXPECT_EQ(Keep(new (std::nothrow) char[64000001]), nullptr);
    std::set_new_handler(&CountingNewHandler);

    // The limit is inclusive: 64000000 bytes are granted and one more is refused.
    void* largest = tracker->Allocate(64000000);
    EXPECT_NE(largest, nullptr);
    EXPECT_EQ(gNewHandlerCalls, 4);
    tracker->Free(largest);
    // Handed back before the test ends, since the handler belongs to the whole process.
    std::set_new_handler(previous);
    ExpectSameCounters(before, Snapshot(*tracker));
}

TEST(XMemTracker, UnknownAndRepeatedFreesLowerTheErrorCountWithoutCrashing) {
    // A private tracker, because the unmatched frees below leave its counters off for good.
    KQXMemTracker own(64);
    AssertRecorder asserts;
    own.SetCurrentType(kStringMemory);
    own.RecordXMemAlloc(FakeBlock(0), 50);
    EXPECT_EQ(own.GetExclusiveMemory(kStringMemory), 50u);
    own.RecordXMemFree(FakeBlock(0));
    EXPECT_EQ(own.GetExclusiveMemory(kStringMemory), 0u);
    EXPECT_EQ(own.GetNumAllocations(kStringMemory), 0u);

    const Snapshot before(own);
    own.RecordXMemFree(FakeBlock(0));  // the second free finds nothing
    const Snapshot after(own);
    EXPECT_EQ(after.blocks[kErrorMemory], 0xFFFFFFFFu);  // unsigned: an unmatched free shows as a large number
    EXPECT_EQ(after.bytes[kErrorMemory], 0u);
    // The total loses a block as well, from 3 to 2. The bytes stay, since nothing tells how large
    // the unknown block was.
    EXPECT_EQ(after.blocks[kTotalMemory], before.blocks[kTotalMemory] - 1);
    EXPECT_EQ(after.bytes[kTotalMemory], before.bytes[kTotalMemory]);
    EXPECT_EQ(asserts.Total(), 0);

    // A heap block this tracker never made: the overhead it never counted is taken
    // off anyway (and reported), and the block goes back to the heap.
    own.Free(plat::HeapAlloc(40));
    // The overhead count starts at 0 here, so taking any overhead off breaks the condition once.
    // On a heap without overhead the comparison is 0 >= 0 and nothing is reported.
    EXPECT_EQ(asserts.Count("mMemoryTrackList[ kOverheadMemory ].mExclusiveMemory >= heapEntry.cbOverhead"),
              plat::HeapOverhead(FakeBlock(0)) > 0 ? 1 : 0);
    // The second unmatched free, so the count is two below zero. kOverheadMemory has had one block
    // taken off.
    EXPECT_EQ(own.GetNumAllocations(kErrorMemory), 0xFFFFFFFEu);
    EXPECT_EQ(own.GetNumAllocations(kOverheadMemory), 0xFFFFFFFFu);
}

TEST(XMemTracker, FullTableCountsBlocksAsUntrackedAndReportsOnce) {
    KQXMemTracker own(8);  // three slots hold the tracker's own table
    AssertRecorder asserts;
    own.SetCurrentType(kMapMemory);
    // 8 slots less the 3 of the tracker itself leave exactly these 5.
    for (int i = 0; i < 5; ++i) own.RecordXMemAlloc(FakeBlock(i), 10);
    const Snapshot full(own);
    EXPECT_EQ(full.blocks[kMapMemory], 5u);

    own.RecordXMemAlloc(FakeBlock(5), 10);
    own.RecordXMemAlloc(FakeBlock(6), 10);
    EXPECT_EQ(own.GetNumUntracked(), 2u);
    // Refused blocks appear in none of the type counters, not even the total; GetNumUntracked is
    // their one trace.
    ExpectSameCounters(full, Snapshot(own));
    // Two blocks were refused but only the first made a report.
    EXPECT_EQ(asserts.Count("i != kInvalidArrayIndex"), 1);

    own.RecordXMemFree(FakeBlock(6));  // unknown to the table: one of the untracked
    EXPECT_EQ(own.GetNumUntracked(), 1u);
    // While untracked blocks are outstanding, an unknown free is charged to them and not to
    // kErrorMemory, unlike in the test before.
    ExpectSameCounters(full, Snapshot(own));

    // This block is in the table, so freeing it opens a slot.
    own.RecordXMemFree(FakeBlock(0));
    EXPECT_EQ(own.GetNumAllocations(kMapMemory), 4u);
    own.RecordXMemAlloc(FakeBlock(7), 10);  // room again
    EXPECT_EQ(own.GetNumAllocations(kMapMemory), 5u);
    EXPECT_EQ(own.GetExclusiveMemory(kMapMemory), 50u);
    // Filling the table a second time would not report again either: the report is made once per
    // tracker.
    EXPECT_EQ(asserts.Count("i != kInvalidArrayIndex"), 1);
}

// Freeing blocks that a full table could not take must not cost a pass over the whole
// table each: these frees would otherwise probe some 13 billion slots.
TEST(XMemTracker, FreeingUntrackedBlocksOfAFullTableStaysCheap) {
    KQXMemTracker own(KQXMemTracker::kAllocationTableSlots);
    AssertRecorder asserts;
    // Slots left after the tracker's own blocks. Addresses below this index get into the table,
    // and later ones are refused.
    const std::uint32_t room = own.GetAllocationTable()->GetSize() - own.GetAllocationTable()->GetNumUsed();
    constexpr std::uint32_t kUntracked = 100000;
    // Invented addresses, 16 bytes apart. They serve only as keys and are not read through here.
    auto address = [](std::uint32_t i) { return reinterpret_cast<const void*>(std::uintptr_t{0x100000} + 16u * i); };
    own.SetCurrentType(kMapMemory);
    for (std::uint32_t i = 0; i < room + kUntracked; ++i) own.RecordXMemAlloc(address(i), 16);
    EXPECT_EQ(own.GetNumUntracked(), kUntracked);
    EXPECT_EQ(own.GetNumAllocations(kMapMemory), room);
    // The untracked blocks go first, while the table is still full and a search for a missing key
    // has no empty slot to stop at.
    for (std::uint32_t i = room; i < room + kUntracked; ++i) own.RecordXMemFree(address(i));
    EXPECT_EQ(own.GetNumUntracked(), 0u);
    for (std::uint32_t i = 0; i < room; ++i) own.RecordXMemFree(address(i));
    EXPECT_EQ(own.GetNumAllocations(kMapMemory), 0u);
    EXPECT_EQ(own.GetExclusiveMemory(kMapMemory), 0u);
}

TEST(XMemTracker, FillingTheProcessTableNeitherHangsNorLosesCount) {
    KQXMemTracker* tracker = KQXMemTracker::Instance();
    AssertRecorder asserts;
    constexpr std::uint32_t kExtra = 64;
    std::vector<void*> blocks;
    // Reserved before the snapshot and for the final size, so that push_back does not allocate a
    // block of its own while the table fills.
    blocks.reserve(KQXMemTracker::kAllocationTableSlots + kExtra);
    const Snapshot before(*tracker);
    // The runtime library's own blocks (made for the program by libstdc++) are untracked.
    const std::uint32_t untracked = tracker->GetNumUntracked();
    // Taken from the live table, since the process already holds blocks of its own.
    const std::uint32_t freeSlots =
        tracker->GetAllocationTable()->GetSize() - tracker->GetAllocationTable()->GetNumUsed();
    // The first freeSlots blocks take the remaining slots; the 64 after them are handed out
    // untracked.
    for (std::uint32_t i = 0; i < freeSlots + kExtra; ++i) blocks.push_back(::operator new(16));
    EXPECT_EQ(tracker->GetNumUntracked(), untracked + kExtra);
    EXPECT_EQ(tracker->GetNumAllocations(kTotalMemory) - before.blocks[kTotalMemory], freeSlots);
    // None is accepted too: the process's tracker reports a full table once, and it outlives this
    // test.
    EXPECT_LE(asserts.Count("i != kInvalidArrayIndex"), 1);

    // Oldest first, so the tracked blocks leave the table before the untracked ones are looked up
    // and not found.
    for (void* block : blocks) ::operator delete(block);
    EXPECT_EQ(tracker->GetNumUntracked(), untracked);
    ExpectSameCounters(before, Snapshot(*tracker));
}

// The GL driver's C++ (its shader compiler) reaches the global operator new too, with
// far more live blocks than the table was sized for. A block asked for from outside the
// program's own image is handed out untracked and without a report; only its overhead is
// counted, as a full table's refused block, and its delete balances it.
TEST(XMemTracker, BlocksALibraryAsksForAreUntrackedWithoutAReport) {
    KQXMemTracker* tracker = KQXMemTracker::Instance();
    AssertRecorder asserts;
    // The third argument of NewBlock stands for the code that asks. std::free lies in the C
    // library and OwnTableBytes in this program, so the two take different ways.
    const void* library = reinterpret_cast<const void*>(&std::free);
    const void* program = reinterpret_cast<const void*>(&OwnTableBytes);
    const Snapshot before(*tracker);
    const std::uint32_t untracked = tracker->GetNumUntracked();

    void* theirs = KQXMemTracker::NewBlock(48, __STDCPP_DEFAULT_NEW_ALIGNMENT__, library);
    void* theirsAligned = KQXMemTracker::NewBlock(48, 64, library);
    ASSERT_NE(theirs, nullptr);
    ASSERT_NE(theirsAligned, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(theirsAligned) % 64, 0u);
    EXPECT_EQ(tracker->GetNumUntracked(), untracked + 2);
    EXPECT_EQ(tracker->GetNumAllocations(kTotalMemory), before.blocks[kTotalMemory]);
    // Each untracked block still adds one to the overhead blocks, although the total above has not
    // moved.
    EXPECT_EQ(tracker->GetNumAllocations(kOverheadMemory), before.blocks[kOverheadMemory] + 2);

    // The same request made for the program is tracked as usual, which shows that the address
    // decides and not the size.
    void* ours = KQXMemTracker::NewBlock(48, __STDCPP_DEFAULT_NEW_ALIGNMENT__, program);
    EXPECT_EQ(tracker->GetNumAllocations(kTotalMemory), before.blocks[kTotalMemory] + 1);
    EXPECT_EQ(tracker->GetNumUntracked(), untracked + 2);

    ::operator delete(theirs);
    ::operator delete(theirsAligned);
    ::operator delete(ours);
    // Delete is told nothing about who asked; a block missing from the table is taken off the
    // untracked count.
    EXPECT_EQ(tracker->GetNumUntracked(), untracked);
    ExpectSameCounters(before, Snapshot(*tracker));
    EXPECT_EQ(asserts.Total(), 0);
}

TEST(XMemTracker, ConcurrentAllocationKeepsCountsExact) {
    constexpr int kThreads = 8;
    constexpr int kBlocks = 2000;
    KQXMemTracker* tracker = KQXMemTracker::Instance();
    std::vector<std::vector<char*>> blocks(kThreads);
    // Reserved here so that the push_back calls in the threads do not allocate and add to the
    // sound counters.
    for (auto& list : blocks) list.reserve(kBlocks);
    std::vector<std::thread> threads;
    threads.reserve(kThreads);

    const Snapshot before(*tracker);
    {
        // Set on this thread but applied to blocks the workers make: the current type is shared
        // between threads. The scope therefore has to last until the joins are done.
        MemoryTagScope scope(kSoundMemory);
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&blocks, t] {
                // Sizes run through 8, 16, 24, 32 and 40 bytes; i = 7 gives 8 + 2 * 8 = 24.
                for (int i = 0; i < kBlocks; ++i) blocks[t].push_back(new char[8 + (i % 5) * 8]);
            });
        for (auto& thread : threads) thread.join();
    }
    // Worked out after the joins, when the lists are complete and the blocks still live, as their
    // overhead has to be asked for.
    std::uint32_t expectedBytes = 0;
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kBlocks; ++i)
            expectedBytes += static_cast<std::uint32_t>(8 + (i % 5) * 8 + plat::HeapOverhead(blocks[t][i]));
    const Snapshot during(*tracker);
    EXPECT_EQ(during.blocks[kSoundMemory] - before.blocks[kSoundMemory], std::uint32_t(kThreads * kBlocks));
    EXPECT_EQ(during.bytes[kSoundMemory] - before.bytes[kSoundMemory], expectedBytes);
    EXPECT_EQ(during.blocks[kTotalMemory] - before.blocks[kTotalMemory], std::uint32_t(kThreads * kBlocks));
    EXPECT_EQ(during.bytes[kTotalMemory] - before.bytes[kTotalMemory], expectedBytes);

    // Each thread frees another thread's blocks, with some churn of its own between.
    threads.clear();
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&blocks, t] {
            // Thread t reads list t + 1, and the last thread list 0, so each list has exactly one
            // reader and no block is freed twice.
            for (char* block : blocks[(t + 1) % kThreads]) {
                delete[] block;
                // Allocating between the frees makes insertions and removals from different
                // threads overlap in the table.
                delete Keep(new int(t));
            }
        });
    for (auto& thread : threads) thread.join();
    const Snapshot after(*tracker);
    // Drops the pointers only; the blocks themselves were freed by the threads above.
    for (auto& list : blocks) list.clear();
    ExpectSameCounters(before, after);
}

// The process the report tests see: 27108864 bytes used of a 64 MiB budget.
bool FixedMemoryStatus(plat::MemoryStatus& status) {
    // The figures agree with each other: 67108864 - 27108864 = 40000000.
    status.totalPhysical = 67108864;
    status.availablePhysical = 40000000;
    status.usedPhysical = 27108864;
    return true;
}

// Puts the fixed figures in place for the life of the object, so they are taken away again however
// the test ends.
class FixedMachine {
public:
    FixedMachine() { plat::SetMemoryStatusSource(&FixedMemoryStatus); }
    ~FixedMachine() { plat::SetMemoryStatusSource(nullptr); }
};

TEST(XMemTracker, DumpResultsListsEveryTypeInTheReportLayout) {
    FixedMachine machine;
    KQXMemTracker own(64);
    own.SetCurrentType(kStringMemory);
    own.RecordXMemAlloc(FakeBlock(0), 100);
    own.SetCurrentType(kMapMemory);
    own.RecordXMemAlloc(FakeBlock(1), 28);

    tavrin::test::ChannelCapture channel(0);
    own.DumpResults();

    const char* names[kNumMemoryTypes] = {
        "Error", "TotalMemory", "OverheadMemory", "TotalAlignmentMemory", "GenericMemory", "MemoryTracking",
        "GlobalMemory", "RenderInitMemory", "DisplayMgrInitMemory", "StringMemory", "SoundMemory",
        "AIStructsMemory", "CharacterMotionMemory", "FontMemory", "UIMemory", "MapMemory", "CharacterMemory",
        "VehicleMemory", "EffectMemory", "MoviePlayerMemory", "ReferenceMap", "UIXMemory", "MissionMemory",
        "Reserved1", "Reserved2", "Reserved3", "Reserved4"};
    const std::uint32_t table = OwnTableBytes(64);
    std::string expected =
        "\n    ------- begin KQXMemTracker::DumpResults() begin -------- \n\n"
        "Main: Total Pysical Memory: 67108864\n"
        "Main: Used memory: 27108864\n\n";
    for (int type = 0; type < kNumMemoryTypes; ++type) {
        EXPECT_STREQ(KQXMemTracker::GetTypeName(type), names[type]);
        std::uint32_t bytes = 0, count = 0;
        // Five blocks: the three of the tracker and the two recorded above, whose 100 + 28 bytes
        // make 128. Overhead stays 0, as recorded blocks carry none.
        if (type == kTotalMemory) bytes = table + 128, count = 5;
        if (type == kMemoryTracking) bytes = table, count = 3;
        if (type == kStringMemory) bytes = 100, count = 1;
        if (type == kMapMemory) bytes = 28, count = 1;
        expected += "  " + std::to_string(bytes) + " " + names[type] + "    " + std::to_string(count) + " allocations\n";
    }
    // The used memory comes from the fixed figures, so the difference is exact. Only the table's
    // size varies with the build.
    expected += "\nDifference between used memory and allocated memory " + std::to_string(27108864 - (table + 128)) +
                "\n\n    ------- end KQXMemTracker::DumpResults() end -------- \n\n";
    EXPECT_EQ(channel.Text(), expected);
}

// "Module [<name>, 0x<base>, 0x<size>, 0x<time>]": at least eight hex digits each.
bool IsModuleLine(const std::string& line) {
    const std::string start = "Module [";
    // The comparison comes first, so back() is not reached on an empty line.
    if (line.compare(0, start.size(), start) != 0 || line.back() != ']') return false;
    std::size_t at = line.size() - 1;
    for (int field = 0; field < 3; ++field) {
        const std::size_t comma = line.rfind(", 0x", at);
        if (comma == std::string::npos || at - (comma + 4) < 8) return false;
        for (std::size_t i = comma + 4; i < at; ++i)
            if (!std::isxdigit(static_cast<unsigned char>(line[i]))) return false;
        at = comma;
    }
    return at >= start.size();
}

// "<size> <type> Stack [0x<a>, ... 0x<j>]": ten entries, the first non-zero.
bool IsLeakLine(const std::string& line, const std::string& sizeAndType) {
    const std::string start = sizeAndType + " Stack [";
    if (line.compare(0, start.size(), start) != 0 || line.back() != ']') return false;
    // Cuts off the start and the closing bracket, which leaves the entries to be split at the
    // commas.
    std::istringstream entries(line.substr(start.size(), line.size() - start.size() - 1));
    std::string entry;
    int count = 0;
    while (std::getline(entries, entry, ',')) {
        // After the first entry the comma must be followed by a space, which is then removed
        // before the number is checked.
        if (count > 0 && (entry.empty() || entry[0] != ' ')) return false;
        if (count > 0) entry.erase(0, 1);
        // 10 characters are "0x" and at least eight digits.
        if (entry.size() < 10 || entry.compare(0, 2, "0x") != 0) return false;
        // Later entries may be zero, but a first one of zero would mean that no stack was taken at
        // all.
        if (count == 0 && std::stoull(entry, nullptr, 16) == 0) return false;
        ++count;
    }
    return count == AllocationData::kStackDepth;
}

// Empty lines in the middle are kept; a final newline adds no empty line at the end.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(XMemTracker, DumpLeakResultsListsOnlyBlocksMadeWhileTrackingLeaks) {
    KQXMemTracker own(64);
    tavrin::test::ChannelCapture channel(0);
    // Recorded before leak tracking is switched on, so it is missing from both dumps and the first
    // one ends in 0 bytes.
    own.RecordXMemAlloc(FakeBlock(0), 64);
    own.DumpLeakResults();

    const std::string head = "\n    ------- begin KQXMemTracker::DumpLeakResults() begin -------- \n\n";
    const std::string columns = "\n  -size(bytes)-   -type-  -stack- \n\n";
    const std::string tail = "\n\n\n    ------- end KQXMemTracker::DumpLeakResults() end -------- \n\n";
    std::string text = channel.Text();
    ASSERT_EQ(text.substr(0, head.size()), head);
    // The list of modules depends on the running program, so its end is found by the column
    // heading that follows it.
    const std::size_t columnsAt = text.find(columns);
    ASSERT_NE(columnsAt, std::string::npos);
    const std::vector<std::string> modules = Lines(text.substr(head.size(), columnsAt - head.size()));
    EXPECT_FALSE(modules.empty());
    for (const std::string& line : modules) EXPECT_TRUE(IsModuleLine(line)) << line;
    EXPECT_EQ(text.substr(columnsAt + columns.size()), "0 bytes of leaked memory" + tail);

    // Without this the searches below would find the heading of the first dump.
    channel.Clear();
    own.SetTrackLeaks(true);
    own.SetCurrentType(kStringMemory);
    own.RecordXMemAlloc(FakeBlock(1), 100);
    own.SetCurrentType(kMapMemory);
    own.RecordXMemAlloc(FakeBlock(2), 28);
    own.DumpLeakResults();
    text = channel.Text();
    const std::string listing = text.substr(text.find(columns) + columns.size());
    const std::string totalLine = "128 bytes of leaked memory" + tail;
    // Guards the unsigned subtractions below, which would wrap if the listing were shorter than
    // its last line.
    ASSERT_GE(listing.size(), totalLine.size());
    EXPECT_EQ(listing.substr(listing.size() - totalLine.size()), totalLine);
    // Slot order, so either block may come first.
    const std::vector<std::string> blocks = Lines(listing.substr(0, listing.size() - totalLine.size()));
    ASSERT_EQ(blocks.size(), 2u) << listing;
    // "100 " marks the string block, so its position decides which line is checked as which.
    const bool stringFirst = blocks[0].compare(0, 4, "100 ") == 0;
    EXPECT_TRUE(IsLeakLine(blocks[stringFirst ? 0 : 1], "100 StringMemory")) << listing;
    EXPECT_TRUE(IsLeakLine(blocks[stringFirst ? 1 : 0], "28 MapMemory")) << listing;
}

// A block of Allocate made while leak tracking is on takes its own way through the
// tracker: it is listed with its overhead and a stack, and its free takes all of it back.
TEST(XMemTracker, BlocksOfAllocateMadeWhileTrackingLeaksAreListedAndFreed) {
    KQXMemTracker own(64);
    own.SetTrackLeaks(true);
    own.SetCurrentType(kUIMemory);
    const Snapshot before(own);
    // Real memory this time, unlike the recorded addresses: it must go back through Free of the
    // same tracker.
    void* block = own.Allocate(40);
    ASSERT_NE(block, nullptr);
    const std::uint32_t bytes = static_cast<std::uint32_t>(40 + plat::HeapOverhead(block));
    const Snapshot during(own);
    EXPECT_EQ(during.bytes[kUIMemory] - before.bytes[kUIMemory], bytes);
    EXPECT_EQ(during.blocks[kOverheadMemory] - before.blocks[kOverheadMemory], 1u);

    tavrin::test::ChannelCapture channel(0);
    own.DumpLeakResults();
    const std::string columns = "\n  -size(bytes)-   -type-  -stack- \n\n";
    std::string text = channel.Text();
    const std::vector<std::string> lines = Lines(text.substr(text.find(columns) + columns.size()));
    ASSERT_GE(lines.size(), 2u) << text;
    // The size in the listing is the counted one, 40 plus the overhead, not the 40 asked for.
    EXPECT_TRUE(IsLeakLine(lines[0], std::to_string(bytes) + " UIMemory")) << text;
    EXPECT_EQ(lines[1], std::to_string(bytes) + " bytes of leaked memory");

    own.Free(block);
    ExpectSameCounters(before, Snapshot(own));
    channel.Clear();
    own.DumpLeakResults();
    text = channel.Text();
    // The total follows the heading directly, so no block line is left between them.
    EXPECT_NE(text.find(columns + "0 bytes of leaked memory"), std::string::npos) << text;
}

}  // namespace
