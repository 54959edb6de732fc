// The mounted gun's bursts, the rounds they fire, the heat they build up and the hits the
// gun reports (it takes no damage).
#include <cmath>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/math/KQRandom.h"
#include "data/equipment/GunFile.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/system/IKQSystemDirectory.h"
#include "objects/guns/SimGun.h"
#include "sim/objects/IHumanAIShots.h"
#include "sim/objects/ISimHuman.h"
#include "simulation/VokSimulationMgr.h"
#include "sound/controllers/KQAudioController.h"
#include "state/IVokRulesMgr.h"
#include "state/player/VokPlayerOptions.h"
#include "state/statemgr/VokStateMgr.h"

namespace {

constexpr float kTwoPi = 6.2831853f;
constexpr float kShakeStrength = 0.25f;

// A missing system directory counts as being master, so the heat is still worked out when there is
// none.
bool IsSimMaster() {
    const IKQSystemDirectory* systems = IKQSystemDirectory::Get();
    return !systems || systems->IsMaster(kSystemChannel_Sim);
}

// This console and the host, which passes the message on to the other consoles of the
// simulation.
void ToSimSystems(KQGameMessage* msg) { msg->AddDestinationScope2(kSystemChannel_Sim); }

// Rounds per minute, from the first selective option only. Missing data or no options gives 0,
// which StartFiring takes as a gun that cannot fire.
std::uint16_t RateOfFire(const GunFile* gun) {
    return gun && gun->GetNumSelectiveOptions() > 0 ? gun->GetSelectiveOption(0).mRateOfFire : 0;
}

}  // namespace

// Seconds from one round to the next: 600 rounds a minute is 10 a second, so 0.1. The 0 returned
// for no rate is a marker and not a very fast gun, so test for it before use.
float SimGun::GetFireInterval() const {
    const std::uint16_t rate = RateOfFire(mGunData);
    return rate > 0 ? 1.0f / (static_cast<float>(rate) * (1.0f / 60.0f)) : 0.0f;
}

// The result is a sideways offset per unit of distance along the barrel, not an angle.
// FireDueRounds uses it as the largest radius of the scatter; without gun data it is 0 and rounds
// follow the barrel exactly.
float SimGun::GetRoundSpread() const {
    const float accuracy = mGunData ? mGunData->GetAccuracy(GunFile::kStationary, GunFile::kStand) : 0.0f;
    return accuracy / kMaxInaccuracy;
}

// The spread held to 0..1. The first comparison also turns a NaN into 0, since NaN > 0 is false.
float SimGun::GetReticuleAccuracyFraction() const {
    const float spread = GetRoundSpread();
    return spread > 0.0f ? (spread < 1.0f ? spread : 1.0f) : 0.0f;
}

// Only asks whether the gun may fire; nothing is fired or changed here. An overheating gun still
// may, and only the overheated state refuses.
bool SimGun::FireWeapon(std::int32_t) { return mOperatingState != kGunOverheated; }

bool SimGun::IsGunnerLocalPlayer() const {
    return mGunner && mGunner->IsLocalPlayerControlled() && mGunner->IsLocalOwner();
}

bool SimGun::IsGunnerVibrating() const {
    if (!IsGunnerLocalPlayer()) return false;
    const ISimHuman* human = mGunner->GetSimHumanInterfaceConst();
    // 255 stands for no human and fails the test below 4, so player options are looked up only for
    // indices 0 to 3.
    const std::uint8_t controller = human ? human->GetPlayerNdx() : 255;
    VokStateMgr* states = VokStateMgr::Get();
    return states && controller < 4 && states->GetPlayerOptions(controller).IsVibrationEnabled();
}

