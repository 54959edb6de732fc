// The soldier's inventory as the master changes it: items added and removed in the carried
// inventory or the weapon cache, the cache laid on the ground, a refill, the kit file's name,
// manning a mounted gun, a soldier acting on this one (treatment or a weapon swap), the swap
// itself, and the choice of a slot.
#include <cmath>

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/object/KQObject.h"
#include "data/equipment/GunFile.h"
#include "data/equipment/HandHeldItemFile.h"
#include "data/equipment/ProjectileFile.h"
#include "core/math/KQMatrix33.h"
#include "core/math/KQTransform.h"
#include "core/object/KQPrimitives.h"
#include "frame/classes/IKQClassUtils.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/KQMessageSend.h"
#include "human/motion/HumanMotion.h"
#include "human/soldier/SimHuman.h"
#include "scene/node/KQNode.h"
#include "sim/IVokObjectMgr.h"
#include "sim/objects/IInventoryItem.h"
#include "sim/objects/ISimGun.h"
#include "simulation/SimObjectLookups.h"
#include "state/IVokDataMgr.h"
#include "state/IVokRulesMgr.h"
#include "state/VokConstants.h"

namespace {

const KQSenderRight kSimMaster = KQSenderRight::MasterOf(kSystemChannel_Sim);
// A starting weapon arrives within this much of the game's first moments.
constexpr float kStartingKitTime = 0.1f;
// A dropped weapon is turned a quarter about y.
constexpr float kCacheTurn = 1.5707964f;

IInventoryItem* ItemAt(const Inventory& inventory, std::uint32_t slot) {
    return dynamic_cast<IInventoryItem*>(inventory.GetItem(slot));
}

// A soldier of the object manager by game-object id; null for a free id or another class.
SimHuman* FindSoldier(std::int64_t id) {
    // The 64-bit parameter takes unsigned message ids and signed stored ones alike: a stored -1
    // stays -1 and finds nobody, where a 32-bit unsigned id would turn it into 4294967295.
    if (id < 0) return nullptr;
    IVokObjectMgr* objects = IVokObjectMgr::Get();
    return objects ? dynamic_cast<SimHuman*>(objects->GetGameObject(static_cast<std::uint32_t>(id))) : nullptr;
}

bool HasAttachedWeapon(const IInventoryItem* item) {
    const IFirearm* firearm = item ? item->GetFirearmConst() : nullptr;
    return firearm && firearm->HasAttachedWeapon();
}

// HandleAddInventoryItem reads these payloads by position and class: soldier, slot, item class,
// data id, count, carried or cache. A change to the order or to a cast here has to be made there
// too.
void SendAdd(std::uint32_t soldier, std::uint32_t slot, const IInventoryItem& item, std::uint32_t count, bool primary) {
    KQSendMessage(kMsgID_AddInventoryItem, KQMessageRoute::MasterSendAll(kSystemChannel_Sim), [&](KQGameMessage* msg) {
        msg->AddPayload(static_cast<unsigned int>(soldier));
        msg->AddPayload(static_cast<char>(slot));
        msg->AddPayload(static_cast<unsigned short>(item.GetTypeID()));
        msg->AddPayload(static_cast<unsigned short>(item.GetDataIndex()));
        msg->AddPayload(static_cast<unsigned int>(count));
        msg->AddPayload(primary);
    });
}

void SendRemove(std::uint32_t soldier, std::uint32_t slot, bool primary) {
    KQSendMessage(kMsgID_RemoveInventoryItem, KQMessageRoute::MasterSendAll(kSystemChannel_Sim),
                  [&](KQGameMessage* msg) {
                      msg->AddPayload(static_cast<unsigned int>(soldier));
                      msg->AddPayload(static_cast<char>(slot));
                      msg->AddPayload(primary);
                  });
}

// The class of payload 0, the soldier's id, as it came (either 32-bit class).
std::uint16_t IDClass(const KQGameMessage* msg) {
    return msg->GetPayloadChecked(0, kClassID_KQUInt) ? kClassID_KQUInt : kClassID_KQULong;
}

std::uint32_t PayloadID(const KQGameMessage* msg, std::uint32_t index) {
    return msg->GetPayloadChecked(index, kClassID_KQUInt) ? msg->GetPayloadUInt(index)
                                                          : static_cast<std::uint32_t>(msg->GetPayloadULong(index));
}

// The data id names an entry of its class's table; without a data manager there is
// nothing to hold it against.
bool KnownItem(std::uint16_t classID, std::uint16_t dataID) {
    IVokDataMgr* data = IVokDataMgr::Get();
    if (!data) return true;
    if (classID == Inventory::kClassID_Firearm) return data->GetGun(dataID) != nullptr;
    if (classID == Inventory::kClassID_ThrownItem) return data->GetProjectile(dataID) != nullptr;
    return data->GetHandHeldItem(dataID) != nullptr;
}

}  // namespace

