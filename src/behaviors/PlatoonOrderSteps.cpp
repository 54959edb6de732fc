/*
 * Turns positions into staging-area directions, approach counts and search points, and puts single
 * steps into a fire team's script. The geometry and grid lookups report failure by returning
 * false, so an order can fall back before it touches any script. The script helpers each add one
 * behaviour at the tail or head, so the order of the calls is the order in which the team gets its
 * steps. Nothing is kept between calls.
 */
#include "behaviors/PlatoonOrderSteps.h"

#include "behaviors/TeamCoverBehavior.h"
#include "behaviors/TeamMoves.h"
#include "behaviors/TeamStateChange.h"
#include "unitai/TerrainAnalysis.h"

namespace platoon_steps {

// The first test splits the plane along y = -2x, leaving 0 to 3 on one side and 4 to 7 on the
// other. For (1, 0), 0 > -2 holds, 0 > 0.5 fails and 0 > -0.5 holds, giving 2. A zero vector fails
// every test and comes out as 7, so callers must rule out no movement first.
std::int32_t DirectionOf(float dx, float dy) {
    if (dy > -2.0f * dx) {
        if (dy > 0.5f * dx) return dy > 2.0f * dx ? 0 : 1;
        return dy > -0.5f * dx ? 2 : 3;
    }
    if (dy < 0.5f * dx) return dy < 2.0f * dx ? 4 : 5;
    return dy < -0.5f * dx ? 6 : 7;
}

// Go by the return value before reading uses: the two early exits leave it unwritten.
bool EvaluateApproaches(const Behavior& order, const char* name, const KQVector3& target,
                        std::uint16_t& cell, std::uint8_t (&uses)[8], std::uint32_t fewest) {
    const TerrainAnalysis& grid = TerrainAnalysis::Get();
    cell = grid.FindNearestStagingArea(target);
    if (cell == TerrainAnalysis::kNoStagingArea) {
        Trace(order, name, ": EvaluateApproaches failed, no staging areas found");
        return false;
    }
    TerrainAnalysis::StagingArea area;
    grid.GetStagingArea(cell, area);
    if (DistanceSquaredXY(area.mPoint, target) > 900.0f) {
        Trace(order, name, ": EvaluateApproaches failed, no staging area near target");
        return false;
    }
    std::uint32_t count = 0;
    for (std::uint32_t d = 0; d < 8; ++d) {
        uses[d] = 255;
        // Links on bits 0 and 2 give uses 0, 255, 0 and then 255 five times, with count 2: enough
        // for fewest 2, too few for 3.
        if (area.mLinks & (1u << d)) {
            uses[d] = 0;
            ++count;
        }
    }
    if (count >= fewest) {
        Trace(order, name, ": EvaluateApproaches found ", count, " approaches");
        return true;
    }
    if (fewest > 1)
        Trace(order, name, ": EvaluateApproaches failed, too few approaches found (", count, ")");
    else
        Trace(order, name, ": EvaluateApproaches failed, no approaches found");
    return false;
}

bool ApproachPoint(std::uint16_t cell, std::int32_t direction, KQVector3& point) {
    point = KQVector3(0.0f, 0.0f, 0.0f);
    // Checked before the cast below, which would turn a negative direction into a huge index.
    if (direction < 0 || direction > 7) return false;
    const TerrainAnalysis& grid = TerrainAnalysis::Get();
    const std::uint16_t key = grid.GetNeighbourKey(static_cast<std::uint32_t>(direction), cell);
    TerrainAnalysis::StagingArea area;
    if (key == TerrainAnalysis::kNoStagingArea || !grid.GetStagingArea(key, area)) return false;
    point = area.mPoint;
    return true;
}

bool SearchAlong(const KQVector3& target, const KQVector3& dir, float range, KQVector3& found) {
    const TerrainAnalysis& grid = TerrainAnalysis::Get();
    const float x = target.x + dir.x * range;
    const float y = target.y + dir.y * range;
    TerrainAnalysis::StagingArea area;
    bool ok = false;
    // A zero component still needs a quadrant: x of 0 goes with the negative side, while y of 0
    // goes with negative y for positive x and with positive y otherwise.
    if (dir.x > 0.0f) ok = dir.y > 0.0f ? grid.FindStagingAreaXPosYPos(x, y, area) : grid.FindStagingAreaXPosYNeg(x, y, area);
    else ok = dir.y < 0.0f ? grid.FindStagingAreaXNegYNeg(x, y, area) : grid.FindStagingAreaXNegYPos(x, y, area);
    if (ok) found = area.mPoint;
    return ok;
}

KQVector3 SideOf(const KQVector3& target, const KQVector3& location) {
    // So close to the target the difference gives no dependable side, and at zero length none at
    // all.
    if (DistanceSquaredXY(location, target) <= 1.0f) return KQVector3(1.0f, 0.0f, 0.0f);
    return platoon_orders::Normalized(platoon_orders::Flat(location - target));
}

void ClearScripts(FireTeamAI& team) {
    team.Clear();
    team.ClearMemberScripts();
}

void AppendChange(FireTeamAI& team, std::int32_t kind, std::int32_t value, bool locked) {
    // When no object is available the step is simply left out, and the rest of the script stands.
    if (TeamStateChange* change = TeamStateChange::Allocate()) {
        change->SetChange(kind, value, locked ? 1 : 0);
        team.PushBack(change);
    }
}

void AppendLocation(FireTeamAI& team, const KQVector3& point) {
    if (TeamLocationBehavior* move = TeamLocationBehavior::Allocate()) {
        move->SetLocation(point);
        team.PushBack(move);
    }
}

void AppendCover(FireTeamAI& team, const KQVector3& threat) {
    if (TeamCoverBehavior* cover = TeamCoverBehavior::Allocate()) {
        cover->SetThreatDirection(platoon_orders::Normalized(threat));
        team.PushBack(cover);
    }
}

void PushCover(FireTeamAI& team, const KQVector3& threat) {
    if (TeamCoverBehavior* cover = TeamCoverBehavior::Allocate()) {
        cover->SetThreatDirection(platoon_orders::Normalized(threat));
        team.PushFront(cover);
    }
}

}  // namespace platoon_steps
