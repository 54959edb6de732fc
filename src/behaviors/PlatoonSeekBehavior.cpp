/*
 * Sends a platoon's fire teams, one per interval, to where a target is or seems to be heading.
 * Each probe clears the team's script, predicts a point from the target's travel since the last
 * prediction, and gives the team a move there and a circle to patrol round it. The target is held
 * by id and looked up on each use, so its disappearance stops the probing and completes the order.
 * The last known location is shared by all teams, and every prediction overwrites it.
 */
#include <algorithm>
#include <cmath>

#include "ai/FireTeamMembers.h"
#include "ai/PlatoonAI.h"
#include "behaviors/PlatoonBehaviors.h"
#include "behaviors/PlatoonOrderSteps.h"
#include "behaviors/TeamStateChange.h"
#include "behaviors/ZoneBehaviors.h"
#include "frame/messages/VokStreamReader.h"
#include "sim/IVokObjectMgr.h"
#include "simulation/controller/VokSimController.h"
#include "unitai/TerrainAnalysis.h"

using namespace platoon_steps;

namespace {

constexpr const char* kSeek = PlatoonSeekBehavior::kName;
// How far outside a vehicle's box a team probing it is sent.
constexpr float kBesideVehicle = 1.5f;

// A point inside a vehicle's box (a parked vehicle's own position) is no place to walk to: the
// leader would push against the vehicle for ever and never arrive. Such a point becomes one
// beside the vehicle, on the side facing from, kBesideVehicle outside its box.
KQVector3 BesideVehicle(const VokSimController& vehicle, const KQVector3& point, const KQVector3& from) {
    // The box is tested in the vehicle's own frame, with x along its facing, so the rotation below
    // is undone again for the result.
    const KQVector3 facing = vehicle.GetFacingDirection();
    const float angle = std::atan2(facing.y, facing.x);
    const float c = std::cos(angle), s = std::sin(angle);
    const KQVector3 origin = vehicle.GetWorldPosition();
    const KQBoundbox& box = vehicle.GetBoundingBox();
    const float x0 = box.GetMin().x - kBesideVehicle, y0 = box.GetMin().y - kBesideVehicle;
    const float x1 = box.GetMax().x + kBesideVehicle, y1 = box.GetMax().y + kBesideVehicle;
    const auto local = [&](const KQVector3& p, float& x, float& y) {
        const float dx = p.x - origin.x, dy = p.y - origin.y;
        x = c * dx + s * dy;
        y = -s * dx + c * dy;
    };
    float px = 0.0f, py = 0.0f;
    local(point, px, py);
    // Points already clear of the grown box are returned unchanged.
    if (px < x0 || px > x1 || py < y0 || py > y1) return point;
    float dx = 0.0f, dy = 0.0f;
    local(from, dx, dy);
    const float length = std::sqrt(dx * dx + dy * dy);
    // With from exactly on the vehicle's origin there is no side to prefer, so the point goes out
    // along its facing.
    if (!(length > 0.0f)) {
        dx = 1.0f;
        dy = 0.0f;
    } else {
        dx /= length;
        dy /= length;
    }
    // Out from the vehicle's middle towards from, to where that line leaves the grown box.
    const float tx = std::fabs(dx) > 1e-6f ? (dx > 0.0f ? x1 : -x0) / std::fabs(dx) : 1e9f;
    // The smaller of the two distances is the edge met first. With a grown box of 3.5 by 2.5
    // either way and direction (0.6, 0.8), tx is 5.83 and ty 3.125, so the point is (1.875, 2.5)
    // on the long side. The 1e9 stands for a line that never meets that pair of edges.
    const float ty = std::fabs(dy) > 1e-6f ? (dy > 0.0f ? y1 : -y0) / std::fabs(dy) : 1e9f;
    const float t = std::min(tx, ty);
    const float lx = dx * t, ly = dy * t;
    // Rotated back into the world; the height stays that of the original point.
    return KQVector3(c * lx - s * ly + origin.x, s * lx + c * ly + origin.y, point.z);
}

}  // namespace