// The payload checks come before the first change, so a message they refuse leaves firing, the
// manned gun and both inventories as they were. A failure to make the item shows only later, after
// a carried add has called LeaveStationaryGun; the slot then keeps its old item.
void SimHuman::HandleAddInventoryItem(KQGameMessage* msg) {
    static constexpr const char* kWho = "SimHuman::HandleAddInventoryItem";
    if (!msg || !KQMaySend(msg, kSimMaster, kWho)) return;
    // The count comes signed from the equipment screen and unsigned from the kit's creation.
    const std::uint16_t countClass = msg->GetPayloadChecked(4, kClassID_KQInt) ? kClassID_KQInt : kClassID_KQUInt;
    if (!KQHasPayloads(msg, {IDClass(msg), kClassID_KQChar, kClassID_KQUShort, kClassID_KQUShort, countClass, kClassID_KQBool},
                       kWho))
        return;
    if (PayloadID(msg, 0) != GetGameObjectID()) {
        KQChannelLine(0, kWho, " - the item is for soldier ", PayloadID(msg, 0), ", not ", GetGameObjectID(), ", ignored");
        return;
    }
    const std::int32_t slot = msg->GetPayloadChar(1);
    const std::uint16_t classID = msg->GetPayloadUShort(2);
    const std::uint16_t dataID = msg->GetPayloadUShort(3);
    // Widening to 64 bits keeps the value whichever class it came in: a signed -1 stays -1 and
    // fails the range test below, instead of turning into 4294967295.
    const std::int64_t rawCount = countClass == kClassID_KQInt ? std::int64_t{msg->GetPayloadInt(4)} : std::int64_t{msg->GetPayloadUInt(4)};
    const bool primary = msg->GetPayloadBool(5);
    if (slot < 0 || slot >= static_cast<std::int32_t>(Inventory::kNumSlots)) {
        KQChannelLine(0, kWho, " - slot ", slot, " out of range, ignored");
        return;
    }
    // The count and table checks apply to these three classes alone; another class only empties
    // the slot, so its count must not get the message refused.
    const bool known = classID == kClassID_Firearm || classID == kClassID_ThrownItem || classID == kClassID_HandHeldItem;
    if (known && (rawCount <= 0 || rawCount > kMaxFirearmCount)) {
        KQChannelLine(0, kWho, " - count ", rawCount, " out of range, ignored");
        return;
    }
    if (known && !KnownItem(classID, dataID)) {
        KQChannelLine(0, kWho, " - no item ", dataID, " of class ", classID, " in the tables, ignored");
        return;
    }
    const auto count = static_cast<std::uint32_t>(rawCount);
    const auto at = static_cast<std::uint32_t>(slot);
    Inventory& target = primary ? mInventory : mDroppedInventory;
    if (primary) {
        if (slot == mCurrentState.GetSelectedItem()) StopFiringOnHit();
        LeaveStationaryGun();
        // Remembers the starting weapon for IsSelectedItemFromKit: an add at game time 0.05 is
        // recorded, one at 0.1 or later is not, so a later pick-up leaves the remembered type
        // alone.
        if (slot == 0 && KQClockMgr::GameTime() < kStartingKitTime) mSlot0ItemType = dataID;
    }
    if (!known) {
        // Any other class empties the slot.
        target.SetItem(at, nullptr);
    } else {
        IKQClassUtils* classes = IKQClassUtils::Get();
        KQStreamable* made = classes ? classes->CreateObject(classID) : nullptr;
        auto* object = dynamic_cast<KQObject*>(made);
        auto* item = dynamic_cast<IInventoryItem*>(made);
        if (!object || !item) {
            KQChannelLine(0, kWho, " - no item of class ", classID, ", ignored");
            // A counted object gives up its reference; anything else is deleted outright, which
            // also covers a null from the registry, since deleting null does nothing.
            if (object) {
                object->Release();
            } else {
                delete made;
            }
            return;
        }
        item->SetDataIndex(dataID);
        // A firearm's count is its magazines, 16 bits of it.
        item->SetCount(classID == kClassID_Firearm ? (count & 0xFFFFu) : count);
        target.SetItem(at, object);
        // The slot holds a reference of its own by now, so the one from creation is given back;
        // without this the item would outlive its removal.
        object->Release();
        UpdateItemModel(slot);
    }
    // Slot 0 takes over mWeaponNode whenever it is set, while slots 1 to 3 fill it only if it is
    // null. The slot bound also keeps 4 and 5 from indexing mItemNodes.
    if ((!mWeaponNode || slot == 0) && slot < 4) {
        mWeaponNode = mItemNodes[slot];
        KQASSERT_TEXT(mWeaponNode || !GetNode(), "mWeaponNode");
    }
    // The cache node follows slot 0 of the cache: HandleDropWeaponCache loads the model of
    // whatever is there when it runs, so a weapon added afterwards has to bring its own.
    if (!primary && slot == 0 && mCacheNode) {
        if (const IInventoryItem* cached = ItemAt(mDroppedInventory, 0)) LoadItemModel(*mCacheNode, cached->GetModelFileName());
    }
    if (primary && slot == 0) mTargetRangeOn = HasUsableFirstItem();
}

