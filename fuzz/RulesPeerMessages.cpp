// The rules manager's peer handlers fed with messages read from arbitrary bytes, on a
// host with two client consoles: the first byte names the sender (255: this console),
// the rest is a stream of messages. Nothing may crash or hang, and the difficulty, the
// companies and the objectives stay within their bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "RulesHostSession.h"

namespace {

// The host session of the server-request targets, with a join password set.
struct World : tavrin::fuzz::RulesHostSession {
    World() { rules->SetPassword(1, "fuzz"); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    static World world;
    if (size < 1) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    std::istringstream in(bytes);
    for (int count = 0; count < 16 && in.good(); ++count) {
        KQGameMessage* msg = KQGameMessage::Create();
        if (msg->ReadMessage(in))
            tavrin::fuzz::DeliverNow(msg, world.rules->GetLocalSystemID(),
                                     data[0] != 255 ? static_cast<int>(data[0] % kPlayerIDSetSystemCount) : -1);
        else
            msg->Release();
        world.messages->Update();
    }
    const VokRulesMgr* rules = world.rules;
    if (rules->GetDifficultyLevel() < 0 || rules->GetDifficultyLevel() > 1) std::abort();
    if (rules->GetNumberOfCompanies() > 0xFFFF || rules->GetNumberOfObjectives() > 0xFFFF) std::abort();
    return 0;
}
