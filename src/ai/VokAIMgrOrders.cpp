// The AI manager's side of the squad orders: the order messages' handlers, the feedback the
// player sees, whether an order can be given now, the order state the HUD reads and the way
// back to a soldier's home fire team.
#include "ai/FireTeamAI.h"
#include "ai/IHumanAI.h"
#include "ai/PlatoonAI.h"
#include "ai/VokAIMgr.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/object/KQPrimitives.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "sim/objects/ISimHuman.h"
#include "simulation/controller/VokSimController.h"
#include "simulation/orders/SimSquadOrders.h"
#include "simulation/shots/SimCombatChecks.h"
#include "state/IVokStateMgr.h"

namespace {

// These names tell the rights and payload checks which handler is asking. The second also starts
// the warning in OnSetCombatROE.
constexpr const char* kOrderProcessor = "VokAIMgr::OnOrder";
constexpr const char* kROEProcessor = "VokAIMgr::OnSetCombatROE";

// What each order message carries after the commander, and its feedback.
struct OrderRow {
    // The message ID is the key that FindRow searches by, so each message should appear in one row
    // only.
    std::uint16_t mMessage;
    // Class ID of the payload at index 1; index 0 is the commander. OnOrder uses it both to check
    // the message and to choose which value to read.
    std::uint16_t mPayload;  // 0: nothing further
    std::int32_t mOrderType;
    // Both texts are null for orders whose case in OnOrder returns by itself. A row whose case
    // breaks out of the switch needs both, because the shared last line shows one of them.
    const char16_t* mAccepted;
    const char16_t* mRefused;
};

// Flank is listed as a right flank with a position only. Its third payload, the side, does not fit
// the row, so OnOrder checks it separately and changes the type for a left flank.
constexpr OrderRow kOrderRows[] = {
    {kMsgID_OrderAdvance, kClassID_KQFloat3, kOrderAdvance, u"Bravo: Advancing", u"Cannot advance"},
    {kMsgID_OrderPlantDemoCharge, kClassID_KQFloat3, kOrderPlantDemo, u"Charlie: Planting Demo Charge",
     u"Cannot Plant Demo Charge"},
    {kMsgID_OrderSquadSuppress, kClassID_KQFloat3, kOrderSuppress, u"All Teams: Laying down Suppressive Fire",
     u"Cannot Suppress"},
    {kMsgID_OrderSendMedic, kClassID_KQUInt, kOrderSendMedic, u"Charlie: Sending Medic", u"Cannot Send Medic"},
    {kMsgID_OrderAttackVehicle, kClassID_KQUInt, kOrderAttackVehicle, u"Charlie: Attacking Vehicle",
     u"Cannot Attack Vehicle"},
    {kMsgID_OrderUseObject, kClassID_KQUInt, kOrderUseObject, u"Charlie: Using Object", u"Cannot Use Object"},
    {kMsgID_OrderEscortHuman, kClassID_KQUInt, kOrderEscortHuman, u"Charlie: Escorting Human", u"Cannot Escort Human"},
    {kMsgID_OrderLaze, kClassID_KQFloat3, kOrderLaze, u"Charlie: Lazing Target", u"Cannot Laze Target"},
    {kMsgID_OrderProtectFriendly, kClassID_KQUInt, kOrderProtectFriendly, u"Bravo: Protecting Friendly",
     u"Cannot Protect Friendly"},
    {kMsgID_OrderFlank, kClassID_KQFloat3, kOrderFlankRight, nullptr, nullptr},
    {kMsgID_OrderHoldPos, kClassID_KQBool, kOrderHoldPosition, nullptr, nullptr},
    {kMsgID_SetHoldFireOrder, kClassID_KQBool, kOrderHoldFire, nullptr, nullptr},
    {kMsgID_OrderRegroup, 0, kOrderRegroup, nullptr, nullptr},
};

const OrderRow* FindRow(std::uint16_t message) {
    for (const OrderRow& row : kOrderRows)
        if (row.mMessage == message) return &row;
    // An unlisted message gives null, and OnOrder then drops it without feedback.
    return nullptr;
}

bool InSinglePlayer() {
    const IVokStateMgr* state = IVokStateMgr::Get();
    // Without a state manager the answer is false, so OnOrder signals the order instead of
    // carrying it out.
    return state && state->InSinglePlayerMode();
}

}  // namespace

