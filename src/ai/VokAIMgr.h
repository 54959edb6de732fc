// VokAIMgr: the AI manager: makes the AIs of the companies, platoons, fire teams, soldiers and
// vehicles as the simulation creates the forces (its ISimForceAI), steps them once a frame of
// the Action phase and, on the simulation's master, tells the other systems the soldiers'
// changed alert levels. It owns the companies (and through them every AI), the tuning table,
// the path finder and the 58 behaviour pools, registers the behaviours' stream classes and
// the squad-order handlers, and streams the hierarchy in saved games. Created by the game
// manager in its second batch; one instance behind IVokAIMgr::Get (and, through its
// VokAIForces, behind ISimForceAI::Get).
#pragma once

#include <cstdint>

#include "ai/BehaviorClasses.h"
#include "ai/IVokAIMgr.h"
#include "ai/VehicleAIBase.h"
#include "core/containers/KQArray.h"
#include "frame/manager/KQManager.h"
#include "simulation/druvo/IDruvoTargets.h"
#include "ai/VokAIForces.h"
#include "core/math/KQVector.h"
#include "simulation/forces/ISimForceAI.h"
#include "simulation/orders/ISimSquadOrderAI.h"

class AI;
class CoverPoint;
class CompanyAI;
class FireTeamAI;
class IHumanAI;
class IPathFinder;
class KQGameMessage;
class IVokSimController;
class PlatoonAI;
class SetupFileData;
class VehiclePath;
class VehiclePathList;
class VehicleAIBase;
class VokSimController;
class VokSimulationMgr;
class VokStreamReader;

inline constexpr std::uint16_t kClassID_VokAIMgr = 146;

// The vehicle grid display's console variables: on, which grid, the route's two nodes (-1 none).
extern bool gNavSetDisplay;
extern std::int32_t gNavSetIndex;
extern std::int32_t gNavSetStart;
extern std::int32_t gNavSetEnd;

// A squad order's feedback text to the local player: one local text chat line (89) of this
// console's current local player.
void ShowSquadFeedback(const char16_t* text);

class VokAIMgr : public IVokAIMgr, public KQManager, public IDruvoTargets, public ISimSquadOrderAI {
public:
    // The existing manager, or a new one installed behind IVokAIMgr::Get and ISimForceAI::Get.
    static VokAIMgr* Create();
    static VokAIMgr* Get() { return IVokAIMgr::InstalledAs<VokAIMgr>(); }
    // The companies deleted, the path finder gone, every behaviour back in its pool (asserted
    // "Behavior::mInUse == 0"), the pools torn down in their order, the tuning table freed.
    ~VokAIMgr() override;

    // Under the AI's memory tag: the base initialisation (classes, handlers), the tuning table
    // ("aiparams.xml" or the built-in defaults, with a warning), the path finder and the
    // vehicle grids, then the 58 behaviour pools in the table's order. 0, or the base's status.
    std::int32_t Initialize() override;
    VokAIMgr* GetManager() override { return this; }
    // The fourteen squad-order handlers.
    std::int32_t RegisterMessageHandlers() override;
    // The 58 behaviour classes' stream creators, in their registration order.
    std::int32_t RegisterClasses() override;
    const char* GetName() const override { return "AI"; }
    std::uint16_t GetClassID() const override { return kClassID_VokAIMgr; }

    // Nothing while the game clock is paused or stands still; in the Action phase, while the
    // simulation's objects update: the soldiers' AIs find their bodies, every company warns
    // the soldiers in its vehicles' paths and then steps its platoons and vehicles, and the
    // master sends the changed alert levels; then, in any phase, the vehicle grid display.
    void Update() override;
    // A new mission: the path finder's buffers freed, AI on, no debug display, no AIs (the
    // forces' creation makes them again).
    void Reset() override;

