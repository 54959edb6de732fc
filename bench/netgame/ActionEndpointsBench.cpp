// The network's cost of a frame of 16 players: sixteen soldier updates (kMsgID_UpdateSimHuman
// in its compact adapter) from the host's action end point at 127.0.0.2 to a client's action
// end point at 127.0.0.1 over real loopback sockets, the transport's threads off: the host's
// sends and output pass, both consoles' timers-and-write and read passes, and the client's
// input pass, whose decoders rebuild each game message and hand it to the network manager's
// receive (here a counter) (…/ActionEndpoints); beside the same sixteen encoded bodies sent
// and received through a bare UDP socket pair of the platform layer on the same addresses,
// sixteen datagrams (…/UdpSockets) or, as the transport's one packet per peer and pass
// carries them, one (…/UdpOneDatagram, the counterpart). "heapBlocks" counts the heap blocks
// left live: a frame may add none.
//
// The target is a ratio of at most 4 to the one datagram.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "../transport/LoopbackPairs.h"
#include "NetgameBench.h"
#include "core/math/KQFastMath.h"
#include "core/streams/KQCommBuffer.h"
#include "frame/classes/KQClassUtils.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "netgame/endpoints/VokGameEndpoints.h"
#include "netgame/messages/VokMsgFamily.h"
#include "platform/kernel/KernelDatagrams.h"
#include "state/IVokNetworkMgr.h"
#include "transport/qdp/KQQDPMultiplexer.h"

