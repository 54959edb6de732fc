// VokSimulationMgr: the simulation manager: steps the world once a frame (physics, every
// simulated object, removals, awareness) and creates the forces of a mission. For now it
// updates the game-object manager, steps nothing else and reports empty memory statistics.
#pragma once

#include <cstdint>

#include "frame/manager/KQManager.h"
#include "sim/IVokSimulationMgr.h"

inline constexpr std::uint16_t kClassID_VokSimulationMgr = 148;

class VokSimulationMgr : public IVokSimulationMgr, public KQManager {
public:
    // The existing manager, or a new one installed behind IVokSimulationMgr::Get.
    static VokSimulationMgr* Create();
    static VokSimulationMgr* Get() { return IVokSimulationMgr::InstalledAs<VokSimulationMgr>(); }
    ~VokSimulationMgr() override;

    std::int32_t Initialize() override { return KQManager::Initialize(); }
    VokSimulationMgr* GetManager() override { return this; }
    std::int32_t RegisterMessageHandlers() override { return 0; }
    // The game-object manager, initialised here and updated as a child after each step.
    std::int32_t AddChildManagers() override;
    // The simulation's message records.
    std::int32_t RegisterClasses() override;
    const char* GetName() const override { return "Simulation"; }
    std::uint16_t GetClassID() const override { return kClassID_VokSimulationMgr; }
    void DumpMemoryStats() override;
    void SetPlayerRunSpeed(float factor) override { mPlayerRunSpeed = factor; }
    float GetPlayerRunSpeed() const { return mPlayerRunSpeed; }

private:
    VokSimulationMgr() = default;

    float mPlayerRunSpeed = 1.0f;
};
