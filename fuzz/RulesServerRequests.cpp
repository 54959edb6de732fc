// The host's management requests (locks, kick, team and observer changes, the server
// semaphore) from a scripted sender: a host with two client consoles, each step naming the
// sender (this console or a client), the request and its payloads by type and value. Nothing
// may crash or hang; the semaphore holder stays a system of the session or none, and a
// client's own request never takes or releases it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "RulesHostSession.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "state/rules/VokRulesMgr.h"

namespace {

constexpr std::uint16_t kRequests[] = {
    kMsgID_LockTeamsRequest,  kMsgID_ServerLockRequest,    kMsgID_RequestKickPlayer,   kMsgID_RequestTeamAssignment,
    kMsgID_RequestObserverMode, kMsgID_TakeServerSemaphore, kMsgID_ReleaseServerSemaphore,
};

using World = tavrin::fuzz::RulesHostSession;

void AddPayload(KQGameMessage* msg, std::uint8_t type, std::uint8_t value) {
    switch (type % 5) {
        case 0: msg->AddPayload(value != 0); break;
        case 1: msg->AddPayload(static_cast<unsigned char>(value)); break;
        case 2: msg->AddPayload(static_cast<char>(value)); break;
        case 3: msg->AddPayload(static_cast<int>(static_cast<signed char>(value))); break;
        default: msg->AddPayload("x"); break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    static World world;
    tavrin::fuzz::ByteReader in(data, size);
    for (int step = 0; step < 32 && in.More(); ++step) {
        // 0: this console; 1, 2: the clients; 3: a system that is not in the session.
        const int sender = in.Byte() % 4;
        const std::uint16_t id = kRequests[in.Byte() % (sizeof kRequests / sizeof kRequests[0])];
        KQGameMessage* msg = KQGameMessage::Create(id);
        const std::uint8_t count = in.Byte() % 4;
        for (std::uint8_t i = 0; i < count; ++i) {
            const std::uint8_t type = in.Byte();
            AddPayload(msg, type, in.Byte());
        }
        const std::uint8_t holderBefore = world.state->GetLocalGameInfo().GetServerSetupSempahore();
        tavrin::fuzz::DeliverToHost(msg, sender == 0 ? -1 : sender == 3 ? 9 : sender);
        const std::uint8_t holder = world.state->GetLocalGameInfo().GetServerSetupSempahore();
        // Only the host changes who holds the semaphore.
        if (sender != 0 && holder != holderBefore) std::abort();
        if (holder != 0xFF && holder >= kPlayerIDSetSystemCount) std::abort();
        world.messages->Update();
    }
    // Each run starts with the semaphore free.
    world.state->GetLocalGameInfo().ReleaseServerSetupSemaphore();
    return 0;
}
