// The soldier's side of his ragdoll: the simulation's activate-physics message hands his
// body to the ragdoll's physics.
#include "human/motion/HumanMotion.h"
#include "human/soldier/SimHuman.h"

void SimHuman::ActivateRagdoll() {
    if (!mHumanMotion) return;
    mHumanMotion->EnterPhantomMode();
    mHumanMotion->ActivateRagdoll(true);
}
