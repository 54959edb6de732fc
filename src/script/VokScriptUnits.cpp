// The responses that change a unit's state outside the AI: invincibility (the host's vulnerable
// flag) and invisibility to the AI for soldiers, vehicles and whole organisations, teleports of
// objects, aircraft and platoons, a soldier killed, incapacitated or wounded, his kit changed and
// his inventory refilled, and damage from players only.
#include <cmath>

#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "human/motion/HumanMotion.h"
#include "human/state/SimHumanState.h"
#include "objects/vehicles/SimHelicopter.h"
#include "objects/vehicles/SimJet.h"
#include "objects/vehicles/SimVehicle.h"
#include "script/ScriptLocation.h"
#include "script/VokScriptMgr.h"
#include "script/VokScriptResponses.h"
#include "script/VokScriptSend.h"
#include "script/VokScriptThings.h"
#include "simulation/VokSimulationMgr.h"
#include "simulation/druvo/DruvoAccess.h"
#include "assets/anim/MotionNames.h"

namespace {

using namespace vok_script;

// Compared with a squared length, so it stands for a distance of about 0.001.
constexpr float kNearZero = 1e-6f;
// The debugging tool's status kind of a wound.
constexpr std::uint32_t kStatus_Wounded = 5;
// The position in the notification record that PutU32 writes the status kind to.
constexpr std::uint32_t kStatusKindAt = 12;
// The damage kind of a scripted wound.
constexpr unsigned char kScriptedWound = 2;
// Hit codes 0-5 of InjureActor as hit location codes.
constexpr unsigned char kHitLocations[] = {0, 17, 20, 13, 6, 2};

// ---- invincibility and invisibility

void SetInvincible(std::uint32_t objectID) {
    // Set directly on the local object and not sent as a message. An id without a controller is
    // passed over silently.
    if (VokSimController* object = ControllerOf(objectID)) object->SetVulnerable(false);
}

void SetVulnerable(std::uint32_t objectID) {
    if (VokSimController* object = ControllerOf(objectID)) object->SetVulnerable(true);
}

// Unlike the vulnerable flag this goes out as a message. The payload is the object id and then the
// flag, and the receiver has to read them in that order.
void SendDetectable(std::uint32_t objectID, bool detectable) {
    SendToAll(kMsgID_SetControllerDetectable, [&](KQGameMessage* msg) {
        msg->AddPayload(static_cast<unsigned int>(objectID));
        msg->AddPayload(detectable);
    });
}

// The flag is fixed in two small functions because a MemberFunction is called with the object id
// alone.
void SetUndetectable(std::uint32_t objectID) { SendDetectable(objectID, false); }
void SetDetectable(std::uint32_t objectID) { SendDetectable(objectID, true); }

// One of the four member functions, with the ending of its trace line.
struct StateChange {
    // Called with an object id, either once by ChangeObject or for each member by ChangeUnit, so
    // both share one table of changes.
    VokScriptMgr::MemberFunction function;
    const char* ending;
};
// The endings start with a space because they follow the id directly, as in "Script Trace: Actor
// 12 has been made invincible".
constexpr StateChange kInvincible{&SetInvincible, " has been made invincible"};
constexpr StateChange kVulnerable{&SetVulnerable, " has been made vulnerable"};
constexpr StateChange kUndetectable{&SetUndetectable, " has been made undetectable"};
constexpr StateChange kDetectable{&SetDetectable, " has been made detectable"};

// 35-38, 227, 228: kind is "Actor " or "Vehicle ".
bool ChangeObject(VokScriptMgr& s, const StateChange& change, const char* kind, const char* response) {
    // The operand is popped before anything can fail, so the script's stack is left the same
    // whether or not the object is found.
    const std::int32_t id = s.PopInt();
    std::uint32_t objectID = 0;
    if (!s.LookupObject(id, objectID)) {
        KQChannelLine(0, "Script Error: ", kind, id, " not found for response ", response, ".");
        // A failed lookup writes its line and still returns true, as do the other responses here.
        return true;
    }
    change.function(objectID);
    KQChannelLine(0, "Script Trace: ", kind, id, change.ending);
    return true;
}

// 66-77: every member of the team, platoon or company, dead ones included.
bool ChangeUnit(VokScriptMgr& s, const StateChange& change, Level level, const char* response) {
    // The id is the single operand. The level is not on the stack; it comes from the response
    // number through FindUnitResponse.
    const std::int32_t id = s.PopInt();
    const char* word = level == Level::kTeam ? "team " : level == Level::kPlatoon ? "platoon " : "company ";
    std::uint32_t unit = 0;
    if (!s.LookupUnit(id, unit)) {
        KQChannelLine(0, "Scripting response ", response, " could not find ", word, id);
        return true;
    }
    // The level picks the walk, and the walk calls the change once for each member's object id.
    switch (level) {
    case Level::kTeam: VokScriptMgr::ForEachMemberOfTeam(unit, change.function); break;
    case Level::kPlatoon: VokScriptMgr::ForEachMemberOfPlatoon(unit, change.function); break;
    default: VokScriptMgr::ForEachMemberOfCompany(unit, change.function); break;
    }
    const char* trace = level == Level::kTeam ? "Script Trace: Team " : level == Level::kPlatoon ? "Script Trace: Platoon "
                                                                                                : "Script Trace: Company ";
    KQChannelLine(0, trace, id, change.ending);
    return true;
}

// ---- teleports

bool TeleportObject(VokScriptMgr& s) {
    // Operands come off in the reverse of the order they were pushed: the location was pushed
    // last, so it is popped first. Swapping these two lines would swap the ids.
    const std::int32_t locationID = s.PopInt();
    const std::int32_t id = s.PopInt();
    ScriptLocation location;
    if (!s.GetLocation(locationID, location)) {
        KQChannelLine(0, "Script Error: Location ", locationID, " not found for response TeleportObject.");
        return true;
    }
    std::uint32_t objectID = 0;
    if (!s.LookupObject(id, objectID)) {
        KQChannelLine(0, "Script Error: Object not found or of invalid type for response TeleportObject.");
        return true;
    }
    // A bound script id gives an object id, but there may be no controller for it, hence the
    // second check.
    VokSimController* controller = ControllerOf(objectID);
    KQASSERT_TEXT(controller, "controller");
    if (!controller) return true;
    if (controller->IsSimHuman()) {
        // Only the soldier's state moves here: no room, no teleported flag.
        if (auto* state = dynamic_cast<SimHumanState*>(controller->GetGameObjectState())) state->SetLocation(location.GetCenter());
    } else if (auto* vehicle = controller->IsSimVehicle() ? dynamic_cast<SimVehicle*>(controller) : nullptr) {
        // Reached only when the controller says it is a vehicle and the cast agrees; otherwise
        // control goes on to the error line below.
        vehicle->SetVehiclePosition(location.GetCenter());
    } else {
        KQChannelLine(0, "Script Error: Invalid object type for response TeleportObject.");
    }
    return true;
}

// The facing is given as a second location, and the aircraft is turned along the line from the
// first to it. Position (0,0,0) and facing (10,0,0) give the vector (10,0,0), which is handed on
// without being scaled to unit length.
bool TeleportAirVehicle(VokScriptMgr& s) {
    const float speed = s.PopFloat();
    const std::int32_t facingID = s.PopInt();
    const std::int32_t positionID = s.PopInt();
    const std::int32_t id = s.PopInt();
    std::uint32_t objectID = 0;
    if (!s.LookupObject(id, objectID)) {
        KQChannelLine(0, "Scripting Error: Vehicle ", id, " not found for response TeleportAirVehicle.");
        return true;
    }
    // A cast of a null controller gives null too, so one pointer covers both a missing object and
    // one that is not a vehicle. Outside the assertion it is tested after the locations have been
    // found.
    auto* vehicle = dynamic_cast<SimVehicle*>(ControllerOf(objectID));
    KQASSERT_TEXT(vehicle, "v");
    ScriptLocation position;
    ScriptLocation towards;
    // Looks up the position first and then the facing. The first one missing ends the response, so
    // when both are unbound only the position is reported.
    for (const auto& [locationID, location] : {std::pair{positionID, &position}, std::pair{facingID, &towards}}) {
        if (s.GetLocation(locationID, *location)) continue;
        KQChannelLine(0, "Script Error: Location ", locationID, " not found for response TeleportAirVehicle.");
        return true;
    }
    // The null test has to come first, as the two calls after it go through the pointer.
    if (!vehicle || (!vehicle->IsHelicopter() && !vehicle->IsJet())) {
        KQChannelLine(0, "Script Error: Air vehicle not found for response TeleportAirVehicle.");
        return true;
    }
    const KQVector3 facing = towards.GetCenter() - position.GetCenter();
    // An aircraft cannot face along a vector of no length.
    if (facing.LengthSquared() <= kNearZero) {
        KQChannelLine(0, "Script Error: Facing of no length for response TeleportAirVehicle.");
        return true;
    }
    // The two classes are tried in turn, and each is placed through its own PlaceAt with the same
    // three arguments.
    if (auto* helicopter = dynamic_cast<SimHelicopter*>(vehicle)) {
        helicopter->PlaceAt(position.GetCenter(), facing, speed);
    } else if (auto* jet = dynamic_cast<SimJet*>(vehicle)) {
        jet->PlaceAt(position.GetCenter(), facing, speed);
    }
    return true;
}

// Finds the platoon and then the zone, and only then moves the members one by one, so a bad id
// leaves everybody in place. Each living soldier gets his own spot and the zone's facing.
bool TeleportPlatoonToZone(VokScriptMgr& s) {
    const std::int32_t zoneID = s.PopInt();
    const std::int32_t id = s.PopInt();
    std::uint32_t unit = 0;
    if (!s.LookupUnit(id, unit)) {
        KQChannelLine(0, "Scripting Error: Response TeleportPlatoonToZone could not find platoon ", id);
        return true;
    }
    const VokRulesMgr* rules = VokRulesMgr::Get();
    // Without a rules manager the platoon is null as well, so the one check below covers both
    // cases.
    const Platoon* platoon = rules ? rules->GetPlatoon(CompanyOf(unit), PlatoonOf(unit)) : nullptr;
    KQASSERT_TEXT(platoon, "p");
    if (!platoon) return true;
    KQASSERT_TEXT(VokScriptMgr::GetMissionSetup(), "setup");
    // The setup entry itself is needed and not a ScriptLocation, because the search for a spot
    // takes the entry and the facing is read from it.
    const SetupFileZoneEntry* zone = FindSetupZone(s, zoneID);
    if (!zone) {
        KQChannelLine(0, "Scripting response TeleportPlatoonToZone could not find zone ", zoneID);
        return true;
    }
    VokSimulationMgr* sim = VokSimulationMgr::Get();
    // Returns false on each path, whether the soldier was moved or not, so the result does not
    // tell the two apart.
    const auto teleport = [&](std::uint32_t objectID) {
        KQVector3 spot;
        // A fresh spot is asked for with each member, before it is known whether he is alive, so
        // the line below can also be written on account of a dead one.
        if (!sim || !sim->FindPointInZone(*zone, spot)) {
            KQChannelLine(0, "Scripting response TeleportPlatoonToZone could not find spot in zone ", zoneID);
            return false;
        }
        SimHuman* human = SoldierOf(objectID);
        KQASSERT_TEXT(human, "human");
        // The dead stay where they fell.
        if (!human || human->IsDead()) return false;
        human->Teleport(spot);
        // The static cast relies on a soldier's state object being present and being a
        // SimHumanState; neither is tested here.
        auto& state = static_cast<SimHumanState&>(*human->GetGameObjectState());
        // The facing angle has to be set before UpdateFacingFromAngle, which works from it. The
        // look angle is set separately so that the soldier also looks the way he faces.
        state.SetFacingAngle(zone->mFacing);
        state.UpdateFacingFromAngle();
        state.SetLookHorizAngle(zone->mFacing);
        return false;
    };
    AnyPlatoonMember(platoon, teleport);
    // Written once the walk is over, even when no member found a spot.
    KQChannelLine(0, "Script Trace: Platoon teleported to zone");
    return true;
}

// ---- life and wounds

// The soldier of the actor id; null, with the line, when the id is unbound.
SimHuman* ActorSoldier(VokScriptMgr& s, const char* response) {
    // Takes the actor id from the stack itself, so a response with further operands must pop those
    // pushed after the id before it calls this.
    const std::int32_t id = s.PopInt();
    std::uint32_t objectID = 0;
    if (!s.LookupObject(id, objectID)) {
        KQChannelLine(0, "Script Error: Actor ", id, " not found for response ", response, ".");
        return nullptr;
    }
    // An object that is not a soldier asserts and comes back as null as well, so callers have to
    // test the result.
    SimHuman* human = SoldierOf(objectID);
    KQASSERT_TEXT(human, "human");
    return human;
}

// Sends two things for one wound: a status notification for the debugging tool, then the damage
// message. Both are skipped when the actor or the hit code is no good.
bool InjureActor(VokScriptMgr& s) {
    // Popped ahead of the call to ActorSoldier, which expects the actor id on top.
    const std::int32_t code = s.PopInt();
    SimHuman* human = ActorSoldier(s, "InjureActor");
    if (!human) return true;
    // A code outside the table has no hit location: nothing is sent.
    const bool known = code >= 0 && code < static_cast<std::int32_t>(sizeof kHitLocations);
    KQASSERT_TEXT(known, "false");
    if (!known) return true;
    const std::uint32_t objectID = human->GetGameObjectID();
    DruvoRecord record = DruvoStatusRecord(static_cast<std::int32_t>(objectID));
    record.PutU32(kStatusKindAt, kStatus_Wounded);
    DruvoAccess::Get().SendNotification(record);
    HumanMotion* motion = human->GetHumanMotion();
    // The soldier's motion chooses the death motion; a soldier without one gets the motion for
    // index 0.
    const std::int32_t deathMotion = motion ? motion->ChooseDeathMotion() : GetDeathMotionID(0);
    // The payload has no field names, so the order and the types of these values are the message's
    // format. Changing either here means changing the reader too.
    SendToAll(kMsgID_HumanDamaged, [&](KQGameMessage* msg) {
        msg->AddPayload(static_cast<unsigned int>(objectID));
        // The range check above makes this index valid. Code 2 is sent as 20, code 5 as 2.
        msg->AddPayload(kHitLocations[code]);
        msg->AddPayload(kScriptedWound);
        msg->AddPayload(KQVector3(0.0f, 0.0f, 0.0f));
        msg->AddPayload(KQVector3(1.0f, 0.0f, 0.0f));
        // The motion travels as an index in one byte and not as its id, so only indices 0 to 255
        // can be carried.
        msg->AddPayload(static_cast<unsigned char>(GetDeathMotionIndex(deathMotion)));
        msg->AddPayload(0.0f);
    });
    return true;
}

// ---- kit, inventory and damage from players

bool SetActorKit(VokScriptMgr& s) {
    KQString kit;
    // The kit is named by a string id on top of the stack, with the actor id beneath it.
    s.GetScriptString(s.PopInt(), kit);
    const std::int32_t id = s.PopInt();
    std::uint32_t objectID = 0;
    if (!s.LookupObject(id, objectID)) {
        KQChannelLine(0, "Scripting response SetActorKit was called for an unknown actor");
        return true;
    }
    // This trace gives the object id, while the line for ReplenishInventory gives the script id.
    KQChannelLine(0, "Script Trace: Setting kit for actor ", objectID, " to ", kit.CStr());
    SendToAll(kMsgID_SetHumanKit, [&](KQGameMessage* msg) {
        // The kit is sent by its name, so no kit number has to agree between sender and receiver.
        msg->AddPayload(static_cast<unsigned int>(objectID));
        msg->AddPayload(kit);
    });
    return true;
}

bool ReplenishInventory(VokScriptMgr& s) {
    const std::int32_t id = s.PopInt();
    std::uint32_t objectID = 0;
    if (!s.LookupObject(id, objectID)) {
        KQChannelLine(0, "Scripting response ReplenishInventory could not find actor ", id);
        return true;
    }
    // The message carries only the object id; what the soldier gets back is up to whoever handles
    // it.
    SendToAll(kMsgID_ReplenishInventory, [&](KQGameMessage* msg) { msg->AddPayload(static_cast<unsigned int>(objectID)); });
    KQChannelLine(0, "Script Trace: Inventory replenished for actor ", id);
    return true;
}

// Serves both the on and the off response; the flag also picks the response name that ends the
// error line.
bool PlayerDamageOnly(VokScriptMgr& s, bool on) {
    const std::int32_t id = s.PopInt();
    std::uint32_t objectID = 0;
    if (!s.LookupObject(id, objectID)) {
        KQChannelLine(0, "Script Error: Target id ", id, on ? " not found for response PlayerDamageOnlyOn"
                                                             : " not found for response PlayerDamageOnlyOff");
        return true;
    }
    // Set on the local soldier only, with no message. A bound id that is not a soldier's is passed
    // over without a line.
    if (SimHuman* human = SoldierOf(objectID)) human->SetPlayerDamageOnly(on);
    return true;
}

}  // namespace

