// KQNumericHash: fixed-size open-addressing table from 64-bit keys to plain values, made
// from the process heap (never operator new). Full tables refuse; the caller reports it.
#pragma once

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
    // Heap bytes per slot: the key, the value and the slot's probe word.
    static constexpr std::uint32_t kBytesPerSlot = sizeof(Key) + sizeof(T) + sizeof(std::uint32_t);

    // Makes the arrays (size slots each) from the process heap and clears them. A size
    // of 0, or arrays the heap cannot give, leave a table with no slots that refuses
    // every insertion.
    KQNumericHash(Key emptyKey, const T& defaultValue, std::uint32_t size)
        : mSize(size), mEmptyKey(emptyKey), mDefaultValue(defaultValue),
          mHomeMask(size > 1 && (size & (size - 1)) == 0 ? size - 1 : 0) {
        KQASSERT(mSize > 0);
        if (mSize > 0) {
            mKeys = static_cast<Key*>(plat::HeapAlloc(sizeof(Key) * mSize));
            mValues = static_cast<T*>(plat::HeapAlloc(sizeof(T) * mSize));
            mProbes = static_cast<std::uint32_t*>(plat::HeapAlloc(sizeof(std::uint32_t) * mSize));
        }
        if (!mKeys || !mValues || !mProbes) {
            FreeArrays();
            mSize = 0;
            mHomeMask = 0;
        }
        Clear();
    }

    ~KQNumericHash() { FreeArrays(); }

    KQNumericHash(const KQNumericHash&) = delete;
    KQNumericHash& operator=(const KQNumericHash&) = delete;

    void Clear() {
        for (std::uint32_t i = 0; i < mSize; ++i) {
            mKeys[i] = mEmptyKey;
            mValues[i] = mDefaultValue;
        }
        if (mSize > 0) std::memset(mProbes, 0, sizeof(std::uint32_t) * mSize);
        mNumUsed = 0;
        mNumFreed = 0;
    }

    // Stores the pair in the first free slot from the key's home slot onwards (wrapping
    // round); answers that slot, or kInvalidArrayIndex when every slot is taken.
    // The same key may be stored more than once; each Remove takes out one. The empty
    // key itself cannot be stored.
    std::uint32_t Insert(Key key, const T& value) {
        if (key == mEmptyKey || mNumUsed >= mSize) return kInvalidArrayIndex;
        const std::uint32_t home = Home(key);
        std::uint32_t i = home;
        std::uint32_t distance = 0;
        while (mKeys[i] != mEmptyKey) {
            i = i + 1 == mSize ? 0 : i + 1;
            ++distance;
        }
        if (mProbes[i] & kFreedBit) {
            mProbes[i] &= ~kFreedBit;
            --mNumFreed;
        }
        mKeys[i] = key;
        mValues[i] = value;
        if ((mProbes[home] & kReachMask) <= distance) mProbes[home] = (mProbes[home] & kFreedBit) | (distance + 1);
        ++mNumUsed;
        return i;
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
        if (mSize == 0 || key == mEmptyKey) return false;
        const std::uint32_t i = Search(key);
        if (i == kInvalidArrayIndex) return false;
        value = mValues[i];
        mKeys[i] = mEmptyKey;
        mValues[i] = mDefaultValue;
        // The slot stays marked, so that searches go on past it to the keys beyond.
        mProbes[i] |= kFreedBit;
        ++mNumFreed;
        --mNumUsed;
        if (mNumFreed >= kMinFreedForRebuild && mNumFreed > mSize / 4) Rebuild();
        return true;
    }

    std::uint32_t GetSize() const { return mSize; }
    std::uint32_t GetNumUsed() const { return mNumUsed; }

    const T& GetValueAt(std::uint32_t index) const {
        KQASSERT(index < mSize);
        return index < mSize ? mValues[index] : mDefaultValue;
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

    // A power-of-two size takes the remainder as a mask: the same slot without a 64-bit
    // division on every call.
    std::uint32_t Home(Key key) const {
        return static_cast<std::uint32_t>(mHomeMask != 0 ? key & mHomeMask : key % mSize);
    }

    std::uint32_t Search(Key wanted) const {
        const std::uint32_t home = Home(wanted);
        const std::uint32_t reach = mProbes[home] & kReachMask;
        std::uint32_t i = home;
        for (std::uint32_t distance = 0; distance < reach; ++distance) {
            if (mKeys[i] == wanted) return i;
            if (mKeys[i] == mEmptyKey && !(mProbes[i] & kFreedBit)) break;
            i = i + 1 == mSize ? 0 : i + 1;
        }
        return kInvalidArrayIndex;
    }

    // Re-enters every stored pair into cleared slots, dropping the freed marks and the
    // reaches they left. Needs room for the pairs from the process heap; without it the
    // table stays as it is.
    void Rebuild() {
        struct Pair {
            Key key;
            T value;
        };
        const std::uint32_t count = mNumUsed;
        Pair* pairs = count > 0 ? static_cast<Pair*>(plat::HeapAlloc(sizeof(Pair) * count)) : nullptr;
        if (count > 0 && !pairs) return;
        // In probe order from a slot that starts a run, so that duplicates keep their order.
        std::uint32_t start = 0;
        while (start < mSize && mKeys[start] != mEmptyKey) ++start;
        if (start == mSize) start = 0;
        std::uint32_t n = 0;
        for (std::uint32_t k = 0, i = start; k < mSize; ++k, i = i + 1 == mSize ? 0 : i + 1) {
            if (mKeys[i] != mEmptyKey) pairs[n++] = Pair{mKeys[i], mValues[i]};
        }
        Clear();
        for (std::uint32_t k = 0; k < n; ++k) Insert(pairs[k].key, pairs[k].value);
        plat::HeapFree(pairs);
    }

    void FreeArrays() {
        plat::HeapFree(mKeys);
        plat::HeapFree(mValues);
        plat::HeapFree(mProbes);
        mKeys = nullptr;
        mValues = nullptr;
        mProbes = nullptr;
    }

    // The two counts are kept apart: side by side, the compiler may update them as one
    // 64-bit word in one operation and as two 32-bit words in the other, and a wide read
    // of two narrow writes just made waits for them to reach the cache.
    std::uint32_t mSize;
    std::uint32_t mNumUsed = 0;
    Key* mKeys = nullptr;
    T* mValues = nullptr;
    std::uint32_t* mProbes = nullptr;
    Key mEmptyKey;
    T mDefaultValue;
    std::uint32_t mHomeMask;  // mSize - 1 when mSize is a power of two above 1, else 0
    std::uint32_t mNumFreed = 0;
};
