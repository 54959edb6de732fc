// KQXboxOnlineTeams: the Live teams of the local users: membership, creation, recruitment.
// Until its requests land it holds its five cached teams (one a port, one looked up), all
// invalid, and initialises, registers and updates without effect.
#pragma once

#include <cstdint>

#include "online/components/IKQXboxOnlineTeams.h"
#include "online/teams/KQXboxTeam.h"

class KQXboxOnlineTeams : public IKQXboxOnlineTeams {
public:
    std::int32_t Initialize() { return 0; }
    std::int32_t RegisterMessageHandlers() { return 0; }
    void Update() {}

    static constexpr std::uint32_t kNumCachedTeams = 5;
    // The port's team (an invalid one for a port past 3).
    const KQXboxTeam& GetTeam(std::uint32_t port) const { return mTeams[port < 4 ? port : 4]; }
    bool IsATeamMember(std::uint32_t port) const override { return GetTeam(port).IsValid() && port < 4; }
    bool IsTeamMember(std::uint32_t port, const plat::XUID& user) const override {
        const KQXboxTeam& team = GetTeam(port);
        return port < 4 && team.IsValid() && team.Members().Size() > 0 && team.FindMember(user) != nullptr;
    }

private:
    KQXboxTeam mTeams[kNumCachedTeams];
};
