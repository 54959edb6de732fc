// KQList: a doubly linked list around a sentinel node (one heap node per element), its
// iterator, and the binary form of a list of 32-bit integers. Not copyable. A few nodes
// taken off the list are kept for the elements added next, so a list emptied and filled
// again (that of a record read anew) does not go back to the heap for them.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "core/debug/KQAssert.h"
#include "core/streams/KQStreamIO.h"

template <typename T>
struct KQListNode {
    T mValue;
    KQListNode* mNext;
    KQListNode* mPrevious;
};

template <typename T>
class KQList;

// A position in a list; the list's sentinel is the end position.
template <typename T>
class KQListIter {
public:
    KQListIter() = default;
    KQListIter(KQListNode<T>* node, KQListNode<T>* head) : mNode(node), mHead(head) {}

    // Moves to the next element; stays at the end once there.
    KQListIter& operator++() {
        if (!KQVERIFY(mNode)) return *this;
        if (mNode != mHead) mNode = mNode->mNext;
        return *this;
    }

    bool AtEnd() const { return mNode == mHead; }

    // The element; at the end (or on an empty iterator) a scratch value after the assertion.
    T& operator*() const {
        if (!KQVERIFY(mNode && mNode != mHead)) {
            static T scratch{};
            return scratch;
        }
        return mNode->mValue;
    }

    bool operator==(const KQListIter& other) const { return mNode == other.mNode && mHead == other.mHead; }
    bool operator!=(const KQListIter& other) const { return !(*this == other); }

    KQListNode<T>* GetNode() const { return mNode; }

private:
    friend class KQList<T>;
    KQListNode<T>* mNode = nullptr;
    KQListNode<T>* mHead = nullptr;
};

template <typename T>
class KQList {
public:
    KQList() : mHead(new KQListNode<T>{T{}, nullptr, nullptr}) {
        mHead->mNext = mHead;
        mHead->mPrevious = mHead;
    }
    ~KQList() {
        RemoveAll();
        while (mSpare) {
            KQListNode<T>* next = mSpare->mNext;
            delete mSpare;
            mSpare = next;
        }
        delete mHead;
    }
    KQList(const KQList&) = delete;
    KQList& operator=(const KQList&) = delete;

    bool IsEmpty() const { return mCount == 0; }
    std::int32_t GetCount() const { return mCount; }

    KQListIter<T> AddTail(const T& value) {
        KQASSERT(mHead);
        return InsertBetween(value, mHead->mPrevious, mHead);
    }
    KQListIter<T> Add(const T& value) { return AddTail(value); }

    // Links a new node between two adjacent nodes; without both, nothing is linked
    // and the result is the end position.
    KQListIter<T> InsertBetween(const T& value, KQListNode<T>* previous, KQListNode<T>* next) {
        bool havePrevious = KQVERIFY(previous);
        bool haveNext = KQVERIFY(next);
        if (!havePrevious || !haveNext) return KQListIter<T>(mHead, mHead);
        KQListNode<T>* node = mSpare;
        if (node) {
            mSpare = node->mNext;
            --mSpareCount;
            node->mValue = value;
            node->mNext = next;
            node->mPrevious = previous;
        } else {
            node = new KQListNode<T>{value, next, previous};
        }
        previous->mNext = node;
        next->mPrevious = node;
        ++mCount;
        return KQListIter<T>(node, mHead);
    }

    bool RemoveHead() {
        KQASSERT(mHead);
        return RemoveNode(mHead->mNext);
    }

    // Unlinks and deletes a node (or keeps it, its value reset, for a later element);
    // false for the sentinel or a node that is not linked.
    bool RemoveNode(KQListNode<T>* node) {
        if (node == mHead) return false;
        if (!KQVERIFY(node)) return false;
        bool haveNext = KQVERIFY(node->mNext);
        bool havePrevious = KQVERIFY(node->mPrevious);
        if (!haveNext || !havePrevious) return false;
        node->mPrevious->mNext = node->mNext;
        node->mNext->mPrevious = node->mPrevious;
        --mCount;
        if (mSpareCount < kSpareNodes) {
            // What the element held goes now, as it would with the node.
            node->mValue = T{};
            node->mPrevious = nullptr;
            node->mNext = mSpare;
            mSpare = node;
            ++mSpareCount;
        } else {
            delete node;
        }
        return true;
    }

    // Removes the element at the iterator, which is left at the end.
    bool Remove(KQListIter<T>& iterator) {
        if (iterator.AtEnd()) return false;
        bool removed = RemoveNode(iterator.mNode);
        iterator.mNode = mHead;
        iterator.mHead = mHead;
        return removed;
    }

    void RemoveAll() {
        while (RemoveHead()) {
        }
    }

    // The first node (the sentinel when the list is empty).
    KQListNode<T>* First() const {
        KQASSERT(mHead);
        return mHead->mNext;
    }

    KQListIter<T> Begin() const {
        KQASSERT(mHead);
        return KQListIter<T>(mHead->mNext, mHead);
    }

    KQListIter<T> Find(const T& value) const {
        KQListNode<T>* node = mHead->mNext;
        while (node != mHead && !(node->mValue == value)) node = node->mNext;
        return KQListIter<T>(node, mHead);
    }

private:
    // The most nodes kept once off the list: enough for the short lists read again and
    // again, and no more memory than that held by a list that once was long.
    static constexpr std::int32_t kSpareNodes = 16;

    std::int32_t mCount = 0;
    KQListNode<T>* mHead;
    KQListNode<T>* mSpare = nullptr;  // the nodes kept, linked by mNext
    std::int32_t mSpareCount = 0;
};

// Binary form of a list of 32-bit integers: a 32-bit count, then the values.
// Reading empties the list and stops at the first failed read.
inline std::istream& ReadBinary(std::istream& in, KQList<std::int32_t>& list) {
    list.RemoveAll();
    std::int32_t size = 0;
    KQReadLong(in, &size);
    if (!in) return in;
    KQASSERT(size >= 0);
    for (std::int32_t i = 0; i < size; ++i) {
        std::int32_t value = 0;
        KQReadLong(in, &value);
        if (!in) break;
        list.AddTail(value);
    }
    return in;
}

inline std::ostream& WriteBinary(std::ostream& out, const KQList<std::int32_t>& list) {
    std::int32_t size = list.GetCount();
    KQWriteLong(out, &size);
    for (KQListIter<std::int32_t> it = list.Begin(); !it.AtEnd(); ++it) KQWriteLong(out, &*it);
    return out;
}
