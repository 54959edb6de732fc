#include "effects/VokEffectsMgr.h"

#include "simulation/SimParticleCollision.h"

VokEffectsMgr::VokEffectsMgr() {
    // The manager's own forces carry its marks: flag A set, flag B clear.
    for (KQForce* force : {static_cast<KQForce*>(&mWind), static_cast<KQForce*>(&mGravity),
                           static_cast<KQForce*>(&mAntiGravity)}) {
        force->SetOwnerFlagA(1);
        force->SetOwnerFlagB(0);
    }
    // The game manager makes this manager but never initialises it: the particles' collision
    // with the simulation's world is installed as it is made.
    SimParticleCollision::Install();
}

VokEffectsMgr* VokEffectsMgr::Create() {
    VokEffectsMgr* manager = IVokEffectsMgr::Fill<VokEffectsMgr>([] { return new VokEffectsMgr(); });
    if (!ISimMapEffects::Get()) ISimMapEffects::Set(manager);
    if (!ISimMuzzleFlashes::Get()) ISimMuzzleFlashes::Set(manager);
    return manager;
}

VokEffectsMgr::~VokEffectsMgr() {
    ISimMapEffects::Vacate(this);
    ISimMuzzleFlashes::Vacate(this);
    IVokEffectsMgr::Vacate(this);
}
