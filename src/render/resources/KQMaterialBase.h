// KQMaterialBase: the renderer's record of a material of model faces: its 16-byte material id
// (the key models share it by) and its texture stages. Made by
// KQMaterialManager::CreateMaterial and held through KQComPtr; the last release takes it
// out of the registry. A higher layer may derive its fuller material (colours, states).
#pragma once

#include <array>
#include <cstdint>

#include "render/KQTextureStage.h"
#include "render/registry/KQRegisteredResource.h"
#include "render/resources/KQGeometry.h"

class KQMaterialBase : public KQRegisteredResource<KQMaterialBase> {
public:
    // The texture stages, in this order.
    enum Stage : std::uint32_t {
        kBaseMap1,
        kBaseMap2,
        kDetailMap1,
        kDetailMap2,
        kShininessMap1,
        kShininessMap2,
        kMixMap,
        kOpacityMap1,
        kOpacityMap2,
        kBumpMap,
        kStageCount
    };

    explicit KQMaterialBase(std::uint32_t memoryBlock) : KQRegisteredResource(memoryBlock) {}

    const KQResourceId& GetId() const { return mId; }
    void SetId(const KQResourceId& id) { mId = id; }
    KQTextureStage& GetStage(Stage stage) { return mStages[stage]; }
    const KQTextureStage& GetStage(Stage stage) const { return mStages[stage]; }

    std::uint32_t GetMemorySize() const override { return sizeof(KQMaterialBase); }

private:
    KQResourceId mId{};
    std::array<KQTextureStage, kStageCount> mStages{};
};

// The name of the surface of the first stage; "No Base 1" when it has none.
std::string KQListingName(const KQMaterialBase& material);
