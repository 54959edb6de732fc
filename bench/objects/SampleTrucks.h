// The sample truck for the vehicle benchmarks: a data manager whose vehicle table holds
// data/actor/truck.vcl, and trucks of it placed on the loaded map facing along x.
#pragma once

#include <fstream>
#include <memory>
#include <string>

#include "data/equipment/VehicleFile.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "objects/vehicles/SimGroundVehicle.h"
#include "state/IVokDataMgr.h"

namespace sample_trucks {

class OneTruck final : public IVokDataTable {
public:
    std::uint16_t Count() const override { return 1; }
    void* Entry(std::uint16_t index) const override { return index == 0 ? const_cast<VehicleFile*>(&mTruck) : nullptr; }
    std::uint16_t Find(const KQString& name) const override { return name == "truck.vcl" ? 0 : kNullDataIndex; }
    VehicleFile mTruck;
};

class TruckData final : public IVokDataMgr {
public:
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    const IVokDataTable* GetTable(VokTable table) const override { return table == VokTable::Vehicles ? &mTable : nullptr; }
    // Reads the truck's file of the data directory; false when it does not load.
    bool Load(const std::string& dataDir) {
        std::ifstream file(dataDir + "/actor/truck.vcl");
        return mTable.mTruck.LoadFromStream(file);
    }
    OneTruck mTable;
};

// A truck of that id and number at the point; null when its ray-cast vehicle was not made.
inline std::unique_ptr<SimGroundVehicle> MakeTruck(std::uint32_t id, std::uint32_t number, const KQVector3& at) {
    auto truck = std::make_unique<SimGroundVehicle>();
    truck->SetGameObjectID(id);
    KQGameMessage* init = KQGameMessage::Create(kMsgID_InitSimVehicle);
    init->AddPayload("Truck");
    init->AddPayload("truck.vcl");
    init->AddPayload(at);
    init->AddPayload(0u);
    init->AddPayload(1u);
    init->AddPayload(static_cast<unsigned int>(number));
    init->AddPayload(0.0f);
    truck->Initialize(init);
    init->Release();
    return truck->GetRaycastVehicle() ? std::move(truck) : nullptr;
}

}  // namespace sample_trucks
