// The soldier's cover: the point he claims (no one else is sent there while he holds it), the
// frame's cover step that takes a point within reach once his team is in contact and pauses
// while it does not shield him, and the peek cycle: hide, lean out round an open side toward
// the threat, sidestep when the peek's line of sight is blocked, and hide again, for times
// that depend on how suppressed he is.
#include <cmath>

#include "ai/AIParams.h"
#include "ai/FireTeamAI.h"
#include "ai/VokAIMgr.h"
#include "core/debug/KQAssertText.h"
#include "core/math/KQGeometry2.h"
#include "core/math/KQRandom.h"
#include "frame/clock/KQClockMgr.h"
#include "human/motion/HumanMotion.h"
#include "human/soldier/SimHuman.h"
#include "human/state/SimHumanState.h"
#include "sim/constants/SimConstants.h"
#include "simulation/druvo/DruvoAccess.h"
#include "unitai/HumanAI.h"
#include "unitai/HumanAIText.h"
#include "world/cover/CoverPoint.h"
#include "world/cover/CoverPointMgr.h"
#include "world/scene/SimScene.h"

namespace {

// The bodies the peek's line of sight passes through (dynamic objects, soldiers, foliage).
constexpr std::uint32_t kPeekRayExclusion = 155523;
// Index into the ray statistics that StartPeekShift raises while a listener is attached; it has no
// effect on the ray itself.
constexpr std::uint32_t kPeekRayKind = 4;
constexpr std::int32_t kMostPeekShifts = 6;
constexpr float kPeekStep = 0.1f;
// This is a squared distance: 0.0025 is 0.05 squared, so a 0.1 sidestep counts as finished once
// half of it is walked.
constexpr float kPeekStepDone2 = 0.0025f;
constexpr float kShotLineLength = 20.0f;
constexpr float kThreatDistance = 20.0f;
constexpr float kForcePeekAfter = 1.0f;
constexpr float kTiny = 0.000001f;

// Null without a scene, so callers test the result before they use it.
CoverPointMgr* Covers() {
    const SimScene* scene = SimScene::Get();
    return scene ? scene->GetCoverPointMgr() : nullptr;
}

// A claim goes through the scene's points, which take a pillar's points together.
void Claim(CoverPoint& point, bool taken) {
    // Without a scene only the point itself is marked, and a pillar's other points stay as they
    // were.
    if (CoverPointMgr* covers = Covers()) covers->SetTaken(point, taken);
    else point.SetTaken(taken);
}

bool IsZero(const KQVector3& v) { return std::fabs(v.x) <= kTiny && std::fabs(v.y) <= kTiny && std::fabs(v.z) <= kTiny; }

bool IsEqual(const KQVector3& a, const KQVector3& b) {
    return std::fabs(a.x - b.x) <= kTiny && std::fabs(a.y - b.y) <= kTiny && std::fabs(a.z - b.z) <= kTiny;
}

// Height is left out, so a point on a slope or step is in reach by its ground distance alone.
// Callers compare the result with a squared tolerance and save the root.
float DistanceSquaredXY(const KQVector3& a, const KQVector3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// Linear from lo at r = 0 to hi at r = 1; r is not clamped, so callers pass a value from 0 to 1.
float Between(float lo, float hi, float r) { return lo + (hi - lo) * r; }

}  // namespace

// --- The decisions on plain values

float HumanAI::HideTimeFor(std::int32_t level, float r) {
    // The fixed second is added to the range: level 0 hides 2 to 4, level 1 2 to 3, level 2 2 to 5
    // and level 3 3 to 6. With r = 0.5 at level 3 that is 1 + 3.5 = 4.5. A level outside 0 to 3
    // gives the bare second.
    switch (level) {
        case 0: return 1.0f + Between(1.0f, 3.0f, r);
        case 1: return 1.0f + Between(1.0f, 2.0f, r);
        case 2: return 1.0f + Between(1.0f, 4.0f, r);
        case 3: return 1.0f + Between(2.0f, 5.0f, r);
        default: return 1.0f;
    }
}

float HumanAI::PeekTimeFor(std::int32_t level, float r) {
    // Runs against the hide times: the heavier the suppression, the shorter the peek. Level 0
    // gives 4 to 7, level 1 4 to 6, level 2 3 to 5 and level 3 3 to 4; another level gives 2.
    switch (level) {
        case 0: return 2.0f + Between(2.0f, 5.0f, r);
        case 1: return 2.0f + Between(2.0f, 4.0f, r);
        case 2: return 2.0f + Between(1.0f, 3.0f, r);
        case 3: return 2.0f + Between(1.0f, 2.0f, r);
        default: return 2.0f;
    }
}

bool HumanAI::ThreatIsLeft(const KQVector3& coverPosition, const KQVector3& location, const KQVector3& threat) {
    // (up x c) . t with c and t flat: the threat lies left of the way to the cover position.
    const float cx = coverPosition.x - location.x, cy = coverPosition.y - location.y;
    const float tx = threat.x - location.x, ty = threat.y - location.y;
    // Example: with the cover along +x, c = (1, 0), and the threat at t = (5, 2), the sum is 0 * 5
    // + 1 * 2 = 2, so it lies left. A threat straight ahead gives 0 and counts as right.
    return -cy * tx + cx * ty > 0.0f;
}

// The point names its open side by its own left and right ends, while the peek needs the soldier's
// left and right. Both and none read the same from either side of the wall and pass unchanged; a
// single side is swapped when the point's left end lies on his right.
std::int32_t HumanAI::SidesFacing(std::int32_t exposed, const KQVector2& leftBoundary, const KQVector3& coverLeft) {
    if (exposed != CoverPoint::kExposed_Left && exposed != CoverPoint::kExposed_Right) return exposed;
    // coverLeft is the soldier's right hand as he faces the cover.
    const bool leftEndOnHisRight = leftBoundary.x * coverLeft.x + leftBoundary.y * coverLeft.y > 0.0f;
    if (!leftEndOnHisRight) return exposed;
    return exposed == CoverPoint::kExposed_Left ? CoverPoint::kExposed_Right : CoverPoint::kExposed_Left;
}

// A higher stance number means a lower posture, with 2 for prone. The result is the stance to ask
// for, or -1 when the one he already wants is low enough.
std::int32_t HumanAI::HideStance(const HideChoice& c) {
    if (!c.scriptControlled) {
        // Left to himself he goes down to 1, or to 2 when outdoors at level 3, and is never
        // raised: with a desired stance of 2 and d = 1 the answer is -1.
        const std::int32_t d = c.outdoors && c.suppressionLevel == 3 ? 2 : 1;
        return c.desiredStance >= d ? -1 : d;
    }
    // Under script control the point limits how low he goes: base is the lowest stance it permits
    // and least the one he takes unsuppressed. A point for standing only has base 0, so outside
    // the Vale rules he stays up at every level.
    const std::int32_t base = c.crouchPoint ? 2 : (c.standPoint ? 0 : 2);
    const std::int32_t least = c.crouchPoint ? 1 : 0;
    std::int32_t f = least;
    if (c.suppressionLevel == 1) f = 1;
    else if (c.suppressionLevel == 2 || c.suppressionLevel == 3) f = 2;
    // Example at a crouch point on level 2: f is 2 and base is 2, so he goes to 2, or to 1 when
    // his glance needs a turn.
    if (!c.valeROE) {
        if (f == 2 && c.glanceNeedsTurn) f = 1;
        if (f < least) f = least;
        return base < f ? base : f;
    }
    // Under the Vale rules he goes one step lower than f, capped at 2, and the point's base is not
    // consulted. At level 0 a crouch point gives 1 + 1 = 2, another point 0 + 1 = 1.
    std::int32_t stance = f + 1 > 2 ? 2 : f + 1;
    if (stance == 2 && c.glanceNeedsTurn) stance = 1;
    return stance;
}

// --- The claim

void HumanAI::SetCoverPoint(CoverPoint* point, const KQVector3& position) {
    // The old claim is given up before the new one is made, so he holds one point at a time.
    // Setting the same point again keeps the claim and works out the position and facing afresh,
    // which UpdateCover relies on.
    if (mCoverPoint && mCoverPoint != point) Claim(*mCoverPoint, false);
    mCoverPosition = position;
    // A null point ends cover altogether. mCoverPoint still holds the old point here, because
    // StopUsingCover needs it for the marker and the log.
    if (!point) {
        StopUsingCover();
        return;
    }
    mCoverPoint = point;
    Claim(*point, true);
    KQVector3 leftToRight, normalOut;
    const CoverPointMgr* covers = Covers();
    // The wall's outward normal gives a facing that does not depend on where he stands. It is
    // flattened, since the peek's side tests work on the ground plane.
    if (!point->IsCylinder() && covers && covers->GetCoverWallDirections(*point, leftToRight, normalOut)) {
        mCoverFacing = KQVector3(normalOut.x, normalOut.y, 0.0f).Normalized();
    } else {
        // Behind a cylinder (or a wall whose ends meet) he faces the point from where he stands.
        KQVector3 toPoint(point->GetLocation().x - position.x, point->GetLocation().y - position.y, 0.0f);
        // Standing on the point itself leaves no direction to normalize, so his present facing
        // serves, and the x axis if that has no flat part either.
        if (toPoint.LengthSquared() < kTiny) toPoint = mFacing;
        toPoint.z = 0.0f;
        KQASSERT_TEXT(toPoint.LengthSquared() > kTiny, "0");
        mCoverFacing = toPoint.LengthSquared() > kTiny ? toPoint.Normalized() : KQVector3(1.0f, 0.0f, 0.0f);
    }
    // A quarter turn clockwise seen from above: facing (0, 1) gives (1, 0), his right hand.
    // PreparePeek therefore subtracts this vector to step left.
    mCoverLeft = KQVector3(mCoverFacing.y, -mCoverFacing.x, mCoverFacing.z);
    mCoverPeeking = SidesFacing(point->GetExposedSide(), point->GetLeftBoundry(), mCoverLeft);
    ResetPeekState();
}

// Arms a fresh peek: mPeekStarted asks StartPeekShift to test the line of sight at the next lean,
// and the zero offset means that no sidestep goal is chosen yet. It must follow each change of
// place or point, as an earlier result says nothing about the new spot.
void HumanAI::ResetPeekState() {
    mPeekShiftCount = 0;
    mPeekStarted = true;
    mPeekShifted = mPeekReady = mPeekReturning = false;
    mPeekOffset = KQVector3(0.0f, 0.0f, 0.0f);
}

// Reports the claimed point to a listening debug tool. It needs mCoverPoint, so it has to be
// called before the claim is dropped.
void HumanAI::SendCoverMarker(bool on) const {
    if (!mCoverPoint || !DruvoAccess::IsListening()) return;
    const KQVector3& at = mCoverPoint->GetLocation();
    const float values[7] = {at.x,
                             at.y,
                             mCoverPoint->GetLeftBoundry().x,
                             mCoverPoint->GetLeftBoundry().y,
                             mCoverPoint->GetRightBoundry().x,
                             mCoverPoint->GetRightBoundry().y,
                             mCoverPoint->GetRadius()};
    DruvoAccess::Get().SendAIRecord(values, mControllerID, on ? 1 : 0);
}

// Needs a claim made through SetCoverPoint, which sets the facing and the open sides that peeking
// reads.
void HumanAI::StartUsingCover() {
    KQASSERT_TEXT(mCoverPoint, "mCoverPoint");
    if (!mCoverPoint) return;
    mUsingCover = true;
    // At a wall he stands at the point; behind a pillar at the place the claim gave, since
    // the pillar's middle would shield him from every side.
    if (!mCoverPoint->IsCylinder()) mCoverPosition = mCoverPoint->GetLocation();
    Text(": Starting To Use Cover");
    SendCoverMarker(true);
}

// Works with or without a claim, so it can be called twice. The marker goes out first, then the
// claim is released, then the pointer is cleared; the facing and sides go with it because they
// describe that point.
void HumanAI::StopUsingCover() {
    if (mCoverPoint && !mUsingCover) Text(": Freeing up cover point - even tho I'm not actively using it");
    mUsingCover = false;
    if (mCoverPoint) {
        SendCoverMarker(false);
        const KQVector3& at = mCoverPoint->GetLocation();
        Text(": freeing up cover point ", at.x, " ", at.y, " ", at.z);
        Claim(*mCoverPoint, false);
        mCoverPoint = nullptr;
    }
    mCoverPaused = false;
    mCoverPeeking = 0;
    mCoverLeft = KQVector3(0.0f, 0.0f, 0.0f);
    mCoverFacing = KQVector3(0.0f, 0.0f, 0.0f);
    ResetPeekState();
}

// --- Queries

bool HumanAI::IsCoveredFrom(const KQVector3& point) const {
    // Asks about the claimed point from its cover position, not from where he stands now, so it
    // can be true before he has arrived.
    return mCoverPoint && mCoverPoint->ProvidesCoverFrom(point, mCoverPosition);
}

bool HumanAI::IsCoverUsableAgainst(const KQVector3& point) const {
    return IsUsingCover() && !mCoverPaused && mCoverPoint->IsThreatWithinWall(point, mCoverPosition);
}

// Reads what the body is doing, not what was asked of it: after PeekLeft it can still be false
// until the body has taken up the lean.
bool HumanAI::IsPeeking() const {
    if (!mSimHuman) return false;
    const SimHumanState& state = mSimHuman->GetCurrentState();
    return state.IsPeekingLeft() || state.IsPeekingRight();
}

namespace {

// No body or no motion counts as not allowed.
bool MotionAllowsFiring(const SimHuman* body) {
    const HumanMotion* motion = body ? body->GetHumanMotion() : nullptr;
    return motion && motion->AllowsWeaponUse();
}

bool IsStrafing(const SimHuman* body) {
    if (!body) return false;
    const SimHumanState& state = body->GetCurrentState();
    return state.IsMovingLeft() || state.IsMovingRight();
}

}  // namespace

bool HumanAI::CanShootFromCover() const {
    if (!mUsingCover) return true;
    KQASSERT_TEXT(mCoverPoint, "mCoverPoint");
    if (!mCoverPoint) return true;
    // Behind working cover the lean alone is not enough: the motion must permit the weapon, and
    // StartPeekShift must have found the line of sight open.
    if (!mCoverPaused) return IsPeeking() && MotionAllowsFiring(mSimHuman) && mPeekReady;
    // Paused: the point does not shield him, so the shot needs only to clear its edge.
    return ShotClearsCoverEdge();
}

bool HumanAI::CanFireFromCover() const {
    if (CanShootFromCover()) return true;
    // A second chance for a soldier who stands clear of his cover without peeking; the shot must
    // still miss the cover's edge.
    return IsStandingOutOfCover() && ShotClearsCoverEdge();
}

bool HumanAI::ShotClearsCoverEdge() const {
    if (!mCoverPoint) return true;
    const std::int8_t slot = mSimHuman ? mSimHuman->GetCurrentState().GetSelectedItem() : -1;
    const KQVector3 muzzle = mSimHuman ? mSimHuman->GetMuzzlePosition(slot) : mLocation;
    const KQVector2 from(muzzle.x, muzzle.y);
    const KQVector2 to(muzzle.x + kShotLineLength * mFacing.x, muzzle.y + kShotLineLength * mFacing.y);
    const KQVector3& at = mCoverPoint->GetLocation();
    const KQVector2 left(at.x + mCoverPoint->GetLeftLeanX(), at.y + mCoverPoint->GetLeftLeanY());
    const KQVector2 right(at.x + mCoverPoint->GetRightLeanX(), at.y + mCoverPoint->GetRightLeanY());
    return KQGeometry2::SegmentsIntersect(from, to, left, right) == KQGeometry2::kSegments_Disjoint;
}

bool HumanAI::IsReadyToFireFromCover() const {
    // Stricter than CanShootFromCover: it also refuses while a sidestep is pending or under way
    // and once the peeks at this spot are given up.
    return IsPeeking() && MotionAllowsFiring(mSimHuman) && mPeekReady && !mPeekReturning && !mPeekShifted &&
           !mPeekShiftingPosition;
}

bool HumanAI::CanPeekLeft() const {
    // Without a claimed point either side is open, which lets the console's peek work in the open.
    return !mCoverPoint || mCoverPeeking == CoverPoint::kExposed_Left || mCoverPeeking == CoverPoint::kExposed_Both;
}

bool HumanAI::CanPeekRight() const {
    return !mCoverPoint || mCoverPeeking == CoverPoint::kExposed_Right || mCoverPeeking == CoverPoint::kExposed_Both;
}

// On false, out is left untouched, so the caller must test the result.
bool HumanAI::GetThreatIndicatorPoint(KQVector3& out, bool exact) const {
    if (!mThreatIndicatorValid) return false;
    out = exact ? mThreatIndicatorTarget : mThreatIndicatorPoint;
    return true;
}

KQVector3 HumanAI::GetThreatPosition() const {
    // The sources run from best to weakest: a live threat, the remembered indicator, a place 20
    // beyond his cover, and 20 ahead of him. There is thus a position for the cover tests even
    // when nothing is known.
    if (const VokSimController* threat = mCombat.GetNextThreat()) return threat->GetWorldPosition();
    KQVector3 remembered;
    if (GetThreatIndicatorPoint(remembered, true)) return remembered;
    if (mCoverPoint) return mCoverPoint->GetLocation() + mCoverFacing * kThreatDistance;
    const KQVector3 at = mBody ? mBody->GetWorldPosition() : mLocation;
    return at + mFacing * kThreatDistance;
}

bool HumanAI::IsCoverPointInReach(const KQVector3& threat) const {
    // A zero vector stands for no known threat.
    if (IsZero(threat) || !mCoverPoint) return false;
    const CoverPointMgr* covers = Covers();
    KQVector3 position;
    // Where he would stand can depend on the threat, so reach is measured to that place and not to
    // the point's own location.
    if (!covers || !covers->GetCoverPosition(mCoverPoint, threat, position)) return false;
    const float tolerance = AIParam(AIParams::aipCoverPointTolerance);
    return DistanceSquaredXY(position, mLocation) <= tolerance * tolerance;
}

// --- Peeking

void HumanAI::PeekLeft() {
    // PreparePeek has to agree first, as he may still need to turn or sidestep. The flag is a
    // request for this frame, so the call is repeated for as long as the lean should last.
    if (!CanPeekLeft() || !PreparePeek(true)) return;
    if (mDesiredState) mDesiredState->SetActionFlag(SimHumanState::kAction_PeekLeft, true);
    // On the first call the body is not leaning yet and this returns at once; the sight test
    // happens on a later call, when the lean shows.
    StartPeekShift();
}

void HumanAI::PeekRight() {
    if (!CanPeekRight() || !PreparePeek(false)) return;
    if (mDesiredState) mDesiredState->SetActionFlag(SimHumanState::kAction_PeekRight, true);
    StartPeekShift();
}

void HumanAI::Peek(bool left) {
    // The console's command comes between frames, when the frame's own start would clear the
    // request: the next frames carry it out for a peek's time.
    mConsolePeek = left ? 1 : 2;
    // The middle of the range is used instead of a random draw: at level 0 that is 2 + 3.5 = 5.5.
    mConsolePeekUntil = Now() + PeekTimeFor(mSuppressionLevel, 0.5f);
}

void HumanAI::ApplyConsolePeek() {
    if (mConsolePeek == 0) return;
    const float now = Now();
    if (now >= mConsolePeekUntil) {
        mConsolePeek = 0;
        return;
    }
    // Stretches the cycle's own peek to the console's end; otherwise UpdatePeeking would start a
    // hide time while the console still holds him out.
    if (IsUsingCover() && mPeekUntil < mConsolePeekUntil) mPeekUntil = mConsolePeekUntil;
    if (mConsolePeek == 1) PeekLeft();
    else PeekRight();
}

KQVector3 HumanAI::TowardCover() const {
    // Standing at his cover position he takes the way he faces the cover.
    if (DistanceSquaredXY(mCoverPosition, mLocation) > 0.01f) return mCoverPosition;
    return mLocation + mCoverFacing;
}

void HumanAI::Peek(const KQVector3& threat) {
    switch (mCoverPeeking) {
        case CoverPoint::kExposed_Left:
            KQASSERT_TEXT(CanPeekLeft(), "CanPeekLeft()");
            PeekLeft();
            break;
        case CoverPoint::kExposed_Right:
            KQASSERT_TEXT(CanPeekRight(), "CanPeekRight()");
            PeekRight();
            break;
        case CoverPoint::kExposed_Both:
            KQASSERT_TEXT(CanPeekRight() && CanPeekLeft(), "CanPeekRight() && CanPeekLeft()");
            // With both sides open he leans toward the threat.
            if (ThreatIsLeft(TowardCover(), mLocation, threat)) PeekLeft();
            else PeekRight();
            break;
        default:
            KQASSERT_TEXT(mCoverPeeking != 0, "mCoverPeeking != kCoverNoPeek");
            // With no side to lean to, the peek's time is cancelled.
            mPeekUntil = 0.0f;
            break;
    }
}

void HumanAI::ForcePeek(float seconds) {
    const float now = Now();
    // Does nothing without cover, during a peek, or within one second of the last hide, so
    // repeated calls cannot keep him from ducking.
    if (!IsUsingCover() || IsPeeking() || now - mHideStartTime < kForcePeekAfter) return;
    if (mSimHuman && mSimHuman->IsPlayingRequestedMotion()) return;
    Text(": Forcing Peek");
    mPeekUntil = now + seconds;
    Peek(GetThreatPosition());
}

// True when the lean may be requested this frame. False means wait: he is turning, stepping aside
// or done with this spot, and the next frame asks again.
bool HumanAI::PreparePeek(bool left) {
    if (!mCoverPoint) return true;
    if (mPeekReturning) return false;
    // Already leaning, he goes on unless the sight test asked for a sidestep; refusing then drops
    // the lean request, so that he can step from upright.
    if (IsPeeking()) return !mPeekShifted;
    // UpdatePeeking sets the desired look to the cover's facing. Until his body has turned that
    // way, left and right would not match the sides worked out for the cover.
    if (!IsEqual(mDesiredLook, mCoverFacing) || !IsFacingMoveDirection()) return false;
    if (!mPeekShifted || mPeekReady) return !IsStrafing(mSimHuman);
    // A sidestep is pending: toward the side, 0.1 from where he stood.
    if (IsStrafing(mSimHuman)) return false;
    const KQVector3 at = mSimHuman ? mSimHuman->GetWorldPosition() : mLocation;
    // The goal is fixed once per sidestep. Worked out anew each frame it would move along with him
    // and never be reached.
    if (IsZero(mPeekOffset)) mPeekOffset = left ? at - mCoverLeft * kPeekStep : at + mCoverLeft * kPeekStep;
    const auto done = [this] {
        // Arms the sight test again, so the next lean checks the view from the new place.
        mPeekStarted = true;
        mPeekShifted = false;
    };
    if (DistanceSquaredXY(mPeekOffset, at) <= kPeekStepDone2) {
        done();
        return false;
    }
    const SimConstants* constants = SimConstants::Get();
    float tolerance = constants ? constants->GetCoverProbeHeight() : 0.3f;
    if (mSimHuman && mSimHuman->GetStance() > 1) tolerance += constants ? constants->GetGroundProbeHeight() : 1.8f;
    const KQVector3& cover = mCoverPoint->GetLocation();
    const KQVector3 edge(cover.x + mCoverPoint->GetLeftLeanX(), cover.y + mCoverPoint->GetLeftLeanY(), cover.z);
    if (DistanceSquaredXY(at, edge) > tolerance) {
        if (left) StrafeLeft();
        else StrafeRight();
        // UpdateCover clears this at the start of each frame, so it marks a step taken in this
        // one.
        mPeekShiftingPosition = true;
    } else {
        done();
    }
    return false;
}

// Tests once per lean whether the view is open, and only while the body leans with its weapon
// usable, since the ray must start from the leaned-out eye.
void HumanAI::StartPeekShift() {
    if (!mPeekStarted || mPeekReady || !IsPeeking() || mPeekReturning || !mCoverPoint || !MotionAllowsFiring(mSimHuman))
        return;
    const SimScene* scene = SimScene::Get();
    const SimConstants* constants = SimConstants::Get();
    const float length = constants ? constants->GetSightRayLength() : 6.0f;
    bool blocked = false;
    if (scene && mBody) {
        SimCastRayResult result;
        // The ray runs along the cover's facing, not toward the threat, so a hit means he is still
        // looking into the cover or something beside it. Without a scene or body the view counts
        // as open.
        blocked = scene->CastRay(KQLine3(mBody->GetViewPosition(), mCoverFacing), result, length, nullptr,
                                 kPeekRayExclusion, false);
        if (DruvoAccess::IsListening()) ++DruvoAccess::Get().mCastRayStats[kPeekRayKind];
    }
    if (blocked) {
        ++mPeekShiftCount;
        // The first five blocked tests each ask for a sidestep; the sixth gives the spot up, and
        // PreparePeek then refuses until ResetPeekState.
        if (mPeekShiftCount >= kMostPeekShifts) {
            mPeekReturning = true;
        } else {
            // Clears the old goal so that PreparePeek picks a new one from where he stands now.
            mPeekShifted = true;
            mPeekReady = false;
            mPeekOffset = KQVector3(0.0f, 0.0f, 0.0f);
            mPeekReturning = false;
        }
    } else {
        mPeekShifted = false;
        mPeekReady = true;
    }
    // Keeps later frames of the same lean from casting again; a finished sidestep or
    // ResetPeekState arms it anew.
    mPeekStarted = false;
}

void HumanAI::ChoosePeekSide() {
    mRechoosePeek = false;
    if (!mUsingCover) return;
    // He cannot step while leaning, so the peek's time is ended instead and the cycle takes him
    // back into hiding.
    if (IsPeeking()) {
        mPeekUntil = 0.0f;
        return;
    }
    switch (mCoverPeeking) {
        // He steps away from the open side, further behind the cover: right when the left is open.
        // With both open he moves away from the threat's side, or stays put if there is no threat.
        case CoverPoint::kExposed_Left: StrafeRight(); break;
        case CoverPoint::kExposed_Right: StrafeLeft(); break;
        case CoverPoint::kExposed_Both: {
            const HumanAIThreat* threat = mAwareness.GetThreat(0);
            if (threat && threat->mThreat) {
                if (ThreatIsLeft(TowardCover(), mLocation, threat->mThreat->GetWorldPosition())) StrafeRight();
                else StrafeLeft();
            }
            break;
        }
        default: return;
    }
    // The sight test and the count of blocked peeks belong to the old place.
    ResetPeekState();
}

// --- The frame's step

void HumanAI::UpdateCover() {
    mPeekShiftingPosition = false;
    // On the move nothing here runs, neither the cover search nor the peeks.
    if (!mSimHuman || mSimHuman->GetCurrentState().IsMoving()) return;
    const KQVector3 threat = GetThreatPosition();
    if (!IsUsingCover()) {
        // The team's alert state stands for its contact status: cover is sought in contact.
        if (!mFireTeamAI || mFireTeamAI->GetAlertState() < 1) {
            ApplyConsolePeek();
            return;
        }
        CoverPointMgr* covers = Covers();
        if (mCoverPoint) {
            // A point claimed earlier is taken up only when he is near it and no behavior is still
            // running for cover. It is set again because the place to stand is worked out against
            // the present threat.
            if (!IsCurrentBehaviorRunningForCover() && IsCoverPointInReach(threat) && covers) {
                KQVector3 position;
                covers->GetCoverPosition(mCoverPoint, threat, position);
                SetCoverPoint(mCoverPoint, position);
                StartUsingCover();
            }
        } else if (const VokAIMgr* mgr = VokAIMgr::Get(); mgr && covers) {
            CoverPoint* found = nullptr;
            KQVector3 position;
            const bool wrecksOnly = !mFireTeamAI->IsGuardingVehicle();
            if (mgr->FindCover(mLocation, threat, AIParam(AIParams::aipCoverPointTolerance), mBody->GetTeam(),
                               wrecksOnly, found) &&
                found && covers->GetCoverPosition(found, threat, position)) {
                const float tolerance = AIParam(AIParams::aipCoverPointTolerance);
                // The search is by the point, so the place it gives against this threat is checked
                // for reach too before the claim is made.
                if (DistanceSquaredXY(position, mLocation) <= tolerance * tolerance) {
                    SetCoverPoint(found, position);
                    StartUsingCover();
                }
            }
        }
        if (!IsUsingCover()) {
            ApplyConsolePeek();
            return;
        }
    }
    KQASSERT_TEXT(mCoverPoint != nullptr, "mCoverPoint != NULL");
    // Checked each frame because the threat moves. While paused the claim is kept and the peek
    // cycle stands still, and the shot is judged by ShotClearsCoverEdge.
    if (mCoverPoint->ProvidesCoverFrom(threat, mCoverPosition)) {
        if (mCoverPaused) Text(": Un-Pausing cover use");
        mCoverPaused = false;
        UpdatePeeking(threat);
    } else {
        if (!mCoverPaused) Text(": Pausing cover use");
        mCoverPaused = true;
    }
    // Comes after the cycle so that a console peek can extend the time the cycle has just set.
    ApplyConsolePeek();
}

void HumanAI::UpdatePeeking(const KQVector3& threat) {
    // Set before any peek, as PreparePeek compares the desired look with this facing.
    mDesiredLook = mCoverFacing;
    if (IsChangingStance()) return;
    if (mRechoosePeek) {
        ChoosePeekSide();
        return;
    }
    const float now = Now();
    if (IsPeeking()) {
        if (now < mPeekUntil) {
            // Renews the lean on the side the body already shows, so a threat crossing over does
            // not make him swap sides in mid-peek.
            if (mSimHuman->GetCurrentState().IsPeekingLeft()) PeekLeft();
            else PeekRight();
        } else {
            // The lean is ended by no longer asking for it. While the body still shows it, these
            // times are set again each frame, so the hide counts from the moment he is really
            // back.
            mHideStartTime = now;
            mHideUntil = now + HideTimeFor(mSuppressionLevel, Random().FloatRange(0.0f, 1.0f));
        }
        return;
    }
    if (now < mHideUntil) {
        HideChoice choice;
        choice.scriptControlled = IsScriptControlled();
        choice.valeROE = mFireTeamAI && mFireTeamAI->GetCombatROE() == kCombatROEVale;
        choice.glanceNeedsTurn = mGlanceNeedsTurn;
        choice.crouchPoint = mCoverPoint->Crouch();
        choice.standPoint = mCoverPoint->Stand();
        choice.outdoors = IsOutdoors();
        choice.suppressionLevel = mSuppressionLevel;
        choice.desiredStance = mDesiredStance;
        const std::int32_t stance = HideStance(choice);
        // A negative stance means he is already low enough.
        if (stance >= 0) SetDesiredStance(stance, -0.01f);
        return;
    }
    // Drawn again each frame until the body leans, so turning and sidestepping do not use up the
    // peek's time.
    mPeekUntil = now + PeekTimeFor(mSuppressionLevel, Random().FloatRange(0.0f, 1.0f));
    if (!mSimHuman->IsPlayingRequestedMotion()) Peek(threat);
}
