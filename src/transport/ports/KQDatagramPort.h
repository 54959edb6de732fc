// KQDatagramPort and KQStreamPort: the two comm port bases: one message per datagram,
// handed over only whole; or one stream of messages with its keep-alive and time-out.
#pragma once

#include <cstdint>

#include "transport/ports/KQCommPort.h"

class KQDatagramPort : public KQCommPort {
public:
    KQDatagramPort() { mStatus = kConnectionless; }
    bool PeerAddress(KQAddress*) override { return false; }
    bool SupportsMultiplePeers() const override { return true; }
    // The next datagram whole, or nothing: a budget never splits one.
    std::uint16_t TransmitSize() const override {
        const std::uint16_t size = KQCommPort::TransmitSize();
        return mOutputBuffer && size == mOutputBuffer->TransmitSize() ? size : 0;
    }
};

// A ping after more than kKeepAliveSeconds without sending; closed after more than
// kTimeoutSeconds without sending or receiving. The clock is read on every 31st pass.
class KQStreamPort : public KQCommPort {
public:
    static constexpr std::uint32_t kKeepAliveSeconds = 10;
    static constexpr std::uint32_t kTimeoutSeconds = 6000;
    static constexpr std::uint8_t kClockReadInterval = 30;

    KQStreamPort() { mStatus = kNotConnected; }
    bool SupportsMultiplePeers() const override { return false; }
    bool Activate() override;
    void DataSent(std::uint16_t dataSize) override;
    std::uint32_t DataReceived(std::uint16_t dataSize) override;
    void ProcessPortIO() override;

private:
    std::uint8_t mTickCounter = 0;
    std::uint32_t mCurrentTime = 0;
    std::uint32_t mLastSendTime = 0;
    std::uint32_t mLastReceiveTime = 0;
};
