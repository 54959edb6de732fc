// IVokScriptMgr: the script manager: runs the missions' compiled scripts on the host, as the rest of the game
// reaches it. Get answers null until VokScriptMgr::Create has made it.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"
#include "frame/manager/KQServiceSlot.h"

class KQManager;
class SetupFileZoneEntry;

class IVokScriptMgr : public KQServiceSlot<IVokScriptMgr> {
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
    // A mission's compiled script (stored encoded) to run; ResetScript forgets the last.
    virtual void LoadMissionScript(const char* compiled) { (void)compiled; }
    virtual void ResetScript() {}
    // The mission's objects exist: the script's pre-action event.
    virtual void FirePreAction() {}
    // A player's designator began to mark a laze point (the point), and stopped marking it.
    virtual void FireAILazeBegun(const KQVector3& point) { (void)point; }
    virtual void FireAILazeInterrupted() {}
    // Multiplayer games with the random-respawn option order the enemy respawn groups at random.
    virtual void SetRandomRespawnOrder(bool on) { (void)on; }

    // The zones of the mission that the scripts hand out (null, or kInvalidScriptZone, when
    // there is none): a company's insertion zone; the respawn zone of an id; a respawn zone
    // chosen for a company; the next (or previous) respawn zone of a company after a given one.
    static constexpr std::int32_t kInvalidScriptZone = -1;
    virtual const SetupFileZoneEntry* GetInsertionZone(std::uint32_t company) const {
        (void)company;
        return nullptr;
    }
    virtual const SetupFileZoneEntry* GetRespawnZone(std::int32_t zoneID) const {
        (void)zoneID;
        return nullptr;
    }
    virtual std::int32_t ChooseRespawnZone(std::uint32_t company) {
        (void)company;
        return kInvalidScriptZone;
    }
    virtual std::int32_t GetAdjacentRespawnZone(std::uint32_t company, std::int32_t after, bool next) const {
        (void)company;
        (void)after;
        (void)next;
        return kInvalidScriptZone;
    }
};
