// KQNumericHash: open-addressing table from 64-bit keys to plain values, of a fixed most
// slots, made from whole pages (never operator new). Full tables refuse; the caller reports it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/debug/KQAssert.h"
#include "platform/kernel/KernelMemory.h"

template <typename T>
class KQNumericHash {
    static_assert(std::is_trivially_copyable_v<T>, "KQNumericHash copies its values as plain bytes");

public:
    using Key = std::uint64_t;
    static constexpr std::uint32_t kInvalidArrayIndex = 0xFFFFFFFFu;
    // Bytes per slot: the key, the value and the slot's probe word.
    static constexpr std::uint32_t kBytesPerSlot = sizeof(Key) + sizeof(T) + sizeof(std::uint32_t);

    // A table of size slots. Its arrays are whole pages set aside for all of them at once,
    // but only the first firstSlots (rounded up to a power of two) are used at the start:
    // whenever half the slots in use are taken, their number doubles (up to size) and the
    // pairs are entered again, so the pages of slots the table never reaches are never
    // touched. A firstSlots of 0, or of size or more, uses all size slots from the start.
    // A size of 0, or pages that cannot be had, leave a table with no slots that refuses
    // every insertion.
    KQNumericHash(Key emptyKey, const T& defaultValue, std::uint32_t size, std::uint32_t firstSlots = 0)
        : mSize(size), mEmptyKey(emptyKey), mDefaultValue(defaultValue) {
        KQASSERT(mSize > 0);
        if (mSize > 0) mKeys = static_cast<Key*>(plat::PageAlloc(ArrayBytes()));
        if (mKeys) {
            mValues = reinterpret_cast<T*>(mKeys + mSize);
        } else {
            mSize = 0;
        }
        std::uint32_t slots = 2;
        while (slots < firstSlots && slots < mSize / 2) slots *= 2;
        SetSlots(firstSlots == 0 || slots >= mSize || slots < firstSlots ? mSize : slots);
        Clear();
    }

    ~KQNumericHash() {
        if (mKeys) plat::PageFree(mKeys, ArrayBytes());
    }

    KQNumericHash(const KQNumericHash&) = delete;
    KQNumericHash& operator=(const KQNumericHash&) = delete;

    // Empties the table; it keeps the slots it has grown to.
    void Clear() {
        for (std::uint32_t i = 0; i < mSlots; ++i) {
            mKeys[i] = mEmptyKey;
            mValues[i] = mDefaultValue;
        }
        if (mSlots > 0) std::memset(Probes(), 0, sizeof(std::uint32_t) * mSlots);
        mNumUsed = 0;
        mNumFreed = 0;
    }

    // Stores the pair in the first free slot from the key's home slot onwards (wrapping
    // round); answers that slot, or kInvalidArrayIndex when every slot is taken.
    // The same key may be stored more than once; each Remove takes out one. The empty
    // key itself cannot be stored.
    std::uint32_t Insert(Key key, const T& value) {
        if (key == mEmptyKey || mNumUsed >= mLimit) [[unlikely]] {
            if (key == mEmptyKey || !Grow()) return kInvalidArrayIndex;
        }
        return InsertInRoom(key, value);
    }

    // The value of the first slot holding key, or the default value.
    T Find(Key key) const {
        if (mSize == 0 || key == mEmptyKey) return mDefaultValue;
        const std::uint32_t i = Search(key);
        return i == kInvalidArrayIndex ? mDefaultValue : mValues[i];
    }

    // Frees the first slot holding key and answers what it held (the default value
    // when the key is absent).
    T Remove(Key key) {
        T value = mDefaultValue;
        Remove(key, value);
        return value;
    }

    // Remove that tells whether the key was there; value receives what the slot held.
    bool Remove(Key key, T& value) {
        if (!Take(key, value)) return false;
        if (mNumFreed >= kMinFreedForRebuild && mNumFreed > mSlots / 4) Rebuild(mSlots);
        return true;
    }

    // The slots the table may grow to: how many pairs it holds at most.
    std::uint32_t GetSize() const { return mSize; }
    std::uint32_t GetNumUsed() const { return mNumUsed; }

    const T& GetValueAt(std::uint32_t index) const {
        KQASSERT(index < mSize);
        return index < mSlots ? mValues[index] : mDefaultValue;
    }

private:
    // Each slot's probe word: the freed mark of the slot itself, and the reach of its
    // home: one more than the farthest any key whose home it is was stored from it (0
    // when none). A search looks no farther than its home's reach, and stops at a slot
    // that was never used since the last rebuild, so a missing key costs a short run
    // even in a crowded or full table.
    static constexpr std::uint32_t kFreedBit = 0x80000000u;
    static constexpr std::uint32_t kReachMask = 0x7FFFFFFFu;
    // Freed marks are cleared by re-entering every key once they are this many and a
    // quarter of the slots; small tables keep theirs.
    static constexpr std::uint32_t kMinFreedForRebuild = 64;

    // The keys, the values and the probe words, one after the other in one block of
    // pages, each array long enough for all the table's slots.
    std::size_t ArrayBytes() const { return std::size_t{mSize} * kBytesPerSlot; }
    static_assert(alignof(T) <= alignof(Key) && alignof(std::uint32_t) <= alignof(T),
                  "each array follows the one before it in the block");
    std::uint32_t* Probes() const { return reinterpret_cast<std::uint32_t*>(mValues + mSize); }

