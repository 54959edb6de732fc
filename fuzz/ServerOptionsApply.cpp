// Arbitrary bytes as the game description that 367, 368 and 340 carry, read as the wire reads
// it and delivered on a host from this console, from the client that holds server access or
// from one that does not. Nothing may crash or hang; 368 and 340 never change the host's
// description, nor does 367 from a client without access; a description the host took is one
// its checks accept, and it keeps who holds server access.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "RulesHostSession.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "state/records/VokGameInfo.h"
#include "state/rules/VokRulesMgr.h"

namespace {

constexpr std::uint16_t kCarriers[] = {kMsgID_RequestServerOptionsUpdate, kMsgID_ServerOptionsUpdate,
                                       kMsgID_HostGameInfo};

std::string Written(const VokGameInfo& info) {
    std::ostringstream out;
    info.Write(out);
    return out.str();
}

struct World : tavrin::fuzz::RulesHostSession {
    std::string start;  // the host's description at the start of every run

    World() { start = Written(state->GetLocalGameInfo()); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    static World world;
    if (size < 1) return 0;
    // First byte: the message (low two bits) and the sender (next two: this console, client 1
    // holding server access, client 2 without it, a system not in the session).
    const std::uint16_t id = kCarriers[(data[0] & 3u) % 3u];
    const int who = (data[0] >> 2) & 3;
    const int sender = who == 0 ? -1 : who == 3 ? 9 : who;

    VokGameInfo& local = world.state->GetLocalGameInfo();
    {
        // Every run starts from the same description, server access with client 1.
        std::istringstream reset(world.start);
        local.ReadChecked(reset);
        local.TakeServerSetupSemaphore(1);
    }
    VokGameInfo* info = VokGameInfo::Create();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    if (!info->ReadChecked(in)) {
        info->Release();
        return 0;
    }
    const std::string before = Written(local);
    KQGameMessage* msg = KQGameMessage::Create(id);
    msg->AddPayload(static_cast<KQObject*>(info));
    info->Release();
    tavrin::fuzz::FatalErrorCount() = 0;
    tavrin::fuzz::DeliverToHost(msg, sender);
    world.messages->Update();
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();

    const bool changed = Written(local) != before;
    if (changed && (id != kMsgID_RequestServerOptionsUpdate || who >= 2)) std::abort();
    if (changed && !VokRulesMgr::ValidateServerOptions(local)) std::abort();
    if (local.GetServerSetupSempahore() != 1) std::abort();
    return 0;
}
