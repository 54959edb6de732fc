// IVokObjectMgr: the game-object manager: the registry of networked game objects by id, as the rest of the game
// reaches it. Get answers null until VokObjectMgr::Create has made it.
#pragma once

#include <cstdint>

#include "frame/manager/KQServiceSlot.h"

class KQManager;
class KQVector3;

class IVokObjectMgr : public KQServiceSlot<IVokObjectMgr> {
public:
    virtual ~IVokObjectMgr() = default;

    // 0, or the status of the first initialisation step that failed.
    virtual std::int32_t Initialize() = 0;
    // The manager's runnable, as the game manager holds it.
    virtual KQManager* GetManager() = 0;
    // The world position of the game object with that id; false when there is none.
    virtual bool GetObjectPosition(std::int32_t id, KQVector3& position) const {
        (void)id;
        (void)position;
        return false;
    }
};
