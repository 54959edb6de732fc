// KQQDPHostPort: the listening end point of the datagram transport: a host port of the
// multiplexer whose accepted connections become reliable comm ports.
#pragma once

#include <cstdint>

#include "transport/ports/KQPort.h"

class KQQDPMultiplexer;

class KQQDPHostPort final : public KQHostPort {
public:
    // Listens on the address's logical port (255: any free one); status kConnectionless.
    KQQDPHostPort(KQQDPMultiplexer* multiplexer, const KQAddress& address);
    ~KQQDPHostPort() override;

    void CheckForClient() override;
    bool ConnectClient(KQCommPort** clientPort, std::uint16_t bufferSize) override;

    std::uint8_t PendingClientPort() const { return mPendingClientPort; }

private:
    KQQDPMultiplexer* mNetworkMultiplexer = nullptr;
    std::uint8_t mPendingClientPort = kAnyLogicalPort;
};
