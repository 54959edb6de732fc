// VokAIMgr: the AI manager: steps the computer-controlled forces once a frame of the Action
// phase and, on the simulation's master, tells the other systems the soldiers' changed alert
// levels. Created by the game manager in its second batch; one instance behind IVokAIMgr::Get.
#pragma once

#include <cstdint>

#include "ai/IVokAIMgr.h"
#include "core/containers/KQArray.h"
#include "frame/manager/KQManager.h"

class FireTeamAI;
class IHumanAI;
class VokSimController;
class VokSimulationMgr;

inline constexpr std::uint16_t kClassID_VokAIMgr = 146;

class VokAIMgr : public IVokAIMgr, public KQManager {
public:
    // The existing manager, or a new one installed behind IVokAIMgr::Get.
    static VokAIMgr* Create();
    static VokAIMgr* Get() { return IVokAIMgr::InstalledAs<VokAIMgr>(); }
    ~VokAIMgr() override;

    std::int32_t Initialize() override { return KQManager::Initialize(); }
    VokAIMgr* GetManager() override { return this; }
    std::int32_t RegisterMessageHandlers() override { return 0; }
    const char* GetName() const override { return "AI"; }
    std::uint16_t GetClassID() const override { return kClassID_VokAIMgr; }

    // Nothing while the game clock is paused or stands still; in the Action phase, while the
    // simulation's objects update: the soldiers' AIs follow the simulation's soldiers, every
    // fire team steps its members, and the master sends the changed alert levels.
    void Update() override;
    // A new mission: AI on, no debug display, no AIs (they are made again from the soldiers).
    void Reset() override;

    bool IsAIEnabled() const { return mAIEnabled; }
    void ToggleAI() { mAIEnabled = !mAIEnabled; }
    bool IsAIInfoDisplayed() const { return mDebugDisplayMode == 1; }
    bool IsROEDisplayed() const { return mDebugDisplayMode == 2; }
    void ToggleAIInfoDisplay() { mDebugDisplayMode = mDebugDisplayMode == 1 ? 0 : 1; }
    void ToggleROEDisplay() { mDebugDisplayMode = mDebugDisplayMode == 2 ? 0 : 2; }

    // The fire team of that address, made when new; null (with a line) when it exists.
    FireTeamAI* CreateFireTeamAI(std::int32_t company, std::int32_t platoon, std::int32_t team);
    FireTeamAI* GetFireTeamAI(std::int32_t company, std::int32_t platoon, std::int32_t team) const;
    // The soldier's AI from the installed factory, a member of its fire team; null (with a
    // line when the fire team is missing) when none could be made.
    IHumanAI* CreateHumanAI(std::int32_t company, std::int32_t platoon, std::int32_t team, const char* name,
                            std::uint32_t gameObjectID);
    IHumanAI* GetHumanAIByID(std::uint32_t gameObjectID) const;
    std::uint32_t GetNumFireTeams() const { return mFireTeams.Size(); }
    std::uint32_t GetNumHumanAIs() const { return mHumanAIs.Size(); }

    // Each soldier whose alert level differs from the one last sent: one message of (id,
    // level) pairs to the slaves of the simulation channel; none when nothing changed.
    void SendAlertLevelUpdates(const VokSimulationMgr& sim);

private:
    VokAIMgr() = default;
    // On the master, an AI for each AI-controlled soldier of the simulation that has none;
    // every AI is handed its body, and an AI whose soldier is gone is deleted.
    void FollowSoldiers(const VokSimulationMgr& sim);
    // Where the AI of that id sits in mHumanAIs, or where it would go.
    std::uint32_t LowerBound(std::uint32_t gameObjectID) const;
    void DeleteAIs();

    bool mAIEnabled = true;
    std::int32_t mDebugDisplayMode = 0;
    // Owned: every fire team, each owning its members.
    KQArray<FireTeamAI*> mFireTeams{4};
    // Every soldier AI by its soldier's id, ascending (the fire teams own them).
    KQArray<IHumanAI*> mHumanAIs{16};
    struct AlertChange {
        std::uint32_t mID;
        std::int32_t mLevel;
    };
    KQArray<AlertChange> mAlertChanges{16};
};
