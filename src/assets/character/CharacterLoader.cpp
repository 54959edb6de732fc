/*
 * Parses a character stream in the order it is laid out: a version float, the model portion, then
 * bone records nested depth first. ReadBone builds the tree and composes each bone's model-space
 * bind pose into the loader entry at its bone-list index, while ReadHelperPoints collects points
 * on the way. Only when the whole tree stands do ResolvePoints and BuildOffsetMatrices turn those
 * poses into bone-relative points and inverse bind matrices. A failed skeleton read drops the
 * tree, the points and the bone count together.
 */
#include "assets/character/CharacterLoader.h"

#include <new>

#include "assets/anim/AnimStreams.h"
#include "assets/anim/Bone.h"
#include "assets/anim/IBoneList.h"
#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/files/KQModSystem.h"
#include "core/files/KQPath.h"
#include "core/math/KQMatrix.h"
#include "core/math/KQMatrix33.h"
#include "core/streams/KQStreamIO.h"
#include "render/IKQModel.h"

namespace {

// The 4x4 bind matrix of a model-space pose in column form: the rotation's column-form 3x3
// block (the transpose of the row form the math library builds), the translation in the
// fourth column, (0, 0, 0, 1) below. The skin matrices use the same layout.
KQMatrix ColumnFormPose(const KQQuat& rotation, const KQVector3& translation) {
    KQMatrix33 r(rotation);
    KQMatrix m;
    m.Identity();
    for (int row = 0; row < 3; ++row) {
        // Swapping the indices makes the transpose: r(0, 1) lands in m(1, 0).
        for (int column = 0; column < 3; ++column) m(row, column) = r(column, row);
    }
    m(0, 3) = translation.x;
    m(1, 3) = translation.y;
    m(2, 3) = translation.z;
    return m;
}

}  // namespace

CharacterLoader::~CharacterLoader() { Clear(); }

// Returns to the empty state except for mName. Deleting the root takes the whole tree with it, and
// the entries of mBoneLoaderList only point into that tree, so the list is emptied too.
void CharacterLoader::Clear() {
    IKQModelSource::Release(mModel);
    mModel = nullptr;
    delete mRoot;
    mRoot = nullptr;
    mNumBones = 0;
    mBoneLoaderList.Clear();
    mHelperPoints.SetSize(0);
    mRainPoints.SetSize(0);
}

bool CharacterLoader::Open(const KQString& path, const IBoneList* boneList) {
    KQModSystem* mods = KQModSystem::Get();
    std::istream* in = mods ? mods->OpenForReadBinary(path) : nullptr;
    if (!in) {
        KQError(2, "CHARACTERLOADER: Could not open file %s", path.CStr());
        return false;
    }
    KQModStreamCloser closer(in);
    return Read(*in, KQGetFileName(path), boneList);
}

bool CharacterLoader::Read(std::istream& in, const KQString& name, const IBoneList* boneList) {
    // Tested before Clear, so a call without a bone list leaves an earlier character in place.
    if (!boneList) {
        KQDebugPrint("CHARACTERLOADER: NULL boneList.\n");
        return false;
    }
    Clear();
    mName = name;
    float version = 0.0f;
    // The version's value is not looked at; reading it moves the stream on to the model portion.
    if (!AnimReadFits(in, 4) || !KQReadFloat(in, &version)) {
        KQDebugPrintf("CHARACTERLOADER: %s is too short for its version.\n", name.CStr());
        return false;
    }
    if (!ReadModelPortion(in)) {
        KQDebugPrintf("CHARACTERLOADER: Error in load QOB portion of loading file %s\n", name.CStr());
        return false;
    }
    return ReadSkeleton(in, boneList);
}

// A model already registered under the name is kept; its portion is still parsed (into a
// temporary model released at once) to move the stream past it.
bool CharacterLoader::ReadModelPortion(std::istream& in) {
    IKQModelSource* models = IKQModelSource::Get();
    if (!models) return false;
    if (IKQModel* existing = models->GetModel(mName.CStr(), kCharacterBlock)) {
        // Set before the skip, so Clear gives the reference back even when the skip fails.
        mModel = existing;
        return models->SkipModelInStream(in, mName.CStr(), kCharacterBlock);
    }
    mModel = models->LoadModelFromStream(in, mName.CStr(), kCharacterBlock);
    return mModel != nullptr;
}