// Finds the message's row, checks the sender's right and the payloads, then either signals the
// order or has the commander's platoon carry it out. A null message ends up as a null row and is
// dropped by the same test.
void VokAIMgr::OnOrder(KQGameMessage* msg) {
    const OrderRow* row = msg ? FindRow(msg->GetMessageID()) : nullptr;
    if (!row || !SimSquadOrders::MayGiveOrder(msg, kOrderProcessor)) return;
    const bool flank = row->mMessage == kMsgID_OrderFlank;
    if (row->mPayload != 0 && !KQHasPayloads(msg, {kClassID_KQUInt, row->mPayload}, kOrderProcessor)) return;
    // The row covers only the first two payloads, so flank needs this wider check before payload 2
    // is read as a bool.
    if (flank && !KQHasPayloads(msg, {kClassID_KQUInt, kClassID_KQFloat3, kClassID_KQBool}, kOrderProcessor)) return;
    const std::int32_t commander = static_cast<std::int32_t>(msg->GetPayloadUInt(0));
    const bool left = flank && msg->GetPayloadBool(2);
    // A flank message with true in payload 2 becomes kOrderFlankLeft, and with false
    // kOrderFlankRight. Other messages keep the type of their row.
    const std::int32_t type = flank ? (left ? kOrderFlankLeft : kOrderFlankRight) : row->mOrderType;
    // Outside single player only the commander and the order type are passed on. The position or
    // target is not read, and no platoon is given the order here.
    if (!InSinglePlayer()) {
        SignalOrder(commander, type);
        return;
    }
    PlatoonAI* platoon = FindPlatoonAIOfHuman(commander);
    if (!platoon) return;
    const std::int32_t* who = &commander;
    const KQVector3 vector = row->mPayload == kClassID_KQFloat3 ? msg->GetPayloadFloat3(1) : KQVector3(0.0f, 0.0f, 0.0f);
    const std::int32_t target = row->mPayload == kClassID_KQUInt ? static_cast<std::int32_t>(msg->GetPayloadUInt(1)) : -1;
    const bool flag = row->mPayload == kClassID_KQBool && msg->GetPayloadBool(1);
    bool accepted = false;
    // Cases that return have dealt with their own feedback. Cases that break leave their outcome
    // in accepted for the shared line after the switch.
    switch (type) {
    case kOrderHoldPosition:
        // The flag works as a switch: true holds the teams, false sends them back to the advance
        // rule. The feedback follows the flag alone.
        platoon->OrderHoldPosition(who, flag ? kMovementROEHold : kMovementROEAdvance, true);
        ShowSquadFeedback(flag ? u"All: Holding Position" : u"All: Move Freely");
        return;
    case kOrderHoldFire:
        platoon->SetHoldFire(who, flag, true);
        ShowSquadFeedback(flag ? u"All Teams: Holding Fire" : u"All Teams: Weapons Free");
        return;
    case kOrderRegroup:
        // Regroup shows no squad feedback from here. Bravo joins alpha first, then charlie if
        // there is one.
        platoon->Regroup(who, PlatoonAI::kFTBravo, PlatoonAI::kFTAlpha, true);
        if (platoon->FindFireTeamAI(PlatoonAI::kFTCharlie))
            platoon->Regroup(who, PlatoonAI::kFTCharlie, PlatoonAI::kFTAlpha, true);
        return;
    case kOrderFlankLeft:
    case kOrderFlankRight:
        // The texts depend on the side as well as the outcome, so they are picked here and not
        // taken from the row.
        accepted = platoon->OrderFlank(who, vector, left, true);
        ShowSquadFeedback(accepted ? (left ? u"Bravo: Flanking left" : u"Bravo: Flanking right")
                                   : (left ? u"Cannot flank left" : u"Cannot flank right"));
        return;
    case kOrderAdvance: accepted = platoon->OrderAdvance(who, vector, true); break;
    case kOrderPlantDemo: accepted = platoon->OrderPlantDemo(who, vector, true); break;
    case kOrderSuppress: accepted = platoon->OrderSuppress(who, vector, true); break;
    case kOrderLaze: accepted = platoon->OrderLazeTarget(who, vector, true); break;
    case kOrderSendMedic: accepted = platoon->OrderSendMedic(who, &target, true); break;
    case kOrderAttackVehicle: accepted = platoon->OrderAttackVehicle(who, &target, true); break;
    case kOrderUseObject: accepted = platoon->OrderUseObject(who, &target, true); break;
    case kOrderEscortHuman: accepted = platoon->OrderEscortHuman(who, &target, true); break;
    case kOrderProtectFriendly: accepted = platoon->OrderProtectFriendly(who, &target, true); break;
    // Each type in kOrderRows has a case above, so this catches only a row added without one.
    default: return;
    }
    ShowSquadFeedback(accepted ? row->mAccepted : row->mRefused);
}

