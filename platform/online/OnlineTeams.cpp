/*
 * Turns team operations into service requests and copies the replies into caller records. A
 * request function checks its arguments, writes the fields in a fixed order that depends on the
 * request kind, and hands the frame to Start, which needs a signed-in user on the port. The caller
 * then polls the returned task; the result readers accept it only after a successful reply of the
 * matching kind. List replies hold a count followed by equal-sized entries, and the readers check
 * that shape before they index any value.
 */
#include "platform/online/OnlineTeams.h"

#include <cstring>

#include "platform/online/LiveWire.h"
#include "platform/online/OnlineLogon.h"
#include "platform/online/OnlineMatch.h"
#include "platform/online/OnlineTask.h"

namespace plat {

namespace {

// The fields of a team and of a member as the replies carry them.
constexpr std::size_t kTeamFields = 6;
// Entries are read by position. A team is id, name, motto, data, creation time, member count; a
// member is id, the second XUID word, gamertag, privileges, flags, join time. These counts and the
// indexes used below must change together, because the size checks only guarantee this many values
// per entry.
constexpr std::size_t kMemberFields = 6;

// Clears the handle before it looks at the port, so a caller that ignores the error holds null and
// not an old task. Callers put this test first in their conditions for the same reason. A null
// `task` is refused, so team requests never become detached tasks.
bool PortTask(std::uint32_t port, OnlineTaskHandle* task) {
    if (!task) return false;
    *task = nullptr;
    return port < kOnlineMaxLogonUsers;
}

// The last step of each request. The 0 is StartTask's maxResults: team replies are read from the
// task's values, not from its search results.
std::int32_t Start(LiveFrame& request, std::uint32_t port, OnlineTaskHandle* task) {
    if (!OnlineIsSignedIn(port)) return XONLINE_E_LOGON_INVALID_USER;
    return online_detail::StartTask(request, static_cast<int>(port), 0, task);
}

// The kind must match because the same values vector serves different layouts: a member list read
// as teams would put fields in the wrong places. `replied` is tested besides the sign of the
// status, since a task starts with a running status before anything has arrived.
bool Replied(OnlineTaskHandle task, std::uint16_t kind) {
    return task && task->kind == kind && task->replied && task->status >= 0;
}

// A zero-terminated wide text of a fixed array, at most `max` units of it.
std::u16string FixedText(const char16_t* text, std::size_t size, std::size_t max) {
    std::u16string out;
    // The array need not be terminated: the loop ends at the array size, the service's limit or a
    // zero, whichever comes first.
    for (std::size_t i = 0; i < size && i < max && text[i]; ++i) out.push_back(text[i]);
    return out;
}

// Zeroing the whole array first supplies the terminator and leaves no old text behind it. The loop
// stops one unit short, so a 16-unit name takes at most 15 units of text, and a longer one is cut.
void CopyText(char16_t* to, std::size_t size, const std::u16string& text) {
    std::memset(to, 0, size * sizeof(char16_t));
    for (std::size_t i = 0; i + 1 < size && i < text.size(); ++i) to[i] = text[i];
}

// Name, motto, data: the same order in which FillTeam reads them back. The description and URL of
// the record are not sent.
void AddProperties(LiveFrame& request, const XOnlineTeamProperties& properties) {
    request.AddText(FixedText(properties.wszTeamName, XONLINE_MAX_TEAM_NAME_SIZE, kLiveMaxTeamName));
    request.AddText(FixedText(properties.wszMotto, XONLINE_MAX_TEAM_MOTTO_SIZE, kLiveMaxTeamMotto));
    // TeamDataSize comes from the caller and can be as high as 65535, while TeamData holds 100
    // bytes. A size of 300 therefore sends 100 bytes and does not read past the array.
    const std::size_t size =
        properties.TeamDataSize < XONLINE_MAX_TEAM_DATA_SIZE ? properties.TeamDataSize : XONLINE_MAX_TEAM_DATA_SIZE;
    request.AddBytes(properties.TeamData, size);
}

// A team's values (kTeamFields of them) into its record.
void FillTeam(const LiveValue* entry, XOnlineTeam& record) {
    // The reply has no values for the description, the URL and the reserved bytes, so they must be
    // zeroed here.
    std::memset(&record, 0, sizeof record);
    record.xuidTeam = XUID{entry[0].integer, 0};
    CopyText(record.properties.wszTeamName, XONLINE_MAX_TEAM_NAME_SIZE, entry[1].text);
    CopyText(record.properties.wszMotto, XONLINE_MAX_TEAM_MOTTO_SIZE, entry[2].text);
    const std::size_t size = entry[3].bytes.size() < XONLINE_MAX_TEAM_DATA_SIZE ? entry[3].bytes.size()
                                                                                : XONLINE_MAX_TEAM_DATA_SIZE;
    // Skipped for empty data, because an empty vector's data() may be null and memcpy must not be
    // given a null pointer even for zero bytes.
    if (size) std::memcpy(record.properties.TeamData, entry[3].bytes.data(), size);
    record.properties.TeamDataSize = static_cast<std::uint16_t>(size);
    // The 64-bit time is split with its low half first: 0x0000000200000001 becomes {1, 2}.
    record.ftCreated = FileTime{static_cast<std::uint32_t>(entry[4].integer),
                                static_cast<std::uint32_t>(entry[4].integer >> 32)};
    record.dwMemberCount = static_cast<std::uint32_t>(entry[5].integer);
}

// A list reply's count when its values are exactly that many entries of `fields` values, at
// most `max`; false otherwise.
bool ListCount(OnlineTaskHandle task, std::uint16_t kind, std::size_t fields, std::size_t max, std::size_t& count) {
    if (!Replied(task, kind) || task->values.empty()) return false;
    count = task->values[0].integer;
    // The limit is tested before the multiplication, so a huge count in the reply cannot wrap
    // around to a matching size. Two teams need 1 + 6 * 2 = 13 values; an empty list is the count
    // alone and passes. `count` may already be written when this answers false, so callers use it
    // only after true.
    return count <= max && task->values.size() == 1 + fields * count;
}

// For requests whose whole content is the port and a team id.
std::int32_t SendPortTeam(std::uint16_t kind, std::uint32_t port, const XUID& team, OnlineTaskHandle* task) {
    if (!PortTask(port, task)) return kOnline_Error;
    LiveFrame request;
    request.kind = kind;
    request.AddInteger(port);
    request.AddInteger(team.qwUserID);
    return Start(request, port, task);
}

}  // namespace

std::int32_t OnlineTeamEnumerateByUserXUID(std::uint32_t port, const XUID& user, OnlineTaskHandle* task) {
    (void)user;  // the service answers for the port's own user only
    if (!PortTask(port, task)) return kOnline_Error;
    LiveFrame request;
    request.kind = kLiveKind_TeamEnumerate;
    request.AddInteger(port);
    // The 1 asks for the port user's own team, so the id count after it is 0. OnlineTeamEnumerate
    // sends 0 here, then its count and ids; both use the same kind, so the same readers serve both
    // replies.
    request.AddInteger(1);
    request.AddInteger(0);
    return Start(request, port, task);
}

std::int32_t OnlineTeamEnumerate(std::uint32_t port, std::uint32_t numTeams, const XUID* teams, OnlineTaskHandle* task) {
    if (!PortTask(port, task) || numTeams == 0 || numTeams > kLiveMaxTeamIDs || !teams) return kOnline_Error;
    LiveFrame request;
    request.kind = kLiveKind_TeamEnumerate;
    request.AddInteger(port);
    request.AddInteger(0);
    request.AddInteger(numTeams);
    for (std::uint32_t i = 0; i < numTeams; ++i) request.AddInteger(teams[i].qwUserID);
    return Start(request, port, task);
}

// All or nothing: three teams with a `max` of 2 give an error, and neither the array nor `count`
// is written.
std::int32_t OnlineTeamEnumerateGetResults(OnlineTaskHandle task, std::uint32_t max, XUID* teams, std::uint32_t* count) {
    std::size_t found = 0;
    if (!teams || !count || !ListCount(task, kLiveKind_TeamEnumerate, kTeamFields, kLiveMaxTeamIDs, found) ||
        found > max)
        return kOnline_Error;
    // Entry i starts at 1 + 6 * i, after the count: the third team's id is value 13.
    for (std::size_t i = 0; i < found; ++i) teams[i] = XUID{task->values[1 + kTeamFields * i].integer, 0};
    *count = static_cast<std::uint32_t>(found);
    return kOnline_Ok;
}

// Searches the reply already held by the task and sends nothing. An unusable task gives the
// general error, while a valid list without this id gives the no-such-team code. The record is
// written only on a match.
std::int32_t OnlineTeamGetDetails(OnlineTaskHandle task, const XUID& team, XOnlineTeam* record) {
    std::size_t found = 0;
    if (!record || !ListCount(task, kLiveKind_TeamEnumerate, kTeamFields, kLiveMaxTeamIDs, found)) return kOnline_Error;
    for (std::size_t i = 0; i < found; ++i) {
        const LiveValue* entry = &task->values[1 + kTeamFields * i];
        if (entry[0].integer != team.qwUserID) continue;
        FillTeam(entry, *record);
        return kOnline_Ok;
    }
    return XONLINE_E_TEAMS_NO_SUCH_TEAM;
}

std::int32_t OnlineTeamMembersEnumerate(std::uint32_t port, const XUID& team, std::uint32_t flags,
                                        OnlineTaskHandle* task) {
    if (!PortTask(port, task)) return kOnline_Error;
    LiveFrame request;
    request.kind = kLiveKind_TeamMembers;
    request.AddInteger(port);
    request.AddInteger(team.qwUserID);
    // Sent with the request, so whether recruits are listed is settled when the enumeration
    // starts, not when its results are read.
    request.AddInteger(flags);
    return Start(request, port, task);
}

std::int32_t OnlineTeamMembersEnumerateGetResults(OnlineTaskHandle task, std::uint32_t max, XUID* members,
                                                  std::uint32_t* count) {
    std::size_t found = 0;
    if (!members || !count || !ListCount(task, kLiveKind_TeamMembers, kMemberFields, kLiveMaxTeamMembers, found) ||
        found > max)
        return kOnline_Error;
    for (std::size_t i = 0; i < found; ++i) {
        const LiveValue* entry = &task->values[1 + kMemberFields * i];
        // Unlike team ids, a member's XUID gets its second word from the reply.
        members[i] = XUID{entry[0].integer, static_cast<std::uint32_t>(entry[1].integer)};
    }
    *count = static_cast<std::uint32_t>(found);
    return kOnline_Ok;
}

// Members are matched by qwUserID alone; the second XUID word is not compared. Gamertag units
// outside ASCII become '?'.
std::int32_t OnlineTeamMemberGetDetails(OnlineTaskHandle task, const XUID& member, XOnlineTeamMember* record) {
    std::size_t found = 0;
    if (!record || !ListCount(task, kLiveKind_TeamMembers, kMemberFields, kLiveMaxTeamMembers, found))
        return kOnline_Error;
    for (std::size_t i = 0; i < found; ++i) {
        const LiveValue* entry = &task->values[1 + kMemberFields * i];
        if (entry[0].integer != member.qwUserID) continue;
        // Provides the gamertag's terminator, and leaves the member data and its size zero, as the
        // reply has no values for them.
        std::memset(record, 0, sizeof *record);
        record->xuidTeamMember = XUID{entry[0].integer, static_cast<std::uint32_t>(entry[1].integer)};
        // At most 15 units by the table: the name keeps its terminator.
        for (std::size_t c = 0; c < entry[2].text.size() && c < sizeof record->szGamertag - 1; ++c)
            record->szGamertag[c] = entry[2].text[c] < 0x80 ? static_cast<char>(entry[2].text[c]) : '?';
        record->dwPrivileges = static_cast<std::uint32_t>(entry[3].integer);
        record->dwFlags = static_cast<std::uint32_t>(entry[4].integer);
        record->ftJoined = FileTime{static_cast<std::uint32_t>(entry[5].integer),
                                    static_cast<std::uint32_t>(entry[5].integer >> 32)};
        return kOnline_Ok;
    }
    return XONLINE_E_TEAMS_NOT_A_MEMBER;
}

std::int32_t OnlineTeamCreate(std::uint32_t port, std::uint32_t maxMembers, const XOnlineTeamProperties& properties,
                              const XOnlineTeamMemberProperties& creator, OnlineTaskHandle* task) {
    (void)creator;  // the creator is the General, whatever the record says
    // PortTask runs first, so the handle is already null when the member limit is refused.
    if (!PortTask(port, task) || maxMembers == 0 || maxMembers > kLiveMaxTeamMembers) return kOnline_Error;
    LiveFrame request;
    request.kind = kLiveKind_TeamCreate;
    request.AddInteger(port);
    AddProperties(request, properties);
    request.AddInteger(maxMembers);
    return Start(request, port, task);
}

std::int32_t OnlineTeamCreateGetResults(OnlineTaskHandle task, XOnlineTeam* record) {
    // A creation reply is one team without a leading count, so exactly six values are required and
    // the entry starts at index 0.
    if (!record || !Replied(task, kLiveKind_TeamCreate) || task->values.size() != kTeamFields) return kOnline_Error;
    FillTeam(task->values.data(), *record);
    return kOnline_Ok;
}

std::int32_t OnlineTeamDelete(std::uint32_t port, const XUID& team, OnlineTaskHandle* task) {
    return SendPortTeam(kLiveKind_TeamDelete, port, team, task);
}

std::int32_t OnlineTeamSetProperties(std::uint32_t port, const XUID& team, const XOnlineTeamProperties& properties,
                                     OnlineTaskHandle* task) {
    if (!PortTask(port, task)) return kOnline_Error;
    LiveFrame request;
    request.kind = kLiveKind_TeamSetProperties;
    request.AddInteger(port);
    // The team id goes between the port and the properties; a creation request has no id to send
    // and carries the member limit at its end.
    request.AddInteger(team.qwUserID);
    AddProperties(request, properties);
    return Start(request, port, task);
}

std::int32_t OnlineTeamMemberRecruit(std::uint32_t port, const XUID& team, const XUID& member,
                                     const XOnlineTeamMemberProperties& properties, OnlineMessageHandle message,
                                     OnlineTaskHandle* task) {
    (void)properties;  // a recruit starts with no rank
    // Id 0 is refused because the by-name request sends 0 in this field when the gamertag
    // identifies the recruit.
    if (!PortTask(port, task) || member.qwUserID == 0) {
        // The message is taken over even on refusal, so it must be destroyed on this path too.
        OnlineMessageDestroy(message);
        return kOnline_Error;
    }
    LiveFrame request;
    request.kind = kLiveKind_TeamRecruit;
    request.AddInteger(port);
    request.AddInteger(team.qwUserID);
    request.AddInteger(member.qwUserID);
    request.AddText(u"");
    // Says whether a message follows. Content fields are added in either case, an empty set when
    // there is none, so the request keeps one layout.
    request.AddInteger(message ? 1 : 0);
    online_detail::AddMessageContent(request, message);
    // Must come after the content is added and before Start, whose result then cannot affect the
    // message's release.
    OnlineMessageDestroy(message);
    return Start(request, port, task);
}

std::int32_t OnlineTeamMemberRecruitByName(std::uint32_t port, const XUID& team, const char* gamertag,
                                           const XOnlineTeamMemberProperties& properties, OnlineTaskHandle* task) {
    (void)properties;
    if (!PortTask(port, task) || !gamertag) return kOnline_Error;
    std::u16string name;
    for (const char* c = gamertag; *c; ++c) {
        // Tested before the append, so a name of exactly the limit passes and one character more
        // is an error. Cutting it instead could name a different user.
        if (name.size() == kLiveMaxGamertagText) return kOnline_Error;
        // Without the cast a signed char of 0xE9 would widen to 0xFFE9 instead of 0x00E9.
        name.push_back(static_cast<unsigned char>(*c));
    }
    if (name.empty()) return kOnline_Error;
    LiveFrame request;
    request.kind = kLiveKind_TeamRecruit;
    request.AddInteger(port);
    request.AddInteger(team.qwUserID);
    request.AddInteger(0);
    request.AddText(name);
    request.AddInteger(0);
    online_detail::AddMessageContent(request, nullptr);
    return Start(request, port, task);
}

std::int32_t OnlineTeamMemberAnswerRecruit(std::uint32_t port, const XUID& team, std::uint32_t answer,
                                           OnlineTaskHandle* task) {
    // The answers are 0, 1 and 2, so one upper bound on the unsigned value covers the range; 3 is
    // refused.
    if (!PortTask(port, task) || answer > XONLINE_PEER_ANSWER_NEVER) return kOnline_Error;
    LiveFrame request;
    request.kind = kLiveKind_TeamAnswer;
    request.AddInteger(port);
    request.AddInteger(team.qwUserID);
    request.AddInteger(answer);
    return Start(request, port, task);
}

std::int32_t OnlineTeamMemberRemove(std::uint32_t port, const XUID& team, const XUID& member, OnlineTaskHandle* task) {
    if (!PortTask(port, task)) return kOnline_Error;
    LiveFrame request;
    request.kind = kLiveKind_TeamMemberRemove;
    request.AddInteger(port);
    request.AddInteger(team.qwUserID);
    request.AddInteger(member.qwUserID);
    return Start(request, port, task);
}

std::int32_t OnlineTeamMemberSetProperties(std::uint32_t port, const XUID& team, const XUID& member,
                                           const XOnlineTeamMemberProperties& properties, OnlineTaskHandle* task) {
    if (!PortTask(port, task)) return kOnline_Error;
    LiveFrame request;
    request.kind = kLiveKind_TeamMemberSetPrivileges;
    request.AddInteger(port);
    request.AddInteger(team.qwUserID);
    request.AddInteger(member.qwUserID);
    // Only the privileges are sent; the record's member data stays behind.
    request.AddInteger(properties.dwPrivileges);
    return Start(request, port, task);
}

}  // namespace plat
