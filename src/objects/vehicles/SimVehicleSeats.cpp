// The vehicle's seats and riders: the seats its model's helper points give, seating a soldier
// who asks to enter (the local player drives, the truck bed fills last), letting him off
// through his dismount motion or the truck bed's queue, freeing his seat when he reports
// himself off, placing every rider each frame, and finding the riders again after loading.
#include <cstring>

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "objects/vehicles/SimVehicle.h"
#include "render/IKQModel.h"
#include "render/IKQNode.h"
#include "scene/node/KQNode.h"
#include "scene/portal/IActor.h"
#include "sim/objects/ISimHuman.h"
#include "sim/objects/ISimVehicleRider.h"
#include "world/scene/SimScene.h"
#include "simulation/SimObjectLookups.h"

namespace {

// Seats are built once from helper points and then filled by HandleEnterVehicle through SeatRider.
// A rider leaves in steps: HandleExitVehicle either starts his dismount motion or, from the truck
// bed, queues him, ServeDismountQueue starts the motion of the one in front, and RemoveRider frees
// the seat when he is off. Until then the seat counts as occupied. The rider's id is the lasting
// record and mHuman only a pointer found from it, so loading needs LinkPassengerSlots to restore
// pointers and nodes. The vehicle is held still from the request to leave until both waiting lists
// are empty.
constexpr std::int32_t kNoGameObject = -1;

// The helper-name substrings in the order they are tried, with the seat type each gives.
struct SeatName {
    const char* text;
    std::int32_t type;
};
// Order decides when a name holds more than one text: a name with both "driver" and "passenger"
// gives 0. Types 1, 2 and 6 have no entry, so helper names do not produce them.
constexpr SeatName kSeatNames[] = {
    {"driver", 0},        {"passenger", 3},     {"truckbed", 4},     {"wz551", 5},       {"standinggun1", 7},
    {"standinggun2", 8},  {"sittinggun1", 9},   {"sittinggun2", 10}, {"turretgun", 11},
};

// A null soldier gives null, so the result of FindController can be passed straight in and one
// test covers both a missing soldier and one who cannot ride.
ISimVehicleRider* RiderOf(VokSimController* soldier) { return dynamic_cast<ISimVehicleRider*>(soldier); }

VokSimController* FindController(std::uint32_t id) { return sim_lookup::GetVokSimController(id); }

KQSimRoom* OutdoorRoom() {
    const SimScene* scene = SimScene::Get();
    return scene ? scene->GetOutdoorRoom() : nullptr;
}

KQQuat WorldRotationOf(const KQNode* node) {
    KQQuat rotation;
    // Without a node the quaternion stays as its default constructor made it.
    if (node) rotation.FromMatrix(node->GetWorldTransform().GetRotation());
    return rotation;
}

// The model node that owns the seat's helper point (null when the model has no such point).
KQNode* SeatOwnerNode(KQNode* root, const KQString& helper) {
    if (!root) return nullptr;
    IKQNode* owner = nullptr;
    // The search starts at the root and reports the owner separately, because the point's position
    // is relative to that node and not to the vehicle.
    if (!root->FindHelperPoint(helper, &owner) || !owner) return nullptr;
    return owner->GetNode();
}

}  // namespace

std::int32_t SimVehicleSeat::TypeOfHelperName(const char* name) {
    // A null name is treated like one with no known text. The comparison is case-sensitive.
    if (!name) return kNoSeatType;
    for (const SeatName& entry : kSeatNames)
        if (std::strstr(name, entry.text)) return entry.type;
    return kNoSeatType;
}

// --- Building the seats

