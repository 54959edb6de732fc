// KQMaterialManager: every material under its 128-bit ID, so that models read from files
// share one material per ID. It holds plain pointers: a material leaves on its last release.
#pragma once

#include <cstdint>

#include "render/KQComPtr.h"
#include "render/registry/KQListRegistry.h"
#include "scene/material/KQMaterial.h"

class KQMaterialManager {
public:
    KQMaterialManager();
    KQMaterialManager(const KQMaterialManager&) = delete;
    KQMaterialManager& operator=(const KQMaterialManager&) = delete;

    // A new material for the block, listed last; its ID is set by the caller afterwards.
    KQComPtr<KQMaterial> CreateMaterial(std::uint32_t memoryBlock);
    // The oldest listed material with the ID; null when none.
    KQComPtr<KQMaterial> FindMaterial(const KQMaterialID& id) const;
    // As FindMaterial, asserting "material" when there is none.
    KQComPtr<KQMaterial> GetMaterial(const KQMaterialID& id) const;
    void RemoveMaterial(KQMaterial* material) { mRegistry.Remove(material); }

    void DisplayLoadedMaterial(const char* title) const { mRegistry.Display(title); }
    void DisplayMemoryStats() const { mRegistry.DisplayMemoryStats(); }
    void AddMapMemory(KQMapMemoryStats (&entries)[kMapMemoryEntries]) const { mRegistry.AddMapMemory(entries); }
    std::size_t GetCount() const { return mRegistry.GetCount(); }

private:
    KQListRegistry<KQMaterial> mRegistry;
};
