/*
 * Hands out buffer records and contiguous runs of blocks, tracking both in tables of one byte per
 * entry. A record starts with no blocks. Resize gives it a run, either by extending the one it
 * holds or through FindFreeBlocks, and dropping the last reference returns record and run
 * together. Searches start at two lowest-free hints, which may lag behind but must never pass a
 * free entry, or that entry would stay unseen. Because a run is contiguous, growth may move the
 * bytes, and a pointer taken earlier from Buffer() is then stale.
 */
#include "core/streams/KQDataPool.h"

#include <cstddef>
#include <cstring>
#include <new>

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"

// Code that runs earlier in static initialisation sees zeroed counts here, so Allocate gives it
// null.
KQDataPool gCommBufferPool(kCommBufferPoolBuffers, kCommBufferPoolBlockSize, kCommBufferPoolBlocks);

KQDataPool::KQDataPool(std::uint16_t numberOfBuffers, std::uint16_t blockSize, std::uint16_t numberOfBlocks) {
    // The three checks are kept in separate variables so that each one runs and can report, even
    // after another has failed.
    bool buffersOk = KQVERIFY(numberOfBuffers > 0);
    bool blockSizeOk = KQVERIFY(blockSize > 0);
    // FindFreeBlocks keeps its starts below blocks - count, so with a single block it could never
    // find a run.
    bool blocksOk = KQVERIFY(numberOfBlocks > 1);
    // A zero block size would divide by zero on every resize; such a pool stays empty.
    if (!buffersOk || !blockSizeOk || !blocksOk) return;

    mControlBuffers = new (std::nothrow) KQDataPoolBuffer[numberOfBuffers];
    if (mControlBuffers) {
        // Set once and kept across release and reuse: SetStartBlock needs it to compute mBytes,
        // and Release to find the pool.
        for (std::uint16_t i = 0; i < numberOfBuffers; ++i) mControlBuffers[i].mControlBlock = this;
    }
    // The trailing () zeroes the table, which marks every record free; the data area below is left
    // uninitialised.
    mControlBufferUsedTable = new (std::nothrow) std::uint8_t[numberOfBuffers]();
    mDataBuffer = new (std::nothrow) std::uint8_t[static_cast<std::size_t>(blockSize) * numberOfBlocks];
    mDataBufferBlockUsedTable = new (std::nothrow) std::uint8_t[numberOfBlocks]();

    bool ok = KQVERIFY(mControlBuffers);
    // KQVERIFY stands to the left of && so that it still runs when ok is already false.
    ok = KQVERIFY(mControlBufferUsedTable) && ok;
    ok = KQVERIFY(mDataBuffer) && ok;
    ok = KQVERIFY(mDataBufferBlockUsedTable) && ok;
    if (!ok) {
        Destroy();
        return;
    }
    // The counts are set only once every table exists; until then they are 0 and Allocate finds no
    // record.
    mNumberOfControlBuffers = numberOfBuffers;
    mDataBufferBlockSize = blockSize;
    // Block counts of power-of-two blocks are shifts, not divisions, on every resize and release.
    mBlockShift = kNoBlockShift;
    // A block size of 32 gives shift 5, while 48 matches no shift and BlocksIn goes on dividing.
    for (std::uint8_t shift = 0; shift < 16; ++shift)
        if ((1u << shift) == blockSize) mBlockShift = shift;
    mDataBufferNumberOfBlocks = numberOfBlocks;
}

// Also cleans up after a constructor that got only some of its tables, as delete[] accepts null.
// The zeroed counts make later Allocate calls return null.
void KQDataPool::Destroy() {
    delete[] mControlBuffers;
    delete[] mControlBufferUsedTable;
    delete[] mDataBuffer;
    delete[] mDataBufferBlockUsedTable;
    mControlBuffers = nullptr;
    mControlBufferUsedTable = nullptr;
    mDataBuffer = nullptr;
    mDataBufferBlockUsedTable = nullptr;
    mNumberOfControlBuffers = 0;
    mDataBufferNumberOfBlocks = 0;
    mUsedBlocks = 0;
    mUsedBuffers = 0;
    mFirstFreeBuffer = 0;
    mFirstFreeBlock = 0;
}

