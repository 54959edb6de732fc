// VokObjectMgr: the game-object manager: the registry of networked game objects by id. Created by the game manager, which neither initialises, adds nor deletes it.
// One instance; Create makes it and installs it behind IVokObjectMgr::Get.
#pragma once

#include <cstdint>

#include "sim/IVokObjectMgr.h"
#include "frame/manager/KQManager.h"

inline constexpr std::uint16_t kClassID_VokObjectMgr = 164;

class VokObjectMgr : public IVokObjectMgr, public KQManager {
public:
    // The existing manager, or a new one installed behind IVokObjectMgr::Get.
    static VokObjectMgr* Create();
    static VokObjectMgr* Get() { return IVokObjectMgr::InstalledAs<VokObjectMgr>(); }
    ~VokObjectMgr() override;

    std::int32_t Initialize() override { return KQManager::Initialize(); }
    VokObjectMgr* GetManager() override { return this; }
    std::int32_t RegisterMessageHandlers() override { return 0; }
    const char* GetName() const override { return "Objects"; }
    std::uint16_t GetClassID() const override { return kClassID_VokObjectMgr; }

private:
    VokObjectMgr() = default;
};
