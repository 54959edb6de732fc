/*
 * Carries out what the weapon-handling motion states ask of the soldier. Magazine, slot and swap
 * calls go straight to SimHuman, and the progress bar goes to the display manager. A throw or
 * placement is checked against the selected item on the console running it, but the soldier's
 * local owner alone sends the message, addressed to the whole simulation channel. Pose, aim and
 * hand-point queries read the weapon node, the look direction, or the manned gun or vehicle; the
 * helper-point and hand-point queries return false when their object is missing.
 */
#include "human/soldier/SimHumanHandsOwner.h"

#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/system/IKQSystemDirectory.h"
#include "hud/IVokDisplayMgr.h"
#include "sim/IVokObjectMgr.h"
#include "sim/objects/ISimRiddenVehicle.h"
#include "human/soldier/SimHuman.h"
#include "state/IVokRulesMgr.h"
#include "core/math/KQMatrix33.h"
#include "scene/node/KQNode.h"
#include "sim/objects/IInventoryItem.h"
#include "state/VokConstants.h"
#include "world/scene/SimScene.h"

namespace {

// A negative slot, an empty one and an object that is no IInventoryItem all come back as null, so
// callers need one test.
IInventoryItem* ItemIn(SimHuman& soldier, std::int32_t slot) {
    return slot < 0 ? nullptr : dynamic_cast<IInventoryItem*>(soldier.GetItem(slot));
}

// The other consoles take the item's use from the message; the master counts it there.
bool IsSimulationMaster() {
    // Without a system directory this console counts as the master, so ReleaseThrownItem then
    // leaves the count alone.
    const IKQSystemDirectory* systems = IKQSystemDirectory::Get();
    return !systems || systems->IsMaster(kSystemChannel_Sim);
}

// The count stops at zero: 2 becomes 1, 1 becomes 0, and 0 stays 0.
void UseOne(IInventoryItem& item) {
    if (item.GetCount() > 0) item.SetCount(item.GetCount() - 1);
}

}  // namespace

void SimHumanHandsOwner::ChangeHandsMagazine() { mSoldier.ChangeMagazine(); }

std::int32_t SimHumanHandsOwner::GetHandsPendingSlot() const { return mSoldier.GetPendingSlot(); }

void SimHumanHandsOwner::ResetHandsItemZoom() { mSoldier.ResetItemZoom(); }

void SimHumanHandsOwner::HolsterHandsItem() {
    // Putting the item away keeps the slot that is being drawn, when one is (a medic putting
    // his rifle away to treat a mate draws none).
    const std::int32_t pending = mSoldier.GetPendingSlot();
    // The pending slot is read before the selection is cleared, then chosen again: with slot 2
    // pending the calls are SelectItem(-1) and SelectInventorySlot(2); with -1 pending only the
    // first is made.
    mSoldier.SelectItem(-1);
    if (pending >= 0) mSoldier.SelectInventorySlot(pending);
}

void SimHumanHandsOwner::SetHandsInventorySlot(std::int32_t slot) { mSoldier.SelectItem(slot); }

bool SimHumanHandsOwner::IsUnderbarrelSwitch(std::int32_t from, std::int32_t to) const {
    KQASSERT_TEXT(from != to, "current != next");
    const IInventoryItem* current = ItemIn(mSoldier, from);
    const IInventoryItem* next = ItemIn(mSoldier, to);
    // An empty slot on either side, or the same object in both slots, is no switch between a rifle
    // and its launcher.
    if (!current || !next || current == next) return false;
    const IFirearm* currentGun = current->GetFirearmConst();
    const IFirearm* nextGun = next->GetFirearmConst();
    if (!currentGun || !nextGun) return false;
    // To the launcher under the rifle's barrel, or back from it to the rifle.
    return nextGun->IsUnderbarrelWeaponOf(*currentGun) || currentGun->IsUnderbarrelWeaponOf(*nextGun);
}

