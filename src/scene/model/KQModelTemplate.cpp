/*
 * Searches a shared template's helper points in list order, looks up a mesh's animated texture and
 * estimates the template's memory.
 */
#include "scene/model/KQModelTemplate.h"

#include <cstring>

#include "scene/effect/AnimatedTextureEffect.h"
#include "scene/material/KQMaterial.h"

bool KQModelTemplate::FindHelperPoint(const KQString& name, std::uint16_t& index) const {
    const std::uint32_t count = mHelperPoints.Size();
    // Stops before position 0xFFFF, so the index given on a miss is never a match's: with 70000
    // points a miss gives 65535.
    for (std::uint32_t i = 0; i < count && i < 0xFFFFu; ++i) {
        if (mHelperPoints[i].name == name) {
            index = static_cast<std::uint16_t>(i);
            return true;
        }
    }
    index = static_cast<std::uint16_t>(count < 0xFFFFu ? count : 0xFFFFu);
    return false;
}

bool KQModelTemplate::FindHelperPointInName(const char* text, std::uint16_t& index) const {
    const std::uint32_t count = mHelperPoints.Size();
    // A null text skips the loop and counts as a miss.
    for (std::uint32_t i = 0; text && i < count && i < 0xFFFFu; ++i) {
        if (std::strstr(text, mHelperPoints[i].name.CStr()) != nullptr) {
            index = static_cast<std::uint16_t>(i);
            return true;
        }
    }
    index = static_cast<std::uint16_t>(count < 0xFFFFu ? count : 0xFFFFu);
    return false;
}

IAnimatedTextureEffect* KQModelTemplate::GetMeshAnimatedTexture(std::uint32_t mesh) const {
    if (mesh >= mMeshes.Size() || !mMeshes[mesh].material) return nullptr;
    // The cast gives null for a missing animation and for one of another kind.
    return dynamic_cast<AnimatedTextureEffect*>(mMeshes[mesh].material->GetStage(0).GetAnimation());
}

std::uint32_t KQModelTemplate::GetMemorySize() const {
    // Goes by capacity, so reserved but unfilled slots count too.
    return static_cast<std::uint32_t>(sizeof(KQModelTemplate)) + 72u * (mMeshes.Capacity() + mLODMeshes.Capacity()) +
           32u * mHelperPoints.Capacity();
}
