// The soldier AI's looking: the timed look a behaviour gives it and its focus, the glances at
// noises and sightings its awareness and fire team point it to, checking six, the weapon kept
// off teammates in front and the threat indicator of the player's squad.
#include <cmath>

#include "ai/AIParams.h"
#include "ai/FireTeamAI.h"
#include "ai/VokAIMgr.h"
#include "core/debug/KQAssertText.h"
#include "core/math/KQRandom.h"
#include "frame/clock/KQClockMgr.h"
#include "human/motion/HumanMotion.h"
#include "human/soldier/SimHuman.h"
#include "sim/objects/IInventoryItem.h"
#include "simulation/VokSimulationMgr.h"
#include "unitai/HumanAI.h"
#include "unitai/HumanAIText.h"

namespace {

constexpr float kQuarterPi = 0.78539816f;

// Returns radians from 0 to pi. A vector of almost no length yields 0, so callers that test for a
// small angle treat it as aligned. The cosine is clamped before acos because rounding can carry it
// just past 1, which would give NaN.
float AngleBetween(const KQVector3& a, const KQVector3& b) {
    const float la = a.Length(), lb = b.Length();
    if (la < 1e-6f || lb < 1e-6f) return 0.0f;
    float c = a.Dot(b) / (la * lb);
    c = c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c);
    return std::acos(c);
}

// The soldier faces his desired look once the body's look is this close to it.
constexpr float kFacingDot = 0.999f;

// The direction at these horizontal and vertical angles (z up).
KQVector3 DirectionOf(float horizontal, float vertical) {
    // The result has unit length for any pair of angles, so it can be used directly as a look
    // direction in dot product tests.
    return KQVector3(std::cos(horizontal) * std::cos(vertical), std::sin(horizontal) * std::cos(vertical), std::sin(vertical));
}

}  // namespace

// The chance of looking back at a remembered glance point falls in a straight line with the time
// since the glance, from the 0.95 cap down to a floor of 0.05. After 10 it is 0.5, or 0.6 for a
// quick glance; after 30 the floor holds and a quick glance gets 0.15.
float HumanAI::ReglanceChance(float sinceGlance, bool quick) {
    float chance = (20.0f - sinceGlance) / 20.0f;
    if (chance < 0.05f) chance = 0.05f;
    if (quick) chance += 0.1f;
    return chance > 0.95f ? 0.95f : chance;
}

// Starts a timed look: the soldier turns to the direction at once, and UpdateFocus then picks a
// new look around it each time the period runs out. The period must be positive, since UpdateFocus
// ignores the timer otherwise.
void HumanAI::LookAround(const KQVector3& direction, float maxAngle, float period) {
    KQASSERT_TEXT(period > 0.0f, "period > 0");
    mLookActive = true;
    mLookPeriod = period;
    mNextLookTime = Now() + Random().FloatRange(0.9f * period, 1.1f * period);
    mLookMaxAngle = maxAngle;
    mLookDirection = direction;
    mDesiredLook = direction;
}

// Reports a look only while it is both held and in force; on false, out keeps its old value.
bool HumanAI::GetLookTarget(KQVector3& out) const {
    if (!mLookHeld || !mLookActive) return false;
    out = mDesiredLook;
    return true;
}

// Advances the look once per frame. A timed look gets a new direction when its time comes, and a
// held look ends once the body faces it. Requested motions, an advance at all costs and a game
// frame time of zero leave everything as it was.
void HumanAI::UpdateFocus() {
    if (!mSimHuman || mSimHuman->IsPlayingRequestedMotion()) return;
    if (mFireTeamAI && mFireTeamAI->GetMovementROE() == kMovementROEAdvanceAtAllCosts) return;
    if (!mLookActive || !(KQClockMgr::Get() && KQClockMgr::GameFrameTime() > 0.0f)) return;
    const float now = Now();
    if (mLookPeriod > 0.0f && now >= mNextLookTime) {
        ChooseNextLook(now);
        mNextLookTime = now + Random().FloatRange(0.9f, 1.1f) * mLookPeriod;
        // A pause set by GlanceAtPoint pushed the next look time back, so reaching that time is
        // what ends the pause.
        if (mFocusPaused) {
            Say(":done pausing focus");
            mFocusPaused = false;
        }
    } else if (mFocusPaused) {
        // While the pause lasts a held look is not finished, even when the body already faces it.
        return;
    }
    // A dot product above 0.999 means within about 2.6 degrees for unit vectors. Ending the look
    // also puts back the lazy turn velocity, which a quick glance may have raised.
    if (mLookHeld && mDesiredLook.Dot(mSimHuman->GetLookDirection()) > kFacingDot) {
        mLookHeld = mLookActive = false;
        mTurnVelocity = AIParam(AIParams::aipLazyTurnVelocity);
    }
}

