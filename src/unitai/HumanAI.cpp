#include "unitai/HumanAI.h"

#include "ai/FireTeamAI.h"

#include "ai/VokAIMgr.h"
#include "core/debug/KQDebugger.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/VokStreamReader.h"
#include "sim/objects/ISimHuman.h"
#include "unitai/PathFinder.h"
#include "unitai/VehicleAI.h"
#include "simulation/controller/VokSimController.h"
#include "world/awareness/AwarenessMgr.h"

void HumanAIFactory::Install() {
    static HumanAIFactory factory;
    IHumanAIFactory::Set(&factory);
}

VehicleAIBase* HumanAIFactory::CreateVehicleAI(std::uint32_t gameObjectID, std::uint8_t kind) {
    switch (kind) {
    case VehicleAIBase::kGround: return new GroundVehicleAI(gameObjectID);
    case VehicleAIBase::kHelicopter: return new HelicopterAI(gameObjectID);
    default: return new JetAI(gameObjectID);
    }
}

IPathFinder* HumanAIFactory::CreatePathFinder() { return new PathFinder(); }

const KQVector3& HumanAI::GetRoutePoint(std::uint32_t) const {
    static const KQVector3 kZero(0.0f, 0.0f, 0.0f);
    return kZero;
}

bool HumanAI::Read(VokStreamReader& in) {
    if (!AI::Read(in)) return false;
    const std::uint32_t id = in.Get<std::uint32_t>();
    if (!in.Ok()) return false;
    mControllerID = id;
    SetOwnerID(static_cast<std::int32_t>(id));
    return true;
}

void HumanAI::Write(std::ostream& out) const {
    AI::Write(out);
    VokPut<std::uint32_t>(out, mControllerID);
}

void HumanAI::ResetForNewLife() {
    Clear();
    mAwareness.Reset();
}

std::int32_t HumanAI::GetAlertLevel() const { return mBody ? mBody->GetAlertLevel() : 2; }

bool HumanAI::IsScriptControlled() const { return mBody && !mBody->IsPlayerAlly(); }

bool HumanAI::AcceptingOrders() const { return mBody && !mBody->IsOutOfAction() && mBody->GetAlertLevel() != 4; }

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
    // A soldier of a team in combat is in combat himself.
    if (mFireTeam->GetAlertState() == 3 && GetAlertLevel() < 3) SetAlertLevel(3);
    AwarenessMgr* awareness = AwarenessMgr::GetActive();
    if (!mAwarenessFrozen && awareness && awareness->IsInitialized())
        mAwareness.Update(*awareness, KQClockMgr::GameTime());
}