void SimHuman::HandleRemoveInventoryItem(KQGameMessage* msg) {
    static constexpr const char* kWho = "SimHuman::HandleRemoveInventoryItem";
    if (!msg || !KQMaySend(msg, kSimMaster, kWho)) return;
    if (!KQHasPayloads(msg, {IDClass(msg), kClassID_KQChar, kClassID_KQBool}, kWho)) return;
    const std::int32_t slot = msg->GetPayloadChar(1);
    if (slot < 0 || slot >= static_cast<std::int32_t>(Inventory::kNumSlots)) {
        KQChannelLine(0, kWho, " - slot ", slot, " out of range, ignored");
        return;
    }
    const auto at = static_cast<std::uint32_t>(slot);
    if (msg->GetPayloadBool(2)) {
        mInventory.SetItem(at, nullptr);
        UpdateItemModel(slot);
        return;
    }
    mDroppedInventory.SetItem(at, nullptr);
    // The cache stays while its weapon or the weapon attached to it is there.
    if (!mDroppedInventory.GetItem(0) && !mDroppedInventory.GetItem(1)) ClearWeaponCache();
    UpdateItemModel(slot);
}

void SimHuman::ClearWeaponCache() {
    if (mCacheNode) {
        mCacheNode->SetStateFlag(true);
        LoadItemModel(*mCacheNode, KQString());
        mDroppedInventory.Clear();
    }
    // With -1, GetItemOwner answers with this soldier himself, so the next weapon he swaps away
    // goes into his own cache.
    mItemOwnerID = -1;
}

void SimHuman::HandleDropWeaponCache(KQGameMessage* msg) {
    static constexpr const char* kWho = "SimHuman::HandleDropWeaponCache";
    if (!msg || !KQMaySend(msg, kSimMaster, kWho)) return;
    if (!KQHasPayloads(msg, {IDClass(msg), kClassID_KQFloat3}, kWho)) return;
    const KQVector3 at = msg->GetPayloadFloat3(1);
    // One NaN or infinite coordinate would spread through the node's transform, so the whole
    // message is dropped before mCachePosition changes.
    if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z)) return;
    mCachePosition = at;
    const IInventoryItem* cached = ItemAt(mDroppedInventory, 0);
    if (!cached) return;
    if (mCacheNode) {
        // The weapon lies on its side where it fell.
        KQTransform placed;
        placed.SetRotation(KQMatrix33(KQQuat(KQVector3(0.0f, 1.0f, 0.0f), kCacheTurn)));
        placed.SetTranslation(at);
        placed.SetScale(1.0f);
        LoadItemModel(*mCacheNode, cached->GetModelFileName());
        mCacheNode->SetLocalTransform(placed);
        mCacheNode->SetStateFlag(false);
        mCacheNode->UpdateAndPropagate();
    }
    mItemPutAway = true;
}

void SimHuman::HandleReplenishInventory(KQGameMessage* msg) {
    static constexpr const char* kWho = "SimHuman::HandleReplenishInventory";
    if (!msg || !KQMaySend(msg, kSimMaster, kWho)) return;
    // Empty slots are skipped, and the cache gets no refill. No payload is read, so no class check
    // is needed.
    for (std::uint32_t slot = 0; slot < Inventory::kNumSlots; ++slot)
        if (IInventoryItem* item = ItemAt(mInventory, slot)) item->Replenish();
}

