// IVokObjectMgr: the game-object manager: the registry of networked game objects by id, as the rest of the game
// reaches it. Get answers null until VokObjectMgr::Create has made it.
#pragma once

#include <cstdint>

#include "frame/manager/KQServiceSlot.h"

class KQManager;

class IVokObjectMgr : public KQServiceSlot<IVokObjectMgr> {
public:
    virtual ~IVokObjectMgr() = default;

    // 0, or the status of the first initialisation step that failed.
    virtual std::int32_t Initialize() = 0;
    // The manager's runnable, as the game manager holds it.
    virtual KQManager* GetManager() = 0;
};
