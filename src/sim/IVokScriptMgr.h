// IVokScriptMgr: the script manager: runs the missions' compiled scripts on the host, as the rest of the game
// reaches it. Get answers null until VokScriptMgr::Create has made it.
#pragma once

#include <cstdint>
#include <istream>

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
    // Forgets the loaded script and everything it set (also before every load).
    virtual void Reset() {}
    // The decoded compiled script (string table, then blocks); false when it does not read.
    virtual bool Load(std::istream& in) {
        (void)in;
        return false;
    }
    // The mission's objects exist: the script's pre-action event.
    virtual void FirePreAction() {}
    // The rules manager's notice that the mission's time limit ran out (at most once a mission).
    virtual void OnGameTimerExpired() {}
    // A demolition charge was placed (the point).
    virtual void FireDemoChargePlaced(const KQVector3& point) { (void)point; }
    // A player's designator began to mark a laze point (the point), and stopped marking it.
    virtual void FireAILazeBegun(const KQVector3& point) { (void)point; }
    virtual void FireAILazeInterrupted() {}
    virtual void FireAIJoinedKorrinEscort() {}
    // The game object was destroyed; an escort of the object began, was aborted, was completed.
    virtual void FireMapObjectDestroyed(std::uint32_t objectID) { (void)objectID; }
    virtual void FireEscortInitiated(std::uint32_t objectID) { (void)objectID; }
    virtual void FireEscortAborted(std::uint32_t objectID) { (void)objectID; }
    virtual void FireEscortCompleted(std::uint32_t objectID) { (void)objectID; }
    // The screen went black; a player skipped a cinematic.
    virtual void FireBlack() {}
    virtual void FireSkipCinematic() {}
    // The rules manager's notice that a company reached the score limit (at most once a mission).
    virtual void FireScoreLimitReachedForGame() {}
    // An end condition has fired and the end of the game is counting down.
    virtual bool IsGameEnded() const { return false; }

    // A mission's compiled script as stored (two letters a byte): decoded and loaded; false,
    // with a line on channel 0, when it does not read.
    virtual bool LoadCompiledScript(const char* compiled) {
        (void)compiled;
        return false;
    }
    // After the pre-action step of a mission load: the insertion zones handed to the companies,
    // in a random order (and sides swapped at random) when random is on (option bit 10).
    virtual void ChooseInsertionZones(bool random) { (void)random; }

    // The zones of the mission that the scripts hand out (null, or kInvalidScriptZone, when
    // there is none): a company's insertion zone; a respawn zone chosen for a company; the next
    // (or, backward, previous) respawn zone of a company after a given one; the first zone of the
    // mission's setup with a script id.
    static constexpr std::int32_t kInvalidScriptZone = -1;
    virtual const SetupFileZoneEntry* GetInsertionZone(std::uint32_t company) const {
        (void)company;
        return nullptr;
    }
    virtual const SetupFileZoneEntry* GetRespawnZone(std::uint32_t company) const {
        (void)company;
        return nullptr;
    }
    virtual std::int32_t GetNextRespawnZoneID(std::uint32_t company, std::int32_t current, bool forward) const {
        (void)company;
        (void)current;
        (void)forward;
        return kInvalidScriptZone;
    }
    virtual const SetupFileZoneEntry* FindZone(std::int32_t zoneID) const {
        (void)zoneID;
        return nullptr;
    }
};
