/*
 * Takes a barrage from its mission entry to its aim points. Initialize copies the entry's zone and
 * derives the centre, then the battery position from that centre. Activate starts the tubes, and
 * each Update counts the time limit, moves a walking zone and then drives the tubes. For a round,
 * ChooseAimPoint draws a point in the working zone and hands it to FindGround, while
 * ProtectSoldiers can lift the result afterwards. Zone, centre and corners are shared state that
 * must move together, because rounds are drawn from all of them.
 */
#include "simulation/barrage/BarrageEffect.h"

#include <cmath>

#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/math/KQRandomStreams.h"
#include "data/mission/SetupFilePointEntries.h"
#include "frame/messages/VokStreamReader.h"
#include "simulation/barrage/BarrageKinds.h"
#include "simulation/barrage/IBarrageWorld.h"

namespace {

// The ground search of a round: down from this height, this far.
constexpr float kGroundRayTop = 500.0f;
// From 500 down 525 the search ends at z = -25, so ground lower than that counts as a miss.
constexpr float kGroundRayLength = 525.0f;
constexpr float kAboveGround = 0.5f;
constexpr std::int32_t kWaterProperty = 8;
// A polygon's point this close to the centre stays where it is.
constexpr float kPolygonPullDistance = 2.0f;
constexpr float kForcedAirburstRaise = 2.0f;
constexpr float kReachBeyondBlast = 0.5f;
constexpr float kProtectionHeight = 0.75f;
constexpr float kHighestProtectedBurst = 100.0f;
// Start value of the nearest-soldier search. When no living soldier is found it stays in place,
// and a reach below it leaves the round alone.
constexpr float kFarthestSoldier = 10000.0f;

// The ground-plane directions of the battery from the centre, by BatteryLoc.
constexpr float kBatteryDirections[8][2] = {{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};

float Distance(const KQVector3& a, const KQVector3& b) { return std::sqrt((a - b).LengthSquared()); }

}  // namespace

BarrageEffect::BarrageEffect(std::int32_t setupIndex, IBarrageWorld* world) : mSetupIndex(setupIndex), mWorld(world) {}

bool BarrageEffect::Initialize(const BarrageEntry* entry, const BarrageKindInfo* ordnance,
                               const KQArray<std::int32_t>& allies, bool setUp) {
    if (!KQVERIFY_TEXT(entry != nullptr, "false")) return false;
    mEntry = entry;
    // Drawing from a stream chosen by the entry's name keeps this barrage's draws apart from the
    // shared generator.
    mRandom = &KQRandomStreams::ForOwner("barrage", entry->mName.CStr());
    mOrdnance = ordnance;
    mPlayerAllies = allies;
    if (!KQVERIFY_TEXT(entry->mTubeCount >= 1 && entry->mTubeCount <= static_cast<std::int32_t>(kMaxTubes), "false"))
        return false;
    // No table is read past its end: a Type or Intensity outside it is refused like Type 10.
    if (!KQVERIFY_TEXT(ordnance != nullptr && entry->mIntensity >= 0 && entry->mIntensity <= 2, "false")) return false;
    // A working copy: walking and moving shift these points, while the entry keeps the zone as the
    // mission gave it.
    mZone = entry->mZone;
    // The defaults stay in force when the world or the projectile's explosion is missing; that is
    // reported but does not fail the set-up.
    mExplosion.SetDefaults();
    const ExplosionData* explosion = mWorld ? mWorld->FindProjectileExplosion(ordnance->mProjectileFile) : nullptr;
    if (explosion)
        mExplosion = *explosion;
    else
        KQChannelLine(2, "ARTIST_OUT: barrage ", entry->mName, " - no projectile file ", ordnance->mProjectileFile);
    mInitialized = true;
    // A restored barrage stops here, since Read supplies its centre, battery, walk and tubes.
    // Computing them would also spend a random draw on the battery distance.
    if (!setUp) return true;
    // The order matters: the battery is placed relative to the centre.
    if (!ComputeCentre() || !ComputeBattery()) return false;
    mWalkVelocity.Zero();
    mWalkLeft = kNotWalking;
    for (std::uint32_t i = 0; i < GetNumTubes(); ++i) mTubes[i].Attach(this, true);
    return true;
}

bool BarrageEffect::ComputeCentre() {
    if (mZone.mPolygon) {
        const std::uint32_t n = mZone.mPolygonPoints.Size();
        if (!KQVERIFY_TEXT(n > 0, "false")) return false;
        KQVector3 sum(0.0f, 0.0f, 0.0f);
        for (std::uint32_t i = 0; i < n; ++i) sum += mZone.mPolygonPoints[i];
        // This is the mean of the corner points, not the centre of the area, so closely spaced
        // points pull it towards themselves.
        mCentre = sum / static_cast<float>(n);
    } else if (mZone.mType == ztRadius) {
        mCentre = mZone.mCorner0;
    } else {
        const KQVector3& a = mZone.mCorner0;
        const KQVector3& b = mZone.mCorner1;
        // Taking the smaller coordinate plus half the absolute difference lets the corners come in
        // either order: x values 10 and 4 give 4 + 3 = 7. The height comes from the first corner
        // alone.
        mCentre.Set(std::min(a.x, b.x) + std::fabs(a.x - b.x) * 0.5f, std::min(a.y, b.y) + std::fabs(a.y - b.y) * 0.5f,
                    a.z);
    }
    return true;
}

bool BarrageEffect::ComputeBattery() {
    const std::int32_t location = mEntry->mBatteryLocation;
    if (!KQVERIFY_TEXT(location >= 0 && location < 8, "false")) return false;
    KQVector3 direction(kBatteryDirections[location][0], kBatteryDirections[location][1], 0.0f);
    // Diagonal directions have length 1.414, so without this a diagonal battery would stand about
    // 41% too far away. Location 1 with a distance of 300 ends up about 212 along both x and y.
    direction /= std::sqrt(direction.LengthSquared());
    const float distance = mOrdnance->mBatteryDistances[Random().IntRange(0, 2)];
    mBattery = mCentre + direction * distance;
    return true;
}

void BarrageEffect::Reset() {
    // Without an entry GetNumTubes gives 0 and the getters fall back to their defaults; Activate
    // is refused until Initialize runs again.
    mEntry = nullptr;
    mActive = false;
    mStopping = false;
    mInitialized = false;
    mCentre.Set(-1.0f, -1.0f, -1.0f);
    mBattery.Set(-1.0f, -1.0f, -1.0f);
    ClearTimeLimit();
}

// A count outside 1 to 8 gives 0, so loops over the tubes stay within mTubes even without an
// entry.
std::uint32_t BarrageEffect::GetNumTubes() const {
    const std::int32_t count = mEntry ? mEntry->mTubeCount : 0;
    return count > 0 && count <= static_cast<std::int32_t>(kMaxTubes) ? static_cast<std::uint32_t>(count) : 0;
}

float BarrageEffect::GetStartSpacing() const { return mOrdnance->mStartSpacings[GetIntensity()]; }

void BarrageEffect::StartTubesStaggered() {
    const float spacing = GetStartSpacing();
    float delay = 0.0f;
    const std::uint32_t tubes = GetNumTubes();
    for (std::uint32_t i = 0; i < tubes; ++i) {
        mTubes[i].Start(delay);
        // Delays add up from tube to tube: a spacing of 2 starts the tubes at 0, then 1.8 to 2.2,
        // then 3.6 to 4.4 seconds. No draw is spent after the last tube.
        if (i + 1 < tubes) delay += Random().FloatRange(0.9f * spacing, 1.1f * spacing);
    }
}

void BarrageEffect::StopTubes(bool immediately) {
    for (std::uint32_t i = 0; i < GetNumTubes(); ++i) mTubes[i].Stop(immediately);
}

bool BarrageEffect::UpdateTubes(float dt) {
    bool busy = false;
    // Update stands before the "or" so that it runs for every tube; the other way round, the first
    // busy tube would keep the later ones from advancing.
    for (std::uint32_t i = 0; i < GetNumTubes(); ++i) busy = mTubes[i].Update(dt) || busy;
    return busy;
}

void BarrageEffect::Activate(float duration) {
    // A barrage that is stopping still counts as active, so it can't be started again until its
    // last rounds have landed.
    if (!KQVERIFY_TEXT(!mActive, "false")) return;
    if (!mInitialized || !mOrdnance) return;
    if (duration > 0.01f) mActivationLeft = duration;
    StartTubesStaggered();
    mStopping = false;
    mActive = true;
}

void BarrageEffect::Deactivate(bool immediately) {
    StopTubes(immediately);
    ClearTimeLimit();
    StopWalk();
    if (immediately) {
        mActive = false;
        mStopping = false;
    } else {
        // mActive stays set so that Update keeps driving the tubes; UpdateTubesUntilLanded clears
        // it once none is busy.
        mStopping = true;
    }
}

bool BarrageEffect::CountTimeLimit(float dt) {
    if (!HasTimeLimit()) return true;
    mActivationLeft -= dt;
    if (mActivationLeft > 0.0f) return true;
    // This also clears the limit, so later frames pass the check above and go on updating the
    // tubes until the rounds are down. Only the frame in which the time runs out skips them.
    Deactivate(false);
    return false;
}

void BarrageEffect::UpdateTubesUntilLanded(float dt) {
    const bool busy = UpdateTubes(dt);
    if (mStopping && !busy) {
        mStopping = false;
        mActive = false;
    }
}

void BarrageEffect::Update(float dt) {
    if (!mActive || !CountTimeLimit(dt)) return;
    // The zone moves before the tubes update, so a round aimed in this frame uses the new
    // position.
    if (IsWalking()) AdvanceWalk(dt);
    UpdateTubesUntilLanded(dt);
}

void BarrageEffect::Walk(float duration) {
    // Written as a negation so that a NaN duration stops the walk too, and the division below
    // never sees zero.
    if (!(duration > 0.0f)) {
        StopWalk();
        return;
    }
    mWalkLeft = duration;
    // An offset of 60 along x over 20 seconds gives 3 per second. The velocity is fixed here, so a
    // later MoveTo shifts the end point of the walk as well.
    mWalkVelocity = (mEntry->mPosition - mCentre) / duration;
}

void BarrageEffect::AdvanceWalk(float dt) {
    const KQVector3 delta = mWalkVelocity * dt;
    mCentre += delta;
    // The points are not put on the ground while walking; FindGround looks up the height under
    // each round anyway. The battery stays where it is, so ranges change as the zone walks.
    MoveZone(delta, false);
    mWalkLeft -= dt;
    if (!(mWalkLeft > 0.0f)) StopWalk();
}

void BarrageEffect::MoveZone(const KQVector3& delta, bool placeOnGround) {
    const auto move = [&](KQVector3& point) {
        point += delta;
        if (placeOnGround && mWorld) mWorld->PlaceOnGround(point);
    };
    if (mZone.mPolygon) {
        for (std::uint32_t i = 0; i < mZone.mPolygonPoints.Size(); ++i) move(mZone.mPolygonPoints[i]);
    } else {
        move(mZone.mCorner0);
        move(mZone.mCorner1);
    }
}

void BarrageEffect::MoveTo(const KQVector3& centre) {
    // The offset has to be taken before the centre is overwritten, or the zone would not move.
    const KQVector3 delta = centre - mCentre;
    mCentre = centre;
    MoveZone(delta, true);
}

bool BarrageEffect::ProtectsSoldiers() const { return ProtectsAvatar() || ProtectsKorrins(); }
bool BarrageEffect::ProtectsKorrins() const { return mEntry && mEntry->mNotHarmSquad; }
bool BarrageEffect::ProtectsAvatar() const { return mEntry && mEntry->mNotHarmAvatar; }
// The base barrage never forces airbursts, so a call that reaches this version asserts and changes
// nothing.
void BarrageEffect::SetForcesAirburst(bool) { KQASSERT_TEXT(false, "false"); }
float BarrageEffect::GetAirburstChance() const { return mEntry ? mEntry->mAirburstPercentage : 0.0f; }
std::int32_t BarrageEffect::GetIntensity() const {
    const std::int32_t intensity = mEntry ? mEntry->mIntensity : 0;
    // The fallback to 0 keeps the index into the ordnance's start spacings within range.
    return intensity >= 0 && intensity <= 2 ? intensity : 0;
}
bool BarrageEffect::HasNoLaunchEffects() const { return mEntry && mEntry->mNoLaunchEffects; }
std::int32_t BarrageEffect::GetScriptID() const { return mEntry ? mEntry->mScriptId : -1; }

// --- Rounds

void BarrageEffect::ChooseAimPoint(BarrageRound& round) const {
    KQVector3 aim = mCentre;
    if (mZone.mPolygon && mZone.mPolygonPoints.Size() > 0) {
        const std::uint32_t n = mZone.mPolygonPoints.Size();
        const std::uint32_t edge = static_cast<std::uint32_t>(Random().IntRange(0, static_cast<std::int32_t>(n) - 1));
        const KQVector3& from = mZone.mPolygonPoints[edge];
        // The modulo joins the last point back to the first, closing the outline.
        const KQVector3& to = mZone.mPolygonPoints[(edge + 1) % n];
        const float length = Distance(from, to);
        const float along = Random().FloatRange(0.0f, length);
        // Two equal neighbouring points, or a polygon of one point, give a zero length; the point
        // itself is then used instead of dividing by zero.
        aim = length > 0.0f ? from + (to - from) * (along / length) : from;
        const float toCentre = Distance(aim, mCentre);
        // Moves the edge point a random part of the way to the centre, which spreads rounds over
        // the inside. At distance 10, a draw of 4 moves it 40% inwards.
        if (toCentre > kPolygonPullDistance) aim += (mCentre - aim) * (Random().FloatRange(0.0f, toCentre) / toCentre);
    } else if (mZone.mType == ztRadius) {
        const KQVector3 rim = mZone.mCorner1 - mZone.mCorner0;
        // The second corner is a point on the rim, and only its ground-plane distance counts, so
        // differing heights don't change the radius.
        const float r = std::sqrt(rim.x * rim.x + rim.y * rim.y);
        aim.x = mCentre.x + Random().FloatRange(-r, r);
        aim.y = mCentre.y + Random().FloatRange(-r, r);
        const float dx = aim.x - mCentre.x;
        const float dy = aim.y - mCentre.y;
        const float d = std::sqrt(dx * dx + dy * dy);
        // The draw covers a square, and points outside the circle are pulled back onto its rim.
        // With radius 10, offsets (8, 8) lie 11.3 away and become about (7.07, 7.07).
        if (d > r && d > 0.0f) {
            aim.x = mCentre.x + dx * (r / d);
            aim.y = mCentre.y + dy * (r / d);
        }
    } else {
        const KQVector3& a = mZone.mCorner0;
        const KQVector3& b = mZone.mCorner1;
        aim.x = std::min(a.x, b.x) + Random().FloatRange(0.0f, std::fabs(a.x - b.x));
        aim.y = std::min(a.y, b.y) + Random().FloatRange(0.0f, std::fabs(a.y - b.y));
    }
    round.mTargetPoint = aim;
    FindGround(round);
}

void BarrageEffect::FindGround(BarrageRound& round) const {
    KQVector3& aim = round.mTargetPoint;
    float height = 0.0f;
    std::int32_t property = 0;
    if (mWorld && mWorld->CastGroundRay(KQVector3(aim.x, aim.y, kGroundRayTop), kGroundRayLength, height, property)) {
        aim.z = height + kAboveGround;
        round.mWater = property == kWaterProperty;
    } else {
        // With no ground to hit, the round bursts in the air, measured from the centre's height.
        round.mAirburst = true;
        aim.z = mCentre.z;
    }
    if (ForcesAirburst()) round.mAirburst = true;
    if (round.mAirburst) {
        // A forced airburst clears the back blast radius by a fixed margin; others draw a height
        // between the ordnance's two limits. Either is added to the height found above.
        aim.z += ForcesAirburst() ? mExplosion.GetBackBlastRadius() + kForcedAirburstRaise
                                  : Random().FloatRange(mOrdnance->mAirburstHeights[0], mOrdnance->mAirburstHeights[1]);
        round.mWater = false;
    }
    // Measured last because the range includes the final height; ProtectSoldiers measures it again
    // after raising the round.
    round.mRange = Distance(aim, mBattery);
}

void BarrageEffect::ProtectSoldiers(BarrageRound& round) const {
    if (!ProtectsSoldiers() || !mWorld) return;
    KQVector3& aim = round.mTargetPoint;
    float nearest = kFarthestSoldier;
    KQVector3 soldier(0.0f, 0.0f, 0.0f);
    // In a team game the whole ally list is searched, even if only the avatar is to be spared.
    if (ProtectsKorrins() || mWorld->IsTeamGameMode()) {
        for (std::uint32_t i = 0; i < mPlayerAllies.Size(); ++i) {
            KQVector3 position;
            bool alive = false;
            if (!mWorld->FindSoldier(mPlayerAllies[i], position, alive) || !alive) continue;
            const float d = Distance(position, aim);
            if (d < nearest) {
                nearest = d;
                soldier = position;
            }
        }
    } else {
        if (!KQVERIFY_TEXT(ProtectsAvatar(), "false")) return;
        if (!KQVERIFY_TEXT(mWorld->FindLocalPlayerSoldier(soldier), "false")) return;
        nearest = Distance(soldier, aim);
    }
    const float reach = mExplosion.GetBlastRadius() + kReachBeyondBlast;
    if (reach < nearest) return;
    round.mAirburst = true;
    round.mWater = false;
    // Lifting the burst to the soldier's level first leaves only the horizontal distance, which
    // the height below is worked out from.
    if (soldier.z > aim.z) {
        aim.z = soldier.z;
        nearest = Distance(soldier, aim);
    }
    // Pythagoras gives the height that puts the burst just out of reach. With reach 5.5 and
    // nearest 3 the rise is the root of 30.25 + 0.75 - 9, about 4.69, and the new distance about
    // 5.57. The early return above keeps the root's argument positive.
    aim.z += std::sqrt(reach * reach + kProtectionHeight - nearest * nearest);
    KQASSERT_TEXT(aim.z < kHighestProtectedBurst, "round->mTargetPoint. z < 100.0f");
    round.mRange = Distance(aim, mBattery);
}

// --- Stream form

void BarrageEffect::Write(std::ostream& out) const {
    VokPut<std::uint8_t>(out, mActive ? 1 : 0);
    VokPut<float>(out, mActivationLeft);
    VokPut<std::uint8_t>(out, mStopping ? 1 : 0);
    VokPut<std::uint8_t>(out, mZone.mPolygon ? 1 : 0);
    VokPut<std::uint8_t>(out, mZone.mPolygon ? 1 : 0);
    VokPut<std::uint32_t>(out, mZone.mPolygonPoints.Size());
    for (std::uint32_t i = 0; i < mZone.mPolygonPoints.Size(); ++i) VokPutVector(out, mZone.mPolygonPoints[i]);
    VokPutVector(out, mZone.mCorner0);
    VokPutVector(out, mZone.mCorner1);
    VokPut<std::uint32_t>(out, mZone.mType == ztRadius ? 1u : 0u);
    VokPut<std::uint8_t>(out, 0);
    VokPutVector(out, mCentre);
    VokPutVector(out, mBattery);
    VokPutVector(out, mWalkVelocity);
    VokPut<float>(out, mWalkLeft);
    // All eight tubes are written whatever the entry's count, so Read needs no count for them.
    for (const BarrageTube& tube : mTubes) tube.Write(out);
}

bool BarrageEffect::Read(VokStreamReader& in) {
    mActive = in.Get<bool>();
    mActivationLeft = in.Get<float>();
    mStopping = in.Get<bool>();
    mZone.mPolygon = in.Get<bool>();
    in.Get<std::uint8_t>();
    // Each point takes 12 bytes, three floats, which lets the count be checked against the bytes
    // left before any point is added.
    const std::uint32_t points = in.Count<std::uint32_t>(12, kMaxStoredPoints, "polygon point count");
    mZone.mPolygonPoints.RemoveAll();
    for (std::uint32_t i = 0; i < points && in.Ok(); ++i) mZone.mPolygonPoints.Add(in.Vector());
    mZone.mCorner0 = in.Vector();
    mZone.mCorner1 = in.Vector();
    const std::uint32_t shape = in.Get<std::uint32_t>();
    if (in.Ok() && shape > 1) in.Fail("zone shape", shape);
    mZone.mType = shape == 1 ? ztRadius : ztBox;
    in.Get<std::uint8_t>();
    mCentre = in.Vector();
    mBattery = in.Vector();
    mWalkVelocity = in.Vector();
    mWalkLeft = in.Get<float>();
    for (BarrageTube& tube : mTubes) {
        if (!tube.Read(in)) break;
        // The owner pointer is not part of the stream, so each tube gets it back after its own
        // state is read.
        tube.Attach(this, false);
    }
    return in.Ok();
}
