/*
 * Gives the material registry its console texts, the name each material is listed under and the
 * two lookups by id. Both lookups walk the list in order through FindFirst and wrap the plain
 * pointer they find in a KQComPtr, so the caller holds a handle; GetMaterial differs in asserting
 * on a miss.
 */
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

std::string KQListingName(const KQMaterialBase& material) {
    IKQSurface* surface = material.GetStage(KQMaterialBase::kBaseMap1).GetSurface().Get();
    if (!surface) return "No Base 1";
    // Surfaces read from files carry their file name; made ones (solid colours) have none.
    const auto* texture = dynamic_cast<const KQTextureSurface*>(surface);
    // A surface of another class gives an empty name and not "No Base 1", which keeps an unnamed
    // surface apart from a missing one.
    return texture ? texture->GetName() : std::string();
}

KQMaterialManager::KQMaterialManager() : KQListRegistry<KQMaterialBase>(kMaterialTexts) {}

KQComPtr<KQMaterialBase> KQMaterialManager::FindMaterial(const KQResourceId& id) const {
    return KQComPtr<KQMaterialBase>(FindFirst([&](const KQMaterialBase& m) { return m.GetId() == id; }));
}

KQComPtr<KQMaterialBase> KQMaterialManager::GetMaterial(const KQResourceId& id) const {
    KQMaterialBase* material = FindFirst([&](const KQMaterialBase& m) { return m.GetId() == id; });
    KQASSERT(material);
    return KQComPtr<KQMaterialBase>(material);
}
