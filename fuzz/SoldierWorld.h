// SoldierWorld: the simulation of a two-system game with real soldiers, for the fuzz targets
// that send a soldier's messages: the classes, clock, message manager and simulation manager.
#pragma once

#include <cstdint>

#include "TwoSystems.h"
#include "frame/classes/KQClassUtils.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageMgr.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/system/IKQSystemDirectory.h"
#include "human/soldier/HumanClasses.h"
#include "human/soldier/SimHuman.h"
#include "objects/guns/GunClasses.h"
#include "objects/items/ItemClasses.h"
#include "sim/IVokObjectMgr.h"
#include "sim/payloads/SimHumanInitData.h"
#include "simulation/VokSimulationMgr.h"
#include "state/IVokStateMgr.h"

namespace tavrin::fuzz {

struct SoldierWorld {
    KQGameMessageMgr* messages = nullptr;
    VokSimulationMgr* sim = nullptr;
    KQSystemDirectoryStandIn systems;
    VokStateStandIn state;

    SoldierWorld() {
        KQClassUtils* classes = KQClassUtils::Create();
        classes->Initialize();
        RegisterGunClasses(*classes);
        RegisterItemClasses(*classes);
        KQClockMgr::Create()->Initialize();
        IKQSystemDirectory::Set(&systems);
        IVokStateMgr::Set(&state);
        messages = KQGameMessageMgr::Create();
        messages->Initialize();
        sim = VokSimulationMgr::Create();
        sim->Initialize();
        sim->RegisterClasses();
        RegisterHumanClasses(*classes);
        sim->RegisterMessageHandlers();
        sim->Startup();
    }
    void Be(KQSystemIDValue local) { PlayTwoSystems(systems, local); }
    // The master makes the soldier (again, the earlier one going) at x = id, in company id & 1.
    SimHuman* MakeSoldier(std::uint32_t id, std::uint8_t owner) {
        auto* record = SimHumanInitData::Create();
        record->SetStartPosition(KQVector3(static_cast<float>(id), 0.0f, 0.0f));
        // The low bit picks the company: id 5 starts at x = 5 in company 1, id 6 at x = 6 in
        // company 0.
        record->SetCompanyID(static_cast<std::int32_t>(id & 1));
        KQGameMessage* init = KQGameMessage::Create(kMsgID_InitSimHuman);
        init->AddPayload(static_cast<KQObject*>(record));
        // This gives up the local reference, so the record must be completely filled in before
        // this point.
        record->Release();
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_CreateGameObject);
        msg->AddPayload(static_cast<unsigned short>(kClassID_SimHuman));
        msg->AddPayload(static_cast<unsigned int>(id));
        msg->AddPayload(static_cast<char>(owner));
        // The messages nest: the creation message carries class, id, owner and then the init
        // message, which carries the record.
        msg->AddPayload(static_cast<KQObject*>(init));
        init->Release();
        IKQGameMessageMgr::Get()->SendNow(msg, false);
        msg->Release();
        messages->Update();
        IVokObjectMgr* objects = IVokObjectMgr::Get();
        // Null when no object has this id or it is not a SimHuman, so callers must test the
        // result.
        return dynamic_cast<SimHuman*>(objects ? objects->GetGameObject(id) : nullptr);
    }
};

}  // namespace tavrin::fuzz
