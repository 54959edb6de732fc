/*
 * Owns the tree of AIs, from companies down to soldiers and vehicles, and runs it each frame.
 * Companies lie in mCompanies at their own index; mHumanAIs is a second way in that owns nothing,
 * sorted by game-object id, so code that makes, removes or loads soldiers has to keep both in
 * step. Update first matches soldiers with their bodies, then warns, thinks and sends alert
 * changes. A saved game is read into mSaved and joins the tree only in ApplySaved. Lookups, the
 * debugging tool's queries and the hand signals for squad orders all start from the same tree.
 */
#include "ai/VokAIMgr.h"

#include <cmath>

#include "ai/AIParams.h"
#include "ai/CompanyAI.h"
#include "ai/FireTeamAI.h"
#include "ai/IHumanAI.h"
#include "ai/IPathFinder.h"
#include "ai/PlatoonAI.h"
#include "ai/VehicleAIBase.h"
#include "ai/VokAIForces.h"
#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/files/KQModSystem.h"
#include "core/memory/KQXMemTracker.h"
#include "data/mission/MissionFile.h"
#include "data/mission/SetupFileData.h"
#include "frame/classes/IKQClassUtils.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/messages/VokStreamReader.h"
#include "frame/perf/IKQPerfLabels.h"
#include "frame/system/IKQSystemDirectory.h"
#include "hud/IVokDisplayMgr.h"
#include "platform/kernel/KernelDebug.h"
#include "sim/objects/ISimHuman.h"
#include "state/IVokDataMgr.h"
#include "sim/objects/IVokSimController.h"
#include "simulation/SimObjectLookups.h"
#include "simulation/VokSimulationMgr.h"
#include "simulation/controller/VokSimController.h"
#include "simulation/druvo/DruvoAccess.h"
#include "state/IVokStateMgr.h"
#include "world/navmesh/KQCollisionCylinder.h"
#include "world/navmesh/NavigationMesh.h"
#include "world/scene/SimScene.h"

namespace {

// The behaviour names by type, as the pools recorded them.
const char* gBehaviorNames[kNumBehaviorTypes] = {};

// The squad orders the manager handles, in the order their handlers are registered.
constexpr std::uint16_t kOrderMessages[] = {
    kMsgID_OrderHoldPos,        kMsgID_SetCombatROE,        kMsgID_OrderAdvance,      kMsgID_OrderFlank,
    kMsgID_OrderRegroup,        kMsgID_OrderPlantDemoCharge, kMsgID_SetHoldFireOrder, kMsgID_OrderSquadSuppress,
    kMsgID_OrderSendMedic,      kMsgID_OrderAttackVehicle,  kMsgID_OrderUseObject,    kMsgID_OrderEscortHuman,
    kMsgID_OrderLaze,           kMsgID_OrderProtectFriendly};

// The fewest bytes a company's stream form takes: its name's length, an empty script, its
// two counts.
constexpr std::uint32_t kMinCompanyBytes = 4 + 2 + 4 + 4;

std::int32_t Index(std::uint32_t value) { return static_cast<std::int32_t>(value); }

// Null without a scene, so the debugging queries below test the mesh before they use it.
NavigationMesh* NavMesh() {
    const SimScene* scene = SimScene::Get();
    return scene ? scene->GetNavigationMesh() : nullptr;
}

}  // namespace

VokAIMgr* VokAIMgr::Create() {
    VokAIMgr* made = IVokAIMgr::Fill<VokAIMgr>([] { return new VokAIMgr(); });
    // The two simulation interfaces are filled only while empty, so one set earlier stays in
    // place. mForces is a member of the manager and lives exactly as long as it does.
    if (!ISimForceAI::Get()) ISimForceAI::Set(&made->mForces);
    if (!ISimSquadOrderAI::Get()) ISimSquadOrderAI::Set(made);
    DruvoAccess::Get().SetTargets(made);
    return made;
}

VokAIMgr::~VokAIMgr() {
    // Everything that could still call in is cut off before the tree goes: first the debugging
    // tool, then the order messages.
    DruvoAccess::Get().SetTargets(nullptr);
    if (IKQGameMessageMgr* bus = IKQGameMessageMgr::Get())
        for (const std::uint16_t id : kOrderMessages) bus->UnregisterProcessor(id, this);
    DropSaved();
    DeleteCompanies();
    delete mPathFinder;
    mPathFinder = nullptr;
    ClearVehiclePaths();
    // Behaviours belong to the scripts of the AIs, so the count can be checked only once both the
    // saved and the live companies are gone. The pools are torn down after that, when no behaviour
    // should need them any more.
    KQASSERT_TEXT(Behavior::mInUse == 0, "Behavior::mInUse == 0");
    for (std::uint32_t i = 0; i < mNumTearDowns; ++i)
        if (mTearDowns[i]) mTearDowns[i]();
    mNumTearDowns = 0;
    AIParams::Destroy();
    mCompanies.Clear();
    ISimForceAI::Vacate(&mForces);
    ISimSquadOrderAI::Vacate(this);
    IVokAIMgr::Vacate(this);
}

// --- Initialisation

