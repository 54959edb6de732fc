// KQDataPool: byte buffers cut from one fixed area of equal blocks, shared by reference
// count and copied on write. Write: Allocate/Lock, Resize, Buffer, SetUsedSize, Unlock.
#pragma once

#include <cstdint>

class KQDataPool;

// One buffer record of a pool; only the pool makes them.
class KQDataPoolBuffer {
public:
    // The buffer's bytes in the pool's data area.
    inline std::uint8_t* Buffer() const;
    std::uint16_t BufferSize() const { return mBufferSize; }
    std::uint16_t UsedSize() const { return mUsedSize; }
    // Sets the meaningful byte count of a locked buffer; a count above the buffer's
    // size is refused.
    void SetUsedSize(std::uint16_t usedSize);

    std::uint8_t GetReferenceCount() const { return mReferenceCount; }
    bool IsLocked() const { return mLocked; }
    std::uint16_t GetStartBlock() const { return mStartBlock; }

private:
    friend class KQDataPool;
    // Appends in place to a record it holds alone, without taking the write lock.
    friend class KQCommBuffer;
    KQDataPoolBuffer() = default;
    bool Resize(std::uint16_t newSize);
    // Resize's first step, which needs no lock on a record with one reference: grows to
    // at least newSize bytes by taking the blocks after the held ones when they are all
    // free; false, changing nothing, otherwise.
    bool GrowInPlace(std::uint32_t newSize);
    static bool ReportNoPool();

    // Moves the buffer to its first block, keeping mBytes with it.
    inline void SetStartBlock(std::uint16_t start);

    KQDataPool* mControlBlock = nullptr;
    // The start block's bytes in the data area, kept with mStartBlock (every read and
    // write of a message goes through it).
    std::uint8_t* mBytes = nullptr;
    std::uint16_t mStartBlock = 0;
    std::uint16_t mUsedSize = 0;
    std::uint16_t mBufferSize = 0;
    std::uint8_t mReferenceCount = 0;
    bool mLocked = false;
};

// Buffers, records and bytes all come from tables made once by the constructor; the pool
// takes no lock, so its users keep to one thread.
class KQDataPool {
public:
    // A pool whose sizes are zero (or a single block), or whose tables could not be
    // allocated, hands out nothing.
    KQDataPool(std::uint16_t numberOfBuffers, std::uint16_t blockSize, std::uint16_t numberOfBlocks);
    ~KQDataPool() { Destroy(); }
    KQDataPool(const KQDataPool&) = delete;
    KQDataPool& operator=(const KQDataPool&) = delete;

    // A new, locked, empty buffer with one reference; null when every record is in use.
    static KQDataPoolBuffer* Allocate(KQDataPool* poolControlBlock);
    // One more reference on an unlocked buffer; null (no reference taken) at 255.
    static KQDataPoolBuffer* AddRef(KQDataPoolBuffer* source);
    // One reference less; the last one frees the record and its blocks.
    static void Release(KQDataPoolBuffer* source);
    // Makes a buffer writable: the same buffer when it has one reference, otherwise a
    // locked copy (the caller keeps its reference on the source). Null when no record
    // or blocks are free.
    static KQDataPoolBuffer* Lock(KQDataPoolBuffer* source);
    static void Unlock(KQDataPoolBuffer* source);
    // Grows a locked buffer to at least newSize bytes, in place when the following
    // blocks are free, else by moving it. Buffers never shrink.
    static bool Resize(KQDataPoolBuffer* source, std::uint16_t newSize);

    std::uint16_t GetNumberOfBuffers() const { return mNumberOfControlBuffers; }
    std::uint16_t GetBlockSize() const { return mDataBufferBlockSize; }
    std::uint16_t GetNumberOfBlocks() const { return mDataBufferNumberOfBlocks; }
    // What is free now (a run of free blocks may still be too short for a request).
    std::uint32_t FreeBlockCount() const { return mDataBufferNumberOfBlocks - mUsedBlocks; }
    std::uint32_t FreeBufferCount() const { return mNumberOfControlBuffers - mUsedBuffers; }
    bool IsBlockUsed(std::uint16_t block) const {
        return block < mDataBufferNumberOfBlocks && mDataBufferBlockUsedTable[block] != 0;
    }

private:
    friend class KQDataPoolBuffer;

