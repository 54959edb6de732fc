// The vehicle's saved-game form, raw and little-endian: the controller, its number, file,
// damage and armour, the inventory, the turrets, both states, its place, the seats, the
// dismount queue and its awareness number (which its respawn sends again); and the reading
// back, which refuses what does not fit (names past their bounds, values that are not finite,
// seat types, queue positions and awareness numbers out of range, a file or models that are
// missing) and sets the vehicle up again as its file and models require.
#include <cmath>
#include <istream>
#include <ostream>

#include "core/debug/KQDebugger.h"
#include "frame/messages/VokStreamReader.h"
#include "objects/items/Firearm.h"
#include "objects/vehicles/SimVehicle.h"

namespace {

constexpr const char* kWho = "SimVehicle::Read";
constexpr std::uint32_t kMaxNameLength = 255;
constexpr std::int32_t kMaxAwarenessNumber = 0xFFFF;

void Refuse(std::istream& in) { in.setstate(std::ios::failbit); }

void PutText(std::ostream& out, const KQString& text) {
    VokPut<std::uint32_t>(out, text.Length());
    out.write(text.CStr(), text.Length());
}

void PutVector(std::ostream& out, const KQVector3& v) {
    VokPut<float>(out, v.x);
    VokPut<float>(out, v.y);
    VokPut<float>(out, v.z);
}

bool Finite(const float* values, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i)
        if (!std::isfinite(values[i])) return false;
    return true;
}

}  // namespace

void SimVehicle::AddSeat(std::int32_t type, const KQString& helperName) {
    SimVehicleSeat seat;
    seat.mType = type;
    seat.mHelperName = helperName;
    mSeats.Add(seat);
}

void SimVehicle::Write(std::ostream& out) const {
    VokSimController::Write(out);
    VokPut<std::uint32_t>(out, static_cast<std::uint32_t>(mVehicleNumber));
    VokPut<std::uint8_t>(out, mGroundVehicleFlag);
    PutText(out, mVehicleFileName);
    VokPut<float>(out, mDamageEnergy);
    VokPut<float>(out, mArmorLevel);
    mInventory.Write(out);
    for (std::uint32_t i = 0; i < mTurret.Size(); ++i) mTurret[i]->Write(out);
    PutVector(out, KQVector3(1.0f, 0.0f, 0.0f));
    mState.Write(out);
    mLastFrameState.Write(out);
    const SimPose& pose = GetWorldPose();
    PutVector(out, GetActor() ? pose.mPosition : mState.mPosition);
    const KQQuat q = GetActor() ? pose.mRotation : KQQuat();
    for (int i = 0; i < 4; ++i) VokPut<float>(out, q[i]);
    VokPut<std::uint8_t>(out, 0);  // no name of its own
    for (std::uint32_t i = 0; i < mSeats.Size(); ++i) {
        const SimVehicleSeat& seat = mSeats[i];
        VokPut<std::uint8_t>(out, seat.mOccupied ? 1 : 0);
        if (!seat.mOccupied) continue;
        VokPut<std::uint32_t>(out, seat.mRiderID);
        VokPut<std::int32_t>(out, seat.mType);
        PutText(out, seat.mHelperName);
    }
    VokPut<std::uint8_t>(out, 0);
    for (std::int32_t id : mDismountQueue) VokPut<std::uint32_t>(out, static_cast<std::uint32_t>(id));
    VokPut<std::uint32_t>(out, static_cast<std::uint32_t>(mHeadOfDismountQueue));
    VokPut<std::uint32_t>(out, static_cast<std::uint32_t>(mTailOfDismountQueue));
    VokPut<std::int32_t>(out, mAwarenessNumber);
}

