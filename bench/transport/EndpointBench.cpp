// A client and a server end point on two consoles at 127.0.0.1 and 127.0.0.2 over real
// loopback sockets, their threads off: each loop runs both end points' ProcessOutgoing, both
// consoles' timers-and-write and read passes, and both end points' ProcessIncoming back to
// back. The throughput of 200-byte messages the client sends reliably to the server, at
// most 32 ahead of what the server processed (…/Endpoints), and the round trip of one
// 32-byte message the server's Process echoes; beside two ENet hosts on the same addresses
// sending the same sizes on one reliable channel (…/ENet). "heapBlocks" counts the heap
// blocks our side left live: a message may add none.
//
// The targets are a throughput of at least 0.8 x ENet's and a round trip of at most 1.25 x;
// the protocol's one datagram per peer per write pass holds both below that, as in the
// channel's own benchmark (ReliableChannelBench.cpp), and each end point pass adds the
// encoding into a comm buffer and the registry's rebuild of each message. The echo is
// compared with the channel benchmark's ENet round trip of 32 bytes in the same run. On
// the shared 15-core machine (profile build, loaded) the throughput is about 0.36 x ENet's
// (27.9 against 76.6 MB/s) and the round trip about 1.7 x (72 against 42.5 us); the
// channel alone is 60 us of the 72.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "LoopbackPairs.h"
#include "core/streams/KQCommBuffer.h"
#include "transport/endpoints/KQClient.h"
#include "transport/endpoints/KQServer.h"
#include "transport/network/KQConnection.h"
#include "transport/qdp/KQQDPMultiplexer.h"

