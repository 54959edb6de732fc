// VokScriptWorld: the responses that act on the world's objects: soldiers, vehicles, whole
// organisations and supply points hidden and shown, map objects by their names (range
// targets raised again, objects destroyed, hidden, allowed damage), physics for an actor,
// the deaths of a zone and the mission's placed effects. Each sends the message the objects already handle; the host's own
// copy goes the same way as every other system's.
#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/files/KQPath.h"
#include "data/mission/SetupFileData.h"
#include "data/mission/SetupFileMapEntries.h"
#include "data/mission/SetupFileZoneEntry.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "script/ScriptLocation.h"
#include "script/VokScriptMgr.h"
#include "script/VokScriptResponses.h"
#include "sim/objects/ISimHumanControl.h"
#include "simulation/VokSimulationMgr.h"
#include "simulation/controller/VokSimController.h"
#include "world/scene/SimScene.h"

namespace {

// The fade time of the hide and show messages: 43 and 44 set it to 0, 255 and 256 to their
// argument, before they send; it keeps its value afterwards.
float sFadeTime = 0.0f;

// The fill function writes the payload into the message. The order of its AddPayload calls is the
// message's layout, so a change there has to be matched where the message is read.
template <typename Fill>
void SendToAll(std::uint16_t id, Fill&& fill) {
    KQSendMessage(id, KQMessageRoute::MasterSendAll(kSystemChannel_Sim), fill);
}

// For messages whose whole payload is the object id. The cast fixes the type that is written.
void SendObjectID(std::uint16_t messageID, std::uint32_t objectID) {
    SendToAll(messageID, [objectID](KQGameMessage* msg) { msg->AddPayload(static_cast<unsigned int>(objectID)); });
}

// The id goes first and the fade second, for showing and hiding alike.
void SendShown(std::uint16_t messageID, std::uint32_t objectID, float fade) {
    SendToAll(messageID, [&](KQGameMessage* msg) {
        msg->AddPayload(static_cast<unsigned int>(objectID));
        msg->AddPayload(fade);
    });
}

// These two take nothing but the object id, the form that the ForEachMember calls expect. The fade
// therefore has to reach them through sFadeTime, which must be set before either is called.
void HideMember(std::uint32_t objectID) { SendShown(kMsgID_DisableController, objectID, sFadeTime); }
void ShowMember(std::uint32_t objectID) { SendShown(kMsgID_EnableController, objectID, sFadeTime); }

// Null covers three cases: no simulation, an empty name, and a name that no controller has. An
// empty name is never passed to the search.
VokSimController* FindMapObject(const KQString& name) {
    const VokSimulationMgr* sim = VokSimulationMgr::Get();
    return sim && name.Length() > 0 ? sim->FindControllerByName(name.CStr()) : nullptr;
}

// The script passes a string's id, not its text. The result of the lookup is not tested here; a
// name that stays empty finds no object in FindMapObject.
KQString PopName(VokScriptMgr& s) {
    KQString name;
    s.GetScriptString(s.PopInt(), name);
    return name;
}

// 43, 44 (fade 0) and 255, 256 (a fade of their own): an object, every member of an
// organisation, or (43 and 44 only) a supply point.
bool HideOrShow(VokScriptMgr& s, bool show, bool fade) {
    // Only 255 and 256 carry a fade, and it is popped before the id. Popping it for 43 or 44 would
    // take their id as the fade. The 0 also wipes out the fade that an earlier 255 or 256 left
    // behind.
    sFadeTime = fade ? s.PopFloat() : 0.0f;
    const std::int32_t scriptID = s.PopInt();
    const char* verb = show ? "Showing" : "Hiding";
    std::uint32_t objectID = 0;
    // The id is tried as an object, then as an organisation, then as a supply point, and the first
    // match ends the response.
    if (s.LookupObject(scriptID, objectID)) {
        KQChannelLine(0, "Script Trace: ", verb, " GameObject ", objectID, " (ScriptID=", scriptID, ")");
        (show ? ShowMember : HideMember)(objectID);
        return true;
    }
    std::uint32_t unit = 0;
    if (s.LookupUnit(scriptID, unit)) {
        KQChannelLine(0, "Script Trace: ", verb, " Organization ", scriptID);
        const VokScriptMgr::MemberFunction each = show ? ShowMember : HideMember;
        // The unit number tells its own level: 0xFF in bits 16 to 23 means a company, 0xFF in bits
        // 8 to 15 a platoon, anything else a team. So 0x00FFFFFF is a company, 0x0002FFFF a
        // platoon and 0x000203FF a team. The company test must come first, because 0x00FFFFFF
        // would pass the platoon test as well.
        if (((unit >> 16) & 0xFFu) == 0xFFu) VokScriptMgr::ForEachMemberOfCompany(unit, each);
        else if (((unit >> 8) & 0xFFu) == 0xFFu) VokScriptMgr::ForEachMemberOfPlatoon(unit, each);
        else VokScriptMgr::ForEachMemberOfTeam(unit, each);
        return true;
    }
    // With a fade the setup stays null and the loop does not run, since the supply point message
    // has no place for a fade time. An id that matches nothing ends without a line in the log.
    const SetupFileData* setup = fade ? nullptr : VokScriptMgr::GetMissionSetup();
    for (std::uint32_t i = 0; setup && i < setup->GetNumSupplyPoints(); ++i) {
        if (setup->GetSupplyPoint(i).mScriptId != scriptID) continue;
        SendToAll(kMsgID_SetSupplyPointHideShow, [&](KQGameMessage* msg) {
            // The supply point is named by its index in the mission setup and not by its script
            // id, so the receiver must hold the same setup in the same order.
            msg->AddPayload(static_cast<unsigned short>(i));
            msg->AddPayload(show);
        });
        break;
    }
    return true;
}

// 50: a range target raised again.
bool ResetMapObject(VokScriptMgr& s) {
    const KQString name = PopName(s);
    const VokSimController* object = FindMapObject(name);
    if (!object) {
        KQChannelLine(0, "Scripting response ResetMapObject refers to unknown object ", name.CStr());
        return true;
    }
    // The reset message is meant for range targets only, so any other kind of object is reported
    // and left alone.
    if (!object->IsSimTarget()) {
        KQChannelLine(0, "Scripting response ResetMapObject refers to incompatible object ", name.CStr());
        return true;
    }
    SendObjectID(kMsgID_ResetSimTarget, object->GetGameObjectID());
    return true;
}

// 53: a destructible breaks at the location's centre with the force; any other map
// object is destroyed.
bool DestroyMapObject(VokScriptMgr& s) {
    // Force, location and name are all popped before the first test, last argument first.
    const float force = s.PopFloat();
    const std::int32_t locationID = s.PopInt();
    const KQString name = PopName(s);
    ScriptLocation location;
    if (!s.GetLocation(locationID, location)) {
        KQChannelLine(0, "Script Error: Location ", locationID, " not found for response DestroyMapObject.");
        return true;
    }
    const KQVector3 point = location.GetCenter();
    // Written before the object is looked up, so the line shows what the script asked for and is
    // no proof that an object was hit. An unknown name gets no error line of its own.
    KQChannelLine(0, "Script Trace: Destroying map object ", name.CStr(), " at (", point.x, ", ", point.y, ", ",
                  point.z, ") with force ", force);
    VokSimulationMgr* sim = VokSimulationMgr::Get();
    if (const VokSimController* object = FindMapObject(name); object && sim)
        sim->SendDestructibleMessage(object->GetGameObjectID(), point, force);
    return true;
}

// The popped script id and its object; false after the line (error, the id, then what).
bool PopObject(VokScriptMgr& s, std::int32_t& scriptID, std::uint32_t& objectID, const char* error,
                      const char* what) {
    // The id is stored before the lookup, so the caller has it after a failure too. The two texts
    // stand on either side of it, as in "Script Error: Vehicle 12 not found for response
    // DestroyVehicle."
    scriptID = s.PopInt();
    if (s.LookupObject(scriptID, objectID)) return true;
    KQChannelLine(0, error, scriptID, what);
    return false;
}

// 127.
bool DestroyVehicle(VokScriptMgr& s) {
    std::int32_t scriptID = 0;
    std::uint32_t objectID = 0;
    if (!PopObject(s, scriptID, objectID, "Script Error: Vehicle ", " not found for response DestroyVehicle."))
        return true;
    // The log shows the script id, while the message carries the object id that PopObject found.
    KQChannelLine(0, "Script Trace: Destroying vehicle ", scriptID);
    SendObjectID(kMsgID_TriggerControllerDestruction, objectID);
    return true;
}

// 128, 129: with no fade (the fade time is neither used nor changed).
bool HideOrShowMapObject(VokScriptMgr& s, bool show) {
    const KQString name = PopName(s);
    const VokSimController* object = FindMapObject(name);
    if (!object) {
        KQChannelLine(0, "Script Error: Map object ", name.CStr(), " not found for response ",
                      show ? "ShowMapObject." : "HideMapObject.");
        return true;
    }
    // The same two messages that HideMember and ShowMember send, so objects found by name and
    // objects found by script id are hidden and shown in one way.
    SendShown(show ? kMsgID_EnableController : kMsgID_DisableController, object->GetGameObjectID(), 0.0f);
    return true;
}

// 177, 178.
bool AllowDamage(VokScriptMgr& s, bool explosion) {
    // The force lies on top of the name and must be popped first.
    const float force = s.PopFloat();
    const KQString name = PopName(s);
    KQChannelLine(0, "Script Trace: Object ", name.CStr(),
                  explosion ? " allowing explosion damage, using force " : " allowing gunshot damage, using force ",
                  force);
    VokSimulationMgr* sim = VokSimulationMgr::Get();
    const VokSimController* object = FindMapObject(name);
    if (!object || !sim) return true;
    // Both kinds of damage take the same object id and force; the flag only picks the setter. A
    // name that finds nothing has ended the response above, after the trace line and without an
    // error.
    if (explosion) sim->SetExplosionDamageAllowed(object->GetGameObjectID(), force);
    else sim->SetGunshotDamageAllowed(object->GetGameObjectID(), force);
    return true;
}

// 197.
bool ActivatePhysics(VokScriptMgr& s) {
    std::int32_t scriptID = 0;
    std::uint32_t objectID = 0;
    // Nothing is sent when the id is unknown; PopObject has already written the line.
    if (PopObject(s, scriptID, objectID, "Scripting Error: Actor ", " not found for response ActivatePhysics."))
        SendObjectID(kMsgID_ActivatePhysics, objectID);
    return true;
}

// 93, 94 and 195, 196: the avatar switch and the camera override of the simulation.
bool SetSimSwitch(void (VokSimulationMgr::*set)(bool), bool on) {
    // The setter comes in as a pointer to a member function, so one body serves both switches. The
    // brackets around sim->*set are needed, because the call would otherwise bind first. Without a
    // simulation the request is dropped.
    if (VokSimulationMgr* sim = VokSimulationMgr::Get()) (sim->*set)(on);
    return true;
}

// 202: every living, enabled soldier inside the zone in x and y dies at once.
bool KillAllInZone(VokScriptMgr& s) {
    std::int32_t zoneID = s.PopInt();
    // The same variable goes in as the id and comes out as the result. The return value is not
    // used: the search below runs with whatever the variable then holds, and reports it if no zone
    // matches.
    s.LookupZone(zoneID, zoneID);
    const SetupFileData* setup = VokScriptMgr::GetMissionSetup();
    KQASSERT(setup && "setup");
    const SetupFileZoneEntry* zone = nullptr;
    // The test of zone in the loop condition stops the search at the first match.
    for (std::uint32_t i = 0; setup && !zone && i < setup->GetNumZones(); ++i)
        if (setup->GetZone(i).mScriptId == zoneID) zone = &setup->GetZone(i);
    if (!zone) {
        KQChannelLine(0, "Scripting response KillAllInZone could not find zone ", zoneID);
        return true;
    }
    VokSimulationMgr* sim = VokSimulationMgr::Get();
    // The tail marks the end of the list and is not visited itself. The next controller is read
    // after Kill, so the walk relies on a killed soldier's controller staying linked in the list.
    for (VokSimController* c = sim ? sim->GetFirstController() : nullptr; c && c != sim->GetTail(); c = c->GetNext()) {
        // The cheap tests come first, and the position is worked out only for a living, enabled
        // human.
        if (!c->IsSimHuman() || c->IsDead() || c->IsDisabled() || !zone->Contains(c->GetWorldPosition())) continue;
        // Kill belongs to the control interface and not to the controller, hence the cast; a
        // controller without that interface is passed over.
        if (auto* soldier = dynamic_cast<ISimHumanControl*>(c)) soldier->Kill();
    }
    return true;
}

// 98: an effect placed in the mission started where it stands.
bool SpawnEffect(VokScriptMgr& s) {
    std::int32_t effectID = s.PopInt();
    // As with zones, the id is replaced in place and the result of the lookup is not tested.
    s.LookupEffect(effectID, effectID);
    const SetupFileData* setup = VokScriptMgr::GetMissionSetup();
    const SetupFileEffectEntry* effect = nullptr;
    for (std::uint32_t i = 0; setup && !effect && i < setup->GetNumEffects(); ++i)
        if (setup->GetEffect(i).mScriptId == effectID) effect = &setup->GetEffect(i);
    // An effect that is not in the setup raises an assertion in place of a log line, and nothing
    // is sent.
    if (!effect) {
        KQASSERT(false && "found");
        return true;
    }
    // Rooms are found by name, and the name is the room's number as text: room 7 is looked up as
    // "7". An effect whose room is not in the scene is reported and not started.
    const KQString roomName = KQString::FromInt(effect->mRoom);
    const SimScene* scene = SimScene::Get();
    if (!scene || !scene->FindRoomByName(roomName)) {
        KQChannelLine(0, "Room ", roomName.CStr(), " not found for effect ", effect->mName.CStr());
        return true;
    }
    // The payload is the file's base name, the position, the direction (0, 0, 1), three 16-bit
    // zeros, then scale, delay, duration and the two fade keys as floats. The values carry no
    // labels, so their order and types must stay as they are.
    SendToAll(kMsgID_TriggerScriptEffect, [&](KQGameMessage* msg) {
        msg->AddPayload(KQGetFileBaseName(effect->mFile));
        msg->AddPayload(effect->mPosition);
        msg->AddPayload(KQVector3(0.0f, 0.0f, 1.0f));
        for (int i = 0; i < 3; ++i) msg->AddPayload(static_cast<unsigned short>(0));
        for (float f : {effect->mScale, effect->mDelay, effect->mDuration, effect->mFadeInKey, effect->mFadeOutKey})
            msg->AddPayload(f);
    });
    KQChannelLine(0, "Script Trace: Spawning effect ", effect->mName.CStr());
    return true;
}

}  // namespace

