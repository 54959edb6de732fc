// Reads a fire team's or a platoon's stream form from arbitrary bytes (the first byte picks
// which): members, enemies, battle stations, danger areas and path areas with their counts.
// An accepted form writes back to bytes that read to the same form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "ai/FireTeamAI.h"
#include "ai/PlatoonAI.h"
#include "behaviors/BehaviorTable.h"
#include "frame/classes/KQClassUtils.h"
#include "frame/messages/VokStreamReader.h"
#include "unitai/HumanAI.h"

namespace {

template <typename T>
bool ReadInto(T& into, const std::string& bytes) {
    std::istringstream in(bytes);
    VokStreamReader reader(in, "fuzz");
    return into.Read(reader);
}

template <typename T>
std::string Written(const T& from) {
    std::ostringstream out;
    from.Write(out);
    return out.str();
}

template <typename Make>
void RoundTrip(const std::string& bytes, Make make) {
    auto* first = make();
    if (ReadInto(*first, bytes)) {
        const std::string form = Written(*first);
        auto* second = make();
        if (!ReadInto(*second, form) || Written(*second) != form) std::abort();
        delete second;
    }
    delete first;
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
    if (size == 0) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1) RoundTrip(bytes, [] { return new PlatoonAI(1, 2); });
    else RoundTrip(bytes, [] { return new FireTeamAI(1, 2, 0); });
    return 0;
}