// Sets count blocks from start to used (1) or free (0), clipped to the table. A count of 0 does
// nothing, so records without blocks can be passed with their start of 0.
void KQDataPool::MarkBlocks(std::uint16_t start, std::uint16_t count, std::uint8_t used) {
    std::uint32_t end = static_cast<std::uint32_t>(start) + count;
    if (end > mDataBufferNumberOfBlocks) end = mDataBufferNumberOfBlocks;
    if (start >= end) return;
    // Only blocks that change state move the count.
    std::uint32_t changed = 0;
    for (std::uint32_t b = start; b < end; ++b) {
        changed += mDataBufferBlockUsedTable[b] != used ? 1u : 0u;
        mDataBufferBlockUsedTable[b] = used;
    }
    if (used) {
        mUsedBlocks += changed;
        // The hint moves only when the run begins at it; for a run further up, the blocks in
        // between may still be free.
        if (start == mFirstFreeBlock) mFirstFreeBlock = static_cast<std::uint16_t>(end);
    } else {
        mUsedBlocks -= changed;
        if (start < mFirstFreeBlock) mFirstFreeBlock = start;
    }
}

KQDataPoolBuffer* KQDataPool::Allocate(KQDataPool* poolControlBlock) {
    if (!KQVERIFY(poolControlBlock)) return nullptr;
    for (std::uint16_t i = poolControlBlock->mFirstFreeBuffer; i < poolControlBlock->mNumberOfControlBuffers; ++i) {
        if (poolControlBlock->mControlBufferUsedTable[i]) continue;
        poolControlBlock->mControlBufferUsedTable[i] = 1;
        // Every record from the old hint up to i was found in use, so the hint can go past i.
        poolControlBlock->mFirstFreeBuffer = static_cast<std::uint16_t>(i + 1);
        ++poolControlBlock->mUsedBuffers;
        KQDataPoolBuffer* poolObject = &poolControlBlock->mControlBuffers[i];
        poolObject->mReferenceCount = 1;
        KQASSERT(poolObject->mReferenceCount == 1);
        // Needs mControlBlock, and points mBytes at the data area although the record holds no
        // blocks yet.
        poolObject->SetStartBlock(0);
        poolObject->mUsedSize = 0;
        poolObject->mBufferSize = 0;
        poolObject->mLocked = true;
        return poolObject;
    }
    return nullptr;
}

KQDataPoolBuffer* KQDataPool::AddRef(KQDataPoolBuffer* source) {
    if (!KQVERIFY(source)) return nullptr;
    KQASSERT(!source->mLocked);
    // The count is 8 bits: one more at 255 would wrap to 0 and free a buffer in use.
    if (!KQVERIFY(source->mReferenceCount < 255)) return nullptr;
    ++source->mReferenceCount;
    return source;
}

void KQDataPool::Release(KQDataPoolBuffer* source) {
    if (!KQVERIFY(source)) return;
    if (!KQVERIFY(source->mControlBlock)) return;
    // Releasing a free record would wrap its count and leave it half alive.
    if (!KQVERIFY(source->mReferenceCount > 0)) return;
    // While other holders remain, the record and its blocks stay as they are; only the last
    // reference goes on to free them, locked or not.
    if (--source->mReferenceCount > 0) {
        KQASSERT(!source->mLocked);
        return;
    }
    KQDataPool* pool = source->mControlBlock;
    const std::uint32_t blocks = pool->BlocksIn(source->mBufferSize);
    KQASSERT(blocks * pool->mDataBufferBlockSize == source->mBufferSize);
    // The record's place in the array is also its index in the used table.
    const std::uint16_t index = static_cast<std::uint16_t>(source - pool->mControlBuffers);
    pool->mControlBufferUsedTable[index] = 0;
    if (index < pool->mFirstFreeBuffer) pool->mFirstFreeBuffer = index;
    --pool->mUsedBuffers;
    // Must come before the resets below, which clear the start block.
    pool->MarkBlocks(source->mStartBlock, static_cast<std::uint16_t>(blocks), 0);
    source->mLocked = false;
    source->SetStartBlock(0);
    source->mUsedSize = 0;
    source->mBufferSize = 0;
}

