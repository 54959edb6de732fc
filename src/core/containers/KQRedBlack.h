// KQRedBlack: the balanced binary search tree under KQMap and KQSet, with a head node
// above the root and one shared sentinel for every empty link. Keys are unique and
// compared with their type's < and ==; an iterator stays valid while its node is in the tree.
// The elements' nodes come from blocks of the tree's own (see AllocateNode).
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "core/debug/KQAssert.h"

// Orders two keys with their type's == and <: 0 when equal, else below or above 0. Key
// types whose comparison answers all three at once (KQString) overload it.
template <typename K>
int KQKeyCompare(const K& a, const K& b) {
    if (a == b) return 0;
    return a < b ? -1 : 1;
}

template <typename K, typename T>
struct KQPair {
    K mKey;
    T mValue;

    KQPair() : mKey(), mValue() {}
    KQPair(const K& key, const T& value) : mKey(key), mValue(value) {}
};

// Destroys and default-constructs an object in place, so that whatever a caller wrote
// through a reference to it last time is gone (works for types with const members).
template <typename V>
inline V& KQResetToDefault(V& object) {
    using Plain = std::remove_const_t<V>;
    Plain* plain = const_cast<Plain*>(&object);
    plain->~Plain();
    return *::new (static_cast<void*>(plain)) Plain();
}

template <typename K, typename V>
struct KQRedBlackNode {
    V mValue;
    KQRedBlackNode* mpLeft;
    KQRedBlackNode* mpRight;
    KQRedBlackNode* mpParent;
    std::uint8_t mIsRed;

    KQRedBlackNode() : mValue(), mpLeft(nullptr), mpRight(nullptr), mpParent(nullptr), mIsRed(0) {}
    explicit KQRedBlackNode(const V& value)
        : mValue(value), mpLeft(nullptr), mpRight(nullptr), mpParent(nullptr), mIsRed(0) {}

    // The sort key of the element: the element itself for a set, the pair's key for a map.
    const K& Key() const {
        if constexpr (std::is_same_v<std::remove_const_t<V>, std::remove_const_t<K>>) {
            return mValue;
        } else {
            return mValue.mKey;
        }
    }
};

// Walks the elements in ascending key order; the end position has no node.
template <typename K, typename V>
class KQRedBlackIterator {
public:
    using Node = KQRedBlackNode<K, V>;

    KQRedBlackIterator() : mNode(nullptr) {}
    explicit KQRedBlackIterator(Node* node) : mNode(node) {}

    // In-order successor. A real node's parent link is set; the sentinel's is not,
    // and the head is the only node that is its own parent.
    KQRedBlackIterator& operator++() {
        if (mNode == nullptr) {
            return *this;
        }
        Node* n = mNode;
        if (n->mpRight->mpParent != nullptr) {
            n = n->mpRight;
            while (n->mpLeft->mpParent != nullptr) {
                n = n->mpLeft;
            }
            mNode = n;
            return *this;
        }
        while (n->mpParent != n && n == n->mpParent->mpRight) {
            n = n->mpParent;
        }
        mNode = (n->mpParent == n) ? nullptr : n->mpParent;
        return *this;
    }
    KQRedBlackIterator operator++(int) {
        KQRedBlackIterator old = *this;
        ++*this;
        return old;
    }

    bool operator==(const KQRedBlackIterator& other) const { return mNode == other.mNode; }
    bool operator!=(const KQRedBlackIterator& other) const { return mNode != other.mNode; }

    // The element. At the end this is a usage error: it asserts and refers to a fresh
    // default element that belongs to no tree.
    V& operator*() const {
        if (mNode == nullptr) {
            KQASSERT(false);
            thread_local std::remove_const_t<V> sNoElement{};
            return KQResetToDefault(sNoElement);
        }
        return mNode->mValue;
    }
    V* operator->() const { return &**this; }

    Node* GetNode() const {
        KQASSERT(mNode);
        return mNode;
    }

protected:
    Node* mNode;
};

template <typename K, typename V>
class KQRedBlack {
public:
    using Node = KQRedBlackNode<K, V>;
    using Iterator = KQRedBlackIterator<K, V>;

    KQRedBlack() : mpHead(nullptr), mpZ(nullptr), mCount(0) {
        mpZ = new Node();
        mpHead = new Node();
        mpHead->mpLeft = mpZ;
        mpHead->mpRight = mpZ;
        mpHead->mpParent = mpHead;
        KQASSERT(mpHead && mpHead->mpRight == mpZ);
    }

    virtual ~KQRedBlack() {
        Clear();
        delete mpHead;
        delete mpZ;
    }

    // Nodes are owned by the tree; a copy would share and free them twice.
    KQRedBlack(const KQRedBlack&) = delete;
    KQRedBlack& operator=(const KQRedBlack&) = delete;

