// LiveWire: the frames the Live service and its clients exchange over TCP, with the table of
// kinds that gives each kind's fields and their maxima; one reader and one writer for both
// sides, which check every count and length against the table before they read it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The status a platform task ends with, as a reply carries it: running (not a reply), done,
// done with results to read, idle; negative values are failures.
inline constexpr std::int32_t XONLINETASK_S_RUNNING = 0;
inline constexpr std::int32_t XONLINETASK_S_SUCCESS = 0x001500F0;
inline constexpr std::int32_t XONLINETASK_S_RESULTS_AVAIL = 0x001500F1;
inline constexpr std::int32_t XONLINETASK_S_RUNNING_IDLE = 0x001500F2;
inline constexpr std::int32_t XONLINE_E_SERVER_ERROR = static_cast<std::int32_t>(0x8015000Au);
inline constexpr std::int32_t XONLINE_E_LOGON_CONNECTION_LOST = static_cast<std::int32_t>(0x80151004u);
inline constexpr std::int32_t XONLINE_E_QUERY_PROCEDURE_NOT_FOUND = static_cast<std::int32_t>(0x8015610Au);
inline constexpr std::int32_t XONLINE_E_LOGON_CANNOT_ACCESS_SERVICE = static_cast<std::int32_t>(0x80151001u);
inline constexpr std::int32_t XONLINE_E_LOGON_KICKED_BY_DUPLICATE_LOGON = static_cast<std::int32_t>(0x80151005u);
inline constexpr std::int32_t XONLINE_E_LOGON_INVALID_USER = static_cast<std::int32_t>(0x80151006u);
inline constexpr std::int32_t XONLINE_E_SILENT_LOGON_NO_ACCOUNTS = static_cast<std::int32_t>(0x80151081u);
// New content can be downloaded (an offering check's success).
inline constexpr std::int32_t XONLINE_S_OFFERING_NEW_CONTENT = 0x00153101;

// The mailbox's statuses: the inbox not fetched yet (a success), a message or recipient
// unknown, a property that needs a download or is missing, no sender to answer.
inline constexpr std::int32_t XONLINE_S_MESSAGE_INBOX_NOT_READY = 0x00155A01;
inline constexpr std::int32_t XONLINE_E_MESSAGE_INVALID_MESSAGE_ID = static_cast<std::int32_t>(0x80155A01u);
inline constexpr std::int32_t XONLINE_E_MESSAGE_PROPERTY_DOWNLOAD_REQUIRED = static_cast<std::int32_t>(0x80155A02u);
inline constexpr std::int32_t XONLINE_E_MESSAGE_PROPERTY_NOT_FOUND = static_cast<std::int32_t>(0x80155A03u);
inline constexpr std::int32_t XONLINE_E_MESSAGE_NO_VALID_SENDER = static_cast<std::int32_t>(0x80155A05u);
inline constexpr std::int32_t XONLINE_E_MESSAGE_INVALID_RECIPIENT = static_cast<std::int32_t>(0x80155A07u);
// A refused text of a verification.
inline constexpr std::int32_t XONLINE_E_STRING_OFFENSIVE = static_cast<std::int32_t>(0x80004005u);
// The statistics' statuses.
inline constexpr std::int32_t XONLINE_E_STAT_BAD_REQUEST = static_cast<std::int32_t>(0x80159001u);
inline constexpr std::int32_t XONLINE_E_STAT_USER_NOT_FOUND = static_cast<std::int32_t>(0x80159003u);
inline constexpr std::int32_t XONLINE_E_STAT_TOO_MANY_SPECS = static_cast<std::int32_t>(0x80159004u);
inline constexpr std::int32_t XONLINE_E_STAT_TOO_MANY_STATS = static_cast<std::int32_t>(0x80159005u);
inline constexpr std::int32_t XONLINE_E_STAT_PERMISSION_DENIED = static_cast<std::int32_t>(0x80159200u);
// The competitions' statuses.
inline constexpr std::int32_t XONLINE_E_QUERY_ENTITY_NOT_FOUND = static_cast<std::int32_t>(0x80156102u);
inline constexpr std::int32_t XONLINE_E_QUERY_UNEXPECTED_ATTRIBUTE = static_cast<std::int32_t>(0x80156105u);
inline constexpr std::int32_t XONLINE_E_QUERY_SPEC_COUNT_MISMATCH = static_cast<std::int32_t>(0x80156108u);
inline constexpr std::int32_t XONLINE_E_QUERY_DATASET_NOT_FOUND = static_cast<std::int32_t>(0x80156109u);
inline constexpr std::int32_t XONLINE_E_COMP_ACCESS_DENIED = static_cast<std::int32_t>(0x80156202u);
// The teams' refusals (the service's README gives which case answers which).
inline constexpr std::int32_t XONLINE_E_TEAMS_NAME_TAKEN = static_cast<std::int32_t>(0x8015210Du);
inline constexpr std::int32_t XONLINE_E_TEAMS_USER_IN_TEAM = static_cast<std::int32_t>(0x80157102u);
inline constexpr std::int32_t XONLINE_E_TEAMS_TEAM_FULL = static_cast<std::int32_t>(0x8015210Fu);
inline constexpr std::int32_t XONLINE_E_TEAMS_NO_SUCH_TEAM = static_cast<std::int32_t>(0x8015210Au);
inline constexpr std::int32_t XONLINE_E_TEAMS_NO_SUCH_USER = static_cast<std::int32_t>(0x80152003u);
inline constexpr std::int32_t XONLINE_E_TEAMS_NOT_A_MEMBER = static_cast<std::int32_t>(0x8015210Bu);
inline constexpr std::int32_t XONLINE_E_TEAMS_BAD_PROPERTIES = static_cast<std::int32_t>(0x8015210Cu);
inline constexpr std::int32_t XONLINE_E_TEAMS_NO_ADMIN = static_cast<std::int32_t>(0x80152112u);

