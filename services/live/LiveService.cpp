#include "services/live/LiveService.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdarg>
#include <deque>

#include "platform/kernel/KernelHmac.h"
#include "platform/kernel/KernelTime.h"

namespace {

// The stored procedures of the match searches the game makes.
constexpr std::uint32_t kProcedure_QuickMatch = 1;
constexpr std::uint32_t kProcedure_OptiMatch = 2;
constexpr std::uint32_t kProcedure_SessionByID = 4;

// A connection's unsent replies past this stop its reading until they drain.
constexpr std::size_t kMaxRepliesQueued = 2 * LiveService::kMaxRequestsInFlight;

std::uint64_t MonotonicMs() { return plat::PerformanceCounter() * 1000 / plat::PerformanceFrequency(); }

}  // namespace

struct LiveService::Connection {
    plat::SocketHandle socket = plat::kInvalidSocket;
    char peer[32] = {};
    plat::LiveFrameBuffer in;
    std::vector<std::uint8_t> out;
    std::size_t sent = 0;
    // The end offsets in `out` of the replies not yet sent.
    std::deque<std::size_t> replyEnds;
    std::uint64_t lastFrameMs = 0;
};

LiveService::LiveService(LiveStore& store, std::FILE* log) : mStore(store), mLog(log), mNowMs(MonotonicMs) {
    mReceive.resize(16384);
}

LiveService::~LiveService() { Close(); }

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

void LiveService::Close() {
    while (!mConnections.empty()) Drop(mConnections.size() - 1, "the service stops");
    plat::CloseSocket(mListener);
    mListener = plat::kInvalidSocket;
}

void LiveService::Drop(std::size_t index, const char* why) {
    Connection& connection = *mConnections[index];
    plat::CloseSocket(connection.socket);
    Log("connection from %s closed: %s", connection.peer, why);
    mConnections.erase(mConnections.begin() + static_cast<std::ptrdiff_t>(index));
    mOpen = mConnections.size();
}

void LiveService::Accept() {
    for (;;) {
        const plat::SocketHandle socket = plat::AcceptConnection(mListener, 0);
        if (socket == plat::kInvalidSocket) return;
        char peer[32];
        plat::SocketPeerName(socket, peer, sizeof peer);
        if (mConnections.size() >= kMaxConnections) {
            plat::CloseSocket(socket);
            Log("connection from %s refused: %zu connections open", peer, kMaxConnections);
            continue;
        }
        auto connection = std::make_unique<Connection>();
        connection->socket = socket;
        std::snprintf(connection->peer, sizeof connection->peer, "%s", peer);
        connection->lastFrameMs = mNowMs();
        plat::LiveFrame hello;
        hello.kind = plat::kLiveNotice_Hello;
        hello.AddInteger(plat::kLiveProtocolVersion);
        std::uint8_t challenge[plat::kLiveChallengeSize];
        if (!plat::CryptoRandomBytes(challenge, sizeof challenge)) {
            plat::CloseSocket(socket);
            Log("connection from %s refused: no random bytes for its challenge", peer);
            continue;
        }
        hello.AddBytes(challenge, sizeof challenge);
        plat::WriteLiveFrame(hello, connection->out);
        mConnections.push_back(std::move(connection));
        mOpen = mConnections.size();
        Log("connection from %s opened (%zu open)", peer, mConnections.size());
    }
}

void LiveService::Queue(Connection& connection, const plat::LiveFrame& frame) {
    if (!plat::WriteLiveFrame(frame, connection.out)) {
        // A reply this service made that the table refuses: answer the failure instead.
        plat::LiveFrame failed;
        failed.kind = frame.kind;
        failed.callID = frame.callID;
        failed.status = XONLINE_E_SERVER_ERROR;
        plat::WriteLiveFrame(failed, connection.out);
        Log("reply of kind 0x%04x to %s did not fit the wire; answered a server error", frame.kind, connection.peer);
    }
    connection.replyEnds.push_back(connection.out.size());
}

bool LiveService::Flush(Connection& connection) {
    while (connection.sent < connection.out.size()) {
        const ssize_t n = ::send(connection.socket, connection.out.data() + connection.sent,
                                 connection.out.size() - connection.sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            connection.sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        return false;
    }
    while (!connection.replyEnds.empty() && connection.replyEnds.front() <= connection.sent)
        connection.replyEnds.pop_front();
    if (connection.sent == connection.out.size()) {
        connection.out.clear();
        connection.sent = 0;
        connection.replyEnds.clear();
    }
    return true;
}

bool LiveService::Receive(Connection& connection) {
    if (connection.replyEnds.size() >= kMaxRepliesQueued) return true;
    const int got = plat::SocketReceive(connection.socket, mReceive.data(), mReceive.size(), 0);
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
        const plat::LiveWireError error = plat::ReadLiveFrame(body, size, plat::LiveWireSide::kService, request);
        if (error != plat::LiveWireError::kNone) {
            Log("connection from %s closed: malformed frame of kind 0x%04x (%s)", connection.peer, request.kind,
                plat::LiveWireErrorText(error));
            return false;
        }
        connection.lastFrameMs = mNowMs();
        if (!Answer(connection, request)) return false;
    }
    if (bad) {
        Log("connection from %s closed: malformed frame (length out of range)", connection.peer);
        return false;
    }
    return true;
}

