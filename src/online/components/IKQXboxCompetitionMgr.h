// IKQXboxCompetitionMgr: the Live competitions as the console commands reach them, through the Live manager.
// Its operations come with their requests.
#pragma once

class IKQXboxCompetitionMgr {
public:
    virtual ~IKQXboxCompetitionMgr() = default;
};