// The payloads are team, platoon, fire team and the new combat rule, in that order. The fire team
// is looked up before the rights check because who may send depends on who owns its soldiers.
void VokAIMgr::OnSetCombatROE(KQGameMessage* msg) {
    if (!KQHasPayloads(msg, {kClassID_KQUInt, kClassID_KQUInt, kClassID_KQUInt, kClassID_KQInt}, kROEProcessor)) return;
    FireTeamAI* team = GetFireTeamAI(static_cast<std::int32_t>(msg->GetPayloadUInt(0)),
                                     static_cast<std::int32_t>(msg->GetPayloadUInt(1)),
                                     static_cast<std::int32_t>(msg->GetPayloadUInt(2)));
    // The master, or a system that owns a soldier of the team (the one the sender owns).
    const VokSimController* owned = nullptr;
    for (std::uint32_t m = 0; team && m < team->GetNumMembers(); ++m) {
        const IHumanAI* member = team->GetHumanAI(m);
        const VokSimController* body = member ? member->GetBody() : nullptr;
        if (!body) continue;
        // The first soldier with a body is the fallback, and one owned by the sender replaces him.
        // With owners 3, 5, 3 and sender 5, the second soldier is kept; with sender 7, the first
        // stays and his owner is the one compared.
        if (!owned || body->GetOwner() == msg->GetSender()) owned = body;
    }
    // If the team is missing or has no bodies, there is no owner to accept, and only the master
    // may send.
    const bool allowed = owned ? KQMaySend(msg, {sim_combat::kSimMaster, sim_combat::OwnerOfObject(*owned)}, kROEProcessor)
                               : KQMaySend(msg, sim_combat::kSimMaster, kROEProcessor);
    if (!allowed || !team) return;
    const std::int32_t roe = msg->GetPayloadInt(3);
    // Both ends of the range are valid rules. A team under script control keeps its rule whatever
    // the player orders, and the same warning covers both refusals.
    if (roe < kCombatROEVale || roe > kCombatROESuppress || team->IsScriptControlled()) {
        KQChannelWarning(0, kROEProcessor, " - combat rule ", roe, " for ", team->GetName().CStr(), " ignored");
        return;
    }
    team->SetOrderedCombatROE(roe);
}

