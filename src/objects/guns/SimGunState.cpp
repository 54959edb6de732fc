#include "objects/guns/SimGunState.h"

#include <algorithm>
#include <cmath>

#include "core/debug/KQAssert.h"
#include "core/object/KQPrimitives.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/VokStreamReader.h"

namespace {
constexpr float kAngleEpsilon = 1e-4f;
}

SimGunState::SimGunState() = default;

SimGunState& SimGunState::operator=(const SimGunState& other) {
    if (this != &other) {
        KQGameObjectState::operator=(other);
        CopyFields(other);
    }
    return *this;
}

void SimGunState::CopyFields(const SimGunState& other) {
    mStateTime = other.mStateTime;
    mGunHorizAngle = other.mGunHorizAngle;
    mGunVertAngle = other.mGunVertAngle;
    mFlags = static_cast<std::uint8_t>((mFlags & ~kFlag_AAGun) | (other.mFlags & kFlag_AAGun));
    mGunDirection = other.mGunDirection;
    mGunHorizRate = other.mGunHorizRate;
    mGunVertRate = other.mGunVertRate;
    mFireStartTime = other.mFireStartTime;
    mRoundsFired = other.mRoundsFired;
    mLastShotTime = other.mLastShotTime;
    mIsFiring = other.mIsFiring;
    mChangeTime = other.mChangeTime;
}

void SimGunState::SetAAGun(bool on) {
    mFlags = static_cast<std::uint8_t>(on ? (mFlags | kFlag_AAGun) : (mFlags & ~kFlag_AAGun));
}

float SimGunState::ClampHoriz(float angle) const {
    if (!std::isfinite(angle)) return 0.0f;
    return IsAAGun() ? angle : std::clamp(angle, -kHorizLimit, kHorizLimit);
}

float SimGunState::ClampVert(float angle) const {
    if (!std::isfinite(angle)) return 0.0f;
    const float limit = IsAAGun() ? kAAVertLimit : kVertLimit;
    return std::clamp(angle, -limit, limit);
}

void SimGunState::SetAngles(float horiz, float vert) {
    mGunHorizAngle = ClampHoriz(horiz);
    mGunVertAngle = ClampVert(vert);
    ComputeDirection();
}

void SimGunState::ComputeDirection() {
    const float ch = std::cos(mGunHorizAngle), sh = std::sin(mGunHorizAngle);
    const float cv = std::cos(mGunVertAngle), sv = std::sin(mGunVertAngle);
    mGunDirection = KQVector3(ch * cv, sh * cv, -sv);
}

void SimGunState::AdvanceTo(float time) {
    const float seconds = time - mStateTime;
    KQASSERT(seconds >= 0.0F && "seconds >= 0.0F");
    if (seconds > 0.0f) SetAngles(mGunHorizAngle + mGunHorizRate * seconds, mGunVertAngle + mGunVertRate * seconds);
    mStateTime = time;
}

// --- Stream form: state time, the two angles, the flag byte, the direction, the two rates,
// the burst's start, rounds (u16), last shot and firing byte, and the change time.

void SimGunState::Write(std::ostream& out) const {
    VokPut<float>(out, mStateTime);
    VokPut<float>(out, mGunHorizAngle);
    VokPut<float>(out, mGunVertAngle);
    VokPut<std::uint8_t>(out, mFlags & kFlag_AAGun);
    VokPut<float>(out, mGunDirection.x);
    VokPut<float>(out, mGunDirection.y);
    VokPut<float>(out, mGunDirection.z);
    VokPut<float>(out, mGunHorizRate);
    VokPut<float>(out, mGunVertRate);
    VokPut<float>(out, mFireStartTime);
    VokPut<std::uint16_t>(out, mRoundsFired);
    VokPut<float>(out, mLastShotTime);
    VokPut<std::uint8_t>(out, mIsFiring ? 1 : 0);
    VokPut<float>(out, mChangeTime);
}

void SimGunState::Read(std::istream& in) {
    VokStreamReader r(in, "SimGunState::Read");
    SimGunState read;
    // time, horizontal, vertical; direction x, y, z; the two rates; burst start; last shot;
    // change time.
    float values[11];
    values[0] = r.Get<float>();
    values[1] = r.Get<float>();
    values[2] = r.Get<float>();
    read.mFlags = r.Get<std::uint8_t>() & kFlag_AAGun;
    for (int i = 3; i < 9; ++i) values[i] = r.Get<float>();
    read.mRoundsFired = r.Get<std::uint16_t>();
    values[9] = r.Get<float>();
    read.mIsFiring = r.Get<std::uint8_t>() != 0;
    values[10] = r.Get<float>();
    if (!r.Ok()) {
        in.setstate(std::ios::failbit);
        return;
    }
    for (int i = 0; i < 11; ++i) {
        if (!std::isfinite(values[i])) {
            r.Fail("value", static_cast<std::uint64_t>(i));
            in.setstate(std::ios::failbit);
            return;
        }
    }
    read.mStateTime = values[0];
    read.mGunHorizAngle = read.ClampHoriz(values[1]);
    read.mGunVertAngle = read.ClampVert(values[2]);
    read.mGunDirection = KQVector3(values[3], values[4], values[5]);
    read.mGunHorizRate = values[6];
    read.mGunVertRate = values[7];
    read.mFireStartTime = values[8];
    read.mLastShotTime = values[9];
    read.mChangeTime = values[10];
    // A direction that is no unit vector is the one the angles give.
    if (!read.mGunDirection.IsUnit()) read.ComputeDirection();
    CopyFields(read);
    mFlags = read.mFlags;
}

// --- The update message

std::uint16_t SimGunState::GetUpdateMessageID() const { return kMsgID_UpdateSimGun; }

bool SimGunState::IsValid(KQGameMessage* msg) const {
    return msg && msg->GetPayloadChecked(1, kClassID_KQFloat) && msg->GetPayloadChecked(2, kClassID_KQFloat);
}

void SimGunState::WriteToMessage(KQGameMessage* msg) const {
    if (!msg) return;
    msg->AddPayload(mGunHorizAngle);
    msg->AddPayload(mGunVertAngle);
}

void SimGunState::ReadFromMessage(KQGameMessage* msg) {
    if (!IsValid(msg)) return;
    const float time = msg->GetTimestamp();
    if (time < mStateTime) return;
    mStateTime = time;
    SetTimeStamp(time);
    SetAngles(msg->GetPayloadFloat(1), msg->GetPayloadFloat(2));
}

bool SimGunState::CopyIfChanged(const KQGameObjectState* current) {
    const auto* live = dynamic_cast<const SimGunState*>(current);
    if (!live) return false;
    const bool changed = std::fabs(live->mGunHorizAngle - mGunHorizAngle) > kAngleEpsilon ||
                         std::fabs(live->mGunVertAngle - mGunVertAngle) > kAngleEpsilon ||
                         live->mIsFiring != mIsFiring;
    if (!changed && GetOnlyIfChanged() != 0) return false;
    CopyFields(*live);
    if (changed) mChangeTime = live->mStateTime;
    return true;
}