std::int32_t VokAIMgr::Initialize() {
    MemoryTagScope tag(kAIStructsMemory);
    // The base class comes first: if it fails, its status is handed on and neither parameters,
    // path finder nor pools are made.
    const std::int32_t status = KQManager::Initialize();
    if (status != 0) {
        mInitialized = false;
        return status;
    }
    mInitialized = true;
    AIParams* params = AIParams::Create();
    KQString path;
    const KQModSystem* mods = KQModSystem::Get();
    // Without a mod system the file counts as not found too, so the parameters are filled in
    // either case.
    if (mods && mods->FindFile(KQString("aiparams.xml"), &path)) {
        params->Read(path.CStr());
    } else {
        KQChannelLine(0, "Warning: aiparams.xml not found - using hardcoded defaults...");
        params->SetDefaults();
    }
    // Made once: a second call keeps the path finder there is. Without a factory it stays null,
    // and its users test for that.
    if (!mPathFinder)
        if (IHumanAIFactory* factory = IHumanAIFactory::Get()) mPathFinder = factory->CreatePathFinder();
    InitPools();
    return 0;
}

void VokAIMgr::InitPools() {
    for (std::uint32_t i = 0; i < BehaviorClassTable::GetCount() && mNumTearDowns < kNumBehaviorClasses; ++i) {
        const BehaviorClass* row = BehaviorClassTable::GetRow(i);
        // A class without a pool still takes a slot, holding null, which is why the destructor
        // tests each entry before calling it.
        mTearDowns[mNumTearDowns++] = row->mInitPool ? row->mInitPool() : nullptr;
    }
}

std::int32_t VokAIMgr::RegisterClasses() {
    MemoryTagScope tag(kAIStructsMemory);
    IKQClassUtils* registry = IKQClassUtils::Get();
    // Without a registry nothing is registered, yet the answer is still 0: this is not treated as
    // a failed start.
    if (!registry) return 0;
    for (std::uint32_t i = 0; i < BehaviorClassTable::GetCount(); ++i)
        if (const BehaviorClass* row = BehaviorClassTable::GetRowInRegistrationOrder(i))
            registry->RegisterClass(row->mClassID, row->mCreator);
    return 0;
}

std::int32_t VokAIMgr::RegisterMessageHandlers() {
    // All orders share OnOrder and are taken from the host alone. The combat ROE is the exception,
    // with a handler of its own and the owner allowed to send it as well.
    for (const std::uint16_t id : kOrderMessages)
        KQGameMessageHandler<VokAIMgr>::Register(
            this, id, id == kMsgID_SetCombatROE ? &VokAIMgr::OnSetCombatROE : &VokAIMgr::OnOrder,
            id == kMsgID_SetCombatROE ? KQSenderRights::HostOrOwner() : KQSenderRights::Host(), 0);
    KQGameMessageHandler<VokAIMgr>::Register(this, kMsgID_HumanDamaged, &VokAIMgr::OnHumanDamaged,
                                             KQSenderRights::Host(), 0);
    return 0;
}

// Both conditions are needed: the game must be in its action phase and the simulation must be
// updating its objects. A true answer also proves that the simulation manager exists, which Update
// relies on.
bool VokAIMgr::IsHierarchyRunning() {
    const IVokStateMgr* state = IVokStateMgr::Get();
    const VokSimulationMgr* sim = VokSimulationMgr::Get();
    return state && state->GetGameStatePhase() == kGameStatePhase_Action && sim && sim->AreObjectUpdatesActive();
}

void VokAIMgr::OnHumanDamaged(KQGameMessage* msg) {
    // The kills of a mission's set-up (a respawn's first) are no shots at anyone.
    if (!IsHierarchyRunning()) return;
    // The first value must be an unsigned integer, the soldier's id; a message built otherwise is
    // dropped before anything is read from it.
    if (!msg->GetPayloadChecked(0, kClassID_KQUInt)) return;
    // A hit soldier's fire team was shot at (by whom the message does not say). A death is
    // counted among his platoon's casualties once, by the soldier's own AI when it learns of
    // it: the killing hit and the hits on the body that follow are no more deaths.
    IHumanAI* ai = GetHumanAIByID(msg->GetPayloadUInt(0));
    if (FireTeamAI* team = ai ? ai->GetFireTeam() : nullptr) team->OnShotAt(ai, -1, false);
}

void VokAIMgr::SetBehaviorName(std::int32_t type, const char* name) {
    // Only the pointer is kept, so the name must outlive the table; a string literal does. A type
    // out of range is ignored here and answered with null by GetBehaviorName.
    if (type >= 0 && type < kNumBehaviorTypes) gBehaviorNames[type] = name;
}

const char* VokAIMgr::GetBehaviorName(std::int32_t type) {
    return type >= 0 && type < kNumBehaviorTypes ? gBehaviorNames[type] : nullptr;
}

// --- The frame

void VokAIMgr::Reset() {
    // The work arrays go with the map; VokAIForces::InitPathFinding allocates them for the next
    // one. mSaved is left alone on purpose, since a saved game may be read before the reset and
    // applied after it.
    if (mPathFinder) mPathFinder->FreeBuffers();
    mDebugDisplayMode = 0;
    mAIEnabled = true;
    DeleteCompanies();
}

