// A simulation manager for the sound tests: it answers whether the simulation runs and its
// objects update and whom the views follow, as the test sets them, and is installed for the life of the object.
#pragma once

#include "sim/IVokSimulationMgr.h"

namespace sound_test {

class SimulationStandIn : public IVokSimulationMgr {
public:
    SimulationStandIn() : mPrevious(IVokSimulationMgr::Set(this)) {}
    ~SimulationStandIn() override { IVokSimulationMgr::Set(mPrevious); }
    SimulationStandIn(const SimulationStandIn&) = delete;
    SimulationStandIn& operator=(const SimulationStandIn&) = delete;

    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    void DumpMemoryStats() override {}
    void SetPlayerRunSpeed(float) override {}
    bool AreObjectUpdatesActive() const override { return mUpdating; }
    bool IsSimulationRunning() const override { return mRunning; }
    IVokSimController* GetObservedHuman(std::uint32_t) const override { return mObserved; }

    bool mUpdating = true;
    bool mRunning = true;
    // The soldier each view follows (the listener of the nearest-listener queries).
    IVokSimController* mObserved = nullptr;

private:
    IVokSimulationMgr* mPrevious;
};

}  // namespace sound_test
