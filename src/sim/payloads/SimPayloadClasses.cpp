/*
 * Gives the class registry an id and a creation function for each of four payload records, so that
 * a record can be made from its id alone. The functions do nothing until they are called.
 */
#include "sim/payloads/SimPayloadClasses.h"

#include "frame/classes/IKQClassUtils.h"
#include "sim/payloads/AssignControlAvatarData.h"
#include "sim/payloads/HumanChangedMagazineData.h"
#include "sim/payloads/SimHumanInitData.h"
#include "sim/payloads/TeamMemberInfo.h"

void RegisterSimPayloadClasses(IKQClassUtils& classes) {
    // The stated return type converts the derived pointer to KQStreamable*, so all four lambdas
    // share one signature.
    classes.RegisterWireClass(kClassID_SimHumanInitData, []() -> KQStreamable* { return SimHumanInitData::Create(); });
    classes.RegisterWireClass(kClassID_AssignControlAvatarData,
                              []() -> KQStreamable* { return AssignControlAvatarData::Create(); });
    classes.RegisterWireClass(kClassID_HumanChangedMagazineData,
                              []() -> KQStreamable* { return HumanChangedMagazineData::Create(); });
    classes.RegisterWireClass(kClassID_TeamMemberInfo, []() -> KQStreamable* { return TeamMemberInfo::Create(); });
}
