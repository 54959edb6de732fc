/*
 * Builds, steps, renumbers and streams a company's platoon and vehicle AIs. An AI's place in its
 * array is its index, so creation accepts just the next free index and reading appends at the
 * current size. Platoon owner ids are derived from the company index and that place, which is why
 * the company index must be set before Read and why a later change goes through MoveToIndex. Write
 * and Read must keep the same field order.
 */
#include "ai/CompanyAI.h"

#include "ai/IHumanAI.h"
#include "ai/PlatoonAI.h"
#include "ai/VehicleAIBase.h"
#include "ai/VokAIMgr.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "frame/messages/VokStreamReader.h"
#include "simulation/druvo/DruvoAccess.h"

namespace {

// The fewest bytes a platoon's and a vehicle's stream forms take (the vehicle's with its kind).
constexpr std::uint32_t kMinPlatoonBytes = 4 + 2 + 4 + 4 + 1;
constexpr std::uint32_t kMinVehicleBytes = 4 + 4 + 2 + 4 + 4;
// The most vehicle AIs a company holds.
constexpr std::uint32_t kMaxVehicles = 1024;

bool IsAIEnabled() {
    // With no manager the AI counts as enabled, so a company can be stepped without one.
    const VokAIMgr* mgr = VokAIMgr::Get();
    return !mgr || mgr->IsAIEnabled();
}

// The new platoon's status record for the debugging tool: kind 1, the name (31 characters at
// most), the script's serial number.
void SendPlatoonStatus(const PlatoonAI& platoon) {
    DruvoRecord record = DruvoStatusRecord(platoon.GetOwnerID());
    record.PutU32(12, 1);
    const KQString& name = platoon.GetName();
    // The length leaves out the terminator. A 40-character name is cut to 31 bytes, filling
    // offsets 16 to 46, clear of the serial number at 72.
    const std::uint32_t length = name.Length() < 31 ? name.Length() : 31;
    record.Put(16, name.CStr(), length);
    record.PutU32(72, platoon.GetSerialNumber());
    DruvoAccess::Get().SendNotification(record);
}

}  // namespace

CompanyAI::~CompanyAI() {
    for (PlatoonAI* platoon : mPlatoonAIs) delete platoon;
    for (VehicleAIBase* vehicle : mVehicleAIs) delete vehicle;
    // The pointers are dropped once their objects are gone, so the arrays hold nothing dangling.
    mPlatoonAIs.Clear();
    mVehicleAIs.Clear();
}

void CompanyAI::Update() {
    if (!IsAIEnabled()) return;
    for (PlatoonAI* platoon : mPlatoonAIs) platoon->Update();
    for (VehicleAIBase* vehicle : mVehicleAIs) vehicle->Update();
}

void CompanyAI::WarnHumansInVehiclePaths() {
    if (!IsAIEnabled()) return;
    for (VehicleAIBase* vehicle : mVehicleAIs) vehicle->WarnHumansInPath();
}

PlatoonAI* CompanyAI::CreatePlatoonAI(std::uint32_t companyIndex, std::uint32_t platoonIndex, const char* name) {
    std::int32_t owner = -1;
    // With two platoons present, just index 2 passes: 1 would be a duplicate and 3 would leave a
    // gap. The owner id is worked out before anything is allocated, so a refusal has nothing to
    // free.
    if (platoonIndex != mPlatoonAIs.Size() || !MakePlatoonOwnerID(companyIndex, platoonIndex, owner)) {
        KQChannelLine(0, "CompanyAI::CreatePlatoonAI() Cannot create platoon ", name ? name : "");
        KQASSERT_TEXT(false, "false");
        return nullptr;
    }
    auto* platoon = new PlatoonAI(static_cast<std::int32_t>(companyIndex), static_cast<std::int32_t>(platoonIndex));
    platoon->SetName(name);
    platoon->SetOwnerID(owner);
    // Sent after the name and owner id are set, because the record is built from both.
    SendPlatoonStatus(*platoon);
    mPlatoonAIs.Add(platoon);
    return platoon;
}

VehicleAIBase* CompanyAI::CreateVehicleAI(std::int32_t kind, const char* who, std::uint32_t companyIndex,
                                          std::uint32_t vehicleIndex, const char* name, std::uint32_t controllerID) {
    IHumanAIFactory* factory = IHumanAIFactory::Get();
    // The factory is asked only when the index is the next one, so a refused index leaves no
    // vehicle AI to delete.
    VehicleAIBase* vehicle = vehicleIndex == mVehicleAIs.Size() && factory
                                 ? factory->CreateVehicleAI(controllerID, static_cast<std::uint8_t>(kind))
                                 : nullptr;
    // A wrong index, an absent factory and a factory that makes nothing all end here; who puts the
    // public method's name in the line.
    if (!vehicle) {
        KQChannelLine(0, "CompanyAI::", who, "() Cannot create vehicle ", name ? name : "");
        KQASSERT_TEXT(false, "false");
        return nullptr;
    }
    vehicle->SetName(name);
    vehicle->SetCompanyIndex(static_cast<std::int32_t>(companyIndex));
    vehicle->SetControllerID(controllerID);
    mVehicleAIs.Add(vehicle);
    return vehicle;
}

