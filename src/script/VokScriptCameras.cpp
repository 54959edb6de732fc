// VokScriptCameras: the responses that shape what the players see: cinematic cameras, screen
// overlays and letterbox bars, fog, weather and the spotting distance, the mission's
// barrages, unlimited ammunition, the command map's marks and the navigation-mesh sections
// in use. Each sends the message its subsystem already handles.
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "data/mission/SetupFileData.h"
#include "data/mission/SetupFileZoneEntry.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "script/ScriptLocation.h"
#include "script/VokScriptMgr.h"
#include "script/VokScriptResponses.h"
#include "script/VokScriptSend.h"
#include "sim/IVokSimulationMgr.h"
#include "state/IVokRulesMgr.h"
#include "world/scene/SimScene.h"

using vok_script::SendToAll;
using vok_script::SendToSystems;

namespace {

// Maps a script response id to the handler that carries it out. FindCameraResponse picks the
// handler; the handler pops its arguments from the script manager, last one first, turns script
// ids into locations, objects, companies or zones, and packs the result into one message, or two
// for a zone shown with its effect. Arguments are popped before the first lookup or range check
// that can end a handler early, so a bad id leaves none of them behind. Such a failure writes a
// channel line and still returns true. The handlers keep no state here between calls.
constexpr unsigned char kAllCameras = 255;
constexpr unsigned int kOverlayKind = 3;
constexpr unsigned int kZoneMarkKind = 2;
// Both ends are valid sections. The error line in NavMeshSection spells the range out as text, so
// a change here needs the same change there.
constexpr std::int32_t kFirstSection = 1;
constexpr std::int32_t kLastSection = 10;
// Stands for "no room" both when the simulation finds none at the point and when there is no
// simulation to ask.
constexpr std::uint16_t kNoRoom = 0xFFFF;
// The zone effect's room is the one just above the zone's centre.
constexpr float kZoneEffectRise = 3.0f;

// Every system of channel 0.
template <typename Fill>
void SendToEveryone(std::uint16_t id, Fill&& fill) {
    // Only the two camera responses take this route; the other messages go through SendToAll or
    // SendToSystems.
    KQSendMessage(id, KQMessageRoute::MasterSendAll(kSystemChannel_All), fill);
}

// Writes the error line itself, so a caller only has to stop when this returns false. The response
// name is used for that line alone.
bool FindLocation(VokScriptMgr& s, std::int32_t id, const char* response, ScriptLocation& location) {
    if (s.GetLocation(id, location)) return true;
    KQChannelLine(0, "Script Error: Location ", id, " not found for response ", response, ".");
    return false;
}

bool CameraSwitch(VokScriptMgr& s) {
    const float seconds = s.PopFloat();
    const std::int32_t targetID = s.PopInt();
    const std::int32_t positionID = s.PopInt();
    ScriptLocation position, target;
    // The position is looked up first, and a missing one ends the test, so at most one error line
    // is written. With either location missing the camera does not move, as no message goes out.
    if (!FindLocation(s, positionID, "CameraSwitch", position) || !FindLocation(s, targetID, "CameraSwitch", target))
        return true;
    SendToEveryone(kMsgID_CinemaCameraSwitch, [&](KQGameMessage* msg) {
        // Message handlers such as those in VokScriptEvents.cpp read payloads by index and type,
        // so both the order of these calls and the C++ type of each argument are part of the
        // message's layout.
        msg->AddPayload(kAllCameras);
        msg->AddPayload(position.GetCenter());
        msg->AddPayload(target.GetCenter());
        msg->AddPayload(seconds);
    });
    KQChannelLine(0, "Script Trace: Sent Camera Switch message");
    return true;
}

// Names no location, so nothing can fail between the pop and the send.
bool CameraReturn(VokScriptMgr& s) {
    const float seconds = s.PopFloat();
    SendToEveryone(kMsgID_CinemaCameraReturn, [&](KQGameMessage* msg) {
        msg->AddPayload(kAllCameras);
        msg->AddPayload(seconds);
    });
    KQChannelLine(0, "Script Trace: Sent Camera Return message");
    return true;
}

bool ScreenOverlay(bool on) {
    SendToAll(kMsgID_TriggerOverlay, [on](KQGameMessage* msg) {
        // Turning the overlay on or off sends the same kind and the same three numbers; only the
        // closing flag differs.
        msg->AddPayload(kOverlayKind);
        msg->AddPayload(1.0f);
        msg->AddPayload(0.5f);
        msg->AddPayload(1.0f);
        msg->AddPayload(on);
    });
    return true;
}

bool LetterBox(bool on) {
    SendToAll(kMsgID_SetLetterBoxMode, [on](KQGameMessage* msg) { msg->AddPayload(on); });
    return true;
}

// Shared by the fog-on and fog-off responses, so the message has the same six payloads either way;
// fog off fills the colour and distances with zeros.
void SendFog(bool on, unsigned int red, unsigned int green, unsigned int blue, float nearDistance, float farDistance) {
    SendToAll(kMsgID_SetFog, [&](KQGameMessage* msg) {
        msg->AddPayload(on);
        msg->AddPayload(red);
        msg->AddPayload(green);
        msg->AddPayload(blue);
        msg->AddPayload(nearDistance);
        msg->AddPayload(farDistance);
    });
}

bool FogSet(VokScriptMgr& s) {
    // The pops run from far distance back to red, the reverse of the order in which SendFog takes
    // them. Swapping two pops of the same type would still compile but would exchange, say, near
    // and far.
    const float farDistance = s.PopFloat();
    const float nearDistance = s.PopFloat();
    const std::int32_t blue = s.PopInt();
    const std::int32_t green = s.PopInt();
    const std::int32_t red = s.PopInt();
    // The script's integers are signed while the message carries the colour parts as unsigned,
    // hence the casts.
    SendFog(true, static_cast<unsigned int>(red), static_cast<unsigned int>(green), static_cast<unsigned int>(blue),
            nearDistance, farDistance);
    return true;
}

bool WeatherSet(VokScriptMgr& s) {
    const std::int32_t weather = s.PopInt();
    SendToAll(kMsgID_SetWeather, [weather](KQGameMessage* msg) {
        msg->AddPayload(static_cast<int>(weather));
        msg->AddPayload(0.5f);
        msg->AddPayload(0.5f);
    });
    KQChannelLine(0, "Script Trace: Weather changed");
    return true;
}

bool SpottingDistanceSet(VokScriptMgr& s) {
    const float distance = s.PopFloat();
    SendToAll(kMsgID_SetSpottingDistance, [distance](KQGameMessage* msg) { msg->AddPayload(distance); });
    KQChannelLine(0, "Script Trace: Max spotting distance changed");
    return true;
}

// 198, 199, 200: the barrage id and one argument, as the barrage manager takes them.
template <typename Argument>
bool SendBarrage(std::uint16_t id, std::int32_t barrage, Argument argument, const char* trace) {
    // The type of Argument decides the type of the second payload: a float duration for activate
    // and walk, a bool for deactivate, the location's centre for move.
    SendToAll(id, [&](KQGameMessage* msg) {
        msg->AddPayload(static_cast<int>(barrage));
        msg->AddPayload(argument);
    });
    KQChannelLine(0, trace);
    return true;
}

bool BarrageActivate(VokScriptMgr& s) {
    // The duration must be popped in a statement of its own. C++ does not fix the order in which
    // call arguments are evaluated, so with both pops inside the call below the barrage id could
    // be taken first.
    const float duration = s.PopFloat();
    return SendBarrage(kMsgID_ActivateBarrage, s.PopInt(), duration, "Script Trace: Barrage Activated");
}

bool BarrageDeactivate(VokScriptMgr& s) {
    const bool immediately = s.PopBool();
    return SendBarrage(kMsgID_DeactivateBarrage, s.PopInt(), immediately, "Script Trace: Barrage Deactivated");
}

bool BarrageWalk(VokScriptMgr& s) {
    const float duration = s.PopFloat();
    return SendBarrage(kMsgID_WalkBarrage, s.PopInt(), duration, "Script Trace: Barrage Walk Initiated");
}

bool BarrageMove(VokScriptMgr& s) {
    // Both values are popped before the lookup, so a missing location still uses up the barrage
    // id.
    const std::int32_t locationID = s.PopInt();
    const std::int32_t barrage = s.PopInt();
    ScriptLocation location;
    if (!FindLocation(s, locationID, "BarrageMove", location)) return true;
    // The move writes the walk's trace.
    return SendBarrage(kMsgID_MoveBarrage, barrage, location.GetCenter(), "Script Trace: Barrage Walk Initiated");
}

bool UnlimitedAmmo(bool on) {
    const IVokRulesMgr* rules = IVokRulesMgr::Get();
    // With the rules at hand, a request for the state already in force sends nothing and writes no
    // trace: IsInfiniteAmmoOn giving 1 with on true returns here. Without rules the state is
    // unknown, so the message goes out regardless.
    if (rules && (rules->IsInfiniteAmmoOn() != 0) == on) return true;
    SendToAll(kMsgID_ToggleInfiniteAmmo, [on](KQGameMessage* msg) { msg->AddPayload(on); });
    KQChannelLine(0, on ? "Script Trace: Unlimited ammo ON" : "Script Trace: Unlimited ammo OFF");
    return true;
}

// The systems of the company a script id names; false (with the line) when none.
bool FindCompany(VokScriptMgr& s, std::int32_t scriptID, const char* response, KQSystemIDSet& systems) {
    // The script id may be any that the unit lookup knows; ScriptCompanyOf then reduces the unit
    // to its company. The caller's set is written only on success.
    std::uint32_t unit = 0;
    if (!s.LookupUnit(scriptID, unit)) {
        KQChannelLine(0, "Scripting response ", response, " could not find company ", scriptID);
        return false;
    }
    systems = ScriptCompanySystems(ScriptCompanyOf(unit));
    return true;
}

// 131 to 134: an actor's mark on the command map, for all or for a company.
bool MapActor(VokScriptMgr& s, bool show, bool company, const char* response) {
    // Only the company variants have this extra argument, and it comes off first. Popping it for
    // the others would take the actor id in its place.
    const std::int32_t companyID = company ? s.PopInt() : 0;
    const std::int32_t actorID = s.PopInt();
    std::uint32_t objectID = 0;
    if (!s.LookupObject(actorID, objectID)) {
        KQChannelLine(0, "Scripting response ", response, " could not find actor ", actorID);
        return true;
    }
    const std::uint16_t id = show ? kMsgID_CommandMapShowActor : kMsgID_CommandMapHideActor;
    // One fill serves show and hide, for all or for a company; only the message id and the
    // receivers change.
    const auto fill = [objectID](KQGameMessage* msg) { msg->AddPayload(static_cast<unsigned int>(objectID)); };
    if (!company) {
        SendToAll(id, fill);
        return true;
    }
    // An unknown company leaves just FindCompany's line: the message is not sent with an empty
    // set.
    KQSystemIDSet systems = kSystemIDSet_Empty;
    if (FindCompany(s, companyID, response, systems)) SendToSystems(id, systems, fill);
    return true;
}

// The first zone entry of the mission whose script id the zone script id names (through
// the zone variables).
const SetupFileZoneEntry* FindScriptZone(VokScriptMgr& s, std::int32_t scriptID) {
    // Starting from the script id itself means that an id LookupZone does not rewrite is compared
    // with the zone entries as it stands.
    std::int32_t zone = scriptID;
    s.LookupZone(scriptID, zone);
    const SetupFileData* setup = VokScriptMgr::GetMissionSetup();
    if (!KQVERIFY_TEXT(setup != nullptr, "setup")) return nullptr;
    // When entries share a script id the lowest index wins. The result points into the mission
    // setup, so callers borrow it and do not own it.
    for (std::uint32_t i = 0; i < setup->GetNumZones(); ++i)
        if (setup->GetZone(i).mScriptId == zone) return &setup->GetZone(i);
    return nullptr;
}

// 135 to 138: a zone's mark on the command map; shown with the effect flag, the zone effect
// goes to everybody.
bool MapZone(VokScriptMgr& s, bool show, bool company, const char* response) {
    const std::int32_t companyID = company ? s.PopInt() : 0;
    // The && keeps hide variants from popping a flag they do not have. MapZoneShowCompany thus
    // takes three values (company, effect, zone), MapZoneShow two, MapZoneHideCompany two and
    // MapZoneHide one.
    const bool effect = show && s.PopBool();
    const std::int32_t zoneScriptID = s.PopInt();
    const SetupFileZoneEntry* zone = FindScriptZone(s, zoneScriptID);
    if (!zone) {
        KQChannelLine(0, "Scripting response ", response, " could not find zone ", zoneScriptID);
        return true;
    }
    const unsigned int zoneID = static_cast<unsigned int>(zone->mVeskId);
    KQVector3 centre = zone->GetCenter();
    // The centre is used only for the zone effect, not for the map mark. It is set on the ground
    // when the zone is shown to all; for a company it stays as the zone entry gives it.
    if (show && !company)
        if (const SimScene* scene = SimScene::Get()) scene->PlaceOnGround(centre, 0.0f, 0.0f);
    KQSystemIDSet systems = kSystemIDSet_Empty;
    // Returning here skips the zone effect as well as the mark.
    if (company && !FindCompany(s, companyID, response, systems)) return true;
    const std::uint16_t id = show ? kMsgID_CommandMapShowZone : kMsgID_CommandMapHideZone;
    const auto fill = [&](KQGameMessage* msg) {
        msg->AddPayload(zoneID);
        // A hide message ends after the zone id; a show message adds the effect flag and the mark
        // kind.
        if (!show) return;
        msg->AddPayload(effect);
        msg->AddPayload(kZoneMarkKind);
    };
    if (company)
        SendToSystems(id, systems, fill);
    else
        SendToAll(id, fill);
    if (!effect) return true;
    const IVokSimulationMgr* sim = IVokSimulationMgr::Get();
    // Only the room lookup uses the raised point. With a centre at height 12 the room is sought at
    // 15, while the message below still carries 12.
    const std::uint16_t room = sim ? sim->GetRoomIDAt(centre + KQVector3(0.0f, 0.0f, kZoneEffectRise)) : kNoRoom;
    if (room == kNoRoom) return true;
    SendToAll(kMsgID_CreateZoneEffect, [&](KQGameMessage* msg) {
        msg->AddPayload(zoneID);
        msg->AddPayload(centre);
        msg->AddPayload(room);
    });
    return true;
}

bool NavMeshSection(VokScriptMgr& s, bool activate) {
    const std::int32_t section = s.PopInt();
    // The test must come before the cast to unsigned char in the send: a section of 257 would
    // otherwise arrive as 1.
    if (section < kFirstSection || section > kLastSection) {
        KQChannelLine(0, "Script Error: Section ", section, " must be in the range 1-10 for response ",
                      activate ? "ActivateNavMeshSection." : "DeactivateNavMeshSection.");
        return true;
    }
    SendToAll(activate ? kMsgID_ActivateNavMeshSection : kMsgID_DeactivateNavMeshSection,
              [section](KQGameMessage* msg) { msg->AddPayload(static_cast<unsigned char>(section)); });
    return true;
}

}  // namespace

