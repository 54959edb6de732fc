// IVokDataMgr: the data manager as the rest of the game reaches it: the game's static
// data tables (weapons, vehicles, game types, missions, ...). Get answers null until
// the game manager has installed one.
#pragma once

#include <cstdint>

class KQManager;

class IVokDataMgr {
public:
    virtual ~IVokDataMgr() = default;

    // 0, or the status of the first initialisation step that failed.
    virtual std::int32_t Initialize() = 0;
    // The manager's runnable, as the game manager holds it.
    virtual KQManager* GetManager() = 0;

    static IVokDataMgr* Get() { return Slot(); }
    // Installs the manager (null removes it); answers the one installed before.
    static IVokDataMgr* Set(IVokDataMgr* manager) {
        IVokDataMgr* previous = Slot();
        Slot() = manager;
        return previous;
    }

private:
    static IVokDataMgr*& Slot() {
        static IVokDataMgr* slot = nullptr;
        return slot;
    }
};
