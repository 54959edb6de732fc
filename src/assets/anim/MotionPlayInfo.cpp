#include "assets/anim/MotionPlayInfo.h"

#include <cmath>

#include "assets/anim/AnimStreams.h"
#include "assets/anim/MotionBank.h"
#include "assets/anim/MotionData.h"
#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/streams/KQStreamIO.h"

KQMemoryPool<MotionPlayInfo>& GetMotionPlayInfoPool() {
    static KQMemoryPool<MotionPlayInfo> pool(256, 4, 1, "Motion Play Info Data");
    return pool;
}

void MotionPlayInfo::SetMotionData(std::uint32_t ndx, MotionData* motion) {
    if (!KQVERIFY(ndx < kMaxBlendedAnimations)) return;
    mMotionData[ndx] = motion;
}

MotionData* MotionPlayInfo::GetMotionData(std::uint32_t ndx) const {
    if (!KQVERIFY(ndx < kMaxBlendedAnimations)) return nullptr;
    return mMotionData[ndx];
}

void MotionPlayInfo::Reset() {
    mMotionData[0] = mMotionData[1] = nullptr;
    mLoop = mInterruptCurrentMotion = mReturnToParent = mCurrentlyPlaying = mReserved = false;
    mFrameNumber = mStartFrame = mNumBlendFrames = mBlendFrame = mLerpFactor = 0.0f;
    mWeightOn1 = 1.0f;
}

void MotionPlayInfo::CopyFrom(const MotionPlayInfo& other) {
    mMotionData[0] = other.mMotionData[0];
    mLoop = other.mLoop;
    mInterruptCurrentMotion = other.mInterruptCurrentMotion;
    mReturnToParent = other.mReturnToParent;
    mCurrentlyPlaying = other.mCurrentlyPlaying;
    mReserved = other.mReserved;
    mStartFrame = other.mStartFrame;
    mFrameNumber = other.mFrameNumber;
    mNumBlendFrames = other.mNumBlendFrames;
    mBlendFrame = other.mBlendFrame;
    mNumBlendOutFrames = other.mNumBlendOutFrames;
    mLerpFactor = other.mLerpFactor;
}

float MotionPlayInfo::GetNumFrames() const {
    if (!KQVERIFY(mMotionData[0])) return 0.0f;
    const float n0 = static_cast<float>(mMotionData[0]->GetNumFrames());
    if (!mMotionData[1]) return n0;
    const float n1 = static_cast<float>(mMotionData[1]->GetNumFrames());
    return n0 * mWeightOn1 + n1 * (1.0f - mWeightOn1);
}

void MotionPlayInfo::GetPhaseFrames(float frame, float& f0, float& f1) const {
    const float n = GetNumFrames();
    f0 = n > 0.0f ? static_cast<float>(mMotionData[0]->GetNumFrames()) / n * frame : 0.0f;
    f1 = n > 0.0f ? static_cast<float>(mMotionData[1]->GetNumFrames()) / n * frame : 0.0f;
}

void MotionPlayInfo::GetRotation(float frame, std::uint16_t boneIndex, KQQuat& rotation) const {
    if (!KQVERIFY(mMotionData[0])) return;
    if (!mMotionData[1]) {
        mMotionData[0]->GetRotation(frame, boneIndex, rotation);
        return;
    }
    float f0, f1;
    GetPhaseFrames(frame, f0, f1);
    KQQuat r0, r1;
    mMotionData[0]->GetRotation(f0, boneIndex, r0);
    mMotionData[1]->GetRotation(f1, boneIndex, r1);
    KQQuat::FastSlerp(rotation, r1, r0, mWeightOn1);
}

void MotionPlayInfo::GetLocation(float frame, std::uint16_t boneIndex, KQVector3& location) const {
    if (!KQVERIFY(mMotionData[0])) return;
    if (!mMotionData[1]) {
        mMotionData[0]->GetTranslation(frame, boneIndex, location);
        return;
    }
    float f0, f1;
    GetPhaseFrames(frame, f0, f1);
    KQVector3 r0, r1;
    mMotionData[0]->GetTranslation(f0, boneIndex, r0);
    mMotionData[1]->GetTranslation(f1, boneIndex, r1);
    location = r1 + (r0 - r1) * mWeightOn1;
}

void MotionPlayInfo::GetVelocity(KQVector3& velocity) const {
    if (!KQVERIFY(mMotionData[0])) return;
    if (!mMotionData[1]) {
        velocity = mMotionData[0]->GetVelocity();
        return;
    }
    const float angle = mWeightOn1 * 1.5707964f;
    velocity = mMotionData[0]->GetVelocity() * std::sin(angle) + mMotionData[1]->GetVelocity() * std::cos(angle);
}

std::uint16_t MotionPlayInfo::HasTranslationKeys(std::uint16_t boneIndex) const {
    return mMotionData[0] ? mMotionData[0]->GetNumTranslationKeys(boneIndex) : 0;
}

std::uint16_t MotionPlayInfo::HasRotationKeys(std::uint16_t boneIndex) const {
    return mMotionData[0] ? mMotionData[0]->GetNumRotationKeys(boneIndex) : 0;
}

std::uint32_t MotionPlayInfo::GetMotionFlags() const { return mMotionData[0] ? mMotionData[0]->GetMotionFlags() : 0; }

bool MotionPlayInfo::UsesMotion(std::uint16_t motionID) const {
    for (const MotionData* motion : mMotionData) {
        if (motion && static_cast<std::uint16_t>(motion->GetMotionID()) == motionID) return true;
    }
    return false;
}