void VokAIMgr::DeleteCompanies() {
    // The index holds bare pointers to soldiers that go with their companies, so it is emptied
    // first and never points at deleted ones.
    mHumanAIs.RemoveAll();
    for (CompanyAI* company : mCompanies) delete company;
    mCompanies.SetSize(0);
}

void VokAIMgr::Update() {
    static KQPerfLabel label("GameMgr_AIMgr");
    KQPerfScope scope(label);
    const KQClockMgr* clock = KQClockMgr::Get();
    // A paused clock or a frame of no length skips everything, the drawing of the vehicle grid
    // included.
    if (!clock || clock->IsClockPaused() || std::fabs(clock->GetFrameTime()) <= 1e-6f) return;
    const VokSimulationMgr* sim = VokSimulationMgr::Get();
    // Awareness was brought up to date by the simulation's own frame, which runs first.
    if (IsHierarchyRunning()) {
        // Bodies come first, so that no AI thinks for a soldier whose body has gone since the last
        // frame.
        FollowBodies();
        // A loop of its own: the soldiers of every company have been warned before the first
        // company thinks, so the order of the companies does not decide who can step aside in
        // time.
        for (CompanyAI* company : mCompanies)
            if (company) company->WarnHumansInVehiclePaths();
        for (CompanyAI* company : mCompanies)
            if (company) company->Update();
        const IKQSystemDirectory* rules = IKQSystemDirectory::Get();
        // Only the master of the simulation channel reports alert levels, and only while there are
        // slaves to hear them; a game played alone sends nothing.
        if (rules && rules->IsMaster(kSystemChannel_Sim) &&
            !rules->GetPlayerIDSet(kSystemChannel_Sim, kSystemScope_Slaves).IsEmpty())
            SendAlertLevelUpdates(*sim);
    }
    if (gNavSetDisplay) DrawVehicleGrid();
}

// --- Making the AIs

CompanyAI* VokAIMgr::CreateCompanyAI(std::uint32_t company, const char* name) {
    // Companies must be made in order, because the index is also the place in the array: with two
    // companies present only number 2 is accepted, and 1 or 3 is refused.
    if (company != mCompanies.Size() || company >= AI::kMaxCompanies) {
        KQChannelLine(0, "VokAIMgr::CreateCompanyAI() Cannot create company ", name ? name : "");
        KQASSERT(false);
        return nullptr;
    }
    auto* made = new CompanyAI();
    made->SetName(name);
    made->SetCompanyIndex(company);
    mCompanies.Add(made);
    return made;
}

namespace {

// A missing parent: the operation's line with the unit's name, the assertion "false".
void ReportNoParent(const char* line, const char* name) {
    KQChannelLine(0, line, name ? name : "");
    KQASSERT(false);
}

}  // namespace

PlatoonAI* VokAIMgr::CreatePlatoonAI(std::uint32_t company, std::uint32_t platoon, const char* name) {
    CompanyAI* parent = GetCompanyAI(company);
    if (!parent) {
        ReportNoParent("VokAIMgr::CreatePlatoonAI() Could not create platoon ", name);
        return nullptr;
    }
    return parent->CreatePlatoonAI(company, platoon, name);
}

FireTeamAI* VokAIMgr::CreateFireTeamAI(std::uint32_t company, std::uint32_t platoon, std::uint32_t team,
                                       const char* name, bool scriptControlled) {
    PlatoonAI* parent = GetPlatoonAI(Index(company), Index(platoon));
    if (!parent) {
        ReportNoParent("VokAIMgr::CreateFireTeamAI() Could not create fire team ", name);
        return nullptr;
    }
    FireTeamAI* made = parent->CreateFireTeamAI(platoon, team, name);
    // The parent may refuse the team as well, so the flag is set only on one that was really made.
    if (made) made->SetScriptControlled(scriptControlled);
    return made;
}

IHumanAI* VokAIMgr::CreateHumanAI(std::uint32_t company, std::uint32_t platoon, std::uint32_t team,
                                  std::uint32_t member, const char* name, std::uint32_t gameObjectID) {
    FireTeamAI* parent = GetFireTeamAI(Index(company), Index(platoon), Index(team));
    // One AI per soldier: the id index holds each soldier once.
    if (!parent || GetHumanAIByID(gameObjectID)) {
        ReportNoParent("VokAIMgr::CreateHumanAI() Could not create human ", name);
        return nullptr;
    }
    IHumanAI* made = parent->CreateHumanAI(team, member, name, gameObjectID);
    if (!made) return nullptr;
    made->GetAI().SetOwnerID(static_cast<std::int32_t>(gameObjectID));
    made->BindBody(sim_lookup::GetVokSimController(gameObjectID));
    // Inserted at its sorted place, not at the end: GetHumanAIByID searches by halves and would
    // miss soldiers in an unsorted list.
    mHumanAIs.InsertAt(LowerBound(gameObjectID), made);
    return made;
}

