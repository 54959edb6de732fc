/*
 * Keeps a vehicle's state and turns it into two external forms: a compact update message with
 * quantised values and a full-precision stream. For broadcasting, CopyIfChanged compares the last
 * sent state with the live one and takes over the live values when they differ enough;
 * WriteToMessage then packs them, and ReadFromMessage unpacks them at the other end once IsValid
 * has accepted the layout. Headings are held both as angles and as direction vectors. Only the
 * angles are sent or saved, so both readers finish by rebuilding the vectors with
 * ComputeDirections.
 */
#include "objects/vehicles/SimVehicleState.h"

#include <cmath>

#include "core/debug/KQAssert.h"
#include "core/object/KQPrimitives.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/VokStreamReader.h"

namespace {

// Half a turn, the largest difference AngularRate takes as it stands.
constexpr float kPi = 3.14159265359f;

// The message's payload classes from payload 1 on.
constexpr std::uint16_t kPayloadClasses[SimVehicleState::kNumPayloads - 1] = {
    kClassID_KQBool,   kClassID_KQShort,  kClassID_KQShort, kClassID_KQShort,  kClassID_KQShort,
    kClassID_KQShort,  kClassID_KQShort,  kClassID_KQShort, kClassID_KQShort,  kClassID_KQShort,
    kClassID_KQUChar,  kClassID_KQUChar,  kClassID_KQUShort, kClassID_KQShort, kClassID_KQShort,
    kClassID_KQShort,  kClassID_KQUChar,  kClassID_KQShort, kClassID_KQShort,  kClassID_KQShort,
};

// Index in the message, counting the object id as payload 0; its entry in kPayloadClasses is
// therefore number 16.
constexpr std::uint32_t kSelectedItemPayload = 17;

// Adds three payloads in x, y, z order. GetVector relies on that order, and the short type has to
// agree with the classes IsValid expects.
void AddVector(KQGameMessage* msg, const KQVector3& v, float scale) {
    msg->AddPayload(static_cast<short>(SimVehicleState::Quantise(v.x, scale)));
    msg->AddPayload(static_cast<short>(SimVehicleState::Quantise(v.y, scale)));
    msg->AddPayload(static_cast<short>(SimVehicleState::Quantise(v.z, scale)));
}

// Undoes AddVector up to the truncation: a position of 10.51 is sent as 672 (10.51 × 64 = 672.64)
// and comes back as 10.5.
KQVector3 GetVector(const KQGameMessage* msg, std::uint32_t first, float scale) {
    return KQVector3(static_cast<float>(msg->GetPayloadShort(first)) / scale,
                     static_cast<float>(msg->GetPayloadShort(first + 1)) / scale,
                     static_cast<float>(msg->GetPayloadShort(first + 2)) / scale);
}

bool IsFinite(const KQVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// Leaves mAdvanceTime alone as well as the position. Fire start and death get the largest float,
// not 0, because 0 could be a real time; IsDead tests for exactly that value.
void SimVehicleState::Reset() {
    mControl = 0;
    mAIMode = 0;
    mFacingDirection = KQVector3(1.0f, 0.0f, 0.0f);
    mTurretDirection = KQVector3(1.0f, 0.0f, 0.0f);
    mVelocity = KQVector3(0.0f, 0.0f, 0.0f);
    mAcceleration = KQVector3(0.0f, 0.0f, 0.0f);
    mAuxVector = KQVector3(0.0f, 0.0f, 0.0f);
    mAimLocation = KQVector3(0.0f, 0.0f, 0.0f);
    mFacingAngle = 0.0f;
    mTurretAngle = 0.0f;
    mTurnRate = 0.0f;
    mAIValue = 0.0f;
    mSpeed = 0.0f;
    mSelectedItem = kNoItem;
    mEffectsFlag = 0;
    mTimeOfDeath = kAlive;
    for (std::uint32_t i = 0; i < kNumItems; ++i) {
        mFireStartTime[i] = kNeverFired;
        mRoundsFired[i] = 0;
        mLastShotTime[i] = 0.0f;
    }
}

// The angle is stored as given, without being brought into 0..2π. Angles within a millionth of
// zero give exactly (1, 0, 0), the direction Reset sets.
void SimVehicleState::SetFacing(float angle) {
    mFacingAngle = angle;
    mTurretAngle = angle;
    const KQVector3 direction =
        std::fabs(angle) < 1e-6f ? KQVector3(1.0f, 0.0f, 0.0f) : KQVector3(std::cos(angle), std::sin(angle), 0.0f);
    mFacingDirection = direction;
    mTurretDirection = direction;
}

void SimVehicleState::ComputeDirections() {
    mFacingDirection = KQVector3(std::cos(mFacingAngle), std::sin(mFacingAngle), 0.0f);
    mTurretDirection = KQVector3(std::cos(mTurretAngle), std::sin(mTurretAngle), 0.0f);
}

// Bits from 12 up are ignored. SetTurretAiming(2, true) arrives here as bit 6, giving the mask
// 0x40; the other bits keep their values.
void SimVehicleState::SetControlBit(std::uint32_t bit, bool on) {
    if (bit >= 12) return;
    const auto mask = static_cast<std::uint16_t>(1u << bit);
    mControl = static_cast<std::uint16_t>(on ? (mControl | mask) : (mControl & ~mask));
}

// atan2 answers in -π..π, so the lower half is moved up a turn: (0, -1) gives -π/2 and becomes
// about 4.712. The z part plays no role. A tiny negative angle can round to kTwoPi itself, which
// AngularRate still accepts.
float SimVehicleState::DirectionAngle(const KQVector3& direction) {
    float angle = std::atan2(direction.y, direction.x);
    if (angle < 0.0f) angle += kTwoPi;
    return angle;
}

// --- Helpers

float SimVehicleState::NormalizeAngle(float angle) {
    KQASSERT(std::isfinite(angle) && "::_finite( ( double )angle )");
    // Without this an infinite angle would go through fmod and come out as NaN, which both loops
    // below would let pass.
    if (!std::isfinite(angle)) return 0.0f;
    // fmod first: adding 2π one at a time never ends for a very large angle.
    if (angle < -kTwoPi || angle >= 2.0f * kTwoPi) angle = std::fmod(angle, kTwoPi);
    while (angle < 0.0f) angle += kTwoPi;
    while (angle >= kTwoPi) angle -= kTwoPi;
    // The result is below 2π even for a tiny negative angle: adding a turn may round it to exactly
    // kTwoPi, and the second loop then takes it to 0. That is why the subtracting loop comes last.
    return angle;
}

// From 6.2 to 0.1 in 0.5 s the plain difference is -6.1, more than half a turn, so a full turn is
// added: 0.183 / 0.5 gives about 0.37 radians per second. A positive rate means a growing angle.
float SimVehicleState::AngularRate(float before, float after, float time) {
    KQASSERT(before >= 0.0F && "before >= 0.0F");
    KQASSERT(before <= kTwoPi && "before <= kTwoTimesPIf");
    KQASSERT(after >= 0.0F && "after >= 0.0F");
    KQASSERT(after <= kTwoPi && "after <= kTwoTimesPIf");
    KQASSERT(time > 0.0F && "time > 0.0F");
    // Written as a negated comparison so that a NaN time is caught along with zero and negative
    // ones.
    if (!(time > 0.0f)) return 0.0f;
    float d = after - before;
    if (std::fabs(d) > kPi) d += d > 0.0f ? -kTwoPi : kTwoPi;
    return d / time;
}

// The inverse of PredictedPosition: moving from the start at this velocity for the same time
// arrives at the target, up to rounding.
KQVector3 SimVehicleState::VelocityToReach(const KQVector3& from, const KQVector3& to, float time) {
    KQASSERT(time > 0.0F && "time > 0.0F");
    if (!(time > 0.0f)) return KQVector3(0.0f, 0.0f, 0.0f);
    return (to - from) * (1.0f / time);
}

// Values beyond the 16-bit range wrap and are not clamped. At the position scale the range is -512
// to just under 512: 600 becomes 38400, is stored as -27136 and reads back as -424.
std::int16_t SimVehicleState::Quantise(float value, float scale) {
    const float scaled = value * scale;
    if (!std::isfinite(scaled)) return 0;
    // Truncated towards zero; past the 64-bit range only the (zero) low bits are left.
    if (std::fabs(scaled) >= 9.2e18f) return 0;
    // Goes through 64 bits because converting a float straight to a type that cannot hold it is
    // undefined; masking the wide integer is well defined.
    const auto whole = static_cast<std::int64_t>(scaled);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint64_t>(whole) & 0xFFFFu));
}

