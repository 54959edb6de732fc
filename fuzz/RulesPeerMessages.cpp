// The rules manager's peer handlers fed with messages read from arbitrary bytes, on a
// host with two client consoles: the first byte names the sender (255: this console),
// the rest is a stream of messages. Nothing may crash or hang, and the difficulty, the
// companies and the objectives stay within their bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "DeliverMessage.h"
#include "FuzzSupport.h"
#include "frame/classes/KQClassUtils.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageMgr.h"
#include "state/rules/VokRulesMgr.h"
#include "state/statemgr/VokStateMgr.h"

namespace {

struct World {
    VokStateMgr* state = nullptr;
    VokRulesMgr* rules = nullptr;
    KQGameMessageMgr* messages = nullptr;

    World() {
        KQClassUtils::Create()->Initialize();
        KQClockMgr::Create();
        messages = KQGameMessageMgr::Create();
        messages->Initialize();
        rules = VokRulesMgr::Create();
        rules->Initialize("Tavrin", -1, 0x01000000, 0x01000000);
        state = VokStateMgr::Create();
        state->Initialize("", nullptr);
        state->ActivatePlayer(0);
        rules->SetPassword(1, "fuzz");
    }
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
