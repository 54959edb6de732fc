/*
 * Keeps one soldier's state in two matched pairs of forms: angles beside unit direction vectors,
 * and live fields beside their stream and message forms. Data from a stream or a message is
 * checked first, then has its angles wrapped or clamped, and the look vector is rebuilt last,
 * because stored vectors do not follow the angles by themselves. On the sending side one object
 * holds the live state and another the state last sent; CopyIfChanged compares them and, when a
 * send is due, copies over the fields that WriteToMessage packs. The write and read routines share
 * an unmarked field order, so a change to one must be made in its partner and in the payload class
 * list.
 */
#include "human/state/SimHumanState.h"

#include <algorithm>
#include <cmath>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/math/KQRandom.h"
#include "core/object/KQPrimitives.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/VokStreamReader.h"
#include "frame/system/IKQSystemDirectory.h"
#include "state/VokConstants.h"

namespace {

constexpr float kTwoPi = 6.2831853f;
// Each axis is held against this tiny bound, so in practice still means a velocity that was set to
// zero, not a slow walk.
constexpr float kStillSpeed = 1e-6f;

float DefaultFieldOfView() {
    // A state can be built while Get() gives null; the fallback is then a right angle, pi/2.
    const VokConstants* constants = VokConstants::Get();
    return constants ? constants->GetDefaultFieldOfView() : 1.5707964f;
}

bool IsStill(const KQVector3& v) {
    return std::fabs(v.x) <= kStillSpeed && std::fabs(v.y) <= kStillSpeed && std::fabs(v.z) <= kStillSpeed;
}

// The payload classes of kMsgID_UpdateSimHuman from payload 0 (the id, of either 32-bit class) on.
bool HasUpdatePayloads(const KQGameMessage* msg, const char* who) {
    // Tries the first id class and falls back to the second, so a payload 0 of neither class is
    // left for the list check below to turn down.
    const std::uint16_t idClass = msg->GetPayloadChecked(0, kClassID_KQUInt) ? kClassID_KQUInt : kClassID_KQULong;
    // After the id, these classes stand in the order of the AddPayload calls in WriteToMessage.
    // The getters in IsValid and ReadFromMessage use the same indices, so a new payload has to be
    // placed in all four.
    return KQHasPayloads(msg,
                         {idClass, kClassID_KQBool, kClassID_KQFloat3, kClassID_KQFloat3, kClassID_KQFloat,
                          kClassID_KQFloat, kClassID_KQUChar, kClassID_KQUShort, kClassID_KQChar, kClassID_KQFloat,
                          kClassID_KQUChar},
                         who);
}

}  // namespace

void SimHumanState::Reset() {
    mExtrapolationTime = -1.0f;
    mActionButtons = 0;
    mSelectedItem = kNoItem;
    mFacingAngle = 0.0f;
    mLookHorizAngle = 0.0f;
    mLookVertAngle = 0.0f;
    mTargetFieldOfView = DefaultFieldOfView();
    mStance = 0;
    mPeekState = 0;
    // Both vectors match the zero angles set above, (cos 0, sin 0, 0), so no Update call is needed
    // here.
    mFacing.Set(1.0f, 0.0f, 0.0f);
    mLookDirection.Set(1.0f, 0.0f, 0.0f);
    mScratch.Zero();
    mReserved = 0.0f;
    mLookHorizRate = 0.0f;
    mLookVertRate = 0.0f;
    mLastForcedChangeTime = 0.0f;
    mWounds = 0;
    // FLT_MAX stands for no death yet: IsDead compares with it, and the minimum in SetDead lets
    // any real time replace it.
    mTimeOfDeath = FLT_MAX;
    mIsAlive = 1;
    mIsInvalidTarget = 0;
    mStreamedFloatA = FLT_MAX;
    mStreamedShort = 0;
    mStreamedFloatB = 0.0f;
    mIsFiringWeapon = 0;
    mFieldOfView = DefaultFieldOfView();
    mIsWeaponBlocked = 0;
    mIsFalling = 0;
    mRequestedSelectorPosition = 255;
    mAimResponse.Init();
    mLocation.Set(1000.0f, 1000.0f, 1000.0f);
    mVelocity.Zero();
    mActionFlags = 0;
    // With the flag at 0, CopyIfChanged starts out as changed, so it copies and returns true
    // whatever the fields hold.
    SetOnlyIfChanged(0);
}

