// Remembers which palette entry each colour was matched to during one picture operation,
// so a palette search (up to 256 entries) runs once per distinct colour.
// Create answers null (with a log line) when memory runs out; MatchPaletteColor then searches directly.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "render/image/KQPixelFormats.h"

namespace kqimage {

class KQColorCache {
public:
    static constexpr std::uint32_t kBuckets = 20023;

    static std::unique_ptr<KQColorCache> Create();

    static std::uint32_t Bucket(RGBA8 c) {
        return (std::uint32_t(c.r) * 33023u + c.g * 30013u + c.b * 27011u + c.a * 24007u) % kBuckets;
    }
    bool Lookup(RGBA8 color, std::uint32_t& index) const;
    void Insert(RGBA8 color, std::uint32_t index);
    std::size_t Size() const { return mEntries.size(); }

private:
    KQColorCache() = default;

    struct Entry {
        RGBA8 color;
        std::uint32_t index;
        std::int32_t next;
    };
    std::vector<std::int32_t> mHeads;  // first entry of each bucket, -1 when empty
    std::vector<Entry> mEntries;       // entries are never removed before the cache goes
};

// The palette entry for color: from the cache when seen before, else the nearest entry
// (remembered in the cache when there is one).
std::uint32_t MatchPaletteColor(KQColorCache* cache, const PaletteView& palette, std::uint32_t depth, RGBA8 color);

}  // namespace kqimage
