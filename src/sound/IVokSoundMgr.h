// IVokSoundMgr: the sound manager as the rest of the game reaches it. Get answers null
// until VokSoundMgr::Create has made it.
#pragma once

#include <cstdint>

#include "frame/manager/KQServiceSlot.h"

class KQManager;

class IVokSoundMgr : public KQServiceSlot<IVokSoundMgr> {
public:
    virtual ~IVokSoundMgr() = default;

    // 0, or the status of the first initialisation step that failed.
    virtual std::int32_t Initialize() = 0;
    // The manager's runnable.
    virtual KQManager* GetManager() = 0;
    // Stops the menu music when it plays and is not held.
    virtual void StopMenuStream() = 0;
};