    // Adds the element in key order and answers an iterator at it. An element with an
    // equal key leaves the tree unchanged and answers End().
    virtual Iterator Insert(const V& element);

    // Removes the element with that key; false when there is none.
    bool Remove(const K& key);

    Iterator Find(const K& key) const {
        Node* node = FindNode(key);
        return Iterator(node == mpZ ? nullptr : node);
    }

    // The node with that key, or the sentinel. Scalar keys step down with a conditional
    // move (their comparison is cheap); other keys (strings) with a branch, so that the
    // processor fetches the likely next node while the slow comparison still runs
    // instead of waiting for its result.
    Node* FindNode(const K& key) const {
        Node* pCur = mpHead->mpRight;
        KQASSERT(pCur != NULL);
        if constexpr (std::is_scalar_v<K>) {
            while (pCur != mpZ) {
                const int order = KQKeyCompare(key, pCur->Key());
                if (order == 0) break;
                pCur = order < 0 ? pCur->mpLeft : pCur->mpRight;
            }
        } else {
            while (pCur != mpZ) {
                const int order = KQKeyCompare(key, pCur->Key());
                if (order < 0) {
                    pCur = pCur->mpLeft;
                } else if (order > 0) [[likely]] {
                    pCur = pCur->mpRight;
                } else {
                    break;
                }
            }
        }
        return pCur;
    }

    Iterator Begin() const {
        Node* n = mpHead->mpRight;
        if (n == mpZ) {
            return End();
        }
        while (n->mpLeft != mpZ) {
            n = n->mpLeft;
        }
        return Iterator(n);
    }
    Iterator End() const { return Iterator(nullptr); }

    std::int32_t GetCount() const { return mCount; }

    // Deletes every element and gives the node blocks back; the tree stays usable.
    void Clear() {
        DeleteSubtree(mpHead->mpRight);
        mCount = 0;
        mpHead->mpRight = mpZ;
        ReleaseBlocks();
    }

    // For tests and diagnostics: the root node (the sentinel when empty) and the sentinel.
    const Node* GetRoot() const { return mpHead->mpRight; }
    const Node* GetSentinel() const { return mpZ; }

protected:
    // An element's node, from the free list or the newest block; a full block is followed by
    // one twice its size (8 to 512 nodes), so that a tree filled element by element asks the
    // heap a few times instead of once an element. A removed element's node waits on the
    // free list for the next; Clear and the destructor give the blocks back.
    Node* AllocateNode(const V& element);
    void FreeNode(Node* node);
    void ReleaseBlocks();

    void DeleteSubtree(Node* node);
    void RebalanceAfterInsert(Node* x);
    void RemoveNode(Node* x);
    void Replace(Node* oldChild, Node* newChild);
    void RotateLeft(Node* n);
    void RotateRight(Node* n);

    Node* mpHead;
    Node* mpZ;
    std::int32_t mCount;

private:
    struct FreeSlot {
        FreeSlot* next;
    };
    struct NodeBlock {
        NodeBlock* next;
        std::int32_t capacity;
        std::int32_t used;
    };
    static constexpr std::int32_t kFirstBlockNodes = 8;
    static constexpr std::int32_t kLargestBlockNodes = 512;
    static constexpr std::size_t kBlockHeader = (sizeof(NodeBlock) + alignof(Node) - 1) / alignof(Node) * alignof(Node);
    static_assert(alignof(Node) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "a node block is aligned as new aligns");
    static_assert(sizeof(Node) >= sizeof(FreeSlot), "a free node holds the free list's link");
    static Node* Slot(NodeBlock* block, std::int32_t index) {
        return reinterpret_cast<Node*>(reinterpret_cast<unsigned char*>(block) + kBlockHeader) + index;
    }

    NodeBlock* mpBlocks = nullptr;  // the newest first
    FreeSlot* mpFree = nullptr;
};

template <typename K, typename V>
typename KQRedBlack<K, V>::Node* KQRedBlack<K, V>::AllocateNode(const V& element) {
    void* slot = nullptr;
    if (mpFree) {
        slot = mpFree;
        mpFree = mpFree->next;
    } else {
        if (!mpBlocks || mpBlocks->used == mpBlocks->capacity) {
            std::int32_t capacity = mpBlocks ? mpBlocks->capacity * 2 : kFirstBlockNodes;
            if (capacity > kLargestBlockNodes) capacity = kLargestBlockNodes;
            void* raw = ::operator new(kBlockHeader + sizeof(Node) * static_cast<std::size_t>(capacity));
            mpBlocks = ::new (raw) NodeBlock{mpBlocks, capacity, 0};
        }
        slot = Slot(mpBlocks, mpBlocks->used++);
    }
    return ::new (slot) Node(element);
}