    // Uses the first `slots` slots (a power of two below the size, or the size itself);
    // a table below its size grows at its next insertion once half of them are taken.
    void SetSlots(std::uint32_t slots) {
        mSlots = slots;
        mHomeMask = slots > 1 && (slots & (slots - 1)) == 0 ? slots - 1 : 0;
        mLimit = slots < mSize ? slots / 2 : mSize;
    }

    // An insertion that has reached the limit: doubles the slots when the table may
    // grow, and tells whether there is room for one more pair. Kept out of line, with
    // Rebuild, so that the insertion every new makes stays small where it is inlined.
    __attribute__((noinline, cold)) bool Grow() {
        if (mSlots < mSize) Rebuild(mSlots < mSize / 2 ? mSlots * 2 : mSize);
        return mNumUsed < mSlots;
    }

    // Insert when there is room and the key is not the empty key: it answers the slot.
    std::uint32_t InsertInRoom(Key key, const T& value) {
        std::uint32_t* probes = Probes();
        const std::uint32_t home = Home(key);
        std::uint32_t i = home;
        std::uint32_t distance = 0;
        while (mKeys[i] != mEmptyKey) {
            i = i + 1 == mSlots ? 0 : i + 1;
            ++distance;
        }
        if (probes[i] & kFreedBit) {
            probes[i] &= ~kFreedBit;
            --mNumFreed;
        }
        mKeys[i] = key;
        mValues[i] = value;
        if ((probes[home] & kReachMask) <= distance) probes[home] = (probes[home] & kFreedBit) | (distance + 1);
        ++mNumUsed;
        return i;
    }

    // Remove's first step: the slot is freed and marked.
    bool Take(Key key, T& value) {
        if (mSize == 0 || key == mEmptyKey) return false;
        const std::uint32_t i = Search(key);
        if (i == kInvalidArrayIndex) return false;
        value = mValues[i];
        mKeys[i] = mEmptyKey;
        mValues[i] = mDefaultValue;
        // The slot stays marked, so that searches go on past it to the keys beyond.
        Probes()[i] |= kFreedBit;
        ++mNumFreed;
        --mNumUsed;
        return true;
    }

    // A power-of-two number of slots takes the remainder as a mask: the same slot without
    // a 64-bit division on every call.
    std::uint32_t Home(Key key) const {
        return static_cast<std::uint32_t>(mHomeMask != 0 ? key & mHomeMask : key % mSlots);
    }

    std::uint32_t Search(Key wanted) const {
        const std::uint32_t* probes = Probes();
        const std::uint32_t home = Home(wanted);
        const std::uint32_t reach = probes[home] & kReachMask;
        std::uint32_t i = home;
        for (std::uint32_t distance = 0; distance < reach; ++distance) {
            if (mKeys[i] == wanted) return i;
            if (mKeys[i] == mEmptyKey && !(probes[i] & kFreedBit)) break;
            i = i + 1 == mSlots ? 0 : i + 1;
        }
        return kInvalidArrayIndex;
    }

    // Re-enters every stored pair into `slots` cleared slots (as many as now, or more to
    // grow), dropping the freed marks and the reaches they left. Needs room for the pairs
    // from the process heap; without it the table stays as it is.
    __attribute__((noinline)) void Rebuild(std::uint32_t slots) {
        struct Pair {
            Key key;
            T value;
        };
        const std::uint32_t count = mNumUsed;
        Pair* pairs = count > 0 ? static_cast<Pair*>(plat::HeapAlloc(sizeof(Pair) * count)) : nullptr;
        if (count > 0 && !pairs) return;
        // In probe order from a slot that starts a run, so that duplicates keep their order.
        const std::uint32_t oldSlots = mSlots;
        std::uint32_t start = 0;
        while (start < oldSlots && mKeys[start] != mEmptyKey) ++start;
        if (start == oldSlots) start = 0;
        std::uint32_t n = 0;
        for (std::uint32_t k = 0, i = start; k < oldSlots; ++k, i = i + 1 == oldSlots ? 0 : i + 1) {
            if (mKeys[i] != mEmptyKey) pairs[n++] = Pair{mKeys[i], mValues[i]};
        }
        SetSlots(slots < mSize ? slots : mSize);
        Clear();
        for (std::uint32_t k = 0; k < n; ++k) Insert(pairs[k].key, pairs[k].value);
        plat::HeapFree(pairs);
    }

    // The two counts are kept apart: side by side, the compiler may update them as one
    // 64-bit word in one operation and as two 32-bit words in the other, and a wide read
    // of two narrow writes just made waits for them to reach the cache.
    std::uint32_t mSize;
    std::uint32_t mNumUsed = 0;
    Key* mKeys = nullptr;
    T* mValues = nullptr;
    Key mEmptyKey;
    T mDefaultValue;
    std::uint32_t mHomeMask = 0;  // mSlots - 1 when mSlots is a power of two above 1, else 0
    std::uint32_t mNumFreed = 0;
    std::uint32_t mSlots = 0;     // the slots in use, the first of the arrays
    std::uint32_t mLimit = 0;     // pairs from which an insertion first grows the table or refuses
};