VehicleAIBase* VokAIMgr::CreateVehicleAIOf(VehicleAIBase::Kind kind, std::uint32_t company, std::uint32_t vehicle,
                                           const char* name, std::uint32_t controllerID) {
    // In the order of VehicleAIBase::Kind, whose value is the index: 0 ground, 1 helicopter, 2
    // jet. A new kind needs its line here.
    static constexpr const char* kLines[] = {"VokAIMgr::CreateGroundVehicleAI() Could not create vehicle ",
                                             "VokAIMgr::CreateHelicopterAI() Could not create vehicle ",
                                             "VokAIMgr::CreateJetAI() Could not create vehicle "};
    CompanyAI* parent = GetCompanyAI(company);
    // A vehicle that already has an AI is refused in the same way as a missing company, so each id
    // answers to one AI.
    if (!parent || GetVehicleAIByID(controllerID)) {
        ReportNoParent(kLines[kind], name);
        return nullptr;
    }
    switch (kind) {
    case VehicleAIBase::kGround: return parent->CreateGroundVehicleAI(company, vehicle, name, controllerID);
    case VehicleAIBase::kHelicopter: return parent->CreateHelicopterAI(company, vehicle, name, controllerID);
    default: return parent->CreateJetAI(company, vehicle, name, controllerID);
    }
}

VehicleAIBase* VokAIMgr::CreateVehicleAI(ISimForceAI::VehicleKind kind, std::uint32_t company, std::uint32_t vehicle,
                                         const char* name, std::uint32_t gameObjectID) {
    (void)vehicle;
    const CompanyAI* parent = GetCompanyAI(company);
    // The caller's number is ignored and the next free place taken: in a company with three
    // vehicles the new one becomes number 3. A missing company gives 0 here and is refused in
    // CreateVehicleAIOf.
    const std::uint32_t next = parent ? parent->GetNumVehicleAIs() : 0;
    // Translated by name, not by cast, so the two enumerations need not share their values.
    // Whatever is neither ground nor helicopter becomes a jet.
    const VehicleAIBase::Kind of = kind == ISimForceAI::VehicleKind::kGround       ? VehicleAIBase::kGround
                                   : kind == ISimForceAI::VehicleKind::kHelicopter ? VehicleAIBase::kHelicopter
                                                                                   : VehicleAIBase::kJet;
    VehicleAIBase* made = CreateVehicleAIOf(of, company, next, name, gameObjectID);
    // Reset is virtual and needs a finished AI, so it runs here and not during construction.
    if (made) made->Reset();
    return made;
}

void VokAIMgr::AddStation(std::uint32_t company, std::uint32_t platoon, std::int32_t stationID, const KQVector3& position,
                          const KQVector3& facing, float facingDistance, std::int32_t priority, std::uint8_t flag) {
    // A station for a platoon without an AI is dropped without a line or an assertion, unlike the
    // making of a unit.
    if (PlatoonAI* parent = GetPlatoonAI(Index(company), Index(platoon)))
        parent->AddBattleStation(stationID, position, facing, facingDistance, priority, flag);
}

bool VokAIMgr::ResetHumanAI(std::uint32_t gameObjectID) {
    IHumanAI* ai = GetHumanAIByID(gameObjectID);
    if (!ai) return false;
    // The body is bound before the reset, so that the new life begins with the body the id stands
    // for now and not with the old one.
    ai->BindBody(sim_lookup::GetVokSimController(gameObjectID));
    ai->ResetForNewLife();
    return true;
}

bool VokAIMgr::RestartVehicleAI(std::uint32_t gameObjectID) {
    VehicleAIBase* ai = GetVehicleAIByID(gameObjectID);
    if (!ai) return false;
    // Restart empties the behaviour script before it calls Reset, so the vehicle's earlier plan is
    // gone and has to be given again if it is still wanted.
    ai->Restart();
    return true;
}

bool VokAIMgr::HasPlatoonAI(std::uint32_t company, std::uint32_t platoon) const {
    return GetPlatoonAI(Index(company), Index(platoon)) != nullptr;
}

bool VokAIMgr::HasFireTeamAI(std::uint32_t company, std::uint32_t platoon, std::uint32_t team) const {
    return GetFireTeamAI(Index(company), Index(platoon), Index(team)) != nullptr;
}

void VokAIMgr::ResetFireTeamAI(std::uint32_t company, std::uint32_t platoon, std::uint32_t team) {
    // The team keeps its place and its members; what goes is its script.
    if (FireTeamAI* ai = GetFireTeamAI(Index(company), Index(platoon), Index(team))) ai->Clear();
}

// --- Lookups

CompanyAI* VokAIMgr::GetCompanyAI(std::uint32_t company) const {
    return company < mCompanies.Size() ? mCompanies[company] : nullptr;
}

PlatoonAI* VokAIMgr::GetPlatoonAI(std::int32_t company, std::int32_t platoon) const {
    // A negative company needs no test of its own: -1 turns into the largest unsigned value and
    // fails the range check in GetCompanyAI. The platoon is tested before its cast.
    const CompanyAI* parent = GetCompanyAI(static_cast<std::uint32_t>(company));
    return parent && platoon >= 0 ? parent->GetPlatoonAI(static_cast<std::uint32_t>(platoon)) : nullptr;
}

FireTeamAI* VokAIMgr::GetFireTeamAI(std::int32_t company, std::int32_t platoon, std::int32_t team) const {
    const PlatoonAI* parent = GetPlatoonAI(company, platoon);
    return parent ? parent->FindFireTeamAI(team) : nullptr;
}