    bool IsAIEnabled() const { return mAIEnabled; }
    void ToggleAI() { mAIEnabled = !mAIEnabled; }
    bool IsAIInfoDisplayed() const { return mDebugDisplayMode == 1; }
    bool IsROEDisplayed() const { return mDebugDisplayMode == 2; }
    void ToggleAIInfoDisplay() { mDebugDisplayMode = mDebugDisplayMode == 1 ? 0 : 1; }
    void ToggleROEDisplay() { mDebugDisplayMode = mDebugDisplayMode == 2 ? 0 : 2; }

    // "report": per company its name and ": ", per platoon the same, then each fire team's and
    // each of its members' behaviours (AI::DumpBehaviors), on channel 0.
    void Report() const;
    // "aimem": "Behaviors in use = <n>" on channel 0.
    void PrintBehaviorsInUse() const;

    // The name of a behaviour type (0-57), as its pool recorded it; null outside the table.
    static void SetBehaviorName(std::int32_t type, const char* name);
    static const char* GetBehaviorName(std::int32_t type);

    // ---- creation: each level appends under the unit above it. A missing parent: the
    // operation's "Could not create ..." line with the name on channel 0, the assertion
    // "false" and null; otherwise the parent decides (and reports an out-of-order index).
    // Companies: only the next index is taken ("VokAIMgr::CreateCompanyAI() Cannot create
    // company <name>" otherwise); the company's owner id stays -1.
    CompanyAI* CreateCompanyAI(std::uint32_t company, const char* name);
    PlatoonAI* CreatePlatoonAI(std::uint32_t company, std::uint32_t platoon, const char* name);
    FireTeamAI* CreateFireTeamAI(std::uint32_t company, std::uint32_t platoon, std::uint32_t team, const char* name,
                                 bool scriptControlled = false);
    // The soldier AI (the installed factory's), a member of its fire team, bound to its
    // soldier; a soldier that has an AI already is refused with the line.
    IHumanAI* CreateHumanAI(std::uint32_t company, std::uint32_t platoon, std::uint32_t team, std::uint32_t member,
                            const char* name, std::uint32_t gameObjectID);
    // A vehicle AI of the company's; a vehicle that has one already is refused with the line.
    VehicleAIBase* CreateGroundVehicleAI(std::uint32_t company, std::uint32_t vehicle, const char* name,
                                         std::uint32_t controllerID) {
        return CreateVehicleAIOf(VehicleAIBase::kGround, company, vehicle, name, controllerID);
    }
    VehicleAIBase* CreateHelicopterAI(std::uint32_t company, std::uint32_t vehicle, const char* name,
                                      std::uint32_t controllerID) {
        return CreateVehicleAIOf(VehicleAIBase::kHelicopter, company, vehicle, name, controllerID);
    }
    VehicleAIBase* CreateJetAI(std::uint32_t company, std::uint32_t vehicle, const char* name,
                               std::uint32_t controllerID) {
        return CreateVehicleAIOf(VehicleAIBase::kJet, company, vehicle, name, controllerID);
    }
    // One of the three by kind; the simulation numbers a company's vehicles as it meets
    // them, so the company's next index is used.
    VehicleAIBase* CreateVehicleAI(ISimForceAI::VehicleKind kind, std::uint32_t company, std::uint32_t vehicle,
                                   const char* name, std::uint32_t gameObjectID);
    // The platoon's battle station.
    void AddStation(std::uint32_t company, std::uint32_t platoon, std::int32_t stationID, const KQVector3& position,
                    const KQVector3& facing, float facingDistance, std::int32_t priority, std::uint8_t flag);
    // A respawned soldier's AI bound to his new body and reset; false without an AI.
    bool ResetHumanAI(std::uint32_t gameObjectID);
    // A respawned vehicle's AI emptied; false without an AI.
    bool RestartVehicleAI(std::uint32_t gameObjectID);
    bool HasPlatoonAI(std::uint32_t company, std::uint32_t platoon) const;
    bool HasFireTeamAI(std::uint32_t company, std::uint32_t platoon, std::uint32_t team) const;
    // The fire team's script emptied.
    void ResetFireTeamAI(std::uint32_t company, std::uint32_t platoon, std::uint32_t team);
    // What the simulation's force creation and respawn reach the manager through.
    ISimForceAI& GetForces() { return mForces; }

