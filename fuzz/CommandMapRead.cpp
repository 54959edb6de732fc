// Reads arbitrary bytes as the command map's part of a saved game. A form that reads must
// write back and read again to the same lists; any other is refused and leaves both lists
// empty. Nothing may read out of bounds, hang or raise a fatal error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "core/streams/KQMemoryStream.h"
#include "presentation/hud/CommandMap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    tavrin::fuzz::FatalErrorCount() = 0;
    CommandMap map(nullptr);
    KQMemoryStream in;
    in.Reset(data, size);
    if (map.Read(in)) {
        std::ostringstream out;
        map.Write(out);
        const std::string once = out.str();
        CommandMap again(nullptr);
        KQMemoryStream back;
        back.Reset(once.data(), once.size());
        if (!again.Read(back) || again.GetShownActors() != map.GetShownActors() ||
            again.GetShownZones() != map.GetShownZones())
            std::abort();
    } else if (!map.GetShownActors().empty() || !map.GetShownZones().empty()) {
        std::abort();
    }
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    return 0;
}