void SimVehicle::BuildSeats() {
    KQNode* root = GetNode();
    // Once: a saved form read again lays its riders over the seats already built.
    if (!root || mSeats.Size() > 0) return;
    KQArray<IKQModel*> models{4};
    KQArray<IKQNode*> nodes{4};
    // Seat indices follow the order in which models and their points are collected. That order
    // matters later: index 0 is the local player's seat, and LeaveSeat counts seats by it.
    root->CollectModelNodes(models, nodes);
    const KQString seat("seat");
    for (IKQModel* model : models) {
        if (!model) continue;
        const std::uint16_t count = model->GetNumberOfHelperPoints();
        for (std::uint16_t i = 0; i < count; ++i) {
            const KQHelperPoint* point = model->GetHelperPoint(i);
            if (!point || !point->name.Contains(seat)) continue;
            SimVehicleSeat slot;
            // A point named "seat" without a known type is still added, with kNoSeatType; the
            // search for a free seat in HandleEnterVehicle passes over it.
            slot.mType = SimVehicleSeat::TypeOfHelperName(point->name.CStr());
            slot.mHelperName = point->name;
            slot.mPosition = point->position;
            slot.mRotation = point->orientation;
            // Kept beside the rotation so that SeatDirectionInWorld has to turn only one vector.
            slot.mDirection = point->orientation.Rotate(KQVector3(1.0f, 0.0f, 0.0f));
            mSeats.Add(slot);
        }
    }
}

KQVector3 SimVehicle::SeatPointInWorld(std::uint32_t seat) const {
    // An index past the end is answered with the vehicle's own place: the actor's while there is
    // one, else the simulated state's.
    if (seat >= mSeats.Size()) return GetActor() ? GetWorldPosition() : mState.mPosition;
    const SimVehicleSeat& slot = mSeats[seat];
    // The owner node carries any movement of its part of the model. Before anybody has sat down
    // mNode is null, and the point is taken as lying in the vehicle's own frame.
    if (slot.mNode) return slot.mNode->GetWorldTransform().TransformPoint(slot.mPosition);
    return LocalToWorld(slot.mPosition);
}

KQVector3 SimVehicle::SeatDirectionInWorld(std::uint32_t seat) const {
    if (seat >= mSeats.Size()) return mState.mFacingDirection;
    const SimVehicleSeat& slot = mSeats[seat];
    // Directions are rotated only; using TransformPoint here would add the node's position.
    if (slot.mNode) return slot.mNode->GetWorldTransform().Rotate(slot.mDirection);
    IActor* actor = GetActor();
    return actor ? actor->GetTransform().Rotate(slot.mDirection) : slot.mDirection;
}

KQQuat SimVehicle::SeatRotationInWorld(std::uint32_t seat) const {
    if (seat >= mSeats.Size()) return KQQuat();
    const SimVehicleSeat& slot = mSeats[seat];
    // With neither a node nor an actor the frame stays at its default.
    KQQuat frame;
    if (slot.mNode) {
        frame = WorldRotationOf(slot.mNode);
    } else if (IActor* actor = GetActor()) {
        frame.FromMatrix(actor->GetTransform().GetRotation());
    }
    // The node's rotation stands on the left and the seat's own on the right; quaternion products
    // do not commute, so swapping them would give another pose.
    return frame * slot.mRotation;
}

// --- Entering