namespace {

using namespace tavrin::bench;

constexpr std::uint16_t kBenchMessageType = 3201;
constexpr std::uint16_t kMessageSize = 200;
constexpr std::uint16_t kEchoSize = 32;
constexpr std::uint32_t kAhead = 32;

std::uint64_t gDelivered = 0;
bool gEchoed = false;

// Type 3201: a block of bytes; the server's copy of an echo request sends itself back.
class BenchMessage final : public KQMessage {
public:
    BenchMessage(std::uint16_t size, bool echo) : KQMessage(kBenchMessageType, kLocalNetworkID), mSize(size), mEcho(echo) {}
    BenchMessage(std::int8_t source, KQCommBuffer* buffer) : KQMessage(source, buffer) {
        std::uint8_t bytes[kMessageSize];
        if (!IsInitialized() || !buffer->Decode(&mEcho) || !buffer->Decode(bytes, sizeof bytes, &mSize)) SetUninitialized();
    }
    BenchMessage(const BenchMessage&) = default;
    bool Encode(KQCommBuffer* buffer) const override {
        static const std::uint8_t bytes[kMessageSize] = {};
        return KQMessage::Encode(buffer) && buffer->Encode(mEcho) && buffer->Encode(bytes, mSize);
    }
    KQMessage* Clone() const override { return new (std::nothrow) BenchMessage(*this); }
    void Process(KQConnection* connection) override {
        if (!mEcho) {
            ++gDelivered;
        } else if (Source() == kServerNetworkID) {
            gEchoed = true;
        } else {
            connection->Send(this);
        }
    }
    static KQMessage* Create(std::int8_t source, KQAddress* address, KQCommBuffer* buffer) {
        delete address;
        return source == kUnknownNetworkID ? nullptr : new (std::nothrow) BenchMessage(source, buffer);
    }

private:
    std::uint16_t mSize = 0;
    bool mEcho = false;
};

template <typename Base>
class BenchEnd final : public Base {
public:
    explicit BenchEnd(KQNetworkInfo* info) : Base(info, nullptr) {
        this->RegisterMessageType(kBenchMessageType, &BenchMessage::Create);
    }
};

// The server on the second console (created last, so that the console's own addresses are
// its), the client on the first, connected and given its id.
class EndpointPair {
public:
    explicit EndpointPair(std::uint16_t gamePort)
        : mOne(ConsoleAt("127.0.0.1", gamePort)), mTwo(ConsoleAt("127.0.0.2", gamePort)) {
        if (!mOne->IsInitialized() || !mTwo->IsInitialized()) return;
        mServer = std::make_unique<BenchEnd<KQServer>>(mTwo.get());
        mClient = std::make_unique<BenchEnd<KQClient>>(mOne.get());
        mServer->AcceptConnections();
        KQAddress address;
        if (!mOne->GetServerOrderedReliableAddress(mTwo->NetworkMultiplexer()->BaseAddress(), &address) ||
            !mClient->ConnectTo(address))
            return;
        for (std::uint32_t loop = 0; loop < kMostLoops && mClient->IsActive() && !mClient->IsConnected(); ++loop) Pass();
    }
    ~EndpointPair() {
        mClient.reset();
        mServer.reset();
        mOne.reset();
        mTwo.reset();
        KQXboxQDPNetworkInfo::ForgetHostLocalAddress();
    }
    bool Ready() const { return mClient && mClient->IsConnected(); }
    void Pass() {
        mClient->ProcessOutgoing();
        mServer->ProcessOutgoing();
        for (KQXboxQDPNetworkInfo* console : {mOne.get(), mTwo.get()}) {
            KQQDPMultiplexer& mux = *console->NetworkMultiplexer();
            mux.Lock();
            mux.ProcessTimers();
            mux.WritePackets();
            mux.ReadPackets();
            mux.Unlock();
        }
        mServer->ProcessIncoming();
        mClient->ProcessIncoming();
    }
    KQClient& Client() { return *mClient; }

private:
    std::unique_ptr<KQXboxQDPNetworkInfo> mOne, mTwo;
    std::unique_ptr<KQServer> mServer;
    std::unique_ptr<KQClient> mClient;
};

void EndpointThroughput(benchmark::State& state) {
    EndpointPair pair(48400);
    if (!pair.Ready()) {
        state.SkipWithError("the client did not join over loopback");
        return;
    }
    BenchMessage message(kMessageSize - 8, false);  // 200 bytes encoded
    std::uint64_t sent = 0;
    gDelivered = 0;
    const std::uint32_t blocksBefore = LiveHeapBlocks();
    for (auto _ : state) {
        const std::uint64_t target = gDelivered + 1;
        for (std::uint32_t loop = 0; loop < kMostLoops && gDelivered < target; ++loop) {
            while (sent < gDelivered + kAhead && pair.Client().SendReliable(&message, kServerNetworkID)) ++sent;
            pair.Pass();
        }
        if (gDelivered < target) state.SkipWithError("a message did not arrive");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(gDelivered * kMessageSize));
    state.counters["heapBlocks"] = static_cast<double>(LiveHeapBlocks() - blocksBefore);
}
BENCHMARK(EndpointThroughput)->Name("Endpoints/Throughput200/Endpoints")->Unit(benchmark::kMicrosecond);

void EndpointRoundTrip(benchmark::State& state) {
    EndpointPair pair(48410);
    if (!pair.Ready()) {
        state.SkipWithError("the client did not join over loopback");
        return;
    }
    BenchMessage message(kEchoSize - 8, true);
    const std::uint32_t blocksBefore = LiveHeapBlocks();
    for (auto _ : state) {
        gEchoed = false;
        if (!pair.Client().SendReliable(&message, kServerNetworkID)) state.SkipWithError("the message was refused");
        for (std::uint32_t loop = 0; loop < kMostLoops && !gEchoed; ++loop) pair.Pass();
        if (!gEchoed) state.SkipWithError("the echo did not arrive");
    }
    state.counters["heapBlocks"] = static_cast<double>(LiveHeapBlocks() - blocksBefore);
}
BENCHMARK(EndpointRoundTrip)->Name("Endpoints/RoundTrip32/Endpoints")->Unit(benchmark::kMicrosecond);

#if TAVRIN_HAVE_ENET

void ENetThroughput200(benchmark::State& state) { RunENetThroughput(state, 48420, kMessageSize, kAhead); }
BENCHMARK(ENetThroughput200)->Name("Endpoints/Throughput200/ENet")->Unit(benchmark::kMicrosecond);

#endif

}  // namespace
