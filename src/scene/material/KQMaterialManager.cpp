/*
 * Creation passes straight to the list registry and a lookup walks that list, so finding a
 * material takes time in proportion to the number listed.
 */
#include "scene/material/KQMaterialManager.h"

#include "core/debug/KQAssert.h"

namespace {

const KQListRegistryTexts kMaterialTexts = {
    "Loaded materials: ", "  ", "Materials loaded: ", "Material memory:\n", "  ", " materials, ", "\n",
};

}  // namespace

KQMaterialManager::KQMaterialManager() : mRegistry(kMaterialTexts) {}

KQComPtr<KQMaterial> KQMaterialManager::CreateMaterial(std::uint32_t memoryBlock) {
    return KQComPtr<KQMaterial>(mRegistry.Create(memoryBlock));
}

KQComPtr<KQMaterial> KQMaterialManager::FindMaterial(const KQMaterialID& id) const {
    KQMaterial* found = nullptr;
    mRegistry.ForEach([&](KQMaterial* material) {
        // The walk is not stopped at a match; the test of found keeps a later material with the
        // same ID from replacing the first.
        if (!found && material && material->GetMaterialID() == id) found = material;
    });
    return KQComPtr<KQMaterial>(found);
}

KQComPtr<KQMaterial> KQMaterialManager::GetMaterial(const KQMaterialID& id) const {
    KQComPtr<KQMaterial> material = FindMaterial(id);
    KQASSERT(material != nullptr && "material");
    return material;
}
