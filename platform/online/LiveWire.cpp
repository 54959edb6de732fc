/*
 * Turns Live service messages into bytes and back, driven by tables that give the field order and
 * limits of each message kind. FindLiveKind picks the row for a kind. ReadLiveFrame and
 * WriteLiveFrame then walk that row's fields, so both directions share one description, and both
 * ends of a connection must hold the same tables. Decoded values sit in one flat list in field
 * order, with a list's entry count ahead of its entries. On the stream a four-byte length stands
 * before each body: WriteLiveFrame adds it, and LiveFrameBuffer::Next cuts the received bytes at
 * it, handing out bodies for ReadLiveFrame.
 */
#include "platform/online/LiveWire.h"

#include <cstring>

#include "platform/kernel/KernelHmac.h"

namespace plat {

namespace {

using T = LiveFieldType;

// Found sessions, as a search or a lookup by id answers them.
#define KQ_LIVE_SESSION_RESULTS                                                        \
    {T::kList, 50, 4}, {T::kBytes, 36, 0}, {T::kBytes, 8, 0}, {T::kBytes, 16, 0},      \
        {T::kList, 32, 3}, {T::kU8, 1, 0}, {T::kU64, 0, 0}, {T::kText, 400, 0}

// Each descriptor holds a type, a maximum and, for a list, the number of fields in one entry. For
// integers a maximum of 0 means no limit. For text (in 16-bit units), bytes and lists the maximum
// bounds the length or count. It is a ceiling and not an exact size: a challenge shorter than
// kLiveChallengeSize also passes, so code that needs a fixed size has to test the length itself.
const LiveField kHello[] = {{T::kU32, 0, 0}, {T::kBytes, kLiveChallengeSize, 0}};
const LiveField kMatchSearch[] = {{T::kU32, 0, 0}, {T::kU32, 50, 0}, {T::kList, 32, 2}, {T::kU8, 1, 0},
                                  {T::kU64, 0, 0}};
// The outer entry has 4 fields, the last being a list of 3-field entries, which makes 8
// descriptors in all. A nested list has to stay the last field of its entry, because the walkers
// step over its descriptors and leave the entry's loop there.
const LiveField kSessionResults[] = {KQ_LIVE_SESSION_RESULTS};
const LiveField kFindFromID[] = {{T::kU64, 0, 0}};
const LiveField kKeepAlive[] = {{T::kU32, 0, 0}};
const LiveField kQosLookup[] = {{T::kList, 64, 1}, {T::kBytes, 36, 0}, {T::kU32, 16, 0}, {T::kU32, 64, 0},
                                {T::kU32, 0, 0}};
const LiveField kQosResults[] = {{T::kList, 80, 6}, {T::kU8, 1, 0},  {T::kU8, 0, 0},
                                 {T::kU16, 0, 0},   {T::kU32, 0, 0}, {T::kU32, 0, 0},
                                 {T::kBytes, kLiveQosDataSize, 0}};

// A session's slot counts and attributes (id, type, integer, text), as a create and an update
// send them.
#define KQ_LIVE_SESSION_CONTENT                                                                         \
    {T::kU32, kLiveMaxSlots, 0}, {T::kU32, kLiveMaxSlots, 0}, {T::kU32, kLiveMaxSlots, 0},              \
        {T::kU32, kLiveMaxSlots, 0}, {T::kList, kLiveMaxAttributes, 4}, {T::kU32, 0, 0}, {T::kU8, 1, 0}, \
        {T::kU64, 0, 0}, {T::kText, kLiveMaxAttributeText, 0}

// Up to four accounts in one request, each with its port (0 to 3), user id and the proof
// MakeLiveLogonProof makes for that pair. The table does not refuse two entries that name the same
// port.
const LiveField kLogon[] = {{T::kList, 4, 3}, {T::kU8, 3, 0}, {T::kU64, 0, 0}, {T::kBytes, kLiveProofSize, 0}};
// The signed field in each entry is decoded without sign extension: -1 arrives as 0xFFFFFFFF in
// the 64-bit value and has to be narrowed to 32 bits before its sign is tested.
const LiveField kLogonReply[] = {{T::kList, 4, 5}, {T::kU8, 3, 0},  {T::kI32, 0, 0},
                                 {T::kU64, 0, 0},  {T::kU32, 0, 0}, {T::kText, kLiveMaxGamertagText, 0}};
const LiveField kLogoff[] = {{T::kU32, 15, 0}};
const LiveField kPresence[] = {{T::kU8, 3, 0}, {T::kU32, 0, 0}, {T::kU64, 0, 0}};
// These 11 descriptors give a varying number of values: with two attributes it is the port, four
// slot counts, the attribute count, 2 * 4 attribute values and the address, 15 in all. Each slot
// count is held to kLiveMaxSlots by itself; their sum is not checked. An attribute always carries
// both its integer and its text, whichever its type uses.
const LiveField kSessionCreate[] = {{T::kU8, 3, 0}, KQ_LIVE_SESSION_CONTENT, {T::kBytes, kLiveAddressSize, 0}};
const LiveField kSessionCreateReply[] = {{T::kBytes, kLiveKeyIDSize, 0}, {T::kBytes, kLiveKeySize, 0}};
const LiveField kSessionUpdate[] = {{T::kU8, 3, 0}, {T::kBytes, kLiveKeyIDSize, 0}, KQ_LIVE_SESSION_CONTENT};
const LiveField kSessionDelete[] = {{T::kU8, 3, 0}, {T::kBytes, kLiveKeyIDSize, 0}};
const LiveField kQosListen[] = {{T::kU8, 3, 0},
                                {T::kBytes, kLiveKeyIDSize, 0},
                                {T::kBytes, kLiveQosDataSize, 0},
                                {T::kU32, 0, 0}};
// A u32 port: a frame is at least 12 bytes long.
const LiveField kPortOnly[] = {{T::kU32, 3, 0}};
const LiveField kOfferingsReply[] = {{T::kList, 32, 2}, {T::kU32, 0, 0}, {T::kText, 64, 0}};
const LiveField kLogonTokenReply[] = {{T::kBytes, kLiveLogonTokenSize, 0}};
const LiveField kSignedOut[] = {{T::kU8, 3, 0}, {T::kI32, 0, 0}};

// The mailbox. A message as a send or a friend request carries it: type, flags, context,
// expire minutes, text, voice bytes, duration, codec.
#define KQ_LIVE_MESSAGE_CONTENT                                                                          \
    {T::kU8, 0, 0}, {T::kU32, 0, 0}, {T::kU64, 0, 0}, {T::kU16, 0, 0}, {T::kText, kLiveMaxMessageText, 0}, \
        {T::kBytes, kLiveMaxVoiceBytes, 0}, {T::kU32, 0, 0}, {T::kU16, 0, 0}
const LiveField kSummaries[] = {{T::kList, kLiveMaxMessageSummaries, 1}, {T::kBytes, kLiveMessageSummarySize, 0}};
// Shared by the MessageDetails and MessageSetFlags requests, so a change here alters both.
const LiveField kMessageFlags[] = {{T::kU8, 3, 0}, {T::kU32, 0, 0}, {T::kU32, 0, 0}, {T::kU32, 0, 0}};
// The summary, the text, the voice's size, duration and codec, the session id (0 or 8 bytes).
const LiveField kDetailsReply[] = {{T::kBytes, kLiveMessageSummarySize, 0}, {T::kText, kLiveMaxMessageText, 0},
                                   {T::kU32, kLiveMaxVoiceBytes, 0},        {T::kU32, 0, 0},
                                   {T::kU16, 0, 0},                         {T::kBytes, kLiveSessionIDSize, 0}};
const LiveField kAttachment[] = {{T::kU8, 3, 0}, {T::kU32, 0, 0}, {T::kU32, 0, 0}};
const LiveField kAttachmentReply[] = {{T::kBytes, kLiveMaxVoiceBytes, 0}};
const LiveField kMessageDelete[] = {{T::kU8, 3, 0}, {T::kU32, 0, 0}, {T::kU32, 0, 0}};
// The recipients come before the message content, each as a 64-bit and a 32-bit value. The answer,
// kResults, has the same ceiling, so it has room for one result per recipient.
const LiveField kMessageSend[] = {{T::kU8, 3, 0}, {T::kList, kLiveMaxRecipients, 2},
                                  {T::kU64, 0, 0}, {T::kU32, 0, 0}, KQ_LIVE_MESSAGE_CONTENT};
const LiveField kResults[] = {{T::kList, kLiveMaxRecipients, 1}, {T::kI32, 0, 0}};
const LiveField kInviteAnswer[] = {{T::kU8, 3, 0}, {T::kBytes, kLiveInviteAnswerSize, 0}, {T::kU32, 2, 0}};
// XUID, gamertag, state word, session id, title id.
const LiveField kFriendsReply[] = {{T::kList, kLiveMaxFriends, 6}, {T::kU64, 0, 0}, {T::kU32, 0, 0},
                                   {T::kText, kLiveMaxGamertagText, 0}, {T::kU32, 0, 0}, {T::kU64, 0, 0},
                                   {T::kU32, 0, 0}};
const LiveField kFriendsRequest[] = {{T::kU8, 3, 0}, {T::kU64, 0, 0}, {T::kU8, 1, 0}, KQ_LIVE_MESSAGE_CONTENT};
const LiveField kFriendsAnswer[] = {{T::kU8, 3, 0}, {T::kU64, 0, 0}, {T::kU32, 2, 0}};
const LiveField kFeedback[] = {{T::kU8, 3, 0}, {T::kU64, 0, 0}, {T::kU32, 0, 0}, {T::kText, kLiveMaxFeedbackText, 0}};
const LiveField kVerify[] = {{T::kU8, 3, 0}, {T::kU32, 0, 0}, {T::kList, kLiveMaxVerifyStrings, 1},
                             {T::kText, kLiveMaxVerifyText, 0}};
const LiveField kVerifyReply[] = {{T::kList, kLiveMaxVerifyStrings, 1}, {T::kI32, 0, 0}};
// Teams.
#define KQ_LIVE_TEAM                                                                                  \
    {T::kU64, 0, 0}, {T::kText, kLiveMaxTeamName, 0}, {T::kText, kLiveMaxTeamMotto, 0},                 \
        {T::kBytes, kLiveMaxTeamData, 0}, {T::kU64, 0, 0}, { T::kU32, kLiveMaxTeamMembers, 0 }
const LiveField kTeamEnumerate[] = {{T::kU8, 3, 0}, {T::kU8, 1, 0}, {T::kList, kLiveMaxTeamIDs, 1}, {T::kU64, 0, 0}};
// The 6 is the number of descriptors in KQ_LIVE_TEAM and must follow any change to that macro.
// kTeamCreateReply uses the same fields without a list around them.
const LiveField kTeamsReply[] = {{T::kList, kLiveMaxTeamIDs, 6}, KQ_LIVE_TEAM};
const LiveField kTeamMembers[] = {{T::kU8, 3, 0}, {T::kU64, 0, 0}, {T::kU32, 0, 0}};
const LiveField kTeamMembersReply[] = {{T::kList, kLiveMaxTeamMembers, 6},   {T::kU64, 0, 0}, {T::kU32, 0, 0},
                                       {T::kText, kLiveMaxGamertagText, 0}, {T::kU32, 0, 0}, {T::kU32, 0, 0},
                                       {T::kU64, 0, 0}};
const LiveField kTeamCreate[] = {{T::kU8, 3, 0},
                                 {T::kText, kLiveMaxTeamName, 0},
                                 {T::kText, kLiveMaxTeamMotto, 0},
                                 {T::kBytes, kLiveMaxTeamData, 0},
                                 {T::kU32, kLiveMaxTeamMembers, 0}};
const LiveField kTeamCreateReply[] = {KQ_LIVE_TEAM};
const LiveField kTeamDelete[] = {{T::kU8, 3, 0}, {T::kU64, 0, 0}};
const LiveField kTeamSetProperties[] = {{T::kU8, 3, 0},
                                        {T::kU64, 0, 0},
                                        {T::kText, kLiveMaxTeamName, 0},
                                        {T::kText, kLiveMaxTeamMotto, 0},
                                        {T::kBytes, kLiveMaxTeamData, 0}};
const LiveField kTeamRecruit[] = {{T::kU8, 3, 0}, {T::kU64, 0, 0}, {T::kU64, 0, 0}, {T::kText, kLiveMaxGamertagText, 0},
                                  {T::kU8, 1, 0}, KQ_LIVE_MESSAGE_CONTENT};
const LiveField kTeamAnswer[] = {{T::kU8, 3, 0}, {T::kU64, 0, 0}, {T::kU32, 2, 0}};
const LiveField kTeamMemberRemove[] = {{T::kU8, 3, 0}, {T::kU64, 0, 0}, {T::kU64, 0, 0}};
const LiveField kTeamMemberPrivileges[] = {{T::kU8, 3, 0}, {T::kU64, 0, 0}, {T::kU64, 0, 0}, {T::kU32, 0, 0}};
#undef KQ_LIVE_TEAM

// Competitions.
#define KQ_LIVE_COMPETITION_SPECS {T::kList, kLiveMaxCompetitionSpecs, 2}, {T::kU32, 0, 0}, {T::kU32, 0, 0}
// Every attribute entry sends all four fields, integer, text and blob included, so a sender adds a
// value even for those an attribute does not use.
const LiveField kCompetitionCreate[] = {{T::kU8, 3, 0},
                                        {T::kU64, 0, 0},
                                        {T::kBytes, kLiveCompetitionRecordSize, 0},
                                        {T::kList, kLiveMaxCompetitionAttributes, 4},
                                        {T::kU32, 0, 0},
                                        {T::kU64, 0, 0},
                                        {T::kText, kLiveMaxCompetitionText, 0},
                                        {T::kBytes, kLiveMaxCompetitionBlob, 0}};
const LiveField kCompetitionCreateReply[] = {{T::kU64, 0, 0}};
const LiveField kCompetitionSearch[] = {{T::kU8, 3, 0},
                                        {T::kU32, 0, 0},
                                        {T::kU32, 0, 0},
                                        {T::kU32, 0, 0},
                                        {T::kU32, kLiveMaxCompetitionItems, 0},
                                        {T::kList, kLiveMaxCompetitionSearchAttributes, 3},
                                        {T::kU32, 0, 0},
                                        {T::kU64, 0, 0},
                                        {T::kText, kLiveMaxCompetitionText, 0},
                                        KQ_LIVE_COMPETITION_SPECS};
// The list of at most one entry works as an optional id: a count of 0 is followed directly by the
// specs, a count of 1 by the id and then the specs.
const LiveField kCompetitionFind[] = {{T::kU8, 3, 0}, {T::kU32, 0, 0}, {T::kList, 1, 1}, {T::kU64, 0, 0},
                                      KQ_LIVE_COMPETITION_SPECS};
// A list of items whose single field is itself a list, so each item may have its own number of
// 3-field entries. Two items with three entries each decode to 1 + 1 + 2 * (1 + 3 * 3) = 22
// values.
const LiveField kCompetitionItems[] = {{T::kU32, 0, 0},
                                       {T::kList, kLiveMaxCompetitionItems, 1},
                                       {T::kList, kLiveMaxCompetitionSpecs, 3},
                                       {T::kU64, 0, 0},
                                       {T::kText, kLiveMaxCompetitionText, 0},
                                       {T::kBytes, kLiveMaxCompetitionBlob, 0}};
#undef KQ_LIVE_COMPETITION_SPECS
#undef KQ_LIVE_MESSAGE_CONTENT

// Statistics: a group is a user (id, flags), a leaderboard and its stats' bytes.
const LiveField kStatRead[] = {{T::kU8, 3, 0},  {T::kList, kLiveMaxStatGroups, 4},
                               {T::kU64, 0, 0}, {T::kU32, 0, 0},
                               {T::kU32, 0, 0}, {T::kBytes, kLiveMaxStatsInGroup * kLiveStatIDSize, 0}};
// The maximum covers a full group of stat values. Whether the length is a whole number of
// kLiveStatValueSize records is not tested here.
const LiveField kStatReadReply[] = {{T::kList, kLiveMaxStatGroups, 1},
                                    {T::kBytes, kLiveMaxStatsInGroup * kLiveStatValueSize, 0}};
const LiveField kStatWrite[] = {{T::kU8, 3, 0},  {T::kList, kLiveMaxStatGroups, 4},
                                {T::kU64, 0, 0}, {T::kU32, 0, 0},
                                {T::kU32, 0, 0}, {T::kBytes, kLiveMaxStatsInGroup * kLiveStatWriteSize, 0}};
// Whether a pivot is named, its id and flags, page start, page size, leaderboard, stat ids.
const LiveField kLeaderEnumerate[] = {{T::kU8, 3, 0},  {T::kU8, 1, 0},
                                      {T::kU64, 0, 0}, {T::kU32, 0, 0},
                                      {T::kU32, 0, 0}, {T::kU32, kLiveMaxLeaderUsers, 0},
                                      {T::kU32, 0, 0}, {T::kBytes, kLiveMaxStatsInGroup * kLiveStatIDSize, 0}};
// The users on the leaderboard, then the page's users with their stats.
const LiveField kLeaderEnumerateReply[] = {{T::kU32, 0, 0},
                                           {T::kList, kLiveMaxLeaderUsers, 4},
                                           {T::kU64, 0, 0},
                                           {T::kU32, 0, 0},
                                           {T::kText, kLiveMaxGamertagText, 0},
                                           {T::kBytes, kLiveMaxStatsInGroup * kLiveStatValueSize, 0}};
const LiveField kMutelistSet[] = {{T::kU8, 3, 0}, {T::kU64, 0, 0}, {T::kU32, 1, 0}};
// An entry takes 8 + 4 = 12 bytes on the wire, a user id and its flags.
const LiveField kMutelistReply[] = {{T::kList, kLiveMaxMutedUsers, 2}, {T::kU64, 0, 0}, {T::kU32, 0, 0}};

#undef KQ_LIVE_SESSION_RESULTS
#undef KQ_LIVE_SESSION_CONTENT

// The array length is deduced at compile time, so a row in kKinds stays right when its table
// grows. The result is narrowed to 8 bits, which limits a table to 255 descriptors.
template <std::size_t N>
constexpr std::uint8_t Count(const LiveField (&)[N]) {
    return static_cast<std::uint8_t>(N);
}

// One row per kind, with the request fields first and the reply fields after them. A null reply
// with 0 fields means that a successful reply carries just its status. Notices keep their fields
// in the request place. FindLiveKind takes the first match, so a kind must be listed once; the
// order of the rows does not matter otherwise.
const LiveKindInfo kKinds[] = {
    {kLiveKind_MatchSearch, "MatchSearch", kMatchSearch, Count(kMatchSearch), kSessionResults, Count(kSessionResults)},
    {kLiveKind_MatchSessionFindFromID, "MatchSessionFindFromID", kFindFromID, Count(kFindFromID), kSessionResults,
     Count(kSessionResults)},
    {kLiveKind_QosLookup, "QosLookup", kQosLookup, Count(kQosLookup), kQosResults, Count(kQosResults)},
    {kLiveKind_KeepAlive, "KeepAlive", kKeepAlive, Count(kKeepAlive), nullptr, 0},
    {kLiveKind_Logon, "Logon", kLogon, Count(kLogon), kLogonReply, Count(kLogonReply)},
    {kLiveKind_Logoff, "Logoff", kLogoff, Count(kLogoff), nullptr, 0},
    {kLiveKind_Presence, "Presence", kPresence, Count(kPresence), nullptr, 0},
    {kLiveKind_SessionCreate, "SessionCreate", kSessionCreate, Count(kSessionCreate), kSessionCreateReply,
     Count(kSessionCreateReply)},
    {kLiveKind_SessionUpdate, "SessionUpdate", kSessionUpdate, Count(kSessionUpdate), nullptr, 0},
    {kLiveKind_SessionDelete, "SessionDelete", kSessionDelete, Count(kSessionDelete), nullptr, 0},
    {kLiveKind_QosListen, "QosListen", kQosListen, Count(kQosListen), nullptr, 0},
    {kLiveKind_Offerings, "Offerings", kPortOnly, Count(kPortOnly), kOfferingsReply, Count(kOfferingsReply)},
    {kLiveKind_SaveLogonState, "SaveLogonState", kPortOnly, Count(kPortOnly), kLogonTokenReply,
     Count(kLogonTokenReply)},
    {kLiveKind_MessageEnumerate, "MessageEnumerate", kPortOnly, Count(kPortOnly), kSummaries, Count(kSummaries)},
    {kLiveKind_MessageDetails, "MessageDetails", kMessageFlags, Count(kMessageFlags), kDetailsReply,
     Count(kDetailsReply)},
    {kLiveKind_MessageAttachment, "MessageAttachment", kAttachment, Count(kAttachment), kAttachmentReply,
     Count(kAttachmentReply)},
    {kLiveKind_MessageSetFlags, "MessageSetFlags", kMessageFlags, Count(kMessageFlags), nullptr, 0},
    {kLiveKind_MessageDelete, "MessageDelete", kMessageDelete, Count(kMessageDelete), nullptr, 0},
    {kLiveKind_MessageSend, "MessageSend", kMessageSend, Count(kMessageSend), kResults, Count(kResults)},
    {kLiveKind_GameInviteAnswer, "GameInviteAnswer", kInviteAnswer, Count(kInviteAnswer), nullptr, 0},
    {kLiveKind_FriendsList, "FriendsList", kPortOnly, Count(kPortOnly), kFriendsReply, Count(kFriendsReply)},
    {kLiveKind_FriendsRequest, "FriendsRequest", kFriendsRequest, Count(kFriendsRequest), nullptr, 0},
    {kLiveKind_FriendsAnswer, "FriendsAnswer", kFriendsAnswer, Count(kFriendsAnswer), nullptr, 0},
    {kLiveKind_FeedbackSend, "FeedbackSend", kFeedback, Count(kFeedback), nullptr, 0},
    {kLiveKind_StringVerify, "StringVerify", kVerify, Count(kVerify), kVerifyReply, Count(kVerifyReply)},
    {kLiveKind_StatRead, "StatRead", kStatRead, Count(kStatRead), kStatReadReply, Count(kStatReadReply)},
    {kLiveKind_StatWrite, "StatWrite", kStatWrite, Count(kStatWrite), nullptr, 0},
    {kLiveKind_StatLeaderEnumerate, "StatLeaderEnumerate", kLeaderEnumerate, Count(kLeaderEnumerate),
     kLeaderEnumerateReply, Count(kLeaderEnumerateReply)},
    {kLiveKind_MutelistGet, "MutelistGet", kPortOnly, Count(kPortOnly), kMutelistReply, Count(kMutelistReply)},
    {kLiveKind_TeamEnumerate, "TeamEnumerate", kTeamEnumerate, Count(kTeamEnumerate), kTeamsReply, Count(kTeamsReply)},
    {kLiveKind_TeamMembers, "TeamMembers", kTeamMembers, Count(kTeamMembers), kTeamMembersReply,
     Count(kTeamMembersReply)},
    {kLiveKind_TeamCreate, "TeamCreate", kTeamCreate, Count(kTeamCreate), kTeamCreateReply, Count(kTeamCreateReply)},
    {kLiveKind_TeamDelete, "TeamDelete", kTeamDelete, Count(kTeamDelete), nullptr, 0},
    {kLiveKind_TeamSetProperties, "TeamSetProperties", kTeamSetProperties, Count(kTeamSetProperties), nullptr, 0},
    {kLiveKind_TeamRecruit, "TeamRecruit", kTeamRecruit, Count(kTeamRecruit), nullptr, 0},
    {kLiveKind_TeamAnswer, "TeamAnswer", kTeamAnswer, Count(kTeamAnswer), nullptr, 0},
    {kLiveKind_TeamMemberRemove, "TeamMemberRemove", kTeamMemberRemove, Count(kTeamMemberRemove), nullptr, 0},
    {kLiveKind_TeamMemberSetPrivileges, "TeamMemberSetPrivileges", kTeamMemberPrivileges,
     Count(kTeamMemberPrivileges), nullptr, 0},
    {kLiveKind_CompetitionCreate, "CompetitionCreate", kCompetitionCreate, Count(kCompetitionCreate),
     kCompetitionCreateReply, Count(kCompetitionCreateReply)},
    {kLiveKind_CompetitionSearch, "CompetitionSearch", kCompetitionSearch, Count(kCompetitionSearch),
     kCompetitionItems, Count(kCompetitionItems)},
    {kLiveKind_CompetitionFind, "CompetitionFind", kCompetitionFind, Count(kCompetitionFind), kCompetitionItems,
     Count(kCompetitionItems)},
    {kLiveKind_MutelistSet, "MutelistSet", kMutelistSet, Count(kMutelistSet), nullptr, 0},
    {kLiveNotice_Hello, "Hello", kHello, Count(kHello), nullptr, 0},
    {kLiveNotice_SignedOut, "SignedOut", kSignedOut, Count(kSignedOut), nullptr, 0},
    {kLiveNotice_MailChanged, "MailChanged", kPortOnly, Count(kPortOnly), nullptr, 0},
    {kLiveNotice_FriendsChanged, "FriendsChanged", kPortOnly, Count(kPortOnly), nullptr, 0},
};

// Reads little-endian fields from a body, never past its end.
class Reader {
public:
    // Keeps the pointer without copying, so the body must outlive the reader.
    Reader(const std::uint8_t* data, std::size_t size) : mData(data), mSize(size) {}
    // Takes an n-byte integer, lowest byte first, with n at most 8. When too few bytes are left it
    // returns false and changes neither the value nor the position.
    bool Take(std::size_t n, std::uint64_t& value) {
        // Comparing what is left, instead of adding n to the position, cannot overflow, since mAt
        // never passes mSize.
        if (mSize - mAt < n) return false;
        value = 0;
        // The cast comes before the shift because bytes past the fourth would not fit an int. The
        // bytes 2C 01 give 0x2C + (0x01 << 8) = 300.
        for (std::size_t i = 0; i < n; ++i) value |= static_cast<std::uint64_t>(mData[mAt + i]) << (8 * i);
        mAt += n;
        return true;
    }
    // Hands out a pointer into the body itself and steps past the n bytes; null means too few are
    // left. A span of 0 bytes still gives a pointer, so an empty text is not taken for a failure.
    const std::uint8_t* Span(std::size_t n) {
        if (mSize - mAt < n) return nullptr;
        const std::uint8_t* at = mData + mAt;
        mAt += n;
        return at;
    }
    bool AtEnd() const { return mAt == mSize; }

private:
    const std::uint8_t* mData;
    std::size_t mSize;
    // Moves only after a successful length check, which keeps it at or below mSize.
    std::size_t mAt = 0;
};

// Gives 0 for text, bytes and lists, whose length is on the wire; the walkers handle those before
// asking for a size.
std::size_t IntegerSize(LiveFieldType type) {
    switch (type) {
        case T::kU8: return 1;
        case T::kU16: return 2;
        case T::kU32:
        case T::kI32: return 4;
        case T::kU64: return 8;
        default: return 0;
    }
}

// The number of descriptors an entry of the list at fields[0] spans, nested lists included.
std::size_t Span(const LiveField* fields, std::size_t count) {
    std::size_t spanned = 0;
    // i counts the entry's own fields while spanned counts descriptors. For an entry of
    // kSessionResults, three byte fields bring spanned to 3, the nested list adds its 3 fields,
    // and the last step makes 7.
    for (std::size_t i = 0; i < count; ++i, ++spanned)
        if (fields[spanned].type == T::kList) spanned += Span(fields + spanned + 1, fields[spanned].entryFields);
    return spanned;
}

// Decodes count descriptors and appends the values flat to out. It calls itself for list entries,
// so the depth comes from the tables and not from the body. On false, out keeps the values read
// before the bad field.
bool ReadFields(const LiveField* fields, std::size_t count, Reader& in, std::vector<LiveValue>& out) {
    for (std::size_t i = 0; i < count; ++i) {
        const LiveField& field = fields[i];
        std::uint64_t value = 0;
        if (field.type == T::kText || field.type == T::kBytes) {
            if (!in.Take(2, value) || value > field.max) return false;
            // The length on the wire counts 16-bit units for text, so 5 units take 10 bytes. The
            // span is checked before any storage is made, so a false length cannot cause an
            // allocation larger than the body's own bytes justify.
            const std::size_t bytes = field.type == T::kText ? value * 2 : value;
            const std::uint8_t* at = in.Span(bytes);
            if (!at) return false;
            LiveValue& read = out.emplace_back();
            if (field.type == T::kBytes) {
                read.bytes.assign(at, at + bytes);
            } else {
                read.text.resize(value);
                for (std::size_t c = 0; c < value; ++c)
                    read.text[c] = static_cast<char16_t>(at[2 * c] | (at[2 * c + 1] << 8));
            }
            continue;
        }
        if (field.type == T::kList) {
            if (!in.Take(2, value) || value > field.max) return false;
            // The count becomes a value of its own, which tells whoever walks the flat list how
            // many entries follow. A friends reply with two friends gives 1 + 2 * 6 = 13 values.
            out.emplace_back().integer = value;
            for (std::uint64_t entry = 0; entry < value; ++entry)
                if (!ReadFields(fields + i + 1, field.entryFields, in, out)) return false;
            // Steps over the entry's descriptors, which the loop above has already used, even when
            // the list was empty. For kSessionResults i goes from 0 to 7, and the loop's own step
            // then reaches the end at 8.
            i += Span(fields + i + 1, field.entryFields);
            continue;
        }
        // A port field with maximum 3 refuses 4, while a field with maximum 0 takes whatever its
        // size can hold.
        if (!in.Take(IntegerSize(field.type), value) || (field.max != 0 && value > field.max)) return false;
        out.emplace_back().integer = value;
    }
    return true;
}

// The counterpart of Reader::Take: lowest byte first. Bits above n bytes are dropped without
// notice, so callers check the range before.
void Put(std::vector<std::uint8_t>& out, std::uint64_t value, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Walks the descriptors as ReadFields does, taking values from the flat list at the shared index
// at, which runs on through nested entries. Values must therefore have been added in exactly the
// table's order. On false, out may already hold part of the fields.
bool WriteFields(const LiveField* fields, std::size_t count, const std::vector<LiveValue>& values, std::size_t& at,
                 std::vector<std::uint8_t>& out) {
    for (std::size_t i = 0; i < count; ++i) {
        const LiveField& field = fields[i];
        if (at >= values.size()) return false;
        const LiveValue& value = values[at++];
        switch (field.type) {
            case T::kText:
                if (value.text.size() > field.max) return false;
                Put(out, value.text.size(), 2);
                for (char16_t c : value.text) Put(out, c, 2);
                break;
            case T::kBytes:
                if (value.bytes.size() > field.max) return false;
                Put(out, value.bytes.size(), 2);
                out.insert(out.end(), value.bytes.begin(), value.bytes.end());
                break;
            case T::kList:
                // The caller's count decides how many entries are taken. If fewer were added, the
                // values run out or get read as the wrong fields; if more were added, some are
                // left over, which WriteLiveFrame detects.
                if (value.integer > field.max) return false;
                Put(out, value.integer, 2);
                for (std::uint64_t entry = 0; entry < value.integer; ++entry)
                    if (!WriteFields(fields + i + 1, field.entryFields, values, at, out)) return false;
                i += Span(fields + i + 1, field.entryFields);
                break;
            default: {
                const std::size_t n = IntegerSize(field.type);
                if (field.max != 0 && value.integer > field.max) return false;
                // Refuses a number too wide for its field, such as 256 for one byte. Signed fields
                // are exempt because a sign-extended negative has its upper bits set, and its low
                // four bytes are the right ones to send. The n < 8 test comes first because
                // shifting a 64-bit value by 64 is undefined.
                if (n < 8 && field.type != T::kI32 && (value.integer >> (8 * n)) != 0) return false;
                Put(out, value.integer, n);
                break;
            }
        }
    }
    return true;
}

}  // namespace

// Copies the bytes, so the caller's buffer may go afterwards. The size is held against the field's
// maximum only when the frame is written.
void LiveFrame::AddBytes(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    Add().bytes.assign(bytes, bytes + size);
}

// Computes an HMAC-SHA256 under the account's key over the challenge, the user id and the port. A
// proof thus fits one challenge, one account and one port. The challenge must have
// kLiveChallengeSize bytes; the result is false when the HMAC fails.
bool MakeLiveLogonProof(const std::uint8_t* key, std::size_t keySize, const std::uint8_t* challenge,
                        std::uint64_t userID, std::uint8_t port, std::uint8_t proof[kLiveProofSize]) {
    std::uint8_t message[kLiveChallengeSize + 9];
    std::memcpy(message, challenge, kLiveChallengeSize);
    // The byte order is fixed by hand so both sides hash the same message on any machine: user id
    // 0x0102 becomes 02 01 and six zero bytes.
    for (int i = 0; i < 8; ++i) message[kLiveChallengeSize + i] = static_cast<std::uint8_t>(userID >> (8 * i));
    message[kLiveChallengeSize + 8] = port;
    return HmacSha256(key, keySize, message, sizeof message, proof);
}

const LiveKindInfo* FindLiveKind(std::uint16_t kind) {
    // A reply has its request's number with the reply bit added, so both find the same row, and
    // the caller chooses between its request and reply fields.
    const std::uint16_t base = static_cast<std::uint16_t>(kind & ~kLiveReplyBit);
    for (const LiveKindInfo& info : kKinds) {
        if (info.kind != base) continue;
        // Notices have no reply.
        if ((kind & kLiveReplyBit) && info.kind >= kLiveNoticeFirst) return nullptr;
        return &info;
    }
    return nullptr;
}

const char* LiveWireErrorText(LiveWireError error) {
    switch (error) {
        case LiveWireError::kNone: return "none";
        case LiveWireError::kLength: return "frame length out of range";
        case LiveWireError::kUnknownKind: return "unknown kind";
        case LiveWireError::kFlags: return "flags not zero";
        case LiveWireError::kField: return "bad field";
        case LiveWireError::kTrailing: return "bytes after the last field";
    }
    // Reached only by a value outside the enumeration.
    return "?";
}

// Decodes one body, without its length prefix, and checks that it may come to this side: a reply
// sent to the service, or a request sent to a console, counts as an unknown kind. Past the length
// check the header fields are filled in even when an error follows, so the caller can still tell
// which call failed.
LiveWireError ReadLiveFrame(const std::uint8_t* body, std::size_t size, LiveWireSide reader, LiveFrame& frame) {
    frame.values.clear();
    frame.status = 0;
    if (!body || size < kLiveFrameMinLength || size > kLiveFrameMaxLength) return LiveWireError::kLength;
    Reader in(body, size);
    std::uint64_t kind = 0, flags = 0, callID = 0;
    // The results can be ignored because the minimum length already covers these 8 header bytes.
    in.Take(2, kind);
    in.Take(2, flags);
    in.Take(4, callID);
    frame.kind = static_cast<std::uint16_t>(kind);
    frame.flags = static_cast<std::uint16_t>(flags);
    frame.callID = static_cast<std::uint32_t>(callID);
    const LiveKindInfo* info = FindLiveKind(frame.kind);
    if (!info) return LiveWireError::kUnknownKind;
    // The service takes requests only; a console takes replies and notices only.
    if ((reader == LiveWireSide::kService) != (!frame.IsReply() && !frame.IsNotice()))
        return LiveWireError::kUnknownKind;
    if (frame.flags != 0) return LiveWireError::kFlags;
    // A notice answers no call, so its call id has to be 0.
    if (frame.IsNotice() && frame.callID != 0) return LiveWireError::kField;
    const LiveField* fields = info->request;
    std::size_t count = info->requestFields;
    if (frame.IsReply()) {
        std::uint64_t status = 0;
        if (!in.Take(4, status)) return LiveWireError::kField;
        // Going through 32 unsigned bits restores the sign: FF FF FF FF becomes -1, a failure.
        frame.status = static_cast<std::int32_t>(static_cast<std::uint32_t>(status));
        // A failed request answers its status alone.
        if (frame.status < 0) return in.AtEnd() ? LiveWireError::kNone : LiveWireError::kTrailing;
        fields = info->reply;
        count = info->replyFields;
    }
    if (!ReadFields(fields, count, in, frame.values)) return LiveWireError::kField;
    // Bytes left over are an error, so a field added at the end of a table on one side alone makes
    // the other side refuse the frame.
    return in.AtEnd() ? LiveWireError::kNone : LiveWireError::kTrailing;
}

// Appends one complete frame to out, so several can be gathered in one buffer. On false, out is
// unchanged. A notice's call id must be set to 0 by the caller, since ReadLiveFrame refuses any
// other.
bool WriteLiveFrame(const LiveFrame& frame, std::vector<std::uint8_t>& out) {
    const LiveKindInfo* info = FindLiveKind(frame.kind);
    if (!info || frame.flags != 0) return false;
    // The body is built apart because its length goes in front of it, and because a failure
    // halfway must leave nothing in out.
    std::vector<std::uint8_t> body;
    body.reserve(64);
    Put(body, frame.kind, 2);
    Put(body, frame.flags, 2);
    Put(body, frame.callID, 4);
    const LiveField* fields = info->request;
    std::size_t count = info->requestFields;
    if (frame.IsReply()) {
        Put(body, static_cast<std::uint32_t>(frame.status), 4);
        fields = info->reply;
        count = info->replyFields;
    }
    std::size_t at = 0;
    // A failed reply ends after its status, 8 + 4 = 12 bytes, and values in the frame are then
    // ignored. Otherwise every value must have been used: one left over means the frame does not
    // match its table.
    if (!(frame.IsReply() && frame.status < 0)) {
        if (!WriteFields(fields, count, frame.values, at, body) || at != frame.values.size()) return false;
    }
    if (body.size() < kLiveFrameMinLength || body.size() > kLiveFrameMaxLength) return false;
    // The length does not count its own four bytes: a 12-byte body goes out as 0C 00 00 00 and the
    // body, 16 bytes in all.
    Put(out, body.size(), 4);
    out.insert(out.end(), body.begin(), body.end());
    return true;
}

// Gives the next whole body, if one has arrived. False with bad unset means that more bytes are
// needed; false with bad set means the stream cannot be followed further. The body points into the
// buffer, so it must be used before the next call or before more bytes are added.
bool LiveFrameBuffer::Next(const std::uint8_t*& body, std::size_t& size, bool& bad) {
    bad = false;
    // What an earlier call handed out is dropped now.
    if (mRead > 0 && (mRead == mBytes.size() || mRead > kLiveFrameMaxLength)) {
        // Erasing moves all the bytes behind the read part, so it waits until everything is read
        // or more than a largest body's length has been used up, instead of running for every
        // small frame.
        mBytes.erase(mBytes.begin(), mBytes.begin() + static_cast<std::ptrdiff_t>(mRead));
        mRead = 0;
    }
    if (mBytes.size() - mRead < 4) return false;
    const std::uint8_t* at = mBytes.data() + mRead;
    const std::uint32_t length = static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
                                 (static_cast<std::uint32_t>(at[2]) << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
    // Tested before waiting for the body, so an impossible length is reported as soon as its four
    // bytes are in. The position stays put, and later calls report the same error, as nothing else
    // marks where the next frame begins.
    if (length < kLiveFrameMinLength || length > kLiveFrameMaxLength) {
        bad = true;
        return false;
    }
    // The prefix is not consumed yet, so the next call reads the length again once more bytes are
    // there. The subtraction cannot wrap, as at least four bytes were found above.
    if (mBytes.size() - mRead - 4 < length) return false;
    body = at + 4;
    size = length;
    mRead += 4 + length;
    return true;
}

}  // namespace plat
