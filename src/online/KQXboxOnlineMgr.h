// KQXboxOnlineMgr: the online services manager, the game manager's last child. Of the service it
// keeps the task pump: tasks handed over are polled every frame and their end reported to their
// owners. Without a service it has no team, no friend's invitation and no service entry to probe.
// One instance; Create makes it and installs it behind IKQXboxOnlineMgr::Get.
#pragma once

#include <cstdint>

#include "frame/manager/KQManager.h"
#include "netgame/IKQXboxOnlineMgr.h"

class KQXboxOnlineMgr : public IKQXboxOnlineMgr, public KQManager {
public:
    // Tasks pumped at once; a task past them is closed at once and reported shut down.
    static constexpr std::uint32_t kMaxTasks = 16;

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

    // --- The task pump.
    void AddTask(std::uint16_t owner, plat::OnlineTaskHandle task, bool persistent) override;
    // Closes the task; one that still ran is reported shut down to its owner.
    void CloseTask(plat::OnlineTaskHandle task) override;
    std::uint32_t GetTaskCount() const { return mTaskCount; }
    // Polls every task; one that stops pending is reported once (a persistent one each time its
    // status changes).
    void Update() override;
    // Every task left is closed and reported shut down.
    void Shutdown() override;

private:
    KQXboxOnlineMgr() = default;
    struct Task {
        std::uint16_t mOwner = 0;
        plat::OnlineTaskHandle mHandle = nullptr;
        bool mPersistent = false;
        std::int32_t mReported = plat::kOnlineTask_Pending;
    };
    void RemoveAt(std::uint32_t index, bool reportShutdown);

    Task mTasks[kMaxTasks];
    std::uint32_t mTaskCount = 0;
};
