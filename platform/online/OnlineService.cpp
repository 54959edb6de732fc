/*
 * Keeps one TCP connection to the Live service in gClient and pairs replies with requests by call
 * number. SendRequest numbers a frame, sends it and files its target as pending; Drain later reads
 * what arrived without waiting, cuts it into frames and lets Dispatch hand each reply to its
 * target. Losing the connection goes through Lose, which ends the pending targets with a failure.
 * The service address must be set before OnlineStartup, and replies arrive only while
 * OnlineServiceUpdate or OnlineTaskContinue keeps being called.
 */
#include "platform/online/OnlineService.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <vector>

#include "platform/kernel/KernelSockets.h"
#include "platform/kernel/KernelTime.h"
#include "platform/online/OnlineTask.h"

namespace plat {

namespace {

// Ticks between 1 January 1601 and the Unix epoch.
constexpr std::uint64_t kUnixEpochTicks = 116444736000000000ull;
// Spent twice at start-up: once on the TCP connect and again on the wait for the hello.
constexpr std::uint32_t kConnectTimeoutMs = 2000;
constexpr std::uint32_t kSendTimeoutMs = 2000;

void LogToStandardError(const char* line) { std::fprintf(stderr, "%s\n", line); }

// A request sent and not yet answered. The target is borrowed, never deleted here, so it must be
// taken out with Forget before it is destroyed.
struct Pending {
    std::uint32_t callID;
    online_detail::ReplyTarget* target;
    int port;
    std::uint16_t kind;  // the request's: its reply must be of the same kind
};

// The one connection of this console.
struct Client {
    bool configured = false;
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    OnlineLogFunction log = LogToStandardError;
    SocketHandle socket = kInvalidSocket;
    std::uint8_t challenge[kLiveChallengeSize] = {};
    // Keeps the start of a frame that has only partly arrived until a later Drain brings the rest.
    LiveFrameBuffer in;
    std::uint8_t receive[16384] = {};
    // Never 0 when handed out: OnlineTaskContinue takes a callID of 0 for a task without a
    // request.
    std::uint32_t nextCallID = 1;
    std::vector<Pending> pending;
    std::vector<std::uint8_t> out;
    // Drain decodes into this one object again and again, so a target must copy what it wants to
    // keep from the frame it is given.
    LiveFrame frame;
    std::uint32_t lastSentMs = 0;
    std::uint32_t keepAlives = 0;
};

// The keep-alives' replies, which nothing waits for.
class KeepAliveTarget final : public online_detail::ReplyTarget {
public:
    // Empty but needed: Dispatch and Lose call Deliver on a pending entry's target without testing
    // for null.
    void Deliver(const LiveFrame&) override {}
};
KeepAliveTarget gKeepAlive;

Client gClient;

// Ends every waiting target as a lost connection ends it and closes the socket.
void Lose(const char* why) {
    // Also stops a second run when a target called below leads back here.
    if (gClient.socket == kInvalidSocket) return;
    CloseSocket(gClient.socket);
    // Marked closed before any target runs, so a target that sends again at once gets the
    // connection-lost failure instead of joining the list.
    gClient.socket = kInvalidSocket;
    gClient.in = LiveFrameBuffer();
    if (why) online_detail::Log("Live service connection lost: %s", why);
    for (int port = 0; port < 4; ++port) online_detail::ForgetLogonUser(port);
    std::vector<Pending> waiting;
    // The list is moved out first, because a target may change gClient.pending while this loop
    // runs.
    waiting.swap(gClient.pending);
    LiveFrame lost;
    lost.status = XONLINE_E_LOGON_CONNECTION_LOST;
    for (const Pending& entry : waiting) {
        lost.callID = entry.callID;
        entry.target->Deliver(lost);
    }
}

// Handles notices first, since they answer no request, then looks for the pending request with the
// reply's call number.
void Dispatch(const LiveFrame& frame) {
    if (frame.kind == kLiveNotice_SignedOut) {
        const int port = static_cast<int>(frame.values[0].integer);
        online_detail::Log("the Live service signed out the user of port %d: signed in on another console", port);
        online_detail::ForgetLogonUser(port);
        // The status travels in an unsigned field; its low 32 bits are taken as signed again, so
        // 0xFFFFFFFE becomes -2.
        online_detail::EndTargetsOfPort(port, static_cast<std::int32_t>(static_cast<std::uint32_t>(frame.values[1].integer)));
        return;
    }
    if (frame.kind == kLiveNotice_MailChanged || frame.kind == kLiveNotice_FriendsChanged) {
        online_detail::MailboxNotice(frame);
        return;
    }
    // Other notices are dropped without a line in the log.
    if (frame.IsNotice()) return;
    for (std::size_t i = 0; i < gClient.pending.size(); ++i) {
        if (gClient.pending[i].callID != frame.callID) continue;
        online_detail::ReplyTarget* target = gClient.pending[i].target;
        const std::uint16_t kind = gClient.pending[i].kind;
        // Erased before Deliver, so the target may send a new request from inside it. Target and
        // kind were copied out above because the erase invalidates the entry.
        gClient.pending.erase(gClient.pending.begin() + static_cast<std::ptrdiff_t>(i));
        if (frame.kind != static_cast<std::uint16_t>(kind | kLiveReplyBit)) {
            // Its fields are another kind's: the request ends failed, nothing of it is read.
            online_detail::Log("Live service reply to call %u of kind 0x%04x discarded: it answers kind 0x%04x",
                               frame.callID, frame.kind, kind);
            LiveFrame failed;
            failed.kind = static_cast<std::uint16_t>(kind | kLiveReplyBit);
            failed.callID = frame.callID;
            failed.status = XONLINE_E_SERVER_ERROR;
            target->Deliver(failed);
            return;
        }
        target->Deliver(frame);
        return;
    }
    // Reached, for example, when Forget has removed the target before its reply came.
    online_detail::Log("Live service reply to call %u (kind 0x%04x) discarded: no task waits for it", frame.callID,
                       frame.kind);
}

}  // namespace

void OnlineGetSystemTimeAsFileTime(FileTime* time) {
    if (!time) return;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // A second is 10,000,000 ticks and a tick is 100 ns: 1 s and 250 ns after the Unix epoch gives
    // 116444736010000002, the odd 50 ns being cut off.
    const std::uint64_t ticks = kUnixEpochTicks + static_cast<std::uint64_t>(now.tv_sec) * 10000000ull +
                                static_cast<std::uint64_t>(now.tv_nsec) / 100u;
    time->dwLowDateTime = static_cast<std::uint32_t>(ticks);
    time->dwHighDateTime = static_cast<std::uint32_t>(ticks >> 32);
}

// Parses into locals, so a refused endpoint leaves the earlier address in force. A connection
// already open is not touched; the new address counts from the next OnlineStartup.
bool OnlineSetServiceAddress(const char* endpoint) {
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    if (!ParseTcpEndpoint(endpoint, address, port) || port == 0) return false;
    gClient.configured = true;
    gClient.address = address;
    gClient.port = port;
    return true;
}

bool OnlineGetServiceAddress(std::uint32_t& address, std::uint16_t& port) {
    if (!gClient.configured) return false;
    address = gClient.address;
    port = gClient.port;
    return true;
}

// Null brings standard error back, which keeps the pointer callable for Log without a test.
void SetOnlineLog(OnlineLogFunction log) { gClient.log = log ? log : LogToStandardError; }

// Works on a local socket and a local frame buffer and stores them in gClient only once the hello
// is accepted, so after a failure the client still counts as unconnected and the start-up can be
// tried again.
std::int32_t OnlineStartup() {
    if (gClient.socket != kInvalidSocket) return 0;
    if (!gClient.configured) {
        online_detail::Log("no Live service is configured (--live-service ADDRESS:PORT): running without Live");
        return XONLINE_E_LOGON_CONNECTION_LOST;
    }
    // Host byte order, highest byte first: 0x7F000001 prints as 127.0.0.1.
    const unsigned a = gClient.address;
    char where[32];
    std::snprintf(where, sizeof where, "%u.%u.%u.%u:%u", a >> 24, (a >> 16) & 255, (a >> 8) & 255, a & 255,
                  gClient.port);
    const SocketHandle socket = ConnectTcp(gClient.address, gClient.port, kConnectTimeoutMs);
    if (socket == kInvalidSocket) {
        online_detail::Log("no Live service answers at %s: running without Live", where);
        return XONLINE_E_LOGON_CONNECTION_LOST;
    }
    // The hello comes first.
    LiveFrameBuffer in;
    const std::uint32_t start = TickCountMs();
    const std::uint8_t* body = nullptr;
    std::size_t size = 0;
    bool bad = false;
    while (!in.Next(body, size, bad) && !bad) {
        // The hello may come in pieces, so each wait gets only what is left of the limit: after
        // 500 ms, at most 1500 more.
        const std::uint32_t spent = TickCountMs() - start;
        const int got = spent >= kConnectTimeoutMs
                            ? -1
                            : SocketReceive(socket, gClient.receive, sizeof gClient.receive, kConnectTimeoutMs - spent);
        // Unlike in Drain, 0 is a failure here: the remaining time has passed with nothing
        // received.
        if (got <= 0) {
            CloseSocket(socket);
            online_detail::Log("the Live service at %s sent no hello: running without Live", where);
            return XONLINE_E_LOGON_CONNECTION_LOST;
        }
        in.Append(gClient.receive, static_cast<std::size_t>(got));
    }
    LiveFrame hello;
    // The order of the tests matters: after a bad length there is no body to decode, and the
    // fields are looked at only once the kind says this is a hello.
    if (bad || ReadLiveFrame(body, size, LiveWireSide::kConsole, hello) != LiveWireError::kNone ||
        hello.kind != kLiveNotice_Hello || hello.values[1].bytes.size() != kLiveChallengeSize ||
        hello.values[0].integer != kLiveProtocolVersion) {
        CloseSocket(socket);
        online_detail::Log("the Live service at %s does not speak protocol version %u: running without Live", where,
                           kLiveProtocolVersion);
        return XONLINE_E_LOGON_CONNECTION_LOST;
    }
    std::copy(hello.values[1].bytes.begin(), hello.values[1].bytes.end(), gClient.challenge);
    gClient.socket = socket;
    // Bytes that came right behind the hello move along, so the first Drain still finds them.
    gClient.in = std::move(in);
    gClient.lastSentMs = TickCountMs();
    online_detail::Log("connected to the Live service at %s", where);
    return 0;
}

std::int32_t OnlineCleanup() {
    if (gClient.socket == kInvalidSocket) return 0;
    // Null leaves out the log line, as this end is asked for.
    Lose(nullptr);
    return 0;
}

bool OnlineIsConnected() { return gClient.socket != kInvalidSocket; }

void OnlineServiceUpdate() {
    if (gClient.socket == kInvalidSocket) return;
    online_detail::Drain();
    // Drain may have lost the connection, hence the second socket test. The unsigned difference
    // stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
    if (gClient.socket == kInvalidSocket || TickCountMs() - gClient.lastSentMs < kOnlineKeepAliveMs) return;
    LiveFrame keepAlive;
    keepAlive.kind = kLiveKind_KeepAlive;
    keepAlive.AddInteger(++gClient.keepAlives);
    // A successful send also resets lastSentMs, which puts off the next keep-alive. The result can
    // be ignored because a failed send has already run Lose.
    online_detail::SendRequest(keepAlive, &gKeepAlive);
}

const std::uint8_t* OnlineServiceChallenge() { return OnlineIsConnected() ? gClient.challenge : nullptr; }

namespace online_detail {

void Log(const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    // Text beyond 511 characters is cut off, not written past the buffer.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    gClient.log(line);
}

std::int32_t SendRequest(LiveFrame& request, ReplyTarget* target, int port) {
    if (gClient.socket == kInvalidSocket) return XONLINE_E_LOGON_CONNECTION_LOST;
    request.callID = gClient.nextCallID++;
    // After 0xFFFFFFFF the counter wraps to 0, which is skipped.
    if (gClient.nextCallID == 0) gClient.nextCallID = 1;
    gClient.out.clear();
    if (!WriteLiveFrame(request, gClient.out)) return XONLINE_E_SERVER_ERROR;
    if (!SocketSendAll(gClient.socket, gClient.out.data(), gClient.out.size(), kSendTimeoutMs)) {
        // Part of the frame may already be out, and the service would read the next request as its
        // rest, so the connection cannot go on.
        Lose("the request could not be sent");
        return XONLINE_E_LOGON_CONNECTION_LOST;
    }
    // Filed only after the send succeeded: on a failure the caller learns it from the return value
    // and its target gets no Deliver. No reply can slip by in between, as replies are read only in
    // Drain.
    gClient.pending.push_back(Pending{request.callID, target, port, request.kind});
    gClient.lastSentMs = TickCountMs();
    return 0;
}

// Takes the port's requests off the list first and calls their targets afterwards, so a target may
// send or forget without upsetting the search.
void EndTargetsOfPort(int port, std::int32_t reason) {
    std::vector<Pending> ended;
    for (std::size_t i = 0; i < gClient.pending.size();) {
        if (gClient.pending[i].port == port) {
            ended.push_back(gClient.pending[i]);
            // The next entry slides into place i, so i stays.
            gClient.pending.erase(gClient.pending.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    LiveFrame end;
    // A reason of 0 or more would read as success to whoever tests the status, so the duplicate
    // logon failure replaces it.
    end.status = reason < 0 ? reason : XONLINE_E_LOGON_KICKED_BY_DUPLICATE_LOGON;
    for (const Pending& entry : ended) {
        end.callID = entry.callID;
        entry.target->Deliver(end);
    }
}

// Stops at the first match, so it clears one request of the target per call.
void Forget(ReplyTarget* target) {
    for (std::size_t i = 0; i < gClient.pending.size(); ++i) {
        if (gClient.pending[i].target != target) continue;
        gClient.pending.erase(gClient.pending.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

// First empties the socket into the frame buffer, then dispatches the whole frames found there.
void Drain() {
    while (gClient.socket != kInvalidSocket) {
        const int got = SocketReceive(gClient.socket, gClient.receive, sizeof gClient.receive, 0);
        if (got < 0) {
            Lose("the service closed the connection");
            return;
        }
        // Nothing more to read for now; the connection is still up.
        if (got == 0) break;
        gClient.in.Append(gClient.receive, static_cast<std::size_t>(got));
    }
    const std::uint8_t* body = nullptr;
    std::size_t size = 0;
    bool bad = false;
    // The socket is tested each round because a dispatched target can end the connection, and Lose
    // then replaces the buffer being read.
    while (gClient.socket != kInvalidSocket && gClient.in.Next(body, size, bad)) {
        const LiveWireError error = ReadLiveFrame(body, size, LiveWireSide::kConsole, gClient.frame);
        if (error != LiveWireError::kNone) {
            Log("Live service frame of kind 0x%04x discarded: %s", gClient.frame.kind, LiveWireErrorText(error));
            // One unreadable frame costs only itself: its length was valid, so the next frame's
            // start is known.
            continue;
        }
        Dispatch(gClient.frame);
    }
    // With a wrong length the start of the next frame cannot be found, so the stream is given up.
    if (bad) Lose("a frame of a length out of range");
}

}  // namespace online_detail

std::int32_t OnlineTaskContinue(OnlineTaskHandle task) {
    if (!task) return XONLINE_E_SERVER_ERROR;
    // A task with a call number waits for its reply; one without is finished locally by the
    // countdown and status below.
    if (task->callID != 0) {
        if (!task->replied) online_detail::Drain();
        return task->replied ? task->status : XONLINETASK_S_RUNNING;
    }
    // With pollsLeft at 2, two calls answer running and the third gives the status.
    if (task->pollsLeft > 0) {
        --task->pollsLeft;
        return XONLINETASK_S_RUNNING;
    }
    const std::int32_t status = task->status;
    // The status goes out once, then the task answers running until it is closed.
    if (task->reportsOnce) task->status = XONLINETASK_S_RUNNING;
    return status;
}

void OnlineTaskClose(OnlineTaskHandle task) { delete task; }

}  // namespace plat
