// Reads arbitrary bytes as the records other consoles send about players: a player's
// record, a platoon-leader update, a company and an online user. A refused read changes
// nothing; an accepted one writes back to bytes that read the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "frame/messages/VokStreamReader.h"
#include "state/player/KQXbOnlineUserInfo.h"
#include "state/player/VokPlayerInfo.h"
#include "state/records/UpdatePlatoonLeaderData.h"
#include "state/records/VokForce.h"

namespace {

template <typename Record>
std::string Written(const Record& record) {
    std::ostringstream out;
    record.Write(out);
    return out.str();
}

// read(record, stream) answers whether the record was taken.
template <typename Record, typename ReadFn>
void ReadAndWriteBack(const std::string& bytes, ReadFn read) {
    Record record;
    const std::string before = Written(record);
    std::istringstream in(bytes);
    if (!read(record, in)) {
        if (Written(record) != before) std::abort();
        return;
    }
    const std::string first = Written(record);
    Record again;
    std::istringstream back(first);
    if (!read(again, back) || Written(again) != first) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ReadAndWriteBack<VokPlayerInfo>(bytes, [](VokPlayerInfo& r, std::istream& in) { return r.ReadChecked(in); });
    ReadAndWriteBack<UpdatePlatoonLeaderData>(bytes,
                                              [](UpdatePlatoonLeaderData& r, std::istream& in) { return r.ReadChecked(in); });
    ReadAndWriteBack<Company>(bytes, [](Company& r, std::istream& in) { return r.Read(in); });
    ReadAndWriteBack<KQXbOnlineUserInfo>(bytes, [](KQXbOnlineUserInfo& r, std::istream& in) {
        VokStreamReader reader(in, "KQXbOnlineUserInfo::Read");
        r.Read(reader);
        return reader.Ok();
    });
    return 0;
}
