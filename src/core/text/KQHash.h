// KQHash: a fixed-size open-addressing table from KQString keys to values, for a known
// number of named entries. A full table refuses insertions; a miss answers the invalid value.
#pragma once

#include <cstdint>

#include "core/debug/KQAssert.h"
#include "core/text/KQString.h"

template <typename T>
class KQHash {
public:
    static constexpr std::int32_t kInvalidArrayIndex = -1;

    // Every slot starts free: its key is emptyKey and its value invalidValue. A size
    // of 0 or less is a usage error and gives a table with no slots.
    KQHash(const KQString& emptyKey, const T& invalidValue, std::int32_t size)
        : mSize(size > 0 ? size : 0), mKeys(nullptr), mValues(nullptr), mEmptyKey(emptyKey), mInvalidValue(invalidValue) {
        KQASSERT(mSize > 0);
        if (mSize > 0) {
            mKeys = new KQString[mSize];
            mValues = new T[mSize];
            for (std::int32_t i = 0; i < mSize; ++i) {
                mKeys[i] = mEmptyKey;
                mValues[i] = mInvalidValue;
            }
        }
    }

    ~KQHash() {
        delete[] mKeys;
        delete[] mValues;
    }

    KQHash(const KQHash&) = delete;
    KQHash& operator=(const KQHash&) = delete;

    // Stores the pair in the first free slot of the key's probe sequence, without
    // looking for an entry of the same key. Refuses (false) an empty key, the empty-slot
    // key itself (the slot would still read as free) and a full table.
    bool Insert(const KQString& key, const T& value) {
        if (!KQVERIFY(key.Length() != 0) || !KQVERIFY(key != mEmptyKey)) {
            return false;
        }
        const std::int32_t i = FindSlot(key, mEmptyKey);
        if (!KQVERIFY(i != kInvalidArrayIndex)) {
            return false;
        }
        mKeys[i] = key;
        mValues[i] = value;
        return true;
    }

    // Frees the first slot that holds the key and answers its old value; the invalid
    // value when the key is absent.
    T Remove(const KQString& key) {
        KQASSERT(key.Length() != 0);
        const std::int32_t i = FindSlot(key, key);
        if (i == kInvalidArrayIndex) {
            return mInvalidValue;
        }
        T old = mValues[i];
        mKeys[i] = mEmptyKey;
        mValues[i] = mInvalidValue;
        return old;
    }

    // The value of the first slot that holds the key, or the invalid value.
    T Lookup(const KQString& key) const {
        KQASSERT(key.Length() != 0);
        const std::int32_t i = FindSlot(key, key);
        return i == kInvalidArrayIndex ? mInvalidValue : mValues[i];
    }

    std::int32_t GetSize() const { return mSize; }

    // The key's first slot: (length x sum of its characters as signed 8-bit values)
    // modulo the size, in unsigned 32-bit arithmetic (KQString::Hash). Only for a table
    // with slots.
    std::int32_t StartSlot(const KQString& key) const {
        return static_cast<std::int32_t>(key.Hash(static_cast<std::uint32_t>(mSize)));
    }

private:
    // The first slot of key's probe sequence (its start slot to the last slot, then
    // slot 0 up to the start) whose key equals wanted; kInvalidArrayIndex when none does.
    // Freed slots never end a search early, so a miss visits every slot.
    std::int32_t FindSlot(const KQString& key, const KQString& wanted) const {
        if (mSize <= 0) {
            return kInvalidArrayIndex;
        }
        const std::int32_t start = StartSlot(key);
        for (std::int32_t i = start; i < mSize; ++i) {
            if (mKeys[i] == wanted) {
                return i;
            }
        }
        for (std::int32_t i = 0; i < start; ++i) {
            if (mKeys[i] == wanted) {
                return i;
            }
        }
        return kInvalidArrayIndex;
    }

    std::int32_t mSize;
    KQString* mKeys;
    T* mValues;
    KQString mEmptyKey;
    T mInvalidValue;
};
