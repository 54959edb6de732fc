// Reads the rules manager's streamed form from arbitrary bytes, as a joining console gets
// it from the host: a refused stream changes nothing, an accepted one keeps every count
// within its table and writes back to bytes that read to the same rules.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "state/rules/VokRulesMgr.h"

namespace {

std::string Written(const VokRulesMgr& rules) {
    std::ostringstream out;
    rules.Write(out);
    // The elapsed mission time is written as now minus the start: leave it out.
    std::string bytes = out.str();
    bytes.resize(bytes.size() - 4);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    static VokRulesMgr* rules = VokRulesMgr::Create();

    const std::string before = Written(*rules);
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    if (!rules->ReadRules(in)) {
        if (Written(*rules) != before) std::abort();
        return 0;
    }
    if (rules->GetHumanPlayerCount() > kMaxHumanPlayers) std::abort();
    if (static_cast<std::uint64_t>(rules->GetNumberOfObjectives()) * 8 > size) std::abort();

    std::ostringstream out;
    rules->Write(out);
    std::istringstream again(out.str());
    const std::string first = Written(*rules);
    if (!rules->ReadRules(again) || Written(*rules) != first) std::abort();
    return 0;
}
