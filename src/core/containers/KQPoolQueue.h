// KQPoolQueue: a first-in, first-out circular queue that doubles its storage instead
// of ever becoming full, so head == tail always means empty. Not thread-safe.
#pragma once

#include <cstdint>
#include <new>

#include "core/debug/KQAssert.h"

template <typename T>
class KQPoolQueue {
public:
    // A queue of no slots could never hold anything; it starts with one.
    explicit KQPoolQueue(std::uint32_t allocatedSize) {
        if (allocatedSize == 0) allocatedSize = 1;
        mArray = new (std::nothrow) T[allocatedSize];
        if (KQVERIFY(mArray)) mAllocatedSize = allocatedSize;
    }

    // Copies the other's elements, head first, into slots 0 onwards.
    KQPoolQueue(const KQPoolQueue& queue) {
        mArray = new (std::nothrow) T[queue.mAllocatedSize];
        if (!KQVERIFY(mArray)) return;
        mAllocatedSize = queue.mAllocatedSize;
        for (std::uint32_t i = queue.mQueueHead; i != queue.mQueueTail; i = queue.Next(i)) mArray[mQueueTail++] = queue.mArray[i];
    }
    KQPoolQueue& operator=(const KQPoolQueue&) = delete;

    ~KQPoolQueue() { delete[] mArray; }

    bool IsEmpty() const { return mQueueHead == mQueueTail; }
    std::uint32_t GetCount() const { return mAllocatedSize == 0 ? 0 : (mQueueTail + mAllocatedSize - mQueueHead) % mAllocatedSize; }
    std::uint32_t GetAllocatedSize() const { return mAllocatedSize; }
    std::uint32_t GetHeadSlot() const { return mQueueHead; }
    std::uint32_t GetTailSlot() const { return mQueueTail; }

    // Appends at the tail. The storage doubles before the queue would become full;
    // false (nothing added) when it cannot.
    bool AddTail(const T& value) {
        bool haveArray = KQVERIFY(mArray);
        bool tailInside = KQVERIFY(mQueueTail < mAllocatedSize);
        if (!haveArray || !tailInside) return false;
        if (Next(mQueueTail) == mQueueHead && !Grow()) return false;
        mArray[mQueueTail] = value;
        mQueueTail = Next(mQueueTail);
        return true;
    }

    // The head element; on an empty queue, after the assertion, whatever its head slot holds.
    T& GetHead() {
        KQASSERT(mQueueHead != mQueueTail);
        bool headInside = KQVERIFY(mQueueHead < mAllocatedSize);
        bool haveArray = KQVERIFY(mArray);
        if (!headInside || !haveArray) {
            static T scratch{};
            return scratch;
        }
        return mArray[mQueueHead];
    }

    // Drops the head element; an empty queue is left as it is.
    void RemoveHead() {
        bool notEmpty = KQVERIFY(mQueueHead != mQueueTail);
        bool haveArray = KQVERIFY(mArray);
        if (!notEmpty || !haveArray) return;
        mQueueHead = Next(mQueueHead);
    }

    T Pop() {
        T value = GetHead();
        RemoveHead();
        return value;
    }

    // Drops the tail element; an empty queue is left as it is.
    void RemoveTail() {
        if (!KQVERIFY(mQueueHead != mQueueTail)) return;
        mQueueTail = mQueueTail == 0 ? mAllocatedSize - 1 : mQueueTail - 1;
    }

    // Doubles the storage; the elements move to slots 0 onwards, head first.
    bool Grow() {
        if (!KQVERIFY(mArray)) return false;
        std::uint32_t newSize = mAllocatedSize * 2;
        T* newArray = newSize > mAllocatedSize ? new (std::nothrow) T[newSize] : nullptr;
        if (!KQVERIFY(newArray)) return false;
        std::uint32_t count = 0;
        for (std::uint32_t i = mQueueHead; i != mQueueTail; i = Next(i)) newArray[count++] = mArray[i];
        delete[] mArray;
        mArray = newArray;
        mAllocatedSize = newSize;
        mQueueHead = 0;
        mQueueTail = count;
        return true;
    }

private:
    std::uint32_t Next(std::uint32_t slot) const { return slot + 1 >= mAllocatedSize ? 0 : slot + 1; }

    T* mArray = nullptr;
    std::uint32_t mAllocatedSize = 0;
    std::uint32_t mQueueHead = 0;
    std::uint32_t mQueueTail = 0;
};
