/*
 * Draws limb anchors from one shared pool and saves and restores them. Bone pointers are not part
 * of the stream, so an anchor that was read has none until its owner sets them.
 */
#include "assets/anim/LimbAnchor.h"

#include "assets/anim/AnimStreams.h"
#include "core/debug/KQAssert.h"
#include "core/streams/KQStreamIO.h"

KQMemoryPool<LimbAnchor>& GetLimbAnchorPool() {
    static KQMemoryPool<LimbAnchor> pool(16, 8, 8, "Limb Anchor Data");
    return pool;
}

void LimbAnchor::Reset() {
    mAttached = 0;
    mTime = 0.0f;
    mNumBlendFrames = 0.0f;
    fixedBone = nullptr;
    variableBone = nullptr;
}

void LimbAnchor::Write(std::ostream& out) const {
    KQWriteByte(out, &mAttached);
    KQWriteVector3(out, &mLocation);
    KQWriteFloat(out, &mTime);
    KQWriteFloat(out, &mNumBlendFrames);
}

bool LimbAnchor::Read(std::istream& in) {
    if (!AnimReadFits(in, kStreamSize)) return false;
    KQReadByte(in, &mAttached);
    KQReadVector3(in, &mLocation);
    KQReadFloat(in, &mTime);
    KQReadFloat(in, &mNumBlendFrames);
    // Any nonzero byte in the stream counts as attached and is stored as 1.
    mAttached = mAttached != 0;
    return !in.fail();
}

LimbAnchor* LimbAnchorList::Append() {
    LimbAnchor* anchor = mAnchors.Append();
    if (anchor) anchor->Reset();
    return anchor;
}

void LimbAnchorList::Write(std::ostream& out) const {
    const std::uint16_t count = static_cast<std::uint16_t>(Count());
    KQWriteUInt16(out, &count);
    std::uint16_t written = 0;
    // The bound keeps the number of records equal to the 16-bit count in front of them, even if
    // the list is longer.
    for (const LimbAnchor* anchor = First(); anchor && written < count; anchor = anchor->mNextLimbAnchor, ++written) anchor->Write(out);
}

bool LimbAnchorList::Read(std::istream& in) {
    std::uint16_t count = 0;
    if (!AnimReadFits(in, 2) || !KQReadUInt16(in, &count)) return false;
    if (!AnimReadFits(in, std::uint64_t{count} * LimbAnchor::kStreamSize)) return false;
    for (std::uint16_t i = 0; i < count; ++i) {
        LimbAnchor* anchor = Append();
        if (!anchor) return false;
        if (!anchor->Read(in)) {
            // Drops the half-read anchor; those read before it stay in the list.
            mAnchors.RemoveTail();
            return false;
        }
    }
    return true;
}