// One step is 2π/255, about 0.025 radians. 0 gives byte 0 and 2π gives 255, two bytes for the same
// heading; π scales to 127.5 and is cut to 127.
std::uint8_t SimVehicleState::AngleToByte(float angle) {
    // The small bias keeps a received angle's byte when it is sent on: byte × 2π / 255
    // may come back a hair below the byte.
    const float scaled = angle * 255.0f / kTwoPi + 0.001f;
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2e18f) return 0;
    return static_cast<std::uint8_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(scaled)) & 0xFFu);
}

// --- The update message

std::uint16_t SimVehicleState::GetUpdateMessageID() const { return kMsgID_UpdateSimVehicle; }

// The count is checked before any payload is looked at. Longer messages pass, and payload 0 is not
// checked for its class.
bool SimVehicleState::IsValid(KQGameMessage* msg) const {
    if (!msg || msg->GetMessageID() != kMsgID_UpdateSimVehicle || msg->GetPayloadCount() < kNumPayloads) return false;
    for (std::uint32_t i = 1; i < kNumPayloads; ++i) {
        if (msg->GetPayloadChecked(i, kPayloadClasses[i - 1])) continue;
        // The selected item comes in either byte class: the network's compact form rebuilds it signed.
        if (i == kSelectedItemPayload && msg->GetPayloadChecked(i, kClassID_KQChar)) continue;
        return false;
    }
    return true;
}

