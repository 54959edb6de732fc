// IVokUIDataMgr: the user-interface data manager: the motion and bone tables of the interface's characters, as the rest of the game
// reaches it. Get answers null until VokUIDataMgr::Create has made it.
#pragma once

#include <cstdint>

#include "frame/manager/KQServiceSlot.h"

class KQManager;

class IVokUIDataMgr : public KQServiceSlot<IVokUIDataMgr> {
public:
    virtual ~IVokUIDataMgr() = default;

    // 0, or the status of the first initialisation step that failed.
    virtual std::int32_t Initialize() = 0;
    // The manager's runnable, as the game manager holds it.
    virtual KQManager* GetManager() = 0;
};
