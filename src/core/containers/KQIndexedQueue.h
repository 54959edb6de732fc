// KQIndexedQueue: a first-in, first-out circular queue that can also find and drop elements
// by key. The element type supplies KQQueueMatches and KQQueueReset (defaults below).
#pragma once

#include <cstdint>
#include <new>

#include "core/debug/KQAssert.h"

// The element hooks: the match test of Find and Remove (== unless overloaded for the
// element type) and the reset that every removal runs (assigns T() unless overloaded).
// Overloads are found next to the element type when the queue is instantiated.
template <typename T, typename Key>
bool KQQueueMatches(const T& element, const Key& key) {
    return element == key;
}

template <typename T>
void KQQueueReset(T& element) {
    element = T();
}

template <typename T>
class KQIndexedQueue {
public:
    // A queue of no slots could never hold anything; it starts with one.
    explicit KQIndexedQueue(std::uint32_t allocatedSize) {
        if (allocatedSize == 0) allocatedSize = 1;
        mArray = new (std::nothrow) T[allocatedSize];
        mValidArray = new (std::nothrow) std::uint8_t[allocatedSize]();
        bool haveArray = KQVERIFY(mArray);
        bool haveValid = KQVERIFY(mValidArray);
        if (haveArray && haveValid) mAllocatedSize = allocatedSize;
    }

    // Packs the other's valid elements, head first, into slots 0 onwards.
    KQIndexedQueue(const KQIndexedQueue& queue) {
        mArray = new (std::nothrow) T[queue.mAllocatedSize];
        mValidArray = new (std::nothrow) std::uint8_t[queue.mAllocatedSize]();
        bool haveArray = KQVERIFY(mArray);
        bool haveValid = KQVERIFY(mValidArray);
        if (!haveArray || !haveValid) return;
        mAllocatedSize = queue.mAllocatedSize;
        for (std::uint32_t i = queue.mQueueHead; i != queue.mQueueTail; i = queue.Next(i)) {
            if (!queue.mValidArray[i]) continue;
            mArray[mQueueTail] = queue.mArray[i];
            mValidArray[mQueueTail] = 1;
            ++mQueueTail;
        }
        mUsedSize = mQueueTail;
        KQASSERT(mUsedSize == queue.mUsedSize);
    }
    KQIndexedQueue& operator=(const KQIndexedQueue&) = delete;

    ~KQIndexedQueue() {
        delete[] mArray;
        delete[] mValidArray;
    }

    bool IsEmpty() const {
        KQASSERT(((mQueueHead == mQueueTail) && (mUsedSize == 0)) || (mUsedSize > 0));
        return mQueueHead == mQueueTail;
    }

    std::uint32_t GetUsedSize() const { return mUsedSize; }
    std::uint32_t GetAllocatedSize() const { return mAllocatedSize; }
    std::uint32_t GetHeadSlot() const { return mQueueHead; }
    std::uint32_t GetTailSlot() const { return mQueueTail; }

    // Appends at the tail. The storage doubles before the queue would become full;
    // false (nothing added) when it cannot.
    bool AddTail(const T& value) {
        bool haveArray = KQVERIFY(mArray);
        bool tailInside = KQVERIFY(mQueueTail < mAllocatedSize);
        if (!haveArray || !tailInside || !mValidArray) return false;
        if (Next(mQueueTail) == mQueueHead && !Grow()) return false;
        mArray[mQueueTail] = value;
        mValidArray[mQueueTail] = 1;
        mQueueTail = Next(mQueueTail);
        ++mUsedSize;
        return true;
    }

    // The head element; on an empty queue, after the assertions, a scratch value.
    T& GetHead() {
        if (!HeadIsValid()) {
            static T scratch{};
            return scratch;
        }
        return mArray[mQueueHead];
    }

    // Copies the head element when there is one (and value is given).
    bool PeekHead(T* value) const {
        bool haveArray = KQVERIFY(mArray);
        bool haveValid = KQVERIFY(mValidArray);
        if (!haveArray || !haveValid) return false;
        KQASSERT((mQueueHead == mQueueTail) || mValidArray[mQueueHead]);
        if (mQueueHead == mQueueTail || !mValidArray[mQueueHead]) return false;
        if (value) *value = mArray[mQueueHead];
        return true;
    }

