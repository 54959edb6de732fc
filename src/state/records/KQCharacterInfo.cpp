/*
 * Resets the local character's record, fills its text and position fields from messages that each
 * carry one value, and copies those fields between records. Fields arrive independently, so a
 * record may be partly filled at any moment.
 */
#include "state/records/KQCharacterInfo.h"

#include "core/object/KQPrimitives.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"

void KQCharacterInfo::Reset() {
    mCharacterIndex = -1;
    mCharacterValue = 0;
    mCharacterFlag = 0;
    mActorFile.Clear();
    mName.Clear();
    mStartPosition = KQVector3(0.0f, 0.0f, 0.0f);
}

void KQCharacterInfo::HandleMessage(const KQGameMessage* msg) {
    static const char* const kWho = "KQCharacterInfo::HandleMessage";
    if (!msg) return;
    switch (msg->GetMessageID()) {
        case kMsgID_CharacterData_ActorFile:
            // The payload's kind is checked before it is fetched as a string; a mismatch leaves
            // the earlier value in place.
            if (KQHasPayloads(msg, {kClassID_KQStr}, kWho)) mActorFile = msg->GetPayloadString(0);
            break;
        case kMsgID_CharacterData_Name:
            if (KQHasPayloads(msg, {kClassID_KQStr}, kWho)) mName = msg->GetPayloadString(0);
            break;
        case kMsgID_CharacterData_StartPosition:
            if (KQHasPayloads(msg, {kClassID_KQFloat3}, kWho)) mStartPosition = msg->GetPayloadFloat3(0);
            break;
        default: break;
    }
}

// The three fields copied are the same ones that HandleMessage fills.
void KQCharacterInfo::CopyFrom(const KQCharacterInfo& other) {
    mActorFile = other.mActorFile;
    mName = other.mName;
    mStartPosition = other.mStartPosition;
}