namespace plat {

// Frame: u32 little-endian length of what follows, then u16 kind, u16 flags (0), u32 call id,
// for a reply an i32 status, then the kind's fields.
inline constexpr std::uint32_t kLiveFrameMinLength = 12;
inline constexpr std::uint32_t kLiveFrameMaxLength = 65536;
inline constexpr std::uint32_t kLiveProtocolVersion = 1;
inline constexpr std::size_t kLiveChallengeSize = 16;

// A reply's kind is its request's with this bit; notices from the service start at 0x4000
// and carry call id 0.
inline constexpr std::uint16_t kLiveReplyBit = 0x8000;
inline constexpr std::uint16_t kLiveNoticeFirst = 0x4000;

enum LiveKind : std::uint16_t {
    kLiveKind_MatchSearch = 0x0001,           // u32 procedure, u32 max results, parameters
    kLiveKind_MatchSessionFindFromID = 0x0002, // u64 session id
    kLiveKind_QosLookup = 0x0003,             // host addresses, u32 services, u32 probes, u32 bit rate
    kLiveKind_KeepAlive = 0x0004,             // u32 sequence; keeps a quiet console's connection
    kLiveKind_Logon = 0x0005,                 // per port: u8 port, u64 user id, 32-byte proof
    kLiveKind_Logoff = 0x0006,                // u32 ports (bit per port)
    kLiveKind_Presence = 0x0007,              // u8 port, u32 state, u64 session id
    kLiveKind_SessionCreate = 0x0008,         // u8 port, 4 slot counts, attributes, host address
    kLiveKind_SessionUpdate = 0x0009,         // u8 port, key id, 4 slot counts, attributes
    kLiveKind_SessionDelete = 0x000A,         // u8 port, key id
    kLiveKind_QosListen = 0x000B,             // u8 port, key id, 20 data bytes, u32 flags
    kLiveKind_Offerings = 0x000C,             // u32 port; answers the title's offerings
    kLiveKind_SaveLogonState = 0x000D,        // u32 port; answers a one-use token of the user
    // The mailbox of the port's user; message ids are the recipient's own.
    kLiveKind_MessageEnumerate = 0x0010,      // u32 port; answers up to 125 64-byte summaries
    kLiveKind_MessageDetails = 0x0011,        // u8 port, u32 id, u32 flags to set, u32 to clear
    kLiveKind_MessageAttachment = 0x0012,     // u8 port, u32 id, u32 buffer size; the voice bytes
    kLiveKind_MessageSetFlags = 0x0013,       // u8 port, u32 id, u32 flags to set, u32 to clear
    kLiveKind_MessageDelete = 0x0014,         // u8 port, u32 id, u32 flags
    kLiveKind_MessageSend = 0x0015,           // u8 port, recipients, the message; a result each
    kLiveKind_GameInviteAnswer = 0x0016,      // u8 port, 48-byte answer record, u32 answer
    kLiveKind_FriendsList = 0x0017,           // u32 port; answers the user's friends
    kLiveKind_FriendsRequest = 0x0018,        // u8 port, u64 recipient, the optional message
    kLiveKind_FriendsAnswer = 0x0019,         // u8 port, u64 requester, u32 answer
    kLiveKind_FeedbackSend = 0x001A,          // u8 port, u64 offender, u32 type, context text
    kLiveKind_StringVerify = 0x001B,          // u8 port, u32 language, 1-4 texts; a result each
    // Statistics and mute lists. A stat read names 1-256 groups (user, leaderboard, stat ids)
    // and answers each group's stats as (u8 type, u64 value) records; a write carries (u16 id,
    // u8 type, u64 value) records.
    kLiveKind_StatRead = 0x001C,              // u8 port, groups; a stat list each
    kLiveKind_StatWrite = 0x001D,             // u8 port, groups with their stats
    kLiveKind_StatLeaderEnumerate = 0x001E,   // u8 port, pivot, page start and size, board, ids
    kLiveKind_MutelistGet = 0x001F,           // u32 port; answers the port user's muted users
    // Teams. A team as a reply carries it: u64 id, name, motto, data (the tag), u64 created,
    // u32 member count; a member: u64 user, u32 user flags, gamertag, u32 privileges, u32 member
    // flags, u64 joined.
    kLiveKind_TeamEnumerate = 0x0020,         // u8 port, u8 by the port's user, 0-8 team ids; teams
    kLiveKind_TeamMembers = 0x0021,           // u8 port, u64 team, u32 flags (1: recruits too); members
    kLiveKind_TeamCreate = 0x0022,            // u8 port, name, motto, data, u32 max members; the team
    kLiveKind_TeamDelete = 0x0023,            // u8 port, u64 team
    kLiveKind_TeamSetProperties = 0x0024,     // u8 port, u64 team, name, motto, data
    kLiveKind_TeamRecruit = 0x0025,           // u8 port, u64 team, u64 user or 0, gamertag, message
    kLiveKind_TeamAnswer = 0x0026,            // u8 port, u64 team, u32 answer (0 no, 1 yes, 2 never)
    kLiveKind_TeamMemberRemove = 0x0027,      // u8 port, u64 team, u64 member
    kLiveKind_TeamMemberSetPrivileges = 0x0028, // u8 port, u64 team, u64 member, u32 privileges
    // Competitions. An attribute of a create: u32 id, u64 integer, text, bytes (the id's type
    // nibble, bits 20-23, says which holds the value: 0 integer, 1 text, 2 bytes). A requested attribute:
    // u32 id, u32 length. A found item: its values in the requested order, each as an attribute's
    // (u64 integer, text, bytes).
    kLiveKind_CompetitionCreate = 0x0029,     // u8 port, u64 owner team, 72-byte record, 0-10 attributes; u64 id
    kLiveKind_CompetitionSearch = 0x002A,     // u8 port, u32 procedure, u32 data set, u32 page, u32 page size,
                                              // 0-5 search attributes (u32 id, u64, text), 1-64 attributes; the items
    kLiveKind_CompetitionFind = 0x002B,       // u8 port, u32 data set, 1 u64 id, 1-64 attributes; the items
    kLiveKind_MutelistSet = 0x0030,           // u8 port, u64 user, u32 muted (1) or not (0)
    kLiveNotice_Hello = 0x4000,               // u32 protocol version, 16 challenge bytes
    kLiveNotice_SignedOut = 0x4001,           // u8 port, i32 reason: the port's user was signed out
    kLiveNotice_MailChanged = 0x4002,         // u32 port: a message reached the port's user
    kLiveNotice_FriendsChanged = 0x4003,      // u32 port: the port's user's friends list changed
};

// Sizes the requests carry.
inline constexpr std::size_t kLiveProofSize = 32;
inline constexpr std::size_t kLiveAddressSize = 36;
inline constexpr std::size_t kLiveKeyIDSize = 8;
inline constexpr std::size_t kLiveKeySize = 16;
inline constexpr std::size_t kLiveQosDataSize = 20;
inline constexpr std::size_t kLiveLogonTokenSize = 516;
inline constexpr std::uint16_t kLiveMaxSlots = 64;
inline constexpr std::uint16_t kLiveMaxAttributes = 64;
inline constexpr std::uint16_t kLiveMaxAttributeText = 64;
inline constexpr std::uint16_t kLiveMaxGamertagText = 15;
// The mailbox's limits: summaries an enumeration answers, a text's units, a voice
// attachment's bytes, recipients of a send, friends of a user, texts of a verification and
// their units, a feedback's context units.
inline constexpr std::size_t kLiveMessageSummarySize = 64;
inline constexpr std::uint16_t kLiveMaxMessageSummaries = 125;
inline constexpr std::uint16_t kLiveMaxMessageText = 2047;
inline constexpr std::uint16_t kLiveMaxVoiceBytes = 18842;
inline constexpr std::uint16_t kLiveMaxRecipients = 100;
inline constexpr std::uint16_t kLiveMaxFriends = 100;
inline constexpr std::uint16_t kLiveMaxVerifyStrings = 4;
inline constexpr std::uint16_t kLiveMaxVerifyText = 255;
inline constexpr std::uint16_t kLiveMaxFeedbackText = 255;
// The statistics' limits: groups of a read or a write, stats of a group, users of a leaderboard
// page, the stats of all a read's groups together (what one reply frame holds), and the size of
// a stat as a read's reply and a write carry it; users of a mute list.
inline constexpr std::uint16_t kLiveMaxStatGroups = 256;
inline constexpr std::uint16_t kLiveMaxStatsInGroup = 64;
inline constexpr std::uint16_t kLiveMaxLeaderUsers = 101;
inline constexpr std::uint32_t kLiveMaxStatsInRead = 4096;
inline constexpr std::size_t kLiveStatIDSize = 2;
inline constexpr std::size_t kLiveStatValueSize = 9;
inline constexpr std::size_t kLiveStatWriteSize = 11;
inline constexpr std::uint16_t kLiveMaxMutedUsers = 250;
inline constexpr std::size_t kLiveSessionIDSize = 8;
inline constexpr std::size_t kLiveInviteAnswerSize = 48;
// The teams' limits: ids of an enumeration, members of a team, a name's, a motto's and the team
// data's size.
inline constexpr std::uint16_t kLiveMaxTeamIDs = 8;
inline constexpr std::uint16_t kLiveMaxTeamMembers = 100;
inline constexpr std::uint16_t kLiveMaxTeamName = 15;
inline constexpr std::uint16_t kLiveMaxTeamMotto = 255;
inline constexpr std::uint16_t kLiveMaxTeamData = 100;
// The competitions' limits: the default-attribute record's size, a create's attributes, a text
// attribute's units and a blob's bytes, a search's attributes, the requested attributes of a query and the
// items of a page.
inline constexpr std::size_t kLiveCompetitionRecordSize = 72;
inline constexpr std::uint16_t kLiveMaxCompetitionAttributes = 10;
inline constexpr std::uint16_t kLiveMaxCompetitionText = 64;
inline constexpr std::uint16_t kLiveMaxCompetitionBlob = 64;
inline constexpr std::uint16_t kLiveMaxCompetitionSearchAttributes = 5;
inline constexpr std::uint16_t kLiveMaxCompetitionSpecs = 64;
inline constexpr std::uint16_t kLiveMaxCompetitionItems = 50;
// The title's id, as its messages and presence carry it.
inline constexpr std::uint32_t kLiveTitleID = 0x4B510013;

// A session attribute's type on the wire.
inline constexpr std::uint8_t kLiveAttribute_Integer = 0;
inline constexpr std::uint8_t kLiveAttribute_Text = 1;

// The logon proof of a port's user: HMAC-SHA-256 under the account's key of the hello's
// challenge, the user id (8 bytes, little-endian) and the port (1 byte). False when the hash
// cannot be made.
bool MakeLiveLogonProof(const std::uint8_t* key, std::size_t keySize, const std::uint8_t* challenge,
                        std::uint64_t userID, std::uint8_t port, std::uint8_t proof[kLiveProofSize]);

enum class LiveFieldType : std::uint8_t { kU8, kU16, kU32, kU64, kI32, kText, kBytes, kList };

// One field of a kind: its type and maximum (text: UTF-16 units; bytes: bytes; list: entries).
// A list is a u16 count, then that many entries of the next `entryFields` fields.
struct LiveField {
    LiveFieldType type;
    std::uint16_t max;
    std::uint8_t entryFields;
};

struct LiveKindInfo {
    std::uint16_t kind;
    const char* name;
    const LiveField* request;  // or the notice's fields
    std::uint8_t requestFields;
    const LiveField* reply;
    std::uint8_t replyFields;
};

// The kind's entry (a reply's kind finds its request's), or null for a kind not in the table.
const LiveKindInfo* FindLiveKind(std::uint16_t kind);

// One field value: an integer, a text or bytes; a list's count is an integer followed by its
// entries' values in order.
struct LiveValue {
    std::uint64_t integer = 0;
    std::u16string text;
    std::vector<std::uint8_t> bytes;
};

struct LiveFrame {
    std::uint16_t kind = 0;
    std::uint16_t flags = 0;
    std::uint32_t callID = 0;
    std::int32_t status = 0;  // replies only
    std::vector<LiveValue> values;

