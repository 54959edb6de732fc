// IKQLanGameInfoMgr: the system-link session manager as the front end reaches it: the list
// of games found on the local network, a new search, and whether searching is on.
#pragma once

#include "frame/manager/KQServiceSlot.h"
#include "netgame/info/IKQGameInfoMgr.h"

class IKQLanGameInfoMgr : public virtual IKQGameInfoMgr, public KQServiceSlot<IKQLanGameInfoMgr> {
public:
    ~IKQLanGameInfoMgr() override = default;

    // A new search (RequestGameInfo).
    virtual void RefreshGameList() = 0;
    // Marks every described record stale and broadcasts a new request.
    virtual void RequestGameInfo() = 0;
    virtual bool IsClientActive() const = 0;
};
