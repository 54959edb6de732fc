// KQHashtable: a name index from KQString keys to 16-bit values (the data tables' file
// names to their indices). Absent keys answer the null value given at construction;
// the null key (usually the empty string) is refused with a log line on channel 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/text/KQString.h"

class KQHashtable {
public:
    // `buckets` is the starting size (rounded up to a power of two); the table grows as
    // keys come, so lookups stay short. Keys compare exactly (case counts).
    KQHashtable(std::uint32_t buckets, const KQString& nullKey, std::uint16_t nullValue);
    KQHashtable(const KQHashtable&) = delete;
    KQHashtable& operator=(const KQHashtable&) = delete;

    // Replaces the value of a key that is there, else adds the key.
    void Add(const KQString& key, std::uint16_t value);
    // The key's value, or the null value when the key is absent or the null key.
    std::uint16_t Get(const KQString& key) const;
    bool Contains(const KQString& key) const;
    // Forgets every key; the bucket count stays.
    void Clear();

    std::uint32_t GetCount() const { return static_cast<std::uint32_t>(mNodes.size()); }
    std::uint32_t GetNumBuckets() const { return static_cast<std::uint32_t>(mHeads.size()); }
    std::uint16_t GetNullValue() const { return mNullValue; }

private:
    static constexpr std::uint32_t kNoNode = 0xFFFFFFFFu;

    // A key's characters live in one arena (no allocation per key, and compared without
    // following a pointer per node); each bucket heads a chain of node indices.
    struct Node {
        std::uint32_t mHash;
        std::uint32_t mNext;
        std::uint32_t mKeyOffset;  // in mKeys, terminated
        std::uint16_t mKeyLength;
        std::uint16_t mValue;
    };

    static std::uint32_t Hash(const char* key, std::size_t length);
    // The node of a key, or kNoNode; `who` names the caller in the null-key line.
    std::uint32_t FindNode(const KQString& key, const char* who) const;
    // The same without the null-key test, for callers that made it.
    std::uint32_t FindChain(const char* key, std::size_t length, std::uint32_t hash) const;
    bool IsNullKey(const KQString& key) const;
    void Grow();

    std::vector<std::uint32_t> mHeads;
    std::vector<Node> mNodes;
    std::vector<char> mKeys;
    KQString mNullKey;
    std::uint16_t mNullValue;
};
