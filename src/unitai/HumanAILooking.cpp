// The soldier AI's glances: at noises and sightings its awareness and fire team point it to,
// within the timed look a behaviour gave it.
#include <cmath>

#include "ai/AIParams.h"
#include "ai/FireTeamAI.h"
#include "core/math/KQRandom.h"
#include "human/motion/HumanMotion.h"
#include "human/soldier/SimHuman.h"
#include "unitai/HumanAI.h"
#include "unitai/HumanAIText.h"

namespace {

constexpr float kQuarterPi = 0.78539816f;

float AngleBetween(const KQVector3& a, const KQVector3& b) {
    const float la = a.Length(), lb = b.Length();
    if (la < 1e-6f || lb < 1e-6f) return 0.0f;
    float c = a.Dot(b) / (la * lb);
    c = c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c);
    return std::acos(c);
}

}  // namespace

bool HumanAI::CanCheckSix() const {
    if (!mSimHuman || !mSimHuman->IsAIControlled() || mSimHuman->IsManningGun() || mSimHuman->GetStance() == 3) return false;
    const HumanMotion* motion = mSimHuman->GetHumanMotion();
    if (motion && motion->GetCurrentStateID() == HumanMotion::kState_RequestMotion) return false;
    const Behavior* head = TopBehavior();
    if (head && !head->CanCheckSix()) return false;
    return !mFireTeamAI || mFireTeamAI->GetMovementROE() != kMovementROEAdvanceAtAllCosts;
}

bool HumanAI::GlanceToward(const KQVector3& direction, bool hold, bool respectLookAngle) {
    if (respectLookAngle && mLookActive && mLookPeriod > 0.0f && AngleBetween(direction, mLookDirection) > mLookMaxAngle) {
        Say("i'm not looking over there.  la la la.");
        return false;
    }
    const bool timed = mLookActive;
    mDesiredLook = direction;
    mLookHeld = timed ? false : hold;
    mLookActive = true;
    mNextLookTime = Now() + gRandom.FloatRange(0.9f, 1.1f) * mLookPeriod;
    return true;
}

void HumanAI::GlanceAt(const KQVector3& point, bool urgent, bool pause) {
    GlanceAtPoint(point, urgent, !pause);
}

bool HumanAI::GlanceAtPoint(const KQVector3& point, bool quick, bool mayTurn) {
    const float now = Now();
    if (!CanCheckSix() || now - mLastGlanceTime < AIParam(AIParams::aipGlanceDelayMin)) return false;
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
    const auto glance = [&] {
        if (!mLookHeld) GlanceToward(s, true, false);
        if (quick) mTurnVelocity = AIParam(AIParams::aipQuickTurnVelocity);
    };
    if (mayTurn) {
        if (prone && angle > kQuarterPi) mGlanceNeedsTurn = true;
        else glance();
        return true;
    }
    if (angle <= kQuarterPi) {
        glance();
    } else if (prone) {
        mGlanceNeedsTurn = true;
    } else {
        // The whole body turns that way with the look.
        glance();
    }
    if (mLookActive && mLookPeriod > 0.0f) {
        Say(":pausing focus");
        mFocusPaused = true;
        mNextLookTime = now + gRandom.FloatRange(5.0f, 10.0f);
    }
    return true;
}
