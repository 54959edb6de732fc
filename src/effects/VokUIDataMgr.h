// VokUIDataMgr: the user-interface data manager: the motion and bone tables of the interface's characters. Created by the game manager, which neither initialises, adds nor deletes it.
// One instance; Create makes it and installs it behind IVokUIDataMgr::Get.
#pragma once

#include <cstdint>

#include "effects/IVokUIDataMgr.h"
#include "frame/manager/KQManager.h"

inline constexpr std::uint16_t kClassID_VokUIDataMgr = 154;

class VokUIDataMgr : public IVokUIDataMgr, public KQManager {
public:
    // The existing manager, or a new one installed behind IVokUIDataMgr::Get.
    static VokUIDataMgr* Create();
    static VokUIDataMgr* Get() { return IVokUIDataMgr::InstalledAs<VokUIDataMgr>(); }
    ~VokUIDataMgr() override;

    std::int32_t Initialize() override { return KQManager::Initialize(); }
    VokUIDataMgr* GetManager() override { return this; }
    std::int32_t RegisterMessageHandlers() override { return 0; }
    const char* GetName() const override { return "Sim Data Manager"; }
    std::uint16_t GetClassID() const override { return kClassID_VokUIDataMgr; }

private:
    VokUIDataMgr() = default;
};
