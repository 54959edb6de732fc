/*
 * Runs a poll loop that speaks the framed Live protocol to consoles and answers their requests
 * from a store. Poll reads through Receive, which cuts the bytes into frames; Answer picks a
 * handler by the frame's kind, and Queue encodes the reply into the connection's buffer for Flush
 * to send. Handlers share the connection's state: its challenge, the users on its four ports and
 * the sessions it created. A logon has to come before most requests, since handlers look their
 * user up with Sender and refuse an empty port. Notices for other consoles go into those consoles'
 * buffers and are flushed at the end of the same Poll.
 */
#include "services/live/LiveService.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <deque>

#include "platform/kernel/KernelHmac.h"
#include "platform/kernel/KernelTime.h"
#include "platform/online/OnlineService.h"

namespace {

// The stored procedures of the match searches the game makes.
constexpr std::uint32_t kProcedure_QuickMatch = 1;
constexpr std::uint32_t kProcedure_OptiMatch = 2;
// Names one session by its id, so AnswerSessions looks it up with FindSession instead of filtering
// the whole list.
constexpr std::uint32_t kProcedure_SessionByID = 4;

// A connection's unsent replies past this stop its reading until they drain.
constexpr std::size_t kMaxRepliesQueued = 2 * LiveService::kMaxRequestsInFlight;

// A download into a buffer the attachment does not fit.
constexpr std::int32_t kInsufficientBuffer = static_cast<std::int32_t>(0x8007007Au);
// The friend record's state bits: online, joinable, a request the user sent, one it received.
constexpr std::uint32_t kFriendState_Online = 0x00000001;
// This bit and the next can stand together in one record, when two users have each asked the
// other.
constexpr std::uint32_t kFriendState_SentRequest = 0x40000000;
constexpr std::uint32_t kFriendState_ReceivedRequest = 0x80000000;
// The message flags: voice, text, read.
constexpr std::uint32_t kMessageFlag_Voice = 0x04;
constexpr std::uint32_t kMessageFlag_Text = 0x08;
// AnswerFriendAnswer finds the messages to remove by this type once the request is answered.
constexpr std::uint8_t kMessageType_FriendRequest = 2;
// A details reply carries a session id for this type alone; other types answer an empty value in
// its place.
constexpr std::uint8_t kMessageType_GameInvite = 3;
// An invitation's answers: 0 no, 1 yes, 2 never.
constexpr std::int32_t kInviteAnswer_Yes = 1;
// Thirty days: 30 * 24 * 60 = 43200, which still fits the 16-bit field.
constexpr std::uint16_t kFriendRequestExpireMinutes = 43200;
// The statistics every leaderboard has: the rating (64-bit) and the rank, the user's position
// by rating, which the service computes; the usage-tracking board takes a host's game record.
constexpr std::uint16_t kStat_Rating = 0xFFFE;
// AnswerStatWrite refuses a write that names it; AddStatValues fills it in from the user's place
// in the board's order.
constexpr std::uint16_t kStat_Rank = 0xFFFF;
// Writes here are checked against the users signed in on the writing console, not the players of a
// session, and replace the user's earlier rows.
constexpr std::uint32_t kLeaderboard_UsageTracker = 2;
// A 32-bit number although its field on the wire is 8 bytes wide; AnswerStatWrite keeps the low
// half.
constexpr std::uint8_t kStatType_Long = 1;
constexpr std::uint8_t kStatType_LongLong = 2;
// The feedback types a player can send.
constexpr std::uint32_t kFeedbackTypeFirst = 10;
constexpr std::uint32_t kFeedbackTypeLast = 20;

// The wall clock as a file time.
std::uint64_t NowFileTime() {
    plat::FileTime now{};
    plat::OnlineGetSystemTimeAsFileTime(&now);
    // The cast has to come before the shift: shifting a 32-bit value by 32 is undefined.
    return (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

// Writes the low n bytes, lowest first, whatever the host's byte order: 0x1234 with n = 2 gives 34
// 12. n is at most 8, since a shift by 64 is undefined, and `at` needs room for n bytes.
void PutLE(std::uint8_t* at, std::uint64_t value, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The reverse of PutLE: the bytes 34 12 give 0x1234. No length is checked here, so the caller must
// know that n bytes are there.
std::uint64_t GetLE(const std::uint8_t* at, std::size_t n) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < n; ++i) value |= static_cast<std::uint64_t>(at[i]) << (8 * i);
    return value;
}

// The 64-byte summary of a message as the console reads it.
void AddSummary(plat::LiveFrame& frame, const LiveMessageRow& row) {
    // Zeroed first, so the gaps between the fields (bytes 8 to 11, 13 to 15, 46 and 47) and the
    // unused end of the name go out as zeros and not as stack contents.
    std::uint8_t summary[plat::kLiveMessageSummarySize] = {};
    PutLE(summary + 0, row.senderID, 8);
    summary[12] = row.type;
    PutLE(summary + 16, row.context, 8);
    PutLE(summary + 24, row.sentTime, 8);
    PutLE(summary + 32, row.id, 4);
    PutLE(summary + 36, row.flags, 4);
    PutLE(summary + 40, row.titleID, 4);
    PutLE(summary + 44, row.expireMinutes, 2);
    // At most 15 characters and the zero.
    std::memcpy(summary + 48, row.senderGamertag.data(), std::min<std::size_t>(row.senderGamertag.size(), 15));
    frame.AddBytes(summary, sizeof summary);
}

// Folds ASCII letters only; a letter outside A to Z has to match exactly.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// True when the text holds the word, without regard to case.
bool HoldsWord(const std::u16string& text, const std::u16string& word) {
    // Without the first test an empty word would match at once, since the inner loop ends with i
    // == word.size() == 0, and each text checked would count as blocked.
    if (word.empty() || word.size() > text.size()) return false;
    // Tries each start in turn, so a word is found inside a longer one as well: "seashell" holds
    // "shell".
    for (std::size_t at = 0; at + word.size() <= text.size(); ++at) {
        std::size_t i = 0;
        while (i < word.size() && Lower(text[at + i]) == Lower(word[i])) ++i;
        if (i == word.size()) return true;
    }
    return false;
}

// Multiplies before dividing to keep the part below a second: 2500000 ticks at 1000000 a second
// give 2500 ms, where dividing first would give 2000.
std::uint64_t MonotonicMs() { return plat::PerformanceCounter() * 1000 / plat::PerformanceFrequency(); }

}  // namespace

// One port's sign-in state. Assigning a fresh User() signs the port out; userID means something
// only while signedIn is true.
struct LiveService::User {
    bool signedIn = false;
    std::uint64_t userID = 0;
};

// Everything kept for one console. mConnections owns it through a unique_ptr, so a reference to it
// stays good while the vector grows or closes a gap; it ends only when its own entry is erased.
struct LiveService::Connection {
    plat::SocketHandle socket = plat::kInvalidSocket;
    // Sent in the hello and used in checking logon proofs, which ties a proof to the connection it
    // was made for.
    std::uint8_t challenge[plat::kLiveChallengeSize] = {};
    // The users of the last logon, by port, and the sessions this console made.
    User users[4];
    // The list decides who may change a session: AnswerSessionChange accepts the ids found here
    // and no others. It holds at most four, outlasts a logoff, and its sessions are deleted when
    // the connection closes.
    std::vector<std::uint64_t> sessions;
    char peer[32] = {};
    plat::LiveFrameBuffer in;
    // Encoded frames waiting to go; `sent` counts the bytes of it the socket has taken. It is
    // emptied only once the two meet, so the offsets in replyEnds stay right until then.
    std::vector<std::uint8_t> out;
    std::size_t sent = 0;
    // The end offsets in `out` of the replies not yet sent.
    std::deque<std::size_t> replyEnds;
    // Set at the connect and by each well-formed frame. Loose bytes do not renew it, so a console
    // that completes no frame still runs into the idle limit.
    std::uint64_t lastFrameMs = 0;
};

LiveService::LiveService(LiveStore& store, std::FILE* log) : mStore(store), mLog(log), mNowMs(MonotonicMs) {
    // One buffer serves all connections: Receive appends what it read to the connection's own
    // frame buffer before another read can overwrite it.
    mReceive.resize(16384);
    // No console of an earlier run is connected to answer for its sessions.
    mStore.DeleteHostedSessions();
}

// Close deletes the consoles' sessions through the store and writes to the log, so both must still
// be usable here.
LiveService::~LiveService() { Close(); }

// Writes one line a call, to stderr when no log was given, and flushes it at once so that the last
// lines are not lost if the process ends abruptly. The arguments must fit the format as in printf.
void LiveService::Log(const char* format, ...) {
    std::FILE* out = mLog ? mLog : stderr;
    std::fputs("tavrin-live: ", out);
    va_list args;
    va_start(args, format);
    std::vfprintf(out, format, args);
    va_end(args);
    std::fputc('\n', out);
    std::fflush(out);
}

// The address holds its first octet in the top byte: 0x7F000001 is logged as 127.0.0.1. The
// success line prints mPort, which ListenTcp fills in; the failure line prints the port that was
// asked for.
bool LiveService::Listen(std::uint32_t address, std::uint16_t port) {
    mListener = plat::ListenTcp(address, port, static_cast<int>(kMaxConnections), &mPort);
    const unsigned a = address;
    if (mListener == plat::kInvalidSocket) {
        Log("cannot listen on %u.%u.%u.%u:%u", a >> 24, (a >> 16) & 255, (a >> 8) & 255, a & 255, port);
        return false;
    }
    if (address != plat::kLoopbackAddress)
        Log("warning: listening beyond loopback; the wire is not encrypted");
    Log("listening on %u.%u.%u.%u:%u", a >> 24, (a >> 16) & 255, (a >> 8) & 255, a & 255, mPort);
    return true;
}

// Drops from the back, so that no remaining element has to move; each drop also deletes the
// console's sessions from the store.
void LiveService::Close() {
    while (!mConnections.empty()) Drop(mConnections.size() - 1, "the service stops");
    plat::CloseSocket(mListener);
    // Poll tests for this value and leaves a closed listener out of its set.
    mListener = plat::kInvalidSocket;
}

// The session deletes and the log line still use the connection, so they come before the erase
// that destroys it. Later connections move down one index, so a caller closing several must go
// from the highest index to the lowest.
void LiveService::Drop(std::size_t index, const char* why) {
    Connection& connection = *mConnections[index];
    DeleteSessionsOf(connection);
    plat::CloseSocket(connection.socket);
    Log("connection from %s closed: %s", connection.peer, why);
    mConnections.erase(mConnections.begin() + static_cast<std::ptrdiff_t>(index));
    mOpen = mConnections.size();
}

// Takes waiting connections until none is left, so one wakeup empties the listener's backlog. A
// new console's hello is only buffered here; the last pass of Poll sends it.
void LiveService::Accept() {
    for (;;) {
        const plat::SocketHandle socket = plat::AcceptConnection(mListener, 0);
        if (socket == plat::kInvalidSocket) return;
        char peer[32];
        plat::SocketPeerName(socket, peer, sizeof peer);
        // A console over the limit is taken and closed at once. Left in the backlog, it would keep
        // the listener readable and wake Poll again and again.
        if (mConnections.size() >= kMaxConnections) {
            plat::CloseSocket(socket);
            Log("connection from %s refused: %zu connections open", peer, kMaxConnections);
            continue;
        }
        auto connection = std::make_unique<Connection>();
        connection->socket = socket;
        std::snprintf(connection->peer, sizeof connection->peer, "%s", peer);
        // Starts the idle clock now; counted from 0, a console that has sent nothing yet could be
        // dropped on the next turn.
        connection->lastFrameMs = mNowMs();
        plat::LiveFrame hello;
        hello.kind = plat::kLiveNotice_Hello;
        hello.AddInteger(plat::kLiveProtocolVersion);
        std::uint8_t challenge[plat::kLiveChallengeSize];
        // No connection is opened without a random challenge. The socket is closed before anything
        // of it is stored, and the loop goes on with the next one.
        if (!plat::CryptoRandomBytes(challenge, sizeof challenge)) {
            plat::CloseSocket(socket);
            Log("connection from %s refused: no random bytes for its challenge", peer);
            continue;
        }
        hello.AddBytes(challenge, sizeof challenge);
        // AnswerLogon checks proofs against this copy, so it must be the very bytes the hello
        // carries.
        std::memcpy(connection->challenge, challenge, sizeof challenge);
        // Written to the buffer directly and not through Queue, so the hello does not count among
        // the replies the limits are measured by.
        plat::WriteLiveFrame(hello, connection->out);
        mConnections.push_back(std::move(connection));
        mOpen = mConnections.size();
        Log("connection from %s opened (%zu open)", peer, mConnections.size());
    }
}

// Encodes a frame at the end of the connection's buffer and records where it ends, which is how
// Flush later tells which replies are gone. Notices pass through here too, so they count toward
// the same limits as replies.
void LiveService::Queue(Connection& connection, const plat::LiveFrame& frame) {
    if (!plat::WriteLiveFrame(frame, connection.out)) {
        // A reply this service made that the table refuses: answer the failure instead.
        plat::LiveFrame failed;
        // The kind and the call id are kept, so the console can still match the failure to the
        // call it is waiting on.
        failed.kind = frame.kind;
        failed.callID = frame.callID;
        failed.status = XONLINE_E_SERVER_ERROR;
        plat::WriteLiveFrame(failed, connection.out);
        Log("reply of kind 0x%04x to %s did not fit the wire; answered a server error", frame.kind, connection.peer);
    }
    connection.replyEnds.push_back(connection.out.size());
}

// Sends what the socket takes without waiting. A full socket is no failure: the rest stays
// buffered, and Poll asks for POLLOUT while there is any. False means the connection is broken and
// has to be closed.
bool LiveService::Flush(Connection& connection) {
    while (connection.sent < connection.out.size()) {
        // MSG_NOSIGNAL turns a send to a console that has gone into an error instead of SIGPIPE,
        // which by default ends the process. MSG_DONTWAIT keeps one slow console from holding up
        // the others.
        const ssize_t n = ::send(connection.socket, connection.out.data() + connection.sent,
                                 connection.out.size() - connection.sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            connection.sent += static_cast<std::size_t>(n);
            continue;
        }
        // A signal came before anything was sent; the same bytes are tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        return false;
    }
    // A reply counts as sent when its last byte has gone: with ends at 40 and 100 and `sent` at
    // 60, the first entry is removed and the second stays.
    while (!connection.replyEnds.empty() && connection.replyEnds.front() <= connection.sent)
        connection.replyEnds.pop_front();
    // The ends are offsets from the start of `out`, so the buffer, `sent` and the ends must be
    // reset together. After a partial send nothing is trimmed.
    if (connection.sent == connection.out.size()) {
        connection.out.clear();
        connection.sent = 0;
        connection.replyEnds.clear();
    }
    return true;
}

// Reads once from the socket and answers the whole frames gathered so far; the start of an
// unfinished one waits in `in` for the next read. False asks Poll to close the connection, with
// the reason already logged.
bool LiveService::Receive(Connection& connection) {
    // With too many replies waiting nothing is read: the bytes stay in the kernel, and TCP's flow
    // control slows the console down until it takes its replies.
    if (connection.replyEnds.size() >= kMaxRepliesQueued) return true;
    const int got = plat::SocketReceive(connection.socket, mReceive.data(), mReceive.size(), 0);
    // A negative result is taken as the end of the connection; 0 just means that nothing was read.
    if (got < 0) {
        Log("connection from %s closed by the console", connection.peer);
        return false;
    }
    connection.in.Append(mReceive.data(), static_cast<std::size_t>(got));
    const std::uint8_t* body = nullptr;
    std::size_t size = 0;
    bool bad = false;
    while (connection.in.Next(body, size, bad)) {
        plat::LiveFrame request;
        // The handlers index request.values by position for their kind, so a frame that fails this
        // check must not get as far as Answer.
        const plat::LiveWireError error = plat::ReadLiveFrame(body, size, plat::LiveWireSide::kService, request);
        if (error != plat::LiveWireError::kNone) {
            Log("connection from %s closed: malformed frame of kind 0x%04x (%s)", connection.peer, request.kind,
                plat::LiveWireErrorText(error));
            return false;
        }
        connection.lastFrameMs = mNowMs();
        if (!Answer(connection, request)) return false;
    }
    // Next also returns false for a length out of range, and `bad` tells that apart from waiting
    // for more bytes. The start of the next frame cannot be found after it, so the connection
    // ends; the frames before it have been answered.
    if (bad) {
        Log("connection from %s closed: malformed frame (length out of range)", connection.peer);
        return false;
    }
    return true;
}

// Gives the reply the request's call id and its kind with the reply bit set, lets one handler fill
// in status and values, and queues it at the end. Since the reply is queued last, a notice the
// handler raises for the same console goes out ahead of it.
bool LiveService::Answer(Connection& connection, const plat::LiveFrame& request) {
    plat::LiveFrame reply;
    reply.kind = static_cast<std::uint16_t>(request.kind | plat::kLiveReplyBit);
    reply.callID = request.callID;
    // Past this many unsent replies the request is not carried out, only answered with an error.
    // Reading stops at twice the number, so in between a console still gets an answer to its
    // calls.
    if (connection.replyEnds.size() >= kMaxRequestsInFlight) {
        reply.status = XONLINE_E_SERVER_ERROR;
        Queue(connection, reply);
        return true;
    }
    switch (request.kind) {
        // Searches, probes and keep-alives are answered without asking for a signed-in user, so
        // the connection is not passed on for them.
        case plat::kLiveKind_MatchSearch:
        case plat::kLiveKind_MatchSessionFindFromID: AnswerSessions(request, reply); break;
        case plat::kLiveKind_QosLookup: AnswerQos(request, reply); break;
        // Receive has already renewed the idle clock; all that is left is to answer.
        case plat::kLiveKind_KeepAlive: reply.status = XONLINETASK_S_SUCCESS; break;
        case plat::kLiveKind_Logon: AnswerLogon(connection, request, reply); break;
        case plat::kLiveKind_Logoff: AnswerLogoff(connection, request, reply); break;
        case plat::kLiveKind_Presence: AnswerPresence(connection, request, reply); break;
        case plat::kLiveKind_SessionCreate: AnswerSessionCreate(connection, request, reply); break;
        // Kinds that need the same checks share a handler, which looks at request.kind again where
        // they differ.
        case plat::kLiveKind_SessionUpdate:
        case plat::kLiveKind_SessionDelete:
        case plat::kLiveKind_QosListen: AnswerSessionChange(connection, request, reply); break;
        case plat::kLiveKind_Offerings: AnswerOfferings(connection, request, reply); break;
        case plat::kLiveKind_SaveLogonState: AnswerLogonState(connection, request, reply); break;
        case plat::kLiveKind_MessageEnumerate:
        case plat::kLiveKind_MessageDetails:
        case plat::kLiveKind_MessageAttachment:
        case plat::kLiveKind_MessageSetFlags:
        case plat::kLiveKind_MessageDelete: AnswerMessages(connection, request, reply); break;
        case plat::kLiveKind_MessageSend: AnswerMessageSend(connection, request, reply); break;
        case plat::kLiveKind_GameInviteAnswer: AnswerInviteAnswer(connection, request, reply); break;
        case plat::kLiveKind_FriendsList: AnswerFriends(connection, request, reply); break;
        case plat::kLiveKind_FriendsRequest: AnswerFriendRequest(connection, request, reply); break;
        case plat::kLiveKind_FriendsAnswer: AnswerFriendAnswer(connection, request, reply); break;
        case plat::kLiveKind_FeedbackSend: AnswerFeedback(connection, request, reply); break;
        case plat::kLiveKind_StringVerify: AnswerVerify(connection, request, reply); break;
        case plat::kLiveKind_StatRead: AnswerStatRead(connection, request, reply); break;
        case plat::kLiveKind_StatWrite: AnswerStatWrite(connection, request, reply); break;
        case plat::kLiveKind_StatLeaderEnumerate: AnswerLeaderEnumerate(connection, request, reply); break;
        case plat::kLiveKind_MutelistGet: AnswerMutelist(connection, request, reply); break;
        case plat::kLiveKind_TeamEnumerate: AnswerTeamEnumerate(connection, request, reply); break;
        case plat::kLiveKind_TeamMembers: AnswerTeamMembers(connection, request, reply); break;
        case plat::kLiveKind_TeamCreate:
        case plat::kLiveKind_TeamDelete:
        case plat::kLiveKind_TeamSetProperties:
        case plat::kLiveKind_TeamRecruit:
        case plat::kLiveKind_TeamAnswer:
        case plat::kLiveKind_TeamMemberRemove:
        case plat::kLiveKind_TeamMemberSetPrivileges: AnswerTeamChange(connection, request, reply); break;
        case plat::kLiveKind_CompetitionCreate: AnswerCompetitionCreate(connection, request, reply); break;
        case plat::kLiveKind_CompetitionSearch:
        case plat::kLiveKind_CompetitionFind: AnswerCompetitionQuery(connection, request, reply); break;
        case plat::kLiveKind_MutelistSet: AnswerMutelistSet(connection, request, reply); break;
        default: reply.status = XONLINE_E_SERVER_ERROR; break;
    }
    Queue(connection, reply);
    return true;
}

namespace {

// What a stored procedure matches and answers: the attribute position each parameter is
// compared with (-1: not compared), and the positions of the attributes it answers, in the
// order of VokGameInfo's session attributes (0 lobby, 1 status, 2 version, 3 locked, 4 most
// players, 5 players, 6 elapsed, 7 game type, 8 name, 9 rank, 10 scores, 11 packages, 12 team).
struct Procedure {
    std::uint32_t id;
    // Indexed by the parameter's number; a parameter past the end is not compared either.
    std::vector<int> matched;
    std::vector<int> answered;
};

// A quick match, for example, compares parameter 0 with attribute 0 (lobby) and parameter 1 with
// attribute 2 (version), and answers attributes 8 and 11. An OptiMatch ignores its parameters 0, 1
// and 3. The lookup by id has nothing to match, since the id alone picks the session.
const Procedure kProcedures[] = {
    {kProcedure_QuickMatch, {0, 2}, {8, 11}},
    {kProcedure_OptiMatch, {-1, -1, 9, -1, 0, 2, 12}, {8, 6, 5, 4, 9, 7, 11, 12}},
    {kProcedure_SessionByID, {}, {4, 5, 3, 11}},
};

// Compares in 64 bits, so a number too large for an id finds nothing instead of being cut down to
// one that exists. An unknown id gives null.
const Procedure* FindProcedure(std::uint64_t id) {
    for (const Procedure& procedure : kProcedures)
        if (procedure.id == id) return &procedure;
    return nullptr;
}

// The bandwidth a host answered for reports: a local network's 10 Mbit/s.
constexpr std::uint64_t kHostBitsPerSecond = 10000000;

// Entry 1 is the open public places, beside the filled ones in entry 0, as the log line of an
// update counts them. Entry 3 counts as open too, so a session with only those left still has
// room.
bool HasOpenSlots(const LiveSessionRow& row) { return row.slots[1] + row.slots[3] > 0; }

// Session ids travel as 8 bytes, lowest first. KeyIDOf reads them back, and the two must keep the
// same order.
void AddKeyID(plat::LiveFrame& frame, std::uint64_t id) {
    std::uint8_t bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(id >> (8 * i));
    frame.AddBytes(bytes, sizeof bytes);
}

// Reads at most 8 bytes; a shorter value leaves the upper bits zero.
std::uint64_t KeyIDOf(const plat::LiveValue& value) {
    std::uint64_t id = 0;
    for (std::size_t i = 0; i < value.bytes.size() && i < 8; ++i) id |= std::uint64_t{value.bytes[i]} << (8 * i);
    return id;
}

// Reads the slot counts and attributes a create or an update carries from values[at].
void ReadSessionContent(const std::vector<plat::LiveValue>& values, std::size_t at, LiveSessionRow& row) {
    // The layout from `at` is four slot counts, the number of attributes, then four values for
    // each: id, kind, integer, text. With at = 1, the attribute with i = 2 starts at values[1 + 5
    // + 8] = values[14].
    for (int i = 0; i < 4; ++i) row.slots[i] = static_cast<std::uint32_t>(values[at + i].integer);
    const std::size_t count = values[at + 4].integer;
    row.attributes.clear();
    for (std::size_t i = 0; i < count; ++i) {
        const plat::LiveValue* entry = &values[at + 5 + 4 * i];
        LiveAttribute& attribute = row.attributes.emplace_back();
        attribute.id = static_cast<std::uint32_t>(entry[0].integer);
        attribute.isText = entry[1].integer == plat::kLiveAttribute_Text;
        // Only the field that fits the kind is taken over: a text attribute gets integer 0, and a
        // number gets no text, whatever the console put there.
        attribute.integer = attribute.isText ? 0 : entry[2].integer;
        if (attribute.isText) attribute.text = entry[3].text;
    }
}

}  // namespace

// Finds the user a request acts for: its first value is a port, and that port must be signed in on
// this same connection. Handlers take the user's id from here and not from the request, so a
// console can act only for its own users. Null means the handler must refuse. The pointer leads
// into connection.users, so it shows later changes of that port.
const LiveService::User* LiveService::Sender(const Connection& connection, const plat::LiveFrame& request) const {
    // A frame without values gets port 4, which the range test below turns away before users[] is
    // indexed.
    const std::uint64_t port = request.values.empty() ? 4 : request.values[0].integer;
    if (port > 3 || !connection.users[port].signedIn) return nullptr;
    return &connection.users[port];
}

// This is what being online means to searches, probes and the friends list. A closed connection is
// no longer in the list, so its users count as offline right away.
bool LiveService::IsUserSignedIn(std::uint64_t userID) const {
    for (const auto& connection : mConnections)
        for (const User& user : connection->users)
            if (user.signedIn && user.userID == userID) return true;
    return false;
}

// Keeps a user on one port in the whole service, the newest logon winning. AnswerLogon calls it
// just before it marks the new port, which is passed over here.
void LiveService::SignOutElsewhere(const Connection& keep, std::uint8_t keepPort, std::uint64_t userID) {
    for (const auto& connection : mConnections) {
        for (std::uint8_t port = 0; port < 4; ++port) {
            User& user = connection->users[port];
            if (!user.signedIn || user.userID != userID) continue;
            if (connection.get() == &keep && port == keepPort) continue;
            user = User();
            // The console that is logging on gets no notice, since the logon reply tells it the
            // state of its ports.
            if (connection.get() == &keep) continue;
            plat::LiveFrame notice;
            notice.kind = plat::kLiveNotice_SignedOut;
            notice.AddInteger(port);
            notice.AddInteger(static_cast<std::uint32_t>(XONLINE_E_LOGON_KICKED_BY_DUPLICATE_LOGON));
            Queue(*connection, notice);
            Log("user %016llx signed in elsewhere: signed out of port %u of %s",
                static_cast<unsigned long long>(userID), port, connection->peer);
        }
    }
}

// Run on both ways a connection closes, Drop and the end of Poll, so that no search answers a
// session whose console has gone. The list is emptied afterwards, so a second call finds nothing
// to do.
void LiveService::DeleteSessionsOf(Connection& connection) {
    for (std::uint64_t id : connection.sessions) {
        mStore.DeleteSession(id);
        Log("session %016llx of %s deleted: its console left", static_cast<unsigned long long>(id), connection.peer);
    }
    connection.sessions.clear();
}

// Each entry (port, user id, proof) gets a status of its own, and the reply as a whole is a
// success even when entries are refused. A proof is checked by making the expected one from the
// account's key, this connection's challenge, the user id and the port, so it fits that
// combination alone.
void LiveService::AnswerLogon(Connection& connection, const plat::LiveFrame& request, plat::LiveFrame& reply) {
    // A logon replaces the connection's users.
    for (User& user : connection.users) user = User();
    const std::size_t count = request.values[0].integer;
    reply.status = XONLINETASK_S_SUCCESS;
    reply.AddInteger(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Entry i starts after the count: the second one (i = 1) is values[4] to values[6].
        const plat::LiveValue* entry = &request.values[1 + 3 * i];
        const auto port = static_cast<std::uint8_t>(entry[0].integer);
        const std::uint64_t userID = entry[1].integer;
        LiveAccount account;
        std::int32_t status = 0;  // this port signed in
        std::uint8_t expected[plat::kLiveProofSize];
        // The order counts: FindAccount loads the key the proof is made from, and the size is
        // tested before the comparison reads that many bytes. The comparison takes the same time
        // wherever the first difference lies.
        if (!mStore.FindAccount(userID, account) || entry[2].bytes.size() != plat::kLiveProofSize ||
            !plat::MakeLiveLogonProof(account.key, sizeof account.key, connection.challenge, userID, port, expected) ||
            !plat::ConstantTimeEqual(expected, entry[2].bytes.data(), sizeof expected)) {
            status = XONLINE_E_LOGON_INVALID_USER;
        } else if (connection.users[port].signedIn) {
            status = XONLINE_E_LOGON_INVALID_USER;  // the port was named twice
        } else {
            // One user named on two ports of the same logon: the first entry keeps its port and
            // the later one is refused.
            for (const User& user : connection.users)
                if (user.signedIn && user.userID == userID) status = XONLINE_E_LOGON_INVALID_USER;
        }
        std::memset(account.key, 0, sizeof account.key);
        reply.AddInteger(port);
        reply.AddInteger(static_cast<std::uint32_t>(status));
        // A refused entry is filled up to the same five values as an accepted one (port, status,
        // user id, flags, gamertag), so the entries can be read in equal steps.
        if (status < 0) {
            Log("logon of port %u from %s refused: unknown user or bad proof", port, connection.peer);
            reply.AddInteger(0);
            reply.AddInteger(0);
            reply.AddText(u"");
            continue;
        }
        // Comes after the checks, so a failed logon signs nobody out elsewhere.
        SignOutElsewhere(connection, port, userID);
        connection.users[port].signedIn = true;
        connection.users[port].userID = userID;
        reply.AddInteger(userID);
        reply.AddInteger(account.userFlags);
        reply.AddText(std::u16string(account.gamertag.begin(), account.gamertag.end()));
        Log("%s signed in on port %u from %s", account.gamertag.c_str(), port, connection.peer);
    }
}

// The first value is a mask of ports: 5 (binary 101) signs out ports 0 and 2. No signed-in user is
// asked for, and a port that is already empty just stays empty.
void LiveService::AnswerLogoff(Connection& connection, const plat::LiveFrame& request, plat::LiveFrame& reply) {
    const std::uint64_t ports = request.values[0].integer;
    for (int port = 0; port < 4; ++port)
        if (ports & (1u << port)) connection.users[port] = User();
    // Sessions whose host left Live are not found any more; the console deletes them.
    reply.status = XONLINETASK_S_SUCCESS;
}

// The row stored here is read again by the friends list and by AnswerStatWrite, which takes the
// session from it to decide who plays together. So the presence has to be sent before a game's
// statistics are written.
void LiveService::AnswerPresence(Connection& connection, const plat::LiveFrame& request, plat::LiveFrame& reply) {
    const User* user = Sender(connection, request);
    if (!user) {
        reply.status = XONLINE_E_LOGON_INVALID_USER;
        return;
    }
    LivePresenceRow row;
    row.userID = user->userID;
    row.state = static_cast<std::uint32_t>(request.values[1].integer);
    row.sessionID = request.values[2].integer;
    reply.status = mStore.SetPresence(row) ? XONLINETASK_S_SUCCESS : XONLINE_E_SERVER_ERROR;
}

// AddSession fills in the row's id and key, which go back in the reply. The host is the signed-in
// user, not one named in the request.
void LiveService::AnswerSessionCreate(Connection& connection, const plat::LiveFrame& request, plat::LiveFrame& reply) {
    const User* user = Sender(connection, request);
    if (!user) {
        reply.status = XONLINE_E_LOGON_INVALID_USER;
        return;
    }
    LiveSessionRow row;
    ReadSessionContent(request.values, 1, row);
    // The attributes before it vary in number, so the address is taken from the end.
    row.hostAddress = request.values.back().bytes;
    row.hostUserID = user->userID;
    // Four sessions a console is the limit; it is tested first, so that a create over the limit
    // leaves nothing in the store.
    if (connection.sessions.size() >= 4 || !mStore.AddSession(row)) {
        reply.status = XONLINE_E_SERVER_ERROR;
        return;
    }
    // From here on the session is this connection's: it may be changed through it and is deleted
    // with it.
    connection.sessions.push_back(row.sessionID);
    Log("session %016llx created by %s", static_cast<unsigned long long>(row.sessionID), connection.peer);
    reply.status = XONLINETASK_S_SUCCESS;
    AddKeyID(reply, row.sessionID);
    reply.AddBytes(row.keyExchangeKey.data(), row.keyExchangeKey.size());
}

// Updates, deletes and probe settings share one check: the sender is signed in and the session was
// created over this very connection. The same user on another console would be refused.
void LiveService::AnswerSessionChange(Connection& connection, const plat::LiveFrame& request, plat::LiveFrame& reply) {
    const User* user = Sender(connection, request);
    const std::uint64_t id = KeyIDOf(request.values[1]);
    bool owned = false;
    for (std::uint64_t mine : connection.sessions) owned = owned || mine == id;
    if (!user || !owned) {
        reply.status = XONLINE_E_LOGON_INVALID_USER;
        Log("%s of session %016llx from %s refused: not its host", request.kind == plat::kLiveKind_SessionDelete
                                                                         ? "delete"
                                                                         : "change",
            static_cast<unsigned long long>(id), connection.peer);
        return;
    }
    bool ok = false;
    if (request.kind == plat::kLiveKind_SessionUpdate) {
        // Only the id, the slot counts and the attributes are filled in; the host and key fields
        // of this row keep their defaults.
        LiveSessionRow row;
        row.sessionID = id;
        // The content starts at values[2], one later than in a create, because values[1] is the
        // session's id.
        ReadSessionContent(request.values, 2, row);
        ok = mStore.UpdateSession(row);
        if (ok)
            Log("session %016llx updated by %s: %u of %u public places open", static_cast<unsigned long long>(id),
                connection.peer, row.slots[1], row.slots[0] + row.slots[1]);
    } else if (request.kind == plat::kLiveKind_SessionDelete) {
        ok = mStore.DeleteSession(id);
        for (std::size_t i = 0; i < connection.sessions.size(); ++i)
            if (connection.sessions[i] == id) connection.sessions.erase(connection.sessions.begin() + static_cast<std::ptrdiff_t>(i));
        if (ok) Log("session %016llx deleted by %s", static_cast<unsigned long long>(id), connection.peer);
    } else {
        // The stored row is read first, since the data it holds must be passed back when none is
        // being set: flags 1 starts answering with the old data, flags 5 (1 + 4) does so with new
        // data.
        std::vector<LiveSessionRow> rows;
        const auto flags = static_cast<std::uint32_t>(request.values[3].integer);
        ok = mStore.FindSession(id, rows) && !rows.empty();
        if (ok) {
            // Flag 4 sets the data; without it the data kept stays.
            const std::vector<std::uint8_t>& data = (flags & 4) ? request.values[2].bytes : rows[0].qosData;
            ok = mStore.SetSessionQos(id, data, flags);
        }
    }
    reply.status = ok ? XONLINETASK_S_SUCCESS : XONLINE_E_SERVER_ERROR;
}

void LiveService::AnswerOfferings(Connection& connection, const plat::LiveFrame& request, plat::LiveFrame& reply) {
    std::vector<std::pair<std::uint32_t, std::string>> offerings;
    if (!Sender(connection, request)) {
        reply.status = XONLINE_E_LOGON_INVALID_USER;
        return;
    }
    if (!mStore.ListOfferings(offerings)) {
        reply.status = XONLINE_E_SERVER_ERROR;
        return;
    }
    // Cut before the count is added, so that the count and the entries that follow agree.
    if (offerings.size() > 32) offerings.resize(32);
    // The status for new content is given whenever there is at least one offering; what the user
    // has already seen plays no part.
    reply.status = offerings.empty() ? XONLINETASK_S_SUCCESS : XONLINE_S_OFFERING_NEW_CONTENT;
    reply.AddInteger(offerings.size());
    for (const auto& [id, name] : offerings) {
        reply.AddInteger(id);
        reply.AddText(std::u16string(name.begin(), name.end()));
    }
}

void LiveService::AnswerLogonState(Connection& connection, const plat::LiveFrame& request, plat::LiveFrame& reply) {
    if (!Sender(connection, request)) {
        reply.status = XONLINE_E_LOGON_INVALID_USER;
        return;
    }
    // A one-use token the downloader would present in place of the user's key; this service
    // has no downloader, so it is not kept.
    std::uint8_t token[plat::kLiveLogonTokenSize];
    if (!plat::CryptoRandomBytes(token, sizeof token)) {
        reply.status = XONLINE_E_SERVER_ERROR;
        return;
    }
    reply.status = XONLINETASK_S_SUCCESS;
    reply.AddBytes(token, sizeof token);
}

// Queues a notice for the port the user is signed in on; for a user who is offline it does
// nothing. It carries just the port, so the console has to fetch the changed list itself.
void LiveService::Notify(std::uint64_t userID, std::uint16_t kind) {
    for (const auto& connection : mConnections) {
        for (std::uint8_t port = 0; port < 4; ++port) {
            if (!connection->users[port].signedIn || connection->users[port].userID != userID) continue;
            plat::LiveFrame notice;
            notice.kind = kind;
            notice.AddInteger(port);
            Queue(*connection, notice);
        }
    }
}

// Enumeration names no message and comes first. The other kinds find theirs by the signed-in
// user's id and the message's id together, so a number from someone else's inbox finds nothing.
void LiveService::AnswerMessages(Connection& connection, const plat::LiveFrame& request, plat::LiveFrame& reply) {
    const User* user = Sender(connection, request);
    if (!user) {
        reply.status = XONLINE_E_LOGON_INVALID_USER;
        return;
    }
    if (request.kind == plat::kLiveKind_MessageEnumerate) {
        std::vector<LiveMessageRow> rows;
        // Expiry is applied here: rows out of date are deleted before the list is read, so they
        // are not answered. Either step failing answers a server error.
        if (!mStore.DeleteExpiredMessages(user->userID, NowFileTime()) || !mStore.ListMessages(user->userID, rows)) {
            reply.status = XONLINE_E_SERVER_ERROR;
            return;
        }
        if (rows.size() > plat::kLiveMaxMessageSummaries) rows.resize(plat::kLiveMaxMessageSummaries);
        reply.status = XONLINETASK_S_SUCCESS;
        reply.AddInteger(rows.size());
        for (const LiveMessageRow& row : rows) AddSummary(reply, row);
        return;
    }
    const auto id = static_cast<std::uint32_t>(request.values[1].integer);
    LiveMessageRow row;
    if (!mStore.FindMessage(user->userID, id, row)) {
        reply.status = XONLINE_E_MESSAGE_INVALID_MESSAGE_ID;
        return;
    }
    reply.status = XONLINETASK_S_SUCCESS;
    switch (request.kind) {
        case plat::kLiveKind_MessageDetails:
        case plat::kLiveKind_MessageSetFlags: {
            const auto set = static_cast<std::uint32_t>(request.values[2].integer);
            const auto clear = static_cast<std::uint32_t>(request.values[3].integer);
            if ((set | clear) != 0) {
                if (!mStore.SetMessageFlags(user->userID, id, set, clear)) {
                    reply.status = XONLINE_E_SERVER_ERROR;
                    return;
                }
                // The store changed its own row; this copy must follow, so that the summary shows
                // the new flags. A bit in both masks ends up cleared: flags 8, set 32 and clear 40
                // give 0.
                row.flags = (row.flags | set) & ~clear;
            }
            // Setting flags answers the status alone; the details kind goes on to add the message.
            if (request.kind == plat::kLiveKind_MessageSetFlags) return;
            AddSummary(reply, row);
            reply.AddText(row.text);
            // Only the size, length and codec of the voice go here. Its bytes are fetched with an
            // attachment request, for which the size tells the buffer needed.
            reply.AddInteger(row.voice.size());
            reply.AddInteger(row.voiceDuration);
            reply.AddInteger(row.voiceCodec);
            std::uint8_t session[plat::kLiveSessionIDSize];
            PutLE(session, row.sessionID, sizeof session);
            if (row.type == kMessageType_GameInvite) reply.AddBytes(session, sizeof session);
            else reply.AddBytes(nullptr, 0);
            return;
        }
        // A message without voice is answered as not found rather than with empty bytes. A buffer
        // of exactly the voice's size is large enough.
        case plat::kLiveKind_MessageAttachment:
            if (row.voice.empty()) {
                reply.status = XONLINE_E_MESSAGE_PROPERTY_NOT_FOUND;
            } else if (row.voice.size() > request.values[2].integer) {
                // Never more than the console's buffer holds.
                reply.status = kInsufficientBuffer;
            } else {
                reply.AddBytes(row.voice.data(), row.voice.size());
            }
            return;
        // What is left is the delete: enumeration has returned above, and Answer sends no other
        // kinds here.
        default:
            if (!mStore.DeleteMessage(user->userID, id)) reply.status = XONLINE_E_SERVER_ERROR;
            return;
    }
}

namespace {

// The message content a send or a friend request carries from values[at]: type, flags,
// context, expire minutes, text, voice, duration, codec.
void ReadMessageContent(const std::vector<plat::LiveValue>& values, std::size_t at, LiveMessageRow& row) {
    row.type = static_cast<std::uint8_t>(values[at].integer);
    // The bits the console claims for text and voice are dropped and set again from what is really
    // there: flags 0x0C with a text and no voice come out as 0x08. Bit 0x10 is dropped and not set
    // again.
    row.flags = static_cast<std::uint32_t>(values[at + 1].integer) & ~(kMessageFlag_Text | kMessageFlag_Voice | 0x10u);
    row.context = values[at + 2].integer;
    row.expireMinutes = static_cast<std::uint16_t>(values[at + 3].integer);
    row.text = values[at + 4].text;
    row.voice = values[at + 5].bytes;
    row.voiceDuration = static_cast<std::uint32_t>(values[at + 6].integer);
    row.voiceCodec = static_cast<std::uint16_t>(values[at + 7].integer);
    // What the message holds is what it says it holds.
    if (!row.text.empty()) row.flags |= kMessageFlag_Text;
    if (!row.voice.empty()) row.flags |= kMessageFlag_Voice;
}

}  // namespace

// Stores one copy of the message for each recipient. Each gets a status of its own, so the request
// succeeds even when recipients in it are refused.
void LiveService::AnswerMessageSend(Connection& connection, const plat::LiveFrame& request, plat::LiveFrame& reply) {
    const User* user = Sender(connection, request);
    LiveAccount sender;
    if (!user || !mStore.FindAccount(user->userID, sender)) {
        reply.status = XONLINE_E_LOGON_INVALID_USER;
        return;
    }
    const std::size_t count = request.values[1].integer;
    if (count == 0) {
        reply.status = XONLINE_E_MESSAGE_INVALID_RECIPIENT;
        return;
    }
    LiveMessageRow row;
    // The recipients take two values each before the content: with three of them it starts at
    // values[2 + 2 * 3] = values[8].
    ReadMessageContent(request.values, 2 + 2 * count, row);
    // The title's own kinds only: the platform's kinds have requests of their own.
    if (row.type != 1) {
        reply.status = XONLINE_E_SERVER_ERROR;
        return;
    }
    // Set after the content is read and from the account, so nothing in the request can name
    // another sender.
    row.senderID = sender.userID;
    row.senderGamertag = sender.gamertag;
    row.sentTime = NowFileTime();
    row.titleID = plat::kLiveTitleID;
    reply.status = XONLINETASK_S_SUCCESS;
    reply.AddInteger(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t recipient = request.values[2 + 2 * i].integer;
        LiveAccount account;
        LiveFriendState state{};
        // Looks from the recipient's side: a refused row from recipient to sender means the
        // recipient has turned this sender down for good. The sender's own row plays no part.
        const bool refused = mStore.FindFriend(recipient, sender.userID, state) && state == LiveFriendState::kRefused;
        row.recipient = recipient;
        // The sender may be among the recipients: a team's motto goes to the whole team, its
        // author's own copy with it.
        if (refused || !mStore.FindAccount(recipient, account) || !mStore.AddMessage(row)) {
            reply.AddInteger(static_cast<std::uint32_t>(XONLINE_E_MESSAGE_INVALID_RECIPIENT));
            continue;
        }
        reply.AddInteger(0);
        Notify(recipient, plat::kLiveNotice_MailChanged);
    }
    Log("%s sent a message to %zu recipients", sender.gamertag.c_str(), count);
}

// Needs no message id: the record gives the inviter (bytes 0 to 7) and the session (bytes 32 to
// 39), and the user's inbox is searched for an invitation that matches both. The first match is
// answered and ends the search.
void LiveService::AnswerInviteAnswer(Connection& connection, const plat::LiveFrame& request, plat::LiveFrame& reply) {
    const User* user = Sender(connection, request);
    const std::vector<std::uint8_t>& record = request.values[1].bytes;
    if (!user || record.size() != plat::kLiveInviteAnswerSize) {
        reply.status = XONLINE_E_LOGON_INVALID_USER;
        return;
    }
    // The size test above has to come before these reads, as GetLE does not check lengths.
    const std::uint64_t inviter = GetLE(record.data(), 8);
    const std::uint64_t session = GetLE(record.data() + 32, 8);
    std::vector<LiveMessageRow> rows;
    mStore.ListMessages(user->userID, rows);
    for (const LiveMessageRow& row : rows) {
        if (row.type != kMessageType_GameInvite || row.senderID != inviter || row.sessionID != session) continue;
        // Any answer other than 1 removes the invitation, so 0 and 2 have the same effect here.
        const auto answer = static_cast<std::int32_t>(request.values[2].integer);
        // An accepted invitation stays until the game is joined; a declined one is done with.
        const bool ok = answer == kInviteAnswer_Yes ? mStore.SetMessageAnswer(user->userID, row.id, answer)
                                                    : mStore.DeleteMessage(user->userID, row.id);
        reply.status = ok ? XONLINETASK_S_SUCCESS : XONLINE_E_SERVER_ERROR;
        Log("invitation %u of user %016llx answered %d%s", row.id, static_cast<unsigned long long>(user->userID), answer,
            answer == kInviteAnswer_Yes ? "" : ", removed");
        // The console's copy of the inbox follows the removal.
        if (ok && answer != kInviteAnswer_Yes) Notify(user->userID, plat::kLiveNotice_MailChanged);
        return;
    }
    reply.status = XONLINE_E_MESSAGE_INVALID_MESSAGE_ID;
}

// Joins two directions of the friends rows: those the user holds (friends, requests sent,
// refusals) and the requests others hold toward the user. Refusals are left out of the answer but
// still hide the one refused.
void LiveService::AnswerFriends(Connection& connection, const plat::LiveFrame& request, plat::LiveFrame& reply) {
    const User* user = Sender(connection, request);
    if (!user) {
        reply.status = XONLINE_E_LOGON_INVALID_USER;
        return;
    }
    std::vector<std::pair<std::uint64_t, LiveFriendState>> rows;
    std::vector<std::uint64_t> requesters;
    if (!mStore.ListFriends(user->userID, rows) || !mStore.ListFriendRequestsTo(user->userID, requesters)) {
        reply.status = XONLINE_E_SERVER_ERROR;
        return;
    }
    struct Entry {
        std::uint64_t id;
        std::uint32_t requestBits;
    };
    std::vector<Entry> entries;
    for (const auto& [id, state] : rows) {
        if (state == LiveFriendState::kRefused) continue;
        entries.push_back({id, state == LiveFriendState::kRequested ? kFriendState_SentRequest : 0u});
    }
    // A request someone sent the user is on the user's list to be answered, though the user
    // holds no row of it; one the user refused for ever or already holds is not listed twice.
    for (const std::uint64_t id : requesters) {
        bool held = false;
        for (const auto& row : rows) held = held || row.first == id;
        if (!held) entries.push_back({id, kFriendState_ReceivedRequest});
    }
    reply.status = XONLINETASK_S_SUCCESS;
    std::size_t count = 0;
    // Holds the place of the count, which is filled in at the end because entries can be skipped
    // below.
    reply.AddInteger(0);
    for (const Entry& entry : entries) {
        LiveAccount account;
        // An entry whose account is gone is skipped without counting; once the limit is reached,
        // the rest are passed over.
        if (count == plat::kLiveMaxFriends || !mStore.FindAccount(entry.id, account)) continue;
        // A request the friend sent the user shows on the user's list too.
        LiveFriendState back{};
        std::uint32_t state = entry.requestBits;
        // Looked up only where the user has asked and waits. If the other side has asked as well,
        // both bits are set: 0x40000000 and 0x80000000 make 0xC0000000.
        if ((state & kFriendState_SentRequest) && mStore.FindFriend(entry.id, user->userID, back) &&
            back == LiveFriendState::kRequested)
            state |= kFriendState_ReceivedRequest;
        LivePresenceRow presence;
        // A logoff does not remove the stored presence, so it may be out of date. It is used only
        // while the user is signed in; otherwise session and title go out as 0.
        const bool online = IsUserSignedIn(entry.id);
        if (online && mStore.FindPresence(entry.id, presence)) state |= presence.state;
        if (online) state |= kFriendState_Online;
        reply.AddInteger(entry.id);
        reply.AddInteger(0);
        reply.AddText(std::u16string(account.gamertag.begin(), account.gamertag.end()));
        reply.AddInteger(state);
        reply.AddInteger(online ? presence.sessionID : 0);
        reply.AddInteger(online ? plat::kLiveTitleID : 0);
        ++count;
    }
    reply.values[0].integer = count;
}

// Leaves two traces: a friends row from the sender to the recipient, and a message in the
// recipient's inbox. The row is what AnswerFriendAnswer later goes by.
void LiveService::AnswerFriendRequest(Connection& connection, const plat::LiveFrame& request, plat::LiveFrame& reply) {
    const User* user = Sender(connection, request);
    LiveAccount sender, recipient;
    if (!user || !mStore.FindAccount(user->userID, sender)) {
        reply.status = XONLINE_E_LOGON_INVALID_USER;
        return;
    }
    const std::uint64_t to = request.values[1].integer;
    LiveFriendState state{};
    // The three cases answer the same status, so the reply does not tell the sender which one it
    // was.
    if (to == sender.userID || !mStore.FindAccount(to, recipient) ||
        (mStore.FindFriend(to, sender.userID, state) && state == LiveFriendState::kRefused)) {
        Log("friend request of %s refused: no such recipient, oneself, or refused for ever", sender.gamertag.c_str());
        reply.status = XONLINE_E_LOGON_INVALID_USER;
        return;
    }
    // An accepted friendship is left as it is: writing the request over it would turn a friend
    // back into someone waiting for an answer. The message below is sent all the same.
    if (!(mStore.FindFriend(sender.userID, to, state) && state == LiveFriendState::kAccepted) &&
        !mStore.SetFriend(sender.userID, to, LiveFriendState::kRequested)) {
        reply.status = XONLINE_E_SERVER_ERROR;
        return;
    }
    LiveMessageRow row;
    // The content is optional, and values[2] says whether it follows. Type, context, expiry and
    // sender are set after it, so what the console sent for them does not count.
    if (request.values[2].integer != 0) ReadMessageContent(request.values, 3, row);
    row.type = kMessageType_FriendRequest;
    row.flags &= kMessageFlag_Text | kMessageFlag_Voice;
    row.context = 0;
    row.expireMinutes = kFriendRequestExpireMinutes;
    row.recipient = to;
    row.senderID = sender.userID;
    row.senderGamertag = sender.gamertag;
    row.sentTime = NowFileTime();
    row.titleID = plat::kLiveTitleID;
    reply.status = mStore.AddMessage(row) ? XONLINETASK_S_SUCCESS : XONLINE_E_SERVER_ERROR;
    // The friends row is stored by now, so both users' lists have to be read again, even if
    // storing the message failed.
    Notify(to, plat::kLiveNotice_MailChanged);
    Notify(to, plat::kLiveNotice_FriendsChanged);
    Notify(sender.userID, plat::kLiveNotice_FriendsChanged);
}

// Answer 1 accepts, 2 refuses for good, and another value simply declines. Only a request still
// waiting can be answered: without a row from the asker in that state it is refused.
void LiveService::AnswerFriendAnswer(Connection& connection, const plat::LiveFrame& request, plat::LiveFrame& reply) {
    const User* user = Sender(connection, request);
    if (!user) {
        reply.status = XONLINE_E_LOGON_INVALID_USER;
        return;
    }
    const std::uint64_t from = request.values[1].integer;
    const std::uint64_t answer = request.values[2].integer;
    LiveFriendState state{};
    if (!mStore.FindFriend(from, user->userID, state) || state != LiveFriendState::kRequested) {
        reply.status = XONLINE_E_MESSAGE_INVALID_RECIPIENT;
        return;
    }
    bool ok = false;
    if (answer == 1) {
        // A friendship is two rows, one each way, because a user's list is read from the rows that
        // user holds.
        ok = mStore.SetFriend(from, user->userID, LiveFriendState::kAccepted) &&
             mStore.SetFriend(user->userID, from, LiveFriendState::kAccepted);
    } else {
        // Declining takes away the asker's row, so the asker may ask again. Answer 2 also leaves a
        // refused row on the user's side, which later requests and messages from the asker run
        // into.
        ok = mStore.DeleteFriend(from, user->userID);
        if (ok && answer == 2) ok = mStore.SetFriend(user->userID, from, LiveFriendState::kRefused);
    }
    // The answered request's messages are done with (the console drops its copies itself).
    std::vector<LiveMessageRow> rows;
    // Someone who asked several times has left several messages, so all of that sender's requests
    // are removed. `ok` stops the deletes after the first one that fails.
    if (ok) ok = mStore.ListMessages(user->userID, rows);
    for (const LiveMessageRow& row : rows)
        if (ok && row.type == kMessageType_FriendRequest && row.senderID == from)
            ok = mStore.DeleteMessage(user->userID, row.id);
    reply.status = ok ? XONLINETASK_S_SUCCESS : XONLINE_E_SERVER_ERROR;
    Notify(from, plat::kLiveNotice_FriendsChanged);
    Notify(user->userID, plat::kLiveNotice_FriendsChanged);
}

void LiveService::AnswerFeedback(Connection& connection, const plat::LiveFrame& request, plat::LiveFrame& reply) {
    const User* user = Sender(connection, request);
    if (!user) {
        reply.status = XONLINE_E_LOGON_INVALID_USER;
        return;
    }
    const std::uint64_t offender = request.values[1].integer;
    const std::uint64_t type = request.values[2].integer;
    // The range, both ends included, is tested on the 64-bit value before the cast: 4294967306 cut
    // to 32 bits would be 10 and would pass.
    if (type < kFeedbackTypeFirst || type > kFeedbackTypeLast ||
        !mStore.AddFeedback(user->userID, offender, static_cast<std::uint32_t>(type), request.values[3].text)) {
        reply.status = XONLINE_E_SERVER_ERROR;
        return;
    }
    Log("feedback of type %u from user %016llx on user %016llx", static_cast<unsigned>(type),
        static_cast<unsigned long long>(user->userID), static_cast<unsigned long long>(offender));
    reply.status = XONLINETASK_S_SUCCESS;
}

// Answers one status a string, in the order sent; the strings start at values[3]. A string is
// offensive when it holds at least one blocked word, and with no words loaded each one passes.
void LiveService::AnswerVerify(Connection& connection, const plat::LiveFrame& request, plat::LiveFrame& reply) {
    if (!Sender(connection, request)) {
        reply.status = XONLINE_E_LOGON_INVALID_USER;
        return;
    }
    const std::size_t count = request.values[2].integer;
    if (count == 0) {
        reply.status = XONLINE_E_SERVER_ERROR;
        return;
    }
    reply.status = XONLINETASK_S_SUCCESS;
    reply.AddInteger(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::u16string& text = request.values[3 + i].text;
        bool blocked = false;
        // Once a word is found, `blocked ||` skips the search for the rest.
        for (const std::u16string& word : mBlockedWords) blocked = blocked || HoldsWord(text, word);
        reply.AddInteger(blocked ? static_cast<std::uint32_t>(XONLINE_E_STRING_OFFENSIVE) : 0u);
    }
}

// Gathers rows in one of three ways (a lookup by id, the procedure that looks up by id, or a scan
// of all sessions against the parameters), then filters and encodes them in one place. `procedure`
// stays null for the plain lookup, whose results therefore carry no attributes.
void LiveService::AnswerSessions(const plat::LiveFrame& request, plat::LiveFrame& reply) {
    std::vector<LiveSessionRow> rows;
    const Procedure* procedure = nullptr;
    std::uint64_t maxResults = 50;
    bool ok = false;
    if (request.kind == plat::kLiveKind_MatchSessionFindFromID) {
        ok = mStore.FindSession(request.values[0].integer, rows);
    } else {
        procedure = FindProcedure(request.values[0].integer);
        maxResults = request.values[1].integer;
        if (!procedure) {
            reply.status = XONLINE_E_QUERY_PROCEDURE_NOT_FOUND;
            return;
        }
        // Each parameter is two values, a null flag and the number: parameter p sits at 3 + 2p and
        // 4 + 2p, so parameter 2 is values[7] and values[8].
        const std::uint64_t parameters = request.values[2].integer;
        // What was asked, a null parameter as "-" (the search's own words, no user data).
        std::string asked;
        for (std::uint64_t p = 0; p < parameters; ++p)
            asked += request.values[3 + 2 * p].integer != 0 ? " -" : " " + std::to_string(request.values[4 + 2 * p].integer);
        Log("match search by query %u:%s", static_cast<unsigned>(procedure->id), asked.c_str());
        if (procedure->id == kProcedure_SessionByID) {
            // The lookup needs its id: no parameter, or a null one, is an error and not an empty
            // result.
            if (parameters < 1 || request.values[3].integer != 0) {
                reply.status = XONLINE_E_SERVER_ERROR;
                return;
            }
            ok = mStore.FindSession(request.values[4].integer, rows);
        } else {
            ok = mStore.FindSessions(rows);
            // Each non-null parameter against the attribute its procedure compares it with.
            std::vector<LiveSessionRow> matched;
            for (LiveSessionRow& row : rows) {
                bool match = true;
                for (std::uint64_t p = 0; p < parameters && match; ++p) {
                    const bool isNull = request.values[3 + 2 * p].integer != 0;
                    const std::uint64_t value = request.values[4 + 2 * p].integer;
                    // A parameter the procedure has no position for is ignored, so sending too
                    // many does not make the search fail.
                    const int position = p < procedure->matched.size() ? procedure->matched[p] : -1;
                    if (isNull || position < 0) continue;
                    // An attribute that is missing or is a text fails the match, so a session
                    // without it drops out as soon as that parameter is given.
                    match = static_cast<std::size_t>(position) < row.attributes.size() &&
                            !row.attributes[position].isText && row.attributes[position].integer == value;
                }
                if (match) matched.push_back(std::move(row));
            }
            rows.swap(matched);
        }
    }
    if (!ok) {
        reply.status = XONLINE_E_SERVER_ERROR;
        return;
    }
    // Only sessions with room whose host is on Live now (or the fixture's) are answered.
    std::vector<LiveSessionRow> answered;
    // Applies to lookups by id as well: a full session, or one whose host has signed out, is not
    // found even by a console that knows its id.
    for (LiveSessionRow& row : rows)
        if (HasOpenSlots(row) && (row.seeded || IsUserSignedIn(row.hostUserID))) answered.push_back(std::move(row));
    // Cut to what was asked and then to 50, whatever was asked; asking for 0 results gives an
    // empty list.
    if (answered.size() > maxResults) answered.resize(maxResults);
    if (answered.size() > 50) answered.resize(50);
    reply.status = XONLINETASK_S_SUCCESS;
    reply.AddInteger(answered.size());
    for (const LiveSessionRow& row : answered) {
        reply.AddBytes(row.hostAddress.data(), row.hostAddress.size());
        AddKeyID(reply, row.sessionID);
        reply.AddBytes(row.keyExchangeKey.data(), row.keyExchangeKey.size());
        const std::vector<int> none;
        const std::vector<int>& positions = procedure ? procedure->answered : none;
        reply.AddInteger(positions.size());
        for (int position : positions) {
            // An attribute the session lacks goes out as a default one, so each result has the
            // same number of attributes in the procedure's order.
            const LiveAttribute attribute =
                static_cast<std::size_t>(position) < row.attributes.size() ? row.attributes[position] : LiveAttribute();
            reply.AddInteger(attribute.isText ? 1 : 0);
            reply.AddInteger(attribute.integer);
            reply.AddText(attribute.text);
        }
    }
}

void LiveService::AnswerQos(const plat::LiveFrame& request, plat::LiveFrame& reply) {
    // A host's probe is answered here on the host's behalf while its session answers probes
    // (the consoles share one machine and this service); the service answers for itself.
    const std::uint64_t hosts = request.values[0].integer;
    // The host addresses lie between the counts: with two hosts, `services` is values[3], `probes`
    // is values[4] and the rate is values[5].
    const std::uint64_t services = request.values[1 + hosts].integer;
    const std::uint64_t probes = request.values[2 + hosts].integer;
    const std::uint64_t bitsPerSecond = request.values[3 + hosts].integer;
    std::vector<LiveSessionRow> sessions;
    // The sessions are read once for all hosts, and not at all when only services are asked about.
    if (hosts > 0) mStore.FindSessions(sessions);
    reply.status = XONLINETASK_S_SUCCESS;
    reply.AddInteger(hosts + services);
    for (std::uint64_t i = 0; i < hosts + services; ++i) {
        // Entries from `hosts` on are the service's own and answer without a lookup.
        bool answers = i >= hosts;
        std::vector<std::uint8_t> data;
        if (!answers) {
            const std::vector<std::uint8_t>& address = request.values[1 + i].bytes;
            for (const LiveSessionRow& row : sessions) {
                // A host is known by its address alone. The first session with that address
                // decides, and the break below keeps a later one from changing the answer.
                if (row.hostAddress != address) continue;
                // Flag 1 answers, flag 2 stops answering.
                answers = (row.qosFlags & 1) && !(row.qosFlags & 2) && (row.seeded || IsUserSignedIn(row.hostUserID));
                if (answers) data = row.qosData;
                break;
            }
        }
        reply.AddInteger(answers ? 1 : 0);
        reply.AddInteger(answers ? (probes > 255 ? 255 : probes) : 0);
        reply.AddInteger(0);
        // No bandwidth can be measured to a host that is answered for: a host is as near as
        // the one machine's network, whose rate is given; the service's own entries answer
        // at the probes' rate.
        const std::uint64_t bandwidth = i < hosts ? kHostBitsPerSecond : bitsPerSecond;
        reply.AddInteger(answers ? bandwidth : 0);
        reply.AddInteger(answers ? bandwidth : 0);
        // Added even when empty, so that each entry keeps its six values.
        reply.Add().bytes = data;
    }
}

// One turn of the service, to be called over and over: it waits until a socket is ready, an idle
// limit falls due or timeoutMs is over, then reads, sends, closes and accepts. Nothing is sent or
// received outside of it.
void LiveService::Poll(std::uint32_t timeoutMs) {
    std::vector<pollfd> fds;
    fds.reserve(mConnections.size() + 1);
    // The listener takes index 0 when it is open and shifts the connections by one, which `first`
    // makes up for below.
    if (mListener != plat::kInvalidSocket) fds.push_back(pollfd{mListener, POLLIN, 0});
    for (const auto& connection : mConnections) {
        // While too many replies wait, POLLIN is not asked for; otherwise poll would return at
        // once for data that Receive leaves unread. POLLOUT is asked for only with bytes to send,
        // since an idle socket is usually writable.
        short events = connection->replyEnds.size() >= kMaxRepliesQueued ? 0 : POLLIN;
        if (connection->sent < connection->out.size()) events |= POLLOUT;
        fds.push_back(pollfd{connection->socket, events, 0});
    }
    const std::uint64_t now = mNowMs();
    std::uint64_t wait = timeoutMs;
    for (const auto& connection : mConnections) {
        const std::uint64_t due = connection->lastFrameMs + kIdleLimitMs;
        // A limit already past gives a wait of 0; testing that first also keeps the unsigned
        // subtraction from wrapping. With timeoutMs at 1000 and 200 ms left for one console, poll
        // waits 200 ms.
        wait = due <= now ? 0 : (due - now < wait ? due - now : wait);
    }
    // After an interruption the turn goes on: the revents are still 0, so no socket is read, but
    // waiting bytes are sent and idle limits checked.
    if (::poll(fds.data(), fds.size(), static_cast<int>(wait)) < 0 && errno != EINTR) return;

    // Connections first (the indices of fds follow mConnections), then the new ones.
    const std::size_t first = mListener != plat::kInvalidSocket ? 1 : 0;
    const std::size_t existing = mConnections.size();
    // Closing is only noted in the loop and done after it. An erase in between would shift
    // mConnections away from the indices of fds.
    std::vector<bool> closing(existing, false);
    std::vector<const char*> why(existing, nullptr);
    for (std::size_t i = 0; i < existing; ++i) {
        Connection& connection = *mConnections[i];
        const short revents = fds[first + i].revents;
        // POLLHUP and POLLERR are reported without being asked for; the read then finds the end or
        // the error.
        if ((revents & (POLLIN | POLLHUP | POLLERR)) && !Receive(connection)) {
            closing[i] = true;
            why[i] = nullptr;
            continue;
        }
        // Sends the replies to the frames just read in the same turn, without waiting for POLLOUT.
        if (!Flush(connection)) {
            closing[i] = true;
            why[i] = "the send failed";
            continue;
        }
        // Tested after the read, so a frame that arrived just in time still counts.
        if (mNowMs() - connection.lastFrameMs >= kIdleLimitMs) {
            closing[i] = true;
            why[i] = "no frame for 60 s";
        }
    }
    // Counts down so that an erase moves only connections already dealt with. The decrement inside
    // the test lets the unsigned index reach 0 without wrapping.
    for (std::size_t i = existing; i-- > 0;) {
        if (!closing[i]) continue;
        if (why[i]) {
            Drop(i, why[i]);
        } else {
            // Receive has said why.
            DeleteSessionsOf(*mConnections[i]);
            plat::CloseSocket(mConnections[i]->socket);
            mConnections.erase(mConnections.begin() + static_cast<std::ptrdiff_t>(i));
            mOpen = mConnections.size();
        }
    }
    if (first && (fds[0].revents & POLLIN)) Accept();
    // A request can queue notices for a console already passed in the loop, and Accept leaves
    // hellos behind; this pass sends both now. A send that fails here is met again by the Flush of
    // a later turn, which closes the connection.
    for (const auto& connection : mConnections) Flush(*connection);
}

namespace {

// The position (from 1) of the user on a board's users by rating, or 0.
std::uint64_t PositionOn(const std::vector<std::uint64_t>& board, std::uint64_t userID) {
    for (std::size_t i = 0; i < board.size(); ++i)
        if (board[i] == userID) return i + 1;
    return 0;
}

}  // namespace

// Writes one record of fixed size for each statistic asked for, in that order: a type byte, then
// the value in 8 bytes, lowest first. A statistic the user does not have stays zero, its type byte
// included. The callers have checked that `ids` is a whole number of ids; `board` is needed for
// the rank alone.
void LiveService::AddStatValues(std::uint64_t userID, std::uint32_t leaderboardID, const std::vector<std::uint8_t>& ids,
                                const std::vector<std::uint64_t>& board, plat::LiveValue& out) {
    std::vector<LiveStatRow> rows;
    mStore.ListStats(userID, leaderboardID, rows);
    out.bytes.assign(ids.size() / plat::kLiveStatIDSize * plat::kLiveStatValueSize, 0);
    for (std::size_t i = 0; i * plat::kLiveStatIDSize < ids.size(); ++i) {
        const auto id = static_cast<std::uint16_t>(GetLE(&ids[i * plat::kLiveStatIDSize], 2));
        std::uint8_t* at = &out.bytes[i * plat::kLiveStatValueSize];
        if (id == kStat_Rank) {
            // The rank is worked out from the board's order at each read. A user who is not on the
            // board keeps the zero record.
            const std::uint64_t position = PositionOn(board, userID);
            if (position != 0) {
                at[0] = kStatType_Long;
                PutLE(at + 1, position, 8);
            }
            continue;
        }
        for (const LiveStatRow& row : rows) {
            if (row.statID != id) continue;
            at[0] = row.type;
            PutLE(at + 1, row.value, 8);
        }
    }
}

// The groups are four values each: the user first, the board third, the statistic ids fourth. One
// pass checks them all and counts the statistics; a second pass answers, so a bad group leaves no
// half-made reply.
void LiveService::AnswerStatRead(Connection& connection, const plat::LiveFrame& request, plat::LiveFrame& reply) {
    if (!Sender(connection, request)) {
        reply.status = XONLINE_E_STAT_PERMISSION_DENIED;
        return;
    }
    const std::size_t count = request.values[1].integer;
    std::size_t stats = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::vector<std::uint8_t>& ids = request.values[2 + 4 * i + 3].bytes;
        if (ids.empty() || ids.size() % plat::kLiveStatIDSize != 0) {
            reply.status = XONLINE_E_STAT_BAD_REQUEST;
            return;
        }
        // Added up over the groups, because the limit is for the whole reply and not for one
        // group.
        stats += ids.size() / plat::kLiveStatIDSize;
    }
    if (count == 0) {
        reply.status = XONLINE_E_STAT_BAD_REQUEST;
        return;
    }
    // What one reply frame holds.
    if (stats > plat::kLiveMaxStatsInRead) {
        reply.status = XONLINE_E_STAT_TOO_MANY_STATS;
        return;
    }
    // The boards' orders, read once each for the rank statistic.
    std::vector<std::pair<std::uint32_t, std::vector<std::uint64_t>>> boards;
    reply.status = XONLINETASK_S_SUCCESS;
    reply.AddInteger(count);
    for (std::size_t i = 0; i < count; ++i) {
        const plat::LiveValue* group = &request.values[2 + 4 * i];
        const auto leaderboardID = static_cast<std::uint32_t>(group[2].integer);
        // Points into `boards`, whose elements may move when another board is added, so it is
        // looked up anew for each group.
        const std::vector<std::uint64_t>* board = nullptr;
        for (const auto& known : boards)
            if (known.first == leaderboardID) board = &known.second;
        if (!board) {
            boards.emplace_back(leaderboardID, std::vector<std::uint64_t>());
            mStore.ListLeaderboard(leaderboardID, kStat_Rating, boards.back().second);
            board = &boards.back().second;
        }
        AddStatValues(group[0].integer, leaderboardID, group[3].bytes, *board, reply.Add());
    }
}

