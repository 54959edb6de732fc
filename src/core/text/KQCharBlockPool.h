// Fixed-size character buffers for short strings: one reserved block of `count` slots
// (KQReservedBlock.h), each a link word followed by room for `size` characters. Allocate answers
// null when every slot is in use; Free takes back only buffers this pool handed out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "core/memory/KQReservedBlock.h"

template <typename Char>
class KQCharBlockPool {
public:
    KQCharBlockPool(std::int32_t count, std::int32_t size);
    ~KQCharBlockPool();
    KQCharBlockPool(const KQCharBlockPool&) = delete;
    KQCharBlockPool& operator=(const KQCharBlockPool&) = delete;

    // The character area of the first free slot, or null when none is free.
    Char* Allocate();
    // Returns a buffer that Allocate handed out; it goes back to the front of the chain.
    void Free(Char* buffer);

    // True when buffer is the character area of one of this pool's slots.
    bool Owns(const Char* buffer) const;

    std::int32_t GetBlockSize() const { return mSize; }  // characters per slot
    std::int32_t GetCount() const { return mCount; }
    std::int32_t GetNumInUse() const { return mNumInUse; }

private:
    // The link word in front of each slot's characters. On this host it holds a
    // real pointer, so it is pointer-sized rather than 32 bits.
    struct Slot {
        Slot* mNext;
    };

    Slot* SlotAt(std::int32_t index) const {
        return reinterpret_cast<Slot*>(mMemory + static_cast<std::size_t>(index) * mStride);
    }
    static Char* CharsOf(Slot* slot) { return reinterpret_cast<Char*>(reinterpret_cast<std::byte*>(slot) + sizeof(Slot)); }

    std::byte* mMemory = nullptr;  // count * stride bytes
    Slot* mFreeList = nullptr;
    std::int32_t mCount = 0;
    std::int32_t mSize = 0;
    std::size_t mStride = 0;  // bytes per slot: link word and characters, pointer-aligned
    std::uint64_t mStrideInverse = 0;  // 2^64 / mStride rounded up, for Owns
    std::int32_t mNumInUse = 0;
    std::int32_t mNumNeverUsed = 0;  // the last slots, never handed out yet
};

template <typename Char>
KQCharBlockPool<Char>::KQCharBlockPool(std::int32_t count, std::int32_t size)
    : mCount(count > 0 ? count : 0), mSize(size > 0 ? size : 0) {
    std::size_t raw = sizeof(Slot) + static_cast<std::size_t>(mSize) * sizeof(Char);
    mStride = (raw + alignof(Slot) - 1) / alignof(Slot) * alignof(Slot);
    mStrideInverse = ~std::uint64_t{0} / mStride + 1;
    if (mCount == 0) return;
    mNumNeverUsed = mCount;
    // Slots never handed out are taken in address order after the freed ones, so the
    // memory of a slot is first touched when it is first used.
    mMemory = static_cast<std::byte*>(KQAllocateReserved(static_cast<std::size_t>(mCount) * mStride));
    if (!mMemory) throw std::bad_alloc();
}

template <typename Char>
KQCharBlockPool<Char>::~KQCharBlockPool() {
    KQFreeReserved(mMemory, static_cast<std::size_t>(mCount) * mStride);
}

template <typename Char>
Char* KQCharBlockPool<Char>::Allocate() {
    Slot* slot = mFreeList;
    if (slot) {
        mFreeList = slot->mNext;
        __builtin_prefetch(mFreeList, 1);  // the next one's link, while the caller works
    } else if (mNumNeverUsed > 0) {
        slot = SlotAt(mCount - mNumNeverUsed);
        --mNumNeverUsed;
    } else {
        return nullptr;
    }
    slot->mNext = nullptr;
    ++mNumInUse;
    return CharsOf(slot);
}

template <typename Char>
void KQCharBlockPool<Char>::Free(Char* buffer) {
    Slot* slot = reinterpret_cast<Slot*>(reinterpret_cast<std::byte*>(buffer) - sizeof(Slot));
    slot->mNext = mFreeList;
    mFreeList = slot;
    --mNumInUse;
}

template <typename Char>
bool KQCharBlockPool<Char>::Owns(const Char* buffer) const {
    if (!mMemory || !buffer) return false;
    auto address = reinterpret_cast<std::uintptr_t>(buffer);
    auto first = reinterpret_cast<std::uintptr_t>(mMemory) + sizeof(Slot);
    auto end = reinterpret_cast<std::uintptr_t>(mMemory) + static_cast<std::size_t>(mCount) * mStride;
    if (address < first || address >= end) return false;
    // A multiple of the stride: the offset is below 4 GB, so the multiply-by-inverse test
    // is exact for every offset (no division on the path of every freed string).
    if (end - first > 0xFFFFFFFFu) return (address - first) % mStride == 0;
    const auto offset = static_cast<std::uint32_t>(address - first);
    return offset * mStrideInverse <= mStrideInverse - 1;
}
