/*
 * Streams a destructible's time and broken flag, and reduces its network update to a bare message
 * id. Read and Write must keep the same order and widths, since nothing in the stream marks the
 * fields. An incoming message just stamps the time and leaves mTime and mDestroyed alone.
 */
#include "objects/mapobjects/SimDestructibleState.h"

#include <cmath>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/object/KQPrimitives.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/VokStreamReader.h"

void SimDestructibleState::Read(std::istream& in) {
    VokStreamReader r(in, "SimDestructibleState::Read");
    const float time = r.Get<float>();
    const std::uint8_t destroyed = r.Get<std::uint8_t>();
    if (!r.Ok() || !std::isfinite(time)) {
        // A short stream has already failed the reader, so this line is for a complete one with a
        // bad time.
        if (r.Ok()) KQChannelLine(0, "SimDestructibleState::Read - a time that is not finite, not read");
        in.setstate(std::ios::failbit);
        return;
    }
    mTime = time;
    // Any nonzero byte counts as broken, though Write puts 0 or 1.
    mDestroyed = destroyed != 0;
}

void SimDestructibleState::Write(std::ostream& out) const {
    VokPut<float>(out, mTime);
    VokPut<std::uint8_t>(out, mDestroyed ? 1 : 0);
}

std::uint16_t SimDestructibleState::GetUpdateMessageID() const { return kMsgID_UpdateSimDestructible; }

bool SimDestructibleState::IsValid(KQGameMessage* msg) const {
    return msg && msg->GetMessageID() == kMsgID_UpdateSimDestructible;
}

void SimDestructibleState::ReadFromMessage(KQGameMessage* msg) {
    KQASSERT(msg && "msg");
    if (!IsValid(msg)) return;
    StampTime();
}

void SimDestructibleState::WriteToMessage(KQGameMessage* msg) const {
    KQASSERT(msg && "msg");
    if (msg) msg->SetMessageID(kMsgID_UpdateSimDestructible);
}

bool SimDestructibleState::CopyIfChanged(const KQGameObjectState* current) {
    (void)current;
    return false;
}

void SimDestructibleState::CopyFrom(const SimDestructibleState& other) {
    SetTimeStamp(other.GetTimeStamp());
    mTime = other.mTime;
    mDestroyed = other.mDestroyed;
}