void SimGun::StartFiring() {
    if (!FireWeapon(0)) return;
    const float now = KQClockMgr::GameTime();
    // A gun without a rate of fire never fires.
    const float interval = GetFireInterval();
    // The wait runs from the last round of the previous burst, so letting go and pulling again
    // cannot beat the rate of fire: at 600 rounds a minute, a new burst is refused until 0.1 s
    // after that round.
    if (interval <= 0.0f || now - mCurrentState.mLastFireTime < interval) return;
    mCurrentState.mIsFiring = 1;
    // Set back by one frame so that the current frame counts towards the burst; from now itself
    // the elapsed time would be 0 and no round could be due in the call below. The firing flag,
    // this time and the zeroed count must all be set before FireDueRounds, which relies on them.
    mCurrentState.mFireStartTime = now - KQClockMgr::GameFrameTime();
    mCurrentState.mShotsFired = 0;
    FireDueRounds();
    StartedShooting();
    BroadcastNow();
    const std::uint32_t id = GetGameObjectID();
    KQSendMessage(kMsgID_ControllerStartedShooting, KQMessageRoute::Send(), [id](KQGameMessage* msg) {
        msg->AddPayload(static_cast<unsigned int>(id));
        ToSimSystems(msg);
    });
}

void SimGun::FireDueRounds() {
    KQASSERT(mCurrentState.mIsFiring && "mCurrentState.mIsFiring");
    if (!mCurrentState.mIsFiring) return;
    const float now = KQClockMgr::GameTime();
    const float rate = static_cast<float>(RateOfFire(mGunData));
    const float elapsed = now - mCurrentState.mFireStartTime;
    // Counts the rounds due since the burst began, not in this frame, so the fractions cut off are
    // not lost between frames. At 600 rounds a minute and 0.25 s elapsed, 2.5 becomes 2; with 1
    // already fired, n is 1.
    const auto due = static_cast<std::uint16_t>(elapsed > 0.0f ? static_cast<std::uint32_t>(elapsed * rate * (1.0f / 60.0f)) : 0u);
    // Both counts wrap at 65536, and the cast keeps the difference right across the wrap: due 1
    // less 65535 fired gives 2.
    const auto n = static_cast<std::uint16_t>(due - mCurrentState.mShotsFired);
    // An overheated gun ends its burst here, before the loop, so the rounds just counted are
    // dropped.
    if (!FireWeapon(0)) {
        StopFiring();
        return;
    }
    if (mAudioController) mAudioController->SetPosition(mMuzzlePosition);
    // Turns the +x axis onto the barrel, so that scattered directions can be built around +x and
    // then rotated into place.
    const KQQuat rot = [this] {
        KQQuat q;
        q.FromTwoVectors(KQVector3(1.0f, 0.0f, 0.0f), mMuzzleDirection);
        return q;
    }();
    const float spread = GetRoundSpread();
    const std::uint32_t id = GetGameObjectID();
    // A computer-controlled gunner's AI aims each round; a player's (or a gunner without an
    // AI) spread about the barrel by the gun's standing accuracy.
    IHumanAIShots* aimer = mGunner && mGunner->IsAIControlled() ? IHumanAIShots::Get() : nullptr;
    for (std::uint16_t i = 0; i < n; ++i) {
        KQVector3 dir = mMuzzleDirection;
        bool hit = true;
        // When the AI gives no direction, the scatter below sets both dir and hit again, so
        // nothing a refused call may have written to them is used.
        if (!aimer || !aimer->GetShotDirection(*mGunner, mMuzzlePosition, mMuzzleDirection, dir, hit)) {
            // Picks an angle around the barrel and a distance from it, at one unit ahead. With a
            // spread of 0.05 and a full draw, the round leaves the barrel line by about 2.9
            // degrees. Normalizing is needed because the sideways offset makes the vector longer
            // than 1.
            const float t = kTwoPi * Random().UnitFloat(__FILE__, __LINE__);
            const float r = spread * Random().UnitFloat(__FILE__, __LINE__);
            dir = rot.Rotate(KQVector3(1.0f, std::cos(t) * r, std::sin(t) * r));
            dir.Normalize();
            hit = true;
        }
        const KQVector3 muzzle = mMuzzlePosition;
        KQSendMessage(kMsgID_Gunshot, KQMessageRoute::SendLocal(), [&](KQGameMessage* msg) {
            msg->AddPayload(static_cast<unsigned int>(id));
            msg->AddPayload(static_cast<char>(0));
            msg->AddPayload(muzzle);
            msg->AddPayload(dir);
            msg->AddPayload(kShotRange);
            msg->AddPayload(hit);
        });
        // Set per round, so a frame in which none is due leaves the time alone and StartFiring's
        // wait still runs from a real round.
        mCurrentState.mLastFireTime = now;
        if (IsGunnerVibrating()) {
            const ISimHuman* human = mGunner->GetSimHumanInterfaceConst();
            const std::uint8_t player = human ? human->GetPlayerNdx() : 0;
            KQSendMessage(kMsgID_SetGamepadShakeWithFalloff, KQMessageRoute::SendScope0(kSystemChannel_Sim),
                          [player](KQGameMessage* msg) {
                              msg->AddPayload(static_cast<unsigned char>(player));
                              msg->AddPayload(static_cast<unsigned short>(0xFFFF));
                              msg->AddPayload(static_cast<unsigned short>(0xFFFF));
                              msg->AddPayload(kShakeStrength);
                              msg->AddPayload(kShakeStrength);
                          });
        }
    }
    mCurrentState.mShotsFired = static_cast<std::uint16_t>(mCurrentState.mShotsFired + n);
}

