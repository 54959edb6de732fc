#include "behaviors/VehicleStepBehaviors.h"

#include <cmath>

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/messages/VokStreamReader.h"
#include "frame/system/IKQSystemDirectory.h"
#include "objects/vehicles/SimHelicopter.h"
#include "simulation/SimObjectLookups.h"
#include "unitai/VehicleAI.h"
#include "world/scene/SimScene.h"

// ---- state change

void VehicleStateChange::ExecuteVehicle(AI* ai, bool& completed, Behavior*&) {
    completed = true;
    VehicleAI* vehicle = VehicleAI::Of(ai);
    KQASSERT_TEXT(vehicle, "vehicleAI");
    if (!vehicle) return;
    switch (mKind) {
    case kDesiredSpeed:
        vehicle->SetDesiredSpeed(mValue);
        if (mFlag) KQChannelLine(0, "no support for locking speed yet");
        break;
    case kHaltLock: vehicle->SetHaltLocked(mValue > 0.0f); break;
    case kRotors: {
        KQASSERT_TEXT(vehicle->IsHelicopterAI(), "ai->IsHelicopterAI()");
        if (!vehicle->IsHelicopterAI()) break;
        SimHelicopter* heli = dynamic_cast<SimHelicopter*>(sim_lookup::GetSimVehicle(vehicle->GetControllerID()));
        if (heli) heli->SetBladesOn(std::fabs(mValue) > kNearZero);
        break;
    }
    default: KQASSERT_TEXT(false, "0"); break;
    }
}

void VehicleStateChange::WriteFields(std::ostream& out) const {
    VokPut<std::int32_t>(out, mKind);
    VokPut<float>(out, mValue);
    VokPut<std::uint8_t>(out, mFlag ? 1 : 0);
}

bool VehicleStateChange::ReadFields(VokStreamReader& in) {
    const std::int32_t kind = in.Get<std::int32_t>();
    const float value = in.Get<float>();
    const bool flag = in.Get<bool>();
    if (!in.Ok()) return false;
    Set(kind, value, flag);
    return true;
}

// ---- land

void HelicopterLandBehavior::ExecuteVehicle(AI* ai, bool& completed, Behavior*&) {
    VehicleAI* vehicle = VehicleAI::Of(ai);
    KQASSERT_TEXT(vehicle, "vehicleAI");
    // A saved script may put it on any vehicle: only a helicopter waits to touch down.
    if (!vehicle || !vehicle->IsHelicopterAI()) {
        completed = true;
        return;
    }
    const auto* heli = dynamic_cast<const SimHelicopter*>(sim_lookup::GetSimVehicle(vehicle->GetControllerID()));
    KQASSERT_TEXT(heli, "airVehicle");
    if (heli && heli->IsLanded()) completed = true;
}

// ---- unload

namespace {

// A rider is let out where the ground lies at most this far below his seat's exit point: the
// seat's height over the floor of a vehicle that stands on the ground, with room to spare, and
// well short of a fall from a vehicle in the air.
constexpr float kMostExitDrop = 3.0f;

// Whether there is ground below the point within the drop; with no scene to ask (no map),
// the point is taken as it is.
bool HasGroundBelow(const KQVector3& point) {
    const SimScene* scene = SimScene::Get();
    if (!scene) return true;
    float ground = 0.0f;
    return scene->FindHeight(point, &ground, false) && point.z - ground <= kMostExitDrop;
}

}  // namespace

void VehicleUnloadBehavior::ExecuteVehicle(AI* ai, bool& completed, Behavior*&) {
    completed = true;
    VehicleAI* vehicle = VehicleAI::Of(ai);
    KQASSERT_TEXT(vehicle, "vehicleAI");
    if (!vehicle) return;
    const auto* driven = dynamic_cast<const SimVehicle*>(sim_lookup::GetSimVehicle(vehicle->GetControllerID()));
    if (!driven) return;
    // A helicopter lets its riders out once it is down (landed: within half a metre of the
    // ground below it); until then the step holds the head of its script.
    if (const auto* heli = dynamic_cast<const SimHelicopter*>(driven); heli && !heli->IsLanded() && !heli->IsDead()) {
        completed = false;
        return;
    }
    const auto object = static_cast<unsigned int>(driven->GetGameObjectID());
    for (std::uint32_t i = 1; i < driven->GetNumSeats(); ++i) {
        const SimVehicleSeat& seat = driven->GetSeat(i);
        if (!seat.mOccupied) continue;
        const VokSimController* rider = sim_lookup::GetSimHuman(seat.mRiderID);
        if (!rider || rider->IsDead()) continue;
        // Where he gets off: the truck bed's riders by its tail, everyone else by his seat.
        KQVector3 exit(0.0f, 0.0f, 0.0f);
        if (seat.mType == SimVehicleSeat::kTruckBedSeat) driven->GetWorldDismountQueuePosition(exit);
        else driven->GetWorldSeatPosition(exit, i);
        if (!HasGroundBelow(exit)) {
            KQChannelLine(0, vehicle->GetName().CStr(), ": no ground below seat ", i,
                          ", its rider stays on board");
            continue;
        }
        const auto soldier = static_cast<unsigned int>(rider->GetGameObjectID());
        KQSendMessage(kMsgID_ExitVehicle, KQMessageRoute::MasterSendAll(kSystemChannel_Sim), [=](KQGameMessage* msg) {
            msg->AddPayload(object);
            msg->AddPayload(soldier);
        });
    }
}