// Tries three choices in order: back to the last glance point, a check behind, then a random
// direction around the timed look. The caller has already made sure that mSimHuman is set.
void HumanAI::ChooseNextLook(float now) {
    const Behavior* head = TopBehavior();
    if (!head || head->CanCheckSix()) {
        const KQVector3 eye = mSimHuman->GetViewPosition();
        const KQVector3 toGlance = mGlanceTarget - eye;
        const KQVector3 fromHere = mGlanceTarget - mLocation;
        // Kind 0 means there is no glance point to return to, and a point within one unit of the
        // soldier is passed over.
        if (mGlanceKind != 0 && fromHere.LengthSquared() > 1.0f) {
            // Looking back does not refresh mLastGlanceTime, so the chance keeps sinking with each
            // later look until a new glance is made.
            if (Random().FloatRange(0.0f, 1.0f) < ReglanceChance(now - mLastGlanceTime, mGlanceKind == 2) &&
                toGlance.LengthSquared() > 1e-8f) {
                mDesiredLook = toGlance * (1.0f / toGlance.Length());
                return;
            }
        }
        // CheckSix applies its own conditions and may do nothing; the desired look then stays
        // unchanged until the next look is due.
        if (mSimHuman->GetStance() != 2 && Random().FloatRange(0.0f, 1.0f) < AIParam(AIParams::aipCheckSixChance)) {
            CheckSix();
            return;
        }
    }
    const KQVector3& d = mLookDirection;
    const float flat = std::sqrt(d.x * d.x + d.y * d.y);
    // The random offset is added to mLookDirection, not to the current desired look, so successive
    // looks stay within mLookMaxAngle of the original direction and do not drift.
    const float horizontal = std::atan2(d.y, d.x) + Random().FloatRange(-mLookMaxAngle, mLookMaxAngle);
    const float variance = AIParam(AIParams::aipVerticalLookVariance);
    const float vertical = std::atan2(d.z, flat) + Random().FloatRange(-variance, variance);
    mDesiredLook = DirectionOf(horizontal, vertical);
}

void HumanAI::CheckSix() {
    if (!mSimHuman || !mSimHuman->IsAIControlled() || mSimHuman->IsManningGun() || mSimHuman->IsPlayingRequestedMotion())
        return;
    const std::int32_t stance = mSimHuman->GetStance();
    // Stricter than CanCheckSix, which rules out stance 3 alone: here the stance must be 0 or 1.
    if (stance != 0 && stance != 1) return;
    const Behavior* head = TopBehavior();
    if (head && !head->CanCheckSix()) return;
    Say(": Checking six...");
    mSimHuman->CheckSix();
}