void PlatoonSeekBehavior::Reset() {
    mTargetID = kNoTarget;
    mOrderState = kUninitialized;
    Behavior::Reset();
}

// Meant to be called before the order starts, since the start records the location from which this
// target's travel is measured.
void PlatoonSeekBehavior::SetTarget(const IVokSimController* target) {
    KQASSERT_TEXT(mOrderState == kUninitialized, "mState == kUninitialized");
    mTargetID = target ? target->GetGameObjectID() : kNoTarget;
}

const IVokSimController* PlatoonSeekBehavior::GetTarget() const {
    if (mTargetID == kNoTarget) return nullptr;
    const IVokObjectMgr* objects = IVokObjectMgr::Get();
    return objects ? objects->GetVokSimController(mTargetID) : nullptr;
}

// An order with no target, whether never set or no longer found, counts as completed. Otherwise
// the full controller's out-of-action state decides, and the plain death flag only where there is
// no such controller.
bool PlatoonSeekBehavior::IsOrderCompleted() const {
    const IVokSimController* target = GetTarget();
    if (!target) return true;
    const VokSimController* object = target->GetVokSimControllerConst();
    return object ? object->IsOutOfAction() : target->IsDead();
}

// Returns the staging point one step ahead of the target, or the target's own position whenever a
// step of the prediction fails. Calling it has a side effect: travel is measured from the previous
// call, so a second call in the same frame sees none.
KQVector3 PlatoonSeekBehavior::PredictTargetLocation() {
    const IVokSimController* target = GetTarget();
    KQASSERT_TEXT(target, "mTarget");
    const KQVector3 point = target ? target->GetWorldPosition() : mLastTargetLocation;
    // Saved before the member is overwritten; otherwise the travel would come out as zero.
    const KQVector3 previous = mLastTargetLocation;
    mLastTargetLocation = point;
    const TerrainAnalysis& grid = TerrainAnalysis::Get();
    const std::uint16_t key = grid.FindNearestStagingArea(point);
    if (key == TerrainAnalysis::kNoStagingArea) {
        Trace(*this, kSeek, ": PredictTargetLocation found no staging area");
        return point;
    }
    TerrainAnalysis::StagingArea area;
    grid.GetStagingArea(key, area);
    if (DistanceSquaredXY(area.mPoint, point) > kNearTargetSquared) {
        Trace(*this, kSeek, ": PredictTargetLocation found no staging area near target");
        return point;
    }
    const float tx = point.x - previous.x;
    const float ty = point.y - previous.y;
    // Too little travel gives no meaningful direction, and DirectionOf would still name one.
    if (tx * tx + ty * ty <= kLeastTravelSquared) return point;
    const std::int32_t d = DirectionOf(tx, ty);
    // Travel of (10, 1) is direction 2, tested as bit value 4. Without that link the neighbour is
    // not treated as the way ahead.
    if (!(area.mLinks & (1u << d))) return point;
    KQVector3 ahead;
    return ApproachPoint(key, d, ahead) ? ahead : point;
}

void PlatoonSeekBehavior::ProbeWithFireTeam(FireTeamAI& team) {
    ClearScripts(team);
    AppendChange(team, TeamStateChange::kKind_Alertness, 2, false);
    KQVector3 p = PredictTargetLocation();
    const IVokSimController* target = GetTarget();
    const VokSimController* object = target ? target->GetVokSimControllerConst() : nullptr;
    const IHumanAI* leader = team.GetFormationLeader();
    // The leader's position picks the near side of the vehicle. Without a leader there is no side
    // to choose and the point stays as predicted.
    if (object && object->IsSimVehicle() && leader) p = BesideVehicle(*object, p, fireteam::LocationOf(leader));
    // The move must come before the patrol, as both are appended and share the same point.
    AppendLocation(team, p);
    if (TeamPatrolZoneBehavior* patrol = TeamPatrolZoneBehavior::Allocate()) {
        patrol->AddCircle(p, kProbeRadius);
        team.PushBack(patrol);
    }
}

