// KQNumericHash: fixed-size open-addressing table from 64-bit keys to plain values, made
// from the process heap (never operator new). Full tables refuse; the caller reports it.
#pragma once

#include <cstdint>
#include <type_traits>

#include "core/debug/KQAssert.h"
#include "platform/kernel/KernelMemory.h"

template <typename T>
class KQNumericHash {
    static_assert(std::is_trivially_copyable_v<T>, "KQNumericHash copies its values as plain bytes");

public:
    using Key = std::uint64_t;
    static constexpr std::uint32_t kInvalidArrayIndex = 0xFFFFFFFFu;

    // Makes both arrays (size slots each) from the process heap and clears them. A
    // size of 0, or arrays the heap cannot give, leave a table with no slots that
    // refuses every insertion.
    KQNumericHash(Key emptyKey, const T& defaultValue, std::uint32_t size)
        : mSize(size), mEmptyKey(emptyKey), mDefaultValue(defaultValue) {
        KQASSERT(mSize > 0);
        if (mSize > 0) {
            mKeys = static_cast<Key*>(plat::HeapAlloc(sizeof(Key) * mSize));
            mValues = static_cast<T*>(plat::HeapAlloc(sizeof(T) * mSize));
        }
        if (!mKeys || !mValues) {
            plat::HeapFree(mKeys);
            plat::HeapFree(mValues);
            mKeys = nullptr;
            mValues = nullptr;
            mSize = 0;
        }
        Clear();
    }

    ~KQNumericHash() {
        plat::HeapFree(mKeys);
        plat::HeapFree(mValues);
    }

    KQNumericHash(const KQNumericHash&) = delete;
    KQNumericHash& operator=(const KQNumericHash&) = delete;

    void Clear() {
        for (std::uint32_t i = 0; i < mSize; ++i) {
            mKeys[i] = mEmptyKey;
            mValues[i] = mDefaultValue;
        }
        mNumUsed = 0;
    }

    // Stores the pair in the first free slot from the key's home slot onwards (wrapping
    // round); answers that slot, or kInvalidArrayIndex when every slot is taken.
    // The same key may be stored more than once; each Remove takes out one. The empty
    // key itself cannot be stored.
    std::uint32_t Insert(Key key, const T& value) {
        if (key == mEmptyKey || mNumUsed >= mSize) return kInvalidArrayIndex;
        const std::uint32_t i = Search(mEmptyKey, Home(key));
        if (i == kInvalidArrayIndex) return kInvalidArrayIndex;
        mKeys[i] = key;
        mValues[i] = value;
        ++mNumUsed;
        return i;
    }

    // The value of the first slot holding key, or the default value.
    T Find(Key key) const {
        if (mSize == 0 || key == mEmptyKey) return mDefaultValue;
        const std::uint32_t i = Search(key, Home(key));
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
        const std::uint32_t i = Search(key, Home(key));
        if (i == kInvalidArrayIndex) return false;
        value = mValues[i];
        mKeys[i] = mEmptyKey;
        mValues[i] = mDefaultValue;
        --mNumUsed;
        return true;
    }

    std::uint32_t GetSize() const { return mSize; }
    std::uint32_t GetNumUsed() const { return mNumUsed; }

    const T& GetValueAt(std::uint32_t index) const {
        KQASSERT(index < mSize);
        return index < mSize ? mValues[index] : mDefaultValue;
    }

private:
    std::uint32_t Home(Key key) const { return static_cast<std::uint32_t>(key % mSize); }

    // Looks for wanted from home to the last slot, then from slot 0 up to home. The
    // search never stops at a free slot, so freeing a slot needs no marker.
    std::uint32_t Search(Key wanted, std::uint32_t home) const {
        for (std::uint32_t i = home; i < mSize; ++i)
            if (mKeys[i] == wanted) return i;
        for (std::uint32_t i = 0; i < home; ++i)
            if (mKeys[i] == wanted) return i;
        return kInvalidArrayIndex;
    }

    std::uint32_t mSize;
    Key* mKeys = nullptr;
    T* mValues = nullptr;
    Key mEmptyKey;
    T mDefaultValue;
    std::uint32_t mNumUsed = 0;
};