// --- Wounds and death

void SimHumanState::AddWound(std::uint32_t bone) {
    KQASSERT(bone < kNumBoneTypes && "bone >= kroot_pelvisBoneNameType && bone < kNumBoneTypes");
    // Repeats the assertion's test for builds where assertions do nothing: a larger bone number
    // would set bits of the hit count, or shift past the word.
    if (bone >= kNumBoneTypes) return;
    // The hit count has the top four bits, so it stops at 15 instead of wrapping to 0. The low
    // bits mark bones: a second hit on the same bone raises the count and leaves its bit set.
    // Example: 0x20000001 (two hits, bone 0 marked) plus a hit on bone 3 gives 0x30000009.
    const std::uint32_t count = std::min<std::uint32_t>(GetHitCount() + 1, 15);
    mWounds = (mWounds & 0x0FFFFFFFu) | (1u << bone) | (count << 28);
}

void SimHumanState::SetDead() {
    // The minimum keeps the first death time when this is called again later.
    mTimeOfDeath = std::min(mTimeOfDeath, KQClockMgr::GameTime());
    mIsAlive = 0;
}

// --- Angles

float SimHumanState::NormalizeAngle(float radians) {
    // A non-finite angle passes through unchanged, so a caller's finite test can still see it.
    if (!std::isfinite(radians)) return radians;
    float a = std::fmod(radians, kTwoPi);
    // fmod keeps the sign of its input, hence the added turn: -1 becomes about 5.283. A tiny
    // negative such as -1e-9 rounds to exactly kTwoPi after the addition, and the next line turns
    // that into 0 to keep the range half open.
    if (a < 0.0f) a += kTwoPi;
    return a >= kTwoPi ? 0.0f : a;
}

// The limit is about 85.4 degrees, short of vertical, so a look direction built from a clamped
// angle keeps a horizontal part from which UpdateLookAngles can recover the heading.
float SimHumanState::ClampVertAngle(float radians) { return std::clamp(radians, -kVertAngleMax, kVertAngleMax); }

void SimHumanState::UpdateFacingFromAngle() { mFacing.Set(std::cos(mFacingAngle), std::sin(mFacingAngle), 0.0f); }

void SimHumanState::UpdateFacingAngle() {
    // Takes x as the cosine directly, so mFacing must be a unit vector in the horizontal plane.
    // The clamp absorbs rounding just past 1, where acos would give NaN.
    float angle = std::acos(std::clamp(mFacing.x, -1.0f, 1.0f));
    if (!std::isfinite(angle)) angle = 0.0f;
    // acos covers just the half turn from 0 to pi; the sign of y picks the other half. Facing (0,
    // -1, 0) gives pi/2 from acos and 3pi/2 as the result.
    mFacingAngle = mFacing.y < 0.0f ? kTwoPi - angle : angle;
}

void SimHumanState::UpdateLookDirection() {
    KQASSERT(std::isfinite(mLookHorizAngle));
    const float h = mLookHorizAngle;
    const float s = std::sin(mLookVertAngle);
    // This is the cosine of the vertical angle, which is never negative within the clamp range.
    // The max keeps rounding from putting a negative number under the root.
    const float c = std::sqrt(std::max(0.0f, 1.0f - s * s));
    // A positive vertical angle looks down, hence the minus on z. Horizontal 0 and vertical 0.5
    // give about (0.878, 0, -0.479).
    mLookDirection.Set(std::cos(h) * c, std::sin(h) * c, -s);
    KQASSERT(mLookDirection.IsUnit() && "mLookDirection.IsUnit()");
}

void SimHumanState::UpdateLookAngles() {
    const float flat = std::sqrt(mLookDirection.x * mLookDirection.x + mLookDirection.y * mLookDirection.y);
    // Dividing by the flat length removes the vertical tilt, leaving the cosine of the heading
    // alone. A look straight up or down has no heading and gets angle 0 instead of a division by
    // zero.
    const float x = flat > 0.0f ? std::clamp(mLookDirection.x / flat, -1.0f, 1.0f) : 1.0f;
    float h = std::acos(x);
    if (mLookDirection.y < 0.0f) h = kTwoPi - h;
    mLookHorizAngle = NormalizeAngle(h);
    // The minus mirrors the one in UpdateLookDirection, so the two methods undo each other within
    // the clamp range.
    mLookVertAngle = ClampVertAngle(-std::asin(std::clamp(mLookDirection.z, -1.0f, 1.0f)));
}

