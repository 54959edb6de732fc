// CharacterLoader: reads a character file (a QOB model portion, then the bind-pose bone tree
// with its helper points) against a bone list, giving the registered model, a Bone tree
// whose offset matrices hold the inverse bind pose, and the helper and rain points.
#pragma once

#include <cstdint>
#include <istream>

#include "assets/character/HelperPoint.h"
#include "core/containers/KQArray.h"
#include "core/containers/KQArray16.h"
#include "core/math/KQQuat.h"
#include "core/math/KQVector.h"
#include "core/text/KQString.h"

class Bone;
class IBoneList;
class IKQModel;

class CharacterLoader {
public:
    // A bone record's type.
    static constexpr std::int32_t kBoneRecordType = 37;
    // Memory block of character models.
    static constexpr std::uint32_t kCharacterBlock = 1;

    CharacterLoader() = default;
    // Gives the model reference back and deletes the bone tree it still owns.
    ~CharacterLoader();
    CharacterLoader(const CharacterLoader&) = delete;
    CharacterLoader& operator=(const CharacterLoader&) = delete;

    // Opens the path (through the mod file system) and reads it under its file name.
    bool Open(const KQString& path, const IBoneList* boneList);
    // Reads a character from a stream at its version float. Fails with a line on channel 0
    // for a missing bone list, an unreadable model portion or a malformed skeleton (a
    // record of another type, a bone the list lacks or names twice, more than 32 bones,
    // a short stream); the loader then holds no skeleton.
    bool Read(std::istream& in, const KQString& name, const IBoneList* boneList);
    // The skeleton part alone, from the root bone record on (the model portion already read).
    bool ReadSkeleton(std::istream& in, const IBoneList* boneList);

    const KQString& GetName() const { return mName; }
    IKQModel* GetModel() const { return mModel; }
    std::uint16_t GetNumBones() const { return mNumBones; }
    Bone* GetRoot() const { return mRoot; }
    // A motion manager that takes the tree sets the root to none.
    void SetRoot(Bone* root) { mRoot = root; }
    const KQArray16<HelperPoint>& GetHelperPoints() const { return mHelperPoints; }
    const KQArray16<HelperPoint>& GetRainPoints() const { return mRainPoints; }

    // The model-space bind pose of one bone-list index (identity until read).
    struct BoneLoader {
        Bone* bone = nullptr;
        KQVector3 translation{0.0f, 0.0f, 0.0f};
        KQQuat rotation;
        float weight = 1.0f;
    };
    const KQArray<BoneLoader>& GetBoneLoaders() const { return mBoneLoaderList; }

private:
    bool ReadModelPortion(std::istream& in);
    Bone* ReadBone(std::istream& in, Bone* parent, const IBoneList& boneList, std::uint32_t depth);
    bool ReadHelperPoints(std::istream& in, std::uint16_t boneIndex);
    void ResolvePoints(KQArray16<HelperPoint>& points);
    void BuildOffsetMatrices();
    void Clear();

    KQString mName;
    IKQModel* mModel = nullptr;
    std::uint16_t mNumBones = 0;
    KQArray<BoneLoader> mBoneLoaderList{1};
    KQArray16<HelperPoint> mHelperPoints;
    KQArray16<HelperPoint> mRainPoints;
    Bone* mRoot = nullptr;
};