// On the shared path the source's count is unchanged, so the caller still has its own reference to
// release after switching to the copy.
KQDataPoolBuffer* KQDataPool::Lock(KQDataPoolBuffer* source) {
    if (!KQVERIFY(source)) return nullptr;
    if (!KQVERIFY(source->mControlBlock)) return nullptr;
    KQASSERT(!source->mLocked);
    if (!KQVERIFY(source->mReferenceCount > 0)) return nullptr;
    if (source->mReferenceCount == 1) {
        source->mLocked = true;
        return source;
    }

    // Shared: the writer gets a copy of its own.
    KQDataPool* pool = source->mControlBlock;
    const std::uint16_t blocks = static_cast<std::uint16_t>(pool->BlocksIn(source->mBufferSize));
    KQASSERT(blocks * pool->mDataBufferBlockSize == source->mBufferSize);
    KQDataPoolBuffer* newBuffer = Allocate(pool);
    if (!KQVERIFY(newBuffer)) return nullptr;
    std::uint16_t start = 0;
    // A buffer without blocks needs no search: its copy is just as empty.
    if (blocks > 0 && !FindFreeBlocks(pool, blocks, &start)) {
        // The new record holds no blocks yet, so this gives back the record alone.
        Release(newBuffer);
        return nullptr;
    }
    newBuffer->SetStartBlock(start);
    newBuffer->mBufferSize = static_cast<std::uint16_t>(blocks * pool->mDataBufferBlockSize);
    newBuffer->mUsedSize = source->mUsedSize <= newBuffer->mBufferSize ? source->mUsedSize : newBuffer->mBufferSize;
    // Copies the whole capacity, not just the used bytes.
    if (newBuffer->mBufferSize > 0) std::memcpy(newBuffer->Buffer(), source->Buffer(), newBuffer->mBufferSize);
    return newBuffer;
}

void KQDataPool::Unlock(KQDataPoolBuffer* source) {
    if (!KQVERIFY(source)) return;
    KQASSERT(source->mLocked);
    KQASSERT(source->mReferenceCount > 0);
    source->mLocked = false;
}

bool KQDataPool::Resize(KQDataPoolBuffer* source, std::uint16_t newSize) {
    if (!KQVERIFY(source)) return false;
    return source->Resize(newSize);
}

