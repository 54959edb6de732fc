#include "ai/VokAIMgr.h"

#include <cmath>

#include "ai/CompanyAI.h"
#include "ai/FireTeamAI.h"
#include "ai/IHumanAI.h"
#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "data/mission/SetupFileData.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/perf/IKQPerfLabels.h"
#include "frame/system/IKQSystemDirectory.h"
#include "sim/objects/ISimHuman.h"
#include "sim/objects/IVokSimController.h"
#include "simulation/SimObjectLookups.h"
#include "simulation/VokSimulationMgr.h"
#include "simulation/controller/VokSimController.h"
#include "state/IVokStateMgr.h"

VokAIMgr* VokAIMgr::Create() {
    VokAIMgr* made = IVokAIMgr::Fill<VokAIMgr>([] { return new VokAIMgr(); });
    if (!ISimForceAI::Get()) ISimForceAI::Set(made);
    return made;
}

VokAIMgr::~VokAIMgr() {
    DeleteAIs();
    ISimForceAI::Vacate(this);
    IVokAIMgr::Vacate(this);
}

void VokAIMgr::DeleteAIs() {
    mHumanAIs.RemoveAll();
    for (FireTeamAI* team : mFireTeams) delete team;
    mFireTeams.RemoveAll();
    for (AI* vehicle : mVehicleAIs) delete vehicle;
    mVehicleAIs.RemoveAll();
    for (CompanyAI* company : mCompanies) delete company;
    mCompanies.RemoveAll();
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
    FollowBodies();
    for (CompanyAI* company : mCompanies)
        if (company) company->Update();
    const IKQSystemDirectory* rules = IKQSystemDirectory::Get();
    if (rules->IsMaster(kSystemChannel_Sim) && !rules->GetPlayerIDSet(kSystemChannel_Sim, kSystemScope_Slaves).IsEmpty())
        SendAlertLevelUpdates(*sim);
}

// --- Making the AIs

namespace {

std::int32_t Index(std::uint32_t value) { return static_cast<std::int32_t>(value); }

}  // namespace

bool VokAIMgr::CreateCompanyAI(std::uint32_t company, const char* name) {
    if (company > 0xFF || GetCompanyAI(Index(company))) {
        KQChannelLine(0, "VokAIMgr::CreateCompanyAI() Cannot create company ", name ? name : "");
        return false;
    }
    while (mCompanies.Size() <= company) mCompanies.Add(nullptr);
    auto* made = new CompanyAI(Index(company));
    made->SetName(name);
    mCompanies[company] = made;
    return true;
}

bool VokAIMgr::CreatePlatoonAI(std::uint32_t company, std::uint32_t platoon, const char* name) {
    CompanyAI* parent = GetCompanyAI(Index(company));
    if (!parent || GetPlatoonAI(Index(company), Index(platoon)) || platoon != parent->GetNumPlatoonAIs()) {
        KQChannelLine(0, "VokAIMgr::CreatePlatoonAI() Cannot create platoon ", name ? name : "");
        return false;
    }
    auto* made = new PlatoonAI(Index(company), Index(platoon));
    made->SetName(name);
    parent->AddPlatoonAI(made);
    return true;
}

bool VokAIMgr::CreateFireTeamAI(std::uint32_t company, std::uint32_t platoon, std::uint32_t team, const char* name,
                                bool scriptControlled) {
    PlatoonAI* parent = GetPlatoonAI(Index(company), Index(platoon));
    if (!parent || GetFireTeamAI(Index(company), Index(platoon), Index(team))) {
        KQChannelLine(0, "VokAIMgr::CreateFireTeamAI() Cannot create fire team ", company, ".", platoon, ".", team);
        return false;
    }
    auto* made = new FireTeamAI(Index(company), Index(platoon), Index(team));
    made->SetName(name);
    made->SetScriptControlled(scriptControlled);
    mFireTeams.Add(made);
    parent->AddFireTeamAI(made);
    return true;
}

void VokAIMgr::AssignFireTeamPlan(std::uint32_t company, std::uint32_t platoon, std::uint32_t team,
                                  const SetupFileData& setup, std::int32_t planID) {
    FireTeamAI* ai = GetFireTeamAI(Index(company), Index(platoon), Index(team));
    KQASSERT(ai);
    if (ai) ::AssignFireTeamPlan(*ai, setup, planID);
}

bool VokAIMgr::CreateHumanAI(std::uint32_t company, std::uint32_t platoon, std::uint32_t team, std::uint32_t,
                             const char* name, std::uint32_t gameObjectID) {
    FireTeamAI* parent = GetFireTeamAI(Index(company), Index(platoon), Index(team));
    IHumanAIFactory* factory = IHumanAIFactory::Get();
    if (!parent || !factory || GetHumanAIByID(gameObjectID)) {
        KQChannelLine(0, "VokAIMgr::CreateHumanAI() Could not create human ", name ? name : "");
        return false;
    }
    IHumanAI* made = factory->CreateHumanAI(gameObjectID);
    if (!made) return false;
    made->GetAI().SetName(name);
    made->BindBody(sim_lookup::GetVokSimController(gameObjectID));
    parent->AddMember(made);
    mHumanAIs.InsertAt(LowerBound(gameObjectID), made);
    return true;
}

