// What the watching and action behaviours ask of the soldier AI beside his looking: the
// threat he senses without seeing it, and leaving the gun he mans.
#include "core/debug/KQAssertText.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/system/IKQSystemDirectory.h"
#include "human/soldier/SimHuman.h"
#include "unitai/HumanAI.h"
#include "unitai/HumanAIText.h"
#include "world/awareness/AwarenessEntry.h"

namespace {

bool IsMaster() {
    const IKQSystemDirectory* rules = IKQSystemDirectory::Get();
    return !rules || rules->IsMaster(kSystemChannel_Sim);
}

}  // namespace

bool HumanAI::GetSensedPosition(KQVector3& out) {
    const HumanAIThreat* threat = mAwareness.GetThreat(0);
    if (!threat || !threat->mThreat || mAwareness.CanSee(*threat->mThreat)) return false;
    out = threat->mAwareness ? threat->mAwareness->GetLocation() : threat->mThreat->GetWorldPosition();
    return true;
}

void HumanAI::UnmanStationaryGun() {
    if (!mSimHuman || !mSimHuman->IsManningGun()) return;
    Text(" trying to unman a gun ");
    if (!IsMaster()) return;
    const std::uint32_t id = mControllerID;
    KQSendMessage(kMsgID_UnManStationaryGun, KQMessageRoute::MasterSendAll(kSystemChannel_Sim),
                  [id](KQGameMessage* msg) { msg->AddPayloadULong(id); });
}