void SimHumanState::Extrapolate(float time) {
    float dt = time - mExtrapolationTime;
    KQASSERT(dt >= 0.0f && "seconds >= 0.0F");
    // Written as a negated test so that NaN also becomes 0: a clock that stepped back moves
    // nothing, yet the new time is still stored.
    if (!(dt >= 0.0f)) dt = 0.0f;
    mExtrapolationTime = time;
    mLocation += mVelocity * dt;
    bool changed = false;
    // A zero rate skips the branch, so a soldier who is not turning keeps his look vector without
    // new trigonometry.
    if (std::fabs(mLookHorizRate) > 0.0f) {
        mLookHorizAngle = NormalizeAngle(mLookHorizAngle + dt * mLookHorizRate);
        changed = true;
    }
    if (std::fabs(mLookVertRate) > 0.0f) {
        // The vertical look stops at its limit where the horizontal one wraps round. The rate
        // itself stays set until StopMotion or SetLookRates changes it.
        mLookVertAngle = ClampVertAngle(mLookVertAngle + dt * mLookVertRate);
        changed = true;
    }
    if (changed) UpdateLookDirection();
}

void SimHumanState::StopMotion() {
    mVelocity.Zero();
    mLookHorizRate = 0.0f;
    mLookVertRate = 0.0f;
}

void SimHumanState::PickFidgetVariant(KQRandom& random) {
    const auto variant = static_cast<std::uint16_t>(random.Next() & 7u);
    // The mask keeps bits 0 to 12, the action flags, and the variant fills bits 13 to 15: variant
    // 5 sets 0xA000. It shares the flags word, so CopyIfChanged sees a new variant as a change and
    // the message carries it.
    mActionFlags = static_cast<std::uint16_t>((mActionFlags & 0x1FFFu) | (variant << kFidgetShift));
}

std::uint8_t SimHumanState::PackPosture() const {
    // Bits 0-1 hold the peek state, 2-3 the stance and 7 the blocked weapon. Peek 1, stance 2 and
    // blocked pack to 0x89.
    return static_cast<std::uint8_t>((mPeekState & 3u) | ((mStance & 3u) << 2) | (mIsWeaponBlocked ? 0x80u : 0u));
}

void SimHumanState::UnpackPosture(std::uint8_t byte) {
    // The masks bring any byte into range and ignore bits 4 to 6, which is why the posture needs
    // no check in IsFiniteUpdate.
    mPeekState = byte & 3u;
    mStance = (byte >> 2) & 3u;
    mIsWeaponBlocked = (byte & 0x80u) ? 1 : 0;
}

bool SimHumanState::IsFiniteUpdate(const KQVector3& location, const KQVector3& velocity, float horiz, float vert,
                                   float fov, std::int8_t slot) {
    // The angles need only be finite, since both readers wrap or clamp them afterwards. The slot
    // has no such repair, so its range, -1 to 5, is tested here.
    return location.IsValid() && velocity.IsValid() && std::isfinite(horiz) && std::isfinite(vert) &&
           std::isfinite(fov) && slot >= kNoItem && slot <= kMaxSlot;
}

// --- Stream form

