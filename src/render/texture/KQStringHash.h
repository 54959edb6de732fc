// KQStringHash: plain pointers to named resources in 223 buckets, keyed by the stem of the
// name (the extension takes no part: wall, wall.kqb and wall.dds are one key). The bucket
// comes from the last 12 stem characters, case folded; a match compares stems exactly.
#pragma once

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/debug/KQAssert.h"

template <typename T>
class KQStringHash {
public:
    static constexpr std::uint32_t kBucketCount = 223;

    static std::size_t StemLength(std::string_view name) {
        const std::size_t dot = name.rfind('.');
        return dot == std::string_view::npos ? name.size() : dot;
    }
    static std::uint32_t Hash(std::string_view name) {
        const std::size_t stem = StemLength(name);
        const std::size_t count = std::min<std::size_t>(stem, 12);
        std::uint32_t sum = 0;
        // Through unsigned char: tolower of a negative char is undefined.
        for (std::size_t i = stem - count; i < stem; ++i) {
            sum += static_cast<std::uint32_t>(std::tolower(static_cast<unsigned char>(name[i])));
        }
        return sum % kBucketCount;
    }
    static bool Match(std::string_view a, std::string_view b) {
        const std::size_t stem = StemLength(a);
        return stem == StemLength(b) && std::memcmp(a.data(), b.data(), stem) == 0;
    }

    T* Find(std::string_view name) const {
        for (T* entry : mBuckets[Hash(name)]) {
            if (Match(entry->GetName(), name)) return entry;
        }
        return nullptr;
    }
    // Appends to the bucket of the entry's name; duplicates are not looked for. A bucket
    // grows one slot at a time once it holds four.
    void Add(T* entry) {
        if (!entry) {
            KQASSERT(!"StringHash does not support adding NULL entries");
            return;
        }
        std::vector<T*>& bucket = mBuckets[Hash(entry->GetName())];
        if (bucket.size() == bucket.capacity()) bucket.reserve(std::max<std::size_t>(4, bucket.size() + 1));
        bucket.push_back(entry);
    }
    // Removes that very pointer, keeping the order of the others.
    void Remove(T* entry) {
        if (!entry) {
            KQASSERT(!"KQStringHash does not support adding NULL pointers");
            return;
        }
        std::vector<T*>& bucket = mBuckets[Hash(entry->GetName())];
        auto found = std::find(bucket.begin(), bucket.end(), entry);
        if (found != bucket.end()) {
            bucket.erase(found);
            return;
        }
        // An entry renamed since it was added (a reload under a new name) sits elsewhere.
        for (auto& other : mBuckets) {
            auto it = std::find(other.begin(), other.end(), entry);
            if (it != other.end()) {
                other.erase(it);
                return;
            }
        }
    }
    // Buckets 0 to 222, entries in order within a bucket.
    template <typename Visit>
    void ForEach(Visit&& visit) const {
        for (const auto& bucket : mBuckets) {
            for (T* entry : bucket) visit(entry);
        }
    }
    std::size_t BucketSize(std::uint32_t bucket) const { return mBuckets[bucket].size(); }
    std::size_t BucketCapacity(std::uint32_t bucket) const { return mBuckets[bucket].capacity(); }

private:
    std::array<std::vector<T*>, kBucketCount> mBuckets;
};
