// IVokSimulationMgr: the simulation manager as the rest of the game reaches it: the
// per-frame world step and its memory report. Get answers null until
// VokSimulationMgr::Create has made it.
#pragma once

#include <cstdint>

#include "frame/manager/KQServiceSlot.h"

class KQManager;

class IVokSimulationMgr : public KQServiceSlot<IVokSimulationMgr> {
public:
    virtual ~IVokSimulationMgr() = default;

    // 0, or the status of the first initialisation step that failed.
    virtual std::int32_t Initialize() = 0;
    // The manager's runnable, as the game manager holds it.
    virtual KQManager* GetManager() = 0;
    // The scene and AI memory statistics on channel 0, each between its two marker lines.
    virtual void DumpMemoryStats() = 0;
    // The factor on the run speed of every player's soldier (1 by default).
    virtual void SetPlayerRunSpeed(float factor) = 0;
    // Every simulated soldier looks up its actor data again (after a saved game is
    // restored).
    virtual void RelinkActorData() {}
    // The simulated object that local controller 0-3 controls reports itself dead; false
    // when the controller controls none (also while nothing is simulated).
    virtual bool IsLocalControllerDead(std::uint32_t controller) const {
        (void)controller;
        return false;
    }
};
