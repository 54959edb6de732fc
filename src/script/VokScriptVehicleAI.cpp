// The responses that direct a computer-driven vehicle: its target (an object, the player, an
// organisation, a location), free engagement and hunt mode, its path and how it drives, where
// it aims, one of its turrets off or on, and its respawn at a new place.
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "objects/vehicles/SimVehicle.h"
#include "script/ScriptLocation.h"
#include "script/VokScriptAI.h"
#include "script/VokScriptMgr.h"
#include "script/VokScriptResponses.h"
#include "sim/IVokObjectMgr.h"
#include "simulation/VokSimulationMgr.h"
#include "simulation/mission/VehiclePathList.h"
#include "state/IVokStateMgr.h"

namespace {

using namespace vok_script;

// The vehicle's AI (assertion "vehicleAI" when it has none).
VehicleAI* AIOfVehicle(std::uint32_t object) {
    // The pointer goes back as it is, null included, so the callers test it again before they call
    // anything on it.
    VehicleAI* ai = VehicleAIOf(object);
    KQASSERT_TEXT(ai, "vehicleAI");
    return ai;
}

// The object of a script id; false after "<prefix><id> not found for response <name>.".
bool Found(const VokScriptMgr& s, std::int32_t scriptID, const char* prefix, const char* response, std::uint32_t& object) {
    // The prefix brings its own trailing space: "Script Error: Vehicle " with id 12 and
    // "VehicleHuntMode" gives "Script Error: Vehicle 12 not found for response VehicleHuntMode."
    // The callers use object only after true.
    if (s.LookupObject(scriptID, object)) return true;
    KQChannelLine(0, prefix, scriptID, " not found for response ", response, ".");
    return false;
}

// The vehicle's AI of a vehicle script id, or null after the vehicle's line.
VehicleAI* Vehicle(const VokScriptMgr& s, std::int32_t vehicle, const char* response) {
    // Null has two causes, an id without an object and an object without an AI. Either has been
    // reported by then, so a caller needs only the one test.
    std::uint32_t object = 0;
    return Found(s, vehicle, "Script Error: Vehicle ", response, object) ? AIOfVehicle(object) : nullptr;
}

// The setters: the value popped, then the vehicle; the setter called with the value.
template <typename Pop, typename Apply>
bool Setter(VokScriptMgr& s, const char* response, Pop&& pop, Apply&& apply) {
    // The value is popped before the vehicle id; swapping the two would read each as the other.
    // Both are popped before the lookup, so an unknown vehicle leaves no argument behind.
    const auto value = pop(s);
    if (VehicleAI* ai = Vehicle(s, s.PopInt(), response)) apply(*ai, value);
    return true;
}

// The pop for the clearing responses, whose only argument is the vehicle. It takes nothing from
// the script manager, and its false merely fills the value that Setter hands on; the clearing
// lambdas ignore it.
bool NoValue(VokScriptMgr&) { return false; }

bool TargetObject(VokScriptMgr& s, const char* vehiclePrefix, const char* targetPrefix, const char* response) {
    // Target first, then vehicle, and both before any lookup, so that a failed lookup cannot leave
    // one of them unpopped.
    const std::int32_t target = s.PopInt();
    const std::int32_t vehicle = s.PopInt();
    std::uint32_t object = 0;
    std::uint32_t targetObject = 0;
    // The vehicle is looked up first and the test stops at the first failure, so with two unknown
    // ids only the vehicle is reported.
    if (!Found(s, vehicle, vehiclePrefix, response, object) || !Found(s, target, targetPrefix, response, targetObject))
        return true;
    // The AI gets the object id that the lookup gave, not the script id that was popped.
    if (VehicleAI* ai = AIOfVehicle(object)) ai->SetTargetObject(static_cast<std::int32_t>(targetObject));
    return true;
}

bool TargetPlayer(VokScriptMgr& s) {
    const std::int32_t vehicle = s.PopInt();
    std::uint32_t object = 0;
    if (!Found(s, vehicle, "Script Error: Actor ", "srVehicleTargetPlayer", object)) return true;
    // The target is the avatar of index 0. Without a state manager the id is kInvalidGameObjectID,
    // so a missing manager and a missing player leave by the same exit below.
    const IVokStateMgr* state = IVokStateMgr::Get();
    const std::uint32_t avatar = state ? state->GetAvatarID(0) : kInvalidGameObjectID;
    KQASSERT_TEXT(avatar != kInvalidGameObjectID, "No player exists yet in script response VehicleSetTarget!");
    // Tested again after the assertion, so that an invalid id never reaches SetTargetObject as a
    // target.
    if (avatar == kInvalidGameObjectID) {
        KQChannelLine(0, "Script Error: Player does not exist yet to be target for response VehicleTargetPlayer.");
        return true;
    }
    if (VehicleAI* ai = AIOfVehicle(object)) ai->SetTargetObject(static_cast<std::int32_t>(avatar));
    return true;
}

// 245-247: the organisation is tested first; its kind is not.
bool TargetOrganisation(VokScriptMgr& s) {
    // One function serves company, platoon and team, since LookupUnit turns any of the three
    // script ids into a unit number and the AI takes that number as it is.
    const std::int32_t organisation = s.PopInt();
    const std::int32_t vehicle = s.PopInt();
    const char* response = "VehicleSetTarget[Company/Platoon/Team]";
    std::uint32_t unit = 0;
    if (!s.LookupUnit(organisation, unit)) {
        KQChannelLine(0, "Scripting Error: Organization ", organisation, " not found for response ", response, ".");
        return true;
    }
    // The vehicle is looked up only once the organisation is known; if both ids are unknown, only
    // the organisation's line is written.
    if (VehicleAI* ai = Vehicle(s, vehicle, response)) ai->SetTargetUnit(static_cast<std::int32_t>(unit));
    return true;
}

bool TargetLocation(VokScriptMgr& s) {
    const std::int32_t location = s.PopInt();
    const std::int32_t vehicle = s.PopInt();
    ScriptLocation where;
    // A location that cannot be found ends the response before the vehicle is looked up, and the
    // AI keeps the target it had.
    if (!s.GetLocation(location, where)) {
        KQChannelLine(0, "Script Error: Location ", location, " not found for response VehicleSetTargetLocation");
        return true;
    }
    // Only the centre of the location is passed on; its extent plays no part in the target.
    if (VehicleAI* ai = Vehicle(s, vehicle, "VehicleSetTargetLocation")) ai->SetTargetLocation(where.GetCenter());
    return true;
}

bool AimingOffset(VokScriptMgr& s) {
    // The order of the pops and the order in the vector differ: the first value popped becomes x,
    // the third y and the second z. Values popped as 3, 2, 1 therefore give (3, 1, 2).
    const float p1 = s.PopFloat();
    const float p2 = s.PopFloat();
    const float p3 = s.PopFloat();
    if (VehicleAI* ai = Vehicle(s, s.PopInt(), "VehicleSetTargetAimingOffset"))
        ai->SetTargetAimingOffset(KQVector3(p1, p3, p2));
    return true;
}

bool NavigationSet(VokScriptMgr& s) {
    const std::int32_t index = s.PopInt();
    const std::int32_t vehicle = s.PopInt();
    const VokAIMgr* mgr = VokAIMgr::Get();
    const VehiclePathList* paths = mgr ? mgr->GetPathList() : nullptr;
    // The sign is tested before the cast to unsigned. With 4 paths the indices 0 to 3 pass, while
    // -1 and 4 are reported; a missing AI manager or path list gives the same line.
    if (!paths || index < 0 || static_cast<std::uint32_t>(index) >= paths->GetNumPaths()) {
        KQChannelLine(0, "Script Error: NavSet ", index, " not found for response VehicleSetNavigationSet.");
        return true;
    }
    if (VehicleAI* ai = Vehicle(s, vehicle, "VehicleSetNavigationSet")) ai->SetNavigationSet(index);
    return true;
}

bool EnableItem(VokScriptMgr& s) {
    // The pops run from the last argument to the first: the switch, the turret's index, then the
    // vehicle.
    const bool enable = s.PopBool();
    const std::int32_t index = s.PopInt();
    const std::int32_t vehicle = s.PopInt();
    std::uint32_t object = 0;
    if (!Found(s, vehicle, "Scripting Error: Vehicle ", "VehicleEnableItem", object)) return true;
    const IVokObjectMgr* objects = IVokObjectMgr::Get();
    // The turret belongs to the vehicle object and not to its AI, so this response goes through
    // the object manager. The cast gives null for an object that is not a SimVehicle, and then
    // nothing is switched.
    auto* simVehicle = objects ? dynamic_cast<SimVehicle*>(objects->GetGameObject(object)) : nullptr;
    KQASSERT_TEXT(simVehicle, "v");
    if (simVehicle) simVehicle->EnableTurret(static_cast<std::uint32_t>(index), enable);
    return true;
}

bool Respawn(VokScriptMgr& s) {
    // Three script ids, all popped before the first lookup, so each early return below leaves the
    // arguments consumed.
    const std::int32_t pointAt = s.PopInt();
    const std::int32_t location = s.PopInt();
    const std::int32_t vehicle = s.PopInt();
    std::uint32_t object = 0;
    if (!Found(s, vehicle, "Script Error: Vehicle ", "RespawnVehicle", object)) return true;
    ScriptLocation where;
    if (!s.GetLocation(location, where)) {
        KQChannelLine(0, "Script Error: Location ", location, " not found for response RespawnVehicle.");
        return true;
    }
    ScriptLocation facing;
    if (!s.GetLocation(pointAt, facing)) {
        KQChannelLine(0, "Script Error: PointAt ", pointAt, " not found for response RespawnVehicle.");
        return true;
    }
    // Reached only when the vehicle and both locations were found, so a vehicle is never respawned
    // with half of its data. The second centre is the point to face, not a direction.
    if (VokSimulationMgr* sim = VokSimulationMgr::Get()) sim->RespawnVehicle(object, where.GetCenter(), facing.GetCenter());
    return true;
}

}  // namespace