IHumanAI* VokAIMgr::GetHumanAIAt(std::int32_t company, std::int32_t platoon, std::int32_t team,
                                 std::int32_t member) const {
    const FireTeamAI* parent = GetFireTeamAI(company, platoon, team);
    if (!parent) return nullptr;
    // The index comes from simulation state: one past the members is refused, not read.
    const bool inside = member >= 0 && static_cast<std::uint32_t>(member) < parent->GetNumMembers();
    KQASSERT_TEXT(inside, "teamMemberIndex < GetNumMembers()");
    return inside ? parent->GetHumanAI(static_cast<std::uint32_t>(member)) : nullptr;
}

PlatoonAI* VokAIMgr::FindPlatoonAIOfHuman(const std::int32_t& gameObjectID) const {
    // The soldier is looked for platoon by platoon, since the id index leads to his AI but this
    // answer needs the platoon above it.
    for (const CompanyAI* company : mCompanies)
        for (std::uint32_t p = 0; company && p < company->GetNumPlatoonAIs(); ++p)
            if (PlatoonAI* platoon = company->GetPlatoonAI(p);
                platoon->FindHumanAI(static_cast<std::uint32_t>(gameObjectID)))
                return platoon;
    return nullptr;
}

PlatoonAI* VokAIMgr::GetPlayerPlatoonAI() const {
    for (const CompanyAI* company : mCompanies)
        for (std::uint32_t p = 0; company && p < company->GetNumPlatoonAIs(); ++p)
            if (PlatoonAI* platoon = company->GetPlatoonAI(p); platoon->PlayerControlled()) return platoon;
    return nullptr;
}

std::uint32_t VokAIMgr::GetNumFireTeams() const {
    std::uint32_t count = 0;
    for (const CompanyAI* company : mCompanies)
        for (std::uint32_t p = 0; company && p < company->GetNumPlatoonAIs(); ++p)
            count += company->GetPlatoonAI(p)->GetNumberOfFireTeams();
    return count;
}

std::uint32_t VokAIMgr::GetNumVehicleAIs() const {
    std::uint32_t count = 0;
    for (const CompanyAI* company : mCompanies)
        if (company) count += company->GetNumVehicleAIs();
    return count;
}

// The first place whose id is not below the one asked for, which serves both to find and to
// insert. With ids 3, 7 and 9, asking for 7 gives 1, 8 gives 2, and 10 gives 3, one past the end.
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
    // LowerBound also answers for ids that are absent, so the entry found must exist and carry
    // exactly this id.
    return at < mHumanAIs.Size() && mHumanAIs[at]->GetControllerID() == gameObjectID ? mHumanAIs[at] : nullptr;
}

std::uint32_t VokAIMgr::ForgetDestroyedVehicle(std::uint32_t vehicleID) const {
    std::uint32_t knew = 0;
    for (const CompanyAI* company : mCompanies) {
        for (std::uint32_t p = 0; company && p < company->GetNumPlatoonAIs(); ++p) {
            const PlatoonAI* platoon = company->GetPlatoonAI(p);
            // Each fire team of each company is asked, the vehicle's own side included; the result
            // counts the teams that had known it.
            for (std::uint32_t t = 0; platoon && t < platoon->GetNumberOfFireTeams(); ++t)
                if (FireTeamAI* team = platoon->GetFireTeamAI(t))
                    knew += team->ForgetEnemy(static_cast<std::int32_t>(vehicleID)) ? 1u : 0u;
        }
    }
    return knew;
}

IHumanAI* VokAIMgr::GetHumanAI(const IVokSimController* soldier) const {
    if (!soldier || !soldier->IsSimHuman()) return nullptr;
    const ISimHuman* human = soldier->GetSimHumanInterfaceConst();
    if (!human) return nullptr;
    const std::int32_t member = human->GetMemberIndex();
    const FireTeamAI* team = GetFireTeamAI(soldier->GetTeam(), human->GetPlatoonID(), human->GetFireTeamID());
    // An unset member index is kept away from GetHumanAIAt, whose assertion would otherwise report
    // a soldier who simply has no place yet.
    IHumanAI* at = team && member >= 0 ? GetHumanAIAt(soldier->GetTeam(), human->GetPlatoonID(),
                                                       human->GetFireTeamID(), member)
                                       : nullptr;
    // A soldier whose indices are not set yet (or moved on) is found by his id.
    return at && at->GetControllerID() == soldier->GetGameObjectID() ? at : GetHumanAIByID(soldier->GetGameObjectID());
}

VehicleAIBase* VokAIMgr::GetVehicleAIByID(std::uint32_t gameObjectID) const {
    // Vehicles have no sorted index as soldiers have; all companies are searched in turn.
    for (const CompanyAI* company : mCompanies)
        for (std::uint32_t v = 0; company && v < company->GetNumVehicleAIs(); ++v)
            if (VehicleAIBase* ai = company->GetVehicleAI(v); ai->GetControllerID() == gameObjectID) return ai;
    return nullptr;
}