// The round count is left as it is; StartFiring zeroes it for the next burst.
void SimGun::StopFiring() {
    KQChannelLine(0, "SimGun: ", GetActorName().CStr(), " burst of ", mCurrentState.mShotsFired, " rounds, heat ", mHeat);
    mCurrentState.mIsFiring = 0;
    StoppedShooting();
    const std::uint32_t id = GetGameObjectID();
    KQSendMessage(kMsgID_ControllerStoppedShooting, KQMessageRoute::Send(), [id](KQGameMessage* msg) {
        msg->AddPayload(static_cast<unsigned int>(id));
        ToSimSystems(msg);
    });
}

void SimGun::StartedShooting() {
    // The owner's flag is set by StartFiring and cleared by StopFiring. Other copies do not run
    // those for this burst, so they follow it here and in StoppedShooting.
    if (!IsLocalOwner()) mCurrentState.mIsFiring = 1;
    if (mAudioController) {
        const SelectiveOption* option =
            mGunData && mGunData->GetNumSelectiveOptions() > 0 ? &mGunData->GetSelectiveOption(0) : nullptr;
        mAudioController->StartFiring(option, mMuzzlePosition, mGunner != nullptr && IsGunnerLocalPlayer(), 0);
    }
}

void SimGun::StoppedShooting() {
    if (!IsLocalOwner()) mCurrentState.mIsFiring = 0;
    if (mAudioController) mAudioController->StopFiring(0);
}

// No ammunition is counted down here. Without a gunner neither step below happens, and the result
// is the same.
std::int32_t SimGun::ExpendRound(std::int32_t) {
    // The gunner's statistics count the round as one he fired.
    if (const ISimHuman* gunner = mGunner ? mGunner->GetSimHumanInterfaceConst() : nullptr)
        IVokRulesMgr::Get()->CountItemUse(gunner, IVokRulesMgr::kItemUse_Round);
    // The recoil kicks the gunner's reticule (which stops at the most there is).
    if (mGunner && mGunData) {
        if (ISimHuman* gunner = mGunner->GetSimHumanInterface()) gunner->AddReticuleInaccuracy(mGunData->GetRecoil());
    }
    return 2;
}

// Each round adds 1 to the heat, but the state is not judged until UpdateOperatingState next runs.
void SimGun::HandleFiredWeapon(std::int32_t, const KQVector3& direction) {
    AddHeat();
    // Every round of the gun is a tracer, from its muzzle.
    if (VokSimulationMgr* sim = VokSimulationMgr::Get()) sim->ShowTracer(mMuzzlePosition, direction, this);
}

// --- Heat

void SimGun::AddHeat() { mHeat += 1.0f; }

