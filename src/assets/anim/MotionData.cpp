/*
 * Holds one motion as rotation and translation keys per bone plus tags on frames, with its stream
 * record and the tools that thin its keys. A motion is built by Allocate, then the key counts of
 * the bones, then the keys; Read does the same from a stream. ExtractVelocity moves the steady
 * travel of bone 0 into the motion's velocity. DownSampleRotations needs a key on each frame, so
 * it does nothing once another reduction has taken rotation keys away.
 */
#include "assets/anim/MotionData.h"

#include <cmath>
#include <new>
#include <vector>

#include "assets/anim/AnimStreams.h"
#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/streams/KQStreamIO.h"

namespace {

// Smallest bank record of a bone (two key counts) and of a tag (frame and length).
constexpr std::uint32_t kMinBoneRecordBytes = 4;
// These bound a count before memory is allocated for it: 1000 bones need at least 4000 bytes left
// in the stream.
constexpr std::uint32_t kMinTagRecordBytes = 6;

}  // namespace

void MotionData::Allocate(std::uint16_t numFrames, std::uint16_t numBones) {
    if (!KQVERIFY(mBoneMotionData == nullptr)) return;
    mNumFrames = numFrames;
    // The bone count stays 0 unless the array exists. Other methods rely on that and check just
    // the bone index before using the array.
    mNumBones = 0;
    if (numBones > 0) {
        mBoneMotionData.reset(new (std::nothrow) BoneMotionData[numBones]);
        if (mBoneMotionData) mNumBones = numBones;
    }
}

void MotionData::SetNumTranslationKeys(std::uint16_t bone, std::uint16_t count) {
    if (!mBoneMotionData || bone >= mNumBones) return;
    mBoneMotionData[bone].SetNumTranslationKeys(count);
}

void MotionData::SetNumRotationKeys(std::uint16_t bone, std::uint16_t count) {
    if (!mBoneMotionData || bone >= mNumBones) return;
    mBoneMotionData[bone].SetNumRotationKeys(count);
}

// Refuses a frame outside the motion or an unknown bone; the key index is passed on unchecked, so
// the key count must be set first.
bool MotionData::SetTranslationKey(std::uint16_t bone, std::uint16_t index, std::uint16_t frame, const KQVector3& position) {
    if (frame >= mNumFrames || bone >= mNumBones) return false;
    mBoneMotionData[bone].SetTranslationKey(frame, index, position);
    return true;
}

bool MotionData::SetRotationKey(std::uint16_t bone, std::uint16_t index, std::uint16_t frame, const KQQuat& rotation) {
    if (frame >= mNumFrames || bone >= mNumBones) return false;
    mBoneMotionData[bone].SetRotationKey(frame, index, rotation);
    return true;
}

std::uint16_t MotionData::GetNumTranslationKeys(std::uint16_t bone) const {
    return bone < mNumBones ? mBoneMotionData[bone].GetNumTranslationKeys() : 0;
}

std::uint16_t MotionData::GetNumRotationKeys(std::uint16_t bone) const {
    return bone < mNumBones ? mBoneMotionData[bone].GetNumRotationKeys() : 0;
}

std::uint32_t MotionData::GetTotalTranslationKeys() const {
    std::uint32_t total = 0;
    for (std::uint16_t i = 0; i < mNumBones; ++i) total += mBoneMotionData[i].GetNumTranslationKeys();
    return total;
}

std::uint32_t MotionData::GetTotalRotationKeys() const {
    std::uint32_t total = 0;
    for (std::uint16_t i = 0; i < mNumBones; ++i) total += mBoneMotionData[i].GetNumRotationKeys();
    return total;
}

void MotionData::GetTranslation(float frame, std::uint16_t bone, KQVector3& position) const {
    KQASSERT(frame >= 0.0f && frame < static_cast<float>(mNumFrames));
    // For an unknown bone the caller's value is left as it was.
    if (!KQVERIFY(bone < mNumBones)) return;
    mBoneMotionData[bone].GetTranslation(frame, position);
}

