// VokDataMgr: the data manager: loads and owns the game's static data tables. The game
// manager constructs it and installs it with SetDataMgr. For now the tables are empty.
#pragma once

#include <cstdint>

#include "frame/manager/KQManager.h"
#include "state/IVokDataMgr.h"

inline constexpr std::uint16_t kClassID_VokDataMgr = 150;

class VokDataMgr : public IVokDataMgr, public KQManager {
public:
    VokDataMgr() = default;
    // The installed data manager when it is this class, else null.
    static VokDataMgr* Get();
    ~VokDataMgr() override;

    std::int32_t Initialize() override { return KQManager::Initialize(); }
    VokDataMgr* GetManager() override { return this; }
    std::int32_t RegisterMessageHandlers() override { return 0; }
    const char* GetName() const override { return "Data"; }
    std::uint16_t GetClassID() const override { return kClassID_VokDataMgr; }
};