    // Resets and drops the head element; an empty queue is left as it is.
    void RemoveHead() {
        if (!HeadIsValid()) return;
        KQQueueReset(mArray[mQueueHead]);
        mValidArray[mQueueHead] = 0;
        if (KQVERIFY(mUsedSize > 0)) --mUsedSize;
        SkipInvalidHead();
    }

    // The first valid element, head to tail, that matches the key.
    template <typename Key>
    bool Find(const Key& key, T* value) {
        std::uint32_t slot = 0;
        if (!FindSlot(key, slot)) return false;
        if (value) *value = mArray[slot];
        return true;
    }

    // Resets and drops the first valid element that matches the key.
    template <typename Key>
    bool Remove(const Key& key) {
        std::uint32_t slot = 0;
        if (!FindSlot(key, slot)) return false;
        KQQueueReset(mArray[slot]);
        mValidArray[slot] = 0;
        if (KQVERIFY(mUsedSize > 0)) --mUsedSize;
        if (slot == mQueueHead) SkipInvalidHead();
        return true;
    }

    void Clear() {
        if (mArray && mValidArray) {
            for (std::uint32_t i = mQueueHead; i != mQueueTail; i = Next(i)) {
                if (!mValidArray[i]) continue;
                KQQueueReset(mArray[i]);
                mValidArray[i] = 0;
            }
        }
        mQueueHead = 0;
        mQueueTail = 0;
        mUsedSize = 0;
    }

    // Doubles the storage; the slots from the head to the tail move, with their
    // validity, to slots 0 onwards, and every other slot is invalid.
    bool Grow() {
        if (!KQVERIFY(mArray) || !mValidArray) return false;
        std::uint32_t newSize = mAllocatedSize * 2;
        T* newArray = newSize > mAllocatedSize ? new (std::nothrow) T[newSize] : nullptr;
        std::uint8_t* newValidArray = newSize > mAllocatedSize ? new (std::nothrow) std::uint8_t[newSize]() : nullptr;
        bool haveArray = KQVERIFY(newArray);
        bool haveValid = KQVERIFY(newValidArray);
        if (!haveArray || !haveValid) {
            delete[] newArray;
            delete[] newValidArray;
            return false;
        }
        std::uint32_t count = 0;
        for (std::uint32_t i = mQueueHead; i != mQueueTail; i = Next(i), ++count) {
            newArray[count] = mArray[i];
            newValidArray[count] = mValidArray[i];
        }
        delete[] mArray;
        delete[] mValidArray;
        mArray = newArray;
        mValidArray = newValidArray;
        mAllocatedSize = newSize;
        mQueueHead = 0;
        mQueueTail = count;
        return true;
    }

private:
    std::uint32_t Next(std::uint32_t slot) const { return slot + 1 >= mAllocatedSize ? 0 : slot + 1; }

    // The checks of GetHead and RemoveHead: true when the head slot holds an element.
    bool HeadIsValid() const {
        bool notEmpty = KQVERIFY(mQueueHead != mQueueTail);
        bool haveArray = KQVERIFY(mArray);
        bool haveValid = KQVERIFY(mValidArray);
        if (!notEmpty || !haveArray || !haveValid) return false;
        return KQVERIFY(mValidArray[mQueueHead]);
    }

    void SkipInvalidHead() {
        while (mQueueHead != mQueueTail && !mValidArray[mQueueHead]) mQueueHead = Next(mQueueHead);
    }

    template <typename Key>
    bool FindSlot(const Key& key, std::uint32_t& slot) const {
        if (IsEmpty() || !HeadIsValid()) return false;
        for (std::uint32_t i = mQueueHead; i != mQueueTail; i = Next(i)) {
            if (mValidArray[i] && KQQueueMatches(mArray[i], key)) {
                slot = i;
                return true;
            }
        }
        return false;
    }

    T* mArray = nullptr;
    std::uint8_t* mValidArray = nullptr;
    std::uint32_t mAllocatedSize = 0;
    std::uint32_t mQueueHead = 0;
    std::uint32_t mQueueTail = 0;
    std::uint32_t mUsedSize = 0;
};