template <typename K, typename V>
void KQRedBlack<K, V>::FreeNode(Node* node) {
    node->~Node();
    mpFree = ::new (static_cast<void*>(node)) FreeSlot{mpFree};
}

template <typename K, typename V>
void KQRedBlack<K, V>::ReleaseBlocks() {
    while (mpBlocks) {
        NodeBlock* next = mpBlocks->next;
        ::operator delete(static_cast<void*>(mpBlocks));
        mpBlocks = next;
    }
    mpFree = nullptr;
}

template <typename K, typename V>
void KQRedBlack<K, V>::DeleteSubtree(Node* pNode) {
    // Children before their parent, without recursion: descend to a node whose
    // children are both gone, delete it and go back up to its parent.
    KQASSERT(pNode);
    if (pNode == nullptr || pNode == mpZ) {
        return;
    }
    Node* stop = pNode->mpParent;
    while (pNode != stop) {
        if (pNode->mpLeft != mpZ) {
            Node* child = pNode->mpLeft;
            pNode->mpLeft = mpZ;
            pNode = child;
        } else if (pNode->mpRight != mpZ) {
            Node* child = pNode->mpRight;
            pNode->mpRight = mpZ;
            pNode = child;
        } else {
            Node* parent = pNode->mpParent;
            FreeNode(pNode);
            pNode = parent;
        }
    }
}

template <typename K, typename V>
typename KQRedBlack<K, V>::Iterator KQRedBlack<K, V>::Insert(const V& element) {
    KQASSERT(mpHead);
    const K& key = [&]() -> const K& {
        if constexpr (std::is_same_v<std::remove_const_t<V>, std::remove_const_t<K>>) {
            return element;
        } else {
            return element.mKey;
        }
    }();

    // Down to the leaf link the key belongs on, one three-way comparison a level and no
    // other reads: the order found for a node both ends the search on an equal key and
    // picks the child to go on to. An equal key leaves the tree as it was, colours too.
    Node* p = mpHead;
    Node* x = mpHead->mpRight;
    int order = 1;  // the head always leads right, to the root
    while (x != mpZ) {
        order = KQKeyCompare(key, x->Key());
        if (order == 0) {
            return End();
        }
        p = x;
        x = order < 0 ? x->mpLeft : x->mpRight;
    }

    x = AllocateNode(element);
    KQASSERT(x);
    x->mIsRed = 1;
    x->mpLeft = mpZ;
    x->mpRight = mpZ;
    x->mpParent = p;
    (order < 0 ? p->mpLeft : p->mpRight) = x;
    RebalanceAfterInsert(x);
    ++mCount;
    KQASSERT(mpZ && mpHead && mpHead->mpRight);
    return Iterator(x);
}

template <typename K, typename V>
void KQRedBlack<K, V>::RebalanceAfterInsert(Node* x) {
    // The new red leaf may sit under a red parent. Climb by the parent links: a red uncle
    // takes the grandparent's black down to both (a colour flip) and the check goes on two
    // levels up; a black uncle ends it with one or two rotations. Nothing compares keys,
    // and the flips above the first are rare, so an insertion costs its descent and a
    // step or two. The head is black and stops the climb above the root.
    while (x->mpParent->mIsRed) {
        Node* p = x->mpParent;
        Node* g = p->mpParent;  // a real node: a red parent is never the root
        if (p == g->mpLeft) {
            Node* uncle = g->mpRight;
            if (uncle->mIsRed) {
                p->mIsRed = 0;
                uncle->mIsRed = 0;
                g->mIsRed = 1;
                x = g;
                continue;
            }
            if (x == p->mpRight) {
                RotateLeft(p);
                p = x;
            }
            p->mIsRed = 0;
            g->mIsRed = 1;
            RotateRight(g);
        } else {
            Node* uncle = g->mpLeft;
            if (uncle->mIsRed) {
                p->mIsRed = 0;
                uncle->mIsRed = 0;
                g->mIsRed = 1;
                x = g;
                continue;
            }
            if (x == p->mpLeft) {
                RotateRight(p);
                p = x;
            }
            p->mIsRed = 0;
            g->mIsRed = 1;
            RotateLeft(g);
        }
        break;
    }
    mpHead->mpRight->mIsRed = 0;
}

template <typename K, typename V>
bool KQRedBlack<K, V>::Remove(const K& key) {
    KQASSERT(mpZ && mpHead && mpHead->mpRight);
    Node* x = FindNode(key);
    if (x == mpZ) {
        return false;
    }
    RemoveNode(x);
    return true;
}

