// IVokDataMgr: the data manager as the rest of the game reaches it: the game's static
// data tables (weapons, vehicles, game types, missions, ...). Get answers null until
// the game manager has installed one.
#pragma once

#include <cstdint>

#include "frame/manager/KQServiceSlot.h"

class KQManager;

class IVokDataMgr : public KQServiceSlot<IVokDataMgr> {
public:
    virtual ~IVokDataMgr() = default;

    // 0, or the status of the first initialisation step that failed.
    virtual std::int32_t Initialize() = 0;
    // The manager's runnable, as the game manager holds it.
    virtual KQManager* GetManager() = 0;
};
