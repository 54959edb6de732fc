// The host's simulation in the running sample mission fed with messages from a second
// console: each message an index into the simulation's handled ids with typed payloads,
// delivered as arrived from system 1 (the first byte says which of its players' bytes the
// player payloads start from), then two frames. Nothing may crash, hang or grow without
// bound, and the mission plays on with its objects.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "DeliverMessage.h"
#include "FuzzSupport.h"
#include "MessageDecoder.h"
#include "RunningMission.h"
#include "SimulationMessageIDs.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/system/IKQSystemDirectory.h"
#include "sim/VokObjectMgr.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_mission::StartForFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::MessageDecoder decoder(data, size, tavrin::fuzz::kSimulationMessages,
                                         tavrin::fuzz::kNumSimulationMessages);
    const KQSystemIDValue local = IKQSystemDirectory::Get()->GetLocalSystemID();
    for (int count = 0; count < 16 && decoder.More(); ++count) {
        KQGameMessage* msg = decoder.Message();
        tavrin::fuzz::DeliverNow(msg, local, 1);
    }
    if (!fuzz_mission::Frames(2)) std::abort();
    const auto* objects = dynamic_cast<const VokObjectMgr*>(IVokObjectMgr::Get());
    if (!objects || objects->CountGameObjects() > VokObjectMgr::kMaxGameObjectID + 1) std::abort();
    return 0;
}
