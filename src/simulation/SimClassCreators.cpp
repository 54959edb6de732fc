/*
 * Pairs class ids with creator functions in a constant table and hands those creators to the class
 * registry. RegisterSimClassCreators walks the rows from top to bottom, passes over a row whose
 * creator is null, and lets the row's wire flag choose between the registry's two registration
 * calls. GetSimClassCreatorRows gives out the same table, so its caller sees the rows without a
 * creator as well.
 */
#include "simulation/SimClassCreators.h"

#include <new>

#include "data/character/ActorData.h"
#include "sim/effects/DisplaySceneExplosionEffectData.h"
#include "sim/payloads/AssignControlAvatarData.h"
#include "sim/payloads/HumanChangedMagazineData.h"
#include "sim/payloads/SimHumanInitData.h"
#include "sim/payloads/TeamMemberInfo.h"
#include "simulation/controller/VokSimController.h"

namespace {

// Each creator allocates without throwing: a failed allocation makes no object.
template <typename T>
KQStreamable* Make() {
    // T needs a default constructor and a base of KQStreamable, or the row that names Make<T> does
    // not compile.
    return new (std::nothrow) T();
}

// Simulated objects are made with an empty name.
KQStreamable* MakeController() { return new (std::nothrow) VokSimController(KQString()); }

// Registration passes on only the id and the creator, so the class name has no effect there. Two
// ids share MakeController, and an object made under either is a VokSimController. On a row
// without a creator the wire flag is not read.
const SimClassCreatorRow kRows[] = {
    // The soldier and its state live in the subsystem above this one, which registers
    // them itself once the simulation manager is up (RegisterHumanClasses).
    {26, "SimHuman", nullptr, false},
    {27, "SimHumanState", nullptr, false},
    {kClassID_VokSimController, "VokSimController", &MakeController, false},
    {30, "SimProjectile", nullptr, false},
    {31, "SimProjectileState", nullptr, false},
    {34, "Firearm", nullptr, false},
    {35, "ThrownItem", nullptr, false},
    {kClassID_VokSimControllerAlias, "VokSimController", &MakeController, false},
    {37, "SimVehicleState", nullptr, false},
    {39, "SimHelicopter", nullptr, false},
    {40, "SimGroundVehicle", nullptr, false},
    {41, "SimDynamic", nullptr, false},
    {42, "SimDynamicState", nullptr, false},
    {kClassID_ActorData, "ActorData", &Make<ActorData>, false},
    {kClassID_SimHumanInitData, "SimHumanInitData", &Make<SimHumanInitData>, true},
    {kClassID_TeamMemberInfo, "TeamMemberInfo", &Make<TeamMemberInfo>, true},
    {46, "SimJet", nullptr, false},
    {47, "SimGlass", nullptr, false},
    {48, "SimGlassState", nullptr, false},
    {49, "HandHeldItem", nullptr, false},
    {50, "SimTarget", nullptr, false},
    {51, "SimTargetState", nullptr, false},
    {52, "SimGun", nullptr, false},
    {53, "SimGunState", nullptr, false},
    {54, "SimExplosive", nullptr, false},
    {55, "SimSpotlight", nullptr, false},
    {56, "SimSpotlightState", nullptr, false},
    {182, "SimRigidBody", nullptr, false},
    {195, "SimDestructible", nullptr, false},
    {196, "SimDestructibleState", nullptr, false},
    {kClassID_AssignControlAvatarData, "AssignControlAvatarData", &Make<AssignControlAvatarData>, true},
    {kClassID_HumanChangedMagazineData, "HumanChangedMagazineData", &Make<HumanChangedMagazineData>, true},
    {kClassID_DisplaySceneExplosionEffectData, "DisplaySceneExplosionEffectData",
     &Make<DisplaySceneExplosionEffectData>, true},
};

}  // namespace

const SimClassCreatorRow* GetSimClassCreatorRows(std::size_t& count) {
    // The count is worked out from the array itself, so adding a row needs no second edit.
    count = sizeof kRows / sizeof kRows[0];
    return kRows;
}

void RegisterSimClassCreators(IKQClassUtils& classes) {
    for (const SimClassCreatorRow& row : kRows) {
        if (!row.mCreator) continue;
        // ActorData, with the flag false, goes to RegisterClass, while TeamMemberInfo, with it
        // true, goes to RegisterWireClass.
        if (row.mWire) {
            classes.RegisterWireClass(row.mClassID, row.mCreator);
        } else {
            classes.RegisterClass(row.mClassID, row.mCreator);
        }
    }
}
