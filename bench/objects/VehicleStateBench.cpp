// One frame of vehicle updates (434) for 32 vehicles: each state written to its quantised
// message and read back into a remote state, beside a plain memcpy of the same fields into
// a buffer and back (the floor: no quantising, no payload objects).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "frame/classes/KQClassUtils.h"
#include "frame/messages/KQGameMessage.h"
#include "objects/vehicles/SimVehicleState.h"

namespace {

constexpr std::uint32_t kVehicles = 32;

// Both vectors are filled before timing and reused by every pass, so the loops measure no growth
// of them.
struct States {
    std::vector<SimVehicleState> sent{kVehicles};
    std::vector<SimVehicleState> received{kVehicles};
    States() {
        // A function's static is initialised once per process, so the classes are set up a single
        // time however many States are built.
        static bool classes = [] {
            KQClassUtils::Create()->Initialize();
            return true;
        }();
        (void)classes;
        // Values differ by vehicle: the last one, i = 31, sits at (310, -93, 0.5) with a facing of
        // 5.89, still under a full turn of 6.28. Controls cover 0 to 15 and items 0 to 2; mAIMode
        // keeps its default.
        for (std::uint32_t i = 0; i < kVehicles; ++i) {
            SimVehicleState& s = sent[i];
            const float f = static_cast<float>(i);
            s.mPosition = KQVector3(10.0f * f, -3.0f * f, 0.5f);
            s.mVelocity = KQVector3(1.5f, -0.25f * f, 0.0f);
            s.mAcceleration = KQVector3(0.1f, 0.0f, -0.2f);
            s.mAuxVector = KQVector3(0.0f, 1.0f, 0.0f);
            s.mAimLocation = KQVector3(f, f, 1.0f);
            s.mFacingAngle = 0.19f * f;
            s.mTurretAngle = 0.07f * f;
            s.mControl = static_cast<std::uint16_t>(i & 0xF);
            s.mSelectedItem = static_cast<std::uint8_t>(i % 3);
        }
    }
};

// The fields the message carries, as a plain record.
struct Fields {
    // The member order is relied on by the brace initialiser in the memcpy benchmark.
    KQVector3 position, velocity, aux;
    float facing, turret;
    std::uint16_t control, aiMode;
    KQVector3 aim;
    std::uint8_t item;
    KQVector3 acceleration;
};

void BM_VehicleUpdate_Message434(benchmark::State& state) {
    States s;
    for (auto _ : state) {
        for (std::uint32_t i = 0; i < kVehicles; ++i) {
            // Ids run from 1 to 32, so zero is not used. Each message is released within its own
            // turn, once it has been read, so at most one from this loop is held at a time.
            KQGameMessage* msg = s.sent[i].BuildUpdateMessage(i + 1);
            s.received[i].ReadFromMessage(msg);
            msg->Release();
        }
        // Together these two make the compiler treat the received states as read, so the writes to
        // them cannot be dropped.
        benchmark::DoNotOptimize(s.received.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVehicles);
}
BENCHMARK(BM_VehicleUpdate_Message434);

void BM_VehicleUpdate_Memcpy(benchmark::State& state) {
    States s;
    // Record i occupies the bytes from i * sizeof(Fields), padding included, so the 32 records
    // fill the buffer exactly.
    unsigned char buffer[kVehicles * sizeof(Fields)];
    for (auto _ : state) {
        for (std::uint32_t i = 0; i < kVehicles; ++i) {
            const SimVehicleState& from = s.sent[i];
            // Filled by position: facing and turret are both floats, and control and AI mode share
            // a type too, so swapping either pair would still compile and quietly cross the
            // values.
            Fields f{from.mPosition, from.mVelocity,  from.mAuxVector,    from.mFacingAngle,
                     from.mTurretAngle, from.mControl, from.mAIMode,      from.mAimLocation,
                     from.mSelectedItem, from.mAcceleration};
            std::memcpy(buffer + i * sizeof(Fields), &f, sizeof(Fields));
        }
        benchmark::ClobberMemory();
        // Reading starts after all 32 records are written, whereas the message benchmark finishes
        // one vehicle before it begins the next.
        for (std::uint32_t i = 0; i < kVehicles; ++i) {
            Fields f;
            std::memcpy(&f, buffer + i * sizeof(Fields), sizeof(Fields));
            SimVehicleState& to = s.received[i];
            to.mPosition = f.position;
            to.mVelocity = f.velocity;
            to.mAuxVector = f.aux;
            to.mFacingAngle = f.facing;
            to.mTurretAngle = f.turret;
            to.mControl = f.control;
            to.mAIMode = f.aiMode;
            to.mAimLocation = f.aim;
            to.mSelectedItem = f.item;
            to.mAcceleration = f.acceleration;
        }
        benchmark::DoNotOptimize(s.received.data());
        benchmark::ClobberMemory();
    }
    // Counts one item per vehicle round trip, as the message benchmark does, so the two item rates
    // compare directly.
    state.SetItemsProcessed(state.iterations() * kVehicles);
}
BENCHMARK(BM_VehicleUpdate_Memcpy);

}  // namespace
