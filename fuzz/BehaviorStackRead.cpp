// Reads arbitrary bytes as an AI's behaviour stack (its name, then the script), where every
// registered behaviour class is reachable by its class id: nothing may crash, hang or take
// the fatal-error handler; a refused stack keeps nothing and leaves every behaviour in its
// pool, an accepted one writes bytes that read to the same stack, and its clear gives every
// behaviour back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "AIFuzzSupport.h"
#include "FuzzSupport.h"
#include "ai/AI.h"
#include "frame/messages/VokStreamReader.h"

namespace {

class PlainAI : public AI {
public:
    void Update() override {}
};

using tavrin::fuzz::Written;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    static VokAIMgr* manager = tavrin::fuzz::MakeAIManager([] {});
    (void)manager;
    const std::uint16_t inUse = Behavior::mInUse;
    PlainAI ai;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    VokStreamReader reader(in, "fuzz");
    if (!ai.Read(reader)) {
        if (!ai.IsScriptEmpty() || Behavior::mInUse != inUse) std::abort();
        return 0;
    }
    const std::string first = Written(ai);
    PlainAI again;
    std::istringstream back(first);
    VokStreamReader backReader(back, "fuzz");
    if (!again.Read(backReader) || Written(again) != first) std::abort();
    ai.Clear();
    again.Clear();
    if (Behavior::mInUse != inUse) std::abort();
    return 0;
}
