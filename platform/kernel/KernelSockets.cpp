/*
 * Opens, accepts and uses IPv4 TCP connections through non-blocking descriptors, so that each wait
 * can be bounded by a time-out in milliseconds. Sending, receiving and accepting try the system
 * call first and go to poll only when it would block, then try again. The start tick is taken once
 * per call, so retries share one time budget instead of renewing it. Addresses and ports cross the
 * interface in host byte order and are swapped only at the socket structures. A descriptor handed
 * out belongs to the caller, who ends it with CloseSocket; the failure paths close their own.
 */
#include "platform/kernel/KernelSockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/kernel/KernelTime.h"

namespace plat {

namespace {

sockaddr_in TcpAddress(std::uint32_t host, std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(host);
    return address;
}

// Milliseconds left of a time-out that began at start.
int Remaining(std::uint32_t start, std::uint32_t timeoutMs) {
    // Unsigned subtraction stays right when the tick counter wraps: start 0xFFFFFFF0 and now 0x10
    // give 0x20, 32 ms spent.
    const std::uint32_t spent = TickCountMs() - start;
    return spent >= timeoutMs ? 0 : static_cast<int>(timeoutMs - spent);
}

// Waits for events on one descriptor; >0 ready, 0 timed out, <0 failed.
int Wait(int fd, short events, std::uint32_t start, std::uint32_t timeoutMs) {
    for (;;) {
        pollfd entry{fd, events, 0};
        const int result = poll(&entry, 1, Remaining(start, timeoutMs));
        // A signal only cuts the wait short; the next round polls for what is left, not for the
        // full time-out.
        if (result < 0 && errno == EINTR) continue;
        // An error counts as ready while input is pending, so that the caller can still read it.
        if (result > 0 && (entry.revents & (POLLERR | POLLNVAL)) && !(entry.revents & POLLIN)) return -1;
        return result;
    }
}

}  // namespace

SocketHandle ConnectLoopback(std::uint16_t port, std::uint32_t timeoutMs) {
    return ConnectTcp(INADDR_LOOPBACK, port, timeoutMs);
}

SocketHandle ConnectTcp(std::uint32_t host, std::uint16_t port, std::uint32_t timeoutMs) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return kInvalidSocket;
    const sockaddr_in address = TcpAddress(host, port);
    // A non-blocking connect normally answers EINPROGRESS and finishes in the background; success
    // at once skips the wait.
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (errno != EINPROGRESS) {
            close(fd);
            return kInvalidSocket;
        }
        if (Wait(fd, POLLOUT, TickCountMs(), timeoutMs) <= 0) {
            close(fd);
            return kInvalidSocket;
        }
        // Becoming writable only says that the attempt has ended; SO_ERROR tells whether it
        // succeeded.
        int error = 0;
        socklen_t length = sizeof error;
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
            close(fd);
            return kInvalidSocket;
        }
    }
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

// True only when every byte was accepted by the host's socket buffer, at once for size 0. After
// false, part of the data may already have gone out, so sending the whole buffer again could
// repeat bytes.
bool SocketSendAll(SocketHandle socket, const void* data, std::size_t size, std::uint32_t timeoutMs) {
    if (socket == kInvalidSocket) return false;
    const char* bytes = static_cast<const char*>(data);
    const std::uint32_t start = TickCountMs();
    while (size > 0) {
        // MSG_NOSIGNAL turns a closed peer into an EPIPE error; without it SIGPIPE would by
        // default end the process.
        const ssize_t sent = send(socket, bytes, size, MSG_NOSIGNAL);
        if (sent > 0) {
            bytes += sent;
            size -= static_cast<std::size_t>(sent);
            continue;
        }
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (Wait(socket, POLLOUT, start, timeoutMs) <= 0) return false;
            continue;
        }
        return false;
    }
    return true;
}

// Answers the byte count of the first data to arrive, which may be less than capacity, 0 on a
// time-out and -1 on closure or failure. Zero capacity is refused because recv would answer 0,
// which here means a closed peer.
int SocketReceive(SocketHandle socket, void* buffer, std::size_t capacity, std::uint32_t timeoutMs) {
    if (socket == kInvalidSocket || capacity == 0) return -1;
    const std::uint32_t start = TickCountMs();
    for (;;) {
        const ssize_t got = recv(socket, buffer, capacity, 0);
        if (got > 0) return static_cast<int>(got);
        if (got == 0) return -1;  // the peer closed the connection
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
        const int ready = Wait(socket, POLLIN, start, timeoutMs);
        if (ready == 0) return 0;
        if (ready < 0) return -1;
    }
}

void CloseSocket(SocketHandle socket) {
    if (socket != kInvalidSocket) close(socket);
}

SocketHandle ListenLoopback(std::uint16_t port, std::uint16_t* boundPort) {
    return ListenTcp(INADDR_LOOPBACK, port, 4, boundPort);
}

SocketHandle ListenTcp(std::uint32_t host, std::uint16_t port, int backlog, std::uint16_t* boundPort) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return kInvalidSocket;
    const int on = 1;
    // Lets a restarted listener bind its port while old connections on it linger in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address = TcpAddress(host, port);
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(fd, backlog) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        return kInvalidSocket;
    }
    if (boundPort) *boundPort = ntohs(address.sin_port);
    return fd;
}

SocketHandle AcceptConnection(SocketHandle listener, std::uint32_t timeoutMs) {
    if (listener == kInvalidSocket) return kInvalidSocket;
    const std::uint32_t start = TickCountMs();
    for (;;) {
        // The accepted socket does not inherit the listener's non-blocking mode on Linux, so the
        // flags are given again.
        const int fd = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            const int on = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            return fd;
        }
        // A client that gave up while queued must not end the wait for the next one.
        if (errno == EINTR || errno == ECONNABORTED) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return kInvalidSocket;
        if (Wait(listener, POLLIN, start, timeoutMs) <= 0) return kInvalidSocket;
    }
}

bool ParseTcpEndpoint(const char* text, std::uint32_t& address, std::uint16_t& port) {
    if (!text) return false;
    const char* colon = std::strrchr(text, ':');
    if (!colon || colon == text || static_cast<std::size_t>(colon - text) >= 16) return false;
    char host[16] = {};
    std::memcpy(host, text, static_cast<std::size_t>(colon - text));
    in_addr parsed{};
    if (inet_pton(AF_INET, host, &parsed) != 1) return false;
    const char* digits = colon + 1;
    // Five digits at most keep the value below 100000, so the sum cannot overflow before the range
    // check.
    if (*digits == '\0' || std::strlen(digits) > 5) return false;
    std::uint32_t value = 0;
    for (const char* c = digits; *c; ++c) {
        if (*c < '0' || *c > '9') return false;
        value = value * 10 + static_cast<std::uint32_t>(*c - '0');
    }
    if (value > 65535) return false;
    address = ntohl(parsed.s_addr);
    port = static_cast<std::uint16_t>(value);
    return true;
}

void SocketPeerName(SocketHandle socket, char* text, std::size_t size) {
    if (!text || size == 0) return;
    sockaddr_in address{};
    socklen_t length = sizeof address;
    char host[INET_ADDRSTRLEN] = {};
    if (socket == kInvalidSocket || getpeername(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        !inet_ntop(AF_INET, &address.sin_addr, host, sizeof host)) {
        std::snprintf(text, size, "?");
        return;
    }
    std::snprintf(text, size, "%s:%u", host, static_cast<unsigned>(ntohs(address.sin_port)));
}

}  // namespace plat
