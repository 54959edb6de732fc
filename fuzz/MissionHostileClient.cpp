// A joined client that sends the running host anything: each message any id a processor may
// be registered for (two bytes), with typed payloads, delivered as arrived from system 1,
// then three frames. The host's own game must go on: no crash, hang or growth without
// bound, the game running and the mission in play, whatever the client asks for (quitting,
// resetting, the menu, an end of the session, every host's and owner's message).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "DeliverMessage.h"
#include "FuzzSupport.h"
#include "MessageDecoder.h"
#include "RunningMission.h"
#include "frame/messages/KQGameMessageMgr.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/system/IKQSystemDirectory.h"
#include "sim/VokObjectMgr.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_mission::StartForFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const KQSystemIDValue local = IKQSystemDirectory::Get()->GetLocalSystemID();
    // Each message: two bytes pick its id among all a processor may have, the rest its payloads.
    // A nested message is one of those that would end or unload the game.
    static const std::uint16_t kNested[] = {kMsgID_Quit, kMsgID_ResetMission, kMsgID_MainMenu,
                                            kMsgID_MultiplayerSessionClosed, kMsgID_UserDisconnected};
    tavrin::fuzz::MessageDecoder decoder(data, size, kNested, sizeof kNested / sizeof kNested[0]);
    for (int count = 0; count < 16 && decoder.More(); ++count) {
        const auto pick = static_cast<std::uint16_t>(decoder.Byte() | (decoder.Byte() << 8));
        KQGameMessage* msg = decoder.MessageOf(static_cast<std::uint16_t>(pick % kMaxProcessorMessageID + 1));
        tavrin::fuzz::DeliverNow(msg, local, 1);
    }
    if (!fuzz_mission::Frames(3) || !fuzz_mission::IsRunning()) std::abort();
    const auto* objects = dynamic_cast<const VokObjectMgr*>(IVokObjectMgr::Get());
    if (!objects || objects->CountGameObjects() == 0 || objects->CountGameObjects() > VokObjectMgr::kMaxGameObjectID + 1)
        std::abort();
    return 0;
}
