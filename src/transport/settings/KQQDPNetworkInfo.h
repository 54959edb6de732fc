// KQQDPNetworkInfo: the settings of the QDP transport (reliable and unreliable logical
// ports over one datagram stream per peer): its multiplexer, the tuning constants and the
// simulated packet loss.
#pragma once

#include <atomic>
#include <cstdint>

#include "transport/settings/KQNetworkInfo.h"

class KQQDPMultiplexer;

class KQQDPNetworkInfo : public KQNetworkInfo {
public:
    KQQDPNetworkInfo() = default;
    KQQDPNetworkInfo(const KQQDPNetworkInfo&) = delete;
    KQQDPNetworkInfo& operator=(const KQQDPNetworkInfo&) = delete;

    bool StartThread() override;
    void StopThread() override;
    // The multiplexer exists and reports itself initialised.
    bool IsInitialized() const override;
    bool SupportsUnreliableData() const override { return true; }
    bool SupportsMessageBundling() const override { return true; }
    std::uint16_t MaxBundleSize() const override { return 512; }

    // Bytes: the largest datagram the transport builds or accepts.
    virtual std::uint16_t MaximumPacketPayloadSize() const { return 1400; }
    // The transport's own data pool: records, block size in bytes, blocks.
    std::uint16_t DataPoolBufferCount() const { return 2048; }
    std::uint16_t DataPoolBlockSize() const { return 32; }
    std::uint16_t DataPoolBlockCount() const { return 4096; }
    // Read passes of the input/output thread for each timer and write pass.
    virtual std::uint32_t ReadWriteInterleave() const { return 2; }
    // Seconds: between round-trip probes; a port-less channel's life; silence of a
    // reliable port with data in flight; an open handshake.
    std::int32_t PingInterval() const { return 150; }
    std::int32_t ChannelLingerTime() const { return 300; }
    std::int32_t ReliableSilenceTimeout() const { return 30; }
    std::int32_t OpenHandshakeTimeout() const { return 5; }
    // Milliseconds: the least retransmission delay; a closed port's release; the idle
    // acknowledgement interval; a handshake element's repeat; the thread's sleep.
    std::uint32_t MinRetransmitDelay() const { return 150; }
    std::uint32_t PortReleaseDelay() const { return 1000; }
    std::uint32_t IdleAckInterval() const { return 10000; }
    std::uint32_t HandshakeResendInterval() const { return 500; }
    // (Tests of the thread shorten its sleep.)
    virtual std::uint32_t ThreadSleepTime() const { return 50; }

    // Percent of packets the multiplexer's passes drop on purpose; above 100 is taken as 100.
    std::uint8_t GetFailureOdds() const { return mFailureOdds.load(std::memory_order_relaxed); }
    void SetFailureOdds(std::uint8_t percentage);

    KQQDPMultiplexer* NetworkMultiplexer() const { return mNetworkMultiplexer; }

protected:
    KQQDPMultiplexer* mNetworkMultiplexer = nullptr;  // owned
    // Read by the input/output thread's passes.
    std::atomic<std::uint8_t> mFailureOdds{0};
};
