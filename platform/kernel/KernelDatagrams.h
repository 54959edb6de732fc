// UDP datagram sockets on IPv4 for the network transport: made, set non-blocking, given
// the broadcast option, bound, then sending to and receiving from any host and port.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/kernel/KernelNetStack.h"
#include "platform/kernel/KernelSockets.h"

namespace plat {

// Each step answers 0, or the system's error code (errno) when it failed.
// A datagram socket; kInvalidSocket with error set when none could be made. Refused
// destinations are reported to it (see ReceiveDatagram).
SocketHandle CreateDatagramSocket(int* error);
int SetDatagramNonBlocking(SocketHandle socket);
// The broadcast option, and the address reuse that lets every console on a machine bind
// the same broadcast address and port.
int SetDatagramBroadcast(SocketHandle socket);
int BindDatagramSocket(SocketHandle socket, const Ipv4Address& host, std::uint16_t port);

// Sends one datagram: 0, or the error code.
int SendDatagramTo(SocketHandle socket, const void* data, std::size_t size, const Ipv4Endpoint& destination);

enum class DatagramStatus {
    kReceived,    // size bytes from peer
    kWouldBlock,  // nothing waiting
    kRefused,     // an earlier datagram to peer was refused (the destination port is closed)
    kTruncated,   // a datagram larger than the buffer: consumed, not handed on
    kError,       // error holds the code
};
struct DatagramResult {
    DatagramStatus status = DatagramStatus::kWouldBlock;
    std::size_t size = 0;
    Ipv4Endpoint peer{};
    int error = 0;
};
// One waiting datagram, or what happened instead; never waits.
DatagramResult ReceiveDatagram(SocketHandle socket, void* buffer, std::size_t capacity);

// 127.0.0.0/8.
inline bool IsLoopbackAddress(const Ipv4Address& address) { return address.bytes[0] == 127; }
inline constexpr Ipv4Address kAnyIpv4Address{{0, 0, 0, 0}};
inline constexpr Ipv4Address kBroadcastIpv4Address{{255, 255, 255, 255}};
inline constexpr Ipv4Address kLoopbackBroadcastAddress{{127, 255, 255, 255}};

}  // namespace plat
