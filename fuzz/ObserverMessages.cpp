// Messages 24 (follow a soldier), 29 and 30 (observer mode on and off) in the running sample
// mission, with typed payloads, made on this console or arrived from the host's own id, a
// second console or a system that is not there (the first byte chooses), then a frame.
// Nothing may crash or hang, and the mission plays on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "DeliverMessage.h"
#include "FuzzSupport.h"
#include "MessageDecoder.h"
#include "RunningMission.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/system/IKQSystemDirectory.h"

namespace {
const std::uint16_t kObserverMessages[] = {kMsgID_FollowHuman, kMsgID_SetObserverOn, kMsgID_SetObserverOff};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_mission::StartForFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // 0: made here; 1: claims this console's id; 2: a second console; 3: a system not there.
    const int from = data[0] & 3;
    tavrin::fuzz::MessageDecoder decoder(data + 1, size - 1, kObserverMessages, 3);
    const KQSystemIDValue local = IKQSystemDirectory::Get()->GetLocalSystemID();
    for (int count = 0; count < 8 && decoder.More(); ++count) {
        KQGameMessage* msg = decoder.Message();
        tavrin::fuzz::DeliverNow(msg, local, from == 0 ? -1 : from == 1 ? static_cast<int>(local) : from == 2 ? 1 : 9);
    }
    if (!fuzz_mission::Frames(1)) std::abort();
    return 0;
}