// Works in three steps: finds the writer's session and whether this connection hosts it, checks
// every group, and only then stores. A player's console that is not the host gets a success,
// though nothing of its write is kept.
void LiveService::AnswerStatWrite(Connection& connection, const plat::LiveFrame& request, plat::LiveFrame& reply) {
    const User* writer = Sender(connection, request);
    if (!writer) {
        reply.status = XONLINE_E_STAT_PERMISSION_DENIED;
        return;
    }
    // The writer's current session, and whether this console hosts it.
    LivePresenceRow presence;
    // Session 0 stands for none. The tests below leave it out, or two users who are in no session
    // would seem to share one.
    const std::uint64_t session = mStore.FindPresence(writer->userID, presence) ? presence.sessionID : 0;
    bool hosts = false;
    for (std::uint64_t mine : connection.sessions) hosts = hosts || (session != 0 && mine == session);
    const std::size_t count = request.values[1].integer;
    if (count == 0) {
        reply.status = XONLINE_E_STAT_BAD_REQUEST;
        return;
    }
    // Every group is checked before any is applied.
    for (std::size_t i = 0; i < count; ++i) {
        const plat::LiveValue* group = &request.values[2 + 4 * i];
        const std::vector<std::uint8_t>& stats = group[3].bytes;
        if (stats.empty() || stats.size() % plat::kLiveStatWriteSize != 0) {
            reply.status = XONLINE_E_STAT_BAD_REQUEST;
            return;
        }
        // In a record the id is at byte 0 (two bytes), the type at byte 2 and the value at byte 3
        // (eight bytes). The size test above makes sure that the last record is whole.
        for (std::size_t at = 0; at < stats.size(); at += plat::kLiveStatWriteSize) {
            const std::uint8_t type = stats[at + 2];
            const auto id = static_cast<std::uint16_t>(GetLE(&stats[at], 2));
            if ((type != kStatType_Long && type != kStatType_LongLong) || id == kStat_Rank) {
                reply.status = XONLINE_E_STAT_BAD_REQUEST;
                return;
            }
        }
        const std::uint64_t userID = group[0].integer;
        bool allowed = false;
        // A usage record goes by who is signed in on this console; the session is not looked at
        // for it.
        if (group[2].integer == kLeaderboard_UsageTracker) {
            // The game record is the host's own.
            for (const User& user : connection.users) allowed = allowed || (user.signedIn && user.userID == userID);
        } else {
            // A rating of a player of the writer's session.
            LivePresenceRow player;
            // The player's own presence must name the writer's session, so a player who has left
            // or never reported it cannot be rated.
            allowed = session != 0 && mStore.FindPresence(userID, player) && player.sessionID == session;
        }
        if (!allowed) {
            Log("stat write from %s refused: user %016llx is not a player of its session", connection.peer,
                static_cast<unsigned long long>(userID));
            reply.status = XONLINE_E_STAT_PERMISSION_DENIED;
            return;
        }
    }
    // Set before the test for the host, so that the other players' consoles see a success too. The
    // loop below can still turn it into a server error.
    reply.status = XONLINETASK_S_SUCCESS;
    // Every console of a game writes its ratings; the host's alone count, once a game.
    if (!hosts) {
        Log("stat write of %zu groups from %s not applied: not the host of session %016llx", count, connection.peer,
            static_cast<unsigned long long>(session));
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const plat::LiveValue* group = &request.values[2 + 4 * i];
        const std::uint64_t userID = group[0].integer;
        const auto leaderboardID = static_cast<std::uint32_t>(group[2].integer);
        // The game record replaces the last one whole.
        if (leaderboardID == kLeaderboard_UsageTracker) mStore.DeleteStats(userID, leaderboardID);
        const std::vector<std::uint8_t>& stats = group[3].bytes;
        for (std::size_t at = 0; at < stats.size(); at += plat::kLiveStatWriteSize) {
            LiveStatRow row;
            row.userID = userID;
            row.leaderboardID = leaderboardID;
            row.statID = static_cast<std::uint16_t>(GetLE(&stats[at], 2));
            row.type = stats[at + 2];
            row.value = GetLE(&stats[at + 3], 8);
            // A 32-bit statistic may come with anything in its upper half: 0xFFFFFFFF00000005 is
            // stored as 5.
            if (row.type == kStatType_Long) row.value &= 0xFFFFFFFFu;
            // A failed row changes the status but does not stop the loop; the remaining rows are
            // still written.
            if (!mStore.SetStat(row)) reply.status = XONLINE_E_SERVER_ERROR;
        }
    }
    Log("stat write of %zu groups from %s applied", count, connection.peer);
}

