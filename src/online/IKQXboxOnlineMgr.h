// IKQXboxOnlineMgr: the online services manager: sign-in, sessions, friends and the per-frame task pump, as the rest of the game
// reaches it. Get answers null until KQXboxOnlineMgr::Create has made it.
#pragma once

#include <cstdint>

class KQManager;

class IKQXboxOnlineMgr {
public:
    virtual ~IKQXboxOnlineMgr() = default;

    // 0, or the status of the first initialisation step that failed.
    virtual std::int32_t Initialize() = 0;
    // The manager's runnable, as the game manager holds it.
    virtual KQManager* GetManager() = 0;

    static IKQXboxOnlineMgr* Get() { return Slot(); }
    // Installs the manager (null removes it); answers the one installed before.
    static IKQXboxOnlineMgr* Set(IKQXboxOnlineMgr* manager) {
        IKQXboxOnlineMgr* previous = Slot();
        Slot() = manager;
        return previous;
    }

private:
    static IKQXboxOnlineMgr*& Slot() {
        static IKQXboxOnlineMgr* slot = nullptr;
        return slot;
    }
};