void SimHumanState::Write(std::ostream& out) const {
    KQASSERT(mLookVertAngle >= -kVertAngleMax && "mLookVertAngle >= -kVertAngleMax");
    KQASSERT(mLookVertAngle <= kVertAngleMax && "mLookVertAngle <= kVertAngleMax");
    // Read takes the fields in exactly this order and these widths, 78 bytes in total; a change
    // here must also go into Read and kStreamSize. The direction vectors are left out because Read
    // rebuilds them from the angles.
    VokPut<float>(out, mExtrapolationTime);
    for (float v : {mLocation.x, mLocation.y, mLocation.z, mVelocity.x, mVelocity.y, mVelocity.z}) VokPut<float>(out, v);
    VokPut<float>(out, mFacingAngle);
    VokPut<float>(out, mLookHorizAngle);
    VokPut<float>(out, mLookVertAngle);
    VokPut<float>(out, mTargetFieldOfView);
    VokPut<float>(out, mFieldOfView);
    VokPut<std::uint16_t>(out, mActionFlags);
    VokPut<std::uint8_t>(out, mActionButtons);
    VokPut<std::int8_t>(out, mSelectedItem);
    VokPut<std::uint32_t>(out, mWounds);
    VokPut<float>(out, mTimeOfDeath);
    VokPut<std::uint8_t>(out, mIsInvalidTarget);
    VokPut<float>(out, mStreamedFloatA);
    VokPut<std::uint16_t>(out, mStreamedShort);
    VokPut<float>(out, mStreamedFloatB);
    VokPut<std::uint8_t>(out, mIsFiringWeapon);
    VokPut<std::uint8_t>(out, mIsFalling);
    VokPut<std::uint8_t>(out, PackPosture());
    VokPut<float>(out, mLastForcedChangeTime);
}

void SimHumanState::Read(std::istream& in) {
    static constexpr const char* kWho = "SimHumanState::Read";
    VokStreamReader r(in, kWho);
    const auto extrapolation = r.Get<float>();
    KQVector3 location, velocity;
    // Separate statements fix the order x, y, z; reads placed as arguments of one constructor call
    // could be evaluated in any order.
    location.x = r.Get<float>();
    location.y = r.Get<float>();
    location.z = r.Get<float>();
    velocity.x = r.Get<float>();
    velocity.y = r.Get<float>();
    velocity.z = r.Get<float>();
    const auto facing = r.Get<float>();
    const auto horiz = r.Get<float>();
    const auto vert = r.Get<float>();
    const auto targetFov = r.Get<float>();
    const auto fov = r.Get<float>();
    const auto flags = r.Get<std::uint16_t>();
    const auto buttons = r.Get<std::uint8_t>();
    const auto slot = r.Get<std::int8_t>();
    const auto wounds = r.Get<std::uint32_t>();
    const auto death = r.Get<float>();
    const auto invalidTarget = r.Get<std::uint8_t>();
    const auto floatA = r.Get<float>();
    const auto shortValue = r.Get<std::uint16_t>();
    const auto floatB = r.Get<float>();
    const auto firing = r.Get<std::uint8_t>();
    const auto falling = r.Get<std::uint8_t>();
    const auto posture = r.Get<std::uint8_t>();
    const auto forced = r.Get<float>();
    // One test after the last read covers the whole record, as nothing has been stored in the
    // object yet.
    if (!r.Ok()) {
        in.setstate(std::ios::failbit);
        return;
    }
    // IsFiniteUpdate takes a single field of view, so the current one and the facing angle, which
    // a message does not carry, are tested beside it.
    if (!IsFiniteUpdate(location, velocity, horiz, vert, targetFov, slot) || !std::isfinite(fov) ||
        !std::isfinite(facing)) {
        KQChannelLine(0, kWho, " - a non-finite value or a slot out of range, record not read");
        in.setstate(std::ios::failbit);
        return;
    }
    mExtrapolationTime = extrapolation;
    mLocation = location;
    mVelocity = velocity;
    mFacingAngle = facing;
    mLookHorizAngle = NormalizeAngle(horiz);
    mLookVertAngle = ClampVertAngle(vert);
    mTargetFieldOfView = targetFov;
    mFieldOfView = fov;
    mActionFlags = flags;
    mActionButtons = buttons;
    mSelectedItem = slot;
    mWounds = wounds;
    mTimeOfDeath = death;
    mIsInvalidTarget = invalidTarget;
    mStreamedFloatA = floatA;
    mStreamedShort = shortValue;
    mStreamedFloatB = floatB;
    mIsFiringWeapon = firing;
    mIsFalling = falling;
    UnpackPosture(posture);
    mLastForcedChangeTime = forced;
    // Both rebuilds must follow the angle assignments, or the vectors would still describe the
    // state before the read.
    UpdateFacingFromAngle();
    UpdateLookDirection();
}

// --- Message form

std::uint16_t SimHumanState::GetUpdateMessageID() const { return kMsgID_UpdateSimHuman; }

