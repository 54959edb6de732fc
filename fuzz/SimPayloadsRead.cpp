// Reads arbitrary bytes as each of the simulation's message records, as they come from
// another console: a refused read changes nothing and raises no fatal error; an accepted one
// writes back to bytes that read the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "sim/payloads/AssignControlAvatarData.h"
#include "sim/payloads/HumanChangedMagazineData.h"
#include "sim/payloads/SimHumanInitData.h"
#include "sim/payloads/TeamMemberInfo.h"

namespace {

std::string Written(const KQObject& record) {
    std::ostringstream out;
    record.Write(out);
    return out.str();
}

template <typename Record>
void ReadAs(const std::string& bytes) {
    Record record;
    const std::string before = Written(record);
    tavrin::fuzz::FatalErrorCount() = 0;
    std::istringstream in(bytes);
    record.Read(in);
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    if (!in) {
        if (Written(record) != before) std::abort();
        return;
    }
    const std::string first = Written(record);
    Record again;
    std::istringstream back(first);
    again.Read(back);
    if (!back || Written(again) != first) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ReadAs<SimHumanInitData>(bytes);
    ReadAs<AssignControlAvatarData>(bytes);
    ReadAs<HumanChangedMagazineData>(bytes);
    ReadAs<TeamMemberInfo>(bytes);
    return 0;
}
