#include "human/inventory/Inventory.h"

#include "core/object/KQObject.h"

Inventory::~Inventory() { Clear(); }

void Inventory::SetItem(std::uint32_t slot, KQObject* item, bool usable) {
    if (slot >= kNumSlots) return;
    if (item) item->AddRef();
    if (mItems[slot]) mItems[slot]->Release();
    mItems[slot] = item;
    mUsable[slot] = item && usable;
}

std::uint32_t Inventory::CountItems() const {
    std::uint32_t count = 0;
    for (const KQObject* item : mItems) count += item ? 1 : 0;
    return count;
}

void Inventory::Clear() {
    for (std::uint32_t slot = 0; slot < kNumSlots; ++slot) SetItem(slot, nullptr, false);
}
