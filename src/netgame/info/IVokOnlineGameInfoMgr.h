// IVokOnlineGameInfoMgr: the online session manager as the front end reaches it: the list of
// games the online searches found, whether a search runs, and the player limits the host's
// own connection allows.
#pragma once

#include <cstdint>

#include "frame/manager/KQServiceSlot.h"
#include "netgame/info/IKQGameInfoMgr.h"

class IVokOnlineGameInfoMgr : public virtual IKQGameInfoMgr, public KQServiceSlot<IVokOnlineGameInfoMgr> {
public:
    ~IVokOnlineGameInfoMgr() override = default;

    // A friend's game found answered the probe well enough (for the record index).
    virtual bool IsHostJoinable(std::int32_t index) const = 0;
    virtual bool IsSearching() const = 0;
    // The probe of this console's own upstream, and its end without a recommendation.
    virtual void StartBandwidthProbe() = 0;
    virtual void CancelBandwidthProbe() = 0;
    // By lobby configuration: 2 co-operative, 4 team, others solo.
    virtual std::int32_t GetRecommendedMaxPlayers(std::int32_t lobbyConfig) const = 0;
    virtual std::int32_t GetDefaultRecommendedPlayers() const = 0;
    virtual std::int32_t GetMaxPlayers(std::int32_t lobbyConfig) const = 0;
};
