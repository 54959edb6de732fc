#include "human/soldier/HumanClasses.h"

#include "frame/classes/IKQClassUtils.h"
#include "human/soldier/SimHuman.h"
#include "human/state/SimHumanState.h"

void RegisterHumanClasses(IKQClassUtils& classes) {
    classes.RegisterClass(kClassID_SimHuman, []() -> KQStreamable* { return new SimHuman(); });
    classes.RegisterClass(kClassID_SimHumanState, []() -> KQStreamable* { return SimHumanState::Create(); });
}