void SimVehicle::HandleEnterVehicle(VokSimController& soldier, bool drive) {
    // The seat's world pose is taken from fresh poses.
    MarkPoseDirty();
    soldier.MarkPoseDirty();
    ISimVehicleRider* rider = RiderOf(&soldier);
    KQASSERT_TEXT(rider, "simHuman");
    if (!rider) return;
    // Refused before any seat is touched, so the present driver keeps his place and his record.
    if (drive && mDriver) {
        KQASSERT_TEXT(false, "false");
        KQChannelLine(0, "ERROR: SimVehicle::HandleEnterVehicle is trying to make two different people drive. "
                         "Someone is going to be left out!");
        return;
    }
    const std::uint32_t id = soldier.GetGameObjectID();
    // A second request from somebody already seated here ends quietly. It has to come before the
    // test below, which would otherwise report him as riding another vehicle.
    for (const SimVehicleSeat& slot : mSeats)
        if (slot.mOccupied && slot.mRiderID == id) return;
    // One vehicle at a time: a rider of another is not seated here as well.
    if (const ISimHuman* human = soldier.GetSimHumanInterfaceConst(); human && human->IsAttachedToVehicle()) {
        KQChannelLine(0, "SimVehicle::HandleEnterVehicle - soldier ", id, " rides another vehicle, not seated in ",
                      GetActorName().CStr());
        return;
    }
    // A local player drives from seat 0 when it is free; else he is seated as anyone is.
    if (soldier.IsLocalPlayerControlled() && mSeats.Size() > 0 && !mSeats[0].mOccupied) {
        SeatRider(0, soldier, true);
        return;
    }
    bool placed = false;
    // First pass: seats of a valid type, outside the truck bed, that fit the request. With a free
    // passenger seat (3) and a free truck bed seat (4), a soldier who does not drive gets the
    // passenger seat whichever comes first.
    for (std::uint32_t i = 0; i < mSeats.Size() && !placed; ++i) {
        const SimVehicleSeat& slot = mSeats[i];
        if (slot.mOccupied || slot.mType == SimVehicleSeat::kTruckBedSeat || !SimVehicleSeat::IsValidType(slot.mType))
            continue;
        if (SimVehicleSeat::IsDriverType(slot.mType) != drive) continue;
        SeatRider(i, soldier, drive);
        placed = true;
    }
    // Second pass, for the truck bed, reached only when the first found nothing; a soldier asked
    // to drive is not put there.
    for (std::uint32_t i = 0; i < mSeats.Size() && !placed && !drive; ++i) {
        if (mSeats[i].mOccupied || mSeats[i].mType != SimVehicleSeat::kTruckBedSeat) continue;
        SeatRider(i, soldier, false);
        placed = true;
    }
    // A player who finds no free seat stays where he is.
    if (!placed && soldier.IsPlayerControlled()) {
        KQChannelLine(0, "SimVehicle::HandleEnterVehicle - no free seat in ", GetActorName().CStr(), " for soldier ", id);
        return;
    }
    // A soldier under no player's control is expected to have been given a seat; here it is an
    // error if he was not.
    KQASSERT_TEXT(placed, "placed");
}

// Fills the seat's record first and places the rider afterwards. Callers pick a free seat, as an
// occupied one is not refused here.
void SimVehicle::SeatRider(std::uint32_t seat, VokSimController& soldier, bool driver) {
    if (seat >= mSeats.Size()) return;
    ISimVehicleRider* rider = RiderOf(&soldier);
    if (!rider) return;
    SimVehicleSeat& slot = mSeats[seat];
    slot.mOccupied = true;
    slot.mRiderID = soldier.GetGameObjectID();
    slot.mHuman = &soldier;
    // Looked up before the pose is asked for, since the seat's world point and rotation are taken
    // from this node when it is known.
    slot.mNode = SeatOwnerNode(GetNode(), slot.mHelperName);
    KQASSERT_TEXT(slot.mNode, "mPassengerSlots[passengerSlot].mNode");
    KQASSERT_TEXT(SimVehicleSeat::IsValidType(slot.mType),
                  "mPassengerSlots[passengerSlot].mSeatType >= 0 && mPassengerSlots[passengerSlot].mSeatType < "
                  "kNumSeatMotionTypes");
    // The local player is recorded as driver in whichever seat he gets, passenger seats included.
    if (driver || soldier.IsLocalPlayerControlled()) {
        mDriver = &soldier;
        rider->SetDriverFlag(true);
    }
    KQVector3 position;
    KQQuat rotation;
    GetWorldSeatPosition(position, seat);
    GetWorldSeatRotation(rotation, seat);
    KQSimRoom* room = OutdoorRoom();
    KQASSERT_TEXT(room, "newRoom");
    if (!room) return;
    rider->EnterVehicle(position, rotation, room, static_cast<std::int32_t>(GetGameObjectID()), slot.mType);
    // The last turret is the one FollowRiderView aims, so that one gets the local player's speed
    // on its first two components.
    if (soldier.IsLocalPlayerControlled() && mTurret.Size() > 0) {
        SimTurret* turret = mTurret[mTurret.Size() - 1];
        turret->SetComponentSpeed(0, kLocalDriverTurretSpeed);
        turret->SetComponentSpeed(1, kLocalDriverTurretSpeed);
    }
}

