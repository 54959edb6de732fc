// The vehicle's per-object messages: who may send each, the payloads each must carry, and
// what the base does with them before the kinds' and the seats' parts.
#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/object/KQPrimitives.h"
#include "data/equipment/GunFile.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/system/IKQSystemDirectory.h"
#include "frame/system/KQPlayerID.h"
#include "objects/items/Firearm.h"
#include "objects/items/ThrownItem.h"
#include "objects/vehicles/SimVehicle.h"
#include "sim/IVokObjectMgr.h"
#include "sim/objects/KQGameObjectMessageHandler.h"
#include "state/IVokDataMgr.h"
#include "simulation/SimObjectLookups.h"

namespace {

// Messages reach HandleMessage through the handlers registered under the vehicle's object id, and
// a switch passes each to its own method or, for other ids, to the base class. The methods check
// before they act: the sender's right, the payload types and then the values, so a refused message
// changes nothing. Updates go on to the replication code, boarding requests to the seat code
// through MaySoldierAsk, and new items straight into the inventory.
const KQSenderRight kSimMaster = KQSenderRight::MasterOf(kSystemChannel_Sim);

// A vehicle's firearm carries this many magazines, its thrown item this many items.
constexpr std::uint32_t kItemAmount = 100;

using VehicleHandler = KQGameObjectMessageHandler<SimVehicle>;

// The vehicle's per-object messages, in the order they are registered.
constexpr std::uint16_t kHandledMessages[] = {
    kMsgID_UpdateSimVehicle, kMsgID_AddInventoryItem, kMsgID_RemoveInventoryItem,
    kMsgID_EnterVehicle,     kMsgID_ExitVehicle,      kMsgID_TriggerControllerDestruction,
};

// The right of the system that owns an object (the master's when none does).
KQSenderRight OwnerRight(std::uint8_t owner) {
    // An object without an owner falls back to the master's right, so an update for it is accepted
    // from the master alone.
    return owner == KQGameObject::kNoOwner ? kSimMaster : KQSenderRight::OwnerOf(KQPlayerID::Make(owner, 0).GetByte());
}

}  // namespace

void SimVehicle::RegisterMessageHandlers() {
    // The base registers first and unregisters last, so the vehicle's handlers exist only while
    // the base's do.
    VokSimController::RegisterMessageHandlers();
    for (std::uint16_t id : kHandledMessages)
        VehicleHandler::Register(this, id, GetGameObjectID(), &SimVehicle::HandleMessage);
}

void SimVehicle::UnregisterMessageHandlers() {
    // With no object manager left there is nothing to take the handlers from, yet the base still
    // gets its turn.
    if (IVokObjectMgr* mgr = IVokObjectMgr::Get())
        for (std::uint16_t id : kHandledMessages) mgr->UnregisterGameObjectMessageHandler(id, GetGameObjectID());
    VokSimController::UnregisterMessageHandlers();
}

void SimVehicle::HandleMessage(KQGameMessage* msg) {
    if (!msg) return;
    switch (msg->GetMessageID()) {
        case kMsgID_UpdateSimVehicle: HandleUpdateSimVehicle(msg); return;
        case kMsgID_AddInventoryItem: HandleAddInventoryItem(msg); return;
        case kMsgID_RemoveInventoryItem: HandleRemoveInventoryItem(msg); return;
        case kMsgID_EnterVehicle: HandleEnterVehicleMessage(msg); return;
        case kMsgID_ExitVehicle: HandleExitVehicleMessage(msg); return;
        case kMsgID_TriggerControllerDestruction: HandleTriggerDestruction(msg); return;
        // Ids the vehicle does not know belong to the base class, which registered its own
        // handlers under RegisterMessageHandlers.
        default: VokSimController::HandleMessage(msg); return;
    }
}

void SimVehicle::HandleUpdateSimVehicle(KQGameMessage* msg) {
    static constexpr const char* kWho = "SimVehicle::HandleUpdateSimVehicle";
    // The one message here that a client may send: the vehicle's owner as well as the simulation's
    // master.
    if (!KQMaySend(msg, {kSimMaster, OwnerRight(GetOwner())}, kWho)) return;
    // Payload 0 is the object id the object manager routed by; the state checks the rest.
    if (!mRemoteState.IsValid(msg)) {
        KQChannelLine(0, kWho, " - malformed update for vehicle ", GetActorName().CStr(), ", ignored");
        return;
    }
    // What happens next depends on the receiver: the host tests the update and answers it, a
    // client takes it over.
    ReadRemoteUpdate(msg);
}

