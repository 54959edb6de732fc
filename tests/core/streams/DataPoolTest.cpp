/*
 * Exercises a pool that hands out records, each able to own a run of consecutive blocks. A buffer
 * goes through one cycle here: Allocate returns it locked with one reference and no blocks, Resize
 * gives it a run, the bytes and the used size are written, Unlock ends the writing and Release
 * drops the reference. The tests pin down which record and which block are chosen, so they depend
 * on the exact order of calls on a pool. They use small local pools, except for one that drains
 * the program-wide gCommBufferPool and gives everything back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/streams/KQDataPool.h"
#include "support/AssertRecorder.h"

namespace {

using tavrin::test::AssertRecorder;

// Writes a locked buffer in the documented order and unlocks it.
void Fill(KQDataPoolBuffer* buffer, std::uint16_t size, std::uint8_t first) {
    // The buffer must be locked already, as Allocate leaves it, because Resize refuses an unlocked
    // one. On failure ASSERT_TRUE returns from Fill alone, so the calling test goes on with a
    // buffer that is still locked and unwritten.
    ASSERT_TRUE(KQDataPool::Resize(buffer, size));
    // Byte i is first + i cut to 8 bits, so 255 is followed by 0; Holds repeats the same sum.
    for (std::uint16_t i = 0; i < size; ++i) buffer->Buffer()[i] = static_cast<std::uint8_t>(first + i);
    // SetUsedSize needs both the lock and a size within the buffer, so it comes after Resize and
    // before Unlock.
    buffer->SetUsedSize(size);
    KQDataPool::Unlock(buffer);
}

// Compares the first size bytes with the pattern Fill wrote. It does not look at UsedSize, which
// tests check separately.
bool Holds(const KQDataPoolBuffer* buffer, std::uint16_t size, std::uint8_t first) {
    for (std::uint16_t i = 0; i < size; ++i) {
        if (buffer->Buffer()[i] != static_cast<std::uint8_t>(first + i)) return false;
    }
    return true;
}

// With four blocks, three one-byte buffers take blocks 0, 1 and 2, a whole 32-byte block each. The
// fourth is refused although block 3 is free, because the last block is kept out of use.
TEST(KQDataPool, SingleBlocksNeverTakeTheLastBlock) {
    KQDataPool pool(8, 32, 4);
    std::vector<KQDataPoolBuffer*> buffers;
    for (int i = 0; i < 3; ++i) {
        KQDataPoolBuffer* buffer = KQDataPool::Allocate(&pool);
        ASSERT_NE(buffer, nullptr);
        EXPECT_TRUE(buffer->IsLocked());
        EXPECT_EQ(buffer->GetReferenceCount(), 1u);
        ASSERT_TRUE(KQDataPool::Resize(buffer, 1));
        EXPECT_EQ(buffer->GetStartBlock(), i);
        EXPECT_EQ(buffer->BufferSize(), 32u);
        buffers.push_back(buffer);
    }
    // Allocate still succeeds, since five of the eight records are free. It is Resize that fails,
    // and it leaves the buffer without blocks.
    KQDataPoolBuffer* fourth = KQDataPool::Allocate(&pool);
    EXPECT_FALSE(KQDataPool::Resize(fourth, 1));
    EXPECT_EQ(fourth->BufferSize(), 0u);
    EXPECT_FALSE(pool.IsBlockUsed(3));
    KQDataPool::Release(fourth);
    for (KQDataPoolBuffer* buffer : buffers) KQDataPool::Release(buffer);
    for (std::uint16_t b = 0; b < 4; ++b) EXPECT_FALSE(pool.IsBlockUsed(b));
}

TEST(KQDataPool, ResizeGrowsInPlaceOrMovesKeepingTheBytes) {
    KQDataPool pool(8, 32, 16);
    KQDataPoolBuffer* a = KQDataPool::Allocate(&pool);
    Fill(a, 40, 1);  // blocks 0-1
    ASSERT_EQ(a->GetStartBlock(), 0u);

    // The next blocks are free: in place.
    KQDataPool::Lock(a);
    // 90 bytes need three blocks of 32, so block 2 joins blocks 0 and 1 and the size becomes 96.
    ASSERT_TRUE(KQDataPool::Resize(a, 90));
    EXPECT_EQ(a->GetStartBlock(), 0u);
    EXPECT_EQ(a->BufferSize(), 96u);
    EXPECT_EQ(pool.FreeBlockCount(), 16u - 3u);
    EXPECT_TRUE(Holds(a, 40, 1));
    EXPECT_TRUE(KQDataPool::Resize(a, 10)) << "buffers never shrink";
    EXPECT_EQ(a->BufferSize(), 96u);
    KQDataPool::Unlock(a);

    KQDataPoolBuffer* b = KQDataPool::Allocate(&pool);
    Fill(b, 32, 100);  // block 3, right after a

    // Now a's next block is taken: it moves, and its old blocks become free.
    KQDataPool::Lock(a);
    // 128 bytes need four blocks, and block 3 belongs to b. The run moves to blocks 4-7 and 0-2
    // become free, which leaves 16 - 4 - 1 = 11. The pointer a stays valid, because the move
    // changes the record's run and not the record.
    ASSERT_TRUE(KQDataPool::Resize(a, 128));
    EXPECT_EQ(a->GetStartBlock(), 4u) << "four blocks go to the first start that is a multiple of four";
    EXPECT_EQ(pool.FreeBlockCount(), 16u - 5u);
    EXPECT_EQ(pool.FreeBufferCount(), 8u - 2u);
    EXPECT_TRUE(Holds(a, 40, 1));
    EXPECT_EQ(a->UsedSize(), 40u);
    for (std::uint16_t blk = 0; blk < 3; ++blk) EXPECT_FALSE(pool.IsBlockUsed(blk));
    EXPECT_TRUE(Holds(b, 32, 100));
    KQDataPool::Unlock(a);
    KQDataPool::Release(a);
    KQDataPool::Release(b);
    EXPECT_EQ(pool.FreeBlockCount(), 16u);
    EXPECT_EQ(pool.FreeBufferCount(), 8u);
}

// Six one-byte buffers use records and blocks 0-5 in step. Releasing 4 before 1 tells lowest-first
// from oldest-freed-first, which would hand back record 4.
TEST(KQDataPool, FreedRecordsAndBlocksAreTakenLowestFirst) {
    KQDataPool pool(8, 32, 16);
    std::vector<KQDataPoolBuffer*> held;
    for (int i = 0; i < 6; ++i) {
        held.push_back(KQDataPool::Allocate(&pool));
        Fill(held.back(), 1, 0);
        ASSERT_EQ(held.back()->GetStartBlock(), i);
    }
    // Free records 4 and 1 (and their blocks), the higher first.
    KQDataPool::Release(held[4]);
    KQDataPool::Release(held[1]);
    KQDataPoolBuffer* again = KQDataPool::Allocate(&pool);
    EXPECT_EQ(again, held[1]) << "the lowest free record";
    Fill(again, 1, 0);
    EXPECT_EQ(again->GetStartBlock(), 1u) << "the lowest free block";
    KQDataPoolBuffer* next = KQDataPool::Allocate(&pool);
    EXPECT_EQ(next, held[4]);
    Fill(next, 1, 0);
    EXPECT_EQ(next->GetStartBlock(), 4u);
    // Blocks 2 and 3 freed: a two-block run takes them, at the aligned start below the rest.
    KQDataPool::Release(held[2]);
    KQDataPool::Release(held[3]);
    KQDataPoolBuffer* pair = KQDataPool::Allocate(&pool);
    // 40 bytes need two blocks. Blocks 0-1 and 4-5 are in use again by now, so 2-3 is the lowest
    // free pair.
    Fill(pair, 40, 0);
    EXPECT_EQ(pair->GetStartBlock(), 2u);
    // A three-block run has no aligned start free below 9 but 6: it takes blocks 6-8.
    KQDataPoolBuffer* triple = KQDataPool::Allocate(&pool);
    Fill(triple, 90, 0);
    EXPECT_EQ(triple->GetStartBlock(), 6u);
    // again and next are the same records as held[1] and held[4], and held[2] and held[3] were
    // released above, so the list names each live buffer once. Releasing a free record would fire
    // an assert.
    for (KQDataPoolBuffer* buffer : {held[0], held[5], again, next, pair, triple}) KQDataPool::Release(buffer);
    EXPECT_EQ(pool.FreeBlockCount(), 16u);
    EXPECT_EQ(pool.FreeBufferCount(), 8u);
}

// A run prefers a start that is a multiple of its length but is not bound to it. The aligned pair
// 6-7 is free here too, yet it includes the last of the eight blocks, which is never handed out,
// so the search falls back to 3.
TEST(KQDataPool, RunsFallBackToUnalignedStarts) {
    KQDataPool pool(8, 32, 8);
    KQDataPoolBuffer* singles[6];
    for (auto& buffer : singles) {
        buffer = KQDataPool::Allocate(&pool);
        Fill(buffer, 1, 0);
    }
    // Blocks 0, 2 and 5 stay used: no aligned pair (0, 2, 4) is free, but 3-4 is.
    for (int i : {1, 3, 4}) KQDataPool::Release(singles[i]);
    KQDataPoolBuffer* pair = KQDataPool::Allocate(&pool);
    ASSERT_TRUE(KQDataPool::Resize(pair, 64));
    EXPECT_EQ(pair->GetStartBlock(), 3u);
}

TEST(KQDataPool, LockingASharedBufferCopiesIt) {
    KQDataPool pool(8, 32, 16);
    KQDataPoolBuffer* source = KQDataPool::Allocate(&pool);
    Fill(source, 50, 7);
    EXPECT_EQ(KQDataPool::AddRef(source), source);
    EXPECT_EQ(source->GetReferenceCount(), 2u);

    // A buffer with two references is not written in place, since the other holder would see the
    // change. Lock returns a different buffer in that case, so a caller must go on with the
    // returned pointer and not the one it passed.
    KQDataPoolBuffer* copy = KQDataPool::Lock(source);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, source);
    EXPECT_TRUE(copy->IsLocked());
    EXPECT_EQ(copy->GetReferenceCount(), 1u);
    EXPECT_EQ(copy->BufferSize(), source->BufferSize());
    EXPECT_EQ(copy->UsedSize(), 50u);
    EXPECT_TRUE(Holds(copy, 50, 7));
    EXPECT_NE(copy->Buffer(), source->Buffer());
    EXPECT_EQ(source->GetReferenceCount(), 2u) << "the source keeps both references";
    EXPECT_FALSE(source->IsLocked());

    KQDataPool::Unlock(copy);
    KQDataPool::Release(copy);
    // One release is for the reference from Allocate and one for the reference from AddRef.
    KQDataPool::Release(source);
    KQDataPool::Release(source);

    // The last release freed the record and blocks for the next Allocate.
    KQDataPoolBuffer* again = KQDataPool::Allocate(&pool);
    EXPECT_EQ(again, source);
    EXPECT_EQ(again->BufferSize(), 0u);
    EXPECT_EQ(again->UsedSize(), 0u);
    for (std::uint16_t b = 0; b < 16; ++b) EXPECT_FALSE(pool.IsBlockUsed(b));
    KQDataPool::Release(again);
}

// The copy still needs a record of its own, but there is no run to find and no byte to copy.
TEST(KQDataPool, LockingASharedBufferWithoutBlocksSucceedsAtOnce) {
    KQDataPool pool(4, 32, 8);
    KQDataPoolBuffer* empty = KQDataPool::Allocate(&pool);
    KQDataPool::Unlock(empty);
    KQDataPool::AddRef(empty);
    KQDataPoolBuffer* copy = KQDataPool::Lock(empty);  // used to search for a run of zero blocks forever
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, empty);
    EXPECT_EQ(copy->BufferSize(), 0u);
    EXPECT_TRUE(copy->IsLocked());
    KQDataPool::Release(copy);
    KQDataPool::Release(empty);
    KQDataPool::Release(empty);
}

// big holds one of the two records. Lock needs the second record and a two-block run for the copy,
// and the run cannot be found. The Allocate afterwards works only if that record is free again.
TEST(KQDataPool, CopyOnWriteFailsCleanlyWhenThePoolIsFull) {
    KQDataPool pool(2, 32, 4);
    KQDataPoolBuffer* big = KQDataPool::Allocate(&pool);
    Fill(big, 64, 0);  // blocks 0-1; only block 2 is left for a run, and runs never end on block 3
    KQDataPool::AddRef(big);
    EXPECT_EQ(KQDataPool::Lock(big), nullptr);
    EXPECT_NE(KQDataPool::Allocate(&pool), nullptr) << "the copy's record was given back";
}

// Allocate uses up a record but no blocks, so the pool runs out of records while its 2048 blocks
// are still free.
TEST(KQDataPool, ProgramPoolRefusesThe513thBuffer) {
    std::vector<KQDataPoolBuffer*> buffers;
    for (int i = 0; i < kCommBufferPoolBuffers; ++i) {
        KQDataPoolBuffer* buffer = KQDataPool::Allocate(&gCommBufferPool);
        ASSERT_NE(buffer, nullptr) << i;
        buffers.push_back(buffer);
    }
    EXPECT_EQ(KQDataPool::Allocate(&gCommBufferPool), nullptr);
    EXPECT_EQ(gCommBufferPool.GetBlockSize(), 32u);
    EXPECT_EQ(gCommBufferPool.GetNumberOfBlocks(), 2048u);
    // gCommBufferPool outlives this test, so records kept here would be missing for later tests in
    // the same process.
    for (KQDataPoolBuffer* buffer : buffers) KQDataPool::Release(buffer);
}

TEST(KQDataPool, CountsAndSizesThatWouldWrapAreRefused) {
    AssertRecorder asserts;
    KQDataPool pool(4, 32, 8);
    KQDataPoolBuffer* buffer = KQDataPool::Allocate(&pool);
    Fill(buffer, 10, 0);

    // An 8-bit reference count stops at 255 instead of wrapping to 0.
    for (int i = 1; i < 255; ++i) ASSERT_EQ(KQDataPool::AddRef(buffer), buffer);
    EXPECT_EQ(KQDataPool::AddRef(buffer), nullptr);
    EXPECT_TRUE(asserts.Fired("source->mReferenceCount < 255"));
    EXPECT_EQ(buffer->GetReferenceCount(), 255u);
    for (int i = 0; i < 255; ++i) KQDataPool::Release(buffer);
    EXPECT_EQ(buffer->GetReferenceCount(), 0u);

    // Releasing a free record changes nothing.
    KQDataPool::Release(buffer);
    EXPECT_TRUE(asserts.Fired("source->mReferenceCount > 0"));
    EXPECT_EQ(buffer->GetReferenceCount(), 0u);
    // A record without references is free, and Lock refuses it instead of bringing it back into
    // use.
    EXPECT_EQ(KQDataPool::Lock(buffer), nullptr);
    EXPECT_FALSE(pool.IsBlockUsed(0));

    // A used size beyond the buffer would let readers run into other buffers.
    KQDataPoolBuffer* other = KQDataPool::Allocate(&pool);
    ASSERT_TRUE(KQDataPool::Resize(other, 32));
    // One byte more than the buffer holds is refused outright, not cut to 32, so the used size
    // stays 0.
    other->SetUsedSize(33);
    EXPECT_TRUE(asserts.Fired("usedSize <= mBufferSize"));
    EXPECT_EQ(other->UsedSize(), 0u);
    KQDataPool::Unlock(other);
    other->SetUsedSize(5);
    EXPECT_TRUE(asserts.Fired("mLocked"));
    EXPECT_EQ(other->UsedSize(), 0u);
    EXPECT_FALSE(KQDataPool::Resize(other, 64)) << "only a locked buffer grows";
    KQDataPool::Release(other);

    // A run whose bytes exceed the 16-bit size is refused, not truncated.
    KQDataPool wide(2, 1000, 100);
    KQDataPoolBuffer* large = KQDataPool::Allocate(&wide);
    // 65535 bytes need 66 blocks of 1000, and 66000 cut to 16 bits would be 464. 65000 bytes need
    // 65 blocks, which still fits.
    EXPECT_FALSE(KQDataPool::Resize(large, 65535));
    EXPECT_EQ(large->BufferSize(), 0u);
    EXPECT_TRUE(KQDataPool::Resize(large, 65000));
    EXPECT_EQ(large->BufferSize(), 65000u);
    KQDataPool::Release(large);
}

// The recorder must exist before the pools, because the size checks fire while they are
// constructed. A pool of one block could not serve a single byte, since the last block is never
// handed out.
TEST(KQDataPool, BadSizesGiveAPoolThatHandsOutNothing) {
    AssertRecorder asserts;
    KQDataPool noBlockSize(4, 0, 8);
    EXPECT_TRUE(asserts.Fired("blockSize > 0"));
    EXPECT_EQ(KQDataPool::Allocate(&noBlockSize), nullptr);
    KQDataPool oneBlock(4, 32, 1);
    EXPECT_TRUE(asserts.Fired("numberOfBlocks > 1"));
    EXPECT_EQ(KQDataPool::Allocate(&oneBlock), nullptr);
}

}  // namespace
