// The responses that steer whole units: a mission plan handed to a fire team, a platoon or a
// vehicle and taken away again, the five platoon orders and their cancel, loading a platoon
// into a vehicle and emptying it, and the platoon records of enemy respawn.
#include "ai/MissionPlans.h"
#include "behaviors/PlatoonBehaviors.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "data/mission/SetupFileData.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "objects/vehicles/SimVehicle.h"
#include "script/ScriptLocation.h"
#include "script/VokScriptAI.h"
#include "script/VokScriptMgr.h"
#include "script/VokScriptResponses.h"
#include "script/VokScriptSend.h"
#include "sim/IVokObjectMgr.h"
#include "sim/objects/IVokSimController.h"
#include "sim/respawn/EnemyRespawn.h"

namespace {

using namespace vok_script;

// Null for a missing object manager as well as for an id without a controller, so callers need a
// single test.
IVokSimController* ControllerOf(std::uint32_t objectID) {
    const IVokObjectMgr* objects = IVokObjectMgr::Get();
    return objects ? objects->GetVokSimController(objectID) : nullptr;
}

// The dynamic_cast also gives null for an object that exists but is no vehicle, which a script can
// cause by passing an actor's id.
SimVehicle* SimVehicleOf(std::uint32_t objectID) {
    const IVokObjectMgr* objects = IVokObjectMgr::Get();
    return objects ? dynamic_cast<SimVehicle*>(objects->GetGameObject(objectID)) : nullptr;
}

// The editor id of the first plan whose script id is planID; false (assertion "found") when
// the current mission has none.
bool FindPlan(std::int32_t planID, const SetupFileData*& setup, std::int32_t& veskID) {
    setup = VokScriptMgr::GetMissionSetup();
    bool found = false;
    // The search stops at the first match, so of two plans sharing a script id the earlier is
    // used. The id in veskID is written only on success; callers must not read it after false.
    for (std::uint32_t i = 0; setup && i < setup->GetNumPlans() && !found; ++i) {
        if (setup->GetPlan(i).mScriptId != planID) continue;
        veskID = setup->GetPlan(i).mVeskId;
        found = true;
    }
    KQASSERT_TEXT(found, "found");
    return found;
}

// The vehicle's AI among its company's vehicle AIs, with the assertions of each missing step.
AI* CompanyVehicleAI(std::uint32_t objectID) {
    const IVokSimController* vehicle = ControllerOf(objectID);
    KQASSERT_TEXT(vehicle, "obj");
    if (!vehicle) return nullptr;
    const VokAIMgr* mgr = VokAIMgr::Get();
    // The AI is reached through the vehicle's current team and then matched by its controller's
    // object id. A vehicle that has no AI in that company's list ends at the last assertion with
    // null.
    const CompanyAI* company = mgr ? mgr->GetCompanyAI(vehicle->GetTeam()) : nullptr;
    KQASSERT_TEXT(company, "companyai");
    if (!company) return nullptr;
    for (std::uint32_t i = 0; i < company->GetNumVehicleAIs(); ++i) {
        AI* ai = company->GetVehicleAI(i);
        if (ai && ai->GetControllerID() == objectID) return ai;
    }
    KQASSERT_TEXT(false, "found");
    return nullptr;
}

// The unit or object of a script id; false after "Scripting response <name> was called for an
// unknown <kind>".
bool Known(bool found, const char* response, const char* kind) {
    // Receives the outcome of a lookup written directly in the call, so the lookup has already
    // filled the caller's unit or object when this returns true.
    if (!found) KQChannelLine(0, "Scripting response ", response, " was called for an unknown ", kind);
    return found;
}

// Like the other responses in the table at the end, this one returns true on each path, failures
// included. The value therefore does not tell whether the plan was assigned; the trace line does.
bool ExecutePlanTeam(VokScriptMgr& s) {
    const std::int32_t team = s.PopInt();
    const std::int32_t plan = s.PopInt();
    std::uint32_t unit = 0;
    if (!Known(s.LookupUnit(team, unit), "ExecutePlanTeam", "team")) return true;
    FireTeamAI* ai = FireTeamAIOf(unit);
    KQASSERT_TEXT(ai, "ai");
    const SetupFileData* setup = nullptr;
    std::int32_t veskID = 0;
    // The AI is tested first, so a team without one does not start the search for the plan or
    // raise its assertion as well.
    if (!ai || !FindPlan(plan, setup, veskID)) return true;
    AssignFireTeamPlan(*ai, *setup, veskID);
    KQChannelLine(0, "Script Trace: Assigning trigger plan ", plan, " to team ", team);
    return true;
}

bool ExecutePlanVehicle(VokScriptMgr& s) {
    const std::int32_t vehicle = s.PopInt();
    const std::int32_t plan = s.PopInt();
    std::uint32_t object = 0;
    if (!Known(s.LookupObject(vehicle, object), "ExecutePlanVehicle", "vehicle")) return true;
    // The vehicle's AI comes from its company's list and not straight from the object.
    // CompanyVehicleAI makes its own assertions, which is why none follows here.
    AI* ai = CompanyVehicleAI(object);
    const SetupFileData* setup = nullptr;
    std::int32_t veskID = 0;
    if (!ai || !FindPlan(plan, setup, veskID)) return true;
    AssignVehiclePlan(*ai, *setup, veskID);
    KQChannelLine(0, "Script Trace: Assigning trigger plan ", plan, " to vehicle ", vehicle);
    return true;
}

bool ExecutePlanPlatoon(VokScriptMgr& s) {
    const std::int32_t platoon = s.PopInt();
    const std::int32_t plan = s.PopInt();
    std::uint32_t unit = 0;
    if (!Known(s.LookupUnit(platoon, unit), "ExecutePlanPlatoon", "platoon")) return true;
    const PlatoonAI* ai = PlatoonAIOf(unit);
    KQASSERT_TEXT(ai, "ai");
    const SetupFileData* setup = nullptr;
    std::int32_t veskID = 0;
    if (!ai || !FindPlan(plan, setup, veskID)) return true;
    for (std::uint32_t i = 0; i < ai->GetNumberOfFireTeams(); ++i) {
        FireTeamAI* team = ai->GetFireTeamAI(i);
        // The platoon has no plan of its own: each team with at least one active member gets the
        // same plan separately. Teams without one are skipped.
        if (team && team->GetNumActiveMembers() > 0) AssignFireTeamPlan(*team, *setup, veskID);
    }
    KQChannelLine(0, "Script Trace: Assigning trigger plan ", plan, " to living teams in platoon ", platoon);
    return true;
}

bool AbortPlanTeam(VokScriptMgr& s) {
    std::uint32_t unit = 0;
    if (!Known(s.LookupUnit(s.PopInt(), unit), "AbortPlanTeam", "team")) return true;
    FireTeamAI* ai = FireTeamAIOf(unit);
    KQASSERT_TEXT(ai, "ai");
    // Clears the team's AI as a whole; there is no check that the plan being dropped is one a
    // script assigned.
    if (ai) ai->Clear();
    return true;
}

bool AbortPlanVehicle(VokScriptMgr& s) {
    std::uint32_t object = 0;
    if (!Known(s.LookupObject(s.PopInt(), object), "AbortPlanVehicle", "vehicle")) return true;
    if (AI* ai = CompanyVehicleAI(object)) ai->Clear();
    return true;
}

bool AbortPlanPlatoon(VokScriptMgr& s) {
    std::uint32_t unit = 0;
    if (!Known(s.LookupUnit(s.PopInt(), unit), "AbortPlanPlatoon", "platoon")) return true;
    const PlatoonAI* ai = PlatoonAIOf(unit);
    KQASSERT_TEXT(ai, "ai");
    // Each team with an AI is cleared, even one with no active members, so this reaches further
    // than ExecutePlanPlatoon. A missing platoon AI ends the loop at once.
    for (std::uint32_t i = 0; ai && i < ai->GetNumberOfFireTeams(); ++i)
        if (FireTeamAI* team = ai->GetFireTeamAI(i)) team->Clear();
    return true;
}

// ---- platoon orders

bool PlatoonOf(VokScriptMgr& s, std::int32_t platoon, const char* response, std::uint32_t& unit) {
    // Shares its name with the vok_script function that takes the platoon index out of a packed
    // unit. This one resolves a script id and reports a failure, and the parameters decide which
    // of them is meant.
    if (s.LookupUnit(platoon, unit)) return true;
    KQChannelLine(0, "Script Error: Platoon ", platoon, " not found for response ", response);
    return false;
}

// The behaviour, set by setUp, becomes the platoon's order; without a platoon AI it goes back
// to its pool.
template <typename Order, typename SetUp>
bool GiveOrder(std::uint32_t unit, SetUp&& setUp) {
    // The order comes from a pool, and from here on this function must see it either handed to the
    // platoon AI or released. If the pool has none to give, the platoon keeps what it was doing
    // and nothing is logged.
    Order* order = Order::Allocate();
    if (!order) return true;
    // The order is filled in before it reaches the AI, so the platoon does not receive one without
    // its location or target. The callback runs within this call, which lets callers capture their
    // locals by reference.
    setUp(*order);
    if (PlatoonAI* ai = PlatoonAIOf(unit)) ai->SetBehavior(order);
    else order->Release();
    return true;
}

// A location order: the location's centre, or the line with its id.
bool LocationCentre(const VokScriptMgr& s, std::int32_t location, const char* prefix, const char* response,
                    KQVector3& centre) {
    // On failure centre is left as it was, so callers return at once. The prefix is a parameter
    // because the responses word the start of the line differently.
    ScriptLocation where;
    if (!s.GetLocation(location, where)) {
        KQChannelLine(0, prefix, location, " not found for response ", response);
        return false;
    }
    centre = where.GetCenter();
    return true;
}

// A target order: the target's object, or the line with its id.
const IVokSimController* Target(const VokScriptMgr& s, std::int32_t target, const char* response) {
    // Two failures are kept apart by their wording: "Target id" for a number that is not bound,
    // "Target obj" for a bound one whose object has no controller.
    std::uint32_t object = 0;
    if (!s.LookupObject(target, object)) {
        KQChannelLine(0, "Script Error: Target id ", target, " not found for response ", response);
        return nullptr;
    }
    const IVokSimController* controller = ControllerOf(object);
    if (!controller) KQChannelLine(0, "Script Error: Target obj ", target, " not found for response ", response);
    return controller;
}

bool OrderAssault(VokScriptMgr& s) {
    // Four arguments of three types come off in reverse order: scale, retreat, location, platoon.
    // Each pop must match the type the script put there, so the order of these lines is part of
    // the response's format.
    const float scale = s.PopFloat();
    const bool retreat = s.PopBool();
    const std::int32_t location = s.PopInt();
    const std::int32_t platoon = s.PopInt();
    std::uint32_t unit = 0;
    KQVector3 centre;
    // The platoon is resolved before the location, and the second lookup is skipped when the first
    // fails, so one call writes at most one error line.
    if (!PlatoonOf(s, platoon, "PlatoonOrderAssault", unit) ||
        !LocationCentre(s, location, "Script Error: Location ", "PlatoonOrderAssault", centre))
        return true;
    return GiveOrder<PlatoonAssaultBehavior>(unit, [&](PlatoonAssaultBehavior& order) {
        order.SetLocation(centre);
        order.SetAllowRetreat(retreat);
        order.SetScale(scale);
    });
}

bool OrderDefend(VokScriptMgr& s) {
    const std::int32_t location = s.PopInt();
    const std::int32_t platoon = s.PopInt();
    std::uint32_t unit = 0;
    KQVector3 centre;
    if (!PlatoonOf(s, platoon, "srPlatoonOrderDefend", unit) ||
        !LocationCentre(s, location, "Script Error: Location ", "srPlatoonOrderDefend", centre))
        return true;
    // Only the centre is passed on; the size of the location does not reach the order.
    return GiveOrder<PlatoonDefendBehavior>(unit, [&](PlatoonDefendBehavior& order) { order.SetLocation(centre); });
}

bool OrderChargeLocation(VokScriptMgr& s) {
    const float range = s.PopFloat();
    const std::int32_t location = s.PopInt();
    const std::int32_t platoon = s.PopInt();
    std::uint32_t unit = 0;
    KQVector3 centre;
    if (!PlatoonOf(s, platoon, "PlatoonOrderChargeLocation", unit) ||
        !LocationCentre(s, location, "Script Error: Location id ", "PlatoonOrderChargeLocation", centre))
        return true;
    // Uses the same behaviour class as the charge at a target, filled with a place and an engage
    // range instead of a target.
    return GiveOrder<PlatoonChargeBehavior>(unit, [&](PlatoonChargeBehavior& order) {
        order.SetLocation(centre);
        order.SetEngageRange(range);
    });
}

// Charge and seek at a target differ only in the behaviour class and the name in the log, so both
// come from this template. The order is allocated after platoon and target have been found, which
// leaves nothing to give back on failure.
template <typename Order>
bool TargetOrder(VokScriptMgr& s, const char* response) {
    const std::int32_t target = s.PopInt();
    const std::int32_t platoon = s.PopInt();
    std::uint32_t unit = 0;
    if (!PlatoonOf(s, platoon, response, unit)) return true;
    const IVokSimController* object = Target(s, target, response);
    if (!object) return true;
    return GiveOrder<Order>(unit, [&](Order& order) { order.SetTarget(object); });
}

bool OrderPatrol(VokScriptMgr& s) {
    std::int32_t zone = s.PopInt();
    const std::int32_t platoon = s.PopInt();
    std::uint32_t unit = 0;
    if (!PlatoonOf(s, platoon, "PlatoonOrderPatrol", unit)) return true;
    // The variable is both the script id passed in and the place for the resolved zone, which is
    // why it alone is not const. It must be resolved before GiveOrder, whose callback reads the
    // new value.
    s.LookupZone(zone, zone);
    return GiveOrder<PlatoonPatrolBehavior>(unit, [&](PlatoonPatrolBehavior& order) { order.SetZone(zone); });
}

bool OrderCancel(VokScriptMgr& s) {
    std::uint32_t unit = 0;
    if (!PlatoonOf(s, s.PopInt(), "srPlatoonOrderCancel", unit)) return true;
    // Cancelling drops the platoon's own behaviours; the AIs of its fire teams are not touched
    // here, unlike in AbortPlanPlatoon.
    if (PlatoonAI* ai = PlatoonAIOf(unit)) ai->ClearBehaviors();
    return true;
}

// ---- vehicles

bool VehicleOf(const VokScriptMgr& s, std::int32_t vehicle, const char* response, std::uint32_t& object) {
    if (s.LookupObject(vehicle, object)) return true;
    KQChannelLine(0, "Scripting Error: Vehicle ", vehicle, " not found for response ", response, ".");
    return false;
}

bool VehicleLoadPlatoon(VokScriptMgr& s) {
    // The platoon is popped before the vehicle, the reverse of the platoon orders, where the
    // platoon comes off last.
    const std::int32_t platoon = s.PopInt();
    const std::int32_t vehicle = s.PopInt();
    std::uint32_t object = 0;
    if (!VehicleOf(s, vehicle, "VehicleLoadPlatoon", object)) return true;
    KQASSERT_TEXT(SimVehicleOf(object), "v");
    std::uint32_t unit = 0;
    if (!s.LookupUnit(platoon, unit)) {
        KQChannelLine(0, "Scripting Error: Response VehicleLoadPlatoon could not find platoon ", platoon);
        return true;
    }
    const VokRulesMgr* rules = VokRulesMgr::Get();
    // The qualified name picks the function that extracts the platoon index; the local PlatoonOf
    // resolves script ids and takes other arguments.
    const Platoon* record = rules ? rules->GetPlatoon(CompanyOf(unit), vok_script::PlatoonOf(unit)) : nullptr;
    KQASSERT_TEXT(record, "p");
    for (std::uint32_t t = 0; record && t < record->GetNumberOfFireTeams(); ++t) {
        const FireTeam* team = record->GetFireTeam(t);
        for (std::uint32_t m = 0; team && m < team->GetNumberOfMembers(); ++m) {
            const auto member = static_cast<std::uint32_t>(team->GetMemberID(m));
            // One message goes out for each member slot, with no test here of whether the member
            // is alive or near. The payload order of vehicle, member, flag and the casts to
            // unsigned int form the message's layout and must agree with whoever reads it.
            SendToAll(kMsgID_EnterVehicle, [&](KQGameMessage* msg) {
                msg->AddPayload(static_cast<unsigned int>(object));
                msg->AddPayload(static_cast<unsigned int>(member));
                msg->AddPayload(false);
            });
        }
    }
    return true;
}

bool VehicleUnload(VokScriptMgr& s) {
    const std::int32_t vehicle = s.PopInt();
    std::uint32_t object = 0;
    if (!VehicleOf(s, vehicle, "VehicleUnload", object)) return true;
    const SimVehicle* simVehicle = SimVehicleOf(object);
    KQASSERT_TEXT(simVehicle, "v");
    for (std::uint32_t i = 0; simVehicle && i < simVehicle->GetNumSeats(); ++i) {
        const SimVehicleSeat& seat = simVehicle->GetSeat(i);
        if (!seat.mOccupied) continue;
        // A seat may hold its rider as a pointer or only as an id, so the id is looked up when the
        // pointer is null.
        IVokSimController* rider = seat.mHuman ? seat.mHuman : ControllerOf(seat.mRiderID);
        // The dead are neither sent out nor cleared, so their seats are left as they are.
        if (!rider || rider->IsDead()) continue;
        const std::uint32_t id = rider->GetGameObjectID();
        SendToAll(kMsgID_ExitVehicle, [&](KQGameMessage* msg) {
            msg->AddPayload(static_cast<unsigned int>(object));
            msg->AddPayload(static_cast<unsigned int>(id));
        });
        // He stays a rider until he is off the vehicle: his dismount (or the truck bed's queue)
        // takes him off, and only then does he run the on-foot update again.
        if (HumanAI* ai = HumanAIOf(id)) ai->Clear();
    }
    return true;
}

// ---- enemy respawn records

bool RespawnBegin(VokScriptMgr& s) {
    const std::int32_t set = s.PopInt();
    std::uint32_t unit = 0;
    if (!PlatoonOf(s, s.PopInt(), "PlatoonRespawnBegin", unit)) return true;
    // The packed unit is the key of the record; the setters, PlatoonRespawnEnd and the query for
    // used respawns must pass the same number to reach it.
    EnemyRespawn::Get().Begin(static_cast<std::int32_t>(unit), set);
    return true;
}

bool RespawnEnd(VokScriptMgr& s) {
    std::uint32_t unit = 0;
    if (!PlatoonOf(s, s.PopInt(), "PlatoonRespawnEnd", unit)) return true;
    EnemyRespawn::Get().End(static_cast<std::int32_t>(unit));
    return true;
}

using RespawnSetter = bool (EnemyRespawn::*)(std::int32_t, std::int32_t);

// One body for the setters that take a single number; the member pointer says which property is
// written. A setter answers false for a platoon without a respawn record, and that becomes the
// last error line.
bool RespawnSet(VokScriptMgr& s, RespawnSetter setter, const char* response) {
    const std::int32_t value = s.PopInt();
    const std::int32_t platoon = s.PopInt();
    std::uint32_t unit = 0;
    if (!PlatoonOf(s, platoon, response, unit)) return true;
    // Only the team size has bounds here: 1 and 10 are accepted, 0 and 11 are refused before the
    // record is touched. The values of the other setters are passed on unchecked.
    if (setter == &EnemyRespawn::SetTeamSize && (value < 1 || value > 10)) {
        KQChannelLine(0, "Script Error: Size ", value, " is out of bounds for response ", response);
        return true;
    }
    if (!(EnemyRespawn::Get().*setter)(static_cast<std::int32_t>(unit), value))
        KQChannelLine(0, "Script Error: Platoon ", platoon, " referenced in response ", response,
                      " is not being managed for respawns");
    return true;
}

}  // namespace

