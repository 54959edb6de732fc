#include "unitai/HumanAI.h"

#include "ai/VokAIMgr.h"
#include "core/debug/KQDebugger.h"
#include "frame/clock/KQClockMgr.h"
#include "sim/objects/ISimHuman.h"
#include "unitai/VehicleAI.h"
#include "simulation/controller/VokSimController.h"
#include "world/awareness/AwarenessMgr.h"

void HumanAIFactory::Install() {
    static HumanAIFactory factory;
    IHumanAIFactory::Set(&factory);
}

AI* HumanAIFactory::CreateVehicleAI(std::uint32_t gameObjectID, std::uint8_t) { return new VehicleAI(gameObjectID); }

void HumanAI::ResetForNewLife() {
    Clear();
    mAwareness.Reset();
}

std::int32_t HumanAI::GetAlertLevel() const { return mBody ? mBody->GetAlertLevel() : 2; }

bool HumanAI::IsScriptControlled() const { return mBody && !mBody->IsPlayerAlly(); }

bool HumanAI::IsAvailable() const { return mBody && !mBody->IsOutOfAction() && mBody->GetAlertLevel() != 4; }

void HumanAI::SetAlertLevel(std::int32_t level) {
    if (mAlertLocked || !mBody) return;
    const std::int32_t was = mBody->GetAlertLevel();
    mBody->SetAlertLevel(level);
    if (was != level) KQChannelLine(0, mBody->GetActorName().CStr(), ": alert level ", was, " -> ", level);
}

void HumanAI::Update() {
    if (!mBody || !mFireTeam || IsAIOff()) return;
    if (const VokAIMgr* mgr = VokAIMgr::Get(); mgr && !mgr->IsAIEnabled()) return;
    if (mBody->IsDisabled() || mBody->IsOutOfAction()) return;
    const ISimHuman* human = mBody->GetSimHumanInterfaceConst();
    if (human && human->IsIncapacitated()) return;
    // A player's soldier takes no decisions of the AI, its alert level included.
    if (!mBody->IsAIControlled()) return;
    AwarenessMgr* awareness = AwarenessMgr::GetActive();
    if (!mAwarenessFrozen && awareness && awareness->IsInitialized())
        mAwareness.Update(*awareness, KQClockMgr::GameTime());
}