// Returns null for an id this family does not hold. The lambdas capture nothing, so they convert
// to plain function pointers, and each fixes the flags its shared handler needs.
VokScriptResponseFn FindCameraResponse(std::int32_t id) {
    switch (id) {
    case 146: return &CameraSwitch;
    case 147: return &CameraReturn;
    case 143: return [](VokScriptMgr&) { return ScreenOverlay(true); };
    case 232: return [](VokScriptMgr&) { return ScreenOverlay(false); };
    case 144: return [](VokScriptMgr&) { return LetterBox(true); };
    case 145: return [](VokScriptMgr&) { return LetterBox(false); };
    case 91: return &FogSet;
    // SendFog returns nothing, so the comma supplies the true that a response must return.
    case 92: return [](VokScriptMgr&) { return SendFog(false, 0, 0, 0, 0.0f, 0.0f), true; };
    case 101: return &WeatherSet;
    case 102: return &SpottingDistanceSet;
    case 198: return &BarrageActivate;
    case 199: return &BarrageDeactivate;
    case 200: return &BarrageWalk;
    case 201: return &BarrageMove;
    case 78: return [](VokScriptMgr&) { return UnlimitedAmmo(true); };
    case 79: return [](VokScriptMgr&) { return UnlimitedAmmo(false); };
    // The two flags are show and company, in that order. They must agree with the id, since they
    // decide how many arguments are popped; the name only appears in log lines.
    case 131: return [](VokScriptMgr& s) { return MapActor(s, true, false, "MapActorShow"); };
    case 132: return [](VokScriptMgr& s) { return MapActor(s, true, true, "MapActorShowCompany"); };
    case 133: return [](VokScriptMgr& s) { return MapActor(s, false, false, "MapActorHide"); };
    case 134: return [](VokScriptMgr& s) { return MapActor(s, false, true, "MapActorHideCompany"); };
    case 135: return [](VokScriptMgr& s) { return MapZone(s, true, false, "MapZoneShow"); };
    case 136: return [](VokScriptMgr& s) { return MapZone(s, true, true, "MapZoneShowCompany"); };
    case 137: return [](VokScriptMgr& s) { return MapZone(s, false, false, "MapZoneHide"); };
    case 138: return [](VokScriptMgr& s) { return MapZone(s, false, true, "MapZoneHideCompany"); };
    case 234: return [](VokScriptMgr& s) { return NavMeshSection(s, true); };
    case 235: return [](VokScriptMgr& s) { return NavMeshSection(s, false); };
    default: return nullptr;
    }
}
