/*
 * Maps string keys to 16-bit values with chained buckets. The nodes lie in one array and link to
 * each other by index, and each bucket head holds the index of its newest node or kNoNode. Lookups
 * and insertion share FindNode, and each node keeps its full hash so that growth can relink it
 * without reading the key again. One key is reserved as the null key and is refused.
 */
#include "core/containers/KQHashtable.h"

#include <algorithm>
#include <cstring>

#include "core/debug/KQDebugger.h"

namespace {

bool SameKey(const KQString& a, const KQString& b) { return std::strcmp(a.CStr(), b.CStr()) == 0; }

}  // namespace

// At least one bucket must exist, because lookups take the hash modulo the bucket count.
KQHashtable::KQHashtable(std::uint32_t buckets, const KQString& nullKey, std::uint16_t nullValue)
    : mHeads(buckets > 0 ? buckets : 1, kNoNode), mNullKey(nullKey), mNullValue(nullValue) {}

std::uint32_t KQHashtable::Hash(const KQString& key) {
    // FNV-1a over the characters.
    std::uint32_t hash = 2166136261u;
    for (const char* c = key.CStr(); *c; ++c) {
        // Without the cast, a negative char would sign-extend and change the upper hash bits.
        hash ^= static_cast<unsigned char>(*c);
        hash *= 16777619u;
    }
    return hash;
}

std::uint32_t KQHashtable::FindNode(const KQString& key, std::uint32_t hash, const char* who) const {
    if (SameKey(key, mNullKey)) {
        KQChannelLine(0, "KQHashtable::", who, "() called with null key");
        return kNoNode;
    }
    for (std::uint32_t node = mHeads[hash % mHeads.size()]; node != kNoNode; node = mNodes[node].mNext) {
        // The stored hash screens out most other keys before the string comparison.
        if (mNodes[node].mHash == hash && SameKey(mNodes[node].mKey, key)) return node;
    }
    return kNoNode;
}

void KQHashtable::Add(const KQString& key, std::uint16_t value) {
    if (SameKey(key, mNullKey)) {
        KQChannelLine(0, "KQHashtable::Add() called with null key");
        return;
    }
    const std::uint32_t hash = Hash(key);
    const std::uint32_t existing = FindNode(key, hash, "FindNode");
    if (existing != kNoNode) {
        mNodes[existing].mValue = value;
        return;
    }
    // Growth must come before the bucket is chosen, since it changes the modulus. With 4 buckets
    // and 8 nodes, the next new key doubles the buckets to 8.
    if (mNodes.size() >= 2 * mHeads.size()) Grow();
    const std::uint32_t bucket = hash % static_cast<std::uint32_t>(mHeads.size());
    mNodes.push_back(Node{key, hash, mHeads[bucket], value});
    mHeads[bucket] = static_cast<std::uint32_t>(mNodes.size() - 1);
}

std::uint16_t KQHashtable::Get(const KQString& key) const {
    if (SameKey(key, mNullKey)) {
        KQChannelLine(0, "KQHashtable::Get() called with null key");
        return mNullValue;
    }
    const std::uint32_t node = FindNode(key, Hash(key), "FindNode");
    // A key stored with mNullValue looks the same as a missing one here; Contains tells them
    // apart.
    return node == kNoNode ? mNullValue : mNodes[node].mValue;
}

bool KQHashtable::Contains(const KQString& key) const { return FindNode(key, Hash(key), "FindNode") != kNoNode; }

void KQHashtable::Clear() {
    mNodes.clear();
    // The heads index into the emptied node array, so they must be reset with it; the bucket count
    // stays.
    std::fill(mHeads.begin(), mHeads.end(), kNoNode);
}

void KQHashtable::Grow() {
    const std::uint32_t buckets = static_cast<std::uint32_t>(mHeads.size()) * 2;
    mHeads.assign(buckets, kNoNode);
    for (std::uint32_t node = 0; node < mNodes.size(); ++node) {
        // Hash 13 moves from bucket 1 of 4 to bucket 5 of 8. Nodes keep their indexes; only the
        // links change.
        const std::uint32_t bucket = mNodes[node].mHash % buckets;
        mNodes[node].mNext = mHeads[bucket];
        mHeads[bucket] = node;
    }
}
