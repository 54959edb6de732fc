/*
 * Refreshes a snapshot from the live state and builds its update message, leaving the comparison
 * and the payloads to the concrete class's CopyIfChanged and WriteToMessage.
 */
#include "sim/objects/KQGameObjectState.h"

#include "core/debug/KQAssert.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"

bool KQGameObjectState::UpdateFrom(const KQGameObjectState* current) {
    KQASSERT(current && "state");
    if (!current) return false;
    // Lets a CopyIfChanged override treat current as its own class.
    if (current->GetClassID() != GetClassID()) {
        KQASSERT(false);
        return false;
    }
    const bool send = CopyIfChanged(current);
    StampTime();
    return send;
}

KQGameMessage* KQGameObjectState::BuildUpdateMessage(std::uint32_t gameObjectID) const {
    KQGameMessage* msg = KQGameMessage::Create();
    msg->AddPayloadULong(gameObjectID);
    WriteToMessage(msg);
    return msg;
}

void KQGameObjectState::StampTime() {
    const KQClockMgr* clock = KQClockMgr::Get();
    // Without a clock the stamp becomes 0.
    mTimeStamp = clock ? clock->GetCurrentTime() : 0.0f;
}
