/*
 * Runs one tube's cycle of firing, flight and impact, with a fixed set of round slots that are
 * reused. The owner attaches the tube and starts it; Update then counts down to the next shot and
 * moves the rounds in flight towards impact. Fire fills a free slot and may announce the launch,
 * and Impact announces the explosion, applies it to the world and frees the slot. A negative time
 * to impact marks a slot as free, and the owner supplies the aim point, random numbers and world.
 */
#include "simulation/barrage/BarrageTube.h"

#include <cmath>

#include "core/debug/KQAssertText.h"
#include "core/math/KQRandom.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/messages/VokStreamReader.h"
#include "frame/system/IKQSystemDirectory.h"
#include "sim/effects/DisplaySceneExplosionEffectData.h"
#include "simulation/barrage/BarrageEffect.h"
#include "simulation/barrage/BarrageKinds.h"
#include "simulation/barrage/IBarrageWorld.h"

namespace {

// With no launch shown, every round lands this long after it is fired.
constexpr float kNoLaunchFlightTime = 2.0f;
// Ordnance that drops from above starts this high over its aim point, this much faster.
constexpr float kDropHeight = 5.0f;
// Applies to the speed of the shown flight only: a shell speed of 60 gives 90, while the time to
// impact is still worked out from 60 or from the fixed flight time.
constexpr float kDropSpeedFactor = 1.5f;

// A zero vector has no direction; returning zero avoids a division by 0 that would send NaN to the
// consoles.
KQVector3 UnitOrZero(const KQVector3& v) {
    const float length = std::sqrt(v.LengthSquared());
    return length > 0.0f ? v / length : KQVector3(0.0f, 0.0f, 0.0f);
}

}  // namespace

// The default time to impact is kFree, so clearing a round also drops it from flight without an
// impact.
void BarrageRound::Clear() { *this = BarrageRound(); }

void BarrageTube::Attach(BarrageEffect* owner, bool clearFlags) {
    mOwner = owner;
    if (clearFlags) {
        mFiring = false;
        mStopping = false;
    }
    mInitialized = true;
}

// The delay is counted down by Update, so even a delay of 0 fires at the next Update, not here.
void BarrageTube::Start(float delay) {
    if (!KQVERIFY_TEXT(mInitialized && mOwner, "false")) return;
    mNextShot = delay;
    mFiring = true;
    mStopping = false;
}

bool BarrageTube::HasRoundsInFlight() const {
    for (const BarrageRound& round : mRounds)
        if (round.IsInFlight()) return true;
    return false;
}

void BarrageTube::Stop(bool immediately) {
    if (immediately) {
        for (BarrageRound& round : mRounds) round.Clear();
    } else if (HasRoundsInFlight()) {
        // Firing stays set on purpose: Update returns at once when it is false, and the rounds
        // still in the air would never land.
        mStopping = true;
    } else {
        mFiring = false;
    }
}

bool BarrageTube::Update(float dt) {
    if (!mFiring || !mOwner) return false;
    if (!mStopping) {
        mNextShot -= dt;
        // At most one shot per call, however long the step. If all slots are taken, Fire leaves
        // the countdown at or below 0 and it is tried again on each Update until a slot frees up.
        if (mNextShot <= 0.0f) Fire();
    }
    bool inFlight = false;
    for (BarrageRound& round : mRounds) {
        if (!round.IsInFlight()) continue;
        // A round fired just above loses this step's time as well: 2 seconds of flight become 1.9
        // at a step of 0.1. At exactly 0 the round is still in flight, and it lands on a later
        // step.
        round.mTimeToImpact -= dt;
        if (round.mTimeToImpact >= 0.0f)
            inFlight = true;
        else
            Impact(round);
    }
    if (mStopping && !inFlight) {
        mStopping = false;
        mFiring = false;
    }
    return mFiring || inFlight;
}

// The slot still counts as free until the caller sets its time to impact. Null means all of them
// are in flight.
BarrageRound* BarrageTube::TakeFreeRound() {
    for (BarrageRound& round : mRounds) {
        if (round.IsInFlight()) continue;
        round.Clear();
        return &round;
    }
    return nullptr;
}

void BarrageTube::Fire() {
    BarrageRound* round = TakeFreeRound();
    if (!round) return;
    const BarrageKindInfo& ordnance = *mOwner->GetOrdnance();
    round->mAirburst = mOwner->GetAirburstChance() > mOwner->Random().UnitFloat();
    mOwner->ChooseAimPoint(*round);
    mOwner->ProtectSoldiers(*round);
    // The next interval varies by a tenth either way: 24 seconds gives a wait between 21.6 and
    // 26.4.
    const float interval = ordnance.mShotIntervals[mOwner->GetIntensity()];
    mNextShot = mOwner->Random().FloatRange(0.9f * interval, 1.1f * interval);
    const bool noLaunch = mOwner->HasNoLaunchEffects();
    // TakeFreeRound reset the range to 0, so it has to be filled in by the owner's calls above
    // before this division. A range of 1200 at speed 60 gives 20 seconds.
    round->mTimeToImpact = noLaunch ? kNoLaunchFlightTime : round->mRange / ordnance.mShellSpeed;
    // The flight, when the launch is shown.
    round->mLaunchShown = mOwner->Random().UnitFloat() < ordnance.mLaunchShownChance;
    if (round->mLaunchShown) {
        round->mFlightStart =
            ordnance.mDropsFromAbove ? round->mTargetPoint + KQVector3(0.0f, 0.0f, kDropHeight) : mOwner->GetBattery();
        round->mFlightVelocity = UnitOrZero(round->mTargetPoint - round->mFlightStart);
        if (ordnance.mDropsFromAbove) round->mFlightVelocity *= kDropSpeedFactor * ordnance.mShellSpeed;
        IBarrageWorld* world = mOwner->GetWorld();
        // An absolute time on the world's clock, unlike the time to impact, which is a countdown.
        round->mImpactTime = (world ? world->GetTime() : 0.0f) + round->mTimeToImpact;
    }
    // Only the message is left out; the round is already in flight and will land as usual.
    if (noLaunch && !round->mLaunchShown) return;
    KQSendMessage(kMsgID_LaunchBarrageShell, KQMessageRoute::MasterSendAll(kSystemChannel_Sim), [&](KQGameMessage* out) {
        out->AddPayload(mOwner->GetBattery());
        out->AddPayload(static_cast<int>(noLaunch ? 0 : mOwner->GetExplosion().GetVisualType()));
        // This flag tells the receiver whether three more payloads follow, so the message has
        // three or six in all.
        out->AddPayload(round->mLaunchShown);
        if (!round->mLaunchShown) return;
        out->AddPayload(round->mFlightStart);
        out->AddPayload(round->mFlightVelocity);
        out->AddPayload(round->mImpactTime);
    });
}

