// LimbAnchor: holds the end bone of a two-bone limb at a model-space location, blending in
// from the animated pose and out after release; LimbAnchorList keeps an end bone's anchors.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "assets/anim/PooledList.h"
#include "core/containers/KQMemoryPool.h"
#include "core/math/KQVector.h"

class Bone;

class LimbAnchor {
public:
    // Stream form: u8 attached, three f32 location, f32 time, f32 blend frames.
    static constexpr std::uint32_t kStreamSize = 21;

    // Detached, no time, no bones; the location is left (every caller sets it).
    void Reset();
    void Write(std::ostream& out) const;
    bool Read(std::istream& in);

    std::uint8_t mAttached = 0;
    KQVector3 mLocation{0.0f, 0.0f, 0.0f};
    float mTime = 0.0f;
    float mNumBlendFrames = 0.0f;
    Bone* fixedBone = nullptr;
    Bone* variableBone = nullptr;
    LimbAnchor* mNextLimbAnchor = nullptr;
    LimbAnchor* mPrevLimbAnchor = nullptr;
};

// The pool every list takes its anchors from ("Limb Anchor Data": 16 per block, 8 blocks
// at first, 8 more each time it runs empty).
KQMemoryPool<LimbAnchor>& GetLimbAnchorPool();

class LimbAnchorList {
public:
    bool IsEmpty() const { return mAnchors.IsEmpty(); }
    LimbAnchor* First() const { return mAnchors.First(); }
    LimbAnchor* Last() const { return mAnchors.Last(); }
    std::uint32_t Count() const { return mAnchors.Count(); }

    // A reset anchor from the pool linked at the tail (null when the pool is spent).
    LimbAnchor* Append();
    void RemoveHead() { mAnchors.RemoveHead(); }
    void Clear() { mAnchors.Clear(); }

    // u16 count, then the anchors from the head; Read appends (bones none).
    void Write(std::ostream& out) const;
    bool Read(std::istream& in);

private:
    PooledList<LimbAnchor, &LimbAnchor::mNextLimbAnchor, &LimbAnchor::mPrevLimbAnchor, &GetLimbAnchorPool> mAnchors;
};