// --- Leaving

void SimVehicle::HandleExitVehicle(VokSimController& soldier) {
    // A dead rider starts no dismount; his seat stays taken until RemoveRider is called for him.
    if (soldier.IsDead()) return;
    if (mDriver == &soldier) mDriver = nullptr;
    const std::uint32_t id = soldier.GetGameObjectID();
    // The seat count stands for "not found", as no index can reach it.
    std::uint32_t seat = mSeats.Size();
    for (std::uint32_t i = 0; i < mSeats.Size() && seat == mSeats.Size(); ++i)
        if (mSeats[i].mOccupied && mSeats[i].mRiderID == id) seat = i;
    if (seat == mSeats.Size()) return;
    if (mSeats[seat].mType == SimVehicleSeat::kTruckBedSeat) {
        // Asked again while he waits: he keeps his place.
        bool queued = mWaitingToQueue.Find(id) >= 0;
        for (std::int32_t i = mHeadOfDismountQueue; i < mTailOfDismountQueue && !queued; ++i)
            queued = mDismountQueue[i] == static_cast<std::int32_t>(id);
        // A full queue takes him when it has room again (ServeDismountQueue).
        if (!queued && !PushDismountQueue(id)) mWaitingToQueue.Add(id);
    } else {
        LeaveSeat(soldier, seat);
    }
    // Reached only when the soldier has a seat here. RemoveRider lets the vehicle go again.
    SetHoldStill(true);
}

void SimVehicle::LeaveSeat(VokSimController& soldier, std::uint32_t seat) {
    if (soldier.IsDead() || seat >= mSeats.Size()) return;
    if (ISimVehicleRider* rider = RiderOf(&soldier)) rider->RequestRiderMotionState(ISimVehicleRider::kDismountMotionState);
    // Counts seats of types 0 to 3 up to and including this one; half of that, rounded down, picks
    // the door for types 2 and 3. With seats of types 0, 3, 3, 3 the last one counts 4 and asks
    // for door 2.
    std::uint32_t frontSeats = 0;
    for (std::uint32_t i = 0; i <= seat; ++i)
        if (mSeats[i].mType >= SimVehicleSeat::kDriverSeat && mSeats[i].mType <= SimVehicleSeat::kPassengerSeat)
            ++frontSeats;
    switch (mSeats[seat].mType) {
        case SimVehicleSeat::kDriverSeat: SetDoorOpen(true, 0, true); break;
        case SimVehicleSeat::kFrontDriverSeat: SetDoorOpen(false, 0, true); break;
        case SimVehicleSeat::kFrontPassengerSeat: SetDoorOpen(true, frontSeats / 2, true); break;
        case SimVehicleSeat::kPassengerSeat: SetDoorOpen(false, frontSeats / 2, true); break;
        case SimVehicleSeat::kTruckBedSeat:
        // Truck bed riders leave through the queue, so that type is not expected here, and neither
        // is 6.
        case 6: KQASSERT_TEXT(false, "0"); break;
        default: break;
    }
}

// --- The dismount queue

std::int32_t SimVehicle::GetDismountQueueFront() const {
    KQASSERT_TEXT(!IsDismountQueueEmpty(), "IsDismountQueueEmpty() == false");
    // Tested again after the assertion, so an empty queue or a head outside the array gives
    // kNoGameObject and reads nothing.
    if (IsDismountQueueEmpty() || mHeadOfDismountQueue < 0 ||
        mHeadOfDismountQueue >= static_cast<std::int32_t>(kDismountQueueLength))
        return kNoGameObject;
    return mDismountQueue[mHeadOfDismountQueue];
}

