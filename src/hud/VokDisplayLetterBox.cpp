// The display manager's letter box: the cut scenes' message switches it, and the soldiers'
// hand updaters read it to keep their weapons in their hands while it shows.
#include "core/object/KQPrimitives.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "hud/VokDisplayMgr.h"

std::int32_t VokDisplayMgr::RegisterMessageHandlers() {
    KQGameMessageHandler<VokDisplayMgr>::Register(this, kMsgID_SetLetterBoxMode, &VokDisplayMgr::OnSetLetterBoxMode);
    mHandlersRegistered = true;
    return 0;
}

void VokDisplayMgr::UnregisterMessageHandlers() {
    if (!mHandlersRegistered) return;
    mHandlersRegistered = false;
    if (IKQGameMessageMgr* messages = IKQGameMessageMgr::Get()) messages->UnregisterProcessor(kMsgID_SetLetterBoxMode, this);
}

void VokDisplayMgr::OnSetLetterBoxMode(KQGameMessage* msg) {
    if (!msg || !msg->HasPayloads({kClassID_KQBool})) return;
    SetLetterBoxMode(msg->GetPayloadBool(0));
}
