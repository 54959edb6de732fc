// ISimObjectCreation: the creation of game objects from the simulation's handlers (the
// projectile a throw or launch makes, a placed explosive, a soldier's inventory from a kit)
// and from a mission's setup data as it loads (companies, platoons, stationary guns, supply
// points, train cars, shell casings), as the force creation serves it. Empty, nothing is
// created and the handlers say so; the mission steps answer failure by default.
#pragma once

#include <cstdint>

#include "core/math/KQQuat.h"
#include "core/math/KQVector.h"
#include "core/text/KQString.h"
#include "frame/manager/KQServiceSlot.h"

class SetupFileCompanyEntry;
class SetupFileData;
class SetupFileObjectEntry;
class SetupFilePlatoonEntry;
class SetupFileSupplyPointEntry;
class SetupFileTrainCarEntry;

class ISimObjectCreation : public KQServiceSlot<ISimObjectCreation> {
public:
    virtual ~ISimObjectCreation() = default;
    // The new projectile's game-object id (0xFFFF when none was made).
    virtual std::uint32_t CreateProjectile(std::uint16_t projectileIndex, const KQVector3& start,
                                           const KQVector3& velocity, std::uint32_t owner, float range,
                                           std::uint32_t flags) = 0;
    virtual bool CreateExplosive(std::uint16_t itemIndex, const KQVector3& location, const KQQuat& rotation,
                                 std::uint32_t owner) = 0;
    virtual bool CreateInventoryForHuman(std::uint32_t soldier, const KQString& kit, std::int32_t setting) = 0;
    // The data manager knows a kit of that name.
    virtual bool IsKnownKit(const KQString& kit) const = 0;

    // --- A mission's forces and objects
    virtual bool CreateCompany(const SetupFileCompanyEntry& entry, const SetupFileData& setup, std::int32_t index) {
        (void)entry, (void)setup, (void)index;
        return false;
    }
    virtual bool CreatePlatoon(const SetupFilePlatoonEntry& entry, const SetupFileData& setup, std::int32_t company) {
        (void)entry, (void)setup, (void)company;
        return false;
    }
    // The index of the first friendly company of the rules manager; -1 when none.
    virtual std::int32_t FindFriendlyCompany() const { return -1; }
    virtual bool CreateStationaryGun(const SetupFileObjectEntry& entry) {
        (void)entry;
        return false;
    }
    virtual bool CreateSupplyPoint(const SetupFileSupplyPointEntry& entry) {
        (void)entry;
        return false;
    }
    // A local object, not a game object; refused here (the mission loads without it).
    virtual bool CreateTrainCar(const SetupFileTrainCarEntry& entry, const KQString& model) {
        (void)entry, (void)model;
        return false;
    }
    // Removes the objects of systems that left the simulation channel.
    virtual void RemoveDepartedSystems() {}
    virtual void CreateShellCasings() {}
    // Soldiers and vehicles created so far this mission.
    virtual std::uint16_t GetAwareControllerCount() const { return 0; }
};