void MotionPlayInfo::AdvanceFrame(float frames) {
    const float n = GetNumFrames();
    mFrameNumber = mFrameNumber + frames < n ? mFrameNumber + frames : n;
}

void MotionPlayInfo::Write(std::ostream& out) const {
    const std::uint16_t motionID = mMotionData[0] ? static_cast<std::uint16_t>(mMotionData[0]->GetMotionID()) : 0xFFFF;
    const std::uint8_t flags[4] = {mLoop, mInterruptCurrentMotion, mReturnToParent, mCurrentlyPlaying};
    const std::uint8_t reserved = mReserved;
    KQWriteUInt16(out, &motionID);
    KQWriteData(out, flags, 4);
    KQWriteFloat(out, &mStartFrame);
    KQWriteFloat(out, &mFrameNumber);
    KQWriteByte(out, &reserved);
    KQWriteFloat(out, &mNumBlendFrames);
    KQWriteFloat(out, &mBlendFrame);
    KQWriteFloat(out, &mNumBlendOutFrames);
    KQWriteFloat(out, &mLerpFactor);
}

bool MotionPlayInfo::Read(std::istream& in, const MotionBank* bank) {
    if (!AnimReadFits(in, kStreamSize)) return false;
    std::uint16_t motionID = 0;
    std::uint8_t flags[4] = {0, 0, 0, 0};
    std::uint8_t reserved = 0;
    KQReadUInt16(in, &motionID);
    KQReadData(in, flags, 4);
    KQReadFloat(in, &mStartFrame);
    KQReadFloat(in, &mFrameNumber);
    KQReadByte(in, &reserved);
    KQReadFloat(in, &mNumBlendFrames);
    KQReadFloat(in, &mBlendFrame);
    KQReadFloat(in, &mNumBlendOutFrames);
    KQReadFloat(in, &mLerpFactor);
    if (in.fail()) return false;
    mLoop = flags[0] != 0;
    mInterruptCurrentMotion = flags[1] != 0;
    mReturnToParent = flags[2] != 0;
    mCurrentlyPlaying = flags[3] != 0;
    mReserved = reserved != 0;
    mMotionData[0] = bank ? bank->GetMotionData(motionID) : nullptr;
    mMotionData[1] = nullptr;
    mWeightOn1 = 1.0f;
    return true;
}

MotionPlayInfo* MotionPlayInfoList::Append() {
    MotionPlayInfo* info = mEntries.Append();
    if (info) info->Reset();
    return info;
}

MotionPlayInfo* MotionPlayInfoList::GetLastPlaying() const {
    if (!First() || !First()->mCurrentlyPlaying) return nullptr;
    for (MotionPlayInfo* info = Last(); info; info = info->mPrevMotionPlayInfo) {
        if (info->mCurrentlyPlaying || info->mInterruptCurrentMotion) return info;
    }
    return nullptr;
}

bool MotionPlayInfoList::GetRotation(std::uint16_t boneIndex, KQQuat& rotation) const {
    if (IsEmpty()) {
        KQChannelText(0, "BONE: GetRotation cannot get data.\n");
        return false;
    }
    KQQuat result;
    float weight = 0.0f;
    for (const MotionPlayInfo* info = Last(); info; info = info->mPrevMotionPlayInfo) {
        if (!info->mCurrentlyPlaying) continue;
        KQQuat value;
        if (info->mMotionData[0] && info->HasRotationKeys(boneIndex)) info->GetRotation(info->mFrameNumber, boneIndex, value);
        KQQuat::Nlerp(result, value, result, weight);
        weight = info->mLerpFactor;
    }
    rotation = result;
    return true;
}

bool MotionPlayInfoList::GetLocation(std::uint16_t boneIndex, const KQVector3& currentLocation, KQVector3& location) const {
    if (IsEmpty()) {
        KQChannelText(0, "BONE: GetLocation cannot get data.\n");
        return false;
    }
    KQVector3 result(0.0f, 0.0f, 0.0f);
    float weight = 0.0f;
    for (const MotionPlayInfo* info = Last(); info; info = info->mPrevMotionPlayInfo) {
        if (!info->mCurrentlyPlaying) continue;
        KQVector3 value = currentLocation;
        if (info->mMotionData[0] && info->HasTranslationKeys(boneIndex)) info->GetLocation(info->mFrameNumber, boneIndex, value);
        result = (result - value) * weight + value;
        weight = info->mLerpFactor;
    }
    location = result;
    return true;
}

void MotionPlayInfoList::Write(std::ostream& out) const {
    const std::uint16_t count = static_cast<std::uint16_t>(Count());
    KQWriteUInt16(out, &count);
    std::uint16_t written = 0;
    for (const MotionPlayInfo* info = First(); info && written < count; info = info->mNextMotionPlayInfo, ++written) info->Write(out);
}

bool MotionPlayInfoList::Read(std::istream& in, const MotionBank* bank) {
    std::uint16_t count = 0;
    if (!AnimReadFits(in, 2) || !KQReadUInt16(in, &count)) return false;
    if (!AnimReadFits(in, std::uint64_t{count} * MotionPlayInfo::kStreamSize)) return false;
    for (std::uint16_t i = 0; i < count; ++i) {
        MotionPlayInfo* info = Append();
        if (!info) return false;
        if (!info->Read(in, bank)) {
            RemoveTail();
            return false;
        }
        // An entry without its motion could never be sampled: it is not kept.
        if (!info->mMotionData[0]) RemoveTail();
    }
    return true;
}