// Works whether or not the tube is firing and leaves the shot countdown alone. The owner does not
// choose the aim point here, so the ground is looked up for the given one.
void BarrageTube::FireAt(const KQVector3& point) {
    if (!mOwner) return;
    BarrageRound* round = TakeFreeRound();
    if (!KQVERIFY_TEXT(round != nullptr, "false")) return;
    round->mAirburst = mOwner->GetAirburstChance() > mOwner->Random().UnitFloat();
    round->mTargetPoint = point;
    mOwner->FindGround(*round);
    mOwner->ProtectSoldiers(*round);
    round->mTimeToImpact = 0.0f;
    Impact(*round);
}

void BarrageTube::Impact(BarrageRound& round) {
    // Repeated at impact because the first check was made when the round was fired, which can be
    // many seconds ago. It comes before the room lookup, as the lookup, the message and the blast
    // all use the target point.
    mOwner->ProtectSoldiers(round);
    IBarrageWorld* world = mOwner->GetWorld();
    const std::uint16_t room = world ? world->GetImpactRoom(round.mTargetPoint) : 0;
    round.mRoomID = static_cast<std::int16_t>(room);
    const ExplosionData& explosion = mOwner->GetExplosion();
    KQSendMessage(kMsgID_DisplaySceneExplosionEffect, KQMessageRoute::MasterSendAll(kSystemChannel_Sim),
                  [&](KQGameMessage* out) {
                      DisplaySceneExplosionEffectData* data = DisplaySceneExplosionEffectData::Create();
                      if (!data) return;
                      data->SetPosition(round.mTargetPoint);
                      data->SetCollisionNormal(KQVector3(0.0f, 0.0f, 1.0f));
                      data->SetVisualType(static_cast<std::uint32_t>(explosion.GetVisualType()));
                      data->SetInAir(round.mAirburst ? 1 : 0);
                      // Rooms from 256 up are sent as 0, while the explosion below still gets the
                      // full number: room 300 is displayed with 0 and applied with 300.
                      data->SetRoomID(room < 256 ? room : 0);
                      out->AddPayload(static_cast<KQObject*>(data));
                      // Gives up this function's own reference, so it must come after the payload
                      // has been added.
                      data->Release();
                  });
    if (world) world->ApplyExplosionAt(explosion, round.mTargetPoint, room);
    // Needed for FireAt above all: its round arrives with a time of 0, which counts as in flight,
    // and would otherwise keep its slot and burst again in Update.
    round.mTimeToImpact = BarrageRound::kFree;
}

// Each round takes 53 bytes: 16 for four floats, 36 for three vectors, 3 for the flags and 2 for
// the room. A field added here must also go into Read, in the same place, and into kStreamBytes.
void BarrageTube::Write(std::ostream& out) const {
    VokPut<std::uint8_t>(out, mFiring ? 1 : 0);
    VokPut<std::uint8_t>(out, mStopping ? 1 : 0);
    VokPut<float>(out, mNextShot);
    for (const BarrageRound& round : mRounds) {
        VokPut<float>(out, round.mImpactTime);
        VokPutVector(out, round.mFlightStart);
        VokPutVector(out, round.mFlightVelocity);
        VokPut<std::uint8_t>(out, round.mLaunchShown ? 1 : 0);
        VokPut<std::uint8_t>(out, round.mAirburst ? 1 : 0);
        VokPut<std::uint8_t>(out, round.mWater ? 1 : 0);
        VokPut<float>(out, round.mRange);
        VokPutVector(out, round.mTargetPoint);
        VokPut<std::int16_t>(out, round.mRoomID);
        VokPut<float>(out, round.mTimeToImpact);
    }
}

bool BarrageTube::Read(VokStreamReader& in) {
    mFiring = in.Get<bool>();
    mStopping = in.Get<bool>();
    mNextShot = in.Get<float>();
    for (BarrageRound& round : mRounds) {
        round.mImpactTime = in.Get<float>();
        round.mFlightStart = in.Vector();
        round.mFlightVelocity = in.Vector();
        round.mLaunchShown = in.Get<bool>();
        round.mAirburst = in.Get<bool>();
        round.mWater = in.Get<bool>();
        round.mRange = in.Get<float>();
        round.mTargetPoint = in.Vector();
        round.mRoomID = in.Get<std::int16_t>();
        round.mTimeToImpact = in.Get<float>();
    }
    // A failed read resets the whole tube, including its owner, so it needs Attach again before it
    // can start.
    if (!in.Ok()) *this = BarrageTube();
    return in.Ok();
}
