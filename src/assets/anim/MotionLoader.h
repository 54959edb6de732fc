// MotionLoader: reads one binary motion file (".smt", version 2.0) into a MotionData through
// the mod file system, with the key reduction and the root velocity extraction of its settings.
#pragma once

#include <cstdint>
#include <istream>

#include "assets/anim/IBoneList.h"
#include "assets/anim/MotionData.h"
#include "core/math/KQVector.h"
#include "core/text/KQString.h"

class MotionLoader {
public:
    enum ReductionMode : std::uint32_t {
        kReduction_None = 0,
        kReduction_ByRate = 1,
        kReduction_Unused = 2,
        kReduction_ByTolerance = 3,
    };
    static constexpr float kFileVersion = 2.0f;

    void SetBoneList(const IBoneList* boneList) { mBoneList = boneList; }
    void SetReductionMode(std::uint32_t mode) { mReductionMode = mode; }
    void SetReductionParameter(float parameter) { mReductionParameter = parameter; }
    void SetTranslationScale(const KQVector3& scale) { mTranslationScale = scale; }
    void SetExtractVelocity(std::uint8_t x, std::uint8_t y, std::uint8_t z) { Set3(mExtractVelocity, x, y, z); }
    void SetRebaseTranslation(std::uint8_t x, std::uint8_t y, std::uint8_t z) { Set3(mRebaseTranslation, x, y, z); }
    void SetRebaseOffset(const KQVector3& offset) { mRebaseOffset = offset; }

    // Finds "<name>.smt" through the mod file system and loads it into an empty motion.
    bool Load(MotionData& motion, const KQString& name, std::int16_t id, std::uint32_t flags);
    // The file's body after the version (frames, bones, tags and bone records); false,
    // with the motion partly filled, on anything it cannot use.
    bool LoadMotionDataBMF(MotionData& motion, std::istream& in) const;

private:
    static void Set3(std::uint8_t (&flags)[3], std::uint8_t x, std::uint8_t y, std::uint8_t z) {
        flags[0] = x;
        flags[1] = y;
        flags[2] = z;
    }
    bool LoadTranslationKeys(MotionData& motion, std::uint16_t bone, std::istream& in) const;
    bool LoadRotationKeys(MotionData& motion, std::uint16_t bone, std::istream& in) const;

    const IBoneList* mBoneList = nullptr;
    std::uint32_t mReductionMode = kReduction_None;
    float mReductionParameter = 0.0f;
    KQVector3 mTranslationScale{0.01f, 0.01f, 0.01f};
    std::uint8_t mExtractVelocity[3] = {0, 0, 0};
    std::uint8_t mRebaseTranslation[3] = {1, 1, 1};
    KQVector3 mRebaseOffset{0.0f, 0.0f, 0.0f};
};