void MotionData::GetRotation(float frame, std::uint16_t bone, KQQuat& rotation) const {
    KQASSERT(frame >= 0.0f && frame < static_cast<float>(mNumFrames));
    if (!KQVERIFY(bone < mNumBones)) return;
    mBoneMotionData[bone].GetRotation(frame, rotation);
}

void MotionData::SetNumKeyFrameTags(std::uint16_t n) {
    if (!KQVERIFY(mKeyFrameTags == nullptr)) return;
    if (n == 0) return;
    mKeyFrameTags.reset(new (std::nothrow) KeyFrameTag[n]);
    // If the allocation fails the count is 0, which Read notices by comparing it with the
    // stream's.
    mNumKeyFrameTags = mKeyFrameTags ? n : 0;
}

void MotionData::SetKeyFrameTag(std::uint16_t index, std::uint16_t frame, const KQString& id) {
    if (!KQVERIFY(index < mNumKeyFrameTags)) return;
    KQASSERT(!id.IsEmpty());
    mKeyFrameTags[index].frame = frame;
    mKeyFrameTags[index].id = id;
}

std::uint32_t MotionData::GetMemorySize() const {
    std::uint32_t size = sizeof(MotionData);
    for (std::uint16_t i = 0; i < mNumBones; ++i) size += mBoneMotionData[i].GetMemorySize();
    for (std::uint16_t i = 0; i < mNumKeyFrameTags; ++i) size += sizeof(KeyFrameTag) + mKeyFrameTags[i].id.Length();
    return size;
}

// A failure part way leaves the motion partly filled, and it cannot be read again;
// MotionBank::Read then throws away all its motions.
bool MotionData::Read(std::istream& in) {
    if (mBoneMotionData || mKeyFrameTags) return false;  // a motion is read once
    std::uint16_t numFrames = 0, numBones = 0;
    if (!AnimReadFits(in, 4) || !KQReadUInt16(in, &numFrames) || !KQReadUInt16(in, &numBones)) return false;
    if (!AnimReadFits(in, std::uint64_t{numBones} * kMinBoneRecordBytes)) return false;
    Allocate(numFrames, numBones);
    if (mNumBones != numBones) return false;
    for (std::uint16_t i = 0; i < mNumBones; ++i) {
        if (!mBoneMotionData[i].Read(in)) return false;
    }
    std::uint16_t numTags = 0;
    // Motion id, velocity, flags and tag count: 20 bytes, checked together so the four reads need
    // no check each.
    if (!AnimReadFits(in, 2 + 12 + 4 + 2)) return false;
    KQReadInt16(in, &mMotionID);
    KQReadVector3(in, &mVelocity);
    KQReadUInt32(in, &mMotionFlags);
    KQReadUInt16(in, &numTags);
    if (in.fail() || !AnimReadFits(in, std::uint64_t{numTags} * kMinTagRecordBytes)) return false;
    SetNumKeyFrameTags(numTags);
    if (mNumKeyFrameTags != numTags) return false;
    for (std::uint16_t i = 0; i < numTags; ++i) {
        if (!AnimReadFits(in, 2) || !KQReadUInt16(in, &mKeyFrameTags[i].frame)) return false;
        if (!AnimReadString(in, mKeyFrameTags[i].id)) return false;
    }
    return true;
}

// The order of the fields must match Read exactly, as the record carries no markers.
void MotionData::Write(std::ostream& out) const {
    KQWriteUInt16(out, &mNumFrames);
    KQWriteUInt16(out, &mNumBones);
    for (std::uint16_t i = 0; i < mNumBones; ++i) mBoneMotionData[i].Write(out);
    KQWriteInt16(out, &mMotionID);
    KQWriteVector3(out, &mVelocity);
    KQWriteUInt32(out, &mMotionFlags);
    KQWriteUInt16(out, &mNumKeyFrameTags);
    for (std::uint16_t i = 0; i < mNumKeyFrameTags; ++i) {
        KQWriteUInt16(out, &mKeyFrameTags[i].frame);
        KQString::WriteBinary(out, mKeyFrameTags[i].id);
    }
}

