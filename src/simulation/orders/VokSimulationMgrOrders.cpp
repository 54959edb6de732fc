// The squad orders: the order that the player's aim offers, whether the platoon may take it,
// its message, and the voice commands that send orders or raise item commands.
#include <cfloat>
#include <cmath>

#include "core/debug/KQAssert.h"
#include "core/math/KQGeometry3.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/system/IKQSystemDirectory.h"
#include "hud/IVokDisplayMgr.h"
#include "sim/constants/SimConstants.h"
#include "sim/objects/IInventoryItem.h"
#include "sim/objects/ISimHuman.h"
#include "simulation/VokSimulationMgr.h"
#include "simulation/orders/ISimSquadOrderAI.h"
#include "simulation/orders/SimSquadOrders.h"
#include "simulation/shots/SimCombatChecks.h"
#include "state/IVokStateMgr.h"
#include "state/rules/VokRulesMgr.h"

namespace {

// An aim point this close to the soldier (squared) means regroup.
constexpr float kRegroupRadiusSquared = 4.0f;
// The look must rise above this for the search of an aircraft to attack.
constexpr float kLookUpThreshold = 0.35f;
constexpr std::uint32_t kNoTarget = kInvalidGameObjectID;

// Null both for an id without a controller and for an object that is not a human, so callers need
// one test only.
ISimHuman* FindSoldier(std::uint32_t id) {
    VokSimController* controller = sim_combat::FindController(id);
    return controller ? controller->GetSimHumanInterface() : nullptr;
}

// A soldier, vehicle or stationary gun that can take part in an order.
bool IsOrderObject(IVokSimController& object) {
    if (!object.IsSimHuman() && !object.IsSimVehicle() && !object.IsSimGun()) return false;
    const VokSimController* controller = object.GetVokSimControllerConst();
    return controller && !object.IsDead() && !controller->IsDisabled() && !controller->GetNodeFlag();
}

// The three helpers below read the tuning constants on each call and fall back to a fixed number
// while no constants object exists, so aiming works without one.
float DemoPointHalfSize() {
    const SimConstants* constants = SimConstants::Get();
    return constants ? constants->GetDemoPointHalfSize() : 5.0f;
}
float LazePointHalfSize() {
    const SimConstants* constants = SimConstants::Get();
    return constants ? constants->GetLazePointHalfSize() : 10.0f;
}
float VehicleAimCone() {
    const SimConstants* constants = SimConstants::Get();
    return constants ? constants->GetAimConeHalfAngle() : 0.7853982f;
}

// The order of a squad command (0 for none); commands 10 to 16 give theirs only while the
// context order is that order.
std::uint32_t OrderOfCommand(std::uint32_t command, std::uint32_t contextOrder) {
    using O = SimSquadOrders;
    // Commands 6 and 7 share an order, as do 8 and 9; IssueSquadCommand derives the on/off flag
    // from the command number.
    switch (command) {
        case 1: return O::kOrder_Advance;
        case 2: return O::kOrder_FlankLeft;
        case 3: return O::kOrder_FlankRight;
        case 4: return O::kOrder_Regroup;
        case 5: return O::kOrder_SquadSuppress;
        case 6:
        case 7: return O::kOrder_HoldPosition;
        case 8:
        case 9: return O::kOrder_HoldFire;
        default: break;
    }
    static constexpr std::uint32_t kContextOrders[] = {O::kOrder_PlantDemoCharge, O::kOrder_Laze,
                                                       O::kOrder_UseObject,       O::kOrder_SendMedic,
                                                       O::kOrder_AttackVehicle,   O::kOrder_EscortHuman,
                                                       O::kOrder_ProtectFriendly};
    // The range test guards the table index. Command 14 reads entry 4, attack vehicle, and gives
    // it only if the aim offers exactly that; otherwise the result is none.
    if (command >= 10 && command <= 16) {
        const std::uint32_t order = kContextOrders[command - 10];
        return contextOrder == order ? order : O::kOrder_None;
    }
    return O::kOrder_None;
}

// The voice commands of the speech grammar's words, by word id (flank left, flank right,
// regroup, advance, plant charge, suppress, medic, attack vehicle, use object, escort, laze
// target, protect): a spoken order is the command the recogniser delivers, so an order that
// needs a target is given only where the aim itself offers it.
constexpr std::uint32_t kVoiceCommands[] = {2, 3, 4, 1, 10, 5, 13, 14, 12, 15, 11, 16};

}  // namespace

