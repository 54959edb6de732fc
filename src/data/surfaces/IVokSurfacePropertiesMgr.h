// IVokSurfacePropertiesMgr: the surface-property table as its readers (the sound, the world,
// the effects, the display) reach it: the record of a surface-property id.
#pragma once

#include <cstdint>

#include "frame/manager/KQServiceSlot.h"

struct SurfaceProperty;

class IVokSurfacePropertiesMgr : public KQServiceSlot<IVokSurfacePropertiesMgr> {
public:
    virtual ~IVokSurfacePropertiesMgr() = default;

    // The record of an id 0 to 107; -1 gives the record of 0 ("Default"); null for any other.
    virtual const SurfaceProperty* GetProperty(std::int32_t id) const = 0;
};
