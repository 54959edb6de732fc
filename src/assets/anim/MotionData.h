// MotionData: one skeletal animation: per bone its translation and rotation keys, the frame
// count, named key-frame tags, the root's steady movement per frame, a flag word and an id.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>

#include "assets/anim/BoneMotionData.h"
#include "core/math/KQQuat.h"
#include "core/math/KQVector.h"
#include "core/text/KQString.h"

struct KeyFrameTag {
    std::uint16_t frame = 0;
    KQString id;
};

class MotionData {
public:
    explicit MotionData(std::int16_t motionID = 0) : mMotionID(motionID) {}
    MotionData(const MotionData&) = delete;
    MotionData& operator=(const MotionData&) = delete;

    // Sets both counts and makes numBones empty bone records (once per motion).
    void Allocate(std::uint16_t numFrames, std::uint16_t numBones);

    std::uint16_t GetNumFrames() const { return mNumFrames; }
    std::uint16_t GetNumBones() const { return mNumBones; }
    const KQVector3& GetVelocity() const { return mVelocity; }
    void SetVelocity(const KQVector3& velocity) { mVelocity = velocity; }
    std::uint32_t GetMotionFlags() const { return mMotionFlags; }
    void SetMotionFlags(std::uint32_t flags) { mMotionFlags = flags; }
    std::int16_t GetMotionID() const { return mMotionID; }
    void SetMotionID(std::int16_t id) { mMotionID = id; }

    // Key arrays of one bone; a bone at or past the count changes nothing.
    void SetNumTranslationKeys(std::uint16_t bone, std::uint16_t count);
    void SetNumRotationKeys(std::uint16_t bone, std::uint16_t count);
    // False, storing nothing, when the frame is not below the frame count.
    bool SetTranslationKey(std::uint16_t bone, std::uint16_t index, std::uint16_t frame, const KQVector3& position);
    bool SetRotationKey(std::uint16_t bone, std::uint16_t index, std::uint16_t frame, const KQQuat& rotation);
    std::uint16_t GetNumTranslationKeys(std::uint16_t bone) const;
    std::uint16_t GetNumRotationKeys(std::uint16_t bone) const;
    std::uint32_t GetTotalTranslationKeys() const;
    std::uint32_t GetTotalRotationKeys() const;
    const BoneMotionData* GetBoneMotionData(std::uint16_t bone) const { return bone < mNumBones ? &mBoneMotionData[bone] : nullptr; }

    // The bone's value at a fractional frame in [0, frame count).
    void GetTranslation(float frame, std::uint16_t bone, KQVector3& position) const;
    void GetRotation(float frame, std::uint16_t bone, KQQuat& rotation) const;

    // Tags: allocated once; index below the count, id not empty.
    void SetNumKeyFrameTags(std::uint16_t n);
    void SetKeyFrameTag(std::uint16_t index, std::uint16_t frame, const KQString& id);
    std::uint16_t GetNumKeyFrameTags() const { return mNumKeyFrameTags; }
    const KeyFrameTag* GetKeyFrameTag(std::uint16_t index) const { return index < mNumKeyFrameTags ? &mKeyFrameTags[index] : nullptr; }

    std::uint32_t GetMemorySize() const;

    // The bank record. Read fails on a short or inconsistent record (the bone keys come
    // from the current key pools, see BoneMotionData).
    bool Read(std::istream& in);
    void Write(std::ostream& out) const;

    // Every r-th key of every bone and the last, then the redundant ones (tolerance 1e-6).
    void ReduceKeysByRate(std::int32_t reductionRate);
    void ReduceKeysByTolerance(float tolerance);
    // Takes the root's steady movement (first to last key) out of its translation keys on
    // the extracted axes into the velocity; a root without translation keys is left as it is.
    void ExtractVelocity(const std::uint8_t extract[3], const std::uint8_t rebase[3], const KQVector3& offset);
    // Thins all bones to one common set of key indices (one rotation key per frame expected).
    void DownSampleRotations(float tolerance);

private:
    std::uint16_t mNumFrames = 0;
    std::uint16_t mNumBones = 0;
    std::unique_ptr<BoneMotionData[]> mBoneMotionData;
    std::uint16_t mNumKeyFrameTags = 0;
    std::unique_ptr<KeyFrameTag[]> mKeyFrameTags;
    KQVector3 mVelocity{0.0f, 0.0f, 0.0f};
    std::uint32_t mMotionFlags = 0;
    std::int16_t mMotionID = 0;
};