std::int32_t SimHumanHandsOwner::UpdateActionPanel(float fraction, std::int32_t kind) {
    return IVokDisplayMgr::Get()->UpdateActionPanel2(fraction, kind, mSoldier.GetGameObjectID());
}

void SimHumanHandsOwner::ShowActionPanel(bool show, std::int32_t entry) {
    IVokDisplayMgr::Get()->UpdateActionPanel(show, entry);
}

// Returns false only if the selected item is no thrown item; otherwise true, whether or not this
// console sent the message.
bool SimHumanHandsOwner::ReleaseThrownItem(float speed) {
    const std::int32_t slot = mSoldier.GetCurrentState().GetSelectedItem();
    IInventoryItem* item = ItemIn(mSoldier, slot);
    if (!item || !item->IsThrownItem()) {
        KQChannelLine(0, "SimHuman: ", mSoldier, ": tried to throw item but had no thrown item selected");
        return false;
    }
    if (mSoldier.IsLocalOwner()) {
        const KQVector3 direction = mSoldier.GetLookDirection();
        // A player's or an observed soldier's throw leaves the hand's item node.
        const KQNode* node = mSoldier.GetWeaponNode();
        const bool fromHand = (mSoldier.IsLocalPlayerControlled() || mSoldier.IsObserver()) && node;
        // fromHand already includes the node test, so the node is read only when it exists;
        // otherwise the throw starts at the muzzle position of the selected slot.
        const KQVector3 origin = fromHand ? node->GetWorldTransform().GetPosition() : mSoldier.GetMuzzlePosition(slot);
        const std::uint32_t id = mSoldier.GetGameObjectID();
        KQSendMessage(kMsgID_ControllerThrewItem, KQMessageRoute::Send(), [&](KQGameMessage* msg) {
            msg->AddPayload(static_cast<unsigned int>(id));
            msg->AddPayload(static_cast<char>(slot));
            msg->AddPayload(origin);
            msg->AddPayload(direction);
            msg->AddPayload(speed);
            msg->AddPayload(kThrowRange);
            msg->AddPayload(false);
            // Every system of the channel, the master among them: it makes the projectile.
            // (The slaves alone would leave a single console's throw unthrown.)
            msg->SetDestinationAll(kSystemChannel_Sim);
        });
        const KQClockMgr* clock = KQClockMgr::Get();
        // The frame's length is taken off the present time: at 12.50 s with a 0.02 s frame the
        // throw is recorded at 12.48. Without a clock it is 0, still distinct from the -1 held
        // before the first throw.
        mLastThrowTime = clock ? clock->GetCurrentTime() - clock->GetFrameTime() : 0.0f;
    }
    // Every console counts the throw for the soldier's statistics.
    if (IVokRulesMgr* rules = IVokRulesMgr::Get()) rules->CountItemUse(&mSoldier, IVokRulesMgr::kItemUse_Item);
    if (!IsSimulationMaster()) UseOne(*item);
    return true;
}

bool SimHumanHandsOwner::FindHandsFloor(const KQVector3& point, float& height, KQVector3& normal) const {
    const SimScene* scene = SimScene::Get();
    if (!scene) return false;
    // The search also yields a room and a surface; both are dropped, as the caller wants just
    // height and normal. Without a scene, neither output is written.
    KQSimRoom* room = nullptr;
    int surface = 0;
    return scene->FindRoomAt(point, &room, &height, &surface, &normal, false);
}

