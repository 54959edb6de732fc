#include "render/resources/KQMaterialManager.h"

#include "render/texture/KQTextureSurface.h"

namespace {

constexpr KQListRegistryTexts kMaterialTexts = {
    "KQMaterialManager: DisplayLoadedMaterial (Title) ",
    "KQMaterialManager::DisplayLoadedMaterial() : ",
    "KQMaterialManager::DisplayLoadedMaterial() Number Loadded: ",
    "  -- Material Manager Memory Stats --\n",
    " Total Material Memory: ",
    " materials at ",
    "  -- End Material Manager Memory Stats --\n",
};

}  // namespace

std::string KQListingName(const KQMaterial& material) {
    IKQSurface* surface = material.GetStage(KQMaterial::kBaseMap1).GetSurface().Get();
    if (!surface) return "No Base 1";
    // Surfaces read from files carry their file name; made ones (solid colours) have none.
    const auto* texture = dynamic_cast<const KQTextureSurface*>(surface);
    return texture ? texture->GetName() : std::string();
}

KQMaterialManager::KQMaterialManager() : KQListRegistry<KQMaterial>(kMaterialTexts) {}

KQComPtr<KQMaterial> KQMaterialManager::FindMaterial(const KQResourceId& id) const {
    return KQComPtr<KQMaterial>(FindFirst([&](const KQMaterial& m) { return m.GetId() == id; }));
}

KQComPtr<KQMaterial> KQMaterialManager::GetMaterial(const KQResourceId& id) const {
    KQMaterial* material = FindFirst([&](const KQMaterial& m) { return m.GetId() == id; });
    KQASSERT(material);
    return KQComPtr<KQMaterial>(material);
}