template <typename K, typename V>
void KQRedBlack<K, V>::Replace(Node* oldChild, Node* newChild) {
    // The head's left link is the sentinel, so the root is always found on its right.
    Node* parent = oldChild->mpParent;
    if (parent->mpLeft == oldChild) {
        parent->mpLeft = newChild;
    } else {
        parent->mpRight = newChild;
    }
    if (newChild != mpZ) {
        newChild->mpParent = parent;
    }
}

template <typename K, typename V>
void KQRedBlack<K, V>::RotateLeft(Node* n) {
    Node* r = n->mpRight;
    n->mpRight = r->mpLeft;
    if (r->mpLeft != mpZ) {
        r->mpLeft->mpParent = n;
    }
    Replace(n, r);
    r->mpLeft = n;
    n->mpParent = r;
}

template <typename K, typename V>
void KQRedBlack<K, V>::RotateRight(Node* n) {
    Node* l = n->mpLeft;
    n->mpLeft = l->mpRight;
    if (l->mpRight != mpZ) {
        l->mpRight->mpParent = n;
    }
    Replace(n, l);
    l->mpRight = n;
    n->mpParent = l;
}

template <typename K, typename V>
void KQRedBlack<K, V>::RemoveNode(Node* x) {
    KQASSERT(mpZ && mpHead && mpHead->mpRight);
    KQASSERT(x && x != mpZ && x->mpParent);

    // The node is unlinked, not its element copied: keys are constant, and iterators
    // on the other elements stay valid. A node with two children hands its place to
    // its in-order successor, which takes over its colour.
    Node* child;         // what moves into the vacated place; may be the sentinel
    Node* childParent;   // its parent, kept here because the sentinel has none
    bool removedRed;
    if (x->mpLeft == mpZ || x->mpRight == mpZ) {
        child = (x->mpLeft == mpZ) ? x->mpRight : x->mpLeft;
        childParent = x->mpParent;
        removedRed = x->mIsRed != 0;
        Replace(x, child);
    } else {
        Node* s = x->mpRight;
        while (s->mpLeft != mpZ) {
            s = s->mpLeft;
        }
        child = s->mpRight;
        removedRed = s->mIsRed != 0;
        if (s->mpParent == x) {
            childParent = s;
        } else {
            childParent = s->mpParent;
            childParent->mpLeft = child;
            if (child != mpZ) {
                child->mpParent = childParent;
            }
            s->mpRight = x->mpRight;
            s->mpRight->mpParent = s;
        }
        s->mpLeft = x->mpLeft;
        s->mpLeft->mpParent = s;
        Replace(x, s);
        s->mIsRed = x->mIsRed;
    }

    // A black node left its path one black short: push the shortage up until a red
    // node absorbs it or a rotation at a sibling restores it.
    if (!removedRed) {
        while (child != mpHead->mpRight && !child->mIsRed) {
            if (child == childParent->mpLeft) {
                Node* w = childParent->mpRight;
                if (w->mIsRed) {
                    w->mIsRed = 0;
                    childParent->mIsRed = 1;
                    RotateLeft(childParent);
                    w = childParent->mpRight;
                }
                if (!w->mpLeft->mIsRed && !w->mpRight->mIsRed) {
                    w->mIsRed = 1;
                    child = childParent;
                    childParent = childParent->mpParent;
                } else {
                    if (!w->mpRight->mIsRed) {
                        w->mpLeft->mIsRed = 0;
                        w->mIsRed = 1;
                        RotateRight(w);
                        w = childParent->mpRight;
                    }
                    w->mIsRed = childParent->mIsRed;
                    childParent->mIsRed = 0;
                    w->mpRight->mIsRed = 0;
                    RotateLeft(childParent);
                    break;
                }
            } else {
                Node* w = childParent->mpLeft;
                if (w->mIsRed) {
                    w->mIsRed = 0;
                    childParent->mIsRed = 1;
                    RotateRight(childParent);
                    w = childParent->mpLeft;
                }
                if (!w->mpLeft->mIsRed && !w->mpRight->mIsRed) {
                    w->mIsRed = 1;
                    child = childParent;
                    childParent = childParent->mpParent;
                } else {
                    if (!w->mpLeft->mIsRed) {
                        w->mpRight->mIsRed = 0;
                        w->mIsRed = 1;
                        RotateLeft(w);
                        w = childParent->mpLeft;
                    }
                    w->mIsRed = childParent->mIsRed;
                    childParent->mIsRed = 0;
                    w->mpLeft->mIsRed = 0;
                    RotateRight(childParent);
                    break;
                }
            }
        }
        child->mIsRed = 0;
    }

    FreeNode(x);
    mpHead->mpRight->mIsRed = 0;
    mpZ->mIsRed = 0;
    --mCount;
    KQASSERT(mpZ && mpHead && mpHead->mpRight);
}
