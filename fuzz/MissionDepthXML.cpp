// Reads arbitrary bytes as a mission file's XML text at Lobby or Engine depth (chosen by
// the first byte), as the data manager reads the lobby list and the mission it starts.
// Nothing may crash, hang or raise the file error; what was read streams to its
// announced size, and what the binary reader accepts of it writes back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "data/mission/MissionFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    tavrin::fuzz::FatalErrorCount() = 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    MissionFile mission;
    std::istringstream in(bytes);
    const bool loaded = data[0] % 2 == 0 ? mission.LoadLobby(in) : mission.LoadEngine(in);
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    if (!loaded) return 0;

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
