// What the AI asks the simulation manager about the soldiers around a shot or a threat: the
// spotted threat a team knows of, the teammate in a line of fire and whether a line is clear.
#include <cmath>

#include "simulation/VokSimulationMgr.h"
#include "world/awareness/AwarenessEntry.h"
#include "world/awareness/AwarenessMgr.h"

namespace {

// A soldier's body radius; close by (under 2 m) a teammate counts with this less 0.2 m.
constexpr float kBodyRadius = 0.35f;
constexpr float kCloseSquared = 4.0f;
constexpr float kCloseMargin = 0.2f;

bool IsLiveSoldier(const VokSimController* c) { return c->IsSimHuman() && !c->IsDead() && !c->IsDisabled(); }

}  // namespace

// Walks the object list for the team's live soldiers and placed explosives that hold an awareness
// entry on the object. Returns 1 with the object's current position, 2 with a remembered location,
// or 0 with position and time left untouched.
std::int32_t VokSimulationMgr::FindSpottedThreat(const VokSimController* object, std::int32_t team, KQVector3& position,
                                                 float& time) const {
    if (!object || !mAwarenessMgr) return 0;
    std::int32_t result = 0;
    const auto key = static_cast<std::int32_t>(object->GetGameObjectID());
    for (const VokSimController* c = mHead.GetNext(); c && c != &mTail; c = c->GetNext()) {
        if (c->GetTeam() != team || !(c->IsPlacedExplosive() || IsLiveSoldier(c))) continue;
        const AwarenessEntry* entry = mAwarenessMgr->FindEntry(c, key);
        if (!entry) continue;
        // The entry's state, not its kind (a soldier's kind is 1, the remembered state's number).
        const std::uint32_t state = entry->GetState();
        if (state == kAwareState_Seen || state == kAwareState_Noticed) {
            position = object->GetWorldPosition();
            time = entry->GetTimeStamp();
            return 1;
        }
        // The search goes on after a remembered entry, since a later team member may see the
        // object now and win with 1. Among remembered entries the last in list order stands.
        if (state == kAwareState_Remembered) {
            position = entry->GetLocation();
            time = entry->GetTimeStamp();
            result = 2;
        }
    }
    return result;
}

VokSimController* VokSimulationMgr::FindTeammateInLineOfFire(const VokSimController* soldier, const KQVector3& target,
                                                             float radius) const {
    if (!soldier) return nullptr;
    const KQVector3 eye = soldier->GetViewPosition();
    const KQVector3 toTarget = target - eye;
    const float targetDistance = toTarget.Length();
    // A target at the eye gives no direction, and the division below needs a length above zero.
    if (targetDistance <= 1e-6f) return nullptr;
    const KQVector3 along = toTarget / targetDistance;
    for (VokSimController* other : mSoldiers) {
        if (other == soldier || !IsLiveSoldier(other) || other->GetTeam() != soldier->GetTeam()) continue;
        const KQVector3 offset = other->GetWorldPosition() - eye;
        if (offset.Dot(toTarget) <= 0.0f || offset.Length() >= targetDistance) continue;
        // At 1.5 m the test radius is 0.35 - 0.2 = 0.15 m whatever the caller passed, so a
        // teammate 0.3 m off the line is passed over; at 5 m the caller's radius decides.
        const float testRadius = offset.LengthSquared() < kCloseSquared ? kBodyRadius - kCloseMargin : radius;
        const KQVector3 across = offset - along * offset.Dot(along);
        if (across.Length() < testRadius) return other;
    }
    return nullptr;
}

bool VokSimulationMgr::IsLineOfFireClear(const VokSimController* soldier, const KQVector3& target, float angleLimit,
                                         float nearLimit) const {
    if (!soldier) return true;
    const KQVector3 eye = soldier->GetViewPosition();
    const KQVector3 toTarget = target - eye;
    const float targetDistance = toTarget.Length();
    for (const VokSimController* other : mSoldiers) {
        if (other == soldier || !IsLiveSoldier(other) || other->GetTeam() != soldier->GetTeam()) continue;
        const KQVector3 offset = other->GetWorldPosition() - eye;
        const float dot = offset.Dot(toTarget);
        if (dot <= 0.0f) continue;
        // nearLimit is held against a squared distance, so 4 means 2 m. This comes before the
        // range and angle tests: a teammate this near and anywhere ahead blocks the line, even
        // beyond the target.
        if (offset.LengthSquared() < nearLimit) return false;
        const float length = offset.Length();
        if (length >= targetDistance || targetDistance <= 1e-6f) continue;
        float cosine = dot / (length * targetDistance);
        // Rounding can lift the cosine just above 1 for a teammate dead ahead; acos would then
        // give NaN, which compares false, and he would not block. The positive dot makes a lower
        // clamp needless.
        cosine = cosine > 1.0f ? 1.0f : cosine;
        if (std::acos(cosine) < angleLimit) return false;
    }
    return true;
}
