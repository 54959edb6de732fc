#include "ai/VokAIMgr.h"

#include <cmath>

#include "ai/FireTeamAI.h"
#include "ai/IHumanAI.h"
#include "core/debug/KQDebugger.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/perf/IKQPerfLabels.h"
#include "frame/system/IKQSystemDirectory.h"
#include "sim/objects/ISimHuman.h"
#include "simulation/VokSimulationMgr.h"
#include "simulation/controller/VokSimController.h"
#include "state/IVokStateMgr.h"

VokAIMgr* VokAIMgr::Create() {
    return IVokAIMgr::Fill<VokAIMgr>([] { return new VokAIMgr(); });
}

VokAIMgr::~VokAIMgr() {
    DeleteAIs();
    IVokAIMgr::Vacate(this);
}

void VokAIMgr::DeleteAIs() {
    mHumanAIs.RemoveAll();
    for (FireTeamAI* team : mFireTeams) delete team;
    mFireTeams.RemoveAll();
}

void VokAIMgr::Reset() {
    mDebugDisplayMode = 0;
    mAIEnabled = true;
    DeleteAIs();
}

void VokAIMgr::Update() {
    static KQPerfLabel label("GameMgr_AIMgr");
    KQPerfScope scope(label);
    const KQClockMgr* clock = KQClockMgr::Get();
    if (!clock || clock->IsClockPaused() || std::fabs(clock->GetFrameTime()) <= 1e-6f) return;
    const IVokStateMgr* state = IVokStateMgr::Get();
    if (!state || state->GetGameStatePhase() != kGameStatePhase_Action) return;
    const VokSimulationMgr* sim = VokSimulationMgr::Get();
    if (!sim || !sim->AreObjectUpdatesActive()) return;
    FollowSoldiers(*sim);
    for (FireTeamAI* team : mFireTeams) team->Update();
    const IKQSystemDirectory* rules = IKQSystemDirectory::Get();
    if (rules->IsMaster(kSystemChannel_Sim) && !rules->GetPlayerIDSet(kSystemChannel_Sim, kSystemScope_Slaves).IsEmpty())
        SendAlertLevelUpdates(*sim);
}

// --- Fire teams and soldier AIs

FireTeamAI* VokAIMgr::CreateFireTeamAI(std::int32_t company, std::int32_t platoon, std::int32_t team) {
    if (GetFireTeamAI(company, platoon, team)) {
        KQChannelLine(0, "VokAIMgr::CreateFireTeamAI() Cannot create fire team ", company, ".", platoon, ".", team);
        return nullptr;
    }
    auto* made = new FireTeamAI(company, platoon, team);
    mFireTeams.Add(made);
    return made;
}

FireTeamAI* VokAIMgr::GetFireTeamAI(std::int32_t company, std::int32_t platoon, std::int32_t team) const {
    for (FireTeamAI* t : mFireTeams)
        if (t->Is(company, platoon, team)) return t;
    return nullptr;
}

std::uint32_t VokAIMgr::LowerBound(std::uint32_t gameObjectID) const {
    std::uint32_t low = 0;
    std::uint32_t high = mHumanAIs.Size();
    while (low < high) {
        const std::uint32_t middle = low + (high - low) / 2;
        if (mHumanAIs[middle]->GetControllerID() < gameObjectID) low = middle + 1;
        else high = middle;
    }
    return low;
}

IHumanAI* VokAIMgr::GetHumanAIByID(std::uint32_t gameObjectID) const {
    const std::uint32_t at = LowerBound(gameObjectID);
    return at < mHumanAIs.Size() && mHumanAIs[at]->GetControllerID() == gameObjectID ? mHumanAIs[at] : nullptr;
}

IHumanAI* VokAIMgr::CreateHumanAI(std::int32_t company, std::int32_t platoon, std::int32_t team, const char* name,
                                  std::uint32_t gameObjectID) {
    FireTeamAI* parent = GetFireTeamAI(company, platoon, team);
    if (!parent) {
        KQChannelLine(0, "VokAIMgr::CreateHumanAI() Could not create human ", name ? name : "");
        return nullptr;
    }
    IHumanAIFactory* factory = IHumanAIFactory::Get();
    if (!factory || GetHumanAIByID(gameObjectID)) return nullptr;
    IHumanAI* made = factory->CreateHumanAI(gameObjectID);
    if (!made) return nullptr;
    parent->AddMember(made);
    mHumanAIs.InsertAt(LowerBound(gameObjectID), made);
    return made;
}

void VokAIMgr::FollowSoldiers(const VokSimulationMgr& sim) {
    for (IHumanAI* ai : mHumanAIs) ai->BindBody(nullptr);
    // The master's simulation decides for every soldier; the other systems run no AI.
    const bool master = IKQSystemDirectory::Get()->IsServer();
    for (VokSimController* soldier : sim.GetSoldiers()) {
        if (!soldier || !soldier->IsSimHuman()) continue;
        IHumanAI* ai = GetHumanAIByID(soldier->GetGameObjectID());
        if (!ai && master && soldier->IsAIControlled()) {
            const ISimHuman* human = soldier->GetSimHumanInterfaceConst();
            if (!human) continue;
            const std::int32_t company = soldier->GetTeam();
            const std::int32_t platoon = human->GetPlatoonID();
            const std::int32_t team = human->GetFireTeamID();
            if (!GetFireTeamAI(company, platoon, team)) CreateFireTeamAI(company, platoon, team);
            ai = CreateHumanAI(company, platoon, team, soldier->GetActorName().CStr(), soldier->GetGameObjectID());
        }
        if (ai) ai->BindBody(soldier);
    }
    for (std::uint32_t i = mHumanAIs.Size(); i-- > 0;) {
        IHumanAI* ai = mHumanAIs[i];
        if (ai->GetBody()) continue;
        mHumanAIs.RemoveAt(i);
        FireTeamAI* team = ai->GetFireTeam();
        if (!team || !team->DeleteMember(ai)) delete ai;
    }
}

// --- Alert levels

void VokAIMgr::SendAlertLevelUpdates(const VokSimulationMgr& sim) {
    mAlertChanges.RemoveAll();
    for (VokSimController* c = sim.GetFirstController(); c; c = c->GetNext()) {
        if (!c->IsSimHuman()) continue;
        ISimHuman* human = c->GetSimHumanInterface();
        if (!human || c->GetAlertLevel() == human->GetReportedAlertLevel()) continue;
        human->SetReportedAlertLevel(c->GetAlertLevel());
        mAlertChanges.Add({c->GetGameObjectID(), c->GetAlertLevel()});
    }
    if (mAlertChanges.Size() == 0) return;
    KQSendMessage(kMsgID_UpdateAlertness, KQMessageRoute::MasterSendScope3(kSystemChannel_Sim),
                  [this](KQGameMessage* msg) {
                      for (const AlertChange& change : mAlertChanges) {
                          msg->AddPayload(static_cast<unsigned int>(change.mID));
                          msg->AddPayload(static_cast<int>(change.mLevel));
                      }
                  });
}
