// The compact adapters of a soldier's update, a vehicle's update and a hit on a game object:
// encode (adapter and comm buffer) and decode (the receiver's decoder) apart, each beside a
// memcpy of the same fields into or out of a byte array (…/Compact<Name>, …/memcpy<Name>);
// "heapBlocks" counts the heap blocks left live, which a message may not add to.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/math/KQFastMath.h"
#include "core/streams/KQCommBuffer.h"
#include "frame/classes/KQClassUtils.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "netgame/messages/VokMsgFamily.h"
#include "NetgameBench.h"

namespace {

// The fields of each message as plain values, in the order they travel.
struct HumanFields {
    std::uint32_t id = 4711;
    float location[3] = {12.5f, -3.0f, 140.25f};
    float velocity[3] = {1.0f, 0.5f, 0.0f};
    float horiz = 2.0f, vert = -0.25f;
    std::uint8_t buttons = 5;
    std::uint16_t flags = 0x1234;
    std::int8_t item = 2;
    float fov = 0.7f;
    std::uint8_t posture = 9;
    // Calls op with the address and byte size of each field, 45 bytes in all. The sizes are
    // written by hand and must follow the field types. op is taken by value, which works because
    // the copying lambdas hold their offset by reference, so a copy still advances the caller's.
    template <typename Op>
    void Each(Op op) {
        op(&id, 4), op(location, 12), op(velocity, 12), op(&horiz, 4), op(&vert, 4), op(&buttons, 1), op(&flags, 2);
        op(&item, 1), op(&fov, 4), op(&posture, 1);
    }
};
struct VehicleFields {
    std::uint32_t id = 4711;
    std::int16_t a[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::uint8_t b[2] = {1, 2};
    std::uint16_t c = 3;
    std::int16_t d[3] = {4, 5, 6};
    std::int8_t e = 7;
    std::int16_t f[3] = {8, 9, 10};
    // Visits the array elements one at a time, so that the copy makes 20 small moves totalling 39
    // bytes, much as the message carries each number as its own payload, instead of one block move
    // per array.
    template <typename Op>
    void Each(Op op) {
        op(&id, 4);
        for (std::int16_t& v : a) op(&v, 2);
        op(&b[0], 1), op(&b[1], 1), op(&c, 2);
        for (std::int16_t& v : d) op(&v, 2);
        op(&e, 1);
        for (std::int16_t& v : f) op(&v, 2);
    }
};
struct HitFields {
    std::uint32_t shooter = 4711;
    std::int8_t weapon = 2;
    float direction[3] = {0.6f, 0.0f, -0.8f};
    std::uint32_t target = 812;
    std::uint32_t part = 99;
    float impact[3] = {12.5f, -3.0f, 140.25f};
    float normal[3] = {0.0f, 0.6f, 0.8f};
    // Seven moves and 49 bytes, one for each payload of the hit message. Each vector moves as a
    // single 12-byte block.
    template <typename Op>
    void Each(Op op) {
        op(&shooter, 4), op(&weapon, 1), op(direction, 12), op(&target, 4), op(&part, 4), op(impact, 12), op(normal, 12);
    }
};

// Eleven payloads for ten fields: the true after the id has no counterpart in HumanFields, so the
// memcpy side does not copy it. Order and types here are what the adapter meets when it encodes,
// so they must stay in step with it.
KQGameMessage* HumanMessage(const HumanFields& f) {
    KQGameMessage* m = KQGameMessage::Create(kMsgID_UpdateSimHuman);
    m->AddPayload(static_cast<unsigned int>(f.id)), m->AddPayload(true);
    m->AddPayload(KQVector3(f.location[0], f.location[1], f.location[2]));
    m->AddPayload(KQVector3(f.velocity[0], f.velocity[1], f.velocity[2]));
    m->AddPayload(f.horiz), m->AddPayload(f.vert), m->AddPayload(f.buttons), m->AddPayload(f.flags);
    m->AddPayload(static_cast<signed char>(f.item)), m->AddPayload(f.fov), m->AddPayload(f.posture);
    return m;
}

// Makes 21 payloads, one per array element, again with a true after the id that VehicleFields
// leaves out.
KQGameMessage* VehicleMessage(const VehicleFields& f) {
    KQGameMessage* m = KQGameMessage::Create(kMsgID_UpdateSimVehicle);
    m->AddPayload(static_cast<unsigned int>(f.id)), m->AddPayload(true);
    for (std::int16_t v : f.a) m->AddPayload(static_cast<short>(v));
    for (std::uint8_t v : f.b) m->AddPayload(v);
    m->AddPayload(f.c);
    for (std::int16_t v : f.d) m->AddPayload(static_cast<short>(v));
    m->AddPayload(static_cast<signed char>(f.e));
    for (std::int16_t v : f.f) m->AddPayload(static_cast<short>(v));
    return m;
}

// Unlike the two updates, this message has no true after its first id; its payloads match
// HitFields one to one.
KQGameMessage* HitMessage(const HitFields& f) {
    KQGameMessage* m = KQGameMessage::Create(kMsgID_GunshotHitController);
    m->AddPayload(static_cast<unsigned int>(f.shooter)), m->AddPayload(static_cast<signed char>(f.weapon));
    m->AddPayload(KQVector3(f.direction[0], f.direction[1], f.direction[2]));
    m->AddPayload(static_cast<unsigned int>(f.target)), m->AddPayload(static_cast<unsigned int>(f.part));
    m->AddPayload(KQVector3(f.impact[0], f.impact[1], f.impact[2]));
    m->AddPayload(KQVector3(f.normal[0], f.normal[1], f.normal[2]));
    return m;
}

// Times the adapter's whole life, from new through Encode to Release, together with a fresh buffer
// in each iteration. The message is only borrowed: it is shared by all iterations and by the
// decode benchmark, so it must not be released here.
template <typename Adapter>
void Encode(benchmark::State& state, KQGameMessage* msg) {
    const std::uint32_t blocksBefore = LiveHeapBlocks();
    for (auto _ : state) {
        auto* adapter = new Adapter();
        adapter->SetGameMessage(msg);
        adapter->SetDestination(1);
        KQCommBuffer buffer;
        if (!adapter->Encode(&buffer)) state.SkipWithError("the adapter did not encode");
        benchmark::DoNotOptimize(buffer.Data());
        adapter->Release();
    }
    state.counters["heapBlocks"] = static_cast<double>(LiveHeapBlocks() - blocksBefore);
}

// Encodes the message once outside the timed loop and keeps a copy of the body, so that only
// decoding is measured.
template <typename Adapter>
void Decode(benchmark::State& state, KQGameMessage* msg) {
    std::vector<std::uint8_t> bytes;
    {
        Adapter adapter;
        adapter.SetGameMessage(msg);
        adapter.SetDestination(1);
        KQCommBuffer buffer;
        adapter.Encode(&buffer);
        // The bytes are copied out because the buffer ends with this block, while the loop needs
        // them throughout.
        bytes.assign(buffer.Data(), buffer.Data() + buffer.DataSize());
    }
    // Read once the vector has its storage, so that the saved body is not counted.
    const std::uint32_t blocksBefore = LiveHeapBlocks();
    for (auto _ : state) {
        KQCommBuffer buffer;
        // A new buffer over the saved bytes lets every decode start from the beginning. The length
        // is passed in 16 bits, so a body has to stay under 65536 bytes.
        buffer.Set(bytes.data(), static_cast<std::uint16_t>(bytes.size()), true);
        KQMessage* received = Adapter::CreateFromCommBuffer(kServerNetworkID, nullptr, &buffer);
        if (!received) state.SkipWithError("the adapter did not decode");
        benchmark::DoNotOptimize(received);
        delete received;
    }
    state.counters["heapBlocks"] = static_cast<double>(LiveHeapBlocks() - blocksBefore);
}

// The fields copied one by one into a byte array, or out of it.
template <typename Fields>
void CopyIn(benchmark::State& state) {
    Fields in;
    // Large enough for any of the structs: packed fields never take more room than the struct with
    // its padding, for example 45 bytes against the usual 52 for HumanFields.
    std::uint8_t bytes[sizeof(Fields) + 8];
    for (auto _ : state) {
        benchmark::DoNotOptimize(in);
        std::size_t at = 0;
        in.Each([&](const void* field, std::size_t size) {
            std::memcpy(bytes + at, field, size);
            at += size;
        });
        benchmark::DoNotOptimize(bytes);
    }
}
template <typename Fields>
void CopyOut(benchmark::State& state) {
    Fields out;
    // Zeroed because the loop reads the array without anything having written it first; the values
    // themselves do not matter to the copy.
    std::uint8_t bytes[sizeof(Fields) + 8] = {};
    for (auto _ : state) {
        benchmark::DoNotOptimize(bytes);
        std::size_t at = 0;
        out.Each([&](void* field, std::size_t size) {
            std::memcpy(field, bytes + at, size);
            at += size;
        });
        benchmark::DoNotOptimize(out);
    }
}

// The tables, the class set-up and the compact classes' registration are done before the first
// message is created, and so before any adapter is used. The three messages are then kept for the
// rest of the process.
struct Messages {
    Messages() {
        KQFastMath::BuildTables();
        KQClassUtils::Create()->Initialize();
        VokRegisterCompactClasses();
        human = HumanMessage(HumanFields());
        vehicle = VehicleMessage(VehicleFields());
        hit = HitMessage(HitFields());
    }
    KQGameMessage* human;
    KQGameMessage* vehicle;
    KQGameMessage* hit;
};
// Built on the first call, so the set-up takes place whichever benchmark a filter leaves to run
// first.
Messages& Made() {
    static Messages messages;
    return messages;
}

// Made() is evaluated as an argument, so the set-up is finished before Encode or Decode reads its
// heap count or starts timing. The adapter type must belong to the message passed with it; the
// compiler cannot check this, as all messages share one type.
void EncodeHuman(benchmark::State& s) { Encode<VokMsg_UpdateSimHuman>(s, Made().human); }
void EncodeVehicle(benchmark::State& s) { Encode<VokMsg_UpdateSimVehicle>(s, Made().vehicle); }
void EncodeHit(benchmark::State& s) { Encode<VokMsg_GunshotHitController>(s, Made().hit); }
void DecodeHuman(benchmark::State& s) { Decode<VokMsg_UpdateSimHuman>(s, Made().human); }
void DecodeVehicle(benchmark::State& s) { Decode<VokMsg_UpdateSimVehicle>(s, Made().vehicle); }
void DecodeHit(benchmark::State& s) { Decode<VokMsg_GunshotHitController>(s, Made().hit); }

// Each adapter is registered right before its memcpy counterpart, so that the two appear together
// in the report. The shared prefix lets a filter pick all the encoders or all the decoders.
BENCHMARK(EncodeHuman)->Name("CompactEncode/CompactUpdateSimHuman");
BENCHMARK(CopyIn<HumanFields>)->Name("CompactEncode/memcpyUpdateSimHuman");
BENCHMARK(EncodeVehicle)->Name("CompactEncode/CompactUpdateSimVehicle");
BENCHMARK(CopyIn<VehicleFields>)->Name("CompactEncode/memcpyUpdateSimVehicle");
BENCHMARK(EncodeHit)->Name("CompactEncode/CompactGunshotHitController");
BENCHMARK(CopyIn<HitFields>)->Name("CompactEncode/memcpyGunshotHitController");
BENCHMARK(DecodeHuman)->Name("CompactDecode/CompactUpdateSimHuman");
BENCHMARK(CopyOut<HumanFields>)->Name("CompactDecode/memcpyUpdateSimHuman");
BENCHMARK(DecodeVehicle)->Name("CompactDecode/CompactUpdateSimVehicle");
BENCHMARK(CopyOut<VehicleFields>)->Name("CompactDecode/memcpyUpdateSimVehicle");
BENCHMARK(DecodeHit)->Name("CompactDecode/CompactGunshotHitController");
BENCHMARK(CopyOut<HitFields>)->Name("CompactDecode/memcpyGunshotHitController");

}  // namespace