namespace {

using tavrin::bench::ConsoleAt;
using tavrin::bench::kMostLoops;

constexpr std::uint32_t kPlayers = 16;

// The client's network manager as far as the benchmark needs it: the game messages received.
class CountingNetwork final : public IVokNetworkMgr {
public:
    void SendRemote(KQGameMessage*, bool) override {}
    void ReceiveGameMessage(KQGameMessage*) override { ++received; }
    std::uint64_t received = 0;
};

KQGameMessage* SoldierUpdate(std::uint32_t id) {
    KQGameMessage* m = KQGameMessage::Create(kMsgID_UpdateSimHuman);
    m->AddPayload(static_cast<unsigned int>(id)), m->AddPayload(true);
    m->AddPayload(KQVector3(12.5f + static_cast<float>(id), -3.0f, 140.25f));
    m->AddPayload(KQVector3(1.0f, 0.5f, 0.0f));
    m->AddPayload(2.0f), m->AddPayload(-0.25f), m->AddPayload(static_cast<unsigned char>(5));
    m->AddPayload(static_cast<unsigned short>(0x1234)), m->AddPayload(static_cast<signed char>(2));
    m->AddPayload(0.7f), m->AddPayload(static_cast<unsigned char>(9));
    return m;
}

struct Soldiers {
    Soldiers() {
        KQFastMath::BuildTables();
        KQClassUtils::Create()->Initialize();
        VokRegisterCompactClasses();
        for (std::uint32_t i = 0; i < kPlayers; ++i) updates[i] = SoldierUpdate(100 + i);
    }
    KQGameMessage* updates[kPlayers];
};
Soldiers& Made() {
    static Soldiers soldiers;
    return soldiers;
}

// The host's action end point on the second console, the client's on the first, joined.
class ActionPair {
public:
    explicit ActionPair(std::uint16_t gamePort)
        : mOne(ConsoleAt("127.0.0.1", gamePort)), mTwo(ConsoleAt("127.0.0.2", gamePort)) {
        if (!mOne->IsInitialized() || !mTwo->IsInitialized()) return;
        mServer = std::make_unique<VokActionServer>(mTwo.get());
        mClient = std::make_unique<VokActionClient>(mOne.get());
        mServer->AcceptConnections();
        KQAddress address;
        if (!mOne->GetServerOrderedReliableAddress(mTwo->NetworkMultiplexer()->BaseAddress(), &address) ||
            !mClient->ConnectTo(address))
            return;
        for (std::uint32_t loop = 0; loop < kMostLoops && mClient->IsActive() && !mClient->IsConnected(); ++loop) Pass();
    }
    ~ActionPair() {
        mClient.reset();
        mServer.reset();
        mOne.reset();
        mTwo.reset();
        KQXboxQDPNetworkInfo::ForgetHostLocalAddress();
    }
    bool Ready() const { return mClient && mClient->IsConnected(); }
    void Pass() {
        mServer->ProcessOutgoing();
        mClient->ProcessOutgoing();
        for (KQXboxQDPNetworkInfo* console : {mTwo.get(), mOne.get()}) {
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
    KQServer& Server() { return *mServer; }

private:
    std::unique_ptr<KQXboxQDPNetworkInfo> mOne, mTwo;
    std::unique_ptr<KQServer> mServer;
    std::unique_ptr<KQClient> mClient;
};

void ActionEndpoints(benchmark::State& state) {
    Soldiers& soldiers = Made();
    CountingNetwork network;
    IVokNetworkMgr* previous = IVokNetworkMgr::Set(&network);
    {
        ActionPair pair(48460);
        if (!pair.Ready()) {
            state.SkipWithError("the client did not join over loopback");
            IVokNetworkMgr::Set(previous);
            return;
        }
        const auto frame = [&] {
            const std::uint64_t target = network.received + kPlayers;
            for (KQGameMessage* update : soldiers.updates) {
                auto* adapter = new VokMsg_UpdateSimHuman();
                adapter->SetGameMessage(update);
                adapter->SetDestination(1);
                pair.Server().SendReliable(adapter, 1);
                adapter->Release();
            }
            for (std::uint32_t loop = 0; loop < kMostLoops && network.received < target; ++loop) pair.Pass();
            return network.received >= target;
        };
        for (int warm = 0; warm < 8; ++warm) frame();  // the pools and buffers grown once
        const std::uint32_t blocksBefore = LiveHeapBlocks();
        for (auto _ : state)
            if (!frame()) state.SkipWithError("an update did not arrive");
        state.counters["heapBlocks"] = static_cast<double>(LiveHeapBlocks() - blocksBefore);
    }
    IVokNetworkMgr::Set(previous);
}

// The same sixteen encoded bodies from 127.0.0.2 to 127.0.0.1 and read back: each its own
// datagram, or all in one (as the transport bundles them).
void UdpSockets(benchmark::State& state, bool bundled) {
    Soldiers& soldiers = Made();
    std::vector<std::vector<std::uint8_t>> bodies;
    for (KQGameMessage* update : soldiers.updates) {
        VokMsg_UpdateSimHuman adapter;
        adapter.SetGameMessage(update);
        adapter.SetDestination(1);
        KQCommBuffer buffer;
        adapter.Encode(&buffer);
        bodies.emplace_back(buffer.Data(), buffer.Data() + buffer.DataSize());
    }
    if (bundled) {
        std::vector<std::uint8_t> all;
        for (const auto& body : bodies) all.insert(all.end(), body.begin(), body.end());
        bodies.assign(1, all);
    }
    const auto datagrams = static_cast<std::uint32_t>(bodies.size());
    int error = 0;
    plat::SocketHandle from = plat::CreateDatagramSocket(&error), to = plat::CreateDatagramSocket(&error);
    const plat::Ipv4Endpoint one{{{127, 0, 0, 1}}, 48470}, two{{{127, 0, 0, 2}}, 48470};
    if (plat::BindDatagramSocket(from, two.address, two.port) != 0 ||
        plat::BindDatagramSocket(to, one.address, one.port) != 0 || plat::SetDatagramNonBlocking(to) != 0) {
        state.SkipWithError("the loopback sockets did not bind");
        plat::CloseSocket(from);
        plat::CloseSocket(to);
        return;
    }
    std::uint8_t received[2048];
    const std::uint32_t blocksBefore = LiveHeapBlocks();
    for (auto _ : state) {
        for (const auto& body : bodies) plat::SendDatagramTo(from, body.data(), body.size(), one);
        std::uint32_t got = 0;
        for (std::uint32_t loop = 0; loop < kMostLoops && got < datagrams; ++loop) {
            const plat::DatagramResult result = plat::ReceiveDatagram(to, received, sizeof received);
            if (result.status == plat::DatagramStatus::kReceived) ++got;
            benchmark::DoNotOptimize(received);
        }
        if (got < datagrams) state.SkipWithError("a datagram did not arrive");
    }
    state.counters["heapBlocks"] = static_cast<double>(LiveHeapBlocks() - blocksBefore);
    plat::CloseSocket(from);
    plat::CloseSocket(to);
}

}  // namespace

BENCHMARK(ActionEndpoints)->Name("SixteenPlayersFrame/ActionEndpoints")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(UdpSockets, each, false)->Name("SixteenPlayersFrame/UdpSockets")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(UdpSockets, bundled, true)
    ->Name("SixteenPlayersFrame/UdpOneDatagram")
    ->Unit(benchmark::kMicrosecond);