VehicleAIBase* VokAIMgr::GetVehicleAI(const IVokSimController* vehicle) const {
    KQASSERT_TEXT(vehicle, "controller");
    if (!vehicle) return nullptr;
    KQASSERT_TEXT(vehicle->IsSimVehicle(), "controller->IsSimVehicle()");
    if (!vehicle->IsSimVehicle()) return nullptr;
    // Only the company of the vehicle's present team is searched. GetVehicleAIByID looks through
    // all of them and so does not depend on the team.
    const CompanyAI* company = GetCompanyAI(static_cast<std::uint32_t>(vehicle->GetTeam()));
    KQASSERT_TEXT(company, "companyai");
    if (!company) return nullptr;
    for (std::uint32_t v = 0; v < company->GetNumVehicleAIs(); ++v)
        if (VehicleAIBase* ai = company->GetVehicleAI(v); ai->GetControllerID() == vehicle->GetGameObjectID()) return ai;
    return nullptr;
}

const VehiclePathList* VokAIMgr::GetPathList() const {
    // The manager's own list goes before the simulation's; with neither the answer is null.
    if (mPathList) return mPathList;
    const VokSimulationMgr* sim = VokSimulationMgr::Get();
    return sim ? &sim->GetVehiclePaths() : nullptr;
}

void VokAIMgr::FollowBodies() {
    // Walked from the back, because RemoveAt shifts the later entries down; going forward, the
    // soldier after a removed one would be skipped.
    for (std::uint32_t i = mHumanAIs.Size(); i-- > 0;) {
        IHumanAI* ai = mHumanAIs[i];
        VokSimController* body = sim_lookup::GetVokSimController(ai->GetControllerID());
        // Asked for again by id in each running frame, so no pointer to a deleted body is kept. An
        // id that now names something other than a soldier counts as no body.
        ai->BindBody(body && body->IsSimHuman() ? body : nullptr);
        if (ai->GetBody()) continue;
        // Taken out of the index and out of the fire team before the delete, since both hold a
        // pointer to him.
        mHumanAIs.RemoveAt(i);
        FireTeamAI* team = ai->GetFireTeam();
        if (team) team->RemoveHumanAI(ai);
        delete ai;
    }
}

void VokAIMgr::IndexHumanAIs() {
    // Built anew from the tree, because soldiers read from a stream enter their teams without
    // passing through CreateHumanAI, which files the others one by one.
    mHumanAIs.RemoveAll();
    for (const CompanyAI* company : mCompanies)
        for (std::uint32_t p = 0; company && p < company->GetNumPlatoonAIs(); ++p) {
            const PlatoonAI* platoon = company->GetPlatoonAI(p);
            for (std::uint32_t t = 0; t < platoon->GetNumberOfFireTeams(); ++t) {
                const FireTeamAI* team = platoon->GetFireTeamAI(t);
                for (std::uint32_t m = 0; m < team->GetNumMembers(); ++m) {
                    IHumanAI* member = team->GetHumanAI(m);
                    // One AI per soldier: a second for the same soldier stays unindexed.
                    if (GetHumanAIByID(member->GetControllerID())) continue;
                    mHumanAIs.InsertAt(LowerBound(member->GetControllerID()), member);
                }
            }
        }
}

// --- Stream form

void VokAIMgr::Write(std::ostream& out) const {
    // The count includes unused places, so that each company after such a gap gets its own index
    // back on reading.
    VokPut<std::uint32_t>(out, mCompanies.Size());
    for (const CompanyAI* company : mCompanies) {
        if (company) {
            company->Write(out);
            continue;
        }
        // A company index the mission left unused: an empty company in its place.
        CompanyAI empty;
        empty.Write(out);
    }
}

bool VokAIMgr::ReadCompanies(VokStreamReader& in, KQArray<CompanyAI*>& out) const {
    // The count is limited twice, by the bytes left at kMinCompanyBytes per company and by
    // kMaxCompanies, so a damaged number cannot start a huge loop.
    const std::uint32_t count = in.Count<std::uint32_t>(kMinCompanyBytes, AI::kMaxCompanies, "company count");
    for (std::uint32_t i = 0; i < count && in.Ok(); ++i) {
        // A provisional index that counts the live companies too: with two live and one already
        // read, the next gets 3. ApplySaved sets the final one.
        const std::uint32_t index = mCompanies.Size() + out.Size();
        if (index >= AI::kMaxCompanies) {
            in.Fail("company index", index);
            break;
        }
        auto* company = new CompanyAI();
        company->SetCompanyIndex(index);
        // Only the company that failed is deleted here. Those read before it stay in the list, and
        // the caller has to drop them, as ReadSaved does.
        if (!company->Read(in)) {
            delete company;
            break;
        }
        out.Add(company);
    }
    if (IVokDisplayMgr* display = IVokDisplayMgr::Get()) display->UpdateProgressSync();
    return in.Ok();
}

bool VokAIMgr::ReadSaved(std::istream& in) {
    // At most one saved set waits at a time; an earlier one that was never applied is deleted
    // before the new one is read.
    DropSaved();
    VokStreamReader reader(in, "VokAIMgr::Read");
    if (!ReadCompanies(reader, mSaved)) {
        DropSaved();
        return false;
    }
    mHasSaved = true;
    return true;
}