// Decides whether the weapon is lowered because a teammate is near the line of fire. Losing a
// precondition, such as a firearm in hand, raises it immediately, while the teammate search runs
// at intervals.
void HumanAI::UpdateSafeWeapon() {
    const Behavior* head = TopBehavior();
    if (!mSimHuman || !head || !head->ChecksTeammatesInLine()) {
        mWeaponLowered = false;
        return;
    }
    const std::int8_t slot = mSimHuman->GetCurrentState().GetSelectedItem();
    const auto* item = slot >= 0 ? dynamic_cast<const IInventoryItem*>(mSimHuman->GetItem(slot)) : nullptr;
    if (!item || !item->IsFirearm() || mSimHuman->IsZoomed()) {
        mWeaponLowered = false;
        return;
    }
    const float now = Now();
    // Between searches the last answer stands, so the weapon stays lowered until the next one, 0.5
    // to 1.25 later.
    if (now <= mNextSafeWeaponCheck) return;
    mWeaponLowered = false;
    if (mFireTeamAI) {
        const KQVector3 look = mSimHuman->GetLookDirection();
        // Up x look: the sideways axis of the line of fire.
        const KQVector3 side(-look.y, look.x, 0.0f);
        const float distance = AIParam(AIParams::aipSafeWeaponDistance);
        const float angle = AIParam(AIParams::aipSafeWeaponAngle);
        for (std::uint32_t i = 0; i < mFireTeamAI->GetNumMembers() && !mWeaponLowered; ++i) {
            const IHumanAI* member = mFireTeamAI->GetHumanAI(i);
            const HumanAI* other = member == this ? nullptr : dynamic_cast<const HumanAI*>(member);
            if (!other) continue;
            const KQVector3 v = other->GetLocation() - mLocation;
            const float d2 = v.LengthSquared();
            // A teammate counts when he is between 0.1 and 10 units away, close enough sideways to
            // the line of fire and within the angle of the look. The sideways test alone would
            // also accept someone directly behind; the angle test depends on which way he lies.
            if (d2 > 0.01f && d2 < 100.0f && std::fabs(side.Dot(v)) <= distance && AngleBetween(v, look) <= angle)
                mWeaponLowered = true;
        }
    }
    mNextSafeWeaponCheck = now + Random().FloatRange(0.5f, 1.25f);
}

// Picks an enemy for the indicator: the nearest one who sees this soldier, else the nearest who is
// aware of him, else the nearest of all. The result stands until the next run, 1 to 3 later.
void HumanAI::UpdateThreatIndicator() {
    const float now = Now();
    if (now <= mNextThreatIndicatorTime || !mBody) return;
    mNextThreatIndicatorTime = now + Random().FloatRange(1.0f, 3.0f);
    const VokSimulationMgr* sim = VokSimulationMgr::Get();
    const VokAIMgr* ai = VokAIMgr::Get();
    const VokSimController* seeing = nullptr;
    const VokSimController* aware = nullptr;
    const VokSimController* nearest = nullptr;
    float seeing2 = 0.0f, aware2 = 0.0f, nearest2 = 0.0f;
    if (sim) {
        const KQArray<VokSimController*>& soldiers = sim->GetSoldiers();
        for (std::uint32_t i = 0; i < soldiers.Size(); ++i) {
            const VokSimController* other = soldiers[i];
            if (!other || other == mBody || !other->IsActive() || !other->IsSimHuman() || other->IsDead()) continue;
            if (other->GetTeam() == mBody->GetTeam()) continue;
            const SimHuman* human = dynamic_cast<const SimHuman*>(other);
            if (human && human->GetRiddenVehicleID() >= 0) continue;
            const KQVector3 at = other->GetWorldPosition();
            const float dx = at.x - mLocation.x, dy = at.y - mLocation.y;
            const float d2 = dx * dx + dy * dy;
            if (d2 <= 0.25f) continue;
            if (!nearest || d2 < nearest2) nearest = other, nearest2 = d2;
            const HumanAI* theirs = ai ? dynamic_cast<const HumanAI*>(ai->GetHumanAI(other)) : nullptr;
            // An enemy without a HumanAI can still be the nearest, but is not asked what he sees
            // or knows.
            if (!theirs) continue;
            HumanAIAwareness& awareness = const_cast<HumanAI*>(theirs)->GetAwareness();
            if (awareness.CanSee(*mBody)) {
                if (!seeing || d2 < seeing2) seeing = other, seeing2 = d2;
            } else if (awareness.IsAwareOf(*mBody)) {
                if (!aware || d2 < aware2) aware = other, aware2 = d2;
            }
        }
    }
    const VokSimController* chosen = seeing ? seeing : (aware ? aware : nearest);
    if (!chosen) {
        mThreatIndicatorValid = false;
        return;
    }
    mThreatIndicatorTarget = chosen->GetWorldPosition();
    const float error = AIParam(AIParams::aipFauxThreatIndicatorError);
    // The shown point is the true position turned around the soldier by a random angle, at the
    // soldier's own height. The distance is kept: an enemy 10 units along x with an angle of 0.1
    // is shown near (9.95, 1.0) from the soldier.
    const float a = Random().FloatRange(-error, error);
    const float dx = mThreatIndicatorTarget.x - mLocation.x, dy = mThreatIndicatorTarget.y - mLocation.y;
    const float c = std::cos(a), s = std::sin(a);
    mThreatIndicatorPoint = KQVector3(mLocation.x + dx * c - dy * s, mLocation.y + dx * s + dy * c, mLocation.z);
    mThreatIndicatorValid = true;
}

