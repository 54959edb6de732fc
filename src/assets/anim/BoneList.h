// BoneList: the bone-name list of one skeleton; names are kept lower-cased and looked up
// exactly, so a motion file's bone records find their bone index.
#pragma once

#include "assets/anim/IBoneList.h"
#include "core/containers/KQArray16.h"

class BoneList : public IBoneList {
public:
    // Empties the list, then gives it n empty names.
    void SetNumBones(std::uint16_t n) override;
    // Makes the size index + 1 (entries beyond it stay in storage) and stores the name
    // lower-cased at index.
    void SetBoneName(std::uint16_t index, const KQString& name) override;
    const KQString& GetBoneName(std::uint16_t index) const override;
    bool FindBone(const KQString& name, std::uint16_t& index) const override;
    std::uint16_t GetNumBones() const override { return mBoneNames.Size(); }

private:
    KQArray16<KQString> mBoneNames;
};
