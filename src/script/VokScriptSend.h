// VokScriptSend: how the script responses send their messages: from the host to all systems of the
// simulation channel, to a company's systems, or to a set of systems.
#pragma once

#include <cstdint>

#include "frame/messages/KQMessageSend.h"
#include "frame/system/KQSystemID.h"
#include "state/rules/VokRulesMgr.h"

namespace vok_script {

// A message to all systems of the simulation channel, from the host.
template <typename Fill>
void SendToAll(std::uint16_t id, Fill&& fill) {
    KQSendMessage(id, KQMessageRoute::MasterSendAll(kSystemChannel_Sim), fill);
}

// A message to the systems of the mask.
template <typename Fill>
void SendToSystems(std::uint16_t id, KQSystemIDSet systems, Fill&& fill) {
    KQSendMessage(id, KQMessageRoute::MasterSend(kSystemChannel_Sim), [&](KQGameMessage* msg) {
        fill(msg);
        msg->SetDestinationByMask(systems);
    });
}

// The company's system mask: the systems of player set 1 of its platoons.
inline KQSystemIDSet CompanySystems(std::uint32_t company) {
    const VokRulesMgr* rules = VokRulesMgr::Get();
    return rules ? rules->GetCompanyPlayerSystems(company, kSystemChannel_Sim) : kSystemIDSet_Empty;
}

}  // namespace vok_script
