/*
 * A hash table of colours whose chains are linked by index through one growing vector, and the
 * palette match that uses it. MatchPaletteColor looks a colour up, searches the palette on a miss
 * and stores the answer. The key is the colour alone, so a cache must serve only one palette and
 * depth.
 */
#include "render/image/KQColorCache.h"

#include <new>

#include "core/debug/KQDebugger.h"

namespace kqimage {

std::unique_ptr<KQColorCache> KQColorCache::Create() {
    std::unique_ptr<KQColorCache> cache(new (std::nothrow) KQColorCache);
    try {
        // The nothrow new covers only the object; the table of bucket heads can still throw, hence
        // the catch.
        if (cache) cache->mHeads.assign(kBuckets, -1);
    } catch (const std::bad_alloc&) {
        cache.reset();
    }
    if (!cache) KQChannelText(0, "APALQuant:: out of memory allocating hash table\n");
    return cache;
}

bool KQColorCache::Lookup(RGBA8 color, std::uint32_t& index) const {
    for (std::int32_t e = mHeads[Bucket(color)]; e >= 0; e = mEntries[std::size_t(e)].next) {
        // Different colours can share a bucket, so the full colour is compared along the chain.
        if (mEntries[std::size_t(e)].color == color) {
            index = mEntries[std::size_t(e)].index;
            return true;
        }
    }
    return false;
}

void KQColorCache::Insert(RGBA8 color, std::uint32_t index) {
    const std::uint32_t bucket = Bucket(color);
    try {
        mEntries.push_back({color, index, mHeads[bucket]});
    } catch (const std::bad_alloc&) {
        return;  // not remembered; the next match searches again
    }
    // Linked only after the entry is stored, so a failed push_back leaves the chain intact.
    mHeads[bucket] = std::int32_t(mEntries.size() - 1);
}

std::uint32_t MatchPaletteColor(KQColorCache* cache, const PaletteView& palette, std::uint32_t depth, RGBA8 color) {
    std::uint32_t index = 0;
    if (cache && cache->Lookup(color, index)) return index;
    index = FindNearestPaletteIndex(palette, depth, color);
    if (cache) cache->Insert(color, index);
    return index;
}

}  // namespace kqimage
