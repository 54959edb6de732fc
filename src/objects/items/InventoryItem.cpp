/*
 * Manages the model an item borrows from the renderer and gives the default zoom and random share
 * for items that count units. LoadModel and the destructor both go through ReleaseModel, so a held
 * model is given back before its pointer is lost.
 */
#include "objects/items/InventoryItem.h"

#include <cmath>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/math/KQRandom.h"
#include "render/KQRenderer.h"

namespace {

// The renderer's memory block of the models that items carry.
constexpr std::uint32_t kItemModelType = 3;

}  // namespace

InventoryItem::~InventoryItem() { ReleaseModel(); }

void InventoryItem::ReleaseModel() {
    if (!mModel) return;
    if (KQRenderer* renderer = KQRenderer::Get()) renderer->ReleaseModel(mModel);
    // Cleared so that a second release does nothing.
    mModel = nullptr;
}

void InventoryItem::LoadModel(const KQString& name) {
    ReleaseModel();
    KQRenderer* renderer = KQRenderer::Get();
    mModel = renderer ? renderer->GetModel(name.CStr(), kItemModelType) : nullptr;
    if (!mModel) KQChannelLine(0, "InventoryItem: Could not load model ", name.CStr());
}

float InventoryItem::GetZoomFactor(std::uint32_t zoomIndex) const {
    KQASSERT(zoomIndex == 0);
    return 1.0f;
}

std::uint32_t InventoryItem::GetRandomPortion(KQRandom& random, float low, float high) const {
    const float r = random.FloatRange(low, high);
    // With 10 units and a draw of 0.35, 3.5 becomes 3; a count of 0 still gives 1.
    const float portion = std::floor(r * static_cast<float>(GetCount()));
    const std::uint32_t whole = portion > 0.0f ? static_cast<std::uint32_t>(portion) : 0u;
    return whole == 0 ? 1u : whole;
}