// Answers whether an order could be given now, without giving it. Most cases ask the platoon's
// matching Validate method, and the rest look at its state.
bool VokAIMgr::CanIssueOrder(const std::int32_t& commanderID, const KQVector3& targetPos,
                             VokSimController* targetController, std::int32_t orderType) {
    PlatoonAI* platoon = FindPlatoonAIOfHuman(commanderID);
    if (!platoon) return false;
    // Places for the validators to write their results. Only the yes or no is used here, so the
    // values are dropped on return.
    KQVector3 start, nav, dir, extra;
    float range = 0.0f;
    const std::int32_t* who = &commanderID;
    const std::int32_t targetID =
        targetController ? static_cast<std::int32_t>(targetController->GetGameObjectID()) : -1;
    // Orders aimed at an object call this first. The && after it keeps a targetID of -1 from
    // reaching the validator.
    const auto needsTarget = [&] {
        KQASSERT_TEXT(targetController, "targetController");
        return targetController != nullptr;
    };
    switch (orderType) {
    case kOrderNone: return true;
    case kOrderAdvance: return platoon->ValidateAdvance(who, targetPos, &start, &nav, &dir, &range, false);
    case kOrderAttackVehicle: return platoon->ValidateAttackVehicle(who, targetPos, targetController);
    case kOrderProtectFriendly:
        return needsTarget() &&
               platoon->ValidateProtectFriendly(who, &targetID, targetPos, &start, &nav, &dir, &range, false);
    case kOrderEscortHuman:
        return needsTarget() && platoon->ValidateEscortHuman(who, &targetID, targetPos, &start, &nav, &dir, &range, false);
    case kOrderPlantDemo: return platoon->ValidatePlantDemo(who, targetPos, &start, &nav, &dir, &range, false);
    case kOrderLaze: return platoon->ValidateLaze(who, targetPos);
    case kOrderUseObject:
        return needsTarget() && platoon->ValidateUseObject(who, &targetID, &extra, &start, &nav, &dir, &range, false);
    case kOrderSendMedic:
        return needsTarget() && platoon->ValidateSendMedic(who, &targetID, targetPos, &start, &nav, &dir, &range, false);
    case kOrderRegroup:
        // One detached team is enough, since regrouping brings bravo and charlie back to alpha.
        return platoon->IsFireTeamDeployed(PlatoonAI::kFTBravo) || platoon->IsFireTeamDeployed(PlatoonAI::kFTCharlie);
    case kOrderFlankRight:
    case kOrderFlankLeft:
        // Both flank orders share this call, with the side worked out from the order type.
        return platoon->ValidateFlank(who, targetPos, orderType == kOrderFlankLeft, &nav, &dir, &extra, &start, &range,
                                      false);
    // Suppressing needs teams that may fire, so a hold fire order rules it out.
    case kOrderSuppress: return platoon->CanDeployTeams() && !platoon->IsHoldingFire();
    case kOrderHoldPosition:
    // Unlike suppress, this does not look at IsHoldingFire, so the order stays available for
    // lifting a hold that is in force.
    case kOrderHoldFire: return platoon->CanDeployTeams();
    default: return false;
    }
}

std::int32_t VokAIMgr::GetCurrentOrder(const std::int32_t& commanderID) const {
    const PlatoonAI* platoon = FindPlatoonAIOfHuman(commanderID);
    // A commander without a platoon reads as having no order.
    return platoon ? platoon->GetCurrentOrder() : kOrderNone;
}

bool VokAIMgr::IsHoldingPosition(const std::int32_t& commanderID) const {
    const PlatoonAI* platoon = FindPlatoonAIOfHuman(commanderID);
    // False also when the commander has no platoon, so false alone does not prove that the teams
    // are free to move.
    return platoon && platoon->AllTeamsHolding();
}

bool VokAIMgr::IsHoldingFire(const std::int32_t& commanderID) const {
    const PlatoonAI* platoon = FindPlatoonAIOfHuman(commanderID);
    return platoon && platoon->IsHoldingFire();
}

std::int32_t VokAIMgr::GetPlatoonState(const std::int32_t& commanderID) const {
    const PlatoonAI* platoon = FindPlatoonAIOfHuman(commanderID);
    // The same value as GetCurrentOrder gives, except that a missing platoon yields a plain 0.
    return platoon ? platoon->GetCurrentOrder() : 0;
}

// Finds the platoon through the soldier's own team and platoon ID, then moves him from his present
// fire team to the one he was in last. It returns false when he has no body, platoon or fire team.
bool VokAIMgr::ReturnToHomeFireTeam(IHumanAI* humanAI) const {
    KQASSERT_TEXT(humanAI, "humanAI");
    const VokSimController* body = humanAI ? humanAI->GetBody() : nullptr;
    const ISimHuman* human = body ? body->GetSimHumanInterfaceConst() : nullptr;
    PlatoonAI* platoon = human ? GetPlatoonAI(body->GetTeam(), human->GetPlatoonID()) : nullptr;
    KQASSERT_TEXT(platoon, "platoonAI");
    const FireTeamAI* team = humanAI ? humanAI->GetFireTeam() : nullptr;
    if (!platoon || !team) return false;
    // The destination index comes first and the present team's index second; swapping them would
    // reverse the move.
    platoon->MoveHumanToFireTeam(humanAI, humanAI->GetLastFireTeamIndex(), team->GetTeamIndex());
    return true;
}
