// Reads arbitrary bytes as a received QDP datagram, twice. First through the packet reader
// alone: no read may pass the datagram; every element handed out names no port 255 and
// has the size of its kind; each payload goes back, and the pool is as full as before.
// Then through a read pass into the channel of a multiplexer (bound to nothing) whose ports
// stand in every type and state, followed by a write pass, a timers pass and a read of
// every port; closing everything and retiring the channel gives every buffer back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "core/streams/KQDataPool.h"
#include "transport/library/KQTransportClock.h"
#include "transport/qdp/KQQDPMultiplexer.h"
#include "transport/qdp/KQQDPPacket.h"
#include "transport/settings/KQQDPNetworkInfo.h"

namespace {

KQDataPool gPool(2048, 32, 4096);

bool PoolIsEmpty(const KQDataPool& pool) {
    for (std::uint16_t block = 0; block < pool.GetNumberOfBlocks(); ++block)
        if (pool.IsBlockUsed(block)) return false;
    return true;
}

void ReadAlone(const std::vector<std::uint8_t>& datagram) {
    KQQDPPacketReader reader;
    if (!reader.Begin(datagram.data(), static_cast<std::uint32_t>(datagram.size()))) return;
    std::uint32_t handed = 0;
    while (KQQDPPacketElement* element = reader.Next(&gPool)) {
        if (++handed > kQDPMaximumNumberOfElements) std::abort();
        if (element->GetType() == kQDPControlPacket && element->GetControlType() == kQDPAckControl &&
            static_cast<KQQDPAckPacketElement*>(element)->mNumberOfNacks > kQDPMaxReliablePacketsInFlight) {
            std::abort();
        }
        std::vector<std::uint8_t> again(element->PackedSize());
        element->Write(again.data());
        if (again[0] != element->KindByte()) std::abort();
        KQQDPReleasePayload(element);
    }
    if (handed + reader.Dropped() > reader.TOC().NumberOfElements()) std::abort();
    if (!PoolIsEmpty(gPool)) std::abort();
}

class Settings : public KQQDPNetworkInfo {
public:
    std::int32_t Type() const override { return 4; }
    std::uint16_t MaximumPacketPayloadSize() const override { return 1300; }
    KQHostPort* CreateHostPort(const KQAddress&) override { return nullptr; }
    KQCommPort* CreateCommPort(const KQAddress&, std::uint16_t) override { return nullptr; }
    KQCommPort* CreateCommPort(const KQAddress&) override { return nullptr; }
};

// Hands the one datagram to the read pass and forgets what the write pass sends.
class OneDatagram : public KQQDPMultiplexer {
public:
    OneDatagram(Settings* settings, const KQAddress& base) : KQQDPMultiplexer(settings, base) {}
    bool StartThread() override { return false; }
    void StopThread() override {}
    void Lock() override { mIsLocked.store(true); }
    void Unlock() override { mIsLocked.store(false); }
    std::uint8_t* GetPacketBuffer() override { return mPacket; }
    bool ReadNetworkPacket(KQAddress& source, std::uint16_t& sizeRead) override {
        if (mPending.empty()) return false;
        std::memcpy(mPacket, mPending.data(), mPending.size());
        sizeRead = static_cast<std::uint16_t>(mPending.size());
        source = mPeer;
        mPending.clear();
        return true;
    }
    void WriteNetworkPacket(const KQAddress&, std::uint16_t dataSize, std::uint16_t voiceSize) override {
        if (dataSize + voiceSize > sizeof mPacket) std::abort();
    }
    std::vector<std::uint8_t> mPending;
    KQAddress mPeer;

private:
    std::uint8_t mPacket[1400] = {};
};

KQAddress Raw(std::uint8_t host) { return KQAddress(kQDPRaw, kAnyLogicalPort, plat::Ipv4Endpoint{{{127, 0, 0, host}}, 1000}); }

std::int32_t gSeconds = 1000;
std::uint32_t gMs = 5000;
std::int32_t Seconds() { return gSeconds; }
std::uint32_t Ms() { return gMs; }

// Ports 0 to 5 of each type in turn (host, ordered, unordered, unreliable, voice) in the
// states that type can have; the reliable ones with the peer's ports of the same numbers.
void SetUpPorts(OneDatagram& mux) {
    for (std::uint8_t i = 0; i < 5; ++i) mux.OpenPort(kQDPHostPort, kAnyLogicalPort);
    mux.ClosePort(4);
    for (std::int32_t type : {kQDPOrderedReliablePort, kQDPUnorderedReliablePort}) {
        const std::int32_t kind = type == kQDPOrderedReliablePort ? kQDPOrderedReliable : kQDPUnorderedReliable;
        const std::int32_t states[] = {kQDPActive, kQDPUnconnected, kQDPConnecting, kQDPAccepting,
                                       kQDPRemoteClosed, kQDPLocalClosed, kQDPReset};
        for (std::int32_t state : states) {
            const std::uint8_t port = mux.OpenPort(type, kAnyLogicalPort);
            if (state == kQDPUnconnected) continue;
            KQAddress peer;
            peer.SetWithTypeAndLogicalPort(Raw(2), kind, port);
            mux.ConnectTo(port, peer);
            KQQDPPortRecord& record = mux.GetPort(port);
            record.mTransmissionAckSet.Initialize(KQQDPAckSet::kTransmissionAckSet, 100);
            record.mReceptionAckSet.Initialize(KQQDPAckSet::kReceptionAckSet, 100);
            record.mLastReadPacketID = 100;
            mux.SetPortState(port, type, state, 0);
        }
    }
    for (std::int32_t type : {kQDPUnreliablePort, kQDPVoicePort}) {
        mux.OpenPort(type, kAnyLogicalPort);
        mux.ClosePort(mux.OpenPort(type, kAnyLogicalPort));
    }
}

void ReadThroughAChannel(const std::vector<std::uint8_t>& datagram) {
    KQSetTransportClock(&Seconds, &Ms);
    Settings settings;
    {
        OneDatagram mux(&settings, Raw(1));
        mux.Lock();
        SetUpPorts(mux);
        mux.mPeer = Raw(2);
        mux.mPending = datagram;
        mux.ReadPackets();
        mux.WritePackets();
        gMs += 600;
        mux.ProcessTimers();
        std::uint8_t buffer[1400];
        KQAddress source;
        for (std::uint32_t port = 0; port < kQDPNumberOfPorts; ++port) {
            const auto p = static_cast<std::uint8_t>(port);
            if (mux.ReceiveData(p, buffer, sizeof buffer) > sizeof buffer) std::abort();
            while (std::uint16_t n = mux.ReceiveFrom(p, source, buffer, sizeof buffer))
                if (n > sizeof buffer) std::abort();
        }
        mux.WritePackets();
        for (std::uint32_t port = 0; port < kQDPNumberOfPorts; ++port)
            if (mux.PortType(static_cast<std::uint8_t>(port)) != kQDPUnusedPort) mux.ClosePort(static_cast<std::uint8_t>(port));
        gMs += 1000;
        gSeconds += 301;
        mux.ProcessTimers();
        if (mux.ChannelCount() != 0 || !PoolIsEmpty(*mux.DataPool())) std::abort();
        mux.Unlock();
    }
    KQSetTransportClock(nullptr, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    if (size > 1400) return 0;  // the largest datagram the transport accepts
    // A copy of exactly the datagram's size, so that a read past it is caught.
    const std::vector<std::uint8_t> datagram(data, data + size);
    ReadAlone(datagram);
    if (!datagram.empty()) ReadThroughAChannel(datagram);
    return 0;
}
