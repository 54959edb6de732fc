// The soldier as the vehicle he rides reaches him: seated, his flags, the motion state that
// gets him off, and his exit; and the type of the seat he rides in.
#include "human/motion/HumanMotion.h"
#include "human/motion/IHumanHandsOwner.h"
#include "human/soldier/SimHuman.h"
#include "sim/IVokObjectMgr.h"
#include "sim/objects/ISimRiddenVehicle.h"

void SimHuman::EnterVehicle(const KQVector3& position, const KQQuat& rotation, KQSimRoom* room,
                            std::int32_t vehicleID, std::int32_t seatType) {
    AttachToVehicle(position, rotation, room, vehicleID, seatType);
}

// Without a motion object he counts as idle, so the vehicle gets a valid state number in either
// case.
std::int32_t SimHuman::GetRiderMotionState() const {
    return mHumanMotion ? mHumanMotion->GetCurrentStateID() : static_cast<std::int32_t>(HumanMotion::kState_Idle);
}

void SimHuman::RequestRiderMotionState(std::int32_t state) {
    if (mHumanMotion) mHumanMotion->RequestState(state);
}

void SimHuman::ExitVehicle() {
    // A second exit must stop here: DetachFromVehicle asserts that the vehicle exists, and its id
    // is already -1 by then.
    if (!mIsAttachedToVehicle) return;
    IHumanMotionOwner* owner = mHumanMotion ? mHumanMotion->GetOwner() : nullptr;
    if (IHumanHandsOwner* hands = owner ? owner->GetHandsOwner() : nullptr) hands->SetHandEmpty(false);
    mIsDriver = false;
    mDismountFlag = false;
    mIsDismounting = false;
    DetachFromVehicle();
}

// A request still waiting counts as playing. Requested states are a bit mask with one bit per
// state number (state 3 would be 1 << 3 = 8), so the answer is already true before the state
// becomes current.
bool SimHuman::IsPlayingRequestedMotion() const {
    if (!mHumanMotion) return false;
    return mHumanMotion->GetCurrentStateID() == HumanMotion::kState_RequestMotion ||
           (mHumanMotion->GetRequestedStates() & (1u << HumanMotion::kState_RequestMotion)) != 0;
}

// Returns -1 when he does not ride, when the id finds no ridden vehicle, or when there is no
// object manager.
std::int32_t SimHuman::GetRiddenSeatType() const {
    if (!mIsAttachedToVehicle || mVehicleID < 0) return -1;
    IVokObjectMgr* objects = IVokObjectMgr::Get();
    const auto* vehicle =
        dynamic_cast<const ISimRiddenVehicle*>(objects ? objects->GetGameObject(static_cast<std::uint32_t>(mVehicleID)) : nullptr);
    return vehicle ? vehicle->GetPassengerSeatType(GetGameObjectID()) : -1;
}
