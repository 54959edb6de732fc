// Reads arbitrary bytes as the binary form of mission setup data (rooms, sounds,
// waypoints, zones), as a mission downloaded from another console carries it. A read
// either succeeds, and then writes back exactly GetStreamSize bytes that read back into
// the same bytes, or fails the stream with the setup left empty; it never raises the
// file error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "data/mission/SetupFileData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    tavrin::fuzz::FatalErrorCount() = 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    SetupFileData setup;
    std::istringstream in(bytes);
    setup.Read(in);
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    if (!in) {
        if (setup.GetNumRooms() + setup.GetNumSounds() + setup.GetNumWaypoints() + setup.GetZoneCount() != 0) {
            std::abort();
        }
        return 0;
    }
    tavrin::fuzz::CheckWritesBackTheSameBytes(setup);
    return 0;
}