void SimHumanState::WriteToMessage(KQGameMessage* msg) const {
    msg->SetMessageID(kMsgID_UpdateSimHuman);
    // The comparison yields a bool, the class that HasUpdatePayloads expects at payload 1.
    msg->AddPayload(GetOnlyIfChanged() != 0);
    msg->AddPayload(mLocation);
    // The velocity travels in 1/512 m/s steps of 16 bits: a faster one (a rider carried by
    // his seat, a glide after a late update) goes as the fastest the form holds.
    const auto wire = [](float v) { return std::isfinite(v) ? std::clamp(v, -kMaxWireSpeed, kMaxWireSpeed) : 0.0f; };
    // The limit is 32767 / 512, about 63.998, so 80 m/s goes out as 63.998. A non-finite part is
    // sent as 0, because the clamp would let NaN through and the receiver's IsValid would then
    // refuse the whole update.
    msg->AddPayload(KQVector3(wire(mVelocity.x), wire(mVelocity.y), wire(mVelocity.z)));
    // The angles travel as a byte over their ranges: the horizontal one wrapped into [0, 2pi],
    // the vertical one and the field of view held to [-pi/2, pi/2] and [0, pi], here where
    // they are sent rather than cut to eight bits on the wire.
    constexpr float kHalfPi = 1.57079637f;
    constexpr float kPi = 3.14159274f;
    msg->AddPayload(NormalizeAngle(mLookHorizAngle));
    msg->AddPayload(std::clamp(mLookVertAngle, -kHalfPi, kHalfPi));
    msg->AddPayload(mActionButtons);
    msg->AddPayload(mActionFlags);
    msg->AddPayload(static_cast<signed char>(mSelectedItem));
    msg->AddPayload(std::clamp(mTargetFieldOfView, 0.0f, kPi));
    msg->AddPayload(PackPosture());
}

bool SimHumanState::IsValid(KQGameMessage* msg) const {
    static constexpr const char* kWho = "SimHumanState::IsValid";
    // The order matters: the id and the payload classes are settled before the getters below read
    // payloads by index.
    if (!msg || msg->GetMessageID() != kMsgID_UpdateSimHuman || !HasUpdatePayloads(msg, kWho)) return false;
    if (IsFiniteUpdate(msg->GetPayloadFloat3(2), msg->GetPayloadFloat3(3), msg->GetPayloadFloat(4),
                       msg->GetPayloadFloat(5), msg->GetPayloadFloat(9), msg->GetPayloadChar(8)))
        return true;
    KQChannelLine(0, kWho, " - update with a non-finite value or a slot out of range, ignored");
    return false;
}

void SimHumanState::ReadFromMessage(KQGameMessage* msg) {
    KQASSERT(msg && "msg");
    KQASSERT(!msg || (msg->GetMessageID() == kMsgID_UpdateSimHuman &&
                      "msg->GetMessageID() == kMsgID_UpdateSimHuman"));
    if (!IsValid(msg)) return;
    const float time = msg->GetTimestamp();
    // A positive timestamp must be later than the stored one: with 12.5 stored, 12.5 and 12.4 are
    // dropped and 12.6 is taken. This keeps late or repeated updates from moving the soldier back.
    if (time <= GetTimeStamp() && time > 0.0f) return;
    SetTimeStamp(time);
    mLocation = msg->GetPayloadFloat3(2);
    mVelocity = msg->GetPayloadFloat3(3);
    mLookHorizAngle = NormalizeAngle(msg->GetPayloadFloat(4));
    mLookVertAngle = ClampVertAngle(msg->GetPayloadFloat(5));
    // The message carries angles alone, so the vector is rebuilt here. Facing, wounds and death
    // are not part of the message and stay as they were.
    UpdateLookDirection();
    mActionButtons = msg->GetPayloadUChar(6);
    mActionFlags = msg->GetPayloadUShort(7);
    mSelectedItem = static_cast<std::int8_t>(msg->GetPayloadChar(8));
    mTargetFieldOfView = msg->GetPayloadFloat(9);
    UnpackPosture(msg->GetPayloadUChar(10));
}

