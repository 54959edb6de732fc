// IVokNetworkMgr: what the message bus asks of the network manager: carry a game message to
// the other systems of its destination. Get answers null while no network manager exists.
#pragma once

#include "frame/manager/KQServiceSlot.h"

class KQGameMessage;

class IVokNetworkMgr : public KQServiceSlot<IVokNetworkMgr> {
public:
    virtual ~IVokNetworkMgr() = default;

    // Sends the message to every system of its destination other than this one, when
    // a network is active; with immediate set the output goes out at once. The caller
    // keeps its reference: nothing is taken over.
    virtual void SendRemote(KQGameMessage* msg, bool immediate) = 0;
};