bool SimVehicle::PushDismountQueue(std::uint32_t soldierID) {
    // The queue does not wrap around: the tail is the next free index, and there is room only
    // while it lies inside the array.
    const bool room = mTailOfDismountQueue < static_cast<std::int32_t>(kDismountQueueLength);
    KQASSERT_TEXT(room, "mTailOfDismountQueue < kMaxGuysWaitingToDismountVehicle");
    if (!room) return false;
    mDismountQueue[mTailOfDismountQueue++] = static_cast<std::int32_t>(soldierID);
    return true;
}

void SimVehicle::RemoveFromDismountQueue(std::uint32_t soldierID) {
    KQASSERT_TEXT(!IsDismountQueueEmpty(), "IsDismountQueueEmpty() == false");
    const auto id = static_cast<std::int32_t>(soldierID);
    for (std::int32_t i = mHeadOfDismountQueue; i < mTailOfDismountQueue; ++i) {
        if (mDismountQueue[i] != id) continue;
        // Closes the gap so the others keep their order: with 5, 8, 9 waiting, removing 8 leaves
        // 5, 9 and the tail drops from 3 to 2.
        for (std::int32_t j = i + 1; j < mTailOfDismountQueue; ++j) mDismountQueue[j - 1] = mDismountQueue[j];
        --mTailOfDismountQueue;
        // An emptied queue starts over at index 0, which gives the whole array back to later
        // riders.
        if (mHeadOfDismountQueue == mTailOfDismountQueue) mHeadOfDismountQueue = mTailOfDismountQueue = 0;
        return;
    }
}

void SimVehicle::ServeDismountQueue() {
    // Riders the full queue refused, in the order they asked, while it has room.
    while (mWaitingToQueue.Size() > 0 && mTailOfDismountQueue < static_cast<std::int32_t>(kDismountQueueLength)) {
        const std::uint32_t id = mWaitingToQueue[0];
        // Taken off the waiting list before he is pushed, so he is in one list at a time; somebody
        // who is no longer riding is simply dropped.
        mWaitingToQueue.RemoveAt(0);
        if (IsRiding(id)) PushDismountQueue(id);
    }
    if (IsDismountQueueEmpty()) return;
    const std::int32_t guy = GetDismountQueueFront();
    KQASSERT_TEXT(guy != kNoGameObject, "guy != kGameObjectID_Invalid");
    VokSimController* soldier = guy == kNoGameObject ? nullptr : FindController(static_cast<std::uint32_t>(guy));
    ISimVehicleRider* rider = soldier && soldier->IsSimHuman() ? RiderOf(soldier) : nullptr;
    KQASSERT_TEXT(rider, "obj && obj->GetClassID() == kClassID_SimHuman");
    // A front entry who is gone or no longer seated would block everybody behind him. He is
    // removed, and the next is served on the next call.
    if (!rider || !IsRiding(static_cast<std::uint32_t>(guy))) {
        RemoveFromDismountQueue(static_cast<std::uint32_t>(guy));
        return;
    }
    KQASSERT_TEXT(!soldier->IsOutOfAction(), "sh->IsOutOfAction() == false");
    // The front rider stays queued during his motion, and RemoveRider takes him out at its end.
    // Leaving here keeps the motion from being requested again and holds the others back, so they
    // get off one at a time.
    if (rider->GetRiderMotionState() == ISimVehicleRider::kDismountMotionState) return;
    SetHoldStill(true);
    rider->SetDismountFlag(true);
    rider->RequestRiderMotionState(ISimVehicleRider::kDismountMotionState);
}

// --- Riders off, found, placed

