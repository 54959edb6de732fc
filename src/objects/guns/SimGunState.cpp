/*
 * Keeps a gun's aim and burst consistent while they are copied, clamped, moved forward in time,
 * streamed and sent as updates. SetAngles, Extrapolate and Read recompute the barrel direction
 * from the angles, while CopyFrom copies it and CopyIfChanged leaves it alone. The stream carries
 * the burst as well as the angles; the update message carries the angles only. The free-traverse
 * bit chooses the limits, and changing it does not clamp the stored angles again, so it should be
 * set before SetAngles.
 */
#include "objects/guns/SimGunState.h"

#include <algorithm>
#include <cmath>

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/object/KQPrimitives.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/VokStreamReader.h"

namespace {

float Now() {
    const KQClockMgr* clock = KQClockMgr::Get();
    return clock ? clock->GetCurrentTime() : 0.0f;
}

}  // namespace

void SimGunState::CopyFrom(const SimGunState& other) {
    SetTimeStamp(other.GetTimeStamp());
    mTime = other.mTime;
    mGunHorizAngle = other.mGunHorizAngle;
    mGunVertAngle = other.mGunVertAngle;
    // Only the free-traverse bit is taken over; the other bits stay this object's own. With flags
    // 0x6 here and 0x1 there, the result is 0x7.
    mFlags = static_cast<std::uint8_t>((mFlags & ~kFlag_FreeTraverse) | (other.mFlags & kFlag_FreeTraverse));
    mGunDirection = other.mGunDirection;
    mHorizSpeed = other.mHorizSpeed;
    mVertSpeed = other.mVertSpeed;
    mFireStartTime = other.mFireStartTime;
    mShotsFired = other.mShotsFired;
    mLastFireTime = other.mLastFireTime;
    mIsFiring = other.mIsFiring;
    mLastChangeTime = other.mLastChangeTime;
}

void SimGunState::Clear() {
    // Copying from a fresh state would clear the free-traverse bit, so the byte is saved first and
    // put back.
    const std::uint8_t flags = mFlags;
    CopyFrom(SimGunState());
    mFlags = flags;
}

void SimGunState::SetFreeTraverse(bool on) {
    mFlags = static_cast<std::uint8_t>(on ? (mFlags | kFlag_FreeTraverse) : (mFlags & ~kFlag_FreeTraverse));
}

float SimGunState::ClampHorizAngle(float angle) const {
    // Tested first because std::clamp passes a NaN through. An infinite angle also becomes 0, not
    // the nearer limit.
    if (!std::isfinite(angle)) return 0.0f;
    // A free-traverse angle is not wrapped, so it can grow past a full turn; the sine and cosine
    // give the same direction regardless.
    return IsFreeTraverse() ? angle : std::clamp(angle, -kHorizLimit, kHorizLimit);
}

float SimGunState::ClampVertAngle(float angle) const {
    if (!std::isfinite(angle)) return 0.0f;
    const float limit = IsFreeTraverse() ? kFreeVertLimit : kVertLimit;
    return std::clamp(angle, -limit, limit);
}

void SimGunState::SetAngles(float horiz, float vert) {
    mGunHorizAngle = ClampHorizAngle(horiz);
    mGunVertAngle = ClampVertAngle(vert);
    ComputeDirection();
}

void SimGunState::ComputeDirection() {
    KQASSERT(std::isfinite(mGunHorizAngle) && "::_finite( (double)mGunHorizAngle )");
    const float s = std::sin(mGunVertAngle);
    // The root gives the cosine without its sign, which is right while the vertical angle is
    // within 90 degrees, as both limits ensure. The max guards against rounding below 0. At
    // horizontal 0 and vertical 30 degrees, s is 0.5, c about 0.866 and the direction (0.866, 0,
    // -0.5).
    const float c = std::sqrt(std::max(0.0f, 1.0f - s * s));
    mGunDirection = KQVector3(std::cos(mGunHorizAngle) * c, std::sin(mGunHorizAngle) * c, -s);
}

void SimGunState::Extrapolate(float time) {
    // time must not be earlier than mTime. At 0.5 radians a second, 0.2 s adds 0.1 to the angle; a
    // speed is kept even when its angle stops at the limit.
    const float seconds = time - mTime;
    KQASSERT_TEXT(seconds >= 0.0f, "seconds >= 0.0F");
    mTime = time;
    bool changed = false;
    if (std::fabs(mHorizSpeed) > 0.0f) {
        mGunHorizAngle = ClampHorizAngle(mGunHorizAngle + seconds * mHorizSpeed);
        changed = true;
    }
    if (std::fabs(mVertSpeed) > 0.0f) {
        mGunVertAngle = ClampVertAngle(mGunVertAngle + seconds * mVertSpeed);
        changed = true;
    }
    if (changed) ComputeDirection();
}

