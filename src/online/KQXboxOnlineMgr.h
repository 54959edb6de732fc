// KQXboxOnlineMgr: the online services manager: sign-in, sessions, friends and the per-frame task pump. The game manager's last child; for now it initialises and does nothing.
// One instance; Create makes it and installs it behind IKQXboxOnlineMgr::Get.
#pragma once

#include <cstdint>

#include "frame/manager/KQManager.h"
#include "netgame/IKQXboxOnlineMgr.h"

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

private:
    KQXboxOnlineMgr() = default;
};
