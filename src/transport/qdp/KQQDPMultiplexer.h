// KQQDPMultiplexer: the hub of the datagram transport: 255 logical ports, one channel per
// peer machine, the pools they draw from, and the read, write and timers passes.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/containers/KQMap.h"
#include "core/containers/KQMemoryPool.h"
#include "transport/address/KQAddress.h"
#include "transport/qdp/KQQDPChannel.h"
#include "transport/qdp/KQQDPPacketElement.h"
#include "transport/qdp/KQQDPPortRecord.h"

class KQDataPool;
class KQQDPNetworkInfo;

// Abstract: a platform binding supplies the lock, the thread and the datagram input and
// output. Every operation but IsInitialized, IsLocked and IsRelatedAddress runs with the
// lock held.
class KQQDPMultiplexer {
public:
    // At most this many peers have a channel, and a read pass takes at most this many
    // datagrams (the rest wait for the next cycle).
    static constexpr std::int32_t kMaxChannels = 64;
    static constexpr std::uint32_t kMaxDatagramsPerReadPass = 256;
    // A write pass sends at most this many datagrams to one peer (each carries data: the
    // ports' windows end it sooner), and an ordered port's framing buffer holds a full
    // window of packets' payloads.
    static constexpr std::uint32_t kMaxDatagramsPerWritePass = 64;
    static constexpr std::uint32_t kFramingBufferPackets = 16;
    // At most this many channels of one machine have not completed an open: the rest of the
    // table stays free for other machines whatever one of them sends.
    static constexpr std::int32_t kMaxOpeningChannelsPerMachine = 8;

    KQQDPMultiplexer(KQQDPNetworkInfo* networkInfo, const KQAddress& baseAddress);
    virtual ~KQQDPMultiplexer();
    KQQDPMultiplexer(const KQQDPMultiplexer&) = delete;
    KQQDPMultiplexer& operator=(const KQQDPMultiplexer&) = delete;

    virtual bool StartThread() = 0;
    virtual void StopThread() = 0;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    // The buffer one outgoing packet is built in and one incoming packet is read into.
    virtual std::uint8_t* GetPacketBuffer() = 0;
    // One waiting datagram into the packet buffer, its source a raw address.
    virtual bool ReadNetworkPacket(KQAddress& source, std::uint16_t& sizeRead) = 0;
    virtual void WriteNetworkPacket(const KQAddress& destination, std::uint16_t packetDataSize,
                                    std::uint16_t packetVoiceSize) = 0;

    bool IsInitialized() const { return mInitialized; }
    bool IsLocked() const { return mIsLocked.load(std::memory_order_acquire); }
    const KQAddress& BaseAddress() const { return mBaseAddress; }
    KQQDPNetworkInfo* NetworkInfo() const { return mNetworkInfo; }
    // The raw form of the address is the base address (no lock needed).
    bool IsRelatedAddress(const KQAddress& address) const;

    // A free port of the type (the lowest, or the one requested); kAnyLogicalPort on failure.
    std::uint8_t OpenPort(std::int32_t type, std::uint8_t requestedPort);
    void ClosePort(std::uint8_t portNumber);
    bool ConnectTo(std::uint8_t localPort, const KQAddress& destination);
    std::uint8_t AcceptConnection(std::uint8_t hostPort);
    bool HasPendingConnection(std::uint8_t hostPort) const;
    std::uint16_t SendData(std::uint8_t localPort, const std::uint8_t* buffer, std::uint16_t size);
    std::uint16_t SendDatagram(std::uint8_t localPort, const KQAddress& destination, const std::uint8_t* buffer,
                               std::uint16_t size);
    std::uint16_t ReceiveData(std::uint8_t localPort, std::uint8_t* buffer, std::uint16_t size);
    std::uint16_t ReceiveFrom(std::uint8_t localPort, KQAddress& source, std::uint8_t* buffer, std::uint16_t size);