// In single player the AI manager decides, and without one every order is refused. In other modes
// there is no query: everything but escort passes, which is why aiming at a friend of another
// platoon there yields protect.
bool VokSimulationMgr::IsOrderAllowed(std::uint32_t soldierID, const KQVector3& point, std::uint32_t order,
                                      IVokSimController* target) {
    if (IVokStateMgr::Get()->InSinglePlayerMode()) {
        ISimSquadOrderAI* ai = ISimSquadOrderAI::Get();
        VokSimController* targetController = target ? target->GetVokSimController() : nullptr;
        const std::int32_t commander = static_cast<std::int32_t>(soldierID);
        return ai && ai->CanIssueOrder(commander, point, targetController, static_cast<std::int32_t>(order));
    }
    return order != SimSquadOrders::kOrder_EscortHuman;
}

// Tries the two orders by preference and returns none if both are refused. Passing none as the
// second choice is harmless, since accepting or refusing it gives the same result.
std::uint32_t VokSimulationMgr::PickAllowedOrder(std::uint32_t soldierID, const KQVector3& point, std::uint32_t first,
                                                 std::uint32_t second, IVokSimController* target) {
    if (IsOrderAllowed(soldierID, point, first, target)) return first;
    if (IsOrderAllowed(soldierID, point, second, target)) return second;
    return SimSquadOrders::kOrder_None;
}

// Rewrites the point with the raw aim point, because GetContextOrder may already have replaced it
// with the position of the aimed object.
std::uint32_t VokSimulationMgr::GetDefaultContextOrder(std::uint32_t soldierID, KQVector3& point) {
    point = IVokDisplayMgr::Get()->GetAimPoint();
    return PickAllowedOrder(soldierID, point, SimSquadOrders::kOrder_Advance, SimSquadOrders::kOrder_None, nullptr);
}

// Picks the enemy vehicle with the smallest angle to the look direction, not the nearest one.
// Candidates must lie inside the aim cone and no farther away than the aim point. With two
// vehicles in the cone at 0.3 and 0.2 radians, the second wins whatever their distances within
// reach.
VokSimController* VokSimulationMgr::FindVehicleInLook(const ISimHuman& soldier, const KQVector3& aimPoint) const {
    const KQVector3 look = soldier.GetLookDirection();
    const KQVector3 from = soldier.GetWorldPosition();
    const float reach2 = aimPoint.DistanceSquared(from);
    const float cone = VehicleAimCone();
    float best = FLT_MAX;
    VokSimController* found = nullptr;
    // The list runs between two sentinel nodes, so the walk starts after the head and stops at the
    // tail.
    for (VokSimController* c = mHead.GetNext(); c && c != &mTail; c = c->GetNext()) {
        if (!c->IsSimVehicle() || c->GetTeam() == soldier.GetTeam() || c->IsDead() || c->IsDisabled() ||
            c->GetNodeFlag())
            continue;
        const KQVector3 offset = c->GetWorldPosition() - from;
        const float distance2 = offset.LengthSquared();
        // Both sides are squared, which saves a root for vehicles out of reach: with the aim point
        // 300 units away the limit is 90000, and a vehicle at 301 units (90601) is skipped.
        if (distance2 > reach2) continue;
        // A vehicle where the soldier stands has no direction to measure.
        if (!(distance2 > 0.0f)) continue;
        // The offset is scaled to length one because the angle function takes unit vectors; the
        // zero-distance test above keeps this division valid.
        const float angle = KQGeometry3::AngleBetweenUnitVectors(look, offset * (1.0f / std::sqrt(distance2)));
        if (angle < cone && angle < best) {
            best = angle;
            found = c;
        }
    }
    return found;
}

