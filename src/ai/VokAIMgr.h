// VokAIMgr: the AI manager: makes the AIs of the companies, platoons, fire teams, soldiers and
// vehicles as the simulation creates the forces (its ISimForceAI), steps them once a frame of
// the Action phase and, on the simulation's master, tells the other systems the soldiers'
// changed alert levels. Created by the game manager in its second batch; one instance behind
// IVokAIMgr::Get (and ISimForceAI::Get).
#pragma once

#include <cstdint>

#include "ai/IVokAIMgr.h"
#include "core/containers/KQArray.h"
#include "frame/manager/KQManager.h"
#include "simulation/forces/ISimForceAI.h"

class AI;
class CompanyAI;
class FireTeamAI;
class IHumanAI;
class IVokSimController;
class PlatoonAI;
class SetupFileData;
class VehiclePathList;
class VokSimulationMgr;

inline constexpr std::uint16_t kClassID_VokAIMgr = 146;

// The plan of that editor id (assertion "planentry" when the setup has none) taken by the fire
// team: its platoon's script must be empty (asserted), its own script is emptied. False when
// no plan has the id.
bool AssignFireTeamPlan(FireTeamAI& team, const SetupFileData& setup, std::int32_t veskID);
// The same for a vehicle's AI.
bool AssignVehiclePlan(AI& vehicle, const SetupFileData& setup, std::int32_t veskID);

class VokAIMgr : public IVokAIMgr, public KQManager, public ISimForceAI {
public:
    // The existing manager, or a new one installed behind IVokAIMgr::Get and ISimForceAI::Get.
    static VokAIMgr* Create();
    static VokAIMgr* Get() { return IVokAIMgr::InstalledAs<VokAIMgr>(); }
    ~VokAIMgr() override;

    std::int32_t Initialize() override { return KQManager::Initialize(); }
    VokAIMgr* GetManager() override { return this; }
    std::int32_t RegisterMessageHandlers() override { return 0; }
    const char* GetName() const override { return "AI"; }
    std::uint16_t GetClassID() const override { return kClassID_VokAIMgr; }

    // Nothing while the game clock is paused or stands still; in the Action phase, while the
    // simulation's objects update: the soldiers' AIs find their bodies, every company steps
    // its platoons and they their fire teams, and the master sends the changed alert levels.
    void Update() override;
    // A new mission: AI on, no debug display, no AIs (the forces' creation makes them again).
    void Reset() override;

    bool IsAIEnabled() const { return mAIEnabled; }
    void ToggleAI() { mAIEnabled = !mAIEnabled; }
    bool IsAIInfoDisplayed() const { return mDebugDisplayMode == 1; }
    bool IsROEDisplayed() const { return mDebugDisplayMode == 2; }
    void ToggleAIInfoDisplay() { mDebugDisplayMode = mDebugDisplayMode == 1 ? 0 : 1; }
    void ToggleROEDisplay() { mDebugDisplayMode = mDebugDisplayMode == 2 ? 0 : 2; }

    // ---- ISimForceAI: each AI is made once, under the AI of the unit above it (a line and
    // false when that is missing or the AI exists already).
    bool CreateCompanyAI(std::uint32_t company, const char* name) override;
    bool CreatePlatoonAI(std::uint32_t company, std::uint32_t platoon, const char* name) override;
    // Stations come with the platoons' own AI; nothing is kept yet.
    void AddStation(std::uint32_t, std::uint32_t, std::int32_t, const KQVector3&, const KQVector3&, float, std::int32_t,
                    std::uint8_t) override {}
    bool CreateFireTeamAI(std::uint32_t company, std::uint32_t platoon, std::uint32_t team, const char* name,
                          bool scriptControlled) override;
    void AssignFireTeamPlan(std::uint32_t company, std::uint32_t platoon, std::uint32_t team,
                            const SetupFileData& setup, std::int32_t planID) override;
    // The installed factory's AI, a member of its fire team, bound to its soldier.
    bool CreateHumanAI(std::uint32_t company, std::uint32_t platoon, std::uint32_t team, std::uint32_t member,
                       const char* name, std::uint32_t gameObjectID) override;
    // The installed factory's AI, one of its company's vehicle AIs.
    bool CreateVehicleAI(VehicleKind kind, std::uint32_t company, std::uint32_t vehicle, const char* name,
                         std::uint32_t gameObjectID) override;
    void AssignVehiclePlan(std::uint32_t gameObjectID, const SetupFileData& setup, std::int32_t planID) override;
    bool ResetHumanAI(std::uint32_t gameObjectID) override;
    bool RestartVehicleAI(std::uint32_t gameObjectID) override;
    bool HasPlatoonAI(std::uint32_t company, std::uint32_t platoon) const override;
    bool HasFireTeamAI(std::uint32_t company, std::uint32_t platoon, std::uint32_t team) const override;
    // The player's fire team has no behaviour that listens yet: true when the soldier has an AI.
    bool NotifyPlayerStartedShooting(std::uint32_t gameObjectID) override { return GetHumanAIByID(gameObjectID) != nullptr; }
    bool NotifyPlayerThrewItem(std::uint32_t gameObjectID) override { return GetHumanAIByID(gameObjectID) != nullptr; }
    // The fire team's script emptied.
    void ResetFireTeamAI(std::uint32_t company, std::uint32_t platoon, std::uint32_t team) override;

    // ---- lookups (null when there is none)
    CompanyAI* GetCompanyAI(std::int32_t company) const;
    PlatoonAI* GetPlatoonAI(std::int32_t company, std::int32_t platoon) const;
    FireTeamAI* GetFireTeamAI(std::int32_t company, std::int32_t platoon, std::int32_t team) const;
    IHumanAI* GetHumanAIByID(std::uint32_t gameObjectID) const;
    IHumanAI* GetHumanAI(const IVokSimController* soldier) const;
    AI* GetVehicleAIByID(std::uint32_t gameObjectID) const;
    AI* GetVehicleAI(const IVokSimController* vehicle) const;
    // The simulation's vehicle paths of the loaded mission; null without a simulation.
    const VehiclePathList* GetPathList() const;
    std::uint32_t GetNumCompanyAIs() const { return mCompanies.Size(); }
    std::uint32_t GetNumFireTeams() const { return mFireTeams.Size(); }
    std::uint32_t GetNumHumanAIs() const { return mHumanAIs.Size(); }
    std::uint32_t GetNumVehicleAIs() const { return mVehicleAIs.Size(); }

    // Each soldier whose alert level differs from the one last sent: one message of (id,
    // level) pairs to the slaves of the simulation channel; none when nothing changed.
    void SendAlertLevelUpdates(const VokSimulationMgr& sim);

private:
    VokAIMgr() = default;
    // Every soldier AI is handed its body of this frame; one whose soldier is gone is deleted.
    void FollowBodies();
    // Where the AI of that id sits in mHumanAIs, or where it would go.
    std::uint32_t LowerBound(std::uint32_t gameObjectID) const;
    void DeleteAIs();

    bool mAIEnabled = true;
    std::int32_t mDebugDisplayMode = 0;
    // Owned: the companies by index (each owning its platoons), every fire team (each owning
    // its members) and every vehicle AI.
    KQArray<CompanyAI*> mCompanies{2};
    KQArray<FireTeamAI*> mFireTeams{4};
    KQArray<AI*> mVehicleAIs{2};
    // Every soldier AI by its soldier's id, ascending (the fire teams own them).
    KQArray<IHumanAI*> mHumanAIs{16};
    struct AlertChange {
        std::uint32_t mID;
        std::int32_t mLevel;
    };
    KQArray<AlertChange> mAlertChanges{16};
};
