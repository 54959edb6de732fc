// A typical message body (a UInt16 type, three UInt32, two compact floats, a ranged float,
// a bool, a 16-character string and a 36-byte block) encoded into a KQCommBuffer and
// decoded again, beside memcpy of the same fields into and out of a byte array
// (…/KQCommBuffer, …/memcpy), and the comm buffer again while 256 others hold the pool's
// first records and blocks (…/KQCommBufferBeside256Held). The comm buffer's bytes come from
// its pool: "heapBlocks" counts the heap blocks the benchmark left live, which a message
// may not add to.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/memory/KQXMemTracker.h"
#include "core/streams/KQCommBuffer.h"
#include "core/text/KQString.h"

namespace {

struct Body {
    std::uint16_t type = 1042;
    std::uint32_t id = 77;
    std::uint32_t serial = 123456;
    std::uint32_t flags = 0x00F0F00F;
    float x = 1234.5f;
    float y = -17.25f;
    float heading = 93.5f;  // in [-180, 180]
    bool alive = true;
    char name[17] = "Sergeant Kovalev";
    std::uint8_t address[36] = {10, 0, 0, 1};
};

std::uint32_t LiveHeapBlocks() {
    KQXMemTracker* tracker = KQXMemTracker::Instance();
    return tracker ? tracker->GetNumAllocations(kTotalMemory) : 0;
}

void EncodeDecodeCommBuffer(benchmark::State& state, std::size_t heldBuffers) {
    // Buffers held meanwhile (a send queue's worth, say), each in the pool's lowest record
    // and blocks, so that the message's record and blocks come after them.
    std::vector<KQCommBuffer> held(heldBuffers);
    for (KQCommBuffer& buffer : held) buffer.Encode(static_cast<std::uint32_t>(1));
    Body in;
    Body out;
    KQString name;
    name.Reserve(32);
    const std::uint32_t blocksBefore = LiveHeapBlocks();
    for (auto _ : state) {
        benchmark::DoNotOptimize(in);
        KQCommBuffer buffer;
        bool ok = buffer.Encode(in.type) && buffer.Encode(in.id) && buffer.Encode(in.serial) &&
                  buffer.Encode(in.flags) && buffer.Encode(in.x) && buffer.Encode(in.y) &&
                  buffer.Encode(in.heading, -180, 180) && buffer.Encode(in.alive) && buffer.Encode(in.name) &&
                  buffer.Encode(in.address, static_cast<std::uint16_t>(sizeof(in.address)));
        std::uint16_t blockLength = 0;
        ok = ok && buffer.Decode(&out.type) && buffer.Decode(&out.id) && buffer.Decode(&out.serial) &&
             buffer.Decode(&out.flags) && buffer.Decode(&out.x) && buffer.Decode(&out.y) &&
             buffer.Decode(&out.heading, -180, 180) && buffer.Decode(&out.alive) && buffer.Decode(&name) &&
             buffer.Decode(out.address, static_cast<std::uint16_t>(sizeof(out.address)), &blockLength);
        if (!ok) state.SkipWithError("the message did not encode and decode");
        benchmark::DoNotOptimize(out);
        benchmark::DoNotOptimize(name.CStr());
    }
    state.counters["heapBlocks"] = static_cast<double>(LiveHeapBlocks() - blocksBefore);
}

// Calls visit(field, size) for the fixed fields of a body in their order.
template <typename Message, typename Visit>
void EachFixedField(Message& body, Visit&& visit) {
    visit(&body.type, sizeof(body.type));
    visit(&body.id, sizeof(body.id));
    visit(&body.serial, sizeof(body.serial));
    visit(&body.flags, sizeof(body.flags));
    visit(&body.x, sizeof(body.x));
    visit(&body.y, sizeof(body.y));
    visit(&body.heading, sizeof(body.heading));
    visit(&body.alive, sizeof(body.alive));
}

void EncodeDecodeMemcpy(benchmark::State& state) {
    Body in;
    Body out;
    std::uint8_t bytes[128];
    for (auto _ : state) {
        // The fields and the bytes are memory the compiler must write and read.
        benchmark::DoNotOptimize(in);
        benchmark::DoNotOptimize(bytes);
        std::uint8_t* p = bytes;
        EachFixedField(in, [&p](const void* field, std::size_t size) {
            std::memcpy(p, field, size);
            p += size;
        });
        const std::uint16_t length = static_cast<std::uint16_t>(std::strlen(in.name));
        std::memcpy(p, &length, sizeof(length));
        std::memcpy(p + sizeof(length), in.name, length);
        p += sizeof(length) + length;
        std::memcpy(p, in.address, sizeof(in.address));
        benchmark::ClobberMemory();

        const std::uint8_t* q = bytes;
        EachFixedField(out, [&q](void* field, std::size_t size) {
            std::memcpy(field, q, size);
            q += size;
        });
        std::uint16_t readLength = 0;
        std::memcpy(&readLength, q, sizeof(readLength));
        if (readLength >= sizeof(out.name)) readLength = sizeof(out.name) - 1;
        std::memcpy(out.name, q + sizeof(readLength), readLength);
        out.name[readLength] = '\0';
        q += sizeof(readLength) + readLength;
        std::memcpy(out.address, q, sizeof(out.address));
        benchmark::DoNotOptimize(out);
    }
}

void EncodeDecodeAlone(benchmark::State& state) { EncodeDecodeCommBuffer(state, 0); }
void EncodeDecodeBesideHeld(benchmark::State& state) { EncodeDecodeCommBuffer(state, 256); }

BENCHMARK(EncodeDecodeAlone)->Name("MessageBody/KQCommBuffer");
BENCHMARK(EncodeDecodeBesideHeld)->Name("MessageBody/KQCommBufferBeside256Held");
BENCHMARK(EncodeDecodeMemcpy)->Name("MessageBody/memcpy");

}  // namespace
