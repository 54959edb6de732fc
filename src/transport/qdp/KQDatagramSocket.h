// KQDatagramSocket: one datagram socket of the transport, over the platform's UDP
// sockets; tests put sockets of their own in its place (a lossy one, one that fails).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/kernel/KernelDatagrams.h"

class KQDatagramSocket {
public:
    virtual ~KQDatagramSocket() = default;

    // The steps of opening, in this order: each answers 0 or the error code.
    virtual int Create() = 0;
    virtual int SetNonBlocking() = 0;
    virtual int SetBroadcast() = 0;
    virtual int Bind(const plat::Ipv4Address& host, std::uint16_t port) = 0;
    // 0, or the error code.
    virtual int SendTo(const void* data, std::size_t size, const plat::Ipv4Endpoint& destination) = 0;
    // One waiting datagram, or what happened instead; never waits.
    virtual plat::DatagramResult Receive(void* buffer, std::size_t capacity) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
};

// A new socket of the platform, or of the factory tests have set (null restores the
// platform's); the caller owns it.
using KQDatagramSocketFactory = KQDatagramSocket* (*)();
KQDatagramSocket* KQCreateDatagramSocket();
// Always the platform's (for a test socket that wraps one).
KQDatagramSocket* KQCreatePlatformDatagramSocket();
void KQSetDatagramSocketFactory(KQDatagramSocketFactory factory);
