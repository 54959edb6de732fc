// Reads a player's combat record from arbitrary bytes, as the rules manager's stream
// carries it: a refused record changes nothing, the tables never pass 16 entries, and an
// accepted record writes back to bytes that read to the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "state/records/ShooterData.h"

namespace {

std::string Written(const ShooterData& record) {
    std::ostringstream out;
    record.Write(out);
    return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    ShooterData record;
    record.AddTarget(3);
    const std::string before = Written(record);
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    record.Read(in);
    if (!in) {
        if (Written(record) != before) std::abort();
        return 0;
    }
    if (record.GetNumTargets() > kShooterTableEntries || record.GetNumThreats() > kShooterTableEntries) std::abort();
    const std::string after = Written(record);
    ShooterData again;
    std::istringstream back(after);
    again.Read(back);
    if (!back || Written(again) != after) std::abort();
    return 0;
}
