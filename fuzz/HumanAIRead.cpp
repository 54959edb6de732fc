// Reads a soldier AI's stream form from arbitrary bytes: its script, its members with the
// awareness, inventory and combat parts, the cover point flag and the route points with their
// count. An accepted form writes back to bytes that read to the same form.
#include <cstddef>
#include <cstdint>
#include <string>

#include "AIFuzzSupport.h"
#include "FuzzSupport.h"
#include "unitai/HumanAI.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    static const bool ready = [] {
        KQClassUtils::Create()->Initialize();
        BehaviorTable::Install();
        HumanAIFactory::Install();
        return true;
    }();
    (void)ready;
    tavrin::fuzz::RoundTrip(std::string(reinterpret_cast<const char*>(data), size),
                            [] { return new HumanAI(AI::kNoController); });
    return 0;
}
