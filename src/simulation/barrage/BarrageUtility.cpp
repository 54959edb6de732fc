/*
 * Turns a mission zone and a set of trigger flags into the orders a proximity barrage carries out.
 * Initialize reduces any zone shape to an upright rectangle, and all later tests use only that
 * rectangle. Update asks the world for enemies first and runs SquadCheck only when there are none,
 * then tells the owner to start, advance or end its strike. SquadCheck records the sides of the
 * tracked soldier, and StartWalk lays the strike line from them. Initialize has to come before
 * Update, which does nothing without an owner.
 */
#include "simulation/barrage/BarrageUtility.h"

#include <algorithm>
#include <cmath>

#include "core/debug/KQAssertText.h"
#include "data/mission/SetupFileZoneEntry.h"
#include "frame/messages/VokStreamReader.h"
#include "simulation/barrage/IBarrageWorld.h"
#include "simulation/barrage/ProximityBarrage.h"

namespace {

// Starting value that the first polygon point replaces on both ends, which holds for coordinates
// within plus or minus 100000. A polygon without points keeps the minimum above the maximum, so
// Contains is false everywhere.
constexpr float kBoundsStart = 100000.0f;
constexpr float kFarthestSide = 1000000.0f;

// Distance in x and y from p to the segment a to b; z is ignored. The clamp keeps the nearest
// point on the segment: for a (0, 0), b (10, 0) and p (13, 4), t is 1.3, cut to 1, and the result
// is 5. A segment of no length gives the distance to a.
float SegmentDistance(const KQVector3& p, const KQVector3& a, const KQVector3& b) {
    const float abx = b.x - a.x, aby = b.y - a.y;
    const float apx = p.x - a.x, apy = p.y - a.y;
    const float lengthSquared = abx * abx + aby * aby;
    const float t = lengthSquared > 0.0f ? std::clamp((apx * abx + apy * aby) / lengthSquared, 0.0f, 1.0f) : 0.0f;
    const float dx = apx - abx * t, dy = apy - aby * t;
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

void BarrageUtility::Initialize(ProximityBarrage* owner, bool squadTriggered, bool enemyTriggered,
                                const KQArray<std::int32_t>& allies, const SetupFileZoneEntry& zone, float threshold,
                                float halfWidth) {
    mOwner = owner;
    mSquadTriggered = squadTriggered;
    mEnemyTriggered = enemyTriggered;
    mPlayerAllies = allies;
    mThreshold = threshold;
    mHalfWidth = halfWidth;
    if (zone.mPolygon) {
        mMinX = mMinY = kBoundsStart;
        mMaxX = mMaxY = -kBoundsStart;
        for (std::uint32_t i = 0; i < zone.mPolygonPoints.Size(); ++i) {
            const KQVector3& p = zone.mPolygonPoints[i];
            mMinX = std::min(mMinX, p.x);
            mMaxX = std::max(mMaxX, p.x);
            mMinY = std::min(mMinY, p.y);
            mMaxY = std::max(mMaxY, p.y);
        }
    } else if (zone.mType == ztRadius) {
        // Corner 0 is the centre and corner 1 a point on the rim: (10, 10) and (13, 14) give
        // radius 5 and a square from 5 to 15 on both axes.
        const float dx = zone.mCorner1.x - zone.mCorner0.x, dy = zone.mCorner1.y - zone.mCorner0.y;
        const float r = std::sqrt(dx * dx + dy * dy);
        mMinX = zone.mCorner0.x - r;
        mMaxX = zone.mCorner0.x + r;
        mMinY = zone.mCorner0.y - r;
        mMaxY = zone.mCorner0.y + r;
    } else {
        // The two corners may come in either order.
        mMinX = std::min(zone.mCorner0.x, zone.mCorner1.x);
        mMaxX = std::max(zone.mCorner0.x, zone.mCorner1.x);
        mMinY = std::min(zone.mCorner0.y, zone.mCorner1.y);
        mMaxY = std::max(zone.mCorner0.y, zone.mCorner1.y);
    }
    const float z = zone.mPolygon && zone.mPolygonPoints.Size() > 0 ? zone.mPolygonPoints[0].z : zone.mCorner0.z;
    // The corners run round the rectangle, so side k lies opposite side (k + 2) % 4. NearestSide,
    // SquadCheck and StartWalk count on this order, and Read on corners 0 and 2 being diagonal.
    mCorners[0].Set(mMinX, mMinY, z);
    mCorners[1].Set(mMinX, mMaxY, z);
    mCorners[2].Set(mMaxX, mMaxY, z);
    mCorners[3].Set(mMaxX, mMinY, z);
    mInitialized = true;
    // Comes after mThreshold is set, because Reset fills the countdown from it.
    Reset();
}

void BarrageUtility::Reset() {
    mTracked = -1;
    mCountdown = mThreshold;
    mEntrySide = kNoSide;
    mExitSide = kNoSide;
}

bool BarrageUtility::Contains(const KQVector3& p) const {
    return p.x >= mMinX && p.x <= mMaxX && p.y >= mMinY && p.y <= mMaxY;
}

std::int32_t BarrageUtility::NearestSide(const KQVector3& point) const {
    float nearest = kFarthestSide;
    std::int32_t side = 0;
    for (std::int32_t k = 0; k < 4; ++k) {
        const float d = SegmentDistance(point, mCorners[k], mCorners[(k + 1) % 4]);
        // The strict comparison gives a tie to the lower side: a point on corner 0 is as near to
        // side 3 as to side 0 and yields 0.
        if (d < nearest) {
            nearest = d;
            side = k;
        }
    }
    return side;
}

void BarrageUtility::Update(float dt) {
    if (!KQVERIFY_TEXT(mInitialized && mOwner, "false")) return;
    IBarrageWorld* world = mOwner->GetWorld();
    // An enemy takes precedence: while one is detected SquadCheck does not run, so the tracked
    // soldier's countdown stands still.
    const bool enemy = mEnemyTriggered && world && world->HasDetectableEnemy();
    const bool squad = !enemy && mSquadTriggered && SquadCheck(dt);
    if (!enemy && !squad) {
        if (mOwner->IsStrikeWalking() || mOwner->IsHolding()) mOwner->EndStrike();
        return;
    }
    if (mOwner->IsStrikeWalking()) {
        mOwner->AdvanceStrike(mWalkDirection * (dt * ProximityBarrage::kStrikeLineSpeed), enemy);
        return;
    }
    if (mOwner->IsHolding()) return;
    // Tests the setup flag, not this frame's trigger, so a barrage with both flags holds its zone
    // even when a soldier set it off. Only one without the enemy flag walks.
    if (mEnemyTriggered) {
        mOwner->StartHolding();
        return;
    }
    StartWalk(enemy);
}

// Lays a strip along the exit side and walks it towards the entry side. With x from 0 to 10, y
// from 0 to 20 and exit side 2, a is (10, 20), the next corner (10, 0) and the direction (-1, 0);
// a half width of 3 moves that corner to (7, 0), so the strip covers x from 7 to 10. Without an
// exit side it uses side 0.
void BarrageUtility::StartWalk(bool enemy) {
    const std::int32_t b = mExitSide >= 0 && mExitSide < 4 ? mExitSide : 0;
    const KQVector3 a = mCorners[b];
    KQVector3 corner = mCorners[(b + 1) % 4];
    const KQVector3 across = mCorners[(b + 2) % 4] - corner;
    const float length = std::sqrt(across.LengthSquared());
    // A rectangle with no extent in this direction gives a zero direction, which avoids the
    // division and leaves the strike in place.
    mWalkDirection = length > 0.0f ? across / length : KQVector3(0.0f, 0.0f, 0.0f);
    corner += mWalkDirection * mHalfWidth;
    mOwner->StartStrikeWalk(a, corner, enemy);
}

// Follows one soldier at a time and returns true while there is one. When he is dropped, the list
// is searched again in the same call, so another ally inside keeps the strike going without a gap.
bool BarrageUtility::SquadCheck(float dt) {
    IBarrageWorld* world = mOwner->GetWorld();
    if (mTracked >= 0) {
        mCountdown -= dt;
        KQVector3 position;
        bool alive = false;
        // A soldier who is dead or cannot be found is dropped without a round.
        if (!world || !world->FindSoldier(mTracked, position, alive) || !alive) {
            mTracked = -1;
        } else if (Contains(position)) {
            if (mCountdown <= 0.0f) {
                mOwner->FireAimedRound(position);
                // He is still inside, so the search below can pick him again at once with a full
                // countdown and a new entry side.
                mTracked = -1;
            }
        } else {
            // Leaving by the side he came in by costs nothing; any other side draws a round at his
            // position outside.
            if (NearestSide(position) != mEntrySide) mOwner->FireAimedRound(position);
            mTracked = -1;
        }
    }
    if (mTracked < 0) Reset();
    if (mTracked >= 0) return true;
    for (std::uint32_t i = 0; world && i < mPlayerAllies.Size(); ++i) {
        KQVector3 position;
        bool alive = false;
        if (!world->FindSoldier(mPlayerAllies[i], position, alive) || !alive || !Contains(position)) continue;
        mTracked = mPlayerAllies[i];
        if (mEntrySide == kNoSide) {
            mEntrySide = NearestSide(position);
            // The opposite side: entry 3 gives (3 + 2) % 4 = 1.
            mExitSide = (mEntrySide + 2) % 4;
        }
        mCountdown = mThreshold;
        return true;
    }
    return false;
}

void BarrageUtility::Write(std::ostream& out) const {
    VokPut<std::uint8_t>(out, mSquadTriggered ? 1 : 0);
    VokPut<std::uint8_t>(out, mEnemyTriggered ? 1 : 0);
    // The stream carries the soldier's place in the ally list, not his id. Read looks it up in its
    // own list, so that list must be set before reading and have the same order.
    std::int32_t index = -1;
    for (std::uint32_t i = 0; mTracked >= 0 && i < mPlayerAllies.Size(); ++i)
        if (mPlayerAllies[i] == mTracked) index = static_cast<std::int32_t>(i);
    VokPut<std::int32_t>(out, index);
    VokPut<float>(out, mCountdown);
    VokPut<std::int32_t>(out, mEntrySide);
    VokPut<std::int32_t>(out, mExitSide);
    VokPutVector(out, mWalkDirection);
    for (const KQVector3& corner : mCorners) {
        VokPut<float>(out, corner.x);
        VokPut<float>(out, corner.y);
    }
}

bool BarrageUtility::Read(VokStreamReader& in) {
    mSquadTriggered = in.Get<bool>();
    mEnemyTriggered = in.Get<bool>();
    const std::int32_t index = in.Get<std::int32_t>();
    // Checked before the index is used on the list below; -1 stands for no tracked soldier.
    if (in.Ok() && (index < -1 || index >= static_cast<std::int32_t>(mPlayerAllies.Size())))
        in.Fail("tracked soldier index", static_cast<std::uint32_t>(index));
    mCountdown = in.Get<float>();
    const std::int32_t entry = in.Get<std::int32_t>();
    const std::int32_t exit = in.Get<std::int32_t>();
    if (in.Ok() && (entry < -1 || entry > 3)) in.Fail("entry side", static_cast<std::uint32_t>(entry));
    if (in.Ok() && (exit < -1 || exit > 3)) in.Fail("exit side", static_cast<std::uint32_t>(exit));
    mWalkDirection = in.Vector();
    for (KQVector3& corner : mCorners) {
        corner.x = in.Get<float>();
        corner.y = in.Get<float>();
    }
    // On failure the tracked soldier, sides and bounds keep their old values, but the flags,
    // countdown, direction and corners have already been overwritten.
    if (!in.Ok()) return false;
    mTracked = index >= 0 ? mPlayerAllies[static_cast<std::uint32_t>(index)] : -1;
    mEntrySide = entry;
    mExitSide = exit;
    // The bounds are not in the stream, so they are rebuilt from two diagonal corners to keep
    // Contains in step with mCorners.
    mMinX = std::min(mCorners[0].x, mCorners[2].x);
    mMaxX = std::max(mCorners[0].x, mCorners[2].x);
    mMinY = std::min(mCorners[0].y, mCorners[2].y);
    mMaxY = std::max(mCorners[0].y, mCorners[2].y);
    return true;
}
