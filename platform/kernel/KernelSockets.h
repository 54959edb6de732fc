// TCP sockets: loopback ones for the development links to tools on this machine (a client
// that connects, sends and receives with time-outs, and a listener for tools and tests), and
// the same over a named IPv4 address for the Live service and its clients. No call waits
// longer than the time-out it is given.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat {

using SocketHandle = int;
inline constexpr SocketHandle kInvalidSocket = -1;

// Connects to 127.0.0.1:port within timeoutMs; kInvalidSocket when nobody listens or
// the time runs out.
SocketHandle ConnectLoopback(std::uint16_t port, std::uint32_t timeoutMs);

// Sends every byte within timeoutMs in all; false when the time runs out or the peer
// has gone (never raises a signal).
bool SocketSendAll(SocketHandle socket, const void* data, std::size_t size, std::uint32_t timeoutMs);

// Waits at most timeoutMs for bytes: the count received (at most capacity), 0 when
// none came in time, -1 when the peer closed the connection or it failed.
int SocketReceive(SocketHandle socket, void* buffer, std::size_t capacity, std::uint32_t timeoutMs);

void CloseSocket(SocketHandle socket);

// "a.b.c.d:port" into the address (host byte order) and the port; false for anything else.
bool ParseTcpEndpoint(const char* text, std::uint32_t& address, std::uint16_t& port);
inline constexpr std::uint32_t kLoopbackAddress = 0x7F000001u;
// Connects to address:port (host byte order) within timeoutMs; kInvalidSocket when nobody
// listens or the time runs out.
SocketHandle ConnectTcp(std::uint32_t address, std::uint16_t port, std::uint32_t timeoutMs);
// Listens on address:port with room for backlog waiting connections (port 0 takes a free one,
// reported in boundPort).
SocketHandle ListenTcp(std::uint32_t address, std::uint16_t port, int backlog, std::uint16_t* boundPort);
// The peer's "a.b.c.d:port" into text (at least 24 characters); "?" when it is not known.
void SocketPeerName(SocketHandle socket, char* text, std::size_t size);

// Listens on 127.0.0.1:port (0 takes a free port, reported in boundPort).
SocketHandle ListenLoopback(std::uint16_t port, std::uint16_t* boundPort);
// Takes one waiting connection within timeoutMs; kInvalidSocket when none came.
SocketHandle AcceptConnection(SocketHandle listener, std::uint32_t timeoutMs);

}  // namespace plat
