/*
 * Maps strings to 16-bit values by chained hashing. Entries sit in one growing node array and
 * their key characters in another, and chains link nodes by index, so growth of either array
 * leaves the links valid. Add, Get and Contains reject the null key, cut and hash the key alike,
 * then share one chain walk. Entries leave only all together, through Clear.
 */
#include "core/text/KQHashtable.h"

#include <algorithm>
#include <cstring>

#include "core/debug/KQDebugger.h"

namespace {

// The bucket count: a power of two, so that a bucket is the hash's low bits.
std::uint32_t BucketCount(std::uint32_t wanted) {
    // Starts at 1, so even a request for 0 gives a bucket to mask into; 5 gives 8.
    std::uint32_t count = 1;
    while (count < wanted && count < 0x80000000u) count <<= 1;
    return count;
}

// Keys longer than a node can tell are cut there; file names never come near it.
constexpr std::size_t kMaxKeyLength = 0xFFFF;

}  // namespace

KQHashtable::KQHashtable(std::uint32_t buckets, const KQString& nullKey, std::uint16_t nullValue)
    : mHeads(BucketCount(buckets), kNoNode), mNullKey(nullKey), mNullValue(nullValue) {}

std::uint32_t KQHashtable::Hash(const char* text, std::size_t length) {
    // Eight characters at a time, each word mixed in by a multiply (names are short and
    // this runs on every lookup).
    std::uint64_t hash = 0x9E3779B97F4A7C15ull ^ length;
    for (; length >= 8; length -= 8, text += 8) {
        std::uint64_t word;
        // Copied rather than cast, since text may have any alignment.
        std::memcpy(&word, text, 8);
        hash = (hash ^ word) * 0xFF51AFD7ED558CCDull;
        hash ^= hash >> 32;
    }
    // Zeroed first because only 0 to 7 characters remain: an 11-character key mixes one word, then
    // 3 characters padded with zeros.
    std::uint64_t tail = 0;
    std::memcpy(&tail, text, length);
    hash = (hash ^ tail) * 0xC4CEB9FE1A85EC53ull;
    hash ^= hash >> 29;
    return static_cast<std::uint32_t>(hash);
}

bool KQHashtable::IsNullKey(const KQString& key) const { return std::strcmp(key.CStr(), mNullKey.CStr()) == 0; }

std::uint32_t KQHashtable::FindNode(const KQString& key, const char* who) const {
    if (IsNullKey(key)) {
        KQChannelLine(0, "KQHashtable::", who, "() called with null key");
        return kNoNode;
    }
    const std::size_t length = std::min(std::strlen(key.CStr()), kMaxKeyLength);
    return FindChain(key.CStr(), length, Hash(key.CStr(), length));
}

std::uint32_t KQHashtable::FindChain(const char* key, std::size_t length, std::uint32_t hash) const {
    const std::uint32_t mask = static_cast<std::uint32_t>(mHeads.size()) - 1;
    for (std::uint32_t index = mHeads[hash & mask]; index != kNoNode;) {
        const Node& node = mNodes[index];
        // Comparing hash and length first keeps memcmp for near-certain matches and within the
        // stored key.
        if (node.mHash == hash && node.mKeyLength == length &&
            std::memcmp(mKeys.data() + node.mKeyOffset, key, length) == 0) {
            return index;
        }
        index = node.mNext;
    }
    return kNoNode;
}

void KQHashtable::Add(const KQString& key, std::uint16_t value) {
    if (IsNullKey(key)) {
        KQChannelLine(0, "KQHashtable::Add() called with null key");
        return;
    }
    const char* text = key.CStr();
    const std::size_t length = std::min(std::strlen(text), kMaxKeyLength);
    const std::uint32_t hash = Hash(text, length);
    const std::uint32_t existing = FindChain(text, length, hash);
    // A key already present keeps its node and takes the new value, so no key occurs twice.
    if (existing != kNoNode) {
        mNodes[existing].mValue = value;
        return;
    }
    // At most one key per bucket on average.
    if (mNodes.size() >= mHeads.size()) Grow();
    // Taken after Grow, which changes the mask; an earlier bucket could be the wrong chain.
    const std::uint32_t bucket = hash & (static_cast<std::uint32_t>(mHeads.size()) - 1);
    const std::uint32_t offset = static_cast<std::uint32_t>(mKeys.size());
    mKeys.insert(mKeys.end(), text, text + length);
    mKeys.push_back('\0');
    mNodes.push_back(Node{hash, mHeads[bucket], offset, static_cast<std::uint16_t>(length), value});
    mHeads[bucket] = static_cast<std::uint32_t>(mNodes.size() - 1);
}

// A stored value equal to the null value looks like a miss here; Contains tells them apart.
std::uint16_t KQHashtable::Get(const KQString& key) const {
    if (IsNullKey(key)) {
        KQChannelLine(0, "KQHashtable::Get() called with null key");
        return mNullValue;
    }
    const char* text = key.CStr();
    const std::size_t length = std::min(std::strlen(text), kMaxKeyLength);
    const std::uint32_t node = FindChain(text, length, Hash(text, length));
    return node == kNoNode ? mNullValue : mNodes[node].mValue;
}

bool KQHashtable::Contains(const KQString& key) const { return FindNode(key, "FindNode") != kNoNode; }

// The bucket count stays as grown; heads must be reset, or they would index removed nodes.
void KQHashtable::Clear() {
    mNodes.clear();
    mKeys.clear();
    std::fill(mHeads.begin(), mHeads.end(), kNoNode);
}

// Relinks nodes in place from their stored hashes, without reading keys. From 8 to 16 buckets,
// hash 13 moves from bucket 5 to 13, while hash 5 stays.
void KQHashtable::Grow() {
    const std::uint32_t buckets = static_cast<std::uint32_t>(mHeads.size()) * 2;
    mHeads.assign(buckets, kNoNode);
    for (std::uint32_t node = 0; node < mNodes.size(); ++node) {
        const std::uint32_t bucket = mNodes[node].mHash & (buckets - 1);
        mNodes[node].mNext = mHeads[bucket];
        mHeads[bucket] = node;
    }
}