    // ---- lookups (null when a level is missing)
    // Indices compare unsigned: a negative one is past the end.
    CompanyAI* GetCompanyAI(std::uint32_t company) const;
    PlatoonAI* GetPlatoonAI(std::int32_t company, std::int32_t platoon) const;
    FireTeamAI* GetFireTeamAI(std::int32_t company, std::int32_t platoon, std::int32_t team) const;
    // A member index at or past the fire team's count answers null (asserted).
    IHumanAI* GetHumanAIAt(std::int32_t company, std::int32_t platoon, std::int32_t team, std::int32_t member) const;
    IHumanAI* GetHumanAIByID(std::uint32_t gameObjectID) const;
    // Every fire team that knew the vehicle as an enemy forgets it; answers how many knew it.
    std::uint32_t ForgetDestroyedVehicle(std::uint32_t vehicleID) const;
    // The soldier's AI at his company, platoon, fire-team and member indices.
    IHumanAI* GetHumanAI(const IVokSimController* soldier) const;
    VehicleAIBase* GetVehicleAIByID(std::uint32_t gameObjectID) const;
    // The vehicle's company's AI whose controller id is the vehicle's (asserts "controller",
    // "controller->IsSimVehicle()" and "companyai").
    VehicleAIBase* GetVehicleAI(const IVokSimController* vehicle) const;
    // The first platoon, companies and platoons in index order, with a soldier of that id.
    PlatoonAI* FindPlatoonAIOfHuman(const std::int32_t& gameObjectID) const;
    // The first platoon that the player controls.
    PlatoonAI* GetPlayerPlatoonAI() const;
    IPathFinder* GetPathFinder() const { return mPathFinder; }
    // The vehicle grids of the loaded mission (the simulation builds them from the mission's
    // vehicle grid file); null without a simulation.
    const VehiclePathList* GetPathList() const;
    // Another list in place of the simulation's (a test's, a tool's); null goes back to it.
    void SetPathList(const VehiclePathList* list) { mPathList = list; }
    // The vehicle path networks (owned), one per path of GetPathList, made anew at each
    // mission load by BuildVehiclePaths (VokAIMgrVehiclePaths.cpp). GetVehiclePath is null
    // for an index out of the list.
    VehiclePath* NewVehiclePath();
    void ClearVehiclePaths();
    void BuildVehiclePaths();
    VehiclePath* GetVehiclePath(std::int32_t index) const;
    std::uint32_t GetNumVehiclePaths() const { return mVehiclePaths.Size(); }
    std::uint32_t GetNumCompanyAIs() const { return mCompanies.Size(); }
    std::uint32_t GetNumFireTeams() const;
    std::uint32_t GetNumHumanAIs() const { return mHumanAIs.Size(); }
    std::uint32_t GetNumVehicleAIs() const;