void MotionData::ReduceKeysByRate(std::int32_t reductionRate) {
    for (std::uint16_t i = 0; i < mNumBones; ++i) {
        mBoneMotionData[i].ReduceTranslationKeysByRate(reductionRate);
        mBoneMotionData[i].ReduceRotationKeysByRate(reductionRate);
    }
    // Thinning by rate comes first; this pass then drops keys that the remaining neighbours make
    // needless, within a tiny tolerance.
    for (std::uint16_t i = 0; i < mNumBones; ++i) {
        mBoneMotionData[i].RemoveRedundantTranslationKeys(0.000001f);
        mBoneMotionData[i].RemoveRedundantRotationKeys(0.000001f);
    }
}

void MotionData::ReduceKeysByTolerance(float tolerance) {
    for (std::uint16_t i = 0; i < mNumBones; ++i) {
        mBoneMotionData[i].RemoveRedundantTranslationKeys(tolerance);
        mBoneMotionData[i].RemoveRedundantRotationKeys(tolerance);
    }
}

// Takes the average travel per frame out of bone 0 on the chosen axes and stores it as velocity
// per frame. Axes not chosen keep their keys and get velocity 0; rebase and offset have no effect
// on them.
void MotionData::ExtractVelocity(const std::uint8_t extract[3], const std::uint8_t rebase[3], const KQVector3& offset) {
    if (!KQVERIFY(mBoneMotionData != nullptr && mNumBones > 0)) return;
    BoneMotionData& root = mBoneMotionData[0];
    const std::uint16_t n = root.GetNumTranslationKeys();
    // Without a first and a last key (or with a single frame) there is nothing to take out.
    if (n == 0 || mNumFrames < 2) return;
    KQVector3 initial, final;
    // Copied out before the loop, which rewrites key 0 first while later keys still need the
    // original values.
    root.GetTranslationKey(0, initial);
    root.GetTranslationKey(static_cast<std::uint16_t>(n - 1), final);
    // Over 31 frames, travel from 2 to 62 is 60 / 30 = 2 per frame. A key of 22 on frame 10 then
    // becomes 22 - 20 = 2, or just the offset when rebased.
    const KQVector3 frameFactor = (final - initial) / static_cast<float>(mNumFrames - 1);
    if (!KQVERIFY(frameFactor.IsValid())) return;
    for (int axis = 0; axis < 3; ++axis) mVelocity[axis] = extract[axis] == 1 ? frameFactor[axis] : 0.0f;
    for (std::uint16_t k = 0; k < n; ++k) {
        KQVector3 value;
        std::uint16_t frame = 0;
        root.GetTranslationKey(k, value);
        root.GetTranslationKeyFrame(k, frame);
        const float f = static_cast<float>(frame);
        for (int axis = 0; axis < 3; ++axis) {
            if (extract[axis] != 1) continue;
            if (rebase[axis] == 1) value[axis] = value[axis] - initial[axis] - f * frameFactor[axis] + offset[axis];
            else value[axis] = value[axis] - f * frameFactor[axis];
        }
        root.SetTranslationKey(frame, k, value);
    }
}

