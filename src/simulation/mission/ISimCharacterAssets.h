// ISimCharacterAssets: what becomes of a mission's character glob members on this console:
// textures for the renderer, models the display preloads under their names, and characters.
// The display manager, above the simulation, fills the slot; empty, the members are read
// and dropped.
#pragma once

#include <cstdint>
#include <istream>

#include "core/text/KQString.h"
#include "frame/manager/KQServiceSlot.h"

class ISimCharacterAssets : public KQServiceSlot<ISimCharacterAssets> {
public:
    virtual ~ISimCharacterAssets() = default;
    // Each answers whether the member was taken.
    virtual bool LoadTexture(std::istream& in, const KQString& name) = 0;
    virtual bool PreloadModel(std::istream& in, const KQString& name) = 0;
    virtual bool LoadCharacter(std::istream& in, const KQString& name) = 0;
    // The references the renderer holds on a preloaded model (0 when it has none); the
    // preload's own is one of them.
    virtual std::int32_t GetModelReferences(const KQString& name) const = 0;
    virtual void ReleaseModel(const KQString& name) = 0;
    virtual void ReleaseTextures() = 0;
    virtual void ClearLoadedCharacters() = 0;
};
