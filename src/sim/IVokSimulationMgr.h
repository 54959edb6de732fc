// IVokSimulationMgr: the simulation manager as the rest of the game reaches it: the list of
// simulated objects, their lookup by name, the render update and the memory report. Get
// answers null until VokSimulationMgr::Create has made it.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"
#include "frame/manager/KQServiceSlot.h"

class ISimHuman;
class IVokSimController;
class KQManager;

class IVokSimulationMgr : public KQServiceSlot<IVokSimulationMgr> {
public:
    virtual ~IVokSimulationMgr() = default;

    // 0, or the status of the first initialisation step that failed.
    virtual std::int32_t Initialize() = 0;
    // The manager's runnable, as the game manager holds it.
    virtual KQManager* GetManager() = 0;
    // The game-object manager broadcasts object states (the mission runs).
    virtual bool AreObjectUpdatesActive() const { return false; }
    // A frame has been stepped with the map loaded since the mission (re)started.
    virtual bool IsSimulationRunning() const { return false; }
    // The render update of the split-screen views, once a frame after the frame has begun,
    // and their after-draw step, once the scene has been drawn through them.
    virtual void CameraDraw() {}
    virtual void CameraPostDraw() {}
    // The list of simulated objects: walk from the head's next to the end, which are
    // sentinels and no objects.
    virtual IVokSimController* GetControllerListHead() { return nullptr; }
    virtual IVokSimController* GetControllerListEnd() { return nullptr; }
    // The listed object of that name; null when none.
    virtual IVokSimController* FindControllerInterfaceByName(const char* name) {
        (void)name;
        return nullptr;
    }
    // The scene and AI memory statistics on channel 0, each between its two marker lines.
    virtual void DumpMemoryStats() = 0;
    // The factor on the run speed of every player's soldier (1 by default).
    virtual void SetPlayerRunSpeed(float factor) = 0;
    // The mission scripts' vehicle view: the turrets of a vehicle a local player drives
    // follow his view rather than the vehicle's aim.
    virtual bool IsVehicleViewOn() const { return false; }
    // Every simulated soldier looks up its actor data again (after a saved game is
    // restored).
    virtual void RelinkActorData() {}
    // The simulated object that local controller 0-3 controls reports itself dead; false
    // when the controller controls none (also while nothing is simulated).
    virtual bool IsLocalControllerDead(std::uint32_t controller) const {
        (void)controller;
        return false;
    }

    // --- Squad orders (the HUD's action menu and the voice commands)
    // The order that what the soldier's player aims at offers (0 for none). The point is
    // written in every case, the target id only where an object gives the order.
    virtual std::uint32_t GetContextOrder(std::uint32_t soldierID, KQVector3& point, std::uint32_t& targetID) {
        (void)soldierID, (void)point, (void)targetID;
        return 0;
    }
    // The soldier's platoon can carry out the order now; the target is the order's object.
    virtual bool IsOrderAllowed(std::uint32_t soldierID, const KQVector3& point, std::uint32_t order,
                                IVokSimController* target) {
        (void)soldierID, (void)point, (void)order, (void)target;
        return false;
    }
    // Sends the order's message, its payloads taken from the arguments its row names.
    virtual void SendOrder(std::uint32_t order, ISimHuman* soldier, std::uint32_t targetID, const KQVector3& point,
                           bool flag) {
        (void)order, (void)soldier, (void)targetID, (void)point, (void)flag;
    }
    // A voice command for the primary local player's soldier: true when it sent a squad
    // order or raised an item command.
    virtual bool IssueCommand(std::uint32_t command) {
        (void)command;
        return false;
    }
};
