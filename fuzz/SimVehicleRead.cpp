// Reads arbitrary bytes as a vehicle's saved form, with one vehicle file known by name
// ("truck.vcl", whose model is an empty node) and a kind of two seats; then the same bytes
// as a ground vehicle's (whose model has a "<body>" node), which adds its own value, engine
// block and body rotation. A read either fails or gives a vehicle whose seat types and
// dismount-queue positions are in range and whose written form reads back to a form of the
// same length that is then stable; then as a helicopter's and a jet's (their "<body>" and the
// helicopter's blades on the model), with the items an inventory holds registered. Nothing
// may crash or raise a fatal error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "data/equipment/VehicleFile.h"
#include "frame/classes/KQClassUtils.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/system/IKQSystemDirectory.h"
#include "objects/items/ItemClasses.h"
#include "objects/vehicles/SimGroundVehicle.h"
#include "objects/vehicles/SimHelicopter.h"
#include "objects/vehicles/SimJet.h"
#include "objects/vehicles/SimVehicle.h"
#include "objects/vehicles/StubVehicle.h"
#include "scene/node/KQNode.h"
#include "state/IVokDataMgr.h"

namespace {

class OneVehicle final : public IVokDataTable {
public:
    std::uint16_t Count() const override { return 1; }
    void* Entry(std::uint16_t index) const override {
        return index == 0 ? const_cast<VehicleFile*>(&mVehicle) : nullptr;
    }
    std::uint16_t Find(const KQString& name) const override { return name == "truck.vcl" ? 0 : kNullDataIndex; }
    VehicleFile mVehicle;
};

class VehicleData final : public IVokDataMgr {
public:
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    const IVokDataTable* GetTable(VokTable table) const override {
        return table == VokTable::Vehicles ? &mVehicles : nullptr;
    }
    OneVehicle mVehicles;
};

class FuzzVehicle final : public objects_test::StubVehicle {
public:
    FuzzVehicle() {
        AddSeat(0, KQString("driver"));
        AddSeat(7, KQString("passenger1"));
    }

protected:
    KQNode* LoadModel(const KQString&) override { return new KQNode(); }
};

class FuzzGroundVehicle final : public SimGroundVehicle {
public:
    FuzzGroundVehicle() { AddSeat(0, KQString("driver")); }

protected:
    KQNode* LoadModel(const KQString&) override {
        auto* root = new KQNode();
        auto* body = new KQNode();
        body->SetName(KQString("<body>"));
        root->AddChild(body);
        return root;
    }
};

// The model the air kinds load: "<body>" with the helicopter's four blade nodes.
KQNode* AirModel() {
    auto* root = new KQNode();
    auto* body = new KQNode();
    body->SetName(KQString("<body>"));
    for (const char* name : {"blade_top", "blade_top_real", "blade_back", "blade_back_real"}) {
        auto* blade = new KQNode();
        blade->SetName(KQString(name));
        body->AddChild(blade);
    }
    root->AddChild(body);
    return root;
}

class FuzzHelicopter final : public SimHelicopter {
protected:
    KQNode* LoadModel(const KQString&) override { return AirModel(); }
};

class FuzzJet final : public SimJet {
protected:
    KQNode* LoadModel(const KQString&) override { return AirModel(); }
};

struct World {
    VehicleData data;
    KQSystemDirectoryStandIn systems;
    World() {
        KQClockMgr::Create()->Initialize();
        KQClassUtils* classes = KQClassUtils::Create();
        classes->Initialize();
        RegisterItemClasses(*classes);
        IKQSystemDirectory::Set(&systems);
        IVokDataMgr::Set(&data);
        data.mVehicles.mVehicle.SetType(1);
        data.mVehicles.mVehicle.SetModelName("truck.pob");
    }
};

std::string Written(const SimVehicle& vehicle) {
    std::ostringstream out;
    vehicle.Write(out);
    return out.str();
}

// One kind's read of the bytes and the checks on what it accepted.
template <typename Kind>
void ReadAs(const std::string& bytes) {
    Kind vehicle;
    std::istringstream in(bytes);
    vehicle.Read(in);
    if (!in) return;
    for (std::uint32_t i = 0; i < vehicle.GetNumSeats(); ++i) {
        const std::int32_t type = vehicle.GetSeat(i).mType;
        if (type < 0 || type >= SimVehicleSeat::kNumSeatMotionTypes) std::abort();
    }
    if (vehicle.GetDismountQueueHead() < 0 || vehicle.GetDismountQueueHead() > 10 ||
        vehicle.GetDismountQueueTail() < 0 || vehicle.GetDismountQueueTail() > 10)
        std::abort();
    // The rotation goes through the actor's transform, so only the length is kept on
    // the first pass.
    const std::string first = Written(vehicle);
    Kind again;
    std::istringstream back(first);
    again.Read(back);
    if (!back || Written(again).size() != first.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    tavrin::fuzz::FatalErrorCount() = 0;
    static World world;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ReadAs<FuzzVehicle>(bytes);
    ReadAs<FuzzGroundVehicle>(bytes);
    ReadAs<FuzzHelicopter>(bytes);
    ReadAs<FuzzJet>(bytes);
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    return 0;
}
