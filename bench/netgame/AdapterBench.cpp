// A generic adapter carrying a game message of six payloads encoded into a comm buffer and
// decoded again (the receiver's decoder), beside memcpy of the same field bytes into and out
// of a byte array (…/Generic, …/memcpy); "heapBlocks" counts the heap blocks left live, which
// a message may not add to (adapters, messages and payloads come from pools, bodies from the
// shared buffer). Then 1000 locations and unit vectors into their 16-bit words beside a
// plain float-to-i16 loop over the same components (…/PayloadUtils, …/plain).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/streams/KQCommBuffer.h"
#include "frame/classes/KQClassUtils.h"
#include "frame/messages/KQGameMessage.h"
#include "netgame/VokPayloadUtils.h"
#include "netgame/messages/KQGenericMessage.h"
#include "NetgameBench.h"

namespace {

// Both sides of the comparison carry these values: the adapter as one game message, the memcpy
// side as 30 packed bytes. The id and timestamp are set on the message itself and the other six
// fields become its payloads, so position is one payload although it holds three floats.
struct Fields {
    std::uint16_t id = 501;
    float timestamp = 12.75f;
    std::int32_t object = 4711;
    float heading = 1.25f;
    float position[3] = {12.5f, -3.0f, 140.25f};
    std::uint8_t state = 3;
    std::int16_t ammo = 27;
    bool alive = true;
};

// Payloads go in by struct order, the same order the memcpy side copies. The casts fix the C++
// type handed to AddPayload, so changing one may change what is encoded. The caller holds the
// returned message and must release it.
KQGameMessage* SixPayloads(const Fields& f) {
    KQGameMessage* msg = KQGameMessage::Create(f.id);
    msg->SetTimestamp(f.timestamp);
    msg->AddPayload(static_cast<int>(f.object));
    msg->AddPayload(f.heading);
    msg->AddPayload(KQVector3(f.position[0], f.position[1], f.position[2]));
    msg->AddPayload(f.state);
    msg->AddPayload(static_cast<short>(f.ammo));
    msg->AddPayload(f.alive);
    msg->SetDestinationSystem(0);
    return msg;
}

void AdapterEncodeDecodeGeneric(benchmark::State& state) {
    KQClassUtils::Create()->Initialize();
    const Fields fields;
    KQGameMessage* msg = SixPayloads(fields);
    // Read after the message is built, so that the message's own blocks stay out of the
    // difference.
    const std::uint32_t blocksBefore = LiveHeapBlocks();
    for (auto _ : state) {
        auto* adapter = new KQGenericMessage();
        adapter->SetGameMessage(msg);
        adapter->SetDestination(0);
        KQCommBuffer buffer;
        const bool encoded = adapter->Encode(&buffer);
        adapter->Release();
        // The decoder reads the buffer Encode has just filled. The adapter may be released before
        // this, since the buffer is a separate object that lives to the end of the iteration.
        KQMessage* received = KQGenericMessage::CreateFromCommBuffer(1, nullptr, &buffer);
        if (!encoded || !received) state.SkipWithError("the adapter did not encode and decode");
        benchmark::DoNotOptimize(received);
        delete received;
    }
    // A total over the whole loop, not a figure per message: one block left behind by each message
    // would show as the iteration count.
    state.counters["heapBlocks"] = static_cast<double>(LiveHeapBlocks() - blocksBefore);
    msg->Release();
}
BENCHMARK(AdapterEncodeDecodeGeneric)->Name("AdapterEncodeDecode/Generic");

void AdapterEncodeDecodeMemcpy(benchmark::State& state) {
    Fields in;
    Fields out;
    std::uint8_t bytes[64];
    for (auto _ : state) {
        benchmark::DoNotOptimize(in);
        std::size_t at = 0;
        auto put = [&](const void* field, std::size_t size) {
            std::memcpy(bytes + at, field, size);
            at += size;
        };
        // Fields are packed without padding: id at 0, timestamp at 2, object at 6, heading at 10,
        // position at 14, state at 26, ammo at 27 and alive at 29, ending at 30 of the 64 bytes.
        put(&in.id, 2), put(&in.timestamp, 4), put(&in.object, 4), put(&in.heading, 4), put(in.position, 12),
            put(&in.state, 1), put(&in.ammo, 2), put(&in.alive, 1);
        benchmark::DoNotOptimize(bytes);
        // Back to the start, since the reads below must meet the same offsets as the writes; their
        // order and sizes have to match the puts above.
        at = 0;
        auto take = [&](void* field, std::size_t size) {
            std::memcpy(field, bytes + at, size);
            at += size;
        };
        take(&out.id, 2), take(&out.timestamp, 4), take(&out.object, 4), take(&out.heading, 4), take(out.position, 12),
            take(&out.state, 1), take(&out.ammo, 2), take(&out.alive, 1);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(AdapterEncodeDecodeMemcpy)->Name("AdapterEncodeDecode/memcpy");

// The angle runs from 0 to about 6.27, nearly a full turn, so x and y take both signs. Locations
// stay within 400, 300 and 96 on their axes. The units have length 1, as 0.36 + 0.64 = 1, and
// their z changes sign at every step.
struct Vectors {
    std::vector<KQVector3> locations;
    std::vector<KQVector3> units;
    Vectors() {
        for (int i = 0; i < 1000; ++i) {
            const float a = 0.00628f * static_cast<float>(i);
            locations.emplace_back(std::sin(a) * 400.0f, std::cos(a) * 300.0f, static_cast<float>(i % 97));
            units.emplace_back(std::cos(a) * 0.6f, std::sin(a) * 0.6f, i % 2 ? 0.8f : -0.8f);
        }
    }
};

void QuantiseVectorsPayloadUtils(benchmark::State& state) {
    const Vectors v;
    // Five words for each of the 1000 pairs: three for the location and two for the unit vector.
    std::vector<std::uint16_t> words(5000);
    for (auto _ : state) {
        std::uint16_t* w = words.data();
        for (std::size_t i = 0; i < 1000; ++i) {
            const SimFixedVector location = VokPayloadUtils::LocationToFixed(v.locations[i]);
            *w++ = static_cast<std::uint16_t>(location.x);
            *w++ = static_cast<std::uint16_t>(location.y);
            *w++ = static_cast<std::uint16_t>(location.z);
            const VokPayloadUtils::UnitWords unit = VokPayloadUtils::UnitVectorToWords(v.units[i]);
            *w++ = unit.x;
            *w++ = unit.y;
        }
        benchmark::DoNotOptimize(words.data());
    }
    // An item is one location with its unit vector, so the rate counts pairs, not words.
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(QuantiseVectorsPayloadUtils)->Name("QuantiseVectors/PayloadUtils");

// A location is scaled by 64 and must stay below 512 to fit 16 signed bits: 400 gives 25600. It
// passes through int16_t because converting a negative float straight to an unsigned type is
// undefined. Unit components move from -1..1 to 0..65534, so 0.6 becomes 52427; z is not written.
void QuantiseVectorsPlain(benchmark::State& state) {
    const Vectors v;
    std::vector<std::uint16_t> words(5000);
    for (auto _ : state) {
        std::uint16_t* w = words.data();
        for (std::size_t i = 0; i < 1000; ++i) {
            *w++ = static_cast<std::uint16_t>(static_cast<std::int16_t>(v.locations[i].x * 64.0f));
            *w++ = static_cast<std::uint16_t>(static_cast<std::int16_t>(v.locations[i].y * 64.0f));
            *w++ = static_cast<std::uint16_t>(static_cast<std::int16_t>(v.locations[i].z * 64.0f));
            *w++ = static_cast<std::uint16_t>((v.units[i].x + 1.0f) * 32767.0f);
            *w++ = static_cast<std::uint16_t>((v.units[i].y + 1.0f) * 32767.0f);
        }
        benchmark::DoNotOptimize(words.data());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(QuantiseVectorsPlain)->Name("QuantiseVectors/plain");

}  // namespace