void SimVehicle::Read(std::istream& in) {
    VokSimController::Read(in);
    if (!in) return;
    VokStreamReader head(in, kWho);
    const auto number = static_cast<std::int32_t>(head.Get<std::uint32_t>());
    const std::uint8_t groundVehicleFlag = head.Get<std::uint8_t>();
    const KQString path = head.Text(kMaxNameLength);
    const float energy[2] = {head.Get<float>(), head.Get<float>()};
    if (!head.Ok()) return Refuse(in);
    if (!Finite(energy, 2)) {
        head.Fail("damage or armour", 0);
        return Refuse(in);
    }
    const VehicleFile* file = FindVehicleFile(path);
    if (!file) {
        KQChannelLine(0, kWho, " - vehicle file \"", path.CStr(), "\" unknown, not read");
        return Refuse(in);
    }

    // The items, read whole before any slot changes.
    Inventory items;
    items.Read(in);
    if (!in) return;
    mVehicleData = file;
    mVehicleFileName = path;
    mVehicleNumber = number;
    mGroundVehicleFlag = groundVehicleFlag != 0 ? 1 : 0;
    mDamageEnergy = energy[0];
    mArmorLevel = energy[1];
    mInventory.Swap(items);
    UpdateFirstFirearmIndex();
    if (!InitializeModels()) {
        KQChannelLine(0, "SimVehicle: ", GetActorName().CStr(), ": Could not load my models");
        return Refuse(in);
    }
    for (std::uint32_t i = 0; i < mTurret.Size() && in; ++i) mTurret[i]->Read(in);
    if (!in) return;

    VokStreamReader axisReader(in, kWho);
    float axis[3];
    for (float& value : axis) value = axisReader.Get<float>();
    if (!axisReader.Ok()) return Refuse(in);
    SimVehicleState state, last;
    state.Read(in);
    if (in) last.Read(in);
    if (!in) return;
    VokStreamReader r(in, kWho);
    float pose[7];
    for (float& value : pose) value = r.Get<float>();
    if (r.Ok() && !Finite(pose, 7)) r.Fail("place", 0);
    // A rotation too large to measure (its square overflows) cannot be made a unit one.
    if (r.Ok() && !std::isfinite(pose[3] * pose[3] + pose[4] * pose[4] + pose[5] * pose[5] + pose[6] * pose[6]))
        r.Fail("place rotation", 0);
    if (r.Ok() && r.Get<std::uint8_t>() != 0) {
        r.Text(kMaxNameLength);
        r.Get<std::uint32_t>();
    }
    // The seats the model gave, each checked before it is taken.
    KQArray<SimVehicleSeat> seats{4};
    for (std::uint32_t i = 0; i < mSeats.Size() && r.Ok(); ++i) {
        SimVehicleSeat seat = mSeats[i];
        seat.mOccupied = r.Get<std::uint8_t>() != 0;
        seat.mRiderID = 0;
        seat.mHuman = nullptr;
        if (seat.mOccupied) {
            seat.mRiderID = r.Get<std::uint32_t>();
            seat.mType = r.Get<std::int32_t>();
            seat.mHelperName = r.Text(kMaxNameLength);
            if (r.Ok() && (seat.mType < 0 || seat.mType >= SimVehicleSeat::kNumSeatMotionTypes))
                r.Fail("seat type", static_cast<std::uint32_t>(seat.mType));
        }
        seats.Add(seat);
    }
    r.Get<std::uint8_t>();
    std::int32_t queue[kDismountQueueLength];
    for (std::int32_t& id : queue) id = static_cast<std::int32_t>(r.Get<std::uint32_t>());
    const auto queueHead = r.Get<std::uint32_t>();
    const auto queueTail = r.Get<std::uint32_t>();
    if (r.Ok() && (queueHead > kDismountQueueLength || queueTail > kDismountQueueLength))
        r.Fail("dismount queue position", queueHead > kDismountQueueLength ? queueHead : queueTail);
    // The queue runs from its head to its tail: a head past the tail names no rider.
    if (r.Ok() && queueHead > queueTail) r.Fail("dismount queue head", queueHead);
    // None (-1) or one the load's short could give.
    const auto awareness = r.Get<std::int32_t>();
    if (r.Ok() && (awareness < -1 || awareness > kMaxAwarenessNumber))
        r.Fail("awareness number", static_cast<std::uint32_t>(awareness));
    if (!r.Ok()) return Refuse(in);

    mState = state;
    mLastFrameState = last;
    EnterOutdoorRoom();
    SetPosition(KQVector3(pose[0], pose[1], pose[2]));
    KQQuat rotation(pose[3], pose[4], pose[5], pose[6]);
    // A rotation saved as a unit one is kept bit for bit.
    const float squared = rotation.Dot(rotation);
    if (squared < 1e-6f) {
        rotation = KQQuat();
    } else if (std::fabs(squared - 1.0f) > 1e-5f) {
        rotation.Normalize();
    }
    SetOrientation(rotation);
    mRemoteState = mState;
    SelectItem(mState.mSelectedItem);
    for (std::uint32_t i = 0; i < seats.Size(); ++i) mSeats[i] = seats[i];
    mPassengerSlotsNeedLinking = true;
    TellReadDriversTheyDrive();
    for (std::uint32_t i = 0; i < kDismountQueueLength; ++i) mDismountQueue[i] = queue[i];
    mHeadOfDismountQueue = static_cast<std::int32_t>(queueHead);
    mTailOfDismountQueue = static_cast<std::int32_t>(queueTail);
    mAwarenessNumber = awareness;
    RebuildWeaponFXEmitters();
    RegisterEffectsNode();
    if (IsDisabled()) Disable();
    CreateDestructionData();
    if (!mAudioController) AttachAudioController();
}
