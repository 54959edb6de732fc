/*
 * Sends a platoon's fire teams round the staging areas of a zone. The first run with a zone and
 * active soldiers draws a random selection of cells in random order; after that, one team is
 * looked at per interval and, if its script is empty, sent to the next cell. The teams share one
 * cell index, so successive assignments spread them along the same list. A respawned team is sent
 * off at once, outside that rotation. Saved state holds the list and both indices, so a loaded
 * patrol carries on where it was.
 */
#include "ai/PlatoonAI.h"
#include "behaviors/PlatoonBehaviors.h"
#include "behaviors/PlatoonOrderSteps.h"
#include "behaviors/TeamMoves.h"
#include "behaviors/TeamStateChange.h"
#include "core/math/KQRandom.h"
#include "data/mission/MissionFile.h"
#include "data/mission/SetupFileData.h"
#include "frame/messages/VokStreamReader.h"
#include "state/IVokDataMgr.h"
#include "unitai/TerrainAnalysis.h"

using namespace platoon_steps;

namespace {

constexpr const char* kPatrol = PlatoonPatrolBehavior::kName;

// The first zone with the id wins. The result points into the mission's setup data and is not the
// caller's to free; it is null without a data manager, a mission or a match.
const SetupFileZoneEntry* FindZone(std::int32_t scriptID) {
    IVokDataMgr* data = IVokDataMgr::Get();
    const MissionFile* mission = data ? data->GetMission() : nullptr;
    if (!mission) return nullptr;
    const SetupFileData& setup = mission->GetSetupFileData();
    for (std::uint32_t i = 0; i < setup.GetNumZones(); ++i)
        if (setup.GetZone(i).mScriptId == scriptID) return &setup.GetZone(i);
    return nullptr;
}

}  // namespace

// The cell list and the counters keep their old values, because BeginPatrollingPaths sets them
// before any patrolling reads them.
void PlatoonPatrolBehavior::Reset() {
    mZoneID = -1;
    mOrderState = kUninitialized;
    Behavior::Reset();
}

void PlatoonPatrolBehavior::BeginPatrollingPaths(PlatoonAI& platoon) {
    Trace(*this, kPatrol, ": Leaving state ", mOrderState);
    // Set before the search, so even an empty result is not searched for again on the next run.
    mOrderState = kPatrolling;
    Trace(*this, kPatrol, ": Patrolling paths");
    const SetupFileZoneEntry* zone = FindZone(mZoneID);
    KQASSERT_TEXT(zone, "zone");
    std::uint16_t work[kMaxPatrolCells];
    std::uint32_t cellsFound = 0;
    if (zone) {
        // Reservoir sampling: every staging area of the zone ends in the work list with the
        // same chance.
        const TerrainAnalysis& grid = TerrainAnalysis::Get();
        const std::uint32_t cells = grid.GetCellCount();
        TerrainAnalysis::StagingArea area;
        for (std::uint32_t k = 0; k < cells; ++k) {
            const auto key = static_cast<std::uint16_t>(k);
            if (!grid.GetStagingArea(key, area) || !zone->Contains(area.mPoint)) continue;
            if (cellsFound < kMaxPatrolCells) work[cellsFound] = key;
            else if (platoon.Random().FloatRange(0.0f, 1.0f) < static_cast<float>(kMaxPatrolCells) / static_cast<float>(cellsFound + 1))
                work[platoon.Random().IntRange(0, kMaxPatrolCells - 1)] = key;
            // Counts areas beyond the size of the work list too, since the chance of keeping a
            // later one depends on how many came before it.
            ++cellsFound;
        }
    }
    Trace(*this, kPatrol, ": BeginPatrollingPaths found ", cellsFound, " staging areas to patrol");
    KQASSERT_TEXT(cellsFound > 1, "cellsFound > 1");
    // The assertion above does not shape the list: with one area the teams keep going to it, and
    // with none every slot becomes kNoCell.
    const std::uint32_t n = cellsFound < kMaxPatrolCells ? cellsFound : kMaxPatrolCells;
    bool taken[kMaxPatrolCells] = {};
    for (std::uint32_t l = 0; l < n; ++l) {
        // Shuffles by picking the r-th entry not yet taken. With A, B, C and draws 1, 1, 0 the
        // order is B, C, A; the range shrinks by one each round, so an untaken entry is always
        // there to be found.
        std::int32_t r = platoon.Random().IntRange(0, static_cast<std::int32_t>(n - l - 1));
        for (std::uint32_t i = 0; i < n; ++i) {
            if (taken[i]) continue;
            if (r-- == 0) {
                mPatrolCells[l] = work[i];
                taken[i] = true;
                break;
            }
        }
    }
    // PatrolWithFireTeam reads kNoCell as the end of the list and starts over.
    for (std::uint32_t l = n; l < kMaxPatrolCells; ++l) mPatrolCells[l] = kNoCell;
    mNextPatrolCell = 0;
    mNextFireTeam = 0;
    // Zero lets the call below through the time check at once.
    mNextUpdateTime = 0.0f;
    UpdatePatrolling(platoon);
}