bool KQDataPool::FindFreeBlocks(KQDataPool* poolControlBlock, std::uint16_t numberOfBlocks, std::uint16_t* startingBlock) {
    bool havePool = KQVERIFY(poolControlBlock);
    bool haveStart = KQVERIFY(startingBlock);
    // A run of no blocks would step by zero through the aligned starts forever.
    bool haveCount = KQVERIFY(numberOfBlocks > 0);
    if (!havePool || !haveStart || !haveCount) return false;

    const std::uint8_t* used = poolControlBlock->mDataBufferBlockUsedTable;
    const std::int32_t count = numberOfBlocks;
    // Starts stay strictly below (blocks - count), so the last block is never handed out.
    const std::int32_t limit = static_cast<std::int32_t>(poolControlBlock->mDataBufferNumberOfBlocks) - count;
    // Reads stay inside the table because each start tried is below limit.
    auto runIsFree = [&](std::int32_t start) {
        for (std::int32_t i = 0; i < count; ++i) {
            if (used[start + i]) return false;
        }
        return true;
    };
    // No run starts below the lowest free block: both passes begin at it.
    std::uint32_t firstFree = poolControlBlock->mFirstFreeBlock;
    while (firstFree < poolControlBlock->mDataBufferNumberOfBlocks && used[firstFree]) ++firstFree;
    // GrowInPlace takes blocks without moving the hint, so it can point at a used block; the
    // caught-up value is stored for the next search.
    poolControlBlock->mFirstFreeBlock = static_cast<std::uint16_t>(firstFree);
    const std::int32_t lowest = static_cast<std::int32_t>(firstFree);
    std::int32_t found = -1;
    // Rounds down to a multiple of count: with lowest 5 and count 4 it tries 4, which fails on
    // used block 4, then 8.
    for (std::int32_t start = lowest / count * count; start < limit && found < 0; start += count) {
        if (runIsFree(start)) found = start;
    }
    // Finds runs that straddle the multiples: with count 4 and only blocks 5 to 8 free, the first
    // pass fails at 4 and 8, and this one succeeds at 5. For a count of 1 the first pass has
    // already tried every start.
    if (count > 1) {
        for (std::int32_t start = lowest; start < limit && found < 0; ++start) {
            if (runIsFree(start)) found = start;
        }
    }
    if (found < 0) return false;
    *startingBlock = static_cast<std::uint16_t>(found);
    // The run is reserved from here on, so the caller must record it in a buffer or it is never
    // freed.
    poolControlBlock->MarkBlocks(*startingBlock, numberOfBlocks, 1);
    return true;
}

// Kept out of the header, which does not include the assert macros, for Buffer() to call.
bool KQDataPoolBuffer::ReportNoPool() { return KQVERIFY_TEXT(false, "mControlBlock"); }

void KQDataPoolBuffer::SetUsedSize(std::uint16_t usedSize) {
    // A used size beyond the buffer would send readers into the next buffer's blocks.
    bool fits = KQVERIFY(usedSize <= mBufferSize);
    bool locked = KQVERIFY(mLocked);
    if (fits && locked) mUsedSize = usedSize;
}

bool KQDataPoolBuffer::Resize(std::uint16_t newSize) {
    if (!KQVERIFY(mControlBlock)) return false;
    if (!KQVERIFY(mReferenceCount > 0)) return false;
    if (!KQVERIFY(mLocked)) return false;
    if (mBufferSize >= newSize) return true;

    KQDataPool* pool = mControlBlock;
    const std::uint32_t blockSize = pool->mDataBufferBlockSize;
    // Rounds up to whole blocks: 33 bytes in 32-byte blocks give 64 / 32 = 2.
    const std::uint32_t needed = pool->BlocksIn(static_cast<std::uint32_t>(newSize) + blockSize - 1);
    // The size is 16 bits: a run whose bytes do not fit it cannot be recorded.
    if (needed * blockSize > 0xFFFFu) return false;
    const std::uint32_t held = pool->BlocksIn(mBufferSize);

    // A record without blocks has start 0, so this tries the blocks from 0 up before any search.
    if (GrowInPlace(newSize)) return true;

    // Otherwise move to a new run.
    std::uint16_t newStart = 0;
    if (!KQDataPool::FindFreeBlocks(pool, static_cast<std::uint16_t>(needed), &newStart)) return false;
    if (held > 0) {
        // The old run is still marked used during the search, so the two cannot overlap, as memcpy
        // requires; a move therefore needs room for both at once.
        std::memcpy(pool->mDataBuffer + static_cast<std::size_t>(newStart) * blockSize,
                    pool->mDataBuffer + static_cast<std::size_t>(mStartBlock) * blockSize, held * blockSize);
    }
    pool->MarkBlocks(mStartBlock, static_cast<std::uint16_t>(held), 0);
    // Moves mBytes along with the start block; the used size carries over unchanged.
    SetStartBlock(newStart);
    mBufferSize = static_cast<std::uint16_t>(needed * blockSize);
    return true;
}