// Only the master decides the state. A change is sent as a message and not assigned here;
// SetOperatingState is what stores it and starts the cooldown.
void SimGun::UpdateOperatingState() {
    if (!IsSimMaster()) return;
    std::int32_t next = mOperatingState;
    if (mOperatingState == kGunOverheated) {
        // While overheated, the heat does not fall bit by bit: the gun waits out the whole
        // cooldown, then its heat is set in one step.
        if (KQClockMgr::GameTime() - mOverheatTime >= kCooldownTime) {
            mHeat = kHeatAfterCooldown;
            next = kGunNormal;
        }
    } else {
        // With 1 added per round, heat builds up only while the gun fires more rounds a second
        // than kCoolingPerSecond. The floor at 0 keeps an idle gun from storing up negative heat
        // and so firing longer later.
        mHeat -= KQClockMgr::GameFrameTime() * kCoolingPerSecond;
        if (mHeat < 0.0f) mHeat = 0.0f;
        next = mHeat >= kOverheatedHeat ? kGunOverheated : (mHeat >= kOverheatingHeat ? kGunOverheating : kGunNormal);
    }
    if (next == mOperatingState) return;
    const std::uint32_t id = GetGameObjectID();
    KQSendMessage(kMsgID_ChangeGunOperatingState, KQMessageRoute::MasterSendAll(kSystemChannel_Sim, false),
                  [id, next](KQGameMessage* msg) {
                      msg->AddPayload(static_cast<unsigned int>(id));
                      msg->AddPayload(static_cast<unsigned char>(next));
                  });
}

void SimGun::SetOperatingState(std::int32_t state) {
    mOperatingState = state;
    if (state == kGunNormal) {
        KQChannelText(0, "Switching gun to normal state\n");
    } else if (state == kGunOverheating) {
        KQChannelText(0, "Switching gun to overheating state\n");
    } else {
        KQASSERT(mOperatingState == kGunOverheated && "mOperatingState == kGunOverheated");
        KQChannelText(0, "Switching gun to overheated state\n");
        // The cooldown is timed from when this console enters the state; setting overheated again
        // starts it afresh.
        mOverheatTime = KQClockMgr::GameTime();
    }
}

// --- Hits: reported, never taken

void SimGun::SendDamageReport(std::uint32_t location, std::uint8_t kind, const KQVector3& a, const KQVector3& b,
                              const KQVector3& c) {
    // The three kinds of hit share this one message, so its payload order has to suit them all,
    // and only the master's report goes out.
    const std::uint32_t id = GetGameObjectID();
    KQSendMessage(kMsgID_ControllerDamaged, KQMessageRoute::MasterSendAll(kSystemChannel_Sim, false),
                  [&](KQGameMessage* msg) {
                      msg->AddPayload(static_cast<unsigned int>(id));
                      msg->AddPayload(static_cast<unsigned int>(location));
                      msg->AddPayload(static_cast<unsigned char>(kind));
                      msg->AddPayload(a);
                      msg->AddPayload(b);
                      msg->AddPayload(c);
                  });
}

void SimGun::ApplyGunshot(const GunshotHit& hit, float& energy) {
    // energy belongs to the caller: zeroing it leaves the round nothing after it strikes the gun.
    energy = 0.0f;
    SendDamageReport(hit.mLocation, kDamageKind_Gunshot, hit.mPoint, hit.mNormal, hit.mDirection);
}

void SimGun::ApplyExplosion(VokSimController*, const ExplosionData*, std::uint32_t location, bool, bool, bool, bool,
                            const KQPlane*, float, const KQVector3& centre, const KQVector3& direction, bool) {
    // The report has three vectors and a blast supplies two, so the direction fills both of the
    // last places.
    SendDamageReport(location, kDamageKind_Explosion, centre, direction, direction);
}

void SimGun::ReportHit(const void*, const KQVector3& point, const KQVector3& normal) {
    SendDamageReport(0, kDamageKind_Hit, point, normal, normal);
}

void SimGun::ApplyControllerDamage(std::uint32_t, std::uint8_t flags, const KQVector3&, const KQVector3&,
                                   const KQVector3&) {
    // The kinds are tested as bits. The explosion bit is demanded only when neither of the others
    // is set, and no damage is applied either way.
    if ((flags & (kDamageKind_Gunshot | kDamageKind_Hit)) == 0)
        KQASSERT((flags & kDamageKind_Explosion) && "damageFlags & kApplySimGunExplosionDamageFlag");
}
