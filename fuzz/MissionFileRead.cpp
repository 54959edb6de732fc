// Reads arbitrary bytes as the binary form of a mission file (class id 119), as a lobby
// or a saved game carries it. A read either succeeds, and then writes back exactly
// GetStreamSize bytes that read back into the same bytes, or fails the stream with the
// mission at its defaults; it never raises the file error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "data/mission/MissionFile.h"
#include "data/mission/SetupFileData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    tavrin::fuzz::FatalErrorCount() = 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    MissionFile mission;
    std::istringstream in(bytes);
    mission.Read(in);
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    if (!in) {
        if (mission.IsLoaded() || mission.GetLoadDepth() != 0 || mission.GetSetupFileData().GetZoneCount() != 0) {
            std::abort();
        }
        return 0;
    }
    tavrin::fuzz::CheckWritesBackTheSameBytes(mission);
    return 0;
}
