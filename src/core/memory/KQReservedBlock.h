// KQReservedBlock: memory set aside in bulk and touched only as it is used (a pool's slots,
// a scratch area): large blocks from whole pages outside the heap, counted by the tracker.
#pragma once

#include <cstddef>

// A block of at least `bytes` bytes, aligned for any object of new; null when none can be
// had. From kReservedPagesFrom bytes on it is whole pages of its own rather than heap: a
// page is resident, and in the heap's bytes in use, only once it is first written, so the
// part of the block that is never used costs nothing. Either way the memory tracker counts
// the block under the current memory type, as it counts a block of new (less the heap's
// bookkeeping, which a block of pages has none of). Not zero-filled.
void* KQAllocateReserved(std::size_t bytes);
// Takes back a block of KQAllocateReserved, given the same size; null does nothing.
void KQFreeReserved(void* block, std::size_t bytes);

inline constexpr std::size_t kReservedPagesFrom = 64 * 1024;

// Owns one block of KQAllocateReserved; empty when none could be had.
class KQReservedBlock {
public:
    KQReservedBlock() = default;
    explicit KQReservedBlock(std::size_t bytes)
        : mBlock(static_cast<std::byte*>(KQAllocateReserved(bytes))), mBytes(mBlock ? bytes : 0) {}
    ~KQReservedBlock() { KQFreeReserved(mBlock, mBytes); }
    KQReservedBlock(KQReservedBlock&& other) noexcept : mBlock(other.mBlock), mBytes(other.mBytes) {
        other.mBlock = nullptr;
        other.mBytes = 0;
    }
    KQReservedBlock& operator=(KQReservedBlock&& other) noexcept {
        if (this != &other) {
            KQFreeReserved(mBlock, mBytes);
            mBlock = other.mBlock;
            mBytes = other.mBytes;
            other.mBlock = nullptr;
            other.mBytes = 0;
        }
        return *this;
    }
    KQReservedBlock(const KQReservedBlock&) = delete;
    KQReservedBlock& operator=(const KQReservedBlock&) = delete;

    std::byte* Get() const { return mBlock; }
    std::size_t GetSize() const { return mBytes; }

private:
    std::byte* mBlock = nullptr;
    std::size_t mBytes = 0;
};