void SimVehicle::RemoveRider(std::uint32_t soldierID) {
    KQASSERT_TEXT(static_cast<std::int32_t>(soldierID) != kNoGameObject, "id != kGameObjectID_Invalid");
    for (SimVehicleSeat& slot : mSeats) {
        // The occupied flag is tested with the id, because a free seat still holds an id, 0.
        if (!slot.mOccupied || slot.mRiderID != soldierID) continue;
        // The driver's record goes with him: nothing keeps a soldier who is off.
        if (mDriver && mDriver->GetGameObjectID() == soldierID) mDriver = nullptr;
        slot.mOccupied = false;
        slot.mRiderID = 0;
        slot.mHuman = nullptr;
        switch (slot.mType) {
            case SimVehicleSeat::kTruckBedSeat: {
                // He may be in the waiting list or in the queue, and an id left in either would
                // keep the vehicle held still.
                const std::int32_t index = mWaitingToQueue.Find(soldierID);
                if (index >= 0) mWaitingToQueue.RemoveAt(static_cast<std::uint32_t>(index));
                if (!IsDismountQueueEmpty()) RemoveFromDismountQueue(soldierID);
                break;
            }
            case 7:
            case 9:
            case SimVehicleSeat::kTurretGunSeat: KQASSERT_TEXT(mTurret.Size() > 0, "mTurret[0]"); break;
            case 8:
            case 10: KQASSERT_TEXT(mTurret.Size() > 1, "mTurret[1]"); break;
            default: break;
        }
        // The vehicle held still while he got off; it may go again once nobody waits to.
        if (IsDismountQueueEmpty() && mWaitingToQueue.Size() == 0) SetHoldStill(false);
        return;
    }
}

bool SimVehicle::IsRiding(std::uint32_t soldierID) const {
    for (const SimVehicleSeat& slot : mSeats)
        if (slot.mOccupied && slot.mRiderID == soldierID) return true;
    return false;
}

bool SimVehicle::IsRiding(const IVokSimController& controller) const { return IsRiding(controller.GetGameObjectID()); }

const SimVehicleSeat* SimVehicle::GetPassengerSlotOf(std::uint32_t soldierID) const {
    for (const SimVehicleSeat& slot : mSeats) {
        if (!slot.mOccupied || slot.mRiderID != soldierID) continue;
        KQASSERT_TEXT(SimVehicleSeat::IsValidType(slot.mType),
                      "mPassengerSlots[i].mSeatType >= 0 && mPassengerSlots[i].mSeatType < kNumSeatMotionTypes");
        // Points into mSeats, so it is good only until that array changes.
        return &slot;
    }
    return nullptr;
}

std::int32_t SimVehicle::GetPassengerSeatType(std::uint32_t soldierID) const {
    const SimVehicleSeat* slot = GetPassengerSlotOf(soldierID);
    // -1 means he has no seat here, which differs from kNoSeatType, 12, for a seat whose name gave
    // no type.
    return slot ? slot->mType : -1;
}

