// PooledList: an intrusive doubly linked list whose entries come from a named object pool,
// oldest at the head, newest at the tail; the animation's play-info and limb-anchor lists.
#pragma once

#include <cstdint>

#include "core/containers/KQMemoryPool.h"
#include "core/debug/KQAssert.h"

// T links through its members Next and Prev; Pool gives the pool every list of T shares.
template <typename T, T* T::*Next, T* T::*Prev, KQMemoryPool<T>& (*Pool)()>
class PooledList {
public:
    PooledList() = default;
    ~PooledList() { Clear(); }
    PooledList(const PooledList&) = delete;
    PooledList& operator=(const PooledList&) = delete;

    bool IsEmpty() const { return mHead == nullptr; }
    T* First() const { return mHead; }
    T* Last() const { return mTail; }
    std::uint32_t Count() const {
        std::uint32_t count = 0;
        for (const T* entry = mHead; entry; entry = entry->*Next) ++count;
        return count;
    }

    // An entry from the pool with clear links, linked after the tail; null when the pool
    // has none to give. The caller resets its contents.
    T* Append() {
        T* entry = Pool().Allocate();
        if (!entry) return nullptr;
        entry->*Next = nullptr;
        entry->*Prev = mTail;
        if (mTail) mTail->*Next = entry;
        else mHead = entry;
        mTail = entry;
        CheckEnds();
        return entry;
    }

    // Unlink an end entry and give it back to the pool; nothing on an empty list.
    void RemoveHead() {
        if (!mHead) {
            KQASSERT(mTail == NULL);
            return;
        }
        T* entry = mHead;
        mHead = entry->*Next;
        if (mHead) mHead->*Prev = nullptr;
        else mTail = nullptr;
        Release(entry);
    }
    void RemoveTail() {
        if (!mTail) {
            KQASSERT(mHead == NULL);
            return;
        }
        T* entry = mTail;
        mTail = entry->*Prev;
        if (mTail) mTail->*Next = nullptr;
        else mHead = nullptr;
        Release(entry);
    }
    void Clear() {
        while (mHead) RemoveHead();
    }

private:
    void Release(T* entry) {
        entry->*Next = entry->*Prev = nullptr;
        Pool().Free(entry);
        CheckEnds();
    }
    // Both ends set or neither; the head has no previous entry, the tail no next.
    void CheckEnds() const {
        KQASSERT((mHead == NULL) == (mTail == NULL));
        if (mHead) KQASSERT(mHead->*Prev == NULL);
        if (mTail) KQASSERT(mTail->*Next == NULL);
    }

    T* mHead = nullptr;
    T* mTail = nullptr;
};
