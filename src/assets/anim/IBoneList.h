// IBoneList: the names of a skeleton's bones by index, as motion files name them; the index
// of a name is the bone index of motions and skeletons.
#pragma once

#include <cstdint>

#include "core/text/KQString.h"

class IBoneList {
public:
    virtual ~IBoneList() = default;
    virtual void SetNumBones(std::uint16_t n) = 0;
    virtual void SetBoneName(std::uint16_t index, const KQString& name) = 0;
    virtual const KQString& GetBoneName(std::uint16_t index) const = 0;
    virtual bool FindBone(const KQString& name, std::uint16_t& index) const = 0;
    virtual std::uint16_t GetNumBones() const = 0;
};
