// KQArray16: a compact array with 16-bit counts that grows to exactly the size asked
// for. Bad indexes assert and touch a scratch element; it cannot be copied, only moved or
// swapped, so arrays of arrays work (elements move when the storage grows).
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "core/debug/KQAssert.h"

template <typename T>
class KQArray16 {
public:
    explicit KQArray16(std::uint16_t initialAllocatedSize = 0, std::uint16_t initialSize = 0) {
        // A size above the storage would leave elements without memory behind them,
        // so the storage is made large enough for the size.
        if (!KQVERIFY(initialSize <= initialAllocatedSize)) initialAllocatedSize = initialSize;
        if (initialAllocatedSize != 0) {
            mArray = new (std::nothrow) T[initialAllocatedSize];
            if (!KQVERIFY(mArray != NULL)) return;
            mAllocatedSize = initialAllocatedSize;
            mSize = initialSize;
        }
    }
    ~KQArray16() { delete[] mArray; }
    KQArray16(const KQArray16&) = delete;
    KQArray16& operator=(const KQArray16&) = delete;
    KQArray16(KQArray16&& other) noexcept { Swap(other); }
    KQArray16& operator=(KQArray16&& other) noexcept {
        if (this != &other) {
            KQArray16 emptied;
            Swap(emptied);
            Swap(other);
        }
        return *this;
    }

    // Exchanges storage, capacity and count.
    void Swap(KQArray16& other) noexcept {
        std::swap(mArray, other.mArray);
        std::swap(mAllocatedSize, other.mAllocatedSize);
        std::swap(mSize, other.mSize);
    }

    T* begin() { return mArray; }
    T* end() { return mArray + mSize; }
    const T* begin() const { return mArray; }
    const T* end() const { return mArray + mSize; }

    std::uint16_t Size() const { return mSize; }
    std::uint16_t Capacity() const { return mAllocatedSize; }

    T& operator[](std::uint16_t i) {
        if (i < mSize) return mArray[i];
        KQASSERT(i < mSize);
        static T scratch{};
        return scratch;
    }
    const T& operator[](std::uint16_t i) const {
        if (i < mSize) return mArray[i];
        KQASSERT(i < mSize);
        static const T empty{};
        return empty;
    }

    // Exact storage of n elements; 0 frees everything. False (unchanged) when the
    // storage could not be made.
    bool SetCapacity(std::uint16_t n) {
        if (n == 0) {
            delete[] mArray;
            mArray = nullptr;
            mAllocatedSize = 0;
            mSize = 0;
            return true;
        }
        if (n == mAllocatedSize) return true;
        T* newArray = new (std::nothrow) T[n];
        if (!KQVERIFY(newArray != NULL)) return false;
        std::uint16_t keep = mSize < n ? mSize : n;
        for (std::uint16_t i = 0; i < keep; ++i) newArray[i] = std::move(mArray[i]);
        delete[] mArray;
        mArray = newArray;
        mAllocatedSize = n;
        mSize = keep;
        return true;
    }

    // Grows the storage to exactly n when it is smaller, then sets the size.
    bool SetSize(std::uint16_t n) {
        if (mAllocatedSize < n) {
            T* newArray = new (std::nothrow) T[n];
            if (!KQVERIFY(newArray != NULL)) return false;
            for (std::uint16_t i = 0; i < mSize; ++i) newArray[i] = std::move(mArray[i]);
            delete[] mArray;
            mArray = newArray;
            mAllocatedSize = n;
        }
        mSize = n;
        return true;
    }

private:
    T* mArray = nullptr;
    std::uint16_t mAllocatedSize = 0;
    std::uint16_t mSize = 0;
};
