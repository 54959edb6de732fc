/*
 * Joins the trigger in BarrageUtility to the tubes of the base barrage. While active, Update runs
 * the utility first; it calls back to start, move or end a strike, and the tubes then work with
 * the zone and flags just set. mWalking and mHolding tell the utility whether a strike is already
 * running.
 */
#include "simulation/barrage/ProximityBarrage.h"

#include "core/debug/KQAssertText.h"
#include "data/mission/SetupFilePointEntries.h"
#include "frame/messages/VokStreamReader.h"

bool ProximityBarrage::Initialize(const BarrageEntry* entry, const BarrageKindInfo* ordnance,
                                  const KQArray<std::int32_t>& allies, bool setUp) {
    if (!BarrageEffect::Initialize(entry, ordnance, allies, setUp)) return false;
    // Only an enemy-triggered barrage spares the squad and the avatar; one set off by the squad
    // alone does not.
    mProtectsSquad = mProtectsAvatar = entry->mEnemyProximityTriggered;
    // The blast radius becomes the utility's half width, the depth of the strike strip.
    mUtility.Initialize(this, entry->mSquadProximityTriggered, entry->mEnemyProximityTriggered, allies, mZone,
                        entry->mProximityThreshold, mExplosion.GetBlastRadius());
    mExtraTube.Attach(this, true);
    return true;
}

void ProximityBarrage::SetPlayerAllies(const KQArray<std::int32_t>& allies) {
    BarrageEffect::SetPlayerAllies(allies);
    mUtility.SetPlayerAllies(allies);
}

void ProximityBarrage::Reset() {
    BarrageEffect::Reset();
    mUtility.Reset();
    mWalking = false;
    mHolding = false;
}

void ProximityBarrage::Activate(float duration) {
    if (!KQVERIFY_TEXT(!mActive, "false")) return;
    if (!mInitialized || !mUtility.IsInitialized()) return;
    // A duration of 0.01 or less leaves the time already in mActivationLeft.
    if (duration > 0.01f) mActivationLeft = duration;
    mUtility.Reset();
    mStopping = false;
    mActive = true;
}

// The argument is ignored: the base is always told to stop at once.
void ProximityBarrage::Deactivate(bool) {
    mUtility.Reset();
    BarrageEffect::Deactivate(true);
    mExtraTube.Stop(true);
    mWalking = false;
    mHolding = false;
}

void ProximityBarrage::Update(float dt) {
    if (!mActive || !CountTimeLimit(dt)) return;
    mUtility.Update(dt);
    // Comes after the trigger, so a strike begun this frame also works its tubes this frame.
    if (mWalking || mHolding || mStopping) UpdateTubesUntilLanded(dt);
}

void ProximityBarrage::MoveTo(const KQVector3&) { KQASSERT_TEXT(false, "false"); }

void ProximityBarrage::StartHolding() {
    StartTubesStaggered();
    mHolding = true;
}

// Overwrites mZone with the strip. The utility keeps its own rectangle, so a later walk still
// starts from the full zone. The zone is set before the tubes start.
void ProximityBarrage::StartStrikeWalk(const KQVector3& a, const KQVector3& b, bool forceAirburst) {
    mForcesAirburst = forceAirburst;
    mZone.mPolygon = false;
    mZone.mType = ztBox;
    mZone.mCorner0 = a;
    mZone.mCorner1 = b;
    StartTubesStaggered();
    mWalking = true;
}

// Both corners take the same delta, so the strip keeps its size.
void ProximityBarrage::AdvanceStrike(const KQVector3& delta, bool forceAirburst) {
    mZone.mCorner0 += delta;
    mZone.mCorner1 += delta;
    mForcesAirburst = forceAirburst;
}

void ProximityBarrage::EndStrike() {
    StopTubes(true);
    mWalking = false;
    mHolding = false;
}

// Protection is lifted only for the length of FireAt, so that the round can hit the soldier it is
// aimed at, and the former flags are put back for the zone's own rounds.
void ProximityBarrage::FireAimedRound(const KQVector3& point) {
    const bool avatar = mProtectsAvatar;
    const bool squad = mProtectsSquad;
    mProtectsAvatar = mProtectsSquad = false;
    mExtraTube.FireAt(point);
    mProtectsAvatar = avatar;
    mProtectsSquad = squad;
}

void ProximityBarrage::Write(std::ostream& out) const {
    BarrageEffect::Write(out);
    for (const bool flag : {mWalking, mHolding, mProtectsAvatar, mProtectsSquad, mForcesAirburst})
        VokPut<std::uint8_t>(out, flag ? 1 : 0);
    mUtility.Write(out);
    mExtraTube.Write(out);
}

bool ProximityBarrage::Read(VokStreamReader& in) {
    // Reads in the order of Write: base, five flags, utility, extra tube. A change to one needs
    // the same change in the other.
    if (!BarrageEffect::Read(in)) return false;
    mWalking = in.Get<bool>();
    mHolding = in.Get<bool>();
    mProtectsAvatar = in.Get<bool>();
    mProtectsSquad = in.Get<bool>();
    mForcesAirburst = in.Get<bool>();
    if (!mUtility.Read(in) || !mExtraTube.Read(in)) return false;
    mExtraTube.Attach(this, false);
    return in.Ok();
}
