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
    mAttached = mAttached != 0;
    return !in.fail();
}

std::uint32_t LimbAnchorList::Count() const {
    std::uint32_t count = 0;
    for (const LimbAnchor* anchor = mHead; anchor; anchor = anchor->mNextLimbAnchor) ++count;
    return count;
}

void LimbAnchorList::CheckEnds() const {
    KQASSERT((mHead == NULL) == (mTail == NULL));
    if (mHead) KQASSERT(mHead->mPrevLimbAnchor == NULL);
    if (mTail) KQASSERT(mTail->mNextLimbAnchor == NULL);
}

LimbAnchor* LimbAnchorList::Append() {
    LimbAnchor* anchor = GetLimbAnchorPool().Allocate();
    if (!anchor) return nullptr;
    anchor->Reset();
    anchor->mNextLimbAnchor = nullptr;
    anchor->mPrevLimbAnchor = mTail;
    if (mTail) mTail->mNextLimbAnchor = anchor;
    else mHead = anchor;
    mTail = anchor;
    CheckEnds();
    return anchor;
}

void LimbAnchorList::RemoveHead() {
    if (!mHead) return;
    LimbAnchor* anchor = mHead;
    mHead = anchor->mNextLimbAnchor;
    if (mHead) mHead->mPrevLimbAnchor = nullptr;
    else mTail = nullptr;
    anchor->mNextLimbAnchor = anchor->mPrevLimbAnchor = nullptr;
    GetLimbAnchorPool().Free(anchor);
    CheckEnds();
}

void LimbAnchorList::RemoveTail() {
    if (!mTail) return;
    LimbAnchor* anchor = mTail;
    mTail = anchor->mPrevLimbAnchor;
    if (mTail) mTail->mNextLimbAnchor = nullptr;
    else mHead = nullptr;
    anchor->mNextLimbAnchor = anchor->mPrevLimbAnchor = nullptr;
    GetLimbAnchorPool().Free(anchor);
    CheckEnds();
}

void LimbAnchorList::Clear() {
    while (mHead) RemoveHead();
}

void LimbAnchorList::Write(std::ostream& out) const {
    const std::uint16_t count = static_cast<std::uint16_t>(Count());
    KQWriteUInt16(out, &count);
    std::uint16_t written = 0;
    for (const LimbAnchor* anchor = mHead; anchor && written < count; anchor = anchor->mNextLimbAnchor, ++written) anchor->Write(out);
}

bool LimbAnchorList::Read(std::istream& in) {
    std::uint16_t count = 0;
    if (!AnimReadFits(in, 2) || !KQReadUInt16(in, &count)) return false;
    if (!AnimReadFits(in, std::uint64_t{count} * LimbAnchor::kStreamSize)) return false;
    for (std::uint16_t i = 0; i < count; ++i) {
        LimbAnchor* anchor = Append();
        if (!anchor) return false;
        if (!anchor->Read(in)) {
            RemoveTail();
            return false;
        }
    }
    return true;
}