void PlatoonPatrolBehavior::UpdatePatrolling(PlatoonAI& platoon) {
    if (Now() < mNextUpdateTime) return;
    const std::uint32_t teams = platoon.GetNumberOfFireTeams();
    FireTeamAI* team = nullptr;
    // Looks for the next active team from mNextFireTeam on, wrapping at the end. The search can
    // run out on a null or inactive team, which is why the test is repeated after the loop.
    for (std::uint32_t tries = 0; tries <= teams; ++tries) {
        if (mNextFireTeam >= teams) mNextFireTeam = 0;
        team = platoon.GetFireTeamAI(mNextFireTeam);
        if (team && IsActive(*team)) break;
        ++mNextFireTeam;
    }
    // A team still busy with its script is left alone, but its turn is used up all the same.
    if (team && IsActive(*team) && team->IsScriptEmpty()) PatrolWithFireTeam(*team);
    ++mNextFireTeam;
    mNextUpdateTime = Now() + kLookInterval;
}

// Clears the old script first, so the alertness change leads and the path follows. If no cell can
// be used, the team keeps just the alertness change.
void PlatoonPatrolBehavior::PatrolWithFireTeam(FireTeamAI& team) {
    ClearScripts(team);
    AppendChange(team, TeamStateChange::kKind_Alertness, 2, false);
    if (mNextPatrolCell >= kMaxPatrolCells) mNextPatrolCell = 0;
    if (mPatrolCells[mNextPatrolCell] == kNoCell) {
        // An empty first slot means there is nothing to patrol. A later one means the end was
        // reached: with three cells filled, index 3 goes back to 0.
        if (mNextPatrolCell == 0) return;
        mNextPatrolCell = 0;
        if (mPatrolCells[0] == kNoCell) return;
    }
    TerrainAnalysis::StagingArea area;
    const bool known = TerrainAnalysis::Get().GetStagingArea(mPatrolCells[mNextPatrolCell], area);
    // Moved on before the result is checked, so a cell the grid does not know costs one turn
    // instead of blocking the route.
    if (++mNextPatrolCell >= kMaxPatrolCells) mNextPatrolCell = 0;
    if (!known) return;
    if (TeamPathBehavior* path = TeamPathBehavior::Allocate()) {
        path->AddPoint(area.mPoint);
        team.PushBack(path);
    }
}

void PlatoonPatrolBehavior::ExecutePlatoon(PlatoonAI* platoon) {
    if (!platoon) return;
    const std::uint32_t active = platoon->GetNumActiveSoldiers();
    switch (mOrderState) {
    case kUninitialized:
        // Until a zone is set and someone is active the order stays uninitialized and tries again
        // on each run.
        if (mZoneID != -1 && active > 0) BeginPatrollingPaths(*platoon);
        return;
    case kPatrolling:
        if (active > 0) UpdatePatrolling(*platoon);
        return;
    default: KQASSERT_TEXT(false, "false"); return;
    }
}

void PlatoonPatrolBehavior::OnFireTeamRespawned(FireTeamAI* team) {
    if (!team) return;
    switch (mOrderState) {
    case kUninitialized: return;
    case kPatrolling: PatrolWithFireTeam(*team); return;
    default: KQASSERT_TEXT(false, "false"); return;
    }
}

// ReadFields takes the values in exactly this order and with these widths; change both together.
void PlatoonPatrolBehavior::WriteFields(std::ostream& out) const {
    VokPut<std::int32_t>(out, mZoneID);
    VokPut<std::int32_t>(out, mOrderState);
    VokPut<std::uint32_t>(out, mNextFireTeam);
    VokPut<float>(out, mNextUpdateTime);
    for (std::uint16_t cell : mPatrolCells) VokPut<std::uint16_t>(out, cell);
    VokPut<std::uint8_t>(out, mNextPatrolCell);
}

// Everything is read into locals and checked first, so a bad stream leaves the order as it was.
bool PlatoonPatrolBehavior::ReadFields(VokStreamReader& in) {
    const std::int32_t zone = in.Get<std::int32_t>();
    const std::int32_t state = in.Get<std::int32_t>();
    const std::uint32_t next = in.Get<std::uint32_t>();
    const float nextTime = in.Get<float>();
    std::uint16_t cells[kMaxPatrolCells];
    for (std::uint16_t& cell : cells) cell = in.Get<std::uint16_t>();
    const std::uint8_t nextCell = in.Get<std::uint8_t>();
    // A state outside the two known ones would land in the default branches of ExecutePlatoon and
    // OnFireTeamRespawned.
    if (in.Ok() && (state < kUninitialized || state > kPatrolling)) in.Fail("patrol state", static_cast<std::uint32_t>(state));
    if (in.Ok() && nextCell >= kMaxPatrolCells) in.Fail("next patrol cell", nextCell);
    if (!in.Ok()) return false;
    mZoneID = zone;
    mOrderState = state;
    mNextFireTeam = next;
    mNextUpdateTime = nextTime;
    const TerrainAnalysis& grid = TerrainAnalysis::Get();
    TerrainAnalysis::StagingArea area;
    // Stored cells are looked up in the present grid, and those it does not know as staging areas
    // are dropped.
    for (std::uint32_t i = 0; i < kMaxPatrolCells; ++i)
        mPatrolCells[i] = cells[i] != kNoCell && grid.GetStagingArea(cells[i], area) ? cells[i] : kNoCell;
    mNextPatrolCell = nextCell;
    return true;
}