    // ---- world queries over the simulation's controllers (live: not dead, not disabled,
    // its scene node's state flag clear)
    // Every live soldier within radius + 5 of the point in the ground plane runs from it: a
    // fresh RunFromExplosionBehavior at the front of his script (one without an AI is passed).
    void ScatterHumansFrom(const KQVector3& point, float radius, float minRunDistance) const;
    // The nearest live vehicle under 60 of another team that the seeker can engage: with
    // airOnly no ground vehicle; from a free-standing gun only ground ones, and the gun he
    // mans must aim at it.
    VokSimController* FindNearestEnemyVehicle(const IHumanAI* seekerAI, bool airOnly) const;
    // A live gun, free or his own, that aims at the target, within range: a mounted one ends
    // the search; of the free-standing ones the nearest. Both: one of them at random.
    VokSimController* FindGunForTarget(const IHumanAI* seekerAI, const KQVector3& target, float range,
                                       bool mountedOnly) const;
    // Where to aim at the vehicle: its position, or with weak points its engine or the gas
    // tank kept (picked again at most once a second while keepGasTank and the index is not -1).
    void GetVehicleAimPoint(const VokSimController* vehicle, const KQVector3& attacker, bool useWeakPoints,
                            bool& keepGasTank, std::int32_t& gasTankIndex, float& nextPickTime,
                            KQVector3& aimPoint) const;
    // Cover near the origin from the threat: the ground vehicles' cover points (the company's
    // own live ones, any wreck) within (radius + 10), then the cover-point manager's search
    // with that candidate as the best so far. found is kept unless a better point is found.
    bool FindCover(const KQVector3& origin, const KQVector3& threat, float searchRadius, std::int32_t company,
                   bool destroyedOnly, CoverPoint*& found) const;
    // Cover along the way from start to end, scored by the way's corridor.
    bool FindCoverBetween(const KQVector3& start, const KQVector3& end, const KQVector3& threat, std::int32_t company,
                          bool destroyedOnly, float minDistance, float maxLineDistance, CoverPoint*& found) const;
    // Whether a shot from start reaches end (a sphere of the sweep swept, else a ray, 30 past
    // it; the filter bits pass over bodies as a ray's mask does, the caster is passed over);
    // without a target, nothing hit or a hit more than 0.25 past end; with a target, whether it
    // hits the target or, for a vehicle, its driver, a rider or what it carries. A start on the
    // end casts nothing and is clear. The hit point is where the ray met, or the sphere's
    // centre when it touched.
    bool HasLineOfFire(const KQVector3& start, const KQVector3& end, float sweepRadius, std::uint32_t filterBits,
                       const VokSimController* targetVehicle, const VokSimController* caster,
                       KQVector3& hitPoint) const;
    // The answer of a cast: hit or not, the controller hit and where, for a shot of range.
    static bool IsLineOfFireClear(bool hit, const VokSimController* hitController, const KQVector3& hitPoint,
                                  const KQVector3& start, float range, const VokSimController* targetVehicle);

    // The commanding soldier (-1: none, nothing) gives the order's hand signal (914 to every
    // system of the simulation channel); orders without a signal give none. Hold fire signals
    // 1 while his platoon holds fire, else 0.
    void SignalOrder(std::int32_t commanderID, std::int32_t orderType) const;
    // The hand signal of an order type; -1 for none (hold fire: by holdingFire).
    static std::int32_t GetOrderHandSignal(std::int32_t orderType, bool holdingFire);

    // ---- squad orders (VokAIMgrOrders.cpp)
    // Whether the commander's platoon can take an order of that type now (its validations
    // without reports); false without a platoon.
    bool CanIssueOrder(const std::int32_t& commanderID, const KQVector3& targetPos, VokSimController* targetController,
                       std::int32_t orderType) override;
    // The commander's platoon's current order (0 without a platoon), its holds.
    std::int32_t GetCurrentOrder(const std::int32_t& commanderID) const;
    bool IsHoldingPosition(const std::int32_t& commanderID) const override;
    bool IsHoldingFire(const std::int32_t& commanderID) const override;
    std::int32_t GetPlatoonState(const std::int32_t& commanderID) const override;
    // A soldier detached for an order goes back to the fire team he came from.
    bool ReturnToHomeFireTeam(IHumanAI* humanAI) const;

    // Each soldier whose alert level differs from the one last sent: one message of (id,
    // level) pairs to the slaves of the simulation channel; none when nothing changed.
    void SendAlertLevelUpdates(const VokSimulationMgr& sim);
    // The selected vehicle grid's nodes and links, and the route between the chosen nodes
    // (the console variables gNavSetIndex, gNavSetStart, gNavSetEnd), as debug shapes.
    void DrawVehicleGrid() const;

