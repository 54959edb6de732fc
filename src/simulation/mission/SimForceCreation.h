// SimForceCreation: the simulation manager's own answer to ISimObjectCreation when no other
// is installed: each creation goes to the manager's force creation on the master.
#pragma once

#include "simulation/explosions/ISimObjectCreation.h"

class VokSimulationMgr;

class SimForceCreation : public ISimObjectCreation {
public:
    explicit SimForceCreation(VokSimulationMgr& sim) : mSim(sim) {}

    std::uint32_t CreateProjectile(std::uint16_t projectileIndex, const KQVector3& start, const KQVector3& velocity,
                                   std::uint32_t owner, float range, std::uint32_t flags) override;
    bool CreateExplosive(std::uint16_t itemIndex, const KQVector3& location, const KQQuat& rotation,
                         std::uint32_t owner) override;
    bool CreateInventoryForHuman(std::uint32_t soldier, const KQString& kit, std::int32_t setting) override;
    // A kit is known when the data manager finds (or loads) its weapon set.
    bool IsKnownKit(const KQString& kit) const override;
    // Each company with its own allegiance.
    bool CreateCompany(const SetupFileCompanyEntry& entry, const SetupFileData& setup, std::int32_t index) override;
    // A platoon of the TOE joins a friendly company.
    bool CreatePlatoon(const SetupFilePlatoonEntry& entry, const SetupFileData& setup, std::int32_t company) override;
    bool CreateStationaryGun(const SetupFileObjectEntry& entry) override;
    bool CreateSupplyPoint(const SetupFileSupplyPointEntry& entry) override;
    // Through the train-car maker's slot: the engine leads, heading for its associated point.
    bool CreateTrainCar(const SetupFileTrainCarEntry& entry, const KQString& model) override;
    void RemoveDepartedSystems() override;
    void CreateShellCasings() override;
    std::uint16_t GetAwareControllerCount() const override;
    // The first of the rules manager's companies that is friendly; -1 when none is.
    std::int32_t FindFriendlyCompany() const override;

private:
    VokSimulationMgr& mSim;
};