    void Destroy();
    // Whole blocks in bytes.
    std::uint32_t BlocksIn(std::uint32_t bytes) const {
        return mBlockShift != kNoBlockShift ? bytes >> mBlockShift : bytes / mDataBufferBlockSize;
    }
    static constexpr std::uint8_t kNoBlockShift = 0xFF;
    // Finds and marks a run of free blocks: first at multiples of the run length, then
    // (for runs longer than one) at every start.
    static bool FindFreeBlocks(KQDataPool* poolControlBlock, std::uint16_t numberOfBlocks, std::uint16_t* startingBlock);
    void MarkBlocks(std::uint16_t start, std::uint16_t count, std::uint8_t used);

    std::uint8_t* mDataBuffer = nullptr;
    std::uint16_t mDataBufferBlockSize = 0;
    std::uint16_t mDataBufferNumberOfBlocks = 0;
    std::uint8_t* mDataBufferBlockUsedTable = nullptr;
    KQDataPoolBuffer* mControlBuffers = nullptr;
    std::uint16_t mNumberOfControlBuffers = 0;
    std::uint8_t* mControlBufferUsedTable = nullptr;
    std::uint8_t mBlockShift = kNoBlockShift;  // log2 of the block size when it is a power of two
    std::uint32_t mUsedBlocks = 0;
    std::uint32_t mUsedBuffers = 0;
    // Every record below mFirstFreeBuffer and every block below mFirstFreeBlock is in use:
    // the searches start there and still find the lowest free ones.
    std::uint16_t mFirstFreeBuffer = 0;
    std::uint16_t mFirstFreeBlock = 0;
};

inline std::uint8_t* KQDataPoolBuffer::Buffer() const {
    if (!mControlBlock) [[unlikely]] {
        ReportNoPool();
        return nullptr;
    }
    return mBytes;
}

inline void KQDataPoolBuffer::SetStartBlock(std::uint16_t start) {
    mStartBlock = start;
    mBytes = mControlBlock && mControlBlock->mDataBuffer
                 ? mControlBlock->mDataBuffer + static_cast<std::size_t>(start) * mControlBlock->mDataBufferBlockSize
                 : nullptr;
}

inline bool KQDataPoolBuffer::GrowInPlace(std::uint32_t newSize) {
    KQDataPool* pool = mControlBlock;
    if (!pool) return false;
    const std::uint32_t blockSize = pool->mDataBufferBlockSize;
    const std::uint32_t needed = pool->BlocksIn(newSize + blockSize - 1);
    const std::uint32_t held = pool->BlocksIn(mBufferSize);
    // The size is 16 bits: a run whose bytes do not fit it cannot be recorded.
    if (needed * blockSize > 0xFFFFu || mStartBlock + needed > pool->mDataBufferNumberOfBlocks) return false;
    std::uint8_t* used = pool->mDataBufferBlockUsedTable;
    for (std::uint32_t b = mStartBlock + held; b < mStartBlock + needed; ++b) {
        if (used[b]) return false;
    }
    // Every block taken was free: they all count.
    for (std::uint32_t b = mStartBlock + held; b < mStartBlock + needed; ++b) used[b] = 1;
    pool->mUsedBlocks += needed - held;
    mBufferSize = static_cast<std::uint16_t>(needed * blockSize);
    return true;
}

// The comm buffers' pool: 512 buffer records, 32-byte blocks, 2048 blocks (64 KiB of data).
inline constexpr std::uint16_t kCommBufferPoolBuffers = 512;
inline constexpr std::uint16_t kCommBufferPoolBlockSize = 32;
inline constexpr std::uint16_t kCommBufferPoolBlocks = 2048;
extern KQDataPool gCommBufferPool;