// Answers one page of a board ordered by rating, starting at a given position or around a given
// user. Both ways come down to `first`, a position counted from 1.
void LiveService::AnswerLeaderEnumerate(Connection& connection, const plat::LiveFrame& request,
                                        plat::LiveFrame& reply) {
    if (!Sender(connection, request)) {
        reply.status = XONLINE_E_STAT_PERMISSION_DENIED;
        return;
    }
    const bool hasPivot = request.values[1].integer != 0;
    const std::uint64_t pivot = request.values[2].integer;
    const std::uint64_t pageStart = request.values[4].integer;
    const std::uint64_t pageSize = request.values[5].integer;
    const auto leaderboardID = static_cast<std::uint32_t>(request.values[6].integer);
    const std::vector<std::uint8_t>& ids = request.values[7].bytes;
    // A page start of 0 is refused unless a pivot takes its place, since positions begin at 1.
    // Each row carries each statistic asked for, so it is the two counts multiplied that must fit
    // one reply.
    if (pageSize == 0 || (!hasPivot && pageStart == 0) || ids.empty() || ids.size() % plat::kLiveStatIDSize != 0 ||
        ids.size() / plat::kLiveStatIDSize * pageSize > plat::kLiveMaxStatsInRead) {
        reply.status = XONLINE_E_STAT_BAD_REQUEST;
        return;
    }
    std::vector<std::uint64_t> board;
    if (!mStore.ListLeaderboard(leaderboardID, kStat_Rating, board)) {
        reply.status = XONLINE_E_SERVER_ERROR;
        return;
    }
    std::uint64_t first = pageStart;
    if (hasPivot) {
        // With a page size of 10, a pivot at position 23 gives first = 23 - 5 = 18 and the page 18
        // to 27. A pivot at position 4 is too near the top, so the page starts at 1.
        const std::uint64_t position = PositionOn(board, pivot);
        if (position == 0) {
            reply.status = XONLINE_E_STAT_USER_NOT_FOUND;
            return;
        }
        // The page around the pivot.
        first = position > pageSize / 2 ? position - pageSize / 2 : 1;
    }
    reply.status = XONLINETASK_S_SUCCESS;
    reply.AddInteger(board.size());
    // The last position of the page, itself included: on a board of 20, first = 18 and a page size
    // of 10 give min(20, 27) = 20 and so 3 rows. A start past the end gives an empty page, which
    // is still a success.
    const std::uint64_t end = std::min<std::uint64_t>(board.size(), first - 1 + pageSize);
    reply.AddInteger(end >= first ? end - first + 1 : 0);
    for (std::uint64_t position = first; position <= end; ++position) {
        const std::uint64_t userID = board[position - 1];
        LiveAccount account;
        // A user without an account keeps the place on the board and goes out with an empty name;
        // leaving the row out would make the count above wrong.
        const bool known = mStore.FindAccount(userID, account);
        std::memset(account.key, 0, sizeof account.key);
        reply.AddInteger(userID);
        reply.AddInteger(0);
        reply.AddText(known ? std::u16string(account.gamertag.begin(), account.gamertag.end()) : std::u16string());
        AddStatValues(userID, leaderboardID, ids, board, reply.Add());
    }
}

