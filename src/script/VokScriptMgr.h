// VokScriptMgr: the script manager: runs the missions' compiled scripts on the host. Created by the game manager in its second batch; for now it initialises and does nothing.
// One instance; Create makes it and installs it behind IVokScriptMgr::Get.
#pragma once

#include <cstdint>

#include "script/IVokScriptMgr.h"
#include "frame/manager/KQManager.h"

inline constexpr std::uint16_t kClassID_VokScriptMgr = 155;

class VokScriptMgr : public IVokScriptMgr, public KQManager {
public:
    // The existing manager, or a new one installed behind IVokScriptMgr::Get.
    static VokScriptMgr* Create();
    static VokScriptMgr* Get() { return IVokScriptMgr::InstalledAs<VokScriptMgr>(); }
    ~VokScriptMgr() override;

    std::int32_t Initialize() override { return KQManager::Initialize(); }
    VokScriptMgr* GetManager() override { return this; }
    std::int32_t RegisterMessageHandlers() override { return 0; }
    const char* GetName() const override { return "Script"; }
    std::uint16_t GetClassID() const override { return kClassID_VokScriptMgr; }

private:
    VokScriptMgr() = default;
};
