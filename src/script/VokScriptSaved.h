// VokScriptSaved: a saved script state as read, whole and checked, before it replaces the live script.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/text/KQString.h"
#include "script/VokScriptMgr.h"
#include "sim/respawn/EnemyRespawn.h"

// Holds a saved script state as plain values, filled in stream order by ParseSaved and carried
// into the manager by TakeSaved. The blocks are owned here until TakeSaved releases them to the
// live block list. The fixed arrays are matched to the manager's members by index alone, so their
// order must agree with Write.
struct VokScriptMgr::SavedState {
    std::vector<std::pair<std::int32_t, KQString>> strings;
    std::vector<std::unique_ptr<Block>> blocks;
    std::vector<std::int32_t> enabled;
    // Positions in blocks, one for each queued run, in queue order; a block queued twice appears
    // twice.
    std::vector<std::uint32_t> pending;
    std::vector<Timer> timers;
    std::int32_t nextTimerID = -1;
    float scriptTime = 0.0f;
    float nextPollTime = 1.0f;
    std::vector<std::pair<std::int32_t, bool>> flags;
    std::vector<std::pair<std::int32_t, std::int32_t>> counters;
    std::vector<std::pair<std::int32_t, std::uint32_t>> objects;
    std::vector<std::pair<std::int32_t, std::uint32_t>> units;
    std::vector<std::pair<std::int32_t, std::int32_t>> zones;
    std::vector<std::pair<std::int32_t, std::int32_t>> effectIDs;
    bool reserved[3] = {};
    std::int32_t insertion[8] = {};
    bool respawnFlags[3] = {};
    std::int32_t slots[37] = {};
    bool gameEnded = false;
    float endGameTimer = 0.0f;
    std::int32_t gameResult = 0;
    std::int32_t winnerCompany = -1;
    KQString winnerName;
    bool startFlags[6] = {};
    std::vector<ScriptEffect> effects;
    EnemyRespawn::State respawn;
};
