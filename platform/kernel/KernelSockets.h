// Loopback TCP sockets for the development links to tools on this machine: a client
// that connects, sends and receives with time-outs, and a listener for tools and tests.
// Only 127.0.0.1 is ever used; no call waits longer than the time-out it is given.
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

// Listens on 127.0.0.1:port (0 takes a free port, reported in boundPort).
SocketHandle ListenLoopback(std::uint16_t port, std::uint16_t* boundPort);
// Takes one waiting connection within timeoutMs; kInvalidSocket when none came.
SocketHandle AcceptConnection(SocketHandle listener, std::uint32_t timeoutMs);

}  // namespace plat
