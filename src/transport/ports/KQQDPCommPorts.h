// The four comm ports of the datagram transport: unreliable and voice (datagrams to any
// destination), and the unordered and ordered reliable connections to one peer.
#pragma once

#include <cstdint>

#include "core/containers/KQPoolQueue.h"
#include "transport/ports/KQDatagramPort.h"
#include "transport/qdp/KQQDPPortRecord.h"

class KQQDPMultiplexer;

// Datagrams to destinations of its address kind, each received one with its source.
class KQQDPUnreliableCommPort : public KQDatagramPort {
public:
    // Binds the address's logical port (255: any free one).
    KQQDPUnreliableCommPort(KQQDPMultiplexer* multiplexer, const KQAddress& address, std::uint16_t bufferSize)
        : KQQDPUnreliableCommPort(multiplexer, address, bufferSize, kQDPUnreliablePort, kQDPUnreliable) {}
    ~KQQDPUnreliableCommPort() override;

    using KQCommPort::Send;
    bool Send(const KQAddress& destination, std::uint8_t flags, std::uint16_t dataSize, const void* data) override;
    void ProcessPortIO() override;
    void ProcessPortInput() override;
    void NextMessage() override;
    bool MessageSource(KQAddress* address) override;
    void Close() override;
    bool IsReliable() const override { return false; }

    std::uint32_t QueuedDestinations() const { return mPacketDestinations.GetCount(); }

protected:
    KQQDPUnreliableCommPort(KQQDPMultiplexer* multiplexer, const KQAddress& address, std::uint16_t bufferSize,
                            std::int32_t portType, std::int32_t addressKind);

private:
    KQQDPMultiplexer* mNetworkMultiplexer = nullptr;
    std::int32_t mAddressKind;
    KQPoolQueue<KQAddress> mPacketDestinations{16};
    KQPoolQueue<KQAddress> mPacketSources{16};
};

// The unreliable port on the voice port type and address kind.
class KQQDPVoiceCommPort final : public KQQDPUnreliableCommPort {
public:
    KQQDPVoiceCommPort(KQQDPMultiplexer* multiplexer, const KQAddress& address, std::uint16_t bufferSize)
        : KQQDPUnreliableCommPort(multiplexer, address, bufferSize, kQDPVoicePort, kQDPVoice) {}
};

// What both reliable kinds share over their base: the client and server construction,
// the one send and one receive a pass, the connection's tracking and the Close table.
template <class Base>
class KQQDPReliableCommPort : public Base {
public:
    ~KQQDPReliableCommPort() override;

    using KQCommPort::Send;
    bool Send(std::uint8_t flags, std::uint16_t dataSize, const void* data) override;
    void ProcessPortIO() override;
    void ProcessPortInput() override;
    void Close() override;
    bool PeerAddress(KQAddress* address) override;
    bool MessageSource(KQAddress* address) override { return PeerAddress(address); }
    bool SupportsMultiplePeers() const override { return false; }
    bool IsReliable() const override { return true; }

protected:
    // name: the class in the log lines; ordered: stream buffers, else datagram ones.
    KQQDPReliableCommPort(const char* name, bool ordered);
    // A client connecting from any free port to the peer address.
    void ConnectClient(KQQDPMultiplexer* multiplexer, const KQAddress& peer, std::uint16_t bufferSize);
    // The server side of a connection the multiplexer accepted on localPort.
    void AttachServer(KQQDPMultiplexer* multiplexer, std::uint8_t localPort, std::uint16_t bufferSize);

private:
    bool CreateBuffers(std::uint16_t bufferSize);
    std::int32_t PortType() const;
    std::int32_t AddressKind() const;

    const char* mName;
    bool mOrdered;
    KQQDPMultiplexer* mNetworkMultiplexer = nullptr;
};

class KQQDPUnorderedReliableCommPort final : public KQQDPReliableCommPort<KQDatagramPort> {
public:
    KQQDPUnorderedReliableCommPort(KQQDPMultiplexer* multiplexer, const KQAddress& peer, std::uint16_t bufferSize);
    KQQDPUnorderedReliableCommPort(KQQDPMultiplexer* multiplexer, std::uint8_t localPort, std::uint16_t bufferSize);
};

class KQQDPOrderedReliableCommPort final : public KQQDPReliableCommPort<KQStreamPort> {
public:
    KQQDPOrderedReliableCommPort(KQQDPMultiplexer* multiplexer, const KQAddress& peer, std::uint16_t bufferSize);
    KQQDPOrderedReliableCommPort(KQQDPMultiplexer* multiplexer, std::uint8_t localPort, std::uint16_t bufferSize);
    // The reliable pass, then the stream's keep-alive and time-out.
    void ProcessPortIO() override;
};
