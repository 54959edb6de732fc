// Reads arbitrary bytes as the Live user record a peer sends inside its player record, through
// the record's own Read: a refused record fails the stream, changes nothing and raises no fatal
// error; an accepted one holds no text past 255 characters and writes back to bytes that read
// the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "state/player/KQXbOnlineUserInfo.h"

namespace {

std::string Written(const KQXbOnlineUserInfo& user) {
    std::ostringstream out;
    user.Write(out);
    return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    tavrin::fuzz::FatalErrorCount() = 0;
    KQXbOnlineUserInfo user;
    user.SetGamertag(KQUnicodeString(u"Kept"));
    const std::string before = Written(user);
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    user.Read(in);
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    if (!in) {
        if (Written(user) != before) std::abort();
        return 0;
    }
    if (user.GetGamertag().Length() > kXbOnlineMaxStreamText || user.GetAuxName().Length() > kXbOnlineMaxStreamText ||
        user.GetTeamTag().Length() > kXbOnlineMaxStreamText)
        std::abort();
    if (user.GetNarrowGamertag().Length() != user.GetGamertag().Length()) std::abort();
    tavrin::fuzz::CheckReadsBackTheSameBytes(user);
    return 0;
}