bool LiveService::Answer(Connection& connection, const plat::LiveFrame& request) {
    plat::LiveFrame reply;
    reply.kind = static_cast<std::uint16_t>(request.kind | plat::kLiveReplyBit);
    reply.callID = request.callID;
    if (connection.replyEnds.size() >= kMaxRequestsInFlight) {
        reply.status = XONLINE_E_SERVER_ERROR;
        Queue(connection, reply);
        return true;
    }
    switch (request.kind) {
        case plat::kLiveKind_MatchSearch:
        case plat::kLiveKind_MatchSessionFindFromID: AnswerSessions(request, reply); break;
        case plat::kLiveKind_QosLookup: AnswerQos(request, reply); break;
        case plat::kLiveKind_KeepAlive: reply.status = XONLINETASK_S_SUCCESS; break;
        default: reply.status = XONLINE_E_SERVER_ERROR; break;
    }
    Queue(connection, reply);
    return true;
}

void LiveService::AnswerSessions(const plat::LiveFrame& request, plat::LiveFrame& reply) {
    std::vector<LiveSessionRow> rows;
    bool ok = false;
    if (request.kind == plat::kLiveKind_MatchSessionFindFromID) {
        ok = mStore.FindSession(request.values[0].integer, rows);
    } else {
        const std::uint64_t procedure = request.values[0].integer;
        const auto maxResults = static_cast<std::uint32_t>(request.values[1].integer);
        const std::uint64_t parameters = request.values[2].integer;
        if (procedure == kProcedure_SessionByID) {
            ok = parameters >= 1 && request.values[3].integer == 0 && mStore.FindSession(request.values[4].integer, rows);
            if (parameters < 1) {
                reply.status = XONLINE_E_SERVER_ERROR;
                return;
            }
        } else if (procedure == kProcedure_QuickMatch || procedure == kProcedure_OptiMatch) {
            ok = mStore.FindSessions(maxResults, rows);
        } else {
            reply.status = XONLINE_E_QUERY_PROCEDURE_NOT_FOUND;
            return;
        }
        if (rows.size() > maxResults) rows.resize(maxResults);
    }
    if (!ok) {
        reply.status = XONLINE_E_SERVER_ERROR;
        return;
    }
    if (rows.size() > 50) rows.resize(50);
    reply.status = XONLINETASK_S_SUCCESS;
    reply.AddInteger(rows.size());
    for (const LiveSessionRow& row : rows) {
        reply.AddBytes(row.hostAddress.data(), row.hostAddress.size());
        std::uint8_t id[8];
        for (int i = 0; i < 8; ++i) id[i] = static_cast<std::uint8_t>(row.sessionID >> (8 * i));
        reply.AddBytes(id, sizeof id);
        reply.AddBytes(row.keyExchangeKey.data(), row.keyExchangeKey.size());
        reply.AddInteger(0);  // attributes
    }
}

void LiveService::AnswerQos(const plat::LiveFrame& request, plat::LiveFrame& reply) {
    // Hosts are other consoles, which only they can answer; the service answers for itself.
    const std::uint64_t hosts = request.values[0].integer;
    const std::uint64_t services = request.values[1 + hosts].integer;
    const std::uint64_t probes = request.values[2 + hosts].integer;
    const std::uint64_t bitsPerSecond = request.values[3 + hosts].integer;
    reply.status = XONLINETASK_S_SUCCESS;
    reply.AddInteger(hosts + services);
    for (std::uint64_t i = 0; i < hosts + services; ++i) {
        const bool service = i >= hosts;
        reply.AddInteger(service ? 1 : 0);
        reply.AddInteger(service ? (probes > 255 ? 255 : probes) : 0);
        reply.AddInteger(0);
        reply.AddInteger(service ? bitsPerSecond : 0);
        reply.AddInteger(service ? bitsPerSecond : 0);
    }
}

void LiveService::Poll(std::uint32_t timeoutMs) {
    std::vector<pollfd> fds;
    fds.reserve(mConnections.size() + 1);
    if (mListener != plat::kInvalidSocket) fds.push_back(pollfd{mListener, POLLIN, 0});
    for (const auto& connection : mConnections) {
        short events = connection->replyEnds.size() >= kMaxRepliesQueued ? 0 : POLLIN;
        if (connection->sent < connection->out.size()) events |= POLLOUT;
        fds.push_back(pollfd{connection->socket, events, 0});
    }
    const std::uint64_t now = mNowMs();
    std::uint64_t wait = timeoutMs;
    for (const auto& connection : mConnections) {
        const std::uint64_t due = connection->lastFrameMs + kIdleLimitMs;
        wait = due <= now ? 0 : (due - now < wait ? due - now : wait);
    }
    if (::poll(fds.data(), fds.size(), static_cast<int>(wait)) < 0 && errno != EINTR) return;

    // Connections first (the indices of fds follow mConnections), then the new ones.
    const std::size_t first = mListener != plat::kInvalidSocket ? 1 : 0;
    const std::size_t existing = mConnections.size();
    std::vector<bool> closing(existing, false);
    std::vector<const char*> why(existing, nullptr);
    for (std::size_t i = 0; i < existing; ++i) {
        Connection& connection = *mConnections[i];
        const short revents = fds[first + i].revents;
        if ((revents & (POLLIN | POLLHUP | POLLERR)) && !Receive(connection)) {
            closing[i] = true;
            why[i] = nullptr;
            continue;
        }
        if (!Flush(connection)) {
            closing[i] = true;
            why[i] = "the send failed";
            continue;
        }
        if (mNowMs() - connection.lastFrameMs >= kIdleLimitMs) {
            closing[i] = true;
            why[i] = "no frame for 60 s";
        }
    }
    for (std::size_t i = existing; i-- > 0;) {
        if (!closing[i]) continue;
        if (why[i]) {
            Drop(i, why[i]);
        } else {
            // Receive has said why.
            plat::CloseSocket(mConnections[i]->socket);
            mConnections.erase(mConnections.begin() + static_cast<std::ptrdiff_t>(i));
            mOpen = mConnections.size();
        }
    }
    if (first && (fds[0].revents & POLLIN)) Accept();
    for (const auto& connection : mConnections) Flush(*connection);
}
