// VokAIMgr: the AI manager: steps the computer-controlled forces (companies, platoons, fire teams,
// soldiers, vehicles) once a frame. Created by the game manager in its second batch; for now it initialises and does nothing.
// One instance; Create makes it and installs it behind IVokAIMgr::Get.
#pragma once

#include <cstdint>

#include "ai/IVokAIMgr.h"
#include "frame/manager/KQManager.h"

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

private:
    VokAIMgr() = default;
};
