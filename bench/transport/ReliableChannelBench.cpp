// The reliable ordered channel between two consoles on 127.0.0.1 and 127.0.0.2 over real
// loopback sockets, their threads off: each loop runs both sides' timers-and-write and read
// passes back to back. The throughput of 1,000-byte messages (payload bytes delivered per
// second) and the round trip of one 32-byte message echoed by the peer (…/QDP), beside two
// ENet hosts on the same addresses with one reliable channel, both serviced with time-out 0
// in the same loop (…/ENet). Both sides keep at most 32 messages ahead of what the peer has
// read. "heapBlocks" counts the heap blocks our side left live: a message may add none.
//
// The targets are a throughput of at least 0.8 x ENet's and a round trip of at most 1.25 x.
// A write pass sends every datagram the peer's waiting data and the windows allow, and an
// ordered port's framing buffer holds a full window, so our side moves up to sixteen
// packets of 1,300 bytes each way per loop, as ENet sends all its window allows in one
// service call; the ports' buffers hold the 32 messages a side keeps ahead. On the shared
// 15-core machine (profile build, loaded) the throughput is about 0.95 x ENet's (241
// against 253 MB/s; 0.41 when each pass sent one datagram) and the round trip about 1.0 x.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "LoopbackPairs.h"
#include "transport/ports/KQCommPort.h"
#include "transport/ports/KQPort.h"
#include "transport/ports/KQQDPCommPorts.h"
#include "transport/qdp/KQQDPMultiplexer.h"
#include "transport/settings/KQXboxQDPNetworkInfo.h"

namespace {

using namespace tavrin::bench;

constexpr std::uint16_t kMessageSize = 1000;
constexpr std::uint16_t kEchoSize = 32;
constexpr std::uint32_t kAhead = 32;
// The ports' buffers hold the messages a side keeps ahead.
constexpr std::uint16_t kPortBufferSize = kAhead * (kMessageSize + 8);

// Our two consoles: an ordered client on the first, connected to the second's host port,
// and the port the second accepted.
class QDPPair {
public:
    explicit QDPPair(std::uint16_t gamePort)
        : mOne(ConsoleAt("127.0.0.1", gamePort)), mTwo(ConsoleAt("127.0.0.2", gamePort)) {
        if (!mOne->IsInitialized() || !mTwo->IsInitialized()) return;
        KQAddress address;
        const KQAddress& base = mTwo->NetworkMultiplexer()->BaseAddress();
        address.SetWithTypeAndLogicalPort(base, kQDPOrderedReliable, kQDPHostReliablePort);
        mHost.reset(mTwo->CreateHostPort(address));
        if (!mOne->GetServerOrderedReliableAddress(base, &address)) return;
        mClient.reset(mOne->CreateCommPort(address, kPortBufferSize));
        for (std::uint32_t loop = 0; loop < kMostLoops && !mServer; ++loop) {
            Pass();
            mHost->CheckForClient();
            KQCommPort* port = nullptr;
            if (mHost->ClientPending() && mHost->ConnectClient(&port, kPortBufferSize)) mServer.reset(port);
        }
        for (std::uint32_t loop = 0; loop < kMostLoops && mServer && mClient->Status() != kConnected; ++loop) Pass();
    }
    ~QDPPair() {
        mServer.reset();
        mClient.reset();
        mHost.reset();
        mOne.reset();
        mTwo.reset();
        KQXboxQDPNetworkInfo::ForgetHostLocalAddress();
    }
    bool Ready() const { return mServer && mClient && mClient->Status() == kConnected; }

