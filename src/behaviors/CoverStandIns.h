// CoverStandIns: what the cover, explosion and scatter behaviours ask of a soldier or his fire
// team that the soldier's fighting and controller do not answer yet, each in one place with
// the least answer that serves: when the soldier's own call comes, the body here becomes that
// call. Also the small helpers these behaviours share.
#pragma once

#include <cstdint>
#include <sstream>

#include "ai/FireTeamAI.h"
#include "core/math/KQVector.h"
#include "frame/clock/KQClockMgr.h"
#include "human/soldier/SimHuman.h"
#include "simulation/druvo/DruvoAccess.h"
#include "unitai/HumanAI.h"
#include "world/cover/CoverPointMgr.h"
#include "world/scene/SimScene.h"

namespace cover_behaviors {

inline HumanAI* HumanOf(AI* ai) { return ai && ai->IsHumanAI() ? dynamic_cast<HumanAI*>(ai) : nullptr; }
inline FireTeamAI* FireTeamOf(AI* ai) { return ai ? ai->AsFireTeamAI() : nullptr; }

inline float Now() { return KQClockMgr::Get() ? KQClockMgr::GameTime() : 0.0f; }

// The delay of a stance asked for on the way to cover: at once.
inline constexpr float kStanceDelay = -0.01f;

// The map's cover points; none before a map is loaded.
inline CoverPointMgr* Covers() {
    const SimScene* scene = SimScene::Get();
    return scene ? scene->GetCoverPointMgr() : nullptr;
}

inline float DistanceSquaredXY(const KQVector3& a, const KQVector3& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// A point as the trace lines write it.
struct Point {
    const KQVector3& p;
};
inline std::ostream& operator<<(std::ostream& out, Point point) {
    return out << point.p.x << " " << point.p.y << " " << point.p.z;
}

// One line to the debugging tool about the owner id: the values as they are.
template <typename... Values>
void Line(std::int32_t owner, const Values&... values) {
    if (!DruvoAccess::IsListening()) return;
    DruvoAccess& link = DruvoAccess::Get();
    std::ostringstream& out = link.GetTextStream();
    (out << ... << values);
    link.FlushText(owner);
}

// The soldier's name, then the values.
template <typename... Values>
void SoldierLine(const HumanAI& human, const Values&... values) {
    Line(static_cast<std::int32_t>(human.GetControllerID()), human.GetName().CStr(), values...);
}

// The stance the body stands in now (0 upright, 1 crouched, 2 prone).
inline std::int32_t CurrentStance(const HumanAI& human) {
    const SimHuman* body = human.GetSimHuman();
    return body ? body->GetStance() : human.GetDesiredStance();
}

// Stand-in: the fire team's contact status is its alert state.
inline std::int32_t ContactStatus(const FireTeamAI& team) { return team.GetAlertState(); }

// Stand-in: no fire team moves by stealth yet.
inline bool IsStealthy(const FireTeamAI& team) {
    (void)team;
    return false;
}

// The soldier's timed look round a direction.
inline void LookAround(HumanAI& human, const KQVector3& direction, float halfAngle, float period) {
    human.LookAround(direction, halfAngle, period);
}

// The soldier leaves the stationary gun he mans.
inline void UnmanGun(HumanAI& human) { human.UnmanGun(); }

}  // namespace cover_behaviors