// --- Stream form

void SimGunState::Write(std::ostream& out) const {
    // The order and widths must match Read. The direction, the speeds, the flags and the last
    // change time are not written.
    VokPut<float>(out, mTime);
    VokPut<float>(out, mGunHorizAngle);
    VokPut<float>(out, mGunVertAngle);
    VokPut<float>(out, mFireStartTime);
    VokPut<std::uint16_t>(out, mShotsFired);
    VokPut<float>(out, mLastFireTime);
    VokPut<std::uint8_t>(out, mIsFiring);
}

void SimGunState::Read(std::istream& in) {
    VokStreamReader r(in, "SimGunState::Read");
    // Everything goes into locals first, so a failure part way leaves the state whole.
    const float time = r.Get<float>();
    const float horiz = r.Get<float>();
    const float vert = r.Get<float>();
    const float fireStart = r.Get<float>();
    const std::uint16_t shots = r.Get<std::uint16_t>();
    const float lastFire = r.Get<float>();
    const std::uint8_t firing = r.Get<std::uint8_t>();
    if (!r.Ok()) {
        in.setstate(std::ios::failbit);
        return;
    }
    for (float value : {time, horiz, vert, fireStart, lastFire}) {
        if (!std::isfinite(value)) {
            KQChannelLine(0, "SimGunState::Read - a value that is not finite, not read");
            in.setstate(std::ios::failbit);
            return;
        }
    }
    mTime = time;
    mGunHorizAngle = horiz;
    mGunVertAngle = vert;
    mFireStartTime = fireStart;
    mShotsFired = shots;
    mLastFireTime = lastFire;
    mIsFiring = firing;
    // The direction is not in the stream, so it has to be rebuilt from the angles just read.
    ComputeDirection();
}

// --- The update message

std::uint16_t SimGunState::GetUpdateMessageID() const { return kMsgID_UpdateSimGun; }

bool SimGunState::IsValid(KQGameMessage* msg) const {
    static constexpr const char* kWho = "SimGunState::IsValid";
    if (!msg || msg->GetMessageID() != kMsgID_UpdateSimGun) return false;
    // The types are checked before the values are fetched as floats below.
    if (!msg->GetPayloadChecked(1, kClassID_KQFloat) || !msg->GetPayloadChecked(2, kClassID_KQFloat)) {
        KQChannelLine(0, kWho, " - an update without its two angles, ignored");
        return false;
    }
    if (std::isfinite(msg->GetPayloadFloat(1)) && std::isfinite(msg->GetPayloadFloat(2))) return true;
    KQChannelLine(0, kWho, " - an angle that is not finite, ignored");
    return false;
}

void SimGunState::WriteToMessage(KQGameMessage* msg) const {
    KQASSERT(msg && "msg");
    if (!msg) return;
    msg->SetMessageID(kMsgID_UpdateSimGun);
    // These are read back as payloads 1 and 2, so payload 0 must already be on the message.
    msg->AddPayload(mGunHorizAngle);
    msg->AddPayload(mGunVertAngle);
}

void SimGunState::ReadFromMessage(KQGameMessage* msg) {
    if (!IsValid(msg)) return;
    const float time = msg->GetTimestamp();
    if (GetTimeStamp() >= time) return;
    SetTimeStamp(time);
    SetAngles(msg->GetPayloadFloat(1), msg->GetPayloadFloat(2));
}

bool SimGunState::CopyIfChanged(const KQGameObjectState* current) {
    const auto* newer = dynamic_cast<const SimGunState*>(current);
    KQASSERT(newer && "(dynamic_cast< SimGunState* > (state))");
    if (!newer) return false;
    const float now = Now();
    if (GetOnlyIfChanged() == 0) {
        // Mode 0 also restarts the interval, so a later call in another mode waits from here.
        mLastChangeTime = now;
        mGunHorizAngle = newer->mGunHorizAngle;
        mGunVertAngle = newer->mGunVertAngle;
        return true;
    }
    bool taken = false;
    // The comparison is with the angle last taken, so slow movement adds up: two turns of 6
    // degrees make 12 and pass the 10 degree test.
    if (std::fabs(newer->mGunHorizAngle - mGunHorizAngle) > kSignificantAngle && now - mLastChangeTime > kMinChangeInterval) {
        mGunHorizAngle = newer->mGunHorizAngle;
        mLastChangeTime = now;
        taken = true;
    }
    // If the horizontal angle was taken just above, mLastChangeTime is now and this test fails, so
    // the vertical angle waits for a later call.
    if (std::fabs(newer->mGunVertAngle - mGunVertAngle) > kSignificantAngle && now - mLastChangeTime > kMinChangeInterval) {
        mGunVertAngle = newer->mGunVertAngle;
        mLastChangeTime = now;
        taken = true;
    }
    return taken;
}
