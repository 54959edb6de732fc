// VokScriptSend: how the script responses send their messages: from the host to all systems of the
// simulation channel, or to a set of systems (a company's: ScriptCompanySystems).
#pragma once

#include <cstdint>

#include "frame/messages/KQMessageSend.h"
#include "frame/system/IKQSystemDirectory.h"  // kSystemChannel_Sim
#include "frame/system/KQSystemID.h"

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

}  // namespace vok_script