void LiveService::AnswerMutelist(Connection& connection, const plat::LiveFrame& request, plat::LiveFrame& reply) {
    const User* user = Sender(connection, request);
    if (!user) {
        reply.status = XONLINE_E_LOGON_INVALID_USER;
        return;
    }
    std::vector<std::uint64_t> muted;
    if (!mStore.ListMutes(user->userID, muted)) {
        reply.status = XONLINE_E_SERVER_ERROR;
        return;
    }
    if (muted.size() > plat::kLiveMaxMutedUsers) muted.resize(plat::kLiveMaxMutedUsers);
    reply.status = XONLINETASK_S_SUCCESS;
    reply.AddInteger(muted.size());
    for (std::uint64_t id : muted) {
        reply.AddInteger(id);
        reply.AddInteger(0);
    }
}

// The sender's own list only: a known user other than the sender, and a list that keeps to
// what a fetch answers.
void LiveService::AnswerMutelistSet(Connection& connection, const plat::LiveFrame& request, plat::LiveFrame& reply) {
    const User* user = Sender(connection, request);
    if (!user) {
        reply.status = XONLINE_E_LOGON_INVALID_USER;
        return;
    }
    const std::uint64_t other = request.values[1].integer;
    const bool muted = request.values[2].integer != 0;
    LiveAccount sender, target;
    // Both accounts are needed, the sender's for its name in the log. Muting oneself is refused
    // before the store is asked.
    const bool known = other != user->userID && mStore.FindAccount(other, target) &&
                       mStore.FindAccount(user->userID, sender);
    std::memset(sender.key, 0, sizeof sender.key);
    std::memset(target.key, 0, sizeof target.key);
    if (!known) {
        reply.status = XONLINE_E_LOGON_INVALID_USER;
        return;
    }
    std::vector<std::uint64_t> list;
    if (!mStore.ListMutes(user->userID, list)) {
        reply.status = XONLINE_E_SERVER_ERROR;
        return;
    }
    // The limit holds back new entries only: muting someone already listed passes on a full list,
    // and so does unmuting.
    const bool listed = std::find(list.begin(), list.end(), other) != list.end();
    if (muted && !listed && list.size() >= plat::kLiveMaxMutedUsers) {
        Log("%s's mute list is full", sender.gamertag.c_str());
        reply.status = XONLINE_E_SERVER_ERROR;
        return;
    }
    if (!mStore.SetMute(user->userID, other, muted)) {
        reply.status = XONLINE_E_SERVER_ERROR;
        return;
    }
    Log("%s %s %s", sender.gamertag.c_str(), muted ? "muted" : "unmuted", target.gamertag.c_str());
    reply.status = XONLINETASK_S_SUCCESS;
}

