// IKQXboxOnlineTeams: the Live teams of the local players as the screens, the mailbox and the
// console reach them through the Live manager: membership, creation, recruitment, ranks.
#pragma once

#include <cstdint>

#include "core/text/KQString.h"
#include "platform/online/OnlineService.h"

class KQXboxMessage;
class KQXboxTeam;
class KQXboxTeamMember;
template <typename T>
class KQArray;

class IKQXboxOnlineTeams {
public:
    virtual ~IKQXboxOnlineTeams() = default;
    // Fetches the teams of the ports' users; kMsgID_QueryTeamMembershipStatusComplete after the
    // last. False for no port.
    virtual bool QueryTeamMembershipStatus(const KQArray<std::uint8_t>& ports) = 0;
    virtual bool CreateTeam(std::uint8_t port, const KQUnicodeString& name, const KQUnicodeString& tag,
                            const KQUnicodeString& motto) = 0;
    virtual bool DeleteTeam(std::uint8_t port) = 0;
    // Recruits the user into the port's team with the message, which it takes (or null).
    virtual bool RecruitMember(std::uint8_t port, const plat::XUID& user, const KQUnicodeString& name,
                               KQXboxMessage* message) = 0;
    virtual bool RecruitMemberByName(std::uint8_t port, const KQUnicodeString& gamertag) = 0;
    // The answer: XONLINE_PEER_ANSWER_YES, _NO or _NEVER.
    virtual bool AnswerRecruit(std::uint8_t port, const plat::XUID& team, std::uint32_t answer) = 0;
    virtual bool RemoveMember(std::uint8_t port, const plat::XUID& member) = 0;
    // Keeps the port's team members current (kMsgID_GetTeamMembersComplete every 60 s).
    virtual bool StartContinuousUpdate(std::uint8_t port) = 0;
    virtual bool IsContinuousUpdateOn() const = 0;
    virtual void StopContinuousUpdate() = 0;
    virtual bool UpdateMotto(std::uint8_t port, const KQUnicodeString& motto) = 0;
    virtual bool PromoteToCaptain(std::uint8_t port, const plat::XUID& member) = 0;
    virtual bool DemoteCaptain(std::uint8_t port, const plat::XUID& member) = 0;
    virtual bool PromoteToGeneral(std::uint8_t port, const plat::XUID& member) = 0;
    // The port's team members who are not on the friends list (nor the local member); their count.
    virtual std::uint32_t GetPotentialFriends(std::uint8_t port, KQArray<KQXboxTeamMember>& out) = 0;
    // Looks a team up by its id (kMsgID_GetArbitraryTeamComplete).
    virtual bool RequestArbitraryTeam(std::uint8_t port, const plat::XUID& team) = 0;
    virtual const KQXboxTeam& GetArbitraryTeam() const = 0;
    // The port's player belongs to a team.
    virtual bool IsATeamMember(std::uint8_t port) const = 0;
    virtual bool LocalPlayerIsGeneral(std::uint8_t port) const = 0;
    virtual bool LocalPlayerIsCaptain(std::uint8_t port) const = 0;
    virtual bool LocalPlayerIsOfficer(std::uint8_t port) const = 0;
    virtual bool LocalPlayerIsNotOfficer(std::uint8_t port) const = 0;
    // The cached team of a port 0-3 or of the looked-up slot 4.
    virtual const KQXboxTeam& GetTeam(std::uint8_t index) const = 0;
    virtual KQXboxTeam& GetTeam(std::uint8_t index) = 0;
    // The team of the lowest signed-in port that has one; null when none has.
    virtual const KQXboxTeam* FindLocalTeam() const = 0;

    // The user is a member of the port's team (a valid team that finds the member).
    virtual bool IsTeamMember(std::uint32_t port, const plat::XUID& user) const = 0;
    // The id of the port's team; false without a valid one.
    virtual bool GetTeamXUID(std::uint8_t port, plat::XUID& out) const = 0;
};
