// CompanyAI: a company's AI: its platoons (owned) and the AIs of its vehicles (the manager
// owns them), in the order they were made.
#pragma once

#include <cstdint>

#include "ai/AI.h"
#include "ai/PlatoonAI.h"
#include "core/containers/KQArray.h"

class CompanyAI : public AI {
public:
    explicit CompanyAI(std::int32_t company) : mCompany(company) {}
    ~CompanyAI() override {
        for (PlatoonAI* platoon : mPlatoons) delete platoon;
    }

    std::int32_t GetCompanyIndex() const { return mCompany; }

    // Takes the platoon over.
    void AddPlatoonAI(PlatoonAI* platoon) { mPlatoons.Add(platoon); }
    std::uint32_t GetNumPlatoonAIs() const { return mPlatoons.Size(); }
    PlatoonAI* GetPlatoonAI(std::uint32_t index) const { return index < mPlatoons.Size() ? mPlatoons[index] : nullptr; }

    void AddVehicleAI(AI* vehicle) { mVehicles.Add(vehicle); }
    std::uint32_t GetNumVehicleAIs() const { return mVehicles.Size(); }
    AI* GetVehicleAI(std::uint32_t index) const { return index < mVehicles.Size() ? mVehicles[index] : nullptr; }

    void Update() {
        for (PlatoonAI* platoon : mPlatoons) platoon->Update();
    }

private:
    std::int32_t mCompany;
    KQArray<PlatoonAI*> mPlatoons{2};
    KQArray<AI*> mVehicles{1};
};