// Adds twenty payloads in the order of kPayloadClasses. The object id is not among them, yet the
// reader's indexes count on it being payload 0. A new value must be added here, in the class
// table, in kNumPayloads and in ReadFromMessage together.
void SimVehicleState::WriteToMessage(KQGameMessage* msg) const {
    if (!msg) return;
    msg->SetMessageID(kMsgID_UpdateSimVehicle);
    msg->AddPayload(GetOnlyIfChanged() != 0);
    AddVector(msg, mPosition, kPositionScale);
    AddVector(msg, mVelocity, kVelocityScale);
    AddVector(msg, mAuxVector, kVelocityScale);
    msg->AddPayload(static_cast<unsigned char>(AngleToByte(mFacingAngle)));
    msg->AddPayload(static_cast<unsigned char>(AngleToByte(mTurretAngle)));
    // Only the triggers travel, above the low four bits of the AI mode.
    msg->AddPayload(static_cast<unsigned short>((mControl << 12) | (mAIMode & 0xFu)));
    AddVector(msg, mAimLocation, kPositionScale);
    msg->AddPayload(static_cast<unsigned char>(mSelectedItem));
    AddVector(msg, mAcceleration, kAccelerationScale);
}

KQVector3 SimVehicleState::MessagePosition(const KQGameMessage* msg) { return GetVector(msg, 2, kPositionScale); }

// A refused message leaves the state untouched. Fields the message does not carry, such as the
// firing records, turn rate and time of death, keep their values even when it is accepted.
void SimVehicleState::ReadFromMessage(KQGameMessage* msg) {
    KQASSERT(msg && "msg");
    KQASSERT((!msg || msg->GetMessageID() == kMsgID_UpdateSimVehicle) &&
             "msg->GetMessageID() == kMsgID_UpdateSimVehicle");
    if (!IsValid(msg)) return;
    SetTimeStamp(msg->GetTimestamp());
    mPosition = GetVector(msg, 2, kPositionScale);
    mVelocity = GetVector(msg, 5, kVelocityScale);
    mAuxVector = GetVector(msg, 8, kVelocityScale);
    mFacingAngle = ByteToAngle(msg->GetPayloadUChar(11));
    mTurretAngle = ByteToAngle(msg->GetPayloadUChar(12));
    // A control word of 0x25 with AI mode 3 is sent as 0x5003 and read back as control 5, mode 3.
    // The aiming and engagement bits do not travel, so they are cleared here.
    const std::uint16_t word = msg->GetPayloadUShort(13);
    mControl = static_cast<std::uint16_t>((word & 0xFFF0u) >> 12);
    mAIMode = static_cast<std::uint16_t>(word & 0xFu);
    mAimLocation = GetVector(msg, 14, kPositionScale);
    // In the signed form kNoItem (255) arrives as -1; the cast to an unsigned byte restores 255.
    mSelectedItem = msg->GetPayloadChecked(kSelectedItemPayload, kClassID_KQChar)
                        ? static_cast<std::uint8_t>(msg->GetPayloadChar(kSelectedItemPayload))
                        : msg->GetPayloadUChar(kSelectedItemPayload);
    mAcceleration = GetVector(msg, 18, kAccelerationScale);
    // Speed is not in the message, so it is derived from the velocity just read.
    mSpeed = mVelocity.Length();
    ComputeDirections();
}

// Anything that is not a SimVehicleState, null included, counts as unchanged.
bool SimVehicleState::CopyIfChanged(const KQGameObjectState* current) {
    const auto* live = dynamic_cast<const SimVehicleState*>(current);
    if (!live) return false;
    // Because the stored values move only when a change is reported, slow drift adds up: at 0.5
    // units a call the fourth call reports it, as 2.0 squared exceeds 3. Velocity is not tested by
    // itself but is copied with the rest. Angles are compared by plain difference, so passing from
    // 6.27 to 0.01 counts as a change.
    const bool changed = GetOnlyIfChanged() == 0 ||
                         (live->mPosition - mPosition).LengthSquared() > kPositionChange ||
                         (live->mAuxVector - mAuxVector).LengthSquared() > kAuxChange ||
                         (live->mAcceleration - mAcceleration).LengthSquared() > kAccelerationChange ||
                         std::fabs(live->mFacingAngle - mFacingAngle) > kAngleChange ||
                         std::fabs(live->mTurretAngle - mTurretAngle) > kAngleChange ||
                         live->mAIMode != mAIMode || live->mControl != mControl ||
                         (live->mAimLocation - mAimLocation).LengthSquared() > 0.0f ||
                         live->mSelectedItem != mSelectedItem;
    if (!changed) return false;
    mPosition = live->mPosition;
    mVelocity = live->mVelocity;
    mAcceleration = live->mAcceleration;
    mSpeed = mVelocity.Length();
    mFacingAngle = live->mFacingAngle;
    mTurretAngle = live->mTurretAngle;
    mAIMode = live->mAIMode;
    mControl = live->mControl;
    mAimLocation = live->mAimLocation;
    mSelectedItem = live->mSelectedItem;
    mAuxVector = live->mAuxVector;
    return true;
}

