/*
 * Carries an object's time and flags byte through two forms: a stream, which holds both, and an
 * update message, which brings only the flags. ReadFromMessage therefore calls StampTime itself
 * before taking them. CopyIfChanged is narrower than CopyFrom: it takes the flags alone and leaves
 * the time as it was.
 */
#include "objects/mapobjects/SimDynamicState.h"

#include <cmath>

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/object/KQPrimitives.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/VokStreamReader.h"

void SimDynamicState::Read(std::istream& in) {
    VokStreamReader r(in, "SimDynamicState::Read");
    const float time = r.Get<float>();
    const std::uint8_t flags = r.Get<std::uint8_t>();
    // Both values are checked as locals first, so a short stream or a NaN or infinite time leaves
    // the old state whole.
    if (!r.Ok() || !std::isfinite(time)) {
        if (r.Ok()) KQChannelLine(0, "SimDynamicState::Read - a time that is not finite, not read");
        in.setstate(std::ios::failbit);
        return;
    }
    mTime = time;
    mFlags = flags;
}

void SimDynamicState::Write(std::ostream& out) const {
    VokPut<float>(out, mTime);
    VokPut<std::uint8_t>(out, mFlags);
}

std::uint16_t SimDynamicState::GetUpdateMessageID() const { return kMsgID_UpdateSimDynamic; }

bool SimDynamicState::IsValid(KQGameMessage* msg) const {
    if (!msg || msg->GetMessageID() != kMsgID_UpdateSimDynamic) return false;
    // Payload 0, the object's id, comes in either 32-bit class (the registry's updates send it long).
    const std::uint16_t idClass = msg->GetPayloadChecked(0, kClassID_KQUInt) ? kClassID_KQUInt : kClassID_KQULong;
    return KQHasPayloads(msg, {idClass, kClassID_KQUChar}, "SimDynamicState::IsValid");
}

void SimDynamicState::ReadFromMessage(KQGameMessage* msg) {
    KQASSERT(msg && "msg");
    // IsValid also turns away null, so a bad message changes nothing even where execution goes on
    // past the assertion.
    if (!IsValid(msg)) return;
    StampTime();
    mFlags = msg->GetPayloadUChar(1);
}

void SimDynamicState::WriteToMessage(KQGameMessage* msg) const {
    KQASSERT(msg && "msg");
    if (!msg) return;
    msg->SetMessageID(kMsgID_UpdateSimDynamic);
    // IsValid expects the id at 0 and the flags at 1, so the id must already be in the message
    // when this runs.
    msg->AddPayload(static_cast<unsigned char>(mFlags));
}

bool SimDynamicState::CopyIfChanged(const KQGameObjectState* current) {
    const auto* other = dynamic_cast<const SimDynamicState*>(current);
    KQASSERT(other && "(dynamic_cast< SimDynamicState* > (state))");
    if (!other || GetOnlyIfChanged() != 0) return false;
    mFlags = other->mFlags;
    return true;
}

void SimDynamicState::CopyFrom(const SimDynamicState& other) {
    SetTimeStamp(other.GetTimeStamp());
    mTime = other.mTime;
    mFlags = other.mFlags;
}

void SimDynamicState::SetTime(float seconds) {
    KQASSERT_TEXT(seconds - mTime >= 0.0f, "seconds >= 0.0F");
    // Stored even when execution goes on past a failed assertion.
    mTime = seconds;
}