    // Both ports' output; each console's timers-and-write pass and read pass back to back;
    // both ports' input.
    void Pass() {
        if (mClient) mClient->ProcessPortIO();
        if (mServer) mServer->ProcessPortIO();
        for (KQXboxQDPNetworkInfo* console : {mOne.get(), mTwo.get()}) {
            WritePass(*console->NetworkMultiplexer());
            ReadPass(*console->NetworkMultiplexer());
        }
        if (mClient) mClient->ProcessPortInput();
        if (mServer) mServer->ProcessPortInput();
    }
    KQCommPort& Client() { return *mClient; }
    KQCommPort& Server() { return *mServer; }

private:
    static void WritePass(KQQDPMultiplexer& mux) {
        mux.Lock();
        mux.ProcessTimers();
        mux.WritePackets();
        mux.Unlock();
    }
    static void ReadPass(KQQDPMultiplexer& mux) {
        mux.Lock();
        mux.ReadPackets();
        mux.Unlock();
    }
    std::unique_ptr<KQXboxQDPNetworkInfo> mOne, mTwo;
    std::unique_ptr<KQHostPort> mHost;
    std::unique_ptr<KQCommPort> mClient, mServer;
};

void QDPThroughput(benchmark::State& state) {
    QDPPair pair(47960);
    if (!pair.Ready()) {
        state.SkipWithError("the consoles did not connect over loopback");
        return;
    }
    const std::uint8_t flags = pair.Client().DataMessageFlags();
    std::uint8_t message[kMessageSize] = {};
    std::uint8_t received[kMessageSize];
    std::uint64_t sent = 0;
    std::uint64_t delivered = 0;
    const std::uint32_t blocksBefore = LiveHeapBlocks();
    for (auto _ : state) {
        const std::uint64_t target = delivered + 1;
        for (std::uint32_t loop = 0; loop < kMostLoops && delivered < target; ++loop) {
            while (sent < delivered + kAhead && pair.Client().CanSend(flags, kMessageSize) &&
                   pair.Client().Send(flags, kMessageSize, message))
                ++sent;
            pair.Pass();
            std::uint16_t size = 0;
            while (pair.Server().ReadMessage(sizeof received, &size, received)) delivered += size == kMessageSize;
        }
        if (delivered < target) state.SkipWithError("a message did not arrive");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(delivered * kMessageSize));
    state.counters["heapBlocks"] = static_cast<double>(LiveHeapBlocks() - blocksBefore);
}
BENCHMARK(QDPThroughput)->Name("ReliableOrdered/Throughput/QDP")->Unit(benchmark::kMicrosecond);

void QDPRoundTrip(benchmark::State& state) {
    QDPPair pair(47970);
    if (!pair.Ready()) {
        state.SkipWithError("the consoles did not connect over loopback");
        return;
    }
    const std::uint8_t flags = pair.Client().DataMessageFlags();
    std::uint8_t message[kEchoSize] = {};
    std::uint8_t buffer[kEchoSize];
    const std::uint32_t blocksBefore = LiveHeapBlocks();
    for (auto _ : state) {
        if (!pair.Client().Send(flags, kEchoSize, message)) state.SkipWithError("the message was refused");
        bool echoed = false;
        for (std::uint32_t loop = 0; loop < kMostLoops && !echoed; ++loop) {
            pair.Pass();
            std::uint16_t size = 0;
            if (pair.Server().ReadMessage(sizeof buffer, &size, buffer)) pair.Server().Send(flags, size, buffer);
            echoed = pair.Client().ReadMessage(sizeof buffer, &size, buffer);
        }
        if (!echoed) state.SkipWithError("the echo did not arrive");
    }
    state.counters["heapBlocks"] = static_cast<double>(LiveHeapBlocks() - blocksBefore);
}
BENCHMARK(QDPRoundTrip)->Name("ReliableOrdered/RoundTrip32/QDP")->Unit(benchmark::kMicrosecond);

#if TAVRIN_HAVE_ENET

void ENetThroughput(benchmark::State& state) { RunENetThroughput(state, 47980, kMessageSize, kAhead); }
BENCHMARK(ENetThroughput)->Name("ReliableOrdered/Throughput/ENet")->Unit(benchmark::kMicrosecond);

void ENetRoundTrip(benchmark::State& state) {
    ENetPair pair(47990);
    if (!pair.Ready()) {
        state.SkipWithError("the ENet hosts did not connect over loopback");
        return;
    }
    std::uint8_t message[kEchoSize] = {};
    for (auto _ : state) {
        enet_peer_send(pair.Client(), 0, enet_packet_create(message, kEchoSize, ENET_PACKET_FLAG_RELIABLE));
        bool echoed = false;
        for (std::uint32_t loop = 0; loop < kMostLoops && !echoed; ++loop) {
            pair.Pass([&](ENetPacket*) { echoed = true; },
                      [&](ENetPacket* packet) {
                          enet_peer_send(pair.Server(), 0,
                                         enet_packet_create(packet->data, packet->dataLength, ENET_PACKET_FLAG_RELIABLE));
                      });
        }
        if (!echoed) state.SkipWithError("the echo did not arrive");
    }
}
BENCHMARK(ENetRoundTrip)->Name("ReliableOrdered/RoundTrip32/ENet")->Unit(benchmark::kMicrosecond);

#endif

}  // namespace
