/*
 * Packs a group's vertex indices into 16-bit words, one or two per index, with the surface byte in
 * a tail behind them. The index count is derived from the array's size, so SetIndexCount must run
 * before SetIndex, which ignores slots beyond it.
 */
#include "world/physics/KQCollisionChunk.h"

void KQCollisionGroup::SetIndexCount(std::uint32_t numIndices, bool uses16Bit) {
    mUses16Bit = uses16Bit;
    mIndexWords.clear();
    if (numIndices == 0) return;
    const std::uint32_t surface = static_cast<std::uint32_t>(mSurfaceProperty) & 0xFF;
    if (uses16Bit) {
        mIndexWords.assign(numIndices + 1, 0);
        mIndexWords[numIndices] = static_cast<std::uint16_t>(surface);
    } else {
        // Three wide indices take 8 words: 0 to 5 hold them, 6 the surface, 7 stays zero.
        mIndexWords.assign(2 * numIndices + 2, 0);
        mIndexWords[2 * numIndices] = static_cast<std::uint16_t>(surface);
    }
}

void KQCollisionGroup::SetIndex(std::uint32_t i, std::uint32_t vertex) {
    if (i >= GetNumIndices()) return;
    if (mUses16Bit) {
        mIndexWords[i] = static_cast<std::uint16_t>(vertex);
    } else {
        // Low word first: vertex 70000 is stored as 4464, then 1.
        mIndexWords[2 * i] = static_cast<std::uint16_t>(vertex & 0xFFFF);
        mIndexWords[2 * i + 1] = static_cast<std::uint16_t>(vertex >> 16);
    }
}

std::uint32_t KQCollisionGroup::GetIndex(std::uint32_t i) const {
    if (i >= GetNumIndices()) return 0;
    if (mUses16Bit) return mIndexWords[i];
    return static_cast<std::uint32_t>(mIndexWords[2 * i]) | (static_cast<std::uint32_t>(mIndexWords[2 * i + 1]) << 16);
}

std::uint32_t KQCollisionGroup::GetNumIndices() const {
    // Without this, subtracting the tail from an empty array would wrap around.
    if (mIndexWords.empty()) return 0;
    return mUses16Bit ? static_cast<std::uint32_t>(mIndexWords.size() - 1)
                      : static_cast<std::uint32_t>((mIndexWords.size() - 2) / 2);
}