// The gate for GlanceAtPoint, which relies on a true result to mean that mSimHuman is set.
bool HumanAI::CanCheckSix() const {
    if (!mSimHuman || !mSimHuman->IsAIControlled() || mSimHuman->IsManningGun() || mSimHuman->GetStance() == 3) return false;
    const HumanMotion* motion = mSimHuman->GetHumanMotion();
    if (motion && motion->GetCurrentStateID() == HumanMotion::kState_RequestMotion) return false;
    const Behavior* head = TopBehavior();
    if (head && !head->CanCheckSix()) return false;
    return !mFireTeamAI || mFireTeamAI->GetMovementROE() != kMovementROEAdvanceAtAllCosts;
}

bool HumanAI::GlanceToward(const KQVector3& direction, bool hold, bool respectLookAngle) {
    // With respectLookAngle, a direction outside the cone of a running timed look is refused and
    // nothing changes.
    if (respectLookAngle && mLookActive && mLookPeriod > 0.0f && AngleBetween(direction, mLookDirection) > mLookMaxAngle) {
        Say("i'm not looking over there.  la la la.");
        return false;
    }
    // Must be read before mLookActive is set below. A glance over a look already active is not
    // held, so UpdateFocus does not end that look when the body reaches the glance.
    const bool timed = mLookActive;
    mDesiredLook = direction;
    mLookHeld = timed ? false : hold;
    mLookActive = true;
    mNextLookTime = Now() + Random().FloatRange(0.9f, 1.1f) * mLookPeriod;
    return true;
}

void HumanAI::GlanceAt(const KQVector3& point, bool urgent, bool pause) {
    GlanceAtPoint(point, urgent, !pause);
}

// Returns false when glancing is not allowed, when the last glance was too recent or when the
// point is at the eye. With mayTurn the soldier uses his look alone; without it the whole body may
// turn and a timed look is paused.
bool HumanAI::GlanceAtPoint(const KQVector3& point, bool quick, bool mayTurn) {
    const float now = Now();
    if (!CanCheckSix() || now - mLastGlanceTime < AIParam(AIParams::aipGlanceDelayMin)) return false;
    // Time, point and kind are stored before the distance check, so even a point at the eye starts
    // the delay and is remembered for ChooseNextLook.
    mLastGlanceTime = now;
    mGlanceTarget = point;
    mGlanceKind = quick ? 2 : 1;
    const KQVector3 eye = mSimHuman->GetViewPosition();
    KQVector3 s = point - eye;
    if (s.LengthSquared() < 1e-8f) return false;
    s.Normalize();
    const KQVector3 f = mSimHuman->GetLookDirection();
    const float angle = AngleBetween(s, f);
    const bool prone = mSimHuman->GetStance() == 2;
    // A hold lasts only while its look is in force: a walk that ended the look ended it.
    const auto glance = [&] {
        if (!(mLookHeld && mLookActive)) GlanceToward(s, true, false);
        if (quick) mTurnVelocity = AIParam(AIParams::aipQuickTurnVelocity);
    };
    if (mayTurn) {
        // A prone soldier does not look further than 45 degrees aside; the flag records that he
        // has to turn first.
        if (prone && angle > kQuarterPi) mGlanceNeedsTurn = true;
        else glance();
        return true;
    }
    if (angle <= kQuarterPi) {
        glance();
    } else if (prone) {
        mGlanceNeedsTurn = true;
    } else {
        // The whole body turns to that side: left when up x the look points toward it.
        const bool left = f.x * s.y - f.y * s.x > 0.0f;
        mSimHuman->RequestGlance(left ? 0 : 1, false);
    }
    // Has to follow the glance, because GlanceToward sets mNextLookTime too and would overwrite
    // the longer wait.
    if (mLookActive && mLookPeriod > 0.0f) {
        Say(":pausing focus");
        mFocusPaused = true;
        mNextLookTime = now + Random().FloatRange(5.0f, 10.0f);
    }
    return true;
}