// --- Teams. Every request acts for the user signed in on its port; the ranks are checked
// here, whatever the console believes.

namespace {

constexpr std::uint8_t kMessageType_TeamRecruit = 4;
constexpr std::uint32_t kMessageFlag_TeamRecruit = 0x40;
constexpr std::uint32_t kTeamCaptain = 30;
constexpr std::uint64_t kAnswerNo = 0, kAnswerYes = 1;

// The General or a captain. Someone recruited who has not accepted yet counts as neither, whatever
// rank the row holds.
bool IsOfficer(const LiveTeamMemberRow& row) {
    return !(row.flags & kLiveTeamMemberFlag_Recruit) && (row.privileges == kLiveTeamGeneral || row.privileges == kTeamCaptain);
}
bool IsGeneral(const LiveTeamMemberRow& row) {
    return !(row.flags & kLiveTeamMemberFlag_Recruit) && row.privileges == kLiveTeamGeneral;
}
// A waiting recruitment is a row with the team's id as well, so the flag has to be tested besides
// the id.
bool IsMemberOf(const LiveTeamMemberRow& row, std::uint64_t teamID) {
    return row.teamID == teamID && !(row.flags & kLiveTeamMemberFlag_Recruit);
}

// A team as the replies carry it; its member count leaves out the recruits.
void AddTeam(plat::LiveFrame& frame, const LiveTeamRow& team, const std::vector<LiveTeamMemberRow>& members) {
    std::uint32_t count = 0;
    for (const LiveTeamMemberRow& member : members) count += (member.flags & kLiveTeamMemberFlag_Recruit) ? 0 : 1;
    frame.AddInteger(team.teamID);
    frame.AddText(team.name);
    frame.AddText(team.motto);
    frame.AddBytes(team.data.data(), team.data.size());
    frame.AddInteger(team.created);
    frame.AddInteger(count);
}

}  // namespace