    bool IsReply() const { return (kind & kLiveReplyBit) != 0; }
    bool IsNotice() const { return !IsReply() && kind >= kLiveNoticeFirst; }
    LiveValue& Add() { return values.emplace_back(); }
    void AddInteger(std::uint64_t value) { Add().integer = value; }
    void AddText(const std::u16string& value) { Add().text = value; }
    void AddBytes(const void* data, std::size_t size);
};

// Why a frame was refused.
enum class LiveWireError : std::uint8_t {
    kNone,
    kLength,       // the length is outside 12 to 65536
    kUnknownKind,  // not in the table, or a reply or notice where a request is expected (or back)
    kFlags,        // flags are not 0
    kField,        // a field runs past the frame or past its maximum, or a value is out of range
    kTrailing,     // bytes are left after the last field
};
const char* LiveWireErrorText(LiveWireError error);

// Who reads: the service takes requests; a console takes replies and notices.
enum class LiveWireSide : std::uint8_t { kService, kConsole };

// Decodes one frame's body (what follows the length: kind, flags, call id, ...). kNone and the
// frame, or the reason; `frame.kind` is set as soon as it has been read.
LiveWireError ReadLiveFrame(const std::uint8_t* body, std::size_t size, LiveWireSide reader, LiveFrame& frame);

// Appends the frame, length first, to out. False (out unchanged) when the values do not match
// the kind's fields, pass a maximum, or the frame would be longer than the limit.
bool WriteLiveFrame(const LiveFrame& frame, std::vector<std::uint8_t>& out);

// Collects the bytes of a stream and hands out whole frames.
class LiveFrameBuffer {
public:
    void Append(const std::uint8_t* data, std::size_t size) { mBytes.insert(mBytes.end(), data, data + size); }
    // A whole frame's body and size when one is there (valid until the next call); a length out
    // of range sets `bad` (the stream cannot go on).
    bool Next(const std::uint8_t*& body, std::size_t& size, bool& bad);
    std::size_t Buffered() const { return mBytes.size() - mRead; }

private:
    std::vector<std::uint8_t> mBytes;
    std::size_t mRead = 0;
};

}  // namespace plat