void SimVehicle::HandleAddInventoryItem(KQGameMessage* msg) {
    static constexpr const char* kWho = "SimVehicle::HandleAddInventoryItem";
    if (!KQMaySend(msg, kSimMaster, kWho)) return;
    // The types are checked before any payload is read: object id, slot, item class, then the
    // index into that class's data.
    if (!KQHasPayloads(msg, {kClassID_KQUInt, kClassID_KQUChar, kClassID_KQUShort, kClassID_KQUShort}, kWho)) return;
    const std::uint8_t slot = msg->GetPayloadUChar(1);
    const std::uint16_t classID = msg->GetPayloadUShort(2);
    const std::uint16_t dataID = msg->GetPayloadUShort(3);
    IVokDataMgr* data = IVokDataMgr::Get();
    // The class must be one of the two and its data entry must exist. The firearm branch below
    // dereferences GetGun(dataID) without another test and relies on this one.
    const bool known = data && ((classID == kClassID_Firearm && data->GetGun(dataID)) ||
                                (classID == kClassID_ThrownItem && data->GetProjectile(dataID)));
    if (slot >= Inventory::kNumSlots || !known) {
        KQChannelLine(0, kWho, " - slot ", slot, ", class ", classID, ", data ", dataID, " refused for vehicle ",
                      GetActorName().CStr());
        return;
    }
    InventoryItem* item = nullptr;
    if (classID == kClassID_ThrownItem) {
        ThrownItem* thrown = ThrownItem::Create();
        thrown->SetDataIndex(dataID);
        thrown->SetInitialCount(kItemAmount);
        item = thrown;
    } else {
        // By the gun file's name, which the firearm's stream form keeps.
        Firearm* gun = Firearm::Create();
        const KQString& file = data->GetGun(dataID)->GetFileName();
        // The file name is used only if it leads back to the same entry. If entry 7 has a name
        // that looks up as 3, or no name at all, the gun keeps index 7, since the name would turn
        // it into another gun.
        if (file.IsEmpty() || data->GetGunIndex(file) != dataID) {
            gun->SetDataIndex(dataID);
        } else {
            gun->SetDataFile(file);
        }
        gun->SetMagazineCount(kItemAmount);
        item = gun;
    }
    mInventory.SetItem(slot, item);
    // Gives up the creation reference now that the inventory has the item. The lines below still
    // read it, so they depend on the inventory holding on to it.
    item->Release();
    KQChannelLine(0, "SimVehicle: ", GetActorName().CStr(), ": Add Item ", static_cast<unsigned>(slot), " ",
                  item->GetItemFileName().CStr());
    AddWeaponFXEmitter(slot);
    UpdateFirstFirearmIndex();
    // Selects again when the slot in hand got a new item, or when nothing was selected. With slot
    // 1 selected, an item added to slot 2 leaves the selection alone.
    if (slot == mState.mSelectedItem || mState.mSelectedItem == SimVehicleState::kNoItem) SelectItem(slot);
}

void SimVehicle::HandleRemoveInventoryItem(KQGameMessage* msg) {
    if (!KQMaySend(msg, kSimMaster, "SimVehicle::HandleRemoveInventoryItem")) return;
    // Vehicles never lose items this way.
    KQASSERT(false);
}

// Shared gate for entering and leaving. The soldier is written before the last checks are done, so
// callers may use it only when the result is true.
bool SimVehicle::MaySoldierAsk(const KQGameMessage* msg, VokSimController*& soldier, const char* who) const {
    if (!KQHasPayloads(msg, {kClassID_KQUInt, kClassID_KQUInt}, who)) return false;
    const std::uint32_t id = msg->GetPayloadUInt(1);
    soldier = sim_lookup::GetSimHuman(id);
    if (!soldier || soldier->IsDead()) {
        KQChannelLine(0, who, " - no live soldier ", id, " for vehicle ", GetActorName().CStr(), ", ignored");
        return false;
    }
    // The AI and the scripts decide boarding on the master; nobody else asks.
    return KQMaySend(msg, kSimMaster, who);
}

void SimVehicle::HandleEnterVehicleMessage(KQGameMessage* msg) {
    VokSimController* soldier = nullptr;
    if (!MaySoldierAsk(msg, soldier, "SimVehicle::HandleEnterVehicle")) return;
    // The third payload is optional: a message without it, or with another type there, asks for a
    // passenger's place.
    const bool drive = msg->GetPayloadChecked(2, kClassID_KQBool) && msg->GetPayloadBool(2);
    HandleEnterVehicle(*soldier, drive);
}

void SimVehicle::HandleExitVehicleMessage(KQGameMessage* msg) {
    VokSimController* soldier = nullptr;
    // Boarding and leaving pass the same gate, so a dead or unknown soldier is turned away before
    // the seats are searched.
    if (!MaySoldierAsk(msg, soldier, "SimVehicle::HandleExitVehicle")) return;
    HandleExitVehicle(*soldier);
}

void SimVehicle::HandleTriggerDestruction(KQGameMessage* msg) {
    // Only the master may destroy the vehicle by message; its owner has no such right here.
    if (!KQMaySend(msg, kSimMaster, "SimVehicle::HandleTriggerDestruction")) return;
    TriggerDestruction();
}
