// Reads a soldier AI's stream form from arbitrary bytes: its script, its members with the
// awareness, inventory and combat parts, the cover point flag and the route points with their
// count. An accepted form writes back to bytes that read to the same form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "behaviors/BehaviorTable.h"
#include "frame/classes/KQClassUtils.h"
#include "frame/messages/VokStreamReader.h"
#include "unitai/HumanAI.h"

namespace {

bool ReadInto(HumanAI& into, const std::string& bytes) {
    std::istringstream in(bytes);
    VokStreamReader reader(in, "fuzz");
    return into.Read(reader);
}

std::string Written(const HumanAI& from) {
    std::ostringstream out;
    from.Write(out);
    return out.str();
}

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
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    HumanAI first(AI::kNoController);
    if (!ReadInto(first, bytes)) return 0;
    const std::string form = Written(first);
    HumanAI second(AI::kNoController);
    if (!ReadInto(second, form) || Written(second) != form) std::abort();
    return 0;
}