bool CharacterLoader::ReadSkeleton(std::istream& in, const IBoneList* boneList) {
    if (!boneList) {
        KQDebugPrint("CHARACTERLOADER: NULL boneList.\n");
        return false;
    }
    delete mRoot;
    mRoot = nullptr;
    mNumBones = 0;
    mHelperPoints.SetSize(0);
    mRainPoints.SetSize(0);
    mBoneLoaderList.Clear();
    if (!mBoneLoaderList.SetSize(boneList->GetNumBones())) return false;
    // ReadBone takes a null bone pointer to mean a free index, so every entry is wiped before a
    // new read.
    for (BoneLoader& entry : mBoneLoaderList) entry = BoneLoader{};

    mRoot = ReadBone(in, nullptr, *boneList, 0);
    // Motion managers address bones 0 to count - 1: a skeleton that skips one is refused.
    bool contiguous = mRoot != nullptr;
    // Each bone has an entry of its own, so mNumBones stays within the list. Bones 0, 1 and 3
    // count as three, entry 2 is empty, and the skeleton is refused.
    for (std::uint16_t i = 0; contiguous && i < mNumBones; ++i) contiguous = mBoneLoaderList[i].bone != nullptr;
    if (mRoot && !contiguous) {
        KQDebugPrintf("CHARACTERLOADER: %s: the bones are not the first %u of the bone list.\n", mName.CStr(),
                      mNumBones);
    }
    if (!mRoot || !contiguous || mRoot->GetBoneIndex() != 0) {
        if (mRoot && contiguous) KQDebugPrintf("CHARACTERLOADER: %s: the root bone is not bone 0.\n", mName.CStr());
        delete mRoot;
        mRoot = nullptr;
        mNumBones = 0;
        mHelperPoints.SetSize(0);
        mRainPoints.SetSize(0);
        return false;
    }
    // Rewrites the points in place from model space to bone-relative, so it must run just once per
    // read.
    ResolvePoints(mHelperPoints);
    ResolvePoints(mRainPoints);
    BuildOffsetMatrices();
    return true;
}

// One bone record and, depth first, its children. Null with a line for a malformed record;
// the caller deletes what was built (a bone owns its children and right siblings).
Bone* CharacterLoader::ReadBone(std::istream& in, Bone* parent, const IBoneList& boneList, std::uint32_t depth) {
    // The root has depth 0 and a bone is counted before its children are read, so with a limit of
    // 32 the 33rd record is refused. This also bounds the recursion, whatever child counts the
    // file claims.
    if (depth >= Bone::kMaxBones || mNumBones >= Bone::kMaxBones) {
        KQDebugPrintf("CHARACTERLOADER: %s has more than %u bones.\n", mName.CStr(), Bone::kMaxBones);
        return nullptr;
    }
    std::int32_t type = 0, version = 0;
    if (!AnimReadFits(in, 8) || !KQReadInt32(in, &type) || !KQReadInt32(in, &version)) {
        KQDebugPrintf("CHARACTERLOADER: %s ends inside a bone record.\n", mName.CStr());
        return nullptr;
    }
    if (type != kBoneRecordType) {
        KQDebugPrintf("CHARACTERLOADER: %s has a record of type %d where a bone belongs.\n", mName.CStr(), type);
        return nullptr;
    }
    KQString name;
    KQVector3 offset(0.0f, 0.0f, 0.0f);
    KQQuat rotation;
    // 28 bytes are three floats of offset and four of rotation.
    if (!AnimReadString(in, name) || !AnimReadFits(in, 28) || !KQReadVector3(in, &offset) ||
        !KQReadFloat4(in, &rotation)) {
        KQDebugPrintf("CHARACTERLOADER: %s ends inside a bone record.\n", mName.CStr());
        return nullptr;
    }
    name.ToLower();
    std::uint16_t index = 0;
    if (!boneList.FindBone(name, index) || index >= mBoneLoaderList.Size() || index >= Bone::kMaxBones) {
        KQDebugPrintf("CHARACTERLOADER: %s names bone \"%s\", which the bone list lacks.\n", mName.CStr(),
                      name.CStr());
        return nullptr;
    }
    BoneLoader& entry = mBoneLoaderList[index];
    if (entry.bone) {
        KQDebugPrintf("CHARACTERLOADER: %s names bone \"%s\" twice.\n", mName.CStr(), name.CStr());
        return nullptr;
    }

    Bone* bone = new (std::nothrow) Bone;
    if (!bone) return nullptr;
    bone->SetName(name);
    bone->SetBoneIndex(index);
    bone->SetParent(parent);
    bone->SetLocalLocation(offset);
    ++mNumBones;
    // Set before the children are read: it marks the index as taken, so a later record with the
    // same name is refused.
    entry.bone = bone;
    if (parent) {
        // The parent's entry already holds its full model-space pose, because a parent is read
        // before its children. With an unrotated parent at (0, 10, 0), an offset of (2, 0, 0)
        // gives (2, 10, 0).
        const BoneLoader& p = mBoneLoaderList[parent->GetBoneIndex()];
        entry.translation = p.rotation.Rotate(offset) + p.translation;
        entry.rotation = p.rotation * rotation;
    } else {
        entry.translation = offset;
        entry.rotation = rotation;
    }

    std::int32_t numChildren = 0;
    if (!ReadHelperPoints(in, index) || !AnimReadFits(in, 4) || !KQReadInt32(in, &numChildren)) {
        KQDebugPrintf("CHARACTERLOADER: %s ends inside bone \"%s\".\n", mName.CStr(), name.CStr());
        delete bone;
        return nullptr;
    }
    Bone* previous = nullptr;
    // A count of zero or less reads no child. Each child is linked at once, so deleting the bone
    // after a later failure frees the earlier children as well.
    for (std::int32_t i = 0; i < numChildren; ++i) {
        Bone* child = ReadBone(in, bone, boneList, depth + 1);
        if (!child) {
            delete bone;
            return nullptr;
        }
        // Children A, B and C are chained: A is the bone's left child, B the right sibling of A, C
        // the right sibling of B.
        if (previous) {
            previous->SetRightSibling(child);
        } else {
            bone->SetLeftChild(child);
        }
        previous = child;
    }
    return bone;
}

