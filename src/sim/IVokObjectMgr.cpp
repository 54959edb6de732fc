/*
 * Narrows an object id step by step to the interface a caller needs, each lookup building on the
 * one before, so a null from GetGameObject passes through to the answer.
 */
#include "sim/IVokObjectMgr.h"

#include "sim/objects/ISimHuman.h"
#include "sim/objects/IVokSimController.h"
#include "sim/objects/KQGameObject.h"

IVokSimController* IVokObjectMgr::GetVokSimController(std::uint32_t id) const {
    // The call is virtual, so these lookups serve whichever registry is in place.
    KQGameObject* object = GetGameObject(id);
    return object ? object->GetSimControllerInterface() : nullptr;
}

ISimHuman* IVokObjectMgr::GetSimHuman(std::uint32_t id) const {
    IVokSimController* controller = GetVokSimController(id);
    return controller ? controller->GetSimHumanInterface() : nullptr;
}

ISimVehicle* IVokObjectMgr::GetSimVehicle(std::uint32_t id) const {
    IVokSimController* controller = GetVokSimController(id);
    return controller ? controller->GetSimVehicleInterface() : nullptr;
}

float IVokObjectMgr::GetFieldOfView(std::uint32_t id) const {
    const ISimHuman* human = GetSimHuman(id);
    return human ? human->GetCurrentFieldOfView() : 0.0f;
}