// A non-zero values[1] asks for the sender's own team, and otherwise the listed ids are looked up.
// Having no team gives an empty success, whereas an empty list of ids is an error.
void LiveService::AnswerTeamEnumerate(Connection& connection, const plat::LiveFrame& request, plat::LiveFrame& reply) {
    const User* user = Sender(connection, request);
    if (!user) {
        reply.status = XONLINE_E_LOGON_INVALID_USER;
        return;
    }
    std::vector<std::uint64_t> ids;
    if (request.values[1].integer != 0) {
        LiveTeamMemberRow row;
        // A recruitment still unanswered does not make the team the user's own.
        if (mStore.FindTeamMember(user->userID, row) && !(row.flags & kLiveTeamMemberFlag_Recruit))
            ids.push_back(row.teamID);
    } else {
        const std::size_t count = request.values[2].integer;
        if (count == 0) {
            reply.status = XONLINE_E_SERVER_ERROR;
            return;
        }
        for (std::size_t i = 0; i < count; ++i) ids.push_back(request.values[3 + i].integer);
    }
    reply.status = XONLINETASK_S_SUCCESS;
    // Holds the place of the count: teams that are not found are skipped, so the number is known
    // only after the loop.
    reply.AddInteger(0);
    std::size_t found = 0;
    for (std::uint64_t id : ids) {
        LiveTeamRow team;
        std::vector<LiveTeamMemberRow> members;
        if (!mStore.FindTeam(id, team) || !mStore.ListTeamMembers(id, members)) continue;
        AddTeam(reply, team, members);
        ++found;
    }
    reply.values[0].integer = found;
}

