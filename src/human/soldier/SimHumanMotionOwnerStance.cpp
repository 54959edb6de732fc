// The soldier's side of the stance change state: the stance it gives him.
#include "human/soldier/SimHuman.h"
#include "human/soldier/SimHumanMotionOwner.h"

void SimHumanMotionOwner::SetMotionStance(std::int32_t stance) {
    mSoldier.SetStance(static_cast<std::uint32_t>(stance));
}
