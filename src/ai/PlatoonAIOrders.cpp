// The order state of the player's platoon: the start of every squad order, hold position and
// hold fire, the order-complete marker and the holds an order lifts.
#include "ai/PlatoonAI.h"

#include "ai/FireTeamAI.h"
#include "ai/IBehaviorMaker.h"
#include "ai/IHumanAI.h"
#include "ai/VokAIMgr.h"
#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "frame/clock/KQClockMgr.h"
#include "simulation/druvo/DruvoAccess.h"

namespace {

// How long a regroup or a use-object order runs at most.
constexpr float kTimedOrderSeconds = 5.0f;
// The order-complete marker's state-change kind.
constexpr std::int32_t kOrderCompleteKind = 12;

// A null team ends the loop at its first test, so callers can pass a slot lookup straight in.
void UnmanGuns(const FireTeamAI* team) {
    for (std::uint32_t m = 0; team && m < team->GetNumMembers(); ++m)
        if (IHumanAI* member = team->GetHumanAI(m)) member->UnmanStationaryGun();
}

}  // namespace

void PlatoonAI::StartOrder(std::int32_t orderType, std::int32_t gunTeams) {
    // Hold fire is layered on top of whatever is running: returning here leaves behaviours, manned
    // guns and mCurrentOrder as they were.
    if (orderType == kOrderHoldFire) return;
    for (std::int32_t slot = kFTAlpha; slot < kFTNumHandled; ++slot) {
        if (FireTeamAI* team = FindFireTeamAI(slot)) {
            team->Clear();
            team->ClearMemberScripts();
        }
    }
    ClearPathAreas();
    // A handled slot frees that one team's stationary guns, exactly kFTNumHandled frees those of
    // all handled slots, and other values leave the guns manned. Regroup passes kFTNumHandled + 1
    // for that last case.
    if (gunTeams >= kFTAlpha && gunTeams < kFTNumHandled) {
        UnmanGuns(FindFireTeamAI(gunTeams));
    } else if (gunTeams == kFTNumHandled) {
        for (std::int32_t slot = kFTAlpha; slot < kFTNumHandled; ++slot) UnmanGuns(FindFireTeamAI(slot));
    }
    bool liftHoldFire = false;
    bool moveOn = false;
    switch (orderType) {
    case kOrderAttackVehicle:
    case kOrderEscortHuman:
    case kOrderUseObject: liftHoldFire = moveOn = true; break;
    case kOrderAdvance:
    case kOrderPlantDemo:
    case kOrderSendMedic:
    case kOrderRegroup:
    case kOrderFlankRight:
    case kOrderFlankLeft: moveOn = true; break;
    case kOrderProtectFriendly:
    case kOrderSuppress: liftHoldFire = true; break;
    default: break;
    }
    if (liftHoldFire) {
        // The commander is Alpha's player; without one nobody signals.
        const FireTeamAI* alpha = FindFireTeamAI(kFTAlpha);
        const IHumanAI* player = alpha ? alpha->GetPlayerAI() : nullptr;
        const std::int32_t commander = player ? static_cast<std::int32_t>(player->GetControllerID()) : -1;
        // The signal flag is false, so lifting hold fire as a side effect does not announce a
        // hold-fire order of its own.
        SetHoldFire(&commander, false, false);
    }
    // Teams are sent on only when each one with active members is holding; if a single one has
    // another movement ROE, the ordered movement of all of them stays as it is.
    if (moveOn && AllTeamsHolding()) {
        // Every slot is ordered on; an empty slot has nobody to order.
        for (std::int32_t slot = kFTAlpha; slot < kFTNumHandled; ++slot) {
            FireTeamAI* team = FindFireTeamAI(slot);
            if (team) team->SetOrderedMovementROE(kMovementROEAdvance);
        }
    }
    if (orderType == kOrderRegroup || orderType == kOrderUseObject) {
        const KQClockMgr* clock = KQClockMgr::Get();
        mOrderTimerActive = true;
        // At clock time 100 the order ends at 105; without a clock the end time is simply 5.
        mOrderEndTime = (clock ? clock->GetCurrentTime() : 0.0f) + kTimedOrderSeconds;
    }
    mCurrentOrder = orderType;
}

