// OnlineTeams: the Live teams of the signed-in users as the service keeps them: enumerations of
// teams and members, their records, creation, properties, recruitment, answers, removal and
// ranks. Tasks of the Live service (OnlineService.h), polled until they end; results are read
// into the caller's fixed records, never past them.
#pragma once

#include <cstdint>

#include "platform/online/OnlineMessages.h"
#include "platform/online/OnlineService.h"

inline constexpr std::uint32_t XONLINE_MAX_TEAM_NAME_SIZE = 16;
inline constexpr std::uint32_t XONLINE_MAX_TEAM_DESCRIPTION_SIZE = 256;
inline constexpr std::uint32_t XONLINE_MAX_TEAM_MOTTO_SIZE = 256;
inline constexpr std::uint32_t XONLINE_MAX_TEAM_URL_SIZE = 256;
inline constexpr std::uint32_t XONLINE_MAX_TEAM_DATA_SIZE = 100;
inline constexpr std::uint32_t XONLINE_MAX_TEAM_MEMBER_DATA_SIZE = 100;

#pragma pack(push, 1)
struct XOnlineTeamProperties {
    char16_t wszTeamName[XONLINE_MAX_TEAM_NAME_SIZE];
    char16_t wszDescription[XONLINE_MAX_TEAM_DESCRIPTION_SIZE];
    char16_t wszMotto[XONLINE_MAX_TEAM_MOTTO_SIZE];
    char16_t wszURL[XONLINE_MAX_TEAM_URL_SIZE];
    std::uint16_t TeamDataSize;
    std::uint8_t TeamData[XONLINE_MAX_TEAM_DATA_SIZE];
};
struct XOnlineTeam {
    plat::XUID xuidTeam;
    XOnlineTeamProperties properties;
    std::uint8_t reserved[4];
    plat::FileTime ftCreated;
    std::uint32_t dwMemberCount;
};
struct XOnlineTeamMember {
    plat::XUID xuidTeamMember;
    char szGamertag[16];
    std::uint32_t dwPrivileges;
    std::uint16_t TeamMemberDataSize;
    std::uint8_t TeamMemberData[XONLINE_MAX_TEAM_MEMBER_DATA_SIZE];
    std::uint32_t dwFlags;
    plat::FileTime ftJoined;
};
struct XOnlineTeamMemberProperties {
    std::uint32_t dwPrivileges;
    std::uint16_t TeamMemberDataSize;
    std::uint8_t TeamMemberData[XONLINE_MAX_TEAM_MEMBER_DATA_SIZE];
};
#pragma pack(pop)
static_assert(sizeof(XOnlineTeamProperties) == 1670);
static_assert(sizeof(XOnlineTeam) == 1698);
static_assert(sizeof(XOnlineTeamMember) == 146);
static_assert(sizeof(XOnlineTeamMemberProperties) == 106);

namespace plat {

// A recruit's answer.
inline constexpr std::uint32_t XONLINE_PEER_ANSWER_NO = 0;
inline constexpr std::uint32_t XONLINE_PEER_ANSWER_YES = 1;
inline constexpr std::uint32_t XONLINE_PEER_ANSWER_NEVER = 2;
// A member enumeration's flag: recruits who have not answered are included.
inline constexpr std::uint32_t XONLINE_TEAM_MEMBERS_RECRUITS = 1;

// The team of the port's user (at most one), or the teams of the ids (1-8).
std::int32_t OnlineTeamEnumerateByUserXUID(std::uint32_t port, const XUID& user, OnlineTaskHandle* task);
std::int32_t OnlineTeamEnumerate(std::uint32_t port, std::uint32_t numTeams, const XUID* teams, OnlineTaskHandle* task);
// The ids of an enumeration that succeeded, at most `max`; a reply of more is refused.
std::int32_t OnlineTeamEnumerateGetResults(OnlineTaskHandle task, std::uint32_t max, XUID* teams, std::uint32_t* count);
// The record of one team the enumeration answered.
std::int32_t OnlineTeamGetDetails(OnlineTaskHandle task, const XUID& team, XOnlineTeam* record);
// The members of a team (flags: XONLINE_TEAM_MEMBERS_RECRUITS); their ids, at most `max`, and
// the record of one of them.
std::int32_t OnlineTeamMembersEnumerate(std::uint32_t port, const XUID& team, std::uint32_t flags,
                                        OnlineTaskHandle* task);
std::int32_t OnlineTeamMembersEnumerateGetResults(OnlineTaskHandle task, std::uint32_t max, XUID* members,
                                                  std::uint32_t* count);
std::int32_t OnlineTeamMemberGetDetails(OnlineTaskHandle task, const XUID& member, XOnlineTeamMember* record);
// A new team of the port's user, who becomes its General; the made team's record.
std::int32_t OnlineTeamCreate(std::uint32_t port, std::uint32_t maxMembers, const XOnlineTeamProperties& properties,
                              const XOnlineTeamMemberProperties& creator, OnlineTaskHandle* task);
std::int32_t OnlineTeamCreateGetResults(OnlineTaskHandle task, XOnlineTeam* record);
std::int32_t OnlineTeamDelete(std::uint32_t port, const XUID& team, OnlineTaskHandle* task);
std::int32_t OnlineTeamSetProperties(std::uint32_t port, const XUID& team, const XOnlineTeamProperties& properties,
                                     OnlineTaskHandle* task);
// Recruits a user with an optional message (taken, whatever the call answers), or by gamertag.
std::int32_t OnlineTeamMemberRecruit(std::uint32_t port, const XUID& team, const XUID& member,
                                     const XOnlineTeamMemberProperties& properties, OnlineMessageHandle message,
                                     OnlineTaskHandle* task);
std::int32_t OnlineTeamMemberRecruitByName(std::uint32_t port, const XUID& team, const char* gamertag,
                                           const XOnlineTeamMemberProperties& properties, OnlineTaskHandle* task);
std::int32_t OnlineTeamMemberAnswerRecruit(std::uint32_t port, const XUID& team, std::uint32_t answer,
                                           OnlineTaskHandle* task);
std::int32_t OnlineTeamMemberRemove(std::uint32_t port, const XUID& team, const XUID& member, OnlineTaskHandle* task);
std::int32_t OnlineTeamMemberSetProperties(std::uint32_t port, const XUID& team, const XUID& member,
                                           const XOnlineTeamMemberProperties& properties, OnlineTaskHandle* task);

}  // namespace plat