void SimHuman::HandleManStationaryGun(KQGameMessage* msg) {
    static constexpr const char* kWho = "SimHuman::HandleManStationaryGun";
    if (!msg || !KQMaySend(msg, kSimMaster, kWho)) return;
    if (!KQHasPayloads(msg, {IDClass(msg), kClassID_KQUInt}, kWho)) return;
    if (mCurrentState.IsFiringWeapon()) StopFiringOnHit();
    VokSimController* controller = sim_lookup::GetVokSimController(PayloadID(msg, 1));
    ISimGun* gun = controller ? controller->GetSimGunInterface() : nullptr;
    KQASSERT_TEXT(controller, "obj");
    KQASSERT_TEXT(!controller || gun, "(dynamic_cast< SimGun* > (obj))");
    // Both pointers are tested again because the lines below dereference them; a target that is no
    // gun leaves the soldier where he stood, though his firing has already been stopped.
    if (!controller || !gun) return;
    mStationaryGun = controller;
    mCurrentState.SetLocation(gun->GetManningPoint());
    // The gunner faces where the barrel points.
    const float heading = gun->GetAimHeading();
    // The heading is in radians in the x-y plane: 0 faces along x, and a quarter turn, 1.5707964,
    // faces along y.
    const KQVector3 facing(std::cos(heading), std::sin(heading), 0.0f);
    mCurrentState.SetFacing(facing);
    mCurrentState.SetLookDirection(facing);
    SetStance(kUprightStanceType);
    mCurrentState.UpdateFacingAngle();
    mCurrentState.UpdateLookAngles();
    const VokConstants* constants = VokConstants::Get();
    mCurrentState.SetTargetFieldOfView(constants ? constants->GetDefaultFieldOfView() : 1.5707964f);
    // His trigger now works the gun.
    InstallGunHooks();
    SetRoom(controller->GetRoom());
    gun->SetGunner(this);
}

void SimHuman::HandleControllerManipulated(KQGameMessage* msg) {
    static constexpr const char* kWho = "SimHuman::HandleControllerManipulated";
    if (!msg || !KQMaySend(msg, kSimMaster, kWho)) return;
    if (!KQHasPayloads(msg, {IDClass(msg), kClassID_KQUInt}, kWho)) return;
    // The message reaches the soldier acted on; payload 1 names the one who acts, and it is his
    // treatment or swap that begins.
    SimHuman* actor = FindSoldier(PayloadID(msg, 1));
    if (!actor || actor == this || actor->IsBusy()) return;
    // Treatment wins over a swap: a soldier who is down with a weapon in his cache is treated, and
    // the weapon is left for a later message.
    if (IsIncapacitated()) {
        actor->BeginTreatment(this);
    } else if (mDroppedInventory.GetItem(0)) {
        actor->SetSwapPartner(this);
    }
}

// Storing the id rather than the pointer means GetSwapPartner looks the soldier up afresh, so one
// who has left the object manager gives null instead of a stale pointer.
void SimHuman::SetSwapPartner(const SimHuman* partner) {
    mSwapPartnerID = partner ? static_cast<std::int32_t>(partner->GetGameObjectID()) : -1;
}

SimHuman* SimHuman::GetSwapPartner() const { return FindSoldier(mSwapPartnerID); }

SimHuman* SimHuman::GetItemOwner() const {
    // No recorded owner means the weapon is his own. A recorded owner who can no longer be found
    // gives null instead, and SwapWeapons then sends no add for the old weapon.
    return mItemOwnerID < 0 ? const_cast<SimHuman*>(this) : FindSoldier(mItemOwnerID);
}

