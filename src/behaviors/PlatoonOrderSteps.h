// PlatoonOrderSteps: what the platoon orders share: the horizontal geometry and the eight
// directions of the staging-area grid, the approaches round a target's staging area, the
// quadrant search for a point on a team's side, and the fire-team behaviours they append.
#pragma once

#include <cstdint>

#include "ai/FireTeamAI.h"
#include "ai/PlatoonOrderSupport.h"
#include "core/math/KQVector.h"
#include "frame/clock/KQClockMgr.h"

class Behavior;

namespace platoon_steps {

inline float Now() { return KQClockMgr::Get() ? KQClockMgr::GameTime() : 0.0f; }

// Squared distance in x and y only.
inline float DistanceSquaredXY(const KQVector3& a, const KQVector3& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// The direction (0 north, +y, clockwise to 7 north-west) of a horizontal vector; the sector
// borders are the lines y = +-0.5 x and y = +-2 x, every comparison strict.
std::int32_t DirectionOf(float dx, float dy);

inline bool IsActive(const FireTeamAI& team) { return team.GetNumActiveMembers() > 0; }
// A team engagement at the head of its script with someone left to fight it.
inline bool IsEngaged(const FireTeamAI& team) { return team.IsEngaging(); }

// One trace line about the order's owner.
template <typename... Parts>
void Trace(const Behavior& order, const char* name, const Parts&... parts) {
    platoon_orders::Line(order.GetOwnerID(), name, parts...);
}

// The approaches round the target's staging area, read for an order with its trace lines:
// the nearest staging area (65535 when there is none within 30 m) and one use count per
// direction with a link, 255 for the others. True when at least `fewest` directions link.
bool EvaluateApproaches(const Behavior& order, const char* name, const KQVector3& target,
                        std::uint16_t& cell, std::uint8_t (&uses)[8], std::uint32_t fewest);
// The staging point next to the cell in that direction; (0, 0, 0) and false when the
// direction or the neighbour does not exist.
bool ApproachPoint(std::uint16_t cell, std::int32_t direction, KQVector3& point);
// The staging point found from target + dir x range by the quadrant search of dir's quadrant.
bool SearchAlong(const KQVector3& target, const KQVector3& dir, float range, KQVector3& found);
// The unit direction from the target to the team in x and y, +x within 1 m of the target.
KQVector3 SideOf(const KQVector3& target, const KQVector3& location);

// Empties the team's script and its members'.
void ClearScripts(FireTeamAI& team);
// Appended at the tail of the team's script.
void AppendChange(FireTeamAI& team, std::int32_t kind, std::int32_t value, bool locked);
void AppendLocation(FireTeamAI& team, const KQVector3& point);
void AppendCover(FireTeamAI& team, const KQVector3& threat);
// Pushed at the head: a team cover facing the threat direction (normalised).
void PushCover(FireTeamAI& team, const KQVector3& threat);

}  // namespace platoon_steps
