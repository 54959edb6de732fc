// Fixed-size character buffers for short strings: one heap allocation of `count`
// slots, each a link word followed by room for `size` characters. Allocate answers
// null when every slot is in use; Free takes back only buffers this pool handed out.
#pragma once

#include <cstddef>
#include <cstdint>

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
    std::int32_t mNumInUse = 0;
};

template <typename Char>
KQCharBlockPool<Char>::KQCharBlockPool(std::int32_t count, std::int32_t size)
    : mCount(count > 0 ? count : 0), mSize(size > 0 ? size : 0) {
    std::size_t raw = sizeof(Slot) + static_cast<std::size_t>(mSize) * sizeof(Char);
    mStride = (raw + alignof(Slot) - 1) / alignof(Slot) * alignof(Slot);
    if (mCount == 0) return;
    mMemory = new std::byte[static_cast<std::size_t>(mCount) * mStride];
    // Chain the slots in address order; the last one ends the chain.
    for (std::int32_t i = 0; i < mCount; ++i) {
        SlotAt(i)->mNext = (i + 1 < mCount) ? SlotAt(i + 1) : nullptr;
    }
    mFreeList = SlotAt(0);
}

template <typename Char>
KQCharBlockPool<Char>::~KQCharBlockPool() {
    delete[] mMemory;
}

template <typename Char>
Char* KQCharBlockPool<Char>::Allocate() {
    Slot* slot = mFreeList;
    if (!slot) return nullptr;
    mFreeList = slot->mNext;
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
    return address >= first && address < end && (address - first) % mStride == 0;
}
