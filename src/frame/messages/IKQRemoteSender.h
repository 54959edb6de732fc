// IKQRemoteSender: what the message bus asks of the network: carry a game message to the
// other systems of its destination. The network manager implements it; Get answers null without one.
#pragma once

#include "frame/manager/KQServiceSlot.h"

class KQGameMessage;

class IKQRemoteSender : public KQServiceSlot<IKQRemoteSender> {
public:
    virtual ~IKQRemoteSender() = default;

    // Sends the message to every system of its destination other than this one, when
    // a network is active; with immediate set the output goes out at once. The caller
    // keeps its reference: nothing is taken over.
    virtual void SendRemote(KQGameMessage* msg, bool immediate) = 0;
};
