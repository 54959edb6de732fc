// IKQXboxOnlineTeams: the Live teams as the screens reach them, through the Live manager.
// Its operations come with their requests.
#pragma once

class IKQXboxOnlineTeams {
public:
    virtual ~IKQXboxOnlineTeams() = default;
};
