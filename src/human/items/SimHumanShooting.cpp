// The start and end of a soldier's burst as every console sees it: the firing flag of a copy
// that another console owns, and the firing sound of the firearm in hand.
#include "human/soldier/SimHuman.h"
#include "sim/objects/IInventoryItem.h"
#include "sound/controllers/KQAudioController.h"

void SimHuman::StartedShooting() {
    const IFirearm* firearm = GetSelectedFirearmConst();
    if (!firearm || !mWeaponNode || firearm->RoundsInWeapon() == 0) return;
    // The owner sets the flag itself when the trigger goes down.
    if (!IsLocalOwner()) mCurrentState.SetFiringWeapon(true);
    const std::int32_t slot = mCurrentState.GetSelectedItem();
    if (mAudioController)
        mAudioController->StartFiring(firearm->GetSelectiveOption(), GetMuzzlePosition(slot), IsLocalPlayerControlled(),
                                      static_cast<std::uint32_t>(slot));
    // The firing flag travels at once.
    BroadcastNow();
}

void SimHuman::StoppedShooting() {
    if (!IsLocalOwner()) mCurrentState.SetFiringWeapon(false);
    if (mAudioController) mAudioController->StopFiring(static_cast<std::uint32_t>(mCurrentState.GetSelectedItem()));
}