// Say soldier 3 swaps his own weapon for the one in soldier 7's cache. His goes into cache 3, the
// cached one into his slot 0, cache 7 is emptied and mItemOwnerID becomes 7. If he then swaps with
// soldier 9, the weapon he puts down goes into cache 7, because it returns to its recorded owner.
void SimHuman::SwapWeapons() {
    SimHuman* partner = GetSwapPartner();
    const bool master = IVokRulesMgr::Get()->IsMaster(kSystemChannel_Sim);
    // Only the master sends the changes, and the add and remove handlers apply them; the two ids
    // at the end are updated on every machine that runs this.
    if (partner && master) {
        const std::uint32_t self = GetGameObjectID();
        const std::uint32_t partnerID = partner->GetGameObjectID();
        SimHuman* owner = GetItemOwner();
        const std::uint32_t ownerID = owner ? owner->GetGameObjectID() : 0xFFFFFFFFu;
        // The old weapon goes into the owner's cache, laid where this soldier stands.
        if (owner) owner->DropWeaponCache(owner->IsPlayerControlled(), GetActor() ? GetWorldPosition() : GetLocation());
        const Inventory& cache = partner->mDroppedInventory;
        // Slot 1 holds a weapon attached to the one in slot 0, so it moves along if either side
        // has one. If only the carried weapon has, the second pass adds it to the owner's cache
        // and clears this soldier's slot 1.
        const std::uint32_t count =
            HasAttachedWeapon(ItemAt(mInventory, 0)) || HasAttachedWeapon(ItemAt(cache, 0)) ? 2 : 1;
        for (std::uint32_t i = 0; i < count; ++i) {
            const IInventoryItem* own = ItemAt(mInventory, i);
            const IInventoryItem* cached = ItemAt(cache, i);
            if (own && owner) SendAdd(ownerID, i, *own, own->GetCount(), false);
            if (cached) {
                SendAdd(self, i, *cached, cached->GetCount(), true);
            } else {
                SendRemove(self, i, true);
            }
            SendRemove(partnerID, i, false);
        }
        const auto selected = static_cast<unsigned char>(mCurrentState.GetSelectedItem());
        KQSendMessage(kMsgID_EntireKitSent, KQMessageRoute::MasterSendAll(kSystemChannel_Sim), [&](KQGameMessage* msg) {
            msg->AddPayload(static_cast<unsigned int>(self));
            msg->AddPayload(selected);
        });
    }
    mItemOwnerID = partner ? static_cast<std::int32_t>(partner->GetGameObjectID()) : -1;
    // The partner is used up: a second call finds nobody, sends nothing and sets mItemOwnerID to
    // -1, so call this once for each swap.
    mSwapPartnerID = -1;
}

void SimHuman::SelectInventorySlot(std::int32_t slot) {
    KQASSERT_TEXT(slot >= 0 && slot <= 5, "index >= 0 && index <= 5");
    if (slot < 0 || slot >= static_cast<std::int32_t>(Inventory::kNumSlots)) return;
    // One choice at a time: while a slot is pending, further requests are ignored.
    if (mPendingSlot >= 0 || slot == mCurrentState.GetSelectedItem()) return;
    const IInventoryItem* item = ItemAt(mInventory, static_cast<std::uint32_t>(slot));
    if (!item) return;
    const IFirearm* firearm = item->GetFirearmConst();
    // A rocket launcher is not taken up lying down.
    if (IsProne() && firearm && firearm->GetWeaponMotionType() == kRocketLauncherMotionType) return;
    mPendingSlot = slot;
    mIsZoomed = false;
}

// Compares types, not items: a different slot 0 item with the recorded data id counts as the kit's
// too.
bool SimHuman::IsSelectedItemFromKit() const {
    if (mCurrentState.GetSelectedItem() != 0) return false;
    const IInventoryItem* item = ItemAt(mInventory, 0);
    return item && item->GetDataIndex() == mSlot0ItemType;
}

bool SimHuman::IsPlacingItem() const {
    return mHumanMotion && mHumanMotion->GetCurrentStateID() == HumanMotion::kState_PlaceItem;
}

// The answer is whether an icon exists, not its index: an index of 0 counts as none, as does a
// missing data manager or table entry.
bool SimHuman::GetInventoryIconNdx(std::uint8_t slot) const {
    const IInventoryItem* item = ItemAt(mInventory, slot);
    if (!item) {
        KQChannelLine(0, "SimHuman::GetInventoryIconNdx cannot find requested icon");
        return false;
    }
    IVokDataMgr* data = IVokDataMgr::Get();
    if (item->IsFirearm()) {
        const GunFile* gun = data ? data->GetGun(item->GetDataIndex()) : nullptr;
        return gun && gun->GetIconIndex() != 0;
    }
    if (item->IsThrownItem()) {
        const ProjectileFile* projectile = data ? data->GetProjectile(item->GetDataIndex()) : nullptr;
        return projectile && projectile->GetIconIndex() != 0;
    }
    KQASSERT_TEXT(false, "false");
    return false;
}