void PlatoonAI::OverrideHoldForOrder(FireTeamAI* team) {
    // A team already at AdvanceAtAllCosts leaves here, so a repeated call neither sets nor logs it
    // again.
    if (!team || team->GetOrderedMovementROE() == kMovementROEAdvanceAtAllCosts) return;
    // Hold in either the ordered or the current movement ROE is enough to be overridden.
    if (team->GetOrderedMovementROE() != kMovementROEHold && team->GetMovementROE() != kMovementROEHold) return;
    team->SetOrderedMovementROE(kMovementROEAdvanceAtAllCosts);
    DruvoAccess& link = DruvoAccess::Get();
    link.GetTextStream() << team->GetName().CStr() << "Orders Changing MovementROE to AdvanceAtAllCosts";
    link.FlushText(GetOwnerID());
}

// The marker goes to the back of the team's queue, so the order's own behaviours must be pushed
// before this call if the marker is to follow them.
void PlatoonAI::PushOrderComplete(FireTeamAI* team) {
    if (!team) return;
    team->SetOrderInProgress(true);
    IBehaviorMaker* maker = IBehaviorMaker::Get();
    if (Behavior* marker = maker ? maker->MakeTeamStateChange(kOrderCompleteKind, 1, true, KQString()) : nullptr)
        team->PushBack(marker);
}

bool PlatoonAI::AllTeamsHolding() const {
    std::uint32_t counted = 0;
    std::uint32_t holding = 0;
    for (const FireTeamAI* team : mFireTeams) {
        if (!team || team->GetNumActiveMembers() == 0) continue;
        ++counted;
        if (team->GetMovementROE() == kMovementROEHold) ++holding;
    }
    // Teams without active members are not counted. With two counted and one holding, 1 differs
    // from 2 and the result is false; with none counted, the first test keeps 0 == 0 from passing
    // as true.
    return holding > 0 && holding == counted;
}

// Sets the given movement ROE without going through StartOrder, so queued behaviours and
// mCurrentOrder survive. A null commander is signalled as -1.
bool PlatoonAI::OrderHoldPosition(const std::int32_t* commanderID, std::int32_t movementROE, bool signal) {
    KQASSERT_TEXT(PlayerControlled(), "PlayerControlled()");
    for (FireTeamAI* team : mFireTeams)
        if (team) team->SetOrderedMovementROE(movementROE);
    if (signal)
        if (VokAIMgr* mgr = VokAIMgr::Get()) mgr->SignalOrder(commanderID ? *commanderID : -1, kOrderHoldPosition);
    return true;
}

bool PlatoonAI::SetHoldFire(const std::int32_t* commanderID, bool holdFire, bool signal) {
    KQASSERT_TEXT(PlayerControlled(), "PlayerControlled()");
    for (std::int32_t slot = kFTAlpha; slot < kFTNumHandled; ++slot)
        if (FireTeamAI* team = FindFireTeamAI(slot)) team->SetHoldFire(holdFire);
    if (signal)
        if (VokAIMgr* mgr = VokAIMgr::Get()) mgr->SignalOrder(commanderID ? *commanderID : -1, kOrderHoldFire);
    return true;
}

bool PlatoonAI::IsHoldingFire() const {
    const FireTeamAI* alpha = FindFireTeamAI(kFTAlpha);
    const FireTeamAI* bravo = FindFireTeamAI(kFTBravo);
    // Either team is enough, and a missing team counts as not holding fire.
    return (alpha && alpha->IsHoldFire()) || (bravo && bravo->IsHoldFire());
}
