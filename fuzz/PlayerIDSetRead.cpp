// Reads a player set from arbitrary bytes: Read must stay inside the set's entries,
// and whatever it accepts must write back to bytes that read to the same set.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "frame/system/KQPlayerIDSet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();

    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    KQPlayerIDSet set;
    if (!set.Read(in)) {
        if (!set.IsEmpty()) std::abort();
        return 0;
    }
    for (KQSystemIDValue system = 0; system < kPlayerIDSetSystemCount; ++system) {
        const bool inList = KQSystemID::SetIncludesID(set.GetSystemIDSet(), system);
        if (!inList && set.GetSystemPlayers(system) != 0) std::abort();
    }
    if (set.GetSystemIDSet() >> kPlayerIDSetSystemCount) std::abort();

    std::ostringstream out;
    set.Write(out);
    std::istringstream again(out.str());
    KQPlayerIDSet back;
    if (!back.Read(again) || !(back == set)) std::abort();
    return 0;
}