// Responses have numbers of their own, apart from those of the queries: 29 is AbortPlanTeam here
// and ActorActive among the queries. Null tells the caller that the number does not belong to this
// group.
VokScriptResponseFn FindPlanResponse(std::int32_t id) {
    switch (id) {
    case 26: return &ExecutePlanTeam;
    case 27: return &ExecutePlanVehicle;
    case 154: return &ExecutePlanPlatoon;
    case 29: return &AbortPlanTeam;
    case 30: return &AbortPlanVehicle;
    case 155: return &AbortPlanPlatoon;
    case 140: return &OrderCancel;
    case 175: return &OrderAssault;
    case 176: return &OrderDefend;
    case 203: return [](VokScriptMgr& s) { return TargetOrder<PlatoonChargeBehavior>(s, "PlatoonOrderCharge"); };
    case 257: return &OrderChargeLocation;
    case 204: return &OrderPatrol;
    case 205: return [](VokScriptMgr& s) { return TargetOrder<PlatoonSeekBehavior>(s, "PlatoonOrderSeek"); };
    case 141: return &VehicleLoadPlatoon;
    case 142: return &VehicleUnload;
    case 174: return &RespawnBegin;
    case 206: return [](VokScriptMgr& s) { return RespawnSet(s, &EnemyRespawn::SetLimit, "PlatoonRespawnSetLimit"); };
    case 207: return [](VokScriptMgr& s) { return RespawnSet(s, &EnemyRespawn::SetMaxActive, "PlatoonRespawnSetMaxActive"); };
    case 208: return [](VokScriptMgr& s) { return RespawnSet(s, &EnemyRespawn::SetTeamSize, "PlatoonRespawnSetTeamSize"); };
    case 209: return [](VokScriptMgr& s) { return RespawnSet(s, &EnemyRespawn::SetPlan, "PlatoonRespawnSetPlan"); };
    case 210: return &RespawnEnd;
    default: return nullptr;
    }
}
