// Reads a fire team's or a platoon's stream form from arbitrary bytes (the first byte picks
// which): members, enemies, battle stations, danger areas and path areas with their counts.
// An accepted form writes back to bytes that read to the same form.
#include <cstddef>
#include <cstdint>
#include <string>

#include "AIFuzzSupport.h"
#include "FuzzSupport.h"
#include "ai/FireTeamAI.h"
#include "ai/PlatoonAI.h"
#include "behaviors/BehaviorTable.h"
#include "frame/classes/KQClassUtils.h"
#include "unitai/HumanAI.h"

namespace {

bool Ready() {
    KQClassUtils::Create()->Initialize();
    BehaviorTable::Install();
    HumanAIFactory::Install();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    static const bool ready = Ready();
    (void)ready;
    if (size == 0) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1) tavrin::fuzz::RoundTrip(bytes, [] { return new PlatoonAI(1, 2); });
    else tavrin::fuzz::RoundTrip(bytes, [] { return new FireTeamAI(1, 2, 0); });
    return 0;
}