// Derives the one order the current aim suggests. An aimed order object decides alone; only
// without one are regroup, demo point, laze point and a vehicle in the look tried, in that
// sequence, and the first match returns. The target id is written only when an object or vehicle
// is found, so the caller must initialise it. It may stay set when the result falls back to
// advance, whose message carries no target.
std::uint32_t VokSimulationMgr::GetContextOrder(std::uint32_t soldierID, KQVector3& point, std::uint32_t& targetID) {
    using O = SimSquadOrders;
    const IVokDisplayMgr* display = IVokDisplayMgr::Get();
    IVokSimController* aimed = display->GetAimTarget();
    ISimHuman* avatar = FindSoldier(soldierID);
    point = display->GetAimPoint();
    KQASSERT(avatar);
    if (!avatar) return GetDefaultContextOrder(soldierID, point);

    if (aimed && IsOrderObject(*aimed)) {
        point = aimed->GetWorldPosition();
        targetID = aimed->GetGameObjectID();
        const bool sameSide = aimed->GetTeam() == avatar->GetTeam();
        if (aimed->IsSimVehicle() && !sameSide) return PickAllowedOrder(soldierID, point, O::kOrder_AttackVehicle, O::kOrder_Advance, aimed);
        // What is left here is a gun, offered for use whichever team it has, or a vehicle of the
        // soldier's own team, which gives just the default order.
        if (!aimed->IsSimHuman()) {
            if (aimed->IsSimGun()) return PickAllowedOrder(soldierID, point, O::kOrder_UseObject, O::kOrder_Advance, aimed);
            return GetDefaultContextOrder(soldierID, point);
        }
        const ISimHuman* other = aimed->GetSimHumanInterface();
        // Platoon membership is tested before injury, so an incapacitated friend of another
        // platoon gives escort or protect, never the medic order.
        if (sameSide && other && other->GetPlatoonID() != avatar->GetPlatoonID()) {
            if (IsOrderAllowed(soldierID, point, O::kOrder_EscortHuman, aimed)) return O::kOrder_EscortHuman;
            if (IsOrderAllowed(soldierID, point, O::kOrder_ProtectFriendly, aimed)) return O::kOrder_ProtectFriendly;
            return GetDefaultContextOrder(soldierID, point);
        }
        if (sameSide && other && other->IsIncapacitated())
            return PickAllowedOrder(soldierID, point, O::kOrder_SendMedic, O::kOrder_Advance, aimed);
        // Reached by enemy soldiers and by unhurt members of the soldier's own platoon.
        return GetDefaultContextOrder(soldierID, point);
    }

    // The comparison is strict and squared: an aim point 1.9 units away gives 3.61 and means
    // regroup, one exactly 2 units away does not.
    if (point.DistanceSquared(avatar->GetWorldPosition()) < kRegroupRadiusSquared)
        return PickAllowedOrder(soldierID, point, O::kOrder_Regroup, O::kOrder_Advance, nullptr);
    const KQVector3 eye = avatar->GetMuzzlePosition(avatar->GetSelectedSlot());
    // The searches below write their result into point, so both get this copy of the aim point as
    // the end of their line.
    const KQVector3 aimPoint = point;
    if (FindDemoPointAlong(eye, aimPoint, DemoPointHalfSize(), point))
        return PickAllowedOrder(soldierID, point, O::kOrder_PlantDemoCharge, O::kOrder_Advance, nullptr);
    if (FindLazePointAlong(eye, aimPoint, LazePointHalfSize(), point))
        return PickAllowedOrder(soldierID, point, O::kOrder_Laze, O::kOrder_Advance, nullptr);
    if (avatar->GetLookDirection().z > kLookUpThreshold) {
        if (VokSimController* vehicle = FindVehicleInLook(*avatar, point)) {
            targetID = vehicle->GetGameObjectID();
            return PickAllowedOrder(soldierID, point, O::kOrder_AttackVehicle, O::kOrder_Advance, vehicle);
        }
    }
    return GetDefaultContextOrder(soldierID, point);
}

// Builds and sends the message of one order. The table's payload kind selects which of target,
// point and flag is used, so the caller may pass all of them for any order; the look direction is
// read from the soldier at sending time. An order without a message, or a null soldier, sends
// nothing.
void VokSimulationMgr::SendOrder(std::uint32_t order, ISimHuman* soldier, std::uint32_t targetID,
                                 const KQVector3& point, bool flag) {
    using O = SimSquadOrders;
    const std::uint16_t id = O::GetMessageID(order);
    if (id == 0 || !soldier) return;
    // Shared by both routes below so that the payload sequence is the same: soldier id first, then
    // the order's own data. Flank left becomes id, look direction, true; hold position becomes id,
    // flag.
    const auto fill = [&](KQGameMessage* msg) {
        msg->AddPayload(static_cast<unsigned int>(soldier->GetGameObjectID()));
        switch (O::GetPayload(order)) {
            case O::Payload::kLookDirection: msg->AddPayload(soldier->GetLookDirection()); break;
            case O::Payload::kTarget: msg->AddPayload(static_cast<unsigned int>(targetID)); break;
            case O::Payload::kPoint: msg->AddPayload(point); break;
            case O::Payload::kFlag: msg->AddPayload(flag); break;
            case O::Payload::kNone: break;
        }
        if (order == O::kOrder_FlankRight || order == O::kOrder_FlankLeft) msg->AddPayload(order == O::kOrder_FlankLeft);
    };
    if (order != O::kOrder_HoldFire) {
        KQSendMessage(id, KQMessageRoute::Send(true), [&](KQGameMessage* msg) {
            fill(msg);
            msg->SetDestinationAll(kSystemChannel_Sim);
        });
        return;
    }
    // Hold fire goes to the systems of the soldier's company and to the master.
    KQSystemIDSet companySystems = kSystemIDSet_Empty;
    const VokRulesMgr* rules = VokRulesMgr::Get();
    // The team number serves as company index. A negative or too large one leaves the set empty,
    // and the signed test must come before the cast, which would turn -1 into a huge number.
    const std::int32_t company = soldier->GetTeam();
    if (rules && company >= 0 && static_cast<std::uint32_t>(company) < rules->GetNumberOfCompanies())
        companySystems = rules->GetCompanyPlayerSystems(static_cast<std::uint32_t>(company), kSystemChannel_Sim);
    KQSendMessage(id, KQMessageRoute::Send(), [&](KQGameMessage* msg) {
        fill(msg);
        msg->SetDestinationByMask(companySystems);
        msg->AddDestinationScope2(kSystemChannel_Sim);
    });
}

