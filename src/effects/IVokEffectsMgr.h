// IVokEffectsMgr: the effects manager: world, weather and full-screen effects, as the rest of the game
// reaches it. Get answers null until VokEffectsMgr::Create has made it.
#pragma once

#include <cstdint>

#include "frame/manager/KQServiceSlot.h"

class KQManager;

class IVokEffectsMgr : public KQServiceSlot<IVokEffectsMgr> {
public:
    virtual ~IVokEffectsMgr() = default;

    // 0, or the status of the first initialisation step that failed.
    virtual std::int32_t Initialize() = 0;
    // The manager's runnable, as the game manager holds it.
    virtual KQManager* GetManager() = 0;
};
