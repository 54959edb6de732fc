// VokScriptWorld: the responses that act on the world's objects: soldiers, vehicles, whole
// organisations and supply points hidden and shown, map objects by their names (range
// targets raised again, objects destroyed, hidden, allowed damage), physics for an actor and
// the deaths of a zone. Each sends the message the objects already handle; the host's own
// copy goes the same way as every other system's.
#include "core/debug/KQDebugger.h"
#include "data/mission/SetupFileData.h"
#include "data/mission/SetupFileZoneEntry.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "script/ScriptLocation.h"
#include "script/VokScriptMgr.h"
#include "sim/objects/ISimHumanControl.h"
#include "simulation/VokSimulationMgr.h"
#include "simulation/controller/VokSimController.h"

namespace {

// The fade time of the hide and show messages: 43 and 44 set it to 0, 255 and 256 to their
// argument, before they send; it keeps its value afterwards.
float sFadeTime = 0.0f;

template <typename Fill>
void SendToAll(std::uint16_t id, Fill&& fill) {
    KQSendMessage(id, KQMessageRoute::MasterSendAll(kSystemChannel_Sim), fill);
}

void SendObjectID(std::uint16_t messageID, std::uint32_t objectID) {
    SendToAll(messageID, [objectID](KQGameMessage* msg) { msg->AddPayload(static_cast<unsigned int>(objectID)); });
}

void SendShown(std::uint16_t messageID, std::uint32_t objectID, float fade) {
    SendToAll(messageID, [&](KQGameMessage* msg) {
        msg->AddPayload(static_cast<unsigned int>(objectID));
        msg->AddPayload(fade);
    });
}

void HideMember(std::uint32_t objectID) { SendShown(kMsgID_DisableController, objectID, sFadeTime); }
void ShowMember(std::uint32_t objectID) { SendShown(kMsgID_EnableController, objectID, sFadeTime); }

}  // namespace

struct VokScriptMgr::WorldResponses {
    static VokSimController* FindMapObject(const KQString& name) {
        const VokSimulationMgr* sim = VokSimulationMgr::Get();
        return sim && name.Length() > 0 ? sim->FindControllerByName(name.CStr()) : nullptr;
    }

    static KQString PopName(VokScriptMgr& s) {
        KQString name;
        s.GetScriptString(s.PopInt(), name);
        return name;
    }

    // 43, 44 (fade 0) and 255, 256 (a fade of their own): an object, every member of an
    // organisation, or (43 and 44 only) a supply point.
    static bool HideOrShow(VokScriptMgr& s, bool show, bool fade) {
        sFadeTime = fade ? s.PopFloat() : 0.0f;
        const std::int32_t scriptID = s.PopInt();
        const char* verb = show ? "Showing" : "Hiding";
        std::uint32_t objectID = 0;
        if (s.mObjectIDs.Lookup(scriptID, objectID)) {
            KQChannelLine(0, "Script Trace: ", verb, " GameObject ", objectID, " (ScriptID=", scriptID, ")");
            (show ? ShowMember : HideMember)(objectID);
            return true;
        }
        std::uint32_t unit = 0;
        if (s.mUnitIDs.Lookup(scriptID, unit)) {
            KQChannelLine(0, "Script Trace: ", verb, " Organization ", scriptID);
            const MemberFunction each = show ? ShowMember : HideMember;
            if (((unit >> 16) & 0xFFu) == 0xFFu) ForEachMemberOfCompany(unit, each);
            else if (((unit >> 8) & 0xFFu) == 0xFFu) ForEachMemberOfPlatoon(unit, each);
            else ForEachMemberOfTeam(unit, each);
            return true;
        }
        const SetupFileData* setup = fade ? nullptr : GetMissionSetup();
        for (std::uint32_t i = 0; setup && i < setup->GetNumSupplyPoints(); ++i) {
            if (setup->GetSupplyPoint(i).mScriptId != scriptID) continue;
            SendToAll(kMsgID_SetSupplyPointHideShow, [&](KQGameMessage* msg) {
                msg->AddPayload(static_cast<unsigned short>(i));
                msg->AddPayload(show);
            });
            break;
        }
        return true;
    }

    // 50: a range target raised again.
    static bool ResetMapObject(VokScriptMgr& s) {
        const KQString name = PopName(s);
        const VokSimController* object = FindMapObject(name);
        if (!object) {
            KQChannelLine(0, "Scripting response ResetMapObject refers to unknown object ", name.CStr());
            return true;
        }
        if (!object->IsSimTarget()) {
            KQChannelLine(0, "Scripting response ResetMapObject refers to incompatible object ", name.CStr());
            return true;
        }
        SendObjectID(kMsgID_ResetSimTarget, object->GetGameObjectID());
        return true;
    }

    // 53: a destructible breaks at the location's centre with the force; any other map
    // object is destroyed.
    static bool DestroyMapObject(VokScriptMgr& s) {
        const float force = s.PopFloat();
        const std::int32_t locationID = s.PopInt();
        const KQString name = PopName(s);
        ScriptLocation location;
        if (!s.GetLocation(locationID, location)) {
            KQChannelLine(0, "Script Error: Location ", locationID, " not found for response DestroyMapObject.");
            return true;
        }
        const KQVector3 point = location.GetCenter();
        KQChannelLine(0, "Script Trace: Destroying map object ", name.CStr(), " at (", point.x, ", ", point.y, ", ",
                      point.z, ") with force ", force);
        VokSimulationMgr* sim = VokSimulationMgr::Get();
        if (const VokSimController* object = FindMapObject(name); object && sim)
            sim->SendDestructibleMessage(object->GetGameObjectID(), point, force);
        return true;
    }

