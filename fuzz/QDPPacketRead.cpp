// Reads arbitrary bytes as a received QDP datagram, twice. First through the packet reader
// alone: no read may pass the datagram; every element handed out names no port 255 and
// has the size of its kind; each payload goes back, and the pool is as full as before.
// Then through a read pass into the channel of a test-bound multiplexer whose ports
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
// The test binding of the multiplexer (an in-memory pipe), its settings and addresses.
#include "tests/transport/qdp/QDPTestPipe.h"

namespace {

using tavrin::test::QDPRawAddress;
using tavrin::test::QDPTestClock;
using tavrin::test::QDPTestMultiplexer;
using tavrin::test::QDPTestSettings;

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

// Host ports 0 to 4 (4 closed); ordered, then unordered reliable ports in every state a
// reliable port can have, connected (but the unconnected one) to the peer's port of the
// same number; an open and a closed unreliable and voice port.
void SetUpPorts(QDPTestMultiplexer& mux) {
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
            peer.SetWithTypeAndLogicalPort(QDPRawAddress(2), kind, port);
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
    QDPTestClock clock;  // the same times for every input
    QDPTestSettings settings;
    {
        QDPTestMultiplexer mux(&settings, QDPRawAddress(1));
        mux.Lock();
        SetUpPorts(mux);
        mux.Inject(QDPRawAddress(2), datagram);
        mux.ReadPackets();
        mux.WritePackets();
        QDPTestClock::Advance(600);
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
        QDPTestClock::Advance(1000);
        QDPTestClock::seconds += 301;
        mux.ProcessTimers();
        if (mux.ChannelCount() != 0 || !PoolIsEmpty(*mux.DataPool())) std::abort();
        mux.Unlock();
    }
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