bool VokAIMgr::CreateVehicleAI(VehicleKind kind, std::uint32_t company, std::uint32_t, const char* name,
                               std::uint32_t gameObjectID) {
    CompanyAI* parent = GetCompanyAI(Index(company));
    IHumanAIFactory* factory = IHumanAIFactory::Get();
    AI* made = parent && factory && !GetVehicleAIByID(gameObjectID)
                   ? factory->CreateVehicleAI(gameObjectID, static_cast<std::uint8_t>(kind))
                   : nullptr;
    if (!made) {
        KQChannelLine(0, "VokAIMgr::CreateVehicleAI() Could not create vehicle ", name ? name : "");
        return false;
    }
    made->SetName(name);
    mVehicleAIs.Add(made);
    parent->AddVehicleAI(made);
    return true;
}

void VokAIMgr::AssignVehiclePlan(std::uint32_t gameObjectID, const SetupFileData& setup, std::int32_t planID) {
    AI* ai = GetVehicleAIByID(gameObjectID);
    KQASSERT(ai);
    if (ai) ::AssignVehiclePlan(*ai, setup, planID);
}

bool VokAIMgr::ResetHumanAI(std::uint32_t gameObjectID) {
    IHumanAI* ai = GetHumanAIByID(gameObjectID);
    if (!ai) return false;
    ai->BindBody(sim_lookup::GetVokSimController(gameObjectID));
    ai->ResetForNewLife();
    return true;
}

bool VokAIMgr::RestartVehicleAI(std::uint32_t gameObjectID) {
    AI* ai = GetVehicleAIByID(gameObjectID);
    if (!ai) return false;
    ai->Clear();
    return true;
}

bool VokAIMgr::HasPlatoonAI(std::uint32_t company, std::uint32_t platoon) const {
    return GetPlatoonAI(Index(company), Index(platoon)) != nullptr;
}

bool VokAIMgr::HasFireTeamAI(std::uint32_t company, std::uint32_t platoon, std::uint32_t team) const {
    return GetFireTeamAI(Index(company), Index(platoon), Index(team)) != nullptr;
}

void VokAIMgr::ResetFireTeamAI(std::uint32_t company, std::uint32_t platoon, std::uint32_t team) {
    if (FireTeamAI* ai = GetFireTeamAI(Index(company), Index(platoon), Index(team))) ai->Clear();
}

// --- Plans

bool AssignFireTeamPlan(FireTeamAI& team, const SetupFileData& setup, std::int32_t veskID) {
    const std::int32_t plan = setup.FindPlanIndex(veskID);
    KQASSERT_TEXT(plan >= 0, "planentry");
    if (plan < 0) return false;
    const VokAIMgr* mgr = VokAIMgr::Get();
    const PlatoonAI* platoon = mgr ? mgr->GetPlatoonAI(team.GetCompanyIndex(), team.GetPlatoonIndex()) : nullptr;
    KQASSERT(!platoon || platoon->IsScriptEmpty());
    // The plan's steps become behaviours with the fire team's own AI; until then the team
    // keeps the plan's id and an empty script.
    team.Clear();
    team.SetPlanID(veskID);
    return true;
}

bool AssignVehiclePlan(AI& vehicle, const SetupFileData& setup, std::int32_t veskID) {
    const std::int32_t plan = setup.FindPlanIndex(veskID);
    KQASSERT_TEXT(plan >= 0, "planentry");
    if (plan < 0) return false;
    vehicle.Clear();
    return true;
}

// --- Lookups

CompanyAI* VokAIMgr::GetCompanyAI(std::int32_t company) const {
    return company >= 0 && static_cast<std::uint32_t>(company) < mCompanies.Size() ? mCompanies[company] : nullptr;
}

PlatoonAI* VokAIMgr::GetPlatoonAI(std::int32_t company, std::int32_t platoon) const {
    const CompanyAI* parent = GetCompanyAI(company);
    return parent && platoon >= 0 ? parent->GetPlatoonAI(static_cast<std::uint32_t>(platoon)) : nullptr;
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

IHumanAI* VokAIMgr::GetHumanAI(const IVokSimController* soldier) const {
    return soldier ? GetHumanAIByID(soldier->GetGameObjectID()) : nullptr;
}

AI* VokAIMgr::GetVehicleAIByID(std::uint32_t gameObjectID) const {
    for (AI* ai : mVehicleAIs)
        if (ai->GetControllerID() == gameObjectID) return ai;
    return nullptr;
}

AI* VokAIMgr::GetVehicleAI(const IVokSimController* vehicle) const {
    return vehicle ? GetVehicleAIByID(vehicle->GetGameObjectID()) : nullptr;
}

const VehiclePathList* VokAIMgr::GetPathList() const {
    const VokSimulationMgr* sim = VokSimulationMgr::Get();
    return sim ? &sim->GetVehiclePaths() : nullptr;
}

void VokAIMgr::FollowBodies() {
    for (std::uint32_t i = mHumanAIs.Size(); i-- > 0;) {
        IHumanAI* ai = mHumanAIs[i];
        VokSimController* body = sim_lookup::GetVokSimController(ai->GetControllerID());
        ai->BindBody(body && body->IsSimHuman() ? body : nullptr);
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
