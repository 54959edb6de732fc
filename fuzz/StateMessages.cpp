// The state manager's processors fed with messages read from arbitrary bytes, as peers
// and the local network layer might deliver them: the first byte names the sender (255:
// this console), the rest is a stream of messages. Nothing may crash, and the local
// player slots and the state stack stay within their bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "frame/classes/KQClassUtils.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageMgr.h"
#include "state/IVokRulesMgr.h"
#include "state/statemgr/VokStateMgr.h"

namespace {

struct World {
    VokRulesStandIn rules;
    VokStateMgr* state = nullptr;
    KQGameMessageMgr* messages = nullptr;

    World() {
        KQClassUtils::Create()->Initialize();
        KQClockMgr::Create();
        // This console is system 2 of three; system 0 hosts.
        KQPlayerIDSet all;
        for (KQSystemIDValue s = 0; s < 3; ++s) all.SetSystemPlayers(s, 0x1);
        rules.SetAllPlayerIDSets(all);
        rules.SetLocalSystemID(2);
        for (std::uint8_t c = 0; c < kSystemChannelCount; ++c) rules.SetMasterSystemID(c, 0);
        IVokRulesMgr::Set(&rules);
        messages = KQGameMessageMgr::Create();
        messages->Initialize();
        state = VokStateMgr::Create();
        state->Initialize("", nullptr);
        state->ActivatePlayer(0);
        state->ActivatePlayer(2);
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
        if (msg->ReadMessage(in)) {
            if (data[0] != 255) {
                msg->SetSender(static_cast<KQSystemIDValue>(data[0]));
                msg->SetIncoming();
            }
            IKQGameMessageMgr::Send(msg);
        }
        msg->Release();
        world.messages->Update();
    }
    VokStateMgr* state = world.state;
    if (state->GetFirstActivePlayerNdx() >= kMaxSplitScreenViews) std::abort();
    if (state->GetActivePlayerCount() > kMaxSplitScreenViews) std::abort();
    if (state->PeekGameState(state->GetGameStateStackSize() + 1) != 0) std::abort();
    return 0;
}