    // ---- stream form: u32 company count, then each company's form. A saved game's part is
    // read whole into scratch (ReadSaved) and appended after the companies there (ApplySaved).
    void Write(std::ostream& out) const override;
    void Read(std::istream& in) override;
    bool ReadSaved(std::istream& in) override;
    void ApplySaved() override;
    void DropSaved() override;

    // ---- IDruvoTargets
    DruvoHandle FindObjectAI(std::int32_t objectID) override;
    DruvoHandle FindPlatoonAI(std::uint32_t company, std::uint32_t platoon) override;
    DruvoHandle FindFireTeamAI(std::uint32_t company, std::uint32_t platoon, std::uint32_t team) override;
    DruvoHandle GetTopBehavior(DruvoHandle ai) override;
    DruvoHandle GetNextBehavior(DruvoHandle behavior) override;
    void BreakInAI(DruvoHandle ai) override;
    void BreakInBehavior(DruvoHandle behavior) override;
    const char* GetBehaviorName(std::uint32_t index) override { return GetBehaviorName(static_cast<std::int32_t>(index)); }
    std::uint32_t GetNumEdges() override;
    void GetEdge(std::uint32_t index, float& x1, float& y1, float& x2, float& y2, bool& passable) override;
    std::uint32_t GetNumCylinders(std::uint32_t stance) override;
    void GetCylinder(std::uint32_t stance, std::uint32_t index, float& x, float& y, float& radius) override;

private:
    VokAIMgr() : mForces(*this) {}
    // The three vehicle creations by kind, with the kind's line for a missing company.
    VehicleAIBase* CreateVehicleAIOf(VehicleAIBase::Kind kind, std::uint32_t company, std::uint32_t vehicle,
                                     const char* name, std::uint32_t controllerID);
    // Every soldier AI is handed its body of this frame; one whose soldier is gone is deleted.
    void FollowBodies();
    // Where the AI of that id sits in mHumanAIs, or where it would go.
    std::uint32_t LowerBound(std::uint32_t gameObjectID) const;
    // The soldier index made again from the fire teams' members.
    void IndexHumanAIs();
    void DeleteCompanies();
    // The 58 pools, in the table's order; their teardowns kept in that order.
    void InitPools();
    void RegisterOrderHandlers();
    // The squad orders' handlers: the sender and payloads checked, then in single player the
    // commander's platoon carries the order out and the player sees its feedback; in
    // multiplayer the commander only gives the order's hand signal.
    void OnOrder(KQGameMessage* msg);
    // A fire team's ordered combat rule, in every mode.
    void OnSetCombatROE(KQGameMessage* msg);
    // A soldier was hit: his fire team reacts as shot at.
    void OnHumanDamaged(KQGameMessage* msg);
    // The Action phase with the game objects' updates on: the only time the hierarchy runs.
    static bool IsHierarchyRunning();
    // Reads count companies into out, appended; false when the bytes do not fit.
    bool ReadCompanies(VokStreamReader& in, KQArray<CompanyAI*>& out) const;

    VokAIForces mForces;
    bool mAIEnabled = true;
    std::int32_t mDebugDisplayMode = 0;
    IPathFinder* mPathFinder = nullptr;
    const VehiclePathList* mPathList = nullptr;
    KQArray<VehiclePath*> mVehiclePaths{1};
    // Owned: the companies by index (each owning its platoons and vehicles).
    KQArray<CompanyAI*> mCompanies{4};
    // The companies of a saved game read by ReadSaved, waiting for ApplySaved.
    KQArray<CompanyAI*> mSaved{4};
    bool mHasSaved = false;
    BehaviorPoolTearDown mTearDowns[kNumBehaviorClasses] = {};
    std::uint32_t mNumTearDowns = 0;
    // Every soldier AI by its soldier's id, ascending (the fire teams own them).
    KQArray<IHumanAI*> mHumanAIs{16};
    struct AlertChange {
        std::uint32_t mID;
        std::int32_t mLevel;
    };
    KQArray<AlertChange> mAlertChanges{16};
};