void LiveService::AnswerTeamMembers(Connection& connection, const plat::LiveFrame& request, plat::LiveFrame& reply) {
    LiveTeamRow team;
    std::vector<LiveTeamMemberRow> members;
    if (!Sender(connection, request)) {
        reply.status = XONLINE_E_LOGON_INVALID_USER;
        return;
    }
    if (!mStore.FindTeam(request.values[1].integer, team) || !mStore.ListTeamMembers(team.teamID, members)) {
        reply.status = XONLINE_E_TEAMS_NO_SUCH_TEAM;
        return;
    }
    // Bit 0 asks for the recruits too; without it they are left out and do not count toward the
    // limit.
    const bool recruits = (request.values[2].integer & 1) != 0;
    reply.status = XONLINETASK_S_SUCCESS;
    reply.AddInteger(0);
    std::size_t count = 0;
    for (const LiveTeamMemberRow& member : members) {
        if (count == plat::kLiveMaxTeamMembers || (!recruits && (member.flags & kLiveTeamMemberFlag_Recruit))) continue;
        reply.AddInteger(member.userID);
        reply.AddInteger(0);
        reply.AddText(std::u16string(member.gamertag.begin(), member.gamertag.end()));
        reply.AddInteger(member.privileges);
        reply.AddInteger(member.flags);
        reply.AddInteger(member.joined);
        ++count;
    }
    reply.values[0].integer = count;
}

// Handles the changes to teams and their members. Creation comes first, as it names no team; the
// others find the team and its members once, and the switch then checks the sender's rank before
// it writes. A user is looked up by id alone, so there is one membership or recruitment to a user.
void LiveService::AnswerTeamChange(Connection& connection, const plat::LiveFrame& request, plat::LiveFrame& reply) {
    const User* user = Sender(connection, request);
    LiveAccount account;
    if (!user || !mStore.FindAccount(user->userID, account)) {
        reply.status = XONLINE_E_LOGON_INVALID_USER;
        return;
    }
    LiveTeamMemberRow self;
    const bool inTeam = mStore.FindTeamMember(user->userID, self);
    // Returns nothing, so that `return refuse(...)` can log, set the status and leave in one
    // statement; `done` serves the result of a store call in the same way.
    const auto refuse = [&](std::int32_t status, const char* why) {
        Log("team request %s of %s refused: %s", plat::FindLiveKind(request.kind)->name, account.gamertag.c_str(), why);
        reply.status = status;
    };
    const auto done = [&](bool ok) {
        if (!ok) Log("team request %s of %s failed in the store", plat::FindLiveKind(request.kind)->name, account.gamertag.c_str());
        reply.status = ok ? XONLINETASK_S_SUCCESS : XONLINE_E_SERVER_ERROR;
    };

    if (request.kind == plat::kLiveKind_TeamCreate) {
        LiveTeamRow team;
        team.name = request.values[1].text;
        team.motto = request.values[2].text;
        team.data = request.values[3].bytes;
        team.created = NowFileTime();
        // Only full membership stands in the way: a user with an unanswered recruitment may still
        // make a team.
        if (inTeam && !(self.flags & kLiveTeamMemberFlag_Recruit)) return refuse(XONLINE_E_TEAMS_USER_IN_TEAM, "already in a team");
        if (team.name.empty()) return refuse(XONLINE_E_TEAMS_BAD_PROPERTIES, "no name");
        // The founder goes into the store together with the team and already as its General, so
        // the team has one from the start.
        LiveTeamMemberRow first;
        first.userID = user->userID;
        first.gamertag = account.gamertag;
        first.privileges = kLiveTeamGeneral;
        first.joined = team.created;
        bool taken = false;
        // `taken` tells a name already in use from a failure of the store, which get different
        // statuses.
        if (!mStore.AddTeam(team, first, taken)) return taken ? refuse(XONLINE_E_TEAMS_NAME_TAKEN, "name taken") : done(false);
        reply.status = XONLINETASK_S_SUCCESS;
        AddTeam(reply, team, {first});
        Log("%s made team %016llx", account.gamertag.c_str(), static_cast<unsigned long long>(team.teamID));
        return;
    }

    LiveTeamRow team;
    if (!mStore.FindTeam(request.values[1].integer, team)) return refuse(XONLINE_E_TEAMS_NO_SUCH_TEAM, "no such team");
    std::vector<LiveTeamMemberRow> members;
    if (!mStore.ListTeamMembers(team.teamID, members)) return done(false);
    // `self` may belong to another team. Rank counts only together with this test, or the General
    // of one team could change another.
    const bool member = inTeam && IsMemberOf(self, team.teamID);

    switch (request.kind) {
        case plat::kLiveKind_TeamDelete:
            if (!member || !IsGeneral(self)) return refuse(XONLINE_E_TEAMS_NO_ADMIN, "not the General");
            return done(mStore.DeleteTeam(team.teamID));
        case plat::kLiveKind_TeamSetProperties: {
            if (!member || !IsOfficer(self)) return refuse(XONLINE_E_TEAMS_NO_ADMIN, "not an officer");
            // Starts from the stored row, so the id and the creation time are kept while name,
            // motto and data are replaced whole.
            LiveTeamRow changed = team;
            changed.name = request.values[2].text;
            changed.motto = request.values[3].text;
            changed.data = request.values[4].bytes;
            if (changed.name.empty()) return refuse(XONLINE_E_TEAMS_BAD_PROPERTIES, "no name");
            bool taken = false;
            if (!mStore.UpdateTeam(changed, taken)) return taken ? refuse(XONLINE_E_TEAMS_NAME_TAKEN, "name taken") : done(false);
            return done(true);
        }
        case plat::kLiveKind_TeamRecruit: {
            if (!member || !IsOfficer(self)) return refuse(XONLINE_E_TEAMS_NO_ADMIN, "not an officer");
            LiveAccount recruit;
            // An id of 0 means that the recruit is named by gamertag instead.
            const std::uint64_t id = request.values[2].integer;
            const std::u16string& name = request.values[3].text;
            const bool found = id != 0 ? mStore.FindAccount(id, recruit)
                                       : mStore.FindAccountByGamertag(std::string(name.begin(), name.end()), recruit);
            if (!found) return refuse(XONLINE_E_TEAMS_NO_SUCH_USER, "no such user");
            LiveTeamMemberRow existing;
            // Any row stops it, so a user with an unanswered recruitment, even from this team,
            // cannot be recruited again until it is answered or removed.
            if (mStore.FindTeamMember(recruit.userID, existing)) return refuse(XONLINE_E_TEAMS_USER_IN_TEAM, "already in a team");
            // The list includes recruits, so open recruitments take up places here, although the
            // member count sent to consoles leaves them out.
            if (members.size() >= kLiveMaxTeamMembers) return refuse(XONLINE_E_TEAMS_TEAM_FULL, "the team is full");
            LiveTeamMemberRow row;
            row.teamID = team.teamID;
            row.userID = recruit.userID;
            row.gamertag = recruit.gamertag;
            row.flags = kLiveTeamMemberFlag_Recruit;
            row.joined = NowFileTime();
            // Stored before the message goes out: the recruit's answer is checked against this row
            // and its flag.
            if (!mStore.SetTeamMember(row)) return done(false);
            LiveMessageRow message;
            if (request.values[4].integer != 0) ReadMessageContent(request.values, 5, message);
            // Set after the content is read, so the type and the context the console sent are
            // replaced. Of its flags only text and voice are kept.
            message.type = kMessageType_TeamRecruit;
            message.flags = (message.flags & (kMessageFlag_Text | kMessageFlag_Voice)) | kMessageFlag_TeamRecruit;
            message.context = team.teamID;
            message.recipient = recruit.userID;
            message.senderID = account.userID;
            message.senderGamertag = account.gamertag;
            message.sentTime = row.joined;
            message.titleID = plat::kLiveTitleID;
            done(mStore.AddMessage(message));
            Notify(recruit.userID, plat::kLiveNotice_MailChanged);
            return;
        }
        case plat::kLiveKind_TeamAnswer: {
            // The row must be a recruitment to the very team the answer names; a full member has
            // nothing to answer.
            if (!inTeam || self.teamID != team.teamID || !(self.flags & kLiveTeamMemberFlag_Recruit))
                return refuse(XONLINE_E_TEAMS_BAD_PROPERTIES, "no recruitment to answer");
            if (request.values[2].integer == kAnswerYes) {
                // Clearing the flag turns the recruit into a full member, and `joined` moves from
                // the time of recruiting to now.
                self.flags &= ~kLiveTeamMemberFlag_Recruit;
                self.joined = NowFileTime();
                return done(mStore.SetTeamMember(self));
            }
            (void)kAnswerNo;
            // Declining deletes the row, which frees the place in the team and lets the user be
            // recruited again.
            return done(mStore.DeleteTeamMember(user->userID));
        }
        case plat::kLiveKind_TeamMemberRemove: {
            const std::uint64_t target = request.values[2].integer;
            const auto it = std::find_if(members.begin(), members.end(),
                                         [&](const LiveTeamMemberRow& row) { return row.userID == target; });
            if (it == members.end()) return refuse(XONLINE_E_TEAMS_NOT_A_MEMBER, "not a member");
            // Holds for a General who wants to leave as well: the rank has to be given up first,
            // or the team deleted.
            if (IsGeneral(*it)) return refuse(XONLINE_E_TEAMS_NO_ADMIN, "the General is not removed");
            // Removing oneself is leaving and takes no rank, which lets a recruit go this way too.
            // Removing someone else takes an officer of this team.
            if (target != user->userID && (!member || !IsOfficer(self))) return refuse(XONLINE_E_TEAMS_NO_ADMIN, "not an officer");
            return done(mStore.DeleteTeamMember(target));
        }
        case plat::kLiveKind_TeamMemberSetPrivileges: {
            if (!member || !IsGeneral(self)) return refuse(XONLINE_E_TEAMS_NO_ADMIN, "not the General");
            const std::uint64_t target = request.values[2].integer;
            const auto privileges = static_cast<std::uint32_t>(request.values[3].integer);
            auto it = std::find_if(members.begin(), members.end(),
                                   [&](const LiveTeamMemberRow& row) { return row.userID == target; });
            if (it == members.end() || (it->flags & kLiveTeamMemberFlag_Recruit))
                return refuse(XONLINE_E_TEAMS_NOT_A_MEMBER, "not a member");
            if (privileges != 0 && privileges != kTeamCaptain && privileges != kLiveTeamGeneral)
                return refuse(XONLINE_E_TEAMS_BAD_PROPERTIES, "no such rank");
            // A General steps down only once another holds the rank: a team keeps its General.
            std::size_t generals = 0;
            // With one General, setting him to captain is refused. Once a second member has been
            // made General the count is 2 and the same change passes, as does giving a General the
            // rank he already has.
            for (const LiveTeamMemberRow& row : members) generals += IsGeneral(row) ? 1 : 0;
            if (IsGeneral(*it) && privileges != kLiveTeamGeneral && generals < 2)
                return refuse(XONLINE_E_TEAMS_NO_ADMIN, "the team's only General");
            it->privileges = privileges;
            return done(mStore.SetTeamMember(*it));
        }
        default: reply.status = XONLINE_E_SERVER_ERROR; return;
    }
}

// --- Competitions. A create acts for the user signed in on its port, for a team he is a full
// member of; the creator's id and gamertag are the account's, whatever the console sent. A
// query answers each item's values in the order of the specs it names.

namespace {

// Bits 20 to 23 of an attribute's id give its type: 0x8011000E & 0x00F00000 is 0x00100000, a text.
constexpr std::uint32_t kTypeMask = 0x00F00000, kTypeInteger = 0, kTypeText = 0x00100000, kTypeBlob = 0x00200000;
// The first three are answered from the competition's own fields and its team, so a create may not
// bring them. The creator's two may be sent, but are overwritten.
constexpr std::uint32_t kAttribute_CompetitionID = 0x80000000, kAttribute_OwnerTeam = 0x80000001,
                        kAttribute_OwnerName = 0x81100001, kAttribute_Name = 0x8011000E,
                        kAttribute_CreatorID = 0x00010001, kAttribute_CreatorGamertag = 0x00110002;
// The search attributes of the name search: the time, the name's bounds, the gamertag's.
constexpr std::uint32_t kSearch_Time = 0x82000003, kSearch_NameLow = 0x8211000E, kSearch_NameHigh = 0x8211FFFF,
                        kSearch_CreatorLow = 0x02110002, kSearch_CreatorHigh = 0x0211FFFE;
// The procedures (procedure, data set): all competitions, those open by name.
constexpr std::uint32_t kProcedure_All = 3, kProcedure_ByName = 1, kDataSet = 1;

// The system attributes the default-attribute record holds: id, byte offset, size (4 or 8).
struct RecordAttribute {
    std::uint32_t id;
    std::uint8_t offset;
    std::uint8_t size;
};
// Queries read these out of the stored record through RecordWord. Two ids share offset 56 and so
// answer the same value.
constexpr RecordAttribute kRecordAttributes[] = {
    {0x80010010, 0, 4},  {0x80010001, 4, 4},  {0x80010002, 8, 4},  {0x80010003, 12, 8}, {0x80010004, 20, 8},
    {0x80010005, 28, 8}, {0x80010006, 36, 8}, {0x80010008, 44, 8}, {0x80010013, 52, 4}, {0x80010012, 56, 4},
    {0x80010018, 56, 4}, {0x80010007, 60, 4}, {0x80010014, 64, 4}, {0x80010011, 68, 4},
};
// The same offsets as in the table above, named for the fields the service itself tests; the two
// must be kept in step.
constexpr std::uint8_t kRecord_MaxEntrants = 4, kRecord_MinEntrants = 8, kRecord_RegistrationCloses = 20,
                       kRecord_RoundSetting = 68;

// Reads lowest byte first. Bytes past the record's end count as zero, so a short record gives a
// smaller number instead of a read outside it.
std::uint64_t RecordWord(const std::vector<std::uint8_t>& record, std::size_t offset, std::size_t size) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size && offset + i < record.size(); ++i)
        value |= static_cast<std::uint64_t>(record[offset + i]) << (8 * i);
    return value;
}

bool IsEntrantCount(std::uint64_t n) { return n == 8 || n == 16 || n == 32 || n == 64 || n == 128; }