VehicleAIBase* CompanyAI::CreateGroundVehicleAI(std::uint32_t companyIndex, std::uint32_t vehicleIndex, const char* name,
                                                std::uint32_t controllerID) {
    return CreateVehicleAI(VehicleAIBase::kGround, "CreateGroundVehicleAI", companyIndex, vehicleIndex, name,
                           controllerID);
}

VehicleAIBase* CompanyAI::CreateHelicopterAI(std::uint32_t companyIndex, std::uint32_t vehicleIndex, const char* name,
                                             std::uint32_t controllerID) {
    return CreateVehicleAI(VehicleAIBase::kHelicopter, "CreateHelicopterAI", companyIndex, vehicleIndex, name,
                           controllerID);
}

VehicleAIBase* CompanyAI::CreateJetAI(std::uint32_t companyIndex, std::uint32_t vehicleIndex, const char* name,
                                      std::uint32_t controllerID) {
    return CreateVehicleAI(VehicleAIBase::kJet, "CreateJetAI", companyIndex, vehicleIndex, name, controllerID);
}

void CompanyAI::MoveToIndex(std::uint32_t index) {
    // The company's own index changes too, so platoons read or renumbered later get owner ids that
    // match.
    mCompanyIndex = index;
    for (PlatoonAI* platoon : mPlatoonAIs) platoon->MoveToCompany(static_cast<std::int32_t>(index));
    for (VehicleAIBase* vehicle : mVehicleAIs) vehicle->SetCompanyIndex(static_cast<std::int32_t>(index));
}

bool CompanyAI::Read(VokStreamReader& in) {
    if (!AI::Read(in)) return false;
    const std::uint32_t platoons = in.Count<std::uint32_t>(kMinPlatoonBytes, AI::kMaxPlatoons, "platoon count");
    for (std::uint32_t i = 0; i < platoons && in.Ok(); ++i) {
        // The array's size is used, not i, because Read appends: with two platoons already here,
        // the first one read becomes index 2.
        const std::uint32_t index = mPlatoonAIs.Size();
        std::int32_t owner = -1;
        if (!MakePlatoonOwnerID(mCompanyIndex, index, owner)) {
            in.Fail("platoon index", index);
            break;
        }
        auto* platoon = new PlatoonAI(static_cast<std::int32_t>(mCompanyIndex), static_cast<std::int32_t>(index));
        if (!platoon->Read(in)) {
            // This platoon is not in the array yet, so the destructor would not free it. Those
            // appended before it stay.
            delete platoon;
            break;
        }
        // Set after the platoon's Read, so the id made from its place here is the one that stands.
        platoon->SetOwnerID(owner);
        mPlatoonAIs.Add(platoon);
    }
    const std::uint32_t vehicles = in.Count<std::uint32_t>(kMinVehicleBytes, kMaxVehicles, "vehicle count");
    IHumanAIFactory* factory = IHumanAIFactory::Get();
    // If the stream has already failed, the test of in.Ok() keeps any vehicle from being made.
    for (std::uint32_t i = 0; i < vehicles && in.Ok(); ++i) {
        const std::int32_t code = in.Get<std::int32_t>();
        // The full 32-bit code is compared before it is narrowed. A code of 256 would narrow to 0,
        // the ground kind, but here it becomes a jet.
        const std::uint8_t kind = code == VehicleAIBase::kGround || code == VehicleAIBase::kHelicopter
                                      ? static_cast<std::uint8_t>(code)
                                      : static_cast<std::uint8_t>(VehicleAIBase::kJet);
        VehicleAIBase* vehicle = in.Ok() && factory ? factory->CreateVehicleAI(kNoController, kind) : nullptr;
        if (!vehicle) {
            // A null vehicle can also come from a stream that failed while the kind was read; that
            // failure is already recorded, so it is not reported a second time.
            if (in.Ok()) in.Fail("vehicle without a vehicle AI", i);
            break;
        }
        if (!vehicle->Read(in)) {
            delete vehicle;
            break;
        }
        vehicle->SetCompanyIndex(static_cast<std::int32_t>(mCompanyIndex));
        mVehicleAIs.Add(vehicle);
    }
    // On false the company may be partly filled: what was read before the failure remains and is
    // still owned here.
    return in.Ok();
}

void CompanyAI::Write(std::ostream& out) const {
    AI::Write(out);
    VokPut<std::uint32_t>(out, mPlatoonAIs.Size());
    for (const PlatoonAI* platoon : mPlatoonAIs) platoon->Write(out);
    VokPut<std::uint32_t>(out, mVehicleAIs.Size());
    for (const VehicleAIBase* vehicle : mVehicleAIs) {
        // The kind goes ahead of the vehicle's own data because Read needs it to have the right
        // class made before that class can read the rest.
        VokPut<std::int32_t>(out, vehicle->GetKind());
        vehicle->Write(out);
    }
}
