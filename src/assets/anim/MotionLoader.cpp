#include "assets/anim/MotionLoader.h"

#include <vector>

#include "assets/anim/AnimStreams.h"
#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/files/KQModSystem.h"
#include "core/files/KQPath.h"
#include "core/streams/KQStreamIO.h"

namespace {

// The file's key records: i32 frame and three floats, or four for a rotation.
struct FileTranslationKey {
    std::int32_t frame;
    float x, y, z;
};
struct FileRotationKey {
    std::int32_t frame;
    float x, y, z, w;
};
static_assert(sizeof(FileTranslationKey) == 16 && sizeof(FileRotationKey) == 20, "motion file key records");

constexpr std::int32_t kMaxFrames = 65535;

// count records of Key, read in one block after the stream shows it holds them; only
// those whose frame lies in [0, numFrames) are kept.
template <typename Key>
bool ReadKeys(std::istream& in, std::int32_t numFrames, std::vector<Key>& kept) {
    std::int32_t count = 0;
    if (!AnimReadFits(in, 4) || !KQReadLong(in, &count)) return false;
    if (count < 0 || !AnimReadFits(in, std::uint64_t(count) * sizeof(Key))) return false;
    std::vector<Key> keys(static_cast<std::size_t>(count));
    if (count > 0 && !KQReadData(in, keys.data(), keys.size() * sizeof(Key))) return false;
    kept.clear();
    for (const Key& key : keys) {
        if (key.frame >= 0 && key.frame < numFrames) kept.push_back(key);
    }
    // A bone holds at most 65535 keys of a kind.
    return kept.size() <= 0xFFFFu;
}

}  // namespace

bool MotionLoader::Load(MotionData& motion, const KQString& name, std::int16_t id, std::uint32_t flags) {
    KQASSERT(motion.GetNumFrames() == 0);
    if (!mBoneList) {
        KQChannelText(0, "MOTIONLOADER: Error: mBoneList == NULL\n");
        return false;
    }
    if (name.IsEmpty()) {
        KQChannelText(0, "MOTIONLOADER: Error: filename is empty\n");
        return false;
    }
    KQModSystem* mods = KQModSystem::Get();
    if (!mods) return false;
    // The mod file system names its files in lower case.
    KQString path = name;
    path.ToLower();
    KQChangeFileExtension(path, "smt");
    KQString fullPath;
    if (!mods->FindFile(path, &fullPath) || !KQFileExists(fullPath)) return false;
    std::istream* in = mods->OpenForReadBinary(fullPath);
    if (!in) {
        KQError(2, "MotionLoader: Could not open file %s", fullPath.CStr());
        return false;
    }
    KQModStreamCloser closer(in);
    float version = 0.0f;
    if (!AnimReadFits(*in, 4) || !KQReadFloat(*in, &version) || version != kFileVersion) return false;
    if (!LoadMotionDataBMF(motion, *in)) return false;
    motion.SetMotionID(id);
    switch (mReductionMode) {
        case kReduction_ByRate: motion.ReduceKeysByRate(static_cast<std::int32_t>(mReductionParameter)); break;
        case kReduction_ByTolerance: motion.ReduceKeysByTolerance(mReductionParameter); break;
        default: break;
    }
    motion.ExtractVelocity(mExtractVelocity, mRebaseTranslation, mRebaseOffset);
    motion.SetMotionFlags(flags);
    KQChannelLine(0, "Loaded motion: ", name.CStr(), ". Size: ", motion.GetMemorySize());
    return true;
}

bool MotionLoader::LoadMotionDataBMF(MotionData& motion, std::istream& in) const {
    if (!mBoneList) return false;
    std::int32_t numFrames = 0;
    if (!AnimReadFits(in, 4) || !KQReadLong(in, &numFrames)) return false;
    // Frame numbers are 16-bit: a longer motion cannot be held.
    if (numFrames > kMaxFrames) return false;
    motion.Allocate(static_cast<std::uint16_t>(numFrames > 0 ? numFrames : 0), mBoneList->GetNumBones());
    if (numFrames <= 1) return false;
    std::int32_t numNodes = 0;
    std::uint16_t numTags = 0;
    if (!AnimReadFits(in, 6) || !KQReadLong(in, &numNodes) || !KQReadUInt16(in, &numTags)) return false;
    if (numNodes < 0) return false;
    // Each tag takes a frame and a string length at least.
    if (!AnimReadFits(in, std::uint64_t{numTags} * 6)) return false;
    motion.SetNumKeyFrameTags(numTags);
    if (motion.GetNumKeyFrameTags() != numTags) return false;
    for (std::uint16_t i = 0; i < numTags; ++i) {
        std::uint16_t frame = 0;
        KQString id;
        if (!AnimReadFits(in, 2) || !KQReadUInt16(in, &frame) || !AnimReadString(in, id)) return false;
        if (id.IsEmpty()) return false;
        motion.SetKeyFrameTag(i, frame, id);
    }
    for (std::int32_t node = 0; node < numNodes; ++node) {
        KQString boneName;
        if (!AnimReadString(in, boneName)) return false;
        boneName.ToLower();
        std::uint16_t bone = 0;
        if (!mBoneList->FindBone(boneName, bone) || bone >= motion.GetNumBones()) {
            KQChannelText(0, "LoadMotionDataBMF: Cannot Load data for Bone: ", boneName.CStr(), "\n");
            return false;
        }
        if (!LoadTranslationKeys(motion, bone, in) || !LoadRotationKeys(motion, bone, in)) return false;
    }
    return true;
}

bool MotionLoader::LoadTranslationKeys(MotionData& motion, std::uint16_t bone, std::istream& in) const {
    std::vector<FileTranslationKey> keys;
    if (!ReadKeys(in, motion.GetNumFrames(), keys)) return false;
    const std::uint16_t count = static_cast<std::uint16_t>(keys.size());
    motion.SetNumTranslationKeys(bone, count);
    if (motion.GetNumTranslationKeys(bone) != count) return false;
    for (std::uint16_t i = 0; i < count; ++i) {
        const FileTranslationKey& key = keys[i];
        const KQVector3 position(key.x * mTranslationScale.x, key.y * mTranslationScale.y, key.z * mTranslationScale.z);
        motion.SetTranslationKey(bone, i, static_cast<std::uint16_t>(key.frame), position);
    }
    return true;
}

bool MotionLoader::LoadRotationKeys(MotionData& motion, std::uint16_t bone, std::istream& in) const {
    std::vector<FileRotationKey> keys;
    if (!ReadKeys(in, motion.GetNumFrames(), keys)) return false;
    const std::uint16_t count = static_cast<std::uint16_t>(keys.size());
    motion.SetNumRotationKeys(bone, count);
    if (motion.GetNumRotationKeys(bone) != count) return false;
    for (std::uint16_t i = 0; i < count; ++i) {
        const FileRotationKey& key = keys[i];
        motion.SetRotationKey(bone, i, static_cast<std::uint16_t>(key.frame), KQQuat(key.x, key.y, key.z, key.w));
    }
    return true;
}