void PlatoonSeekBehavior::UpdateProbing(PlatoonAI& platoon) {
    if (Now() < mNextProbeTime) return;
    const std::uint32_t teams = platoon.GetNumberOfFireTeams();
    FireTeamAI* team = nullptr;
    // The index moves on inside the loop, so it already points past the chosen team when the loop
    // ends.
    for (std::uint32_t tries = 0; tries <= teams && !(team && IsActive(*team)); ++tries) {
        if (mNextFireTeam >= teams) mNextFireTeam = 0;
        team = platoon.GetFireTeamAI(mNextFireTeam);
        ++mNextFireTeam;
    }
    // A team still walking to an older point is sent to the new one; one in an engagement is left
    // to fight and misses its turn.
    if (team && IsActive(*team) && !IsEngaged(*team)) ProbeWithFireTeam(*team);
    mNextProbeTime = Now() + AIParam(AIParams::aipPlatoonSeekUpdateInterval);
}

void PlatoonSeekBehavior::ExecutePlatoon(PlatoonAI* platoon) {
    if (!platoon) return;
    // A target no longer in the game is dead to the order: nothing is probed for it.
    const IVokSimController* target = GetTarget();
    const bool go = target && platoon->GetNumActiveSoldiers() > 0;
    switch (mOrderState) {
    case kUninitialized:
        if (!go) return;
        Trace(*this, kSeek, ": Leaving state ", mOrderState);
        mOrderState = kProbing;
        Trace(*this, kSeek, ": Probing target");
        // Makes a prediction in this first update see no travel, so the first team goes to the
        // target itself.
        mLastTargetLocation = target->GetWorldPosition();
        mNextFireTeam = 0;
        mNextProbeTime = 0.0f;
        UpdateProbing(*platoon);
        return;
    case kProbing:
        // With the target gone or nobody active the state stays kProbing and nothing is done;
        // IsOrderCompleted reports the missing target.
        if (go) UpdateProbing(*platoon);
        return;
    default: KQASSERT_TEXT(false, "false"); return;
    }
}

void PlatoonSeekBehavior::OnFireTeamRespawned(FireTeamAI* team) {
    if (!team) return;
    switch (mOrderState) {
    case kUninitialized: return;
    case kProbing:
        if (!GetTarget()) return;
        // Ignores the interval and the rotation. It also resets the point from which the next
        // prediction measures travel.
        ProbeWithFireTeam(*team);
        return;
    default: KQASSERT_TEXT(false, "false"); return;
    }
}

// The order and widths here must match ReadFields.
void PlatoonSeekBehavior::WriteFields(std::ostream& out) const {
    VokPut<std::uint32_t>(out, mTargetID);
    VokPut<std::int32_t>(out, mOrderState);
    VokPutVector(out, mLastTargetLocation);
    VokPut<std::uint32_t>(out, mNextFireTeam);
    VokPut<float>(out, mNextProbeTime);
}

bool PlatoonSeekBehavior::ReadFields(VokStreamReader& in) {
    const std::uint32_t id = in.Get<std::uint32_t>();
    const std::int32_t state = in.Get<std::int32_t>();
    const KQVector3 last = in.Vector();
    const std::uint32_t next = in.Get<std::uint32_t>();
    const float nextTime = in.Get<float>();
    if (in.Ok() && (state < kUninitialized || state > kProbing)) in.Fail("seek state", static_cast<std::uint32_t>(state));
    // Members are assigned only after this point, so a failed read changes nothing. The id is not
    // looked up here; GetTarget does that when it is needed.
    if (!in.Ok()) return false;
    mTargetID = id;
    mOrderState = state;
    mLastTargetLocation = last;
    mNextFireTeam = next;
    mNextProbeTime = nextTime;
    return true;
}