bool SimHumanHandsOwner::PlaceHandHeldItem(const KQVector3& position, const KQQuat& rotation) {
    const std::int32_t slot = mSoldier.GetCurrentState().GetSelectedItem();
    IInventoryItem* item = ItemIn(mSoldier, slot);
    if (!item || !item->IsHandHeldItem()) {
        KQChannelLine(0, "SimHuman: ", mSoldier, ": tried to place item but had no hand held item selected");
        return false;
    }
    // Another console has nothing to send or count here, yet reports success, since the item check
    // passed.
    if (!mSoldier.IsLocalOwner()) return true;
    const std::uint32_t id = mSoldier.GetGameObjectID();
    KQSendMessage(kMsgID_ControllerPlacedItem, KQMessageRoute::Send(), [&](KQGameMessage* msg) {
        msg->AddPayload(static_cast<unsigned int>(id));
        msg->AddPayload(static_cast<char>(slot));
        msg->AddPayload(position);
        msg->AddPayload(rotation);
        // Every system of the channel, the master among them: it places the explosive.
        msg->SetDestinationAll(kSystemChannel_Sim);
    });
    UseOne(*item);
    return true;
}

void SimHumanHandsOwner::CompleteWeaponSwap() { mSoldier.SwapWeapons(); }

const void* SimHumanHandsOwner::GetWeaponNodeKey() const { return mSoldier.GetWeaponNode(); }

bool SimHumanHandsOwner::GetWeaponHelperPoint(const char* name, KQVector3& position, KQQuat& rotation) const {
    KQNode* node = mSoldier.GetWeaponNode();
    return node && node->GetHelperPointTransform(KQString(name), position, rotation);
}

void SimHumanHandsOwner::SetWeaponNodePose(const KQVector3& position, const KQQuat& rotation) {
    KQNode* node = mSoldier.GetWeaponNode();
    if (!node) return;
    // Works on a copy, so the node changes once, at SetLocalTransform. Position and rotation are
    // relative to the node's parent, not to the world.
    KQTransform local = node->GetLocalTransform();
    local.SetTranslation(position);
    local.SetRotation(KQMatrix33(rotation));
    node->SetLocalTransform(local);
}

KQVector3 SimHumanHandsOwner::GetHandsWorldPosition() const { return mSoldier.GetWorldPose().mPosition; }

KQVector3 SimHumanHandsOwner::GetHandsAimTarget() const {
    if (mSoldier.IsLocalPlayerControlled()) return mSoldier.GetViewPosition() + mSoldier.GetLookDirection() * kAimDistance;
    KQVector3 target;
    mSoldier.GetLookTargetPoint(target);
    return target;
}

bool SimHumanHandsOwner::IsLetterBoxMode() const { return IVokDisplayMgr::Get()->IsLetterBoxMode(); }

bool SimHumanHandsOwner::GetWeaponHandles(bool vehicle, KQVector3& leftPosition, KQQuat& leftRotation,
                                          KQVector3& rightPosition, KQQuat& rightRotation) const {
    if (vehicle) {
        // The weapon of the gun seat he rides in, by its turret's hand points.
        const std::int32_t ridden = mSoldier.GetRiddenVehicleID();
        // The ridden id is signed and negative for no vehicle; it is tested before the cast, which
        // would turn -1 into a huge unsigned id. A missing object passes through dynamic_cast as
        // null and ends in false.
        IVokObjectMgr* objects = IVokObjectMgr::Get();
        const auto* carrier = dynamic_cast<const ISimRiddenVehicle*>(
            objects && ridden >= 0 ? objects->GetGameObject(static_cast<std::uint32_t>(ridden)) : nullptr);
        return carrier && carrier->GetMannedWeaponAttachPoints(mSoldier.GetGameObjectID(), leftPosition, leftRotation,
                                                               rightPosition, rightRotation);
    }
    const VokSimController* gun = mSoldier.GetStationaryGun();
    KQNode* node = gun ? gun->GetNode() : nullptr;
    if (!node) return false;
    // The chain stops at the first lookup that fails, so earlier outputs may already be written;
    // use the four values only when the result is true.
    return node->GetHelperPointWorldPosition(KQString("LeftHandPoint"), leftPosition) &&
           node->GetHelperPointWorldOrientation(KQString("LeftHandPoint"), leftRotation) &&
           node->GetHelperPointWorldPosition(KQString("RightHandPoint"), rightPosition) &&
           node->GetHelperPointWorldOrientation(KQString("RightHandPoint"), rightRotation);
}
