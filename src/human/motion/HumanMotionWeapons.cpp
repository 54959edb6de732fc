// The motion controller's side of the weapon-handling states: the soldier's throw handlers
// and the item code reach the throw, change and placement states through these.
#include "human/motion/HumanMotion.h"
#include "human/motion/MotionStatesInjury.h"
#include "human/motion/MotionStatesWeapon.h"

namespace {

// The casts here and in Place are unchecked: the pointer must be non-null and come from the slot
// of mMotionStates that holds that type.
MotionStateThrowItem& Throw(MotionState* state) { return *static_cast<MotionStateThrowItem*>(state); }
MotionStatePlaceItem& Place(MotionState* state) { return *static_cast<MotionStatePlaceItem*>(state); }

}  // namespace

// True means let go: the value passes unchanged to SetReleased, although the method's name speaks
// of holding.
void HumanMotion::SetThrowHeld(bool released) { Throw(mMotionStates[kState_ThrowItem]).SetReleased(released); }

void HumanMotion::SetThrowStrength(std::int32_t strength) {
    Throw(mMotionStates[kState_ThrowItem]).SetThrowStrength(strength);
}

std::int32_t HumanMotion::GetThrowStrength() const {
    return Throw(mMotionStates[kState_ThrowItem]).GetThrowStrength();
}

bool HumanMotion::IsThrowReleased() const {
    return Throw(mMotionStates[kState_ThrowItem]).GetPhase() == MotionStateThrowItem::kThrowing;
}

bool HumanMotion::IsIncapacitatedAndStill() const {
    // The phase counts just while this state is current, so a phase left in the state object from
    // earlier cannot make the answer true. Within the state, any phase but falling counts as
    // still.
    if (mCurrentState != kState_Incapacitated) return false;
    return static_cast<const MotionStateIncapacitated*>(mMotionStates[kState_Incapacitated])->GetPhase() !=
           MotionStateIncapacitated::kPhase_Falling;
}

bool HumanMotion::IsChangingItemDone() const {
    return static_cast<const MotionStateChangeInventory*>(mMotionStates[kState_ChangeInventory])->IsItemPutAway();
}

bool HumanMotion::IsPlacingItem() const { return Place(mMotionStates[kState_PlaceItem]).IsPlaced(); }

void HumanMotion::ResetPlaceItem() { Place(mMotionStates[kState_PlaceItem]).SetFailed(); }