// Chooses one set of frames for all bones by splitting the motion again and again at the frame
// that differs most from the start of its segment, then keeps only the keys on those frames.
void MotionData::DownSampleRotations(float tolerance) {
    if (mNumFrames <= 2 || !mBoneMotionData) return;
    const std::uint16_t last = static_cast<std::uint16_t>(mNumFrames - 1);
    // One rotation key per frame on every bone (and a translation key per frame where
    // there are any): otherwise the common key indices would not exist.
    for (std::uint16_t b = 0; b < mNumBones; ++b) {
        const BoneMotionData& bone = mBoneMotionData[b];
        // Key j is taken to be the key of frame j from here on.
        if (bone.GetNumRotationKeys() < mNumFrames) return;
        if (bone.GetNumTranslationKeys() != 0 && bone.GetNumTranslationKeys() < mNumFrames) return;
    }
    auto deviation = [&](std::uint16_t start, std::uint16_t j) {
        float sum = 0.0f;
        for (std::uint16_t b = 0; b < mNumBones; ++b) {
            KQQuat qs, qj;
            mBoneMotionData[b].GetRotationKey(start, qs);
            mBoneMotionData[b].GetRotationKey(j, qj);
            // A quaternion and its negative are the same rotation, hence the absolute value.
            // Rotations 90 degrees apart have a dot product of about 0.707, which gives 0.25 after
            // dividing by pi.
            float c = std::fabs(qs.Dot(qj));
            // Rounding can push the value just above 1, where acos has no result.
            if (1.0f - c > 0.000001f) sum += std::acos(c > 1.0f ? 1.0f : c) / 3.14159265f;
        }
        return mNumBones ? sum / static_cast<float>(mNumBones) : 0.0f;
    };
    std::vector<std::uint8_t> keepers(mNumFrames, 0);
    struct Segment {
        std::uint16_t start, end;
    };
    std::vector<Segment> work{{0, last}};
    while (!work.empty()) {
        const Segment s = work.back();
        work.pop_back();
        float maximum = 0.0f;
        std::uint16_t index = 0;
        for (std::uint16_t j = s.start + 1; j < s.end; ++j) {
            const float d = deviation(s.start, j);
            // Index 0 means nothing found yet; it cannot be a candidate, since j starts at 1 or
            // later.
            if (index == 0 || d > maximum) {
                maximum = d;
                index = j;
            }
        }
        // A tolerance of 0.001 splits only where the mean over the bones exceeds 0.1. A segment
        // with no frame inside leaves index at 0 and ends here, and since each split lies strictly
        // inside its segment, the work runs out.
        if (index == 0 || maximum == 0.0f || !(maximum > tolerance * 100.0f)) continue;
        keepers[index] = 1;
        work.push_back({index, s.end});
        work.push_back({s.start, index});
    }
    // The first and last frames are kept whatever the tolerance, so at least two keys remain.
    std::vector<std::uint16_t> indices{0};
    for (std::uint16_t j = 1; j < last; ++j) {
        if (keepers[j]) indices.push_back(j);
    }
    indices.push_back(last);
    const std::uint16_t numNewKeys = static_cast<std::uint16_t>(indices.size());
    for (std::uint16_t b = 0; b < mNumBones; ++b) {
        BoneMotionData& bone = mBoneMotionData[b];
        const bool hasTranslations = bone.GetNumTranslationKeys() != 0;
        std::vector<BoneTranslationKey> translations(hasTranslations ? numNewKeys : 0);
        std::vector<BoneRotationKey> rotations(numNewKeys);
        for (std::uint16_t i = 0; i < numNewKeys; ++i) {
            // Kept keys are copied out for the whole bone before the counts change below, because
            // they come from all over the old arrays.
            rotations[i] = bone.GetRotationKeys()[indices[i]];
            if (hasTranslations) {
                // The translation takes over the frame of the rotation key, so both tracks share
                // the same frames.
                translations[i].frame = rotations[i].frame;
                translations[i].position = bone.GetTranslationKeys()[indices[i]].position;
            }
        }
        bone.SetNumRotationKeys(numNewKeys);
        // Bounded by the count the bone reports, not the one asked for, in case it could not get
        // the storage.
        for (std::uint16_t i = 0; i < bone.GetNumRotationKeys(); ++i) bone.SetStoredRotationKey(i, rotations[i]);
        if (hasTranslations) {
            bone.SetNumTranslationKeys(numNewKeys);
            for (std::uint16_t i = 0; i < bone.GetNumTranslationKeys(); ++i) {
                bone.SetTranslationKey(translations[i].frame, i, translations[i].position);
            }
        }
    }
    KQChannelLine(0, "MotionData::DownSampleRotations(): before: ", mNumFrames);
    KQChannelLine(0, "MotionData::DownSampleRotations(): after: ", numNewKeys);
}
