// One step of the connection handshake: the joining console's information (its game code,
// version and the online ids of four users) encoded into a comm buffer and decoded by the
// host's decoder, beside a plain copy of the same message (…/ClientInfo, …/copy);
// "heapBlocks" counts the heap blocks left live, which a step may not add to.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "core/streams/KQCommBuffer.h"
#include "netgame/handshake/KQGEHandshakeMessages.h"
#include "NetgameBench.h"

namespace {

struct ClientFields {
    std::int32_t gameCode = 10003;
    std::uint8_t version[3] = {2, 7, 'B'};
    std::uint8_t flags = 1 | (4 << 1);
    std::uint64_t userIDs[kMaxPlayersPerConsole] = {0x1122334455667788ull, 0x99, 7, 0xFFFFFFFF00000001ull};
};

void HandshakeStepClientInfo(benchmark::State& state) {
    const ClientFields fields;
    const KQGEClientInfoMessage sent(fields.gameCode, KQGameVersion(2, 7, 'B'), 4, true, fields.userIDs);
    // A first step outside the count: the message class's pool takes its first block then.
    {
        KQCommBuffer buffer;
        sent.Encode(&buffer);
        delete KQGEClientInfoMessage::CreateFromCommBuffer(3, nullptr, &buffer);
    }
    const std::uint32_t blocksBefore = LiveHeapBlocks();
    for (auto _ : state) {
        KQCommBuffer buffer;
        const bool encoded = sent.Encode(&buffer);
        KQMessage* received = KQGEClientInfoMessage::CreateFromCommBuffer(3, nullptr, &buffer);
        if (!encoded || !received) state.SkipWithError("the client's information did not encode and decode");
        benchmark::DoNotOptimize(received);
        delete received;
    }
    state.counters["heapBlocks"] = static_cast<double>(LiveHeapBlocks() - blocksBefore);
}
BENCHMARK(HandshakeStepClientInfo)->Name("HandshakeStep/ClientInfo");

void HandshakeStepCopy(benchmark::State& state) {
    const ClientFields fields;
    const KQGEClientInfoMessage sent(fields.gameCode, KQGameVersion(2, 7, 'B'), 4, true, fields.userIDs);
    for (auto _ : state) {
        benchmark::DoNotOptimize(&sent);
        const KQGEClientInfoMessage copy(sent);
        benchmark::DoNotOptimize(&copy);
    }
}
BENCHMARK(HandshakeStepCopy)->Name("HandshakeStep/copy");

}  // namespace