    std::int32_t PortType(std::uint8_t localPort) const;
    std::int32_t PortState(std::uint8_t localPort) const;
    // The record of a named port (a scratch record, after the assertion, for 255).
    KQQDPPortRecord& GetPort(std::uint8_t localPort);
    const KQQDPPortRecord& GetPort(std::uint8_t localPort) const;
    bool GetPeerAddress(std::uint8_t localPort, KQAddress& peerAddress) const;
    bool IsConnected(std::uint8_t localPort) const;
    bool IsConnecting(std::uint8_t localPort) const;
    // A reliable port with the most packets in flight: data that SendData could not take
    // now would flag the port as backed up, and the next timers pass would reset it.
    bool IsWindowFull(std::uint8_t localPort) const;
    bool IsValidAddressForPort(std::uint8_t localPort, const KQAddress& destination) const;
    // time 0 means now.
    void SetPortState(std::uint8_t localPort, std::int32_t type, std::int32_t state, std::uint32_t time);
    void ResetPort(std::uint8_t localPort, std::uint32_t time);
    // Null when the address has no raw form, or when a new channel would pass a limit that no
    // idle channel (one without connected ports, the least recently active first) can make
    // room under.
    KQQDPChannel* FindOrCreateChannel(const KQAddress& address);
    KQQDPChannel* FindChannel(const KQAddress& address) const;
    std::int32_t ChannelCount() const { return mChannels.GetCount(); }

    // The passes of the input/output thread.
    void ReadPackets();
    void WritePackets();
    void ProcessTimers();

    // What the channels draw from.
    KQDataPool* DataPool() const { return mDataBufferBlocks; }
    KQMemoryPool<KQQDPReliableRequestOpenPacketElement>& OpenPool() { return mOpenPool; }
    KQMemoryPool<KQQDPReliableAcknowledgeOpenPacketElement>& OpenAckPool() { return mOpenAckPool; }
    KQMemoryPool<KQQDPReliableOpenCompletePacketElement>& OpenCompletePool() { return mOpenCompletePool; }
    KQMemoryPool<KQQDPResetPacketElement>& ResetPool() { return mResetPool; }
    KQMemoryPool<KQQDPReliableClosePacketElement>& ClosePool() { return mClosePool; }
    const KQMemoryPool<KQQDPChannel>& ChannelPool() const { return mChannelPool; }

protected:
    // A binding whose own set-up failed.
    void SetUninitialized() { mInitialized = false; }
    // The key id of the console's own addresses, in the base address.
    bool SetBaseKeyId(const XNKID& keyId) { return mBaseAddress.SetKeyId(keyId); }

    // Set and cleared by the binding's Lock and Unlock.
    std::atomic<bool> mIsLocked{false};

private:
    // The simulated loss of the settings: true when this datagram is to be dropped.
    bool SimulatedLoss() const;
    // Writes the statistics, clears the channel and gives it back to its pool.
    void RetireChannel(KQQDPChannel* channel);
    // Room for a channel of the raw address under both limits, retiring an idle channel if
    // need be; false when none can be retired.
    bool MakeRoomForChannel(const KQAddress& raw);
    // A datagram from a peer without a channel whose table of contents is not valid.
    static bool LooksLikePacket(const std::uint8_t* packet, std::uint16_t size);

    KQAddress mBaseAddress;
    KQQDPNetworkInfo* mNetworkInfo;
    KQMap<KQAddress, KQQDPChannel*> mChannels;
    bool mInitialized = false;
    KQDataPool* mDataBufferBlocks = nullptr;
    KQMemoryPool<KQQDPChannel> mChannelPool;
    KQMemoryPool<KQQDPReliableRequestOpenPacketElement> mOpenPool;
    KQMemoryPool<KQQDPReliableAcknowledgeOpenPacketElement> mOpenAckPool;
    KQMemoryPool<KQQDPReliableOpenCompletePacketElement> mOpenCompletePool;
    KQMemoryPool<KQQDPResetPacketElement> mResetPool;
    KQMemoryPool<KQQDPReliableClosePacketElement> mClosePool;
    KQQDPPortRecord mPorts[kQDPNumberOfPorts];
    // A datagram from a new peer was refused for the channel limit since the last timers pass.
    bool mChannelLimitLogged = false;
};