    // 127.
    static bool DestroyVehicle(VokScriptMgr& s) {
        const std::int32_t scriptID = s.PopInt();
        std::uint32_t objectID = 0;
        if (!s.mObjectIDs.Lookup(scriptID, objectID)) {
            KQChannelLine(0, "Script Error: Vehicle ", scriptID, " not found for response DestroyVehicle.");
            return true;
        }
        KQChannelLine(0, "Script Trace: Destroying vehicle ", scriptID);
        SendObjectID(kMsgID_TriggerControllerDestruction, objectID);
        return true;
    }

    // 128, 129: with no fade (the fade time is neither used nor changed).
    static bool HideOrShowMapObject(VokScriptMgr& s, bool show) {
        const KQString name = PopName(s);
        const VokSimController* object = FindMapObject(name);
        if (!object) {
            KQChannelLine(0, "Script Error: Map object ", name.CStr(), " not found for response ",
                          show ? "ShowMapObject." : "HideMapObject.");
            return true;
        }
        SendShown(show ? kMsgID_EnableController : kMsgID_DisableController, object->GetGameObjectID(), 0.0f);
        return true;
    }

    // 177, 178.
    static bool AllowDamage(VokScriptMgr& s, bool explosion) {
        const float force = s.PopFloat();
        const KQString name = PopName(s);
        KQChannelLine(0, "Script Trace: Object ", name.CStr(),
                      explosion ? " allowing explosion damage, using force " : " allowing gunshot damage, using force ",
                      force);
        VokSimulationMgr* sim = VokSimulationMgr::Get();
        const VokSimController* object = FindMapObject(name);
        if (!object || !sim) return true;
        if (explosion) sim->SetExplosionDamageAllowed(object->GetGameObjectID(), force);
        else sim->SetGunshotDamageAllowed(object->GetGameObjectID(), force);
        return true;
    }

    // 197.
    static bool ActivatePhysics(VokScriptMgr& s) {
        const std::int32_t scriptID = s.PopInt();
        std::uint32_t objectID = 0;
        if (!s.mObjectIDs.Lookup(scriptID, objectID)) {
            KQChannelLine(0, "Scripting Error: Actor ", scriptID, " not found for response ActivatePhysics.");
            return true;
        }
        SendObjectID(kMsgID_ActivatePhysics, objectID);
        return true;
    }

    // 202: every living, enabled soldier inside the zone in x and y dies at once.
    static bool KillAllInZone(VokScriptMgr& s) {
        std::int32_t zoneID = s.PopInt();
        s.mZoneIDs.Lookup(zoneID, zoneID);
        const SetupFileData* setup = GetMissionSetup();
        KQASSERT(setup && "setup");
        const SetupFileZoneEntry* zone = nullptr;
        for (std::uint32_t i = 0; setup && !zone && i < setup->GetNumZones(); ++i)
            if (setup->GetZone(i).mScriptId == zoneID) zone = &setup->GetZone(i);
        if (!zone) {
            KQChannelLine(0, "Scripting response KillAllInZone could not find zone ", zoneID);
            return true;
        }
        VokSimulationMgr* sim = VokSimulationMgr::Get();
        for (VokSimController* c = sim ? sim->GetFirstController() : nullptr; c && c != sim->GetTail(); c = c->GetNext()) {
            if (!c->IsSimHuman() || c->IsDead() || c->IsDisabled() || !zone->Contains(c->GetWorldPosition())) continue;
            if (auto* soldier = dynamic_cast<ISimHumanControl*>(c)) soldier->Kill();
        }
        return true;
    }
};

VokScriptMgr::ResponseFunction VokScriptMgr::WorldResponse(std::int32_t id) {
    switch (id) {
        case 43: return [](VokScriptMgr& s) { return WorldResponses::HideOrShow(s, false, false); };
        case 44: return [](VokScriptMgr& s) { return WorldResponses::HideOrShow(s, true, false); };
        case 255: return [](VokScriptMgr& s) { return WorldResponses::HideOrShow(s, false, true); };
        case 256: return [](VokScriptMgr& s) { return WorldResponses::HideOrShow(s, true, true); };
        case 50: return &WorldResponses::ResetMapObject;
        case 53: return &WorldResponses::DestroyMapObject;
        case 127: return &WorldResponses::DestroyVehicle;
        case 128: return [](VokScriptMgr& s) { return WorldResponses::HideOrShowMapObject(s, false); };
        case 129: return [](VokScriptMgr& s) { return WorldResponses::HideOrShowMapObject(s, true); };
        case 177: return [](VokScriptMgr& s) { return WorldResponses::AllowDamage(s, true); };
        case 178: return [](VokScriptMgr& s) { return WorldResponses::AllowDamage(s, false); };
        case 197: return &WorldResponses::ActivatePhysics;
        case 202: return &WorldResponses::KillAllInZone;
        default: return nullptr;
    }
}
