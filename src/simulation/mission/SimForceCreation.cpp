/*
 * Passes requests to create mission objects on to the simulation manager and adds what they leave
 * out, such as the system ID that projectiles, explosives and stationary guns are created for.
 * Kits, train cars and the friendly company are looked up through other managers' slots, and an
 * empty slot gives a plain refusal: false, or -1 for the company. The adapter holds no state
 * beyond its reference to the manager, so that manager must outlive it. Creation() at the end
 * decides whether callers get this adapter or one installed from elsewhere.
 */
#include "simulation/mission/SimForceCreation.h"

#include "data/mission/SetupFileData.h"
#include "data/mission/SetupObjectEntry.h"
#include "frame/system/IKQSystemDirectory.h"
#include "simulation/casings/ISimTrainCars.h"
#include "simulation/VokSimulationMgr.h"
#include "state/IVokDataMgr.h"
#include "state/IVokStateMgr.h"
#include "state/records/VokForce.h"
#include "state/rules/VokRulesMgr.h"

namespace {

// Objects the host creates are this console's.
std::uint8_t LocalSystem() {
    // Without a system directory the objects are given to system 0.
    const IKQSystemDirectory* systems = IKQSystemDirectory::Get();
    return systems ? static_cast<std::uint8_t>(systems->GetLocalSystemID()) : 0;
}

}  // namespace

std::uint32_t SimForceCreation::CreateProjectile(std::uint16_t projectileIndex, const KQVector3& start,
                                                 const KQVector3& velocity, std::uint32_t owner, float range,
                                                 std::uint32_t flags) {
    (void)flags;
    return mSim.CreateProjectile(projectileIndex, start, velocity, owner, range, LocalSystem());
}

bool SimForceCreation::CreateExplosive(std::uint16_t itemIndex, const KQVector3& location, const KQQuat& rotation,
                                       std::uint32_t owner) {
    // The manager answers with an object ID; callers here only need to know whether it is a valid
    // one.
    return mSim.CreateExplosive(itemIndex, location, rotation, owner, LocalSystem()) != kInvalidGameObjectID;
}

bool SimForceCreation::CreateInventoryForHuman(std::uint32_t soldier, const KQString& kit, std::int32_t setting) {
    // Any setting other than 0 counts as true, so 1 and -1 do the same.
    mSim.CreateInventoryForHuman(soldier, kit, setting != 0);
    return true;
}

bool SimForceCreation::IsKnownKit(const KQString& kit) const {
    IVokDataMgr* data = IVokDataMgr::Get();
    // An empty kit name is refused before the lookup, since the lookup may load a file.
    return data && !kit.IsEmpty() && data->GetWeaponSetIndex(kit) != kNullDataIndex;
}

bool SimForceCreation::CreateCompany(const SetupFileCompanyEntry& entry, const SetupFileData& setup, std::int32_t index) {
    (void)index;
    return mSim.CreateCompany(entry, setup, entry.mAllegiance);
}

bool SimForceCreation::CreatePlatoon(const SetupFilePlatoonEntry& entry, const SetupFileData& setup,
                                     std::int32_t company) {
    // The side is fixed to allied, whatever the setup data says. The company must be an index of 0
    // or more, because the cast would turn -1 into a very large number.
    return mSim.CreatePlatoon(entry, &setup, static_cast<std::uint32_t>(company), kAllegiance_Allied);
}

bool SimForceCreation::CreateStationaryGun(const SetupFileObjectEntry& entry) {
    return mSim.CreateStationaryGun(entry.mName, entry.mFile, entry.mPosition, entry.mFacing, LocalSystem());
}

bool SimForceCreation::CreateSupplyPoint(const SetupFileSupplyPointEntry& entry) { return mSim.CreateSupplyPoint(entry); }

bool SimForceCreation::CreateTrainCar(const SetupFileTrainCarEntry& entry, const KQString& model) {
    ISimTrainCars* cars = ISimTrainCars::Get();
    // A car without an associated point stops where it stands.
    const KQVector3 stop = entry.mPoint.mVeskId != 0 ? entry.mPoint.mPosition : entry.mPosition;
    // With no train-car maker in the slot the answer is false, and the caller logs the car as not
    // created.
    return cars && cars->CreateTrainCar(entry.mPosition, model, entry.mName, entry.mSpeed, entry.mEngine, stop);
}

void SimForceCreation::RemoveDepartedSystems() { mSim.RemoveDepartedSystems(); }

void SimForceCreation::CreateShellCasings() { mSim.InitShellCasings(); }

std::uint16_t SimForceCreation::GetAwareControllerCount() const { return mSim.GetAwareControllerCount(); }

std::int32_t SimForceCreation::FindFriendlyCompany() const {
    const VokRulesMgr* rules = VokRulesMgr::Get();
    // A missing rules manager gives a count of 0, so the loop never touches the null pointer.
    const std::uint32_t count = rules ? rules->GetNumberOfCompanies() : 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const Company* company = rules->GetCompany(i);
        if (company && company->IsFriendly()) return static_cast<std::int32_t>(i);
    }
    return -1;
}

ISimObjectCreation* VokSimulationMgr::Creation() {
    // The slot is asked on each call, so a creation object installed later takes over from the
    // fallback.
    if (ISimObjectCreation* installed = ISimObjectCreation::Get()) return installed;
    // The fallback is made on first need and kept for later calls.
    if (!mForceCreation) mForceCreation = new SimForceCreation(*this);
    return mForceCreation;
}