// The soldier must not be null. The context is worked out before the command is mapped, since
// commands 10 to 16 depend on it and it supplies their target or point. Commands 6 and 8 switch
// hold position and hold fire on, 7 and 9 switch them off. False means no order was sent.
bool VokSimulationMgr::IssueSquadCommand(ISimHuman* soldier, std::uint32_t command) {
    KQVector3 point(0.0f, 0.0f, 0.0f);
    std::uint32_t targetID = kNoTarget;
    const std::uint32_t context = GetContextOrder(soldier->GetGameObjectID(), point, targetID);
    const std::uint32_t order = OrderOfCommand(command, context);
    if (order == SimSquadOrders::kOrder_None) return false;
    SendOrder(order, soldier, targetID, point, command == 6 || command == 8);
    return true;
}

// Turns an item command into a message raised on this system with the soldier's id and true.
// Commands 21 and 22 search the slots for a fitting item; if none fits, or the command is unknown,
// nothing is sent and the result is false.
bool VokSimulationMgr::IssueItemCommand(ISimHuman* soldier, std::uint32_t command) {
    std::uint16_t id = 0;
    switch (command) {
        case 18: id = kMsgID_ChangeMagazine; break;
        case 19: id = kMsgID_SelectSlot0; break;
        case 20: id = kMsgID_SelectSlot1; break;
        case 24: id = kMsgID_ToggleNightVision; break;
        case 21:
        case 22: {
            const VokSimController* controller = soldier->GetVokSimControllerConst();
            // Stops at the first match, because a found id ends the loop; a null controller skips
            // it altogether.
            for (std::int32_t slot = 0; controller && slot < 4 && id == 0; ++slot) {
                const IInventoryItem* item = sim_combat::ItemAt(controller, slot);
                if (!item) continue;
                const IFirearm* firearm = item->IsFirearm() ? item->GetFirearmConst() : nullptr;
                const bool wanted = command == 21 ? firearm && firearm->IsAT4() : item->IsThrownItem();
                // Needs the select-slot message ids to be consecutive: a match in slot 2 sends
                // kMsgID_SelectSlot0 + 2.
                if (wanted) id = static_cast<std::uint16_t>(kMsgID_SelectSlot0 + slot);
            }
            break;
        }
        default: break;
    }
    if (id == 0) return false;
    KQSendMessage(id, KQMessageRoute::SendLocal(), [&](KQGameMessage* msg) {
        msg->AddPayload(static_cast<unsigned int>(soldier->GetGameObjectID()));
        msg->AddPayload(true);
    });
    return true;
}

bool VokSimulationMgr::IssueCommand(std::uint32_t command) {
    const IVokStateMgr* state = IVokStateMgr::Get();
    ISimHuman* soldier = FindSoldier(state->GetAvatarID(state->GetFirstActivePlayerNdx()));
    // Without a soldier of the primary player there is nobody to give the command.
    if (!soldier) return false;
    // Item commands are tried only when no squad order went out. The number ranges do not overlap,
    // so command 18 always falls through to the magazine change, while command 12 without a usable
    // gun in the aim ends as false.
    return IssueSquadCommand(soldier, command) || IssueItemCommand(soldier, command);
}

bool VokSimulationMgr::HandleVoiceCommand(std::int32_t word) {
    constexpr std::int32_t kWords = static_cast<std::int32_t>(sizeof kVoiceCommands / sizeof kVoiceCommands[0]);
    // Rejects words outside the table before indexing. Word 0 becomes command 2, flank left; the
    // table holds only commands 1 to 16, so a spoken word never raises an item command.
    if (word < 0 || word >= kWords) return false;
    return IssueCommand(kVoiceCommands[word]);
}
