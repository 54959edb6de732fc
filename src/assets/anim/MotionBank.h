// MotionBank: every motion of one skeleton, indexed by motion id, with its bank file
// ("motion.dat", "treadsmotion.dat"): one read with two shared key blocks for all keys.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>

#include "assets/anim/MotionData.h"
#include "core/text/KQString.h"

class MotionBank {
public:
    MotionBank() = default;
    MotionBank(const MotionBank&) = delete;
    MotionBank& operator=(const MotionBank&) = delete;

    // Frees all motions and makes n empty ones.
    void SetNumMotions(std::uint16_t n);
    std::uint16_t GetNumMotions() const { return mNumMotions; }
    // The motion of that id, or null when the id is not below the count.
    MotionData* GetMotionData(std::uint32_t id) const { return id < mNumMotions ? &mMotions[id] : nullptr; }
    std::uint32_t GetTotalRotationKeys() const { return mTotalRotationKeys; }
    std::uint32_t GetTotalTranslationKeys() const { return mTotalTranslationKeys; }

    // The bank file through the mod file system (a path with a drive is opened as it is).
    bool ReadMotionDataBank(const KQString& path);
    // Writes the bank unless a file exists at the path already.
    bool WriteMotionDataBank(const KQString& path);

    // The bank's stream form. Read fails, leaving the bank empty, when the records do not
    // match the header (more keys than its totals, a short stream).
    bool Read(std::istream& in);
    void Write(std::ostream& out);

private:
    std::uint32_t mTotalRotationKeys = 0;
    std::uint32_t mTotalTranslationKeys = 0;
    std::uint16_t mNumMotions = 0;
    std::unique_ptr<MotionData[]> mMotions;
    // The key blocks the motions read from the file point into.
    std::shared_ptr<BoneKeyPools> mKeyPools;
};