bool CharacterLoader::ReadHelperPoints(std::istream& in, std::uint16_t boneIndex) {
    std::uint32_t count = 0;
    if (!AnimReadFits(in, 4) || !KQReadUInt32(in, &count)) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        HelperPoint point;
        // Nine floats of rotation, row by row, then three of position, both still in model space.
        float transform[12];
        if (!AnimReadString(in, point.name) || !AnimReadFits(in, sizeof transform)) return false;
        for (float& value : transform) {
            if (!KQReadFloat(in, &value)) return false;
        }
        const KQMatrix33 rows(transform[0], transform[1], transform[2], transform[3], transform[4], transform[5],
                              transform[6], transform[7], transform[8]);
        point.rotation.FromMatrix(rows);
        point.position = KQVector3(transform[9], transform[10], transform[11]);
        point.mBoneIndex = boneIndex;
        // The word may stand anywhere in the name. Rain points lose their name and are reached by
        // index only.
        const bool rain = point.name.Contains(KQString("rain"));
        KQArray16<HelperPoint>& list = rain ? mRainPoints : mHelperPoints;
        if (rain) point.name = KQString();
        if (list.Size() == 0xFFFF) return false;
        if (list.Size() == list.Capacity()) {
            // The capacity goes 4, 8, 16 and so on; 32768 doubled would not fit 16 bits, so the
            // last step is 65535.
            const std::uint32_t grown = list.Capacity() < 4 ? 4u : list.Capacity() * 2u;
            if (!list.SetCapacity(static_cast<std::uint16_t>(grown < 0xFFFFu ? grown : 0xFFFFu))) return false;
        }
        if (!list.SetSize(static_cast<std::uint16_t>(list.Size() + 1))) return false;
        list[static_cast<std::uint16_t>(list.Size() - 1)] = point;
    }
    return true;
}

void CharacterLoader::ResolvePoints(KQArray16<HelperPoint>& points) {
    for (HelperPoint& point : points) {
        const BoneLoader& entry = mBoneLoaderList[point.mBoneIndex];
        KQASSERT(entry.bone);
        point.inverseBindRotation = KQQuat(-entry.rotation.x, -entry.rotation.y, -entry.rotation.z, entry.rotation.w);
        // The offset keeps the model's axes and is not turned into the bone's frame here, which is
        // why inverseBindRotation is stored beside it for use when the point is asked for.
        point.position = point.position - entry.translation;
        point.rotation = point.inverseBindRotation * point.rotation;
    }
}

void CharacterLoader::BuildOffsetMatrices() {
    for (BoneLoader& entry : mBoneLoaderList) {
        // The bone list may be longer than the skeleton, which leaves entries without a bone.
        if (!entry.bone) continue;
        // An unrotated bone bound at (0, 10, 0) gets a matrix that moves the bind-pose vertex (1,
        // 12, 0) to (1, 2, 0), its place relative to the bone.
        entry.bone->SetOffsetMatrix(Inverse(ColumnFormPose(entry.rotation, entry.translation)));
    }
}
