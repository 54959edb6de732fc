// KQMaterialManager: every KQMaterialBase in creation order, so models read from model files
// share one material per material id; the oldest material of an id wins. Handles are
// KQComPtr; the registry keeps plain pointers and a material leaves on its last release.
#pragma once

#include <cstdint>

#include "render/KQComPtr.h"
#include "render/registry/KQListRegistry.h"
#include "render/resources/KQMaterialBase.h"

class KQMaterialManager : public KQListRegistry<KQMaterialBase> {
public:
    KQMaterialManager();

    // A new material for the block, listed before its caller sets its id.
    template <typename Made = KQMaterialBase>
    KQComPtr<Made> CreateMaterial(std::uint32_t memoryBlock) {
        return KQComPtr<Made>(Create<Made>(memoryBlock));
    }
    // The first listed material with that id; null when none has it.
    KQComPtr<KQMaterialBase> FindMaterial(const KQResourceId& id) const;
    // As FindMaterial, asserting "material" when there is none.
    KQComPtr<KQMaterialBase> GetMaterial(const KQResourceId& id) const;
    void RemoveMaterial(KQMaterialBase* material) { Remove(material); }
    void DisplayLoadedMaterial(const char* title) const { Display(title); }
};
