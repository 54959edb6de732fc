// MotionPlayInfo: one motion playing or queued on a root bone, or two played together at a
// fixed mix, with its frame and blend-in; MotionPlayInfoList keeps a bone's entries, oldest first.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "assets/anim/PooledList.h"
#include "core/containers/KQMemoryPool.h"
#include "core/math/KQQuat.h"
#include "core/math/KQVector.h"

class MotionBank;
class MotionData;

class MotionPlayInfo {
public:
    static constexpr std::uint32_t kMaxBlendedAnimations = 2;
    // Stream form of one entry: u16 id, four u8 flags, two f32, u8, four f32.
    static constexpr std::uint32_t kStreamSize = 31;

    void SetMotionData(std::uint32_t ndx, MotionData* motion);
    MotionData* GetMotionData(std::uint32_t ndx) const;
    bool IsMotionData(std::uint32_t ndx, const MotionData* motion) const { return GetMotionData(ndx) == motion; }

    float GetStartFrame() const { return mStartFrame; }
    void SetStartFrame(float frame) { mStartFrame = frame; }
    float GetFrameNumber() const { return mFrameNumber; }
    void SetFrameNumber(float frame) { mFrameNumber = frame; }
    float GetNumBlendFrames() const { return mNumBlendFrames; }
    void SetNumBlendFrames(float frames) { mNumBlendFrames = frames; }
    float GetBlendFrame() const { return mBlendFrame; }
    void SetBlendFrame(float frame) { mBlendFrame = frame; }
    float GetNumBlendOutFrames() const { return mNumBlendOutFrames; }
    void SetNumBlendOutFrames(float frames) { mNumBlendOutFrames = frames; }
    float GetLerpFactor() const { return mLerpFactor; }
    void SetLerpFactor(float factor) { mLerpFactor = factor; }
    float GetWeightOn1() const { return mWeightOn1; }
    void SetWeightOn1(float weight) { mWeightOn1 = weight; }

    bool GetLoop() const { return mLoop; }
    void SetLoop(bool on) { mLoop = on; }
    bool GetInterruptCurrentMotion() const { return mInterruptCurrentMotion; }
    void SetInterruptCurrentMotion(bool on) { mInterruptCurrentMotion = on; }
    bool GetReturnToParent() const { return mReturnToParent; }
    void SetReturnToParent(bool on) { mReturnToParent = on; }
    bool IsCurrentlyPlaying() const { return mCurrentlyPlaying; }
    void SetCurrentlyPlaying(bool on) { mCurrentlyPlaying = on; }
    bool GetReserved() const { return mReserved; }
    void SetReserved(bool on) { mReserved = on; }

    MotionPlayInfo* GetNext() const { return mNextMotionPlayInfo; }
    MotionPlayInfo* GetPrev() const { return mPrevMotionPlayInfo; }

    // Clears motions, flags and frames; the weight becomes 1 (motion 0 only). The
    // blend-out frames keep their value.
    void Reset();
    // Motion 0, flags and frames of the other entry; not motion 1, the weight or links.
    void CopyFrom(const MotionPlayInfo& other);

    // N0, or N0 w + N1 (1 - w) for two motions.
    float GetNumFrames() const;
    // The bone's value at a frame of the entry; two motions play at the same phase.
    void GetRotation(float frame, std::uint16_t boneIndex, KQQuat& rotation) const;
    void GetLocation(float frame, std::uint16_t boneIndex, KQVector3& location) const;
    void GetVelocity(KQVector3& velocity) const;
    std::uint16_t HasTranslationKeys(std::uint16_t boneIndex) const;
    std::uint16_t HasRotationKeys(std::uint16_t boneIndex) const;
    std::uint32_t GetMotionFlags() const;
    bool UsesMotion(std::uint16_t motionID) const;

    // The frame advances up to and including the frame count; the blend frame freely.
    void AdvanceFrame(float frames);
    void AdvanceBlendFrame(float frames) { mBlendFrame += frames; }

    void Write(std::ostream& out) const;
    // Motion 0 is looked up by id in the bank; an id the bank lacks leaves it null.
    bool Read(std::istream& in, const MotionBank* bank);

private:
    friend class MotionPlayInfoList;
    // The frames of both motions at the same phase as the entry's frame.
    void GetPhaseFrames(float frame, float& f0, float& f1) const;

    MotionData* mMotionData[kMaxBlendedAnimations] = {nullptr, nullptr};
    float mStartFrame = 0.0f;
    float mFrameNumber = 0.0f;
    float mNumBlendFrames = 0.0f;
    float mBlendFrame = 0.0f;
    float mNumBlendOutFrames = 0.0f;
    float mLerpFactor = 0.0f;
    float mWeightOn1 = 1.0f;
    MotionPlayInfo* mNextMotionPlayInfo = nullptr;
    MotionPlayInfo* mPrevMotionPlayInfo = nullptr;
    bool mLoop : 1 = false;
    bool mInterruptCurrentMotion : 1 = false;
    bool mReturnToParent : 1 = false;
    bool mCurrentlyPlaying : 1 = false;
    bool mReserved : 1 = false;
};

// The pool every list takes its entries from ("Motion Play Info Data": 256 per block,
// 4 blocks at first, 1 more each time it runs empty).
KQMemoryPool<MotionPlayInfo>& GetMotionPlayInfoPool();

class MotionPlayInfoList {
public:
    bool IsEmpty() const { return mEntries.IsEmpty(); }
    MotionPlayInfo* First() const { return mEntries.First(); }
    MotionPlayInfo* Last() const { return mEntries.Last(); }
    std::uint32_t Count() const { return mEntries.Count(); }

    // A reset entry from the pool linked after the tail (null when the pool is spent).
    MotionPlayInfo* Append();
    void RemoveHead() { mEntries.RemoveHead(); }
    void RemoveTail() { mEntries.RemoveTail(); }
    void Clear() { mEntries.Clear(); }
    // The newest entry that has started or is set to interrupt; none when the head has
    // not started.
    MotionPlayInfo* GetLastPlaying() const;

    // The started entries, newest to oldest, blended into one rotation or location of a
    // bone (each older one under the newer by the newer's lerp factor); false, with a
    // line, for an empty list. currentLocation stands in for entries without keys.
    bool GetRotation(std::uint16_t boneIndex, KQQuat& rotation) const;
    bool GetLocation(std::uint16_t boneIndex, const KQVector3& currentLocation, KQVector3& location) const;

    // u16 count, then the entries from the head. Read appends; entries whose motion the
    // bank lacks are dropped (they could not be sampled).
    void Write(std::ostream& out) const;
    bool Read(std::istream& in, const MotionBank* bank);

private:
    PooledList<MotionPlayInfo, &MotionPlayInfo::mNextMotionPlayInfo, &MotionPlayInfo::mPrevMotionPlayInfo,
               &GetMotionPlayInfoPool>
        mEntries;
};