// Changes ASCII letters only. Folding to capitals rather than to small letters matters for the
// order: '_' sorts after all letters here, but would sort before the small ones.
std::u16string Folded(const std::u16string& text) {
    std::u16string out = text;
    for (char16_t& c : out)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    return out;
}
// Both ends belong to the range and case does not count. From "A" to "B" takes in "Alpha" and "b"
// but not "Beta", because "BETA" is longer than "B" and sorts after it.
bool Between(const std::u16string& text, const std::u16string& low, const std::u16string& high) {
    const std::u16string folded = Folded(text);
    return folded >= Folded(low) && folded <= Folded(high);
}

// Gives the first attribute with the id, or null. The pointer leads into the row and goes bad when
// its attributes grow.
const LiveCompetitionAttribute* FindAttribute(const LiveCompetitionRow& row, std::uint32_t id) {
    for (const LiveCompetitionAttribute& attribute : row.attributes)
        if (attribute.id == id) return &attribute;
    return nullptr;
}

// Bytes a value takes in a reply frame: its integer, its text's count and units, its bytes'.
std::size_t ValueBytes(const plat::LiveValue& value) { return 8 + 2 + 2 * value.text.size() + 2 + value.bytes.size(); }

}  // namespace

// Checks the membership, the record and the attributes before anything is stored, so a refused
// create leaves no trace. The creator's id and gamertag are written last, over whatever the
// console sent for them.
void LiveService::AnswerCompetitionCreate(Connection& connection, const plat::LiveFrame& request,
                                          plat::LiveFrame& reply) {
    const User* user = Sender(connection, request);
    LiveAccount account;
    if (!user || !mStore.FindAccount(user->userID, account)) {
        reply.status = XONLINE_E_LOGON_INVALID_USER;
        return;
    }
    const auto refuse = [&](std::int32_t status, const char* why) {
        Log("competition create of %s refused: %s", account.gamertag.c_str(), why);
        reply.status = status;
    };
    LiveCompetitionRow row;
    row.ownerTeamID = request.values[1].integer;
    row.record = request.values[2].bytes;
    row.creatorID = user->userID;
    row.created = NowFileTime();
    LiveTeamMemberRow self;
    if (!mStore.FindTeamMember(user->userID, self) || !IsMemberOf(self, row.ownerTeamID))
        return refuse(XONLINE_E_COMP_ACCESS_DENIED, "not a member of the owner team");
    // Must come before the fields are read: RecordWord would take missing bytes for zeros.
    if (row.record.size() != plat::kLiveCompetitionRecordSize) return refuse(XONLINE_E_QUERY_UNEXPECTED_ATTRIBUTE, "short record");
    // The two entrant counts must be 8, 16, 32, 64 or 128, with the smaller one first: 8 and 32
    // pass, 12 and 32 do not, nor do 64 and 32.
    const std::uint64_t minimum = RecordWord(row.record, kRecord_MinEntrants, 4);
    const std::uint64_t maximum = RecordWord(row.record, kRecord_MaxEntrants, 4);
    const std::uint64_t rounds = RecordWord(row.record, kRecord_RoundSetting, 4);
    if (!IsEntrantCount(minimum) || !IsEntrantCount(maximum) || minimum > maximum)
        return refuse(XONLINE_E_QUERY_UNEXPECTED_ATTRIBUTE, "entrant counts");
    if (rounds < 1 || rounds > 4) return refuse(XONLINE_E_QUERY_UNEXPECTED_ATTRIBUTE, "round setting");
    const std::size_t count = request.values[3].integer;
    // An attribute is four values: id, integer, text and bytes. Its type picks the one that is
    // kept, and the others are ignored.
    for (std::size_t i = 0; i < count; ++i) {
        const plat::LiveValue* entry = &request.values[4 + 4 * i];
        LiveCompetitionAttribute attribute;
        attribute.id = static_cast<std::uint32_t>(entry[0].integer);
        const std::uint32_t type = attribute.id & kTypeMask;
        if (type == kTypeInteger) attribute.integer = entry[1].integer;
        else if (type == kTypeText) attribute.text = entry[2].text;
        else if (type == kTypeBlob) attribute.bytes = entry[3].bytes;
        else return refuse(XONLINE_E_QUERY_UNEXPECTED_ATTRIBUTE, "attribute type");
        // An id may stand in the row once, as FindAttribute returns only the first match and a
        // second value could not be reached.
        if (attribute.id == kAttribute_CompetitionID || attribute.id == kAttribute_OwnerTeam ||
            attribute.id == kAttribute_OwnerName || FindAttribute(row, attribute.id))
            return refuse(XONLINE_E_QUERY_UNEXPECTED_ATTRIBUTE, "attribute repeated or the service's own");
        // A query looks at the attributes before the record, so a copy stored here would hide the
        // record's own value.
        for (const RecordAttribute& system : kRecordAttributes)
            if (system.id == attribute.id) return refuse(XONLINE_E_QUERY_UNEXPECTED_ATTRIBUTE, "a record attribute");
        row.attributes.push_back(std::move(attribute));
    }
    // The creator is the sender.
    const auto creator = [&](std::uint32_t id) -> LiveCompetitionAttribute& {
        // Finds the attribute if the console sent it and adds it otherwise, so the value set
        // replaces the old one instead of standing beside it. The reference must be used at once,
        // since adding another attribute may move them.
        for (LiveCompetitionAttribute& attribute : row.attributes)
            if (attribute.id == id) return attribute;
        row.attributes.emplace_back().id = id;
        return row.attributes.back();
    };
    creator(kAttribute_CreatorID).integer = account.userID;
    creator(kAttribute_CreatorGamertag).text = std::u16string(account.gamertag.begin(), account.gamertag.end());
    if (!mStore.AddCompetition(row)) {
        Log("competition create of %s failed in the store", account.gamertag.c_str());
        reply.status = XONLINE_E_SERVER_ERROR;
        return;
    }
    Log("%s made competition %016llx", account.gamertag.c_str(), static_cast<unsigned long long>(row.competitionID));
    reply.status = XONLINETASK_S_SUCCESS;
    reply.AddInteger(row.competitionID);
}

// `at` walks through the request, because a search has a varying number of attributes ahead of the
// specs. After the specs both kinds take the same way: gather the rows, filter them if asked by
// name, and encode one page.
void LiveService::AnswerCompetitionQuery(Connection& connection, const plat::LiveFrame& request, plat::LiveFrame& reply) {
    if (!Sender(connection, request)) {
        reply.status = XONLINE_E_LOGON_INVALID_USER;
        return;
    }
    const bool search = request.kind == plat::kLiveKind_CompetitionSearch;
    std::size_t at = 1;
    std::uint32_t procedure = 0, page = 0, pageSize = plat::kLiveMaxCompetitionItems;
    std::uint64_t findID = 0;
    // The name search's bounds.
    bool haveTime = false;
    std::uint64_t time = 0;
    std::u16string bounds[4];
    bool haveBound[4] = {};
    if (search) {
        procedure = static_cast<std::uint32_t>(request.values[at++].integer);
        const std::uint64_t dataSet = request.values[at++].integer;
        page = static_cast<std::uint32_t>(request.values[at++].integer);
        pageSize = static_cast<std::uint32_t>(request.values[at++].integer);
        if (dataSet != kDataSet || (procedure != kProcedure_All && procedure != kProcedure_ByName)) {
            reply.status = XONLINE_E_QUERY_PROCEDURE_NOT_FOUND;
            return;
        }
        const std::size_t attributes = request.values[at++].integer;
        for (std::size_t i = 0; i < attributes; ++i, at += 3) {
            const std::uint32_t id = static_cast<std::uint32_t>(request.values[at].integer);
            // This order gives bounds[] its meaning: 0 and 1 are the range of the name, 2 and 3
            // that of the creator's gamertag.
            const std::uint32_t bound[] = {kSearch_NameLow, kSearch_NameHigh, kSearch_CreatorLow, kSearch_CreatorHigh};
            if (id == kSearch_Time) {
                haveTime = true;
                time = request.values[at + 1].integer;
            }
            for (int b = 0; b < 4; ++b)
                if (id == bound[b]) {
                    haveBound[b] = true;
                    bounds[b] = request.values[at + 2].text;
                }
        }
        // The search by name needs the time and all four bounds; the procedure for all
        // competitions takes no notice of them.
        if (procedure == kProcedure_ByName && !(haveTime && haveBound[0] && haveBound[1] && haveBound[2] && haveBound[3])) {
            reply.status = XONLINE_E_QUERY_SPEC_COUNT_MISMATCH;
            return;
        }
    } else {
        // The first test moves `at` on to the number of ids, which must be 1. So values[1] is the
        // data set, values[2] the number, values[3] the id, and the specs' count follows at
        // values[4].
        if (request.values[at++].integer != kDataSet || request.values[at].integer != 1) {
            reply.status = XONLINE_E_QUERY_DATASET_NOT_FOUND;
            return;
        }
        findID = request.values[at + 1].integer;
        at += 2;
    }
    // The specs.
    const std::size_t specCount = request.values[at++].integer;
    if (specCount == 0) {
        reply.status = XONLINE_E_QUERY_SPEC_COUNT_MISMATCH;
        return;
    }
    std::vector<std::uint32_t> specs;
    // A spec takes two values, of which the id is the one used.
    for (std::size_t i = 0; i < specCount; ++i, at += 2) {
        const auto id = static_cast<std::uint32_t>(request.values[at].integer);
        const std::uint32_t type = id & kTypeMask;
        // One spec of an unknown type refuses the whole query, before the store is read.
        if (type != kTypeInteger && type != kTypeText && type != kTypeBlob) {
            reply.status = XONLINE_E_QUERY_UNEXPECTED_ATTRIBUTE;
            return;
        }
        specs.push_back(id);
    }

    std::vector<LiveCompetitionRow> rows;
    if (search) {
        if (!mStore.ListCompetitions(rows)) {
            reply.status = XONLINE_E_SERVER_ERROR;
            return;
        }
    } else {
        LiveCompetitionRow row;
        if (!mStore.FindCompetition(findID, row)) {
            reply.status = XONLINE_E_QUERY_ENTITY_NOT_FOUND;
            return;
        }
        rows.push_back(std::move(row));
    }
    // `procedure` is still 0 for a find, so a competition asked for by id is answered even when
    // its registration is over.
    if (procedure == kProcedure_ByName) {
        std::vector<LiveCompetitionRow> open;
        for (LiveCompetitionRow& row : rows) {
            const LiveCompetitionAttribute* name = FindAttribute(row, kAttribute_Name);
            const LiveCompetitionAttribute* creator = FindAttribute(row, kAttribute_CreatorGamertag);
            // Open means that registration closes after the time asked about; closing at exactly
            // that time counts as closed.
            if (RecordWord(row.record, kRecord_RegistrationCloses, 8) <= time) continue;
            if (!Between(name ? name->text : u"", bounds[0], bounds[1])) continue;
            if (!Between(creator ? creator->text : u"", bounds[2], bounds[3])) continue;
            open.push_back(std::move(row));
        }
        rows = std::move(open);
    }

    reply.status = XONLINETASK_S_SUCCESS;
    // The number of all matching rows, not of this page, so the console can tell whether there is
    // more. The 0 after it is replaced by the page's own count at the end.
    reply.AddInteger(rows.size());
    reply.AddInteger(0);
    // A page's items, as many as the frame holds.
    std::size_t frameBytes = plat::kLiveFrameMinLength + 4 + 4 + 2;
    std::size_t items = 0;
    // Pages count from 0: page 2 with 10 a page starts at row 20. Widening before the product
    // keeps it from wrapping at 32 bits.
    const std::size_t first = static_cast<std::size_t>(page) * pageSize;
    std::vector<plat::LiveValue> item;
    for (std::size_t r = first; r < rows.size() && items < pageSize; ++r) {
        const LiveCompetitionRow& row = rows[r];
        LiveTeamRow team;
        const bool haveTeam = mStore.FindTeam(row.ownerTeamID, team);
        item.clear();
        // Starts at 2 for the count of values that goes ahead of the item.
        std::size_t itemBytes = 2;
        for (std::uint32_t id : specs) {
            plat::LiveValue& value = item.emplace_back();
            const std::uint32_t type = id & kTypeMask;
            // Looks in three places in turn: the competition's own fields, the stored attributes,
            // the record. An id found in none of them keeps its empty value, so an item has as
            // many values as there are specs.
            if (id == kAttribute_CompetitionID) value.integer = row.competitionID;
            else if (id == kAttribute_OwnerTeam) value.integer = row.ownerTeamID;
            else if (id == kAttribute_OwnerName) value.text = haveTeam ? team.name : u"";
            else if (const LiveCompetitionAttribute* attribute = FindAttribute(row, id)) {
                if (type == kTypeInteger) value.integer = attribute->integer;
                else if (type == kTypeText) value.text = attribute->text;
                else value.bytes = attribute->bytes;
            } else {
                for (const RecordAttribute& system : kRecordAttributes)
                    if (system.id == id) value.integer = RecordWord(row.record, system.offset, system.size);
            }
            // A value of another type than the spec's is none.
            if (type != kTypeInteger) value.integer = 0;
            if (type != kTypeText) value.text.clear();
            if (type != kTypeBlob) value.bytes.clear();
            // Cut before it is measured, so that itemBytes is the size that will really be sent.
            if (value.text.size() > plat::kLiveMaxCompetitionText) value.text.resize(plat::kLiveMaxCompetitionText);
            if (value.bytes.size() > plat::kLiveMaxCompetitionBlob) value.bytes.resize(plat::kLiveMaxCompetitionBlob);
            itemBytes += ValueBytes(value);
        }
        // The item is measured whole before any of it is added, so the reply does not end in the
        // middle of one. The first that does not fit ends the page; skipping it for a smaller one
        // would leave a gap in the rows.
        if (frameBytes + itemBytes > plat::kLiveFrameMaxLength) break;
        frameBytes += itemBytes;
        reply.AddInteger(specs.size());
        for (const plat::LiveValue& value : item) {
            reply.AddInteger(value.integer);
            reply.AddText(value.text);
            reply.AddBytes(value.bytes.data(), value.bytes.size());
        }
        ++items;
    }
    reply.values[1].integer = items;
}