void VokAIMgr::ApplySaved() {
    // The flag, not the size of the list, says that a set is waiting, so a call without a
    // successful read changes nothing.
    if (!mHasSaved) return;
    // A saved game is read while the live companies stand and applied after the reset has
    // deleted them: each read company takes the index of the place it is appended at now.
    for (CompanyAI* company : mSaved) {
        if (mCompanies.Size() >= AI::kMaxCompanies) {
            KQChannelLine(0, "VokAIMgr::ApplySaved() Cannot append company ", company->GetName().CStr());
            delete company;
            continue;
        }
        company->MoveToIndex(mCompanies.Size());
        mCompanies.Add(company);
    }
    // Only the pointers are dropped: each company now belongs to mCompanies or was deleted above.
    mSaved.RemoveAll();
    mHasSaved = false;
    // Must come before the loop below, which walks the index and would otherwise miss the loaded
    // soldiers.
    IndexHumanAIs();
    // The soldiers the load has made by now; the rest are found by the next update.
    for (IHumanAI* ai : mHumanAIs) {
        // A soldier whose body does not exist yet is left unbound. The next FollowBodies looks
        // once more and deletes his AI if there is still no body.
        VokSimController* body = sim_lookup::GetVokSimController(ai->GetControllerID());
        if (body && body->IsSimHuman()) ai->BindBody(body);
    }
}

void VokAIMgr::DropSaved() {
    for (CompanyAI* company : mSaved) delete company;
    mSaved.RemoveAll();
    mHasSaved = false;
}

void VokAIMgr::Read(std::istream& in) {
    // Read and applied in one go, so the companies are appended behind those that are live at this
    // moment. A failed read leaves the live ones untouched.
    if (ReadSaved(in)) ApplySaved();
}

// --- The debugging tool's targets

DruvoHandle VokAIMgr::FindObjectAI(std::int32_t objectID) {
    const std::uint32_t id = static_cast<std::uint32_t>(objectID);
    // A handle carries no type, and the queries below cast it back to AI. Each pointer is
    // therefore made an AI pointer first; one to a derived class could have another address.
    if (IHumanAI* human = GetHumanAIByID(id)) return static_cast<const AI*>(&human->GetAI());
    return static_cast<const AI*>(GetVehicleAIByID(id));
}

DruvoHandle VokAIMgr::FindPlatoonAI(std::uint32_t company, std::uint32_t platoon) {
    return static_cast<const AI*>(GetPlatoonAI(Index(company), Index(platoon)));
}

DruvoHandle VokAIMgr::FindFireTeamAI(std::uint32_t company, std::uint32_t platoon, std::uint32_t team) {
    return static_cast<const AI*>(GetFireTeamAI(Index(company), Index(platoon), Index(team)));
}

DruvoHandle VokAIMgr::GetTopBehavior(DruvoHandle ai) {
    // Behaviour handles follow the same rule with Behavior as the common type; the result can be
    // given straight to GetNextBehavior, and null ends the walk.
    return ai ? static_cast<const Behavior*>(static_cast<const AI*>(ai)->TopBehavior()) : nullptr;
}

DruvoHandle VokAIMgr::GetNextBehavior(DruvoHandle behavior) {
    return behavior ? static_cast<const Behavior*>(static_cast<const Behavior*>(behavior)->GetNext()) : nullptr;
}

void VokAIMgr::BreakInAI(DruvoHandle ai) {
    if (ai) static_cast<const AI*>(ai)->BreakInDebugger();
}

void VokAIMgr::BreakInBehavior(DruvoHandle behavior) {
#ifndef NDEBUG
    // Stops only in builds with assertions on; with NDEBUG defined the call does nothing.
    if (behavior) plat::DebugBreak();
#else
    (void)behavior;
#endif
}

std::uint32_t VokAIMgr::GetNumEdges() {
    const NavigationMesh* mesh = NavMesh();
    return mesh ? mesh->GetNumEdges() : 0;
}

void VokAIMgr::GetEdge(std::uint32_t index, float& x1, float& y1, float& x2, float& y2, bool& passable) {
    // The outputs are set first, so that a missing mesh or a bad index leaves an edge of no length
    // that is not passable, and never stale values.
    x1 = y1 = x2 = y2 = 0.0f;
    passable = false;
    const NavigationMesh* mesh = NavMesh();
    KQVector3 a(0.0f, 0.0f, 0.0f), b(0.0f, 0.0f, 0.0f);
    bool clamber = false;
    // The full index is checked against the count before it is cut to 16 bits; otherwise 65536
    // would pass as edge 0.
    if (!mesh || index >= mesh->GetNumEdges() || !mesh->GetEdge(static_cast<std::uint16_t>(index), a, b, passable, clamber))
        return;
    // Only x and y are handed over: the tool draws the mesh flat, and heights are dropped.
    x1 = a.x, y1 = a.y, x2 = b.x, y2 = b.y;
}

std::uint32_t VokAIMgr::GetNumCylinders(std::uint32_t stance) {
    const NavigationMesh* mesh = NavMesh();
    // There are three stances, 0 to 2; any other has no cylinders, and GetCylinder then leaves its
    // outputs at zero.
    return mesh && stance < 3 ? mesh->GetNumCollisionCylinders(static_cast<int>(stance)) : 0;
}

