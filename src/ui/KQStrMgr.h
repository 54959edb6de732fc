// KQStrMgr: the string-table manager: the game's localised texts and colours by 32-bit
// id. One instance, made by the game manager at start-up; no tables are loaded yet.
#pragma once

#include "frame/manager/KQServiceSlot.h"

class KQStrMgr : public KQServiceSlot<KQStrMgr> {
public:
    // Makes the manager when none exists; answers it.
    static KQStrMgr* Create();
    static KQStrMgr* Instance() { return Get(); }
    static void Destroy();

private:
    KQStrMgr() = default;
};
