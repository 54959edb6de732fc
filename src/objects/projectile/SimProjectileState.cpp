/*
 * Carries a projectile's state between the live object, an eleven-float stream record and a game
 * message, and decides when a newer state is worth copying. Both ways in test the values before
 * the first member is written, so a refused record or message leaves the old state whole. Read and
 * Write share one field order, while WriteToMessage, IsValid and ReadFromMessage share one payload
 * order, so a change on one side needs its match on the other.
 */
#include "objects/projectile/SimProjectileState.h"

#include <cmath>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/object/KQPrimitives.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/VokStreamReader.h"

namespace {

bool Finite(const KQVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const KQQuat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

}  // namespace

void SimProjectileState::Read(std::istream& in) {
    VokStreamReader r(in, "SimProjectileState::Read");
    // v[0] is the scalar, v[1] to v[3] the position, v[4] to v[6] the velocity and v[7] to v[10]
    // the rotation, in the order Write puts them.
    float v[11];
    for (float& f : v) f = r.Get<float>();
    if (!r.Ok()) {
        // The reader refuses a short or oversized field without failing the stream: fail it,
        // so the caller sees the record was not read.
        in.setstate(std::ios::failbit);
        return;
    }
    const KQVector3 position(v[1], v[2], v[3]), velocity(v[4], v[5], v[6]);
    const KQQuat rotation(v[7], v[8], v[9], v[10]);
    if (!std::isfinite(v[0]) || !Finite(position) || !Finite(velocity) || !Finite(rotation)) {
        KQChannelLine(0, "SimProjectileState::Read - a value that is not finite, not read");
        in.setstate(std::ios::failbit);
        return;
    }
    mScalar = v[0];
    mPosition = position;
    mVelocity = velocity;
    mRotation = rotation;
}

void SimProjectileState::Write(std::ostream& out) const {
    VokPut<float>(out, mScalar);
    for (float f : {mPosition.x, mPosition.y, mPosition.z, mVelocity.x, mVelocity.y, mVelocity.z}) VokPut<float>(out, f);
    for (float f : {mRotation.x, mRotation.y, mRotation.z, mRotation.w}) VokPut<float>(out, f);
}

std::uint16_t SimProjectileState::GetUpdateMessageID() const { return kMsgID_UpdateSimProjectile; }

void SimProjectileState::WriteToMessage(KQGameMessage* msg) const {
    KQASSERT(msg && "msg");
    if (!msg) return;
    msg->SetMessageID(kMsgID_UpdateSimProjectile);
    msg->AddPayload(mScalar);
    msg->AddPayload(mPosition);
    msg->AddPayload(mVelocity);
    msg->AddPayload(mRotation);
}

bool SimProjectileState::IsValid(KQGameMessage* msg) const {
    static constexpr const char* kWho = "SimProjectileState::IsValid";
    if (!msg || msg->GetMessageID() != kMsgID_UpdateSimProjectile) return false;
    // Payload 0 may have either of two integer classes. The one found goes into the expected list,
    // and any other class is tested as kClassID_KQULong and so refused.
    const std::uint16_t idClass = msg->GetPayloadChecked(0, kClassID_KQUInt) ? kClassID_KQUInt : kClassID_KQULong;
    if (!KQHasPayloads(msg, {idClass, kClassID_KQFloat, kClassID_KQFloat3, kClassID_KQFloat3, kClassID_KQFloat4}, kWho))
        return false;
    const KQVector4 r = msg->GetPayloadFloat4(4);
    if (std::isfinite(msg->GetPayloadFloat(1)) && Finite(msg->GetPayloadFloat3(2)) && Finite(msg->GetPayloadFloat3(3)) &&
        Finite(KQQuat(r.x, r.y, r.z, r.w)))
        return true;
    KQChannelLine(0, kWho, " - update with a value that is not finite, ignored");
    return false;
}

void SimProjectileState::ReadFromMessage(KQGameMessage* msg) {
    if (!IsValid(msg)) return;
    // The stamp comes after the check, so a refused message leaves the time alone too.
    StampTime();
    mScalar = msg->GetPayloadFloat(1);
    mPosition = msg->GetPayloadFloat3(2);
    mVelocity = msg->GetPayloadFloat3(3);
    const KQVector4 r = msg->GetPayloadFloat4(4);
    mRotation = KQQuat(r.x, r.y, r.z, r.w);
}

bool SimProjectileState::CopyIfChanged(const KQGameObjectState* current) {
    const auto* other = dynamic_cast<const SimProjectileState*>(current);
    KQASSERT(other && "(dynamic_cast< SimProjectileState* > (state))");
    if (!other) return false;
    // The tolerance is a squared distance, chosen by the speed of the incoming state. A move of 3
    // gives 9: under 16 for a projectile at speed 20, so no change, but over 1 for one at speed
    // 0.5.
    const float tolerance = other->mVelocity.Length() > 1.0f ? 16.0f : 1.0f;
    bool changed = GetOnlyIfChanged() == 0 || mPosition.DistanceSquared(other->mPosition) > tolerance;
    // The scalar and the rotation are not compared: a change in them alone copies nothing, and
    // they travel with the next copy.
    for (int i = 0; i < 3 && !changed; ++i) changed = std::fabs(mVelocity[i] - other->mVelocity[i]) >= 0.1f;
    if (changed) CopyFrom(*other);
    return changed;
}
