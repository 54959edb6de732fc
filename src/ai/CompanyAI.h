// CompanyAI: the top level of the AI hierarchy, one per company of the mission: it owns the
// AIs of its platoons and vehicles, makes them in index order as the mission is built, steps
// them each frame (platoons, then vehicles) and streams them. Its own script never runs.
#pragma once

#include <cstdint>

#include "ai/AI.h"
#include "core/containers/KQArray.h"

class PlatoonAI;
class VehicleAIBase;

class CompanyAI : public AI {
public:
    CompanyAI() = default;
    // Deletes the platoons, then the vehicles.
    ~CompanyAI() override;

    bool IsCompanyAI() const override { return true; }

    // Nothing while the manager's AI is off; else the platoons, then the vehicles, in index order.
    void Update() override;
    // The vehicles' warnings to the soldiers in their paths (nothing while the AI is off).
    void WarnHumansInVehiclePaths();

    // Appends the platoon's AI; null, with "CompanyAI::CreatePlatoonAI() Cannot create
    // platoon <name>", unless platoonIndex is the next index (and within the owner ids).
    PlatoonAI* CreatePlatoonAI(std::uint32_t companyIndex, std::uint32_t platoonIndex, const char* name);
    // The vehicle AI of that class for the vehicle of controllerID, appended; null, with the
    // class's "Cannot create vehicle " line, unless vehicleIndex is the next index (or when
    // the soldier AI's factory makes none).
    VehicleAIBase* CreateGroundVehicleAI(std::uint32_t companyIndex, std::uint32_t vehicleIndex, const char* name,
                                         std::uint32_t controllerID);
    VehicleAIBase* CreateHelicopterAI(std::uint32_t companyIndex, std::uint32_t vehicleIndex, const char* name,
                                      std::uint32_t controllerID);
    VehicleAIBase* CreateJetAI(std::uint32_t companyIndex, std::uint32_t vehicleIndex, const char* name,
                               std::uint32_t controllerID);

    std::uint32_t GetNumPlatoonAIs() const { return mPlatoonAIs.Size(); }
    PlatoonAI* GetPlatoonAI(std::uint32_t index) const { return index < mPlatoonAIs.Size() ? mPlatoonAIs[index] : nullptr; }
    std::uint32_t GetNumVehicleAIs() const { return mVehicleAIs.Size(); }
    VehicleAIBase* GetVehicleAI(std::uint32_t index) const {
        return index < mVehicleAIs.Size() ? mVehicleAIs[index] : nullptr;
    }

    // After the AI part: u32 platoon count and the platoons, u32 vehicle count and per vehicle
    // its i32 kind (0 ground, 1 helicopter, 2 other) and its AI. Read appends to what is there;
    // an unknown kind reads as a jet.
    bool Read(VokStreamReader& in) override;
    void Write(std::ostream& out) const override;

    // The index of this company among the manager's (the platoons' owner ids need it); set
    // when it is made.
    std::uint32_t GetCompanyIndex() const { return mCompanyIndex; }
    void SetCompanyIndex(std::uint32_t index) { mCompanyIndex = index; }
    // Gives a read company another index, and its platoons, fire teams and vehicles with it.
    void MoveToIndex(std::uint32_t index);

private:
    VehicleAIBase* CreateVehicleAI(std::int32_t kind, const char* who, std::uint32_t companyIndex,
                                   std::uint32_t vehicleIndex, const char* name, std::uint32_t controllerID);

    KQArray<PlatoonAI*> mPlatoonAIs{4};
    KQArray<VehicleAIBase*> mVehicleAIs{4};
    std::uint32_t mCompanyIndex = 0;
};
