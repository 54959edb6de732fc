// KQXbOnlineTaskIDs: the one id space of the Live tasks, shared by every Live component and the
// online session search; each component handles the status messages of the ids it owns.
#pragma once

#include <cstdint>

inline constexpr std::uint16_t kTaskID_PlayerFeedback = 2;
inline constexpr std::uint16_t kTaskID_StatFriendsEnumerate = 3;
inline constexpr std::uint16_t kTaskID_OnlineSessionSearch = 6;
inline constexpr std::uint16_t kTaskID_MatchSessionCreate = 7;
// The mute-list downloads of controller ports 0 to 3, then the mute-list service's start-up.
inline constexpr std::uint16_t kTaskID_MuteListDownloadPort0 = 8;
inline constexpr std::uint16_t kTaskID_MuteListDownloadPort3 = 11;
inline constexpr std::uint16_t kTaskID_MuteListStartup = 12;
inline constexpr std::uint16_t kTaskID_OfferingEnumerate = 15;
inline constexpr std::uint16_t kTaskID_StatRead = 17;
inline constexpr std::uint16_t kTaskID_StatLeaderEnumerate = 18;
inline constexpr std::uint16_t kTaskID_StatWrite = 19;
inline constexpr std::uint16_t kTaskID_MatchSessionDelete = 20;
inline constexpr std::uint16_t kTaskID_MatchSessionUpdate = 21;
inline constexpr std::uint16_t kTaskID_NewContentCheck = 22;
// The Live teams' requests.
inline constexpr std::uint16_t kTaskID_TeamInfo = 23;
inline constexpr std::uint16_t kTaskID_TeamTagCheck = 24;
inline constexpr std::uint16_t kTaskID_TeamCreate = 25;
inline constexpr std::uint16_t kTaskID_TeamDelete = 26;
inline constexpr std::uint16_t kTaskID_TeamRecruit = 27;
inline constexpr std::uint16_t kTaskID_TeamRecruitAnswer = 28;
inline constexpr std::uint16_t kTaskID_TeamMembers = 29;
inline constexpr std::uint16_t kTaskID_TeamMotto = 30;
inline constexpr std::uint16_t kTaskID_TeamPrivileges = 31;
inline constexpr std::uint16_t kTaskID_TeamMemberRemove = 32;
inline constexpr std::uint16_t kTaskID_FriendRequest = 33;
inline constexpr std::uint16_t kTaskID_MessageDetails = 34;
inline constexpr std::uint16_t kTaskID_MessageAttachment = 35;
inline constexpr std::uint16_t kTaskID_MessageSend = 36;
inline constexpr std::uint16_t kTaskID_MessageSetRead = 37;
inline constexpr std::uint16_t kTaskID_StringVerify = 38;
inline constexpr std::uint16_t kTaskID_GameInviteAnswer = 39;
