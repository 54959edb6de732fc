// The loopback benchmarks' shared pieces: consoles bound to loopback addresses, the count
// of live heap blocks, and two ENet hosts on the same addresses for the comparison.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/memory/KQXMemTracker.h"
#include "platform/kernel/KernelNetStack.h"
#include "transport/settings/KQXboxQDPNetworkInfo.h"

#if TAVRIN_HAVE_ENET
#include <enet/enet.h>
#endif

namespace tavrin::bench {

// Enough loops for any one message or echo to arrive (a lost loopback datagram waits for
// the retransmission delay); a benchmark that needs more reports an error.
constexpr std::uint32_t kMostLoops = 2000000;

inline std::uint32_t LiveHeapBlocks() {
    KQXMemTracker* tracker = KQXMemTracker::Instance();
    return tracker ? tracker->GetNumAllocations(kTotalMemory) : 0;
}

// One console's settings with the multiplexer bound to a loopback address.
inline std::unique_ptr<KQXboxQDPNetworkInfo> ConsoleAt(const char* host, std::uint16_t gamePort) {
    plat::SetNetBindHost(host);
    KQXboxQDPNetworkInfo::ForgetHostLocalAddress();
    auto console = std::make_unique<KQXboxQDPNetworkInfo>(gamePort);
    plat::SetNetBindHost(nullptr);
    return console;
}

#if TAVRIN_HAVE_ENET

// Two ENet hosts on the same addresses, the first connected to the second.
class ENetPair {
public:
    explicit ENetPair(std::uint16_t port) {
        if (enet_initialize() != 0) return;
        mInitialized = true;
        ENetAddress one{};
        enet_address_set_host(&one, "127.0.0.1");
        one.port = port;
        ENetAddress two{};
        enet_address_set_host(&two, "127.0.0.2");
        two.port = port;
        mOne = enet_host_create(&one, 1, 1, 0, 0);
        mTwo = enet_host_create(&two, 1, 1, 0, 0);
        if (!mOne || !mTwo) return;
        mClient = enet_host_connect(mOne, &two, 1, 0);
        for (std::uint32_t loop = 0; loop < kMostLoops && mClient && !(mClientUp && mServer); ++loop) Pass();
    }
    ~ENetPair() {
        if (mOne) enet_host_destroy(mOne);
        if (mTwo) enet_host_destroy(mTwo);
        if (mInitialized) enet_deinitialize();
    }
    bool Ready() const { return mClientUp && mServer; }

    // Both hosts serviced with time-out 0; received packets are handed to the callers.
    template <typename OnClient, typename OnServer>
    void Pass(OnClient&& onClient, OnServer&& onServer) {
        Service(mOne, onClient);
        Service(mTwo, onServer);
    }
    void Pass() {
        Pass([](ENetPacket*) {}, [](ENetPacket*) {});
    }
    ENetPeer* Client() const { return mClient; }
    ENetPeer* Server() const { return mServer; }

private:
    template <typename OnPacket>
    void Service(ENetHost* host, OnPacket& onPacket) {
        ENetEvent event;
        while (enet_host_service(host, &event, 0) > 0) {
            if (event.type == ENET_EVENT_TYPE_CONNECT) {
                if (host == mOne) mClientUp = true;
                else mServer = event.peer;
            } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                onPacket(event.packet);
                enet_packet_destroy(event.packet);
            }
        }
    }
    bool mInitialized = false;
    ENetHost* mOne = nullptr;
    ENetHost* mTwo = nullptr;
    ENetPeer* mClient = nullptr;
    ENetPeer* mServer = nullptr;
    bool mClientUp = false;
};

// The throughput of messages of the size sent reliably from the first host to the second,
// at most ahead beyond what the second received.
inline void RunENetThroughput(benchmark::State& state, std::uint16_t port, std::uint16_t messageSize,
                              std::uint32_t ahead) {
    ENetPair pair(port);
    if (!pair.Ready()) {
        state.SkipWithError("the ENet hosts did not connect over loopback");
        return;
    }
    std::vector<std::uint8_t> message(messageSize);
    std::uint64_t sent = 0;
    std::uint64_t delivered = 0;
    for (auto _ : state) {
        const std::uint64_t target = delivered + 1;
        for (std::uint32_t loop = 0; loop < kMostLoops && delivered < target; ++loop) {
            while (sent < delivered + ahead) {
                ENetPacket* packet = enet_packet_create(message.data(), messageSize, ENET_PACKET_FLAG_RELIABLE);
                if (!packet || enet_peer_send(pair.Client(), 0, packet) != 0) break;
                ++sent;
            }
            pair.Pass([](ENetPacket*) {}, [&](ENetPacket* packet) { delivered += packet->dataLength == messageSize; });
        }
        if (delivered < target) state.SkipWithError("a message did not arrive");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(delivered * messageSize));
}
#endif

}  // namespace tavrin::bench