void SimVehicle::PlaceRiders() {
    // Read once before the loop; GetDismountQueueFront asserts on an empty queue, so it is called
    // only when somebody waits.
    const bool queued = !IsDismountQueueEmpty();
    const std::int32_t front = queued ? GetDismountQueueFront() : kNoGameObject;
    for (std::uint32_t i = 0; i < mSeats.Size(); ++i) {
        SimVehicleSeat& slot = mSeats[i];
        if (!slot.mOccupied) continue;
        // Found by id each frame: a soldier the game removed is never reached through the seat.
        VokSimController* soldier = FindController(slot.mRiderID);
        ISimVehicleRider* rider = RiderOf(soldier);
        slot.mHuman = rider ? soldier : nullptr;
        KQASSERT_TEXT(rider, "mPassengerSlots[ i ].mHuman");
        // A rider in his dismount motion gets no pose from the vehicle, which would pull him back
        // to his seat.
        if (!rider || rider->GetRiderMotionState() == ISimVehicleRider::kDismountMotionState) continue;
        KQVector3 position;
        KQQuat rotation;
        // Only the front of the queue is moved to the dismount place; the others waiting stay on
        // their seats.
        const bool atFront = queued && static_cast<std::int32_t>(slot.mRiderID) == front;
        if (atFront) {
            GetWorldDismountQueuePosition(position);
            GetWorldDismountQueueRotation(rotation);
        } else if (slot.mType == SimVehicleSeat::kTurretGunSeat && mTurret.Size() > 0 &&
                   mTurret[0]->GetNumComponents() > 1) {
            GetWorldSeatPosition(position, i);
            // The gunner sits at his seat's point but faces with the first turret's second
            // component, so he turns as it turns.
            rotation = WorldRotationOf(mTurret[0]->GetComponentNode(1));
        } else {
            GetWorldSeatPosition(position, i);
            GetWorldSeatRotation(rotation, i);
        }
        rider->UpdateStateFromVehicle(position, rotation, atFront);
    }
}

void SimVehicle::LinkPassengerSlots() {
    for (SimVehicleSeat& slot : mSeats) {
        if (!slot.mOccupied) continue;
        VokSimController* soldier = FindController(slot.mRiderID);
        ISimVehicleRider* rider = RiderOf(soldier);
        KQASSERT_TEXT(rider, "human");
        slot.mHuman = rider ? soldier : nullptr;
        // Looked up again from the helper's name, which is enough to find the node in the model
        // now loaded.
        slot.mNode = SeatOwnerNode(GetNode(), slot.mHelperName);
        KQASSERT_TEXT(slot.mNode, "mPassengerSlots[i].mNode");
        // Only a seat of a driver type restores the driver here, whatever seat the record had been
        // set from before.
        if (rider && SimVehicleSeat::IsDriverType(slot.mType)) {
            mDriver = soldier;
            rider->SetDriverFlag(true);
        }
    }
    // Cleared even when a rider was not found; PlaceRiders looks riders up by id again on each
    // call.
    mPassengerSlotsNeedLinking = false;
}

// Sets only the riders' flags and leaves mDriver and the seats' pointers to LinkPassengerSlots.
void SimVehicle::TellReadDriversTheyDrive() {
    for (const SimVehicleSeat& slot : mSeats) {
        if (!slot.mOccupied || !SimVehicleSeat::IsDriverType(slot.mType)) continue;
        if (ISimVehicleRider* rider = RiderOf(FindController(slot.mRiderID))) rider->SetDriverFlag(true);
    }
}

void SimVehicle::UpdateRiderRooms() {
    // The children's poses depend on the vehicle's, so they are marked stale before the riders
    // change rooms.
    for (std::uint32_t i = 0; i < GetNumberOfChildren(); ++i)
        if (VokSimController* child = GetChild(i)) child->MarkPoseDirty();
    KQSimRoom* room = OutdoorRoom();
    for (const SimVehicleSeat& slot : mSeats) {
        if (!slot.mOccupied) continue;
        if (ISimVehicleRider* rider = RiderOf(FindController(slot.mRiderID))) rider->SetRiderRoom(room);
    }
}

KQVector3 SimVehicle::GetRiderCameraPoint() const {
    KQASSERT_TEXT(mCameraPointOwnerNode, "mCameraPointOwnerNode");
    KQNode* root = GetNode();
    const KQHelperPoint* point = mCameraPointOwnerNode && root ? root->FindHelperPoint(KQString("camerapoint")) : nullptr;
    // The point is relative to its owner node, so that node's transform is used and not the
    // root's.
    if (point) return mCameraPointOwnerNode->GetWorldTransform().TransformPoint(point->position);
    // Without the point the camera sits 4 units up the z axis: a vehicle at (10, 20, 1) gives (10,
    // 20, 5).
    return mState.mPosition + KQVector3(0.0f, 0.0f, 4.0f);
}
