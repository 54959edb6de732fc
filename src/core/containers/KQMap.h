// KQMap: unique keys with values, kept sorted by key in a KQRedBlack tree. Test for a
// key with Lookup or Find before Get: Get of an absent key is a usage error.
#pragma once

#include "core/containers/KQRedBlack.h"

// A tree iterator with the pair's key and value at hand.
template <typename K, typename T>
class KQMapIterator : public KQRedBlackIterator<K, KQPair<const K, T>> {
public:
    using Base = KQRedBlackIterator<K, KQPair<const K, T>>;

    KQMapIterator() = default;
    KQMapIterator(const Base& other) : Base(other) {}  // NOLINT: every tree iterator of a map converts

    // At the end each asserts and refers to a fresh default that belongs to no map.
    const K& GetKey() const {
        if (this->mNode == nullptr) {
            KQASSERT(false);
            thread_local K sNoKey{};
            return KQResetToDefault(sNoKey);
        }
        return this->mNode->mValue.mKey;
    }
    T& GetValue() const {
        if (this->mNode == nullptr) {
            KQASSERT(false);
            thread_local T sNoValue{};
            return KQResetToDefault(sNoValue);
        }
        return this->mNode->mValue.mValue;
    }
};

template <typename K, typename T>
class KQMap : public KQRedBlack<K, KQPair<const K, T>> {
public:
    using Base = KQRedBlack<K, KQPair<const K, T>>;
    using Pair = KQPair<const K, T>;
    using Iterator = KQMapIterator<K, T>;

    KQMap() : mMissValue() {}
    ~KQMap() override = default;

    typename Base::Iterator Insert(const Pair& element) override { return Base::Insert(element); }
    Iterator Insert(const K& key, const T& value) { return Base::Insert(Pair(key, value)); }

    Iterator Find(const K& key) const { return Base::Find(key); }
    Iterator Begin() const { return Base::Begin(); }
    Iterator End() const { return Base::End(); }

    // The value stored under key. An absent key asserts and yields a freshly
    // default-constructed value owned by the map: writing through it changes no
    // element, and no later Get, Find or Lookup sees it.
    T& Get(const K& key) {
        typename Base::Node* pCur = this->FindNode(key);
        if (pCur == mpZ) {
            KQASSERT(pCur != mpZ);
            return KQResetToDefault(mMissValue);
        }
        return pCur->mValue.mValue;
    }
    const T& Get(const K& key) const {
        const typename Base::Node* pCur = this->FindNode(key);
        if (pCur == mpZ) {
            KQASSERT(pCur != mpZ);
            return KQResetToDefault(mMissValue);
        }
        return pCur->mValue.mValue;
    }

    // Copies the value of key into value and answers true; false leaves value as it was.
    bool Lookup(const K& key, T& value) const {
        const typename Base::Node* pCur = this->FindNode(key);
        if (pCur == mpZ) {
            return false;
        }
        value = pCur->mValue.mValue;
        return true;
    }

protected:
    using Base::mpZ;

private:
    // What Get of an absent key refers to; made afresh on every miss.
    mutable T mMissValue;
};
