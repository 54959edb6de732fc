/*
 * Stores names by bone index and searches them from index 0 up, so of two equal names the lower
 * index is found.
 */
#include "assets/anim/BoneList.h"

void BoneList::SetNumBones(std::uint16_t n) {
    mBoneNames.SetSize(0);
    mBoneNames.SetSize(n);
    for (KQString& name : mBoneNames) name = KQString();
}

void BoneList::SetBoneName(std::uint16_t index, const KQString& name) {
    // For 0xFFFF, index + 1 would wrap to a size of 0, so that index is refused.
    if (index == 0xFFFF || !mBoneNames.SetSize(static_cast<std::uint16_t>(index + 1))) return;
    mBoneNames[index] = name;
    mBoneNames[index].ToLower();
}

const KQString& BoneList::GetBoneName(std::uint16_t index) const { return mBoneNames[index]; }

bool BoneList::FindBone(const KQString& name, std::uint16_t& index) const {
    for (std::uint16_t i = 0; i < mBoneNames.Size(); ++i) {
        if (mBoneNames[i] == name) {
            index = i;
            return true;
        }
    }
    return false;
}
