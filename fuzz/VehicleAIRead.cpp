// Reads a vehicle AI's stream form from arbitrary bytes, the first byte choosing a ground
// vehicle's, a helicopter's or a jet's: its script, the vehicle and company, the recorded
// route with its names, the cached motion and the halt lock (the helicopter's and jet's with
// the AI part twice, the jet's with its next-update time after). An accepted form writes back
// to bytes that read to the same form.
#include <cstddef>
#include <cstdint>
#include <string>

#include "AIFuzzSupport.h"
#include "FuzzSupport.h"
#include "unitai/GroundVehicleAI.h"
#include "unitai/HelicopterAI.h"
#include "unitai/JetAI.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    static const bool ready = [] {
        KQClassUtils::Create()->Initialize();
        BehaviorTable::Install();
        return true;
    }();
    (void)ready;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
        case 0: tavrin::fuzz::RoundTrip(bytes, [] { return new GroundVehicleAI(AI::kNoController); }); break;
        case 1: tavrin::fuzz::RoundTrip(bytes, [] { return new HelicopterAI(AI::kNoController); }); break;
        default: tavrin::fuzz::RoundTrip(bytes, [] { return new JetAI(AI::kNoController); }); break;
    }
    return 0;
}
