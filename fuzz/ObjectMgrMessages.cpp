// The object manager's processors fed with messages read from arbitrary bytes, as peers
// deliver them: the first byte names the sender (255: this console), the rest is a stream
// of messages, each given one of the ids the manager handles (a create with its nested
// init message among them). Nothing may crash or raise a fatal error, and the manager's
// tables stay within their bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "ObjectMgrWorld.h"

namespace {

const std::uint16_t kIDs[] = {
    kMsgID_CreateGameObject, kMsgID_CreateGameObject, kMsgID_DeleteGameObject, kMsgID_DeleteGameObjectNow,
    kMsgID_SetGameObjectOwner, kMsgID_ActivateUpdates, kMsgID_MasterSyncObjects, kMsgID_LocalControlAvatar,
    kMsgID_AddLogicalSystem, kMsgID_RemoveLogicalSystem, kMsgID_SwapTeamMembers, kMsgID_HumanChangeTeams,
    kMsgID_HumanChangeFireTeamMemberIndex, kMsgID_HumanChangeTeamWithinCompany, kMsgID_UpdateSimDynamic,
    kMsgID_SetHumanControlled, kMsgID_GameStateChanged,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    static tavrin::fuzz::ObjectMgrWorld world;
    if (size < 1) return 0;
    VokObjectMgr& objects = *world.objects;
    tavrin::fuzz::FatalErrorCount() = 0;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    for (int count = 0; count < 16 && in.good(); ++count) {
        KQGameMessage* msg = KQGameMessage::Create();
        if (msg->ReadMessage(in)) {
            msg->SetMessageID(kIDs[msg->GetMessageID() % (sizeof kIDs / sizeof kIDs[0])]);
            if (data[0] != 255) {
                msg->SetSender(static_cast<KQSystemIDValue>(data[0]));
                msg->SetIncoming();
            }
            IKQGameMessageMgr::Send(msg);
        }
        msg->Release();
        world.messages->Update();
        objects.Update();
    }
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    if (objects.GetMaxGameObjectID() > VokObjectMgr::kMaxGameObjectID) std::abort();
    objects.Reset();
    return 0;
}