bool SimHumanState::CopyIfChanged(const KQGameObjectState* current) {
    // The cast is unchecked: current must be a SimHumanState.
    const auto* live = static_cast<const SimHumanState*>(current);
    const float now = KQClockMgr::GameTime();
    // Sampled before the code below can move mLastForcedChangeTime; it serves the velocity test
    // alone.
    const bool rateOpen = now - mLastForcedChangeTime > kForcedChangeInterval;
    bool changed = GetOnlyIfChanged() == 0;
    // Compares squares to avoid a root: more than 16 square metres, so exactly 4 m apart is not
    // yet a change.
    if (mLocation.DistanceSquared(live->mLocation) > kPositionDivergence * kPositionDivergence) changed = true;
    const bool wasStill = IsStill(mVelocity);
    // Starting or stopping ignores the interval but restarts it, which holds back small velocity
    // and look changes for the next 0.3 s.
    if (wasStill != IsStill(live->mVelocity)) {
        changed = true;
        mLastForcedChangeTime = now;
    } else if ((mVelocity - live->mVelocity).LengthSquared() > kVelocityChange * kVelocityChange && rateOpen) {
        changed = true;
        mLastForcedChangeTime = now;
    }
    // The time is read afresh, so this test is skipped when the velocity has just set it. Nothing
    // is lost, as the whole look is copied anyway. Differences are against the last copied state,
    // so slow turning adds up: steps of 0.04 rad pass the 0.0873 limit at the third.
    if (std::fabs(mLookHorizAngle - live->mLookHorizAngle) > kLookChange &&
        now - mLastForcedChangeTime > kForcedChangeInterval) {
        changed = true;
        mLastForcedChangeTime = now;
    }
    if (std::fabs(mLookVertAngle - live->mLookVertAngle) > kLookChange &&
        now - mLastForcedChangeTime > kForcedChangeInterval) {
        changed = true;
        mLastForcedChangeTime = now;
    }
    // These fields are compared exactly and without the interval, so a button press or stance
    // change is never delayed by it.
    if (mActionFlags != live->mActionFlags || mActionButtons != live->mActionButtons ||
        mSelectedItem != live->mSelectedItem || mPeekState != live->mPeekState || mStance != live->mStance ||
        mIsWeaponBlocked != live->mIsWeaponBlocked || mTargetFieldOfView != live->mTargetFieldOfView)
        changed = true;
    if (!changed) return false;
    // Copies the fields that the message carries, so the next comparison is against what this send
    // holds.
    mLocation = live->mLocation;
    mVelocity = live->mVelocity;
    KQASSERT(std::isfinite(live->mLookHorizAngle));
    mLookHorizAngle = live->mLookHorizAngle;
    mLookVertAngle = live->mLookVertAngle;
    mActionFlags = live->mActionFlags;
    mActionButtons = live->mActionButtons;
    mSelectedItem = live->mSelectedItem;
    KQASSERT(std::isfinite(live->mTargetFieldOfView) && "::_finite( (double)mTargetFieldOfView )");
    mTargetFieldOfView = live->mTargetFieldOfView;
    mPeekState = live->mPeekState;
    mStance = live->mStance;
    mIsWeaponBlocked = live->mIsWeaponBlocked;
    return true;
}

bool SimHumanState::IsAcceptableUpdate(KQGameMessage* msg, float interval) const {
    const IKQSystemDirectory* systems = IKQSystemDirectory::Get();
    KQASSERT(systems && systems->IsMaster(kSystemChannel_Sim) && "IVokRulesMgr::Get()->IsMaster( kSystemChannel_Sim )");
    KQASSERT(msg && "msg");
    if (!IsValid(msg)) return false;
    // Also refuses NaN, and protects the division below.
    if (!(interval > 0.0f)) return false;
    if (GetTimeStamp() >= msg->GetTimestamp()) return true;
    const KQVector3 location = msg->GetPayloadFloat3(2);
    // Squares again; a jump of exactly 15 m is refused.
    if (mLocation.DistanceSquared(location) >= kMaxUpdateJump * kMaxUpdateJump) return false;
    // The speed comes from the distance moved, not from the velocity the message claims. Over 0.1
    // s, 5 m along an axis implies 50 m/s and passes, while 8 m implies 80 and fails. For
    // intervals above about 0.234 s the 15 m limit is the tighter one.
    const KQVector3 implied = (location - mLocation) / interval;
    return std::fabs(implied.x) <= kMaxWireSpeed && std::fabs(implied.y) <= kMaxWireSpeed &&
           std::fabs(implied.z) <= kMaxWireSpeed;
}
