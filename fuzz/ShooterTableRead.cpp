// Reads the host's score table from arbitrary bytes, as a client gets it in the score
// broadcast: a refused table changes nothing, an accepted one writes back to bytes that
// read to the same table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "state/records/VokShooterTable.h"

namespace {

std::string Written(const VokShooterTable& table) {
    std::ostringstream out;
    table.Write(out);
    return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    static VokShooterTable* table = VokShooterTable::Create();
    const std::string before = Written(*table);
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    if (!table->ReadChecked(in)) {
        if (Written(*table) != before) std::abort();
        return 0;
    }
    const std::string after = Written(*table);
    VokShooterTable* again = VokShooterTable::Create();
    std::istringstream back(after);
    if (!again->ReadChecked(back) || Written(*again) != after) std::abort();
    again->Release();
    return 0;
}
