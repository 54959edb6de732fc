// HumanAI: what the firing behaviours set and ask of the soldier: his grenade time, his
// grenades, launcher rounds and rockets.
#include "human/soldier/SimHuman.h"
#include "sim/objects/IInventoryItem.h"
#include "unitai/HumanAI.h"
#include "unitai/HumanAIInventory.h"

namespace {

// A soldier waits this long after his own grenade before the next.
constexpr float kGrenadeReuseTime = 10.0f;
// The weapon motion of a grenade launcher.
constexpr std::int32_t kGrenadeLauncherMotionType = 3;

}  // namespace

bool HumanAI::ThrewGrenadeRecently() const { return Now() - mLastGrenadeTime < kGrenadeReuseTime; }

void HumanAI::MarkGrenadeThrown() { mLastGrenadeTime = Now(); }

std::uint32_t HumanAI::GetGrenadeCount() const {
    if (!mSimHuman) return 0;
    std::uint32_t count = 0;
    for (std::int32_t slot = 0; slot < static_cast<std::int32_t>(HumanAIWeaponView::kSlots); ++slot) {
        const auto* item = dynamic_cast<const IInventoryItem*>(mSimHuman->GetItem(slot));
        if (item && item->IsThrownItem()) count += item->GetCount();
    }
    return count;
}

bool HumanAI::HasGrenadeLauncherRounds() const {
    if (!mSimHuman) return false;
    for (std::int32_t slot = 0; slot < static_cast<std::int32_t>(HumanAIWeaponView::kSlots); ++slot) {
        const auto* item = dynamic_cast<const IInventoryItem*>(mSimHuman->GetItem(slot));
        const IFirearm* gun = item ? item->GetFirearmConst() : nullptr;
        if (gun && gun->GetWeaponMotionType() == kGrenadeLauncherMotionType && gun->TotalRounds() > 0) return true;
    }
    return false;
}

bool HumanAI::HasAT4Rounds() const {
    if (!mSimHuman) return false;
    for (std::int32_t slot = 0; slot < static_cast<std::int32_t>(HumanAIWeaponView::kSlots); ++slot) {
        const auto* item = dynamic_cast<const IInventoryItem*>(mSimHuman->GetItem(slot));
        const IFirearm* gun = item ? item->GetFirearmConst() : nullptr;
        if (gun && gun->IsAT4() && gun->TotalRounds() > 0) return true;
    }
    return false;
}
