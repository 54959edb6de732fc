// IVokEffectsMgr: the effects manager: world, weather and full-screen effects, as the rest of the game
// reaches it. Get answers null until VokEffectsMgr::Create has made it.
#pragma once

#include <cstdint>

class KQManager;

class IVokEffectsMgr {
public:
    virtual ~IVokEffectsMgr() = default;

    // 0, or the status of the first initialisation step that failed.
    virtual std::int32_t Initialize() = 0;
    // The manager's runnable, as the game manager holds it.
    virtual KQManager* GetManager() = 0;

    static IVokEffectsMgr* Get() { return Slot(); }
    // Installs the manager (null removes it); answers the one installed before.
    static IVokEffectsMgr* Set(IVokEffectsMgr* manager) {
        IVokEffectsMgr* previous = Slot();
        Slot() = manager;
        return previous;
    }

private:
    static IVokEffectsMgr*& Slot() {
        static IVokEffectsMgr* slot = nullptr;
        return slot;
    }
};
