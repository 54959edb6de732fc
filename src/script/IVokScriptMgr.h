// IVokScriptMgr: the script manager: runs the missions' compiled scripts on the host, as the rest of the game
// reaches it. Get answers null until VokScriptMgr::Create has made it.
#pragma once

#include <cstdint>

class KQManager;

class IVokScriptMgr {
public:
    virtual ~IVokScriptMgr() = default;

    // 0, or the status of the first initialisation step that failed.
    virtual std::int32_t Initialize() = 0;
    // The manager's runnable, as the game manager holds it.
    virtual KQManager* GetManager() = 0;
    // The rules manager's notices to the mission's scripts: the mission's time limit ran
    // out, and a company reached the score limit. Each comes at most once a mission.
    virtual void OnGameTimerExpired() {}
    virtual void OnScoreLimitReached() {}

    static IVokScriptMgr* Get() { return Slot(); }
    // Installs the manager (null removes it); answers the one installed before.
    static IVokScriptMgr* Set(IVokScriptMgr* manager) {
        IVokScriptMgr* previous = Slot();
        Slot() = manager;
        return previous;
    }

private:
    static IVokScriptMgr*& Slot() {
        static IVokScriptMgr* slot = nullptr;
        return slot;
    }
};
