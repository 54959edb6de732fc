// Hands a fuzzed message to this console's message bus as a peer's or as this console's own,
// the way every message target delivers what it decoded.
#pragma once

#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/system/KQSystemID.h"

namespace tavrin::fuzz {

// Delivers `msg` to `destination` at once and drops the caller's reference. A `sender` of 0 or
// more makes it an incoming message of that system; a negative one leaves it this console's own.
inline void DeliverNow(KQGameMessage* msg, KQSystemIDValue destination, int sender) {
    if (sender >= 0) {
        msg->SetSender(static_cast<KQSystemIDValue>(sender));
        msg->SetIncoming();
    }
    msg->SetDestinationSystem(destination);
    IKQGameMessageMgr::Get()->SendNow(msg, false);
    msg->Release();
}

}  // namespace tavrin::fuzz
