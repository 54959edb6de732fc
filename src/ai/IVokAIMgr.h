// IVokAIMgr: the AI manager: steps the computer-controlled forces (companies, platoons, fire teams,
// soldiers, vehicles) once a frame, as the rest of the game
// reaches it. Get answers null until VokAIMgr::Create has made it.
#pragma once

#include <cstdint>

class KQManager;

class IVokAIMgr {
public:
    virtual ~IVokAIMgr() = default;

    // 0, or the status of the first initialisation step that failed.
    virtual std::int32_t Initialize() = 0;
    // The manager's runnable, as the game manager holds it.
    virtual KQManager* GetManager() = 0;

    static IVokAIMgr* Get() { return Slot(); }
    // Installs the manager (null removes it); answers the one installed before.
    static IVokAIMgr* Set(IVokAIMgr* manager) {
        IVokAIMgr* previous = Slot();
        Slot() = manager;
        return previous;
    }

private:
    static IVokAIMgr*& Slot() {
        static IVokAIMgr* slot = nullptr;
        return slot;
    }
};