// Gives null for an id that is not handled here. In the HideOrShow calls the first flag is show
// and the second says whether a fade is popped, so 255 with (false, true) hides with a fade.
VokScriptResponseFn FindWorldResponse(std::int32_t id) {
    switch (id) {
        case 43: return [](VokScriptMgr& s) { return HideOrShow(s, false, false); };
        case 44: return [](VokScriptMgr& s) { return HideOrShow(s, true, false); };
        case 255: return [](VokScriptMgr& s) { return HideOrShow(s, false, true); };
        case 256: return [](VokScriptMgr& s) { return HideOrShow(s, true, true); };
        case 50: return &ResetMapObject;
        case 53: return &DestroyMapObject;
        case 127: return &DestroyVehicle;
        case 128: return [](VokScriptMgr& s) { return HideOrShowMapObject(s, false); };
        case 129: return [](VokScriptMgr& s) { return HideOrShowMapObject(s, true); };
        case 177: return [](VokScriptMgr& s) { return AllowDamage(s, true); };
        case 178: return [](VokScriptMgr& s) { return AllowDamage(s, false); };
        case 197: return &ActivatePhysics;
        // The switches take no arguments from the script, so the script manager is left unnamed
        // and nothing is popped; on and off are separate response ids.
        case 93: return [](VokScriptMgr&) { return SetSimSwitch(&VokSimulationMgr::SetAvatarSwitchEnabled, true); };
        case 94: return [](VokScriptMgr&) { return SetSimSwitch(&VokSimulationMgr::SetAvatarSwitchEnabled, false); };
        case 195: return [](VokScriptMgr&) { return SetSimSwitch(&VokSimulationMgr::SetCameraOverride, true); };
        case 196: return [](VokScriptMgr&) { return SetSimSwitch(&VokSimulationMgr::SetCameraOverride, false); };
        case 202: return &KillAllInZone;
        case 98: return &SpawnEffect;
        default: return nullptr;
    }
}
