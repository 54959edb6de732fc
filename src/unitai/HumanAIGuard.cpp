// The soldier AI's guarded arc and what the watching and action behaviours ask of it beside:
// his glances, the threat he senses without seeing it, and leaving the gun he mans.
#include "core/debug/KQAssertText.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/system/IKQSystemDirectory.h"
#include "human/soldier/SimHuman.h"
#include "unitai/HumanAI.h"
#include "unitai/HumanAIText.h"
#include "world/awareness/AwarenessEntry.h"

namespace {

// A glance holds the look this long.
constexpr float kGlanceSeconds = 1.0f;

bool IsMaster() {
    const IKQSystemDirectory* rules = IKQSystemDirectory::Get();
    return !rules || rules->IsMaster(kSystemChannel_Sim);
}

}  // namespace

void HumanAI::SetGuardArc(const KQVector3& direction, float halfAngle, float period) {
    KQASSERT_TEXT(period > 0.0f, "period > 0");
    if (period <= 0.0f) return;
    mLookDirection = direction;
    mLookMaxAngle = halfAngle;
    mLookPeriod = period;
    mLookActive = true;
    mNextLookTime = Now() + period;
}

bool HumanAI::GetGlanceDirection(KQVector3& out) const {
    if (mGlanceKind == 0 || Now() - mLastGlanceTime > kGlanceSeconds) return false;
    out = mGlanceTarget - mLocation;
    return true;
}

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
