// IKQXboxOnlineTeams: the Live teams as the screens and the mailbox reach them, through the
// Live manager. Until the teams' requests land every cached team is invalid: nobody is a
// member, no update runs and a recruit is refused (its message freed).
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/text/KQString.h"
#include "platform/online/OnlineService.h"

class KQXboxMessage;

class IKQXboxOnlineTeams {
public:
    virtual ~IKQXboxOnlineTeams() = default;
    // The port's player belongs to a team.
    virtual bool IsATeamMember(std::uint32_t port) const {
        (void)port;
        return false;
    }
    // The user is a member of the port's team (a valid team that finds the member).
    virtual bool IsTeamMember(std::uint32_t port, const plat::XUID& user) const {
        (void)port, (void)user;
        return false;
    }
    // Asks for the teams of the signed-in ports; kMsgID_QueryTeamMembershipStatusComplete once
    // the last has arrived. False when nothing was asked (an empty list, or no teams).
    virtual bool QueryTeamMembershipStatus(const KQArray<std::uint32_t>& ports) {
        (void)ports;
        return false;
    }
    // Keeps the port's team members current; kMsgID_GetTeamMembersComplete when they arrive.
    virtual bool StartContinuousUpdate(std::uint32_t port) {
        (void)port;
        return false;
    }
    virtual void StopContinuousUpdate() {}
    // Recruits the user into the port's team with the message, which it takes.
    virtual bool RecruitMember(std::uint32_t port, const plat::XUID& user, const KQUnicodeString& name,
                               KQXboxMessage* message);
    // Looks a team up by its id (kMsgID_GetArbitraryTeamComplete).
    virtual bool RequestArbitraryTeam(std::uint32_t port, const plat::XUID& team) {
        (void)port, (void)team;
        return false;
    }
};
