// Reads arbitrary bytes as a game description and as a platoon, as they come from another
// console: a refused read changes nothing; an accepted one keeps the player list within 16
// and the platoon within its six channel sets, and writes back to bytes that read the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "state/records/VokForce.h"
#include "state/records/VokGameInfo.h"

namespace {

template <typename Record>
std::string Written(const Record& record) {
    std::ostringstream out;
    record.Write(out);
    return out.str();
}

void ReadGameInfo(const std::string& bytes) {
    VokGameInfo info;
    info.SetDefaults();
    const std::string before = Written(info);
    std::istringstream in(bytes);
    if (!info.ReadChecked(in)) {
        if (Written(info) != before) std::abort();
        return;
    }
    if (info.GetNumPlayers() > kGame_MaxPlayers || info.GetMaxPlayers() > kMaxUInt8Value) std::abort();
    if (info.GetMaxPublicPlayers() + info.GetMaxPrivatePlayers() != info.GetMaxPlayers()) std::abort();
    const std::string first = Written(info);
    VokGameInfo again;
    again.SetDefaults();
    std::istringstream back(first);
    if (!again.ReadChecked(back) || Written(again) != first) std::abort();
}

void ReadPlatoon(const std::string& bytes) {
    Platoon platoon;
    const std::string before = Written(platoon);
    std::istringstream in(bytes);
    if (!platoon.Read(in)) {
        if (Written(platoon) != before) std::abort();
        return;
    }
    for (std::uint8_t c = 0; c < kPlatoonChannelCount; ++c)
        if (platoon.GetChannelSystemMask(c) >> kPlayerIDSetSystemCount) std::abort();
    const std::string first = Written(platoon);
    Platoon again;
    std::istringstream back(first);
    if (!again.Read(back) || !(again == platoon) || Written(again) != first) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ReadGameInfo(bytes);
    ReadPlatoon(bytes);
    return 0;
}
