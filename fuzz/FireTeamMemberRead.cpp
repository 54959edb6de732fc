// Reads arbitrary bytes as the payload of kMsgID_AddHumanToFireTeam as a peer's message brings
// it: the record's class id, then the bytes, through the class registry. No read raises a
// fatal error; a stream cut inside the record fails and leaves the record as it was made; an
// accepted one writes back to bytes that read the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "frame/classes/KQClassUtils.h"
#include "sim/payloads/SimPayloadClasses.h"
#include "sim/payloads/TeamMemberInfo.h"

namespace {
std::string Written(KQClassUtils& registry, const KQObject* object) {
    std::ostringstream out;
    registry.WriteObject(object, out);
    return out.str();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    static KQClassUtils* registry = [] {
        KQClassUtils* made = KQClassUtils::Create();
        made->Initialize();
        RegisterSimPayloadClasses(*made);
        return made;
    }();

    std::string bytes;
    bytes.push_back(static_cast<char>(kClassID_TeamMemberInfo & 0xFF));
    bytes.push_back(static_cast<char>(kClassID_TeamMemberInfo >> 8));
    bytes.append(reinterpret_cast<const char*>(data), size);
    int& fatalErrors = tavrin::fuzz::FatalErrorCount();
    fatalErrors = 0;
    std::istringstream in(bytes);
    KQObject* read = registry->ReadObject(in);
    if (fatalErrors != 0) std::abort();
    const auto* member = dynamic_cast<const TeamMemberInfo*>(read);
    if (!member) std::abort();
    if (!in) {
        // A message reader refuses the message here; the record kept its defaults.
        const TeamMemberInfo defaults;
        const bool kept = Written(*registry, read) == Written(*registry, &defaults);
        read->Release();
        if (size >= 22 || !kept) std::abort();
        return 0;
    }
    if (size < 22) std::abort();
    const std::string first = Written(*registry, read);
    read->Release();
    std::istringstream back(first);
    KQObject* again = registry->ReadObject(back);
    if (!again || Written(*registry, again) != first) std::abort();
    again->Release();
    return 0;
}
