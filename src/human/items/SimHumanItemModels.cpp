// The models of the soldier's items on his body: one node per inventory slot 0-3 under the
// body's node, holding the item's placed-object model and named after its model file (the
// weapon cache's node and the body's attachments load theirs the same way).
#include "core/debug/KQDebugger.h"
#include "core/files/KQModSystem.h"
#include "core/files/KQPath.h"
#include "human/soldier/SimHuman.h"
#include "render/KQRenderer.h"
#include "scene/node/KQNode.h"
#include "sim/objects/IInventoryItem.h"

namespace {

// Item models are loaded into the weapons' memory block.
constexpr std::uint32_t kItemModelBlock = 3;

// Whether the game data has the placed-object model, as written or in its converted form.
bool HasModelFile(const KQString& model) {
    const KQModSystem* mods = KQModSystem::Get();
    if (!mods || model.IsEmpty()) return false;
    KQString name = KQGetFileName(model);
    name.ToLower();
    if (mods->FindFile(name, nullptr)) return true;
    KQChangeFileExtension(name, KQString("xpob"));
    return mods->FindFile(name, nullptr);
}

const IInventoryItem* ItemAt(const Inventory& inventory, std::uint32_t slot) {
    return dynamic_cast<const IInventoryItem*>(inventory.GetItem(slot));
}

}  // namespace

void SimHuman::UpdateItemModel(std::int32_t slot) {
    if (slot < 0 || slot >= 4) return;
    const auto at = static_cast<std::uint32_t>(slot);
    KQNode* body = GetNode();
    KQNode*& node = mItemNodes[at];
    const IInventoryItem* item = ItemAt(mInventory, at);
    // The launcher under a slot-0 firearm's barrel is part of that firearm's model.
    const IInventoryItem* first = ItemAt(mInventory, 0);
    const IFirearm* firearm = first ? first->GetFirearmConst() : nullptr;
    const bool partOfFirst = at == 1 && firearm && firearm->HasAttachedWeapon();
    if (!item || partOfFirst) {
        if (node) {
            if (mWeaponNode == node) mWeaponNode = nullptr;
            if (body) body->RemoveChild(node);
            delete node;
            node = nullptr;
        }
        return;
    }
    // The node hangs on the body and goes with it; without a body there is nothing to hang on.
    if (!body) return;
    if (!node) {
        node = new KQNode();
        body->AddChild(node);
    }
    LoadItemModel(*node, item->GetModelFileName());
}

void SimHuman::LoadItemModel(KQNode& node, const KQString& model) {
    while (node.GetNumberOfChildren() > 0) delete node.RemoveChildAt(node.GetNumberOfChildren() - 1);
    node.SetName(model);
    KQRenderer* renderer = KQRenderer::Get();
    if (!renderer || !HasModelFile(model)) {
        // An item whose data names a model the game data lacks is carried without one.
        if (!model.IsEmpty()) KQChannelLine(2, "ARTIST_OUT: ", "SimHuman: no model ", model.CStr(), " for ", GetActorName().CStr());
        return;
    }
    if (IKQNode* loaded = renderer->LoadPOB(model.CStr(), kItemModelBlock, false)) node.AddChild(loaded->GetNode());
}