// --- Stream form

void SimVehicleState::Write(std::ostream& out) const {
    // The stream holds no tags or field names, so order and types here must match Read exactly.
    // The turn rate and the two directions are not written.
    VokPut<float>(out, mAdvanceTime);
    VokPutVector(out, mPosition);
    VokPutVector(out, mVelocity);
    VokPut<float>(out, mFacingAngle);
    VokPut<float>(out, mTurretAngle);
    VokPutVector(out, mAimLocation);
    VokPut<float>(out, mTimeOfDeath);
    VokPut<std::uint8_t>(out, mSelectedItem);
    for (std::uint32_t i = 0; i < kNumItems; ++i) {
        VokPut<float>(out, mFireStartTime[i]);
        VokPut<std::uint16_t>(out, mRoundsFired[i]);
        VokPut<float>(out, mLastShotTime[i]);
    }
    VokPut<std::uint8_t>(out, mEffectsFlag);
    VokPut<float>(out, mAIValue);
    VokPut<float>(out, mSpeed);
    VokPut<std::uint16_t>(out, mAIMode);
    VokPut<std::uint16_t>(out, mControl);
    VokPutVector(out, mAcceleration);
    VokPutVector(out, mAuxVector);
}

void SimVehicleState::Read(std::istream& in) {
    VokStreamReader r(in, "SimVehicleState::Read");
    // Values go into a copy, which replaces this object only after every check has passed.
    // Starting from the current state lets fields absent from the stream keep their values.
    SimVehicleState read(*this);
    read.mAdvanceTime = r.Get<float>();
    read.mPosition = r.Vector();
    read.mVelocity = r.Vector();
    read.mFacingAngle = r.Get<float>();
    read.mTurretAngle = r.Get<float>();
    read.mAimLocation = r.Vector();
    read.mTimeOfDeath = r.Get<float>();
    read.mSelectedItem = r.Get<std::uint8_t>();
    bool finite = true;
    for (std::uint32_t i = 0; i < kNumItems; ++i) {
        read.mFireStartTime[i] = r.Get<float>();
        read.mRoundsFired[i] = r.Get<std::uint16_t>();
        read.mLastShotTime[i] = r.Get<float>();
        finite = finite && std::isfinite(read.mFireStartTime[i]) && std::isfinite(read.mLastShotTime[i]);
    }
    read.mEffectsFlag = r.Get<std::uint8_t>();
    read.mAIValue = r.Get<float>();
    read.mSpeed = r.Get<float>();
    read.mAIMode = r.Get<std::uint16_t>();
    read.mControl = r.Get<std::uint16_t>();
    read.mAcceleration = r.Vector();
    read.mAuxVector = r.Vector();
    if (!r.Ok()) {
        // The caller learns of the failure through the stream itself; SimVehicle::Read tests it
        // after each state.
        in.setstate(std::ios::failbit);
        return;
    }
    // The largest float stands for "never" (fire start) and "alive" (death): it is finite.
    finite = finite && std::isfinite(read.mAdvanceTime) && IsFinite(read.mPosition) && IsFinite(read.mVelocity) &&
             std::isfinite(read.mFacingAngle) && std::isfinite(read.mTurretAngle) && IsFinite(read.mAimLocation) &&
             std::isfinite(read.mTimeOfDeath) && std::isfinite(read.mAIValue) && std::isfinite(read.mSpeed) &&
             IsFinite(read.mAcceleration) && IsFinite(read.mAuxVector);
    if (!finite) {
        r.Fail("value", 0);
        in.setstate(std::ios::failbit);
        return;
    }
    // The finite check has to come first, since NormalizeAngle asserts on other values. A saved
    // 7.0 becomes about 0.717.
    read.mFacingAngle = NormalizeAngle(read.mFacingAngle);
    read.mTurretAngle = NormalizeAngle(read.mTurretAngle);
    read.ComputeDirections();
    *this = read;
}