// Maps a response id to its function, and gives null for an id that is not handled here. The
// functions return true after a reported error as well, so their result does not tell whether the
// order reached the vehicle.
VokScriptResponseFn FindVehicleAIResponse(std::int32_t id) {
    switch (id) {
    // The actor and vehicle forms run the same code and differ only in the wording of their error
    // lines.
    case 243: return [](VokScriptMgr& s) {
        return TargetObject(s, "Script Error: Actor ", "Script Error: Target actor ", "VehicleSetTargetActor");
    };
    case 244: return [](VokScriptMgr& s) {
        return TargetObject(s, "Script Error: Vehicle ", "Script Error: Target vehicle ", "VehicleSetTargetVehicle");
    };
    case 242: return &TargetPlayer;
    case 245:
    case 246:
    case 247: return &TargetOrganisation;
    case 264: return &TargetLocation;
    case 266: return &AimingOffset;
    case 258: return &NavigationSet;
    case 267: return &EnableItem;
    case 241: return &Respawn;
    // Clearing is setting with -1 for objects and units; a location has no such value and has a
    // clearing call of its own.
    case 248: return [](VokScriptMgr& s) {
        return Setter(s, "VehicleClearTarget", NoValue, [](VehicleAI& ai, bool) { ai.SetTargetObject(-1); });
    };
    case 249: return [](VokScriptMgr& s) {
        return Setter(s, "VehicleClearTargetOrganization", NoValue, [](VehicleAI& ai, bool) { ai.SetTargetUnit(-1); });
    };
    case 265: return [](VokScriptMgr& s) {
        return Setter(s, "VehicleClearTargetLocation", NoValue, [](VehicleAI& ai, bool) { ai.ClearTargetLocation(); });
    };
// The kind is pasted onto Pop, so it must be the ending of a pop method. The line for 251 becomes
// a Setter call that pops with PopFloat and then calls SetFreeEngagementRange with that float.
#define VOK_SETTER(id, name, kind, setter)                                                                  \
    case id: return [](VokScriptMgr& s) {                                                                   \
        return Setter(s, name, [](VokScriptMgr& m) { return m.Pop##kind(); },                               \
                      [](VehicleAI& ai, auto value) { ai.setter(value); });                                 \
    };
        // The kind must match what the script pushes for that id: it decides how the value is
        // read, and the vehicle id is popped straight after it.
        VOK_SETTER(250, "VehicleAllowFreeEngagement", Bool, SetAllowFreeEngagement)
        VOK_SETTER(251, "VehicleSetFreeEngagementRange", Float, SetFreeEngagementRange)
        VOK_SETTER(252, "VehicleHuntMode", Bool, SetHuntMode)
        VOK_SETTER(259, "VehicleSetReverseMovementAngle", Float, SetReverseMovementAngle)
        VOK_SETTER(260, "VehicleSetForwardMovementAngle", Float, SetForwardMovementAngle)
        VOK_SETTER(261, "VehicleSetTurnAnticipationTime", Float, SetTurnAnticipationTime)
        VOK_SETTER(262, "VehicleSetDefaultAutoNavSpeed", Float, SetDefaultAutoNavSpeed)
        VOK_SETTER(263, "VehicleAllowAutoNavReverse", Bool, SetAllowAutoNavReverse)
#undef VOK_SETTER
    default: return nullptr;
    }
}