void VokAIMgr::GetCylinder(std::uint32_t stance, std::uint32_t index, float& x, float& y, float& radius) {
    x = y = radius = 0.0f;
    const NavigationMesh* mesh = NavMesh();
    KQCollisionCylinder cylinder;
    if (!mesh || stance >= 3 || index >= GetNumCylinders(stance) ||
        !mesh->GetCollisionCylinder(static_cast<int>(stance), static_cast<std::uint16_t>(index), cylinder))
        return;
    x = cylinder.mPosition.x, y = cylinder.mPosition.y, radius = cylinder.mRadius;
}

// --- Alert levels

void VokAIMgr::SendAlertLevelUpdates(const VokSimulationMgr& sim) {
    // The list is a member only to reuse its memory between frames; its contents matter for this
    // one call.
    mAlertChanges.RemoveAll();
    for (VokSimController* c = sim.GetFirstController(); c; c = c->GetNext()) {
        if (!c->IsSimHuman()) continue;
        ISimHuman* human = c->GetSimHumanInterface();
        if (!human || c->GetAlertLevel() == human->GetReportedAlertLevel()) continue;
        // Remembered as reported at once, so a level that stays the same is not sent again: a
        // soldier going from 0 to 2 and staying there appears in one message.
        human->SetReportedAlertLevel(c->GetAlertLevel());
        mAlertChanges.Add({c->GetGameObjectID(), c->GetAlertLevel()});
    }
    if (mAlertChanges.Size() == 0) return;
    // One message carries all changes of the frame as alternating pairs of id and level, so the
    // receiver has to read them in that order up to the end.
    KQSendMessage(kMsgID_UpdateAlertness, KQMessageRoute::MasterSendScope3(kSystemChannel_Sim),
                  [this](KQGameMessage* msg) {
                      for (const AlertChange& change : mAlertChanges) {
                          msg->AddPayload(static_cast<unsigned int>(change.mID));
                          msg->AddPayload(static_cast<int>(change.mLevel));
                      }
                  });
}

// --- Squad-order signals and feedback

std::int32_t VokAIMgr::GetOrderHandSignal(std::int32_t orderType, bool holdingFire) {
    // The numbers are the signals sent in kMsgID_RequestHandSignal. Holding fire has two, 1 when
    // the platoon holds its fire and 0 when it does not; -1 means that the order has no signal.
    switch (orderType) {
    case kOrderAdvance: return 6;
    case kOrderRegroup: return 3;
    case kOrderFlankRight: return 5;
    case kOrderFlankLeft: return 4;
    case kOrderSuppress: return 7;
    case kOrderHoldPosition: return 2;
    case kOrderHoldFire: return holdingFire ? 1 : 0;
    default: return -1;
    }
}

void VokAIMgr::SignalOrder(std::int32_t commanderID, std::int32_t orderType) const {
    // An order without a commander has nobody to make the gesture.
    if (commanderID == -1) return;
    const std::uint32_t id = static_cast<std::uint32_t>(commanderID);
    const VokSimController* signaler = sim_lookup::GetSimHuman(id);
    KQASSERT_TEXT(signaler, "simSignaler");
    if (!signaler) return;
    // The platoon is searched for only where its state changes the signal. It is read at the time
    // of this call, and a commander found in no platoon counts as not holding fire.
    const PlatoonAI* platoon = orderType == kOrderHoldFire ? FindPlatoonAIOfHuman(commanderID) : nullptr;
    const std::int32_t signal = GetOrderHandSignal(orderType, platoon && platoon->IsHoldingFire());
    // Tested for below zero and not for zero, because 0 is a real signal.
    if (signal < 0) return;
    // The soldier's hand signal, played on every console.
    KQSendMessage(kMsgID_RequestHandSignal, KQMessageRoute::MasterSendAll(kSystemChannel_Sim), [&](KQGameMessage* msg) {
        msg->AddPayload(static_cast<unsigned int>(id));
        msg->AddPayload(static_cast<int>(signal));
        msg->AddPayload(false);
    });
}

void ShowSquadFeedback(const char16_t* text) {
    const IKQSystemDirectory* rules = IKQSystemDirectory::Get();
    const IVokStateMgr* state = IVokStateMgr::Get();
    // Without a system directory or a state manager the line is still shown, under the undefined
    // player.
    const std::uint8_t player =
        rules && state ? rules->GetLocalPlayerID(state->GetFirstActivePlayerNdx()).GetByte() : kPlayerID_Undefined;
    // Null text becomes an empty line, so callers need not test for it.
    const KQUnicodeString line(text ? text : u"");
    // Sent on the local route as a chat line. The payload order of player, character, text,
    // character is what the receiver reads by, so it must not be changed on one side alone.
    KQSendMessage(kMsgID_LocalTextChat, KQMessageRoute::SendLocal(), [&](KQGameMessage* msg) {
        msg->AddPayload(static_cast<unsigned char>(player));
        msg->AddPayload(static_cast<char>(0));
        msg->AddPayload(line);
        msg->AddPayload(static_cast<char>(0));
    });
}
