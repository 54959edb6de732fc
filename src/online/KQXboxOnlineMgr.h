// KQXboxOnlineMgr: the online services manager, the game manager's last child. Of the service it
// keeps the Live tasks: tasks handed over are pumped every frame and their results reported to
// their owners. One instance; Create makes it and installs it behind IKQXboxOnlineMgr::Get.
#pragma once

#include <cstdint>

#include "frame/manager/KQManager.h"
#include "netgame/IKQXboxOnlineMgr.h"
#include "online/tasks/KQXboxOnlineTaskMgr.h"

class KQXboxOnlineMgr : public IKQXboxOnlineMgr, public KQManager {
public:
    // The existing manager, or a new one installed behind IKQXboxOnlineMgr::Get.
    static KQXboxOnlineMgr* Create();
    static KQXboxOnlineMgr* Get() { return IKQXboxOnlineMgr::InstalledAs<KQXboxOnlineMgr>(); }
    ~KQXboxOnlineMgr() override;

    std::int32_t Initialize() override { return KQManager::Initialize(); }
    KQXboxOnlineMgr* GetManager() override { return this; }
    std::int32_t RegisterMessageHandlers() override { return 0; }
    const char* GetName() const override { return "XboxOnline"; }
    std::uint16_t GetClassID() const override { return 0; }
    // No recent-players list is kept yet.
    void MoveUserToDepartedOnUIXPlayerList(KQPlayersListItem*) override {}

    // --- The Live tasks.
    void AddTask(plat::OnlineTaskHandle task, std::uint16_t taskID, bool persistent) override {
        mTaskMgr.AddTask(task, taskID, persistent);
    }
    void RemoveTask(plat::OnlineTaskHandle task) override { mTaskMgr.RemoveTask(task); }
    void DeactivateTask(plat::OnlineTaskHandle task) override { mTaskMgr.DeactivateTask(task); }
    const KQXboxOnlineTaskMgr& GetTaskMgr() const { return mTaskMgr; }
    void Update() override;
    // Every task left is closed and reported shut down.
    void Shutdown() override;

private:
    KQXboxOnlineMgr() = default;

    KQXboxOnlineTaskMgr mTaskMgr;
};