// Maps a response number to its function, or to null when the number is not served here. The
// lambdas capture nothing, which is what lets them convert to plain function pointers while fixing
// the extra arguments.
VokScriptResponseFn FindUnitResponse(std::int32_t id) {
    switch (id) {
    case 35: return [](VokScriptMgr& s) { return ChangeObject(s, kInvincible, "Actor ", "InvincibilityOnActor"); };
    case 36: return [](VokScriptMgr& s) { return ChangeObject(s, kVulnerable, "Actor ", "InvincibilityOffActor"); };
    case 37: return [](VokScriptMgr& s) { return ChangeObject(s, kUndetectable, "Actor ", "InvisibilityOnActor"); };
    case 38: return [](VokScriptMgr& s) { return ChangeObject(s, kDetectable, "Actor ", "InvisibilityOffActor"); };
    case 227: return [](VokScriptMgr& s) { return ChangeObject(s, kInvincible, "Vehicle ", "InvincibilityOnVehicle"); };
    case 228: return [](VokScriptMgr& s) { return ChangeObject(s, kVulnerable, "Vehicle ", "InvincibilityOffVehicle"); };
// Case 66 becomes a lambda that calls ChangeUnit with kInvincible, Level::kTeam and the name for
// its error line. The changes are constants at namespace scope, so they need no capture.
#define VOK_UNIT_CHANGE(n, change, level, name) \
    case n: return [](VokScriptMgr& s) { return ChangeUnit(s, change, Level::level, name); };
        // In each pair the even number turns the effect on and the odd one turns it off: 66 makes
        // a team invincible and 67 makes it vulnerable again.
        VOK_UNIT_CHANGE(66, kInvincible, kTeam, "InvincibilityOnTeam")
        VOK_UNIT_CHANGE(67, kVulnerable, kTeam, "InvincibilityOffTeam")
        VOK_UNIT_CHANGE(68, kInvincible, kPlatoon, "InvincibilityOnPlatoon")
        VOK_UNIT_CHANGE(69, kVulnerable, kPlatoon, "InvincibilityOffPlatoon")
        VOK_UNIT_CHANGE(70, kInvincible, kCompany, "InvincibilityOnCompany")
        VOK_UNIT_CHANGE(71, kVulnerable, kCompany, "InvincibilityOffCompany")
        VOK_UNIT_CHANGE(72, kUndetectable, kTeam, "InvisibilityOnTeam")
        VOK_UNIT_CHANGE(73, kDetectable, kTeam, "InvisibilityOffTeam")
        VOK_UNIT_CHANGE(74, kUndetectable, kPlatoon, "InvisibilityOnPlatoon")
        VOK_UNIT_CHANGE(75, kDetectable, kPlatoon, "InvisibilityOffPlatoon")
        VOK_UNIT_CHANGE(76, kUndetectable, kCompany, "InvisibilityOnCompany")
        VOK_UNIT_CHANGE(77, kDetectable, kCompany, "InvisibilityOffCompany")
#undef VOK_UNIT_CHANGE
    case 39: return &TeleportObject;
    case 150: return &TeleportAirVehicle;
    case 151: return &TeleportPlatoonToZone;
    // A null soldier has already been reported or asserted by ActorSoldier, so nothing more is
    // done about it here.
    case 40: return [](VokScriptMgr& s) {
        if (SimHuman* human = ActorSoldier(s, "KillActor")) human->Kill();
        return true;
    };
    case 240: return [](VokScriptMgr& s) {
        if (SimHuman* human = ActorSoldier(s, "IncapacitateActor")) human->Incapacitate();
        return true;
    };
    case 170: return &InjureActor;
    case 42: return &SetActorKit;
    case 80: return &ReplenishInventory;
    // The two numbers share one function and differ only in the flag.
    case 211: return [](VokScriptMgr& s) { return PlayerDamageOnly(s, true); };
    case 212: return [](VokScriptMgr& s) { return PlayerDamageOnly(s, false); };
    default: return nullptr;
    }
}
