// IVokAIMgr: the AI manager: steps the computer-controlled forces (companies, platoons, fire teams,
// soldiers, vehicles) once a frame, as the rest of the game
// reaches it. Get answers null until VokAIMgr::Create has made it.
#pragma once

#include <cstdint>

#include "frame/manager/KQServiceSlot.h"

class KQManager;

class IVokAIMgr : public KQServiceSlot<IVokAIMgr> {
public:
    virtual ~IVokAIMgr() = default;

    // 0, or the status of the first initialisation step that failed.
    virtual std::int32_t Initialize() = 0;
    // The manager's runnable, as the game manager holds it.
    virtual KQManager* GetManager() = 0;
};
