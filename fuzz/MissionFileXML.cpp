// Reads arbitrary bytes as a mission file's XML text at Editor depth, as a mod or a
// downloaded mission delivers it, then sends what it read through the binary form.
// Nothing may crash, hang or raise the file error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "data/mission/MissionFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    tavrin::fuzz::FatalErrorCount() = 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    MissionFile mission;
    std::istringstream in(bytes);
    const bool loaded = mission.LoadFromStream(in);
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    if (!loaded) return 0;

    // The binary form of whatever was read has its announced size. The reader may refuse
    // it (a zone without an editor id is read from XML unchecked, but refused on the
    // wire); what it accepts writes back unchanged.
    std::ostringstream out;
    mission.Write(out);
    if (out.str().size() != mission.GetStreamSize()) std::abort();
    MissionFile back;
    std::istringstream binary(out.str());
    back.Read(binary);
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    if (!binary) return 0;
    std::ostringstream again;
    back.Write(again);
    if (again.str() != out.str()) std::abort();
    return 0;
}
