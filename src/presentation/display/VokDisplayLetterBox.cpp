// The display manager's letter box: the cut scenes' message switches it, and the soldiers'
// hand updaters read it to keep their weapons in their hands while it shows. And the
// mission's command map, which the display hands to the command map's view.
#include "core/object/KQPrimitives.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/system/IKQSystemDirectory.h"
#include "presentation/display/VokDisplayMgr.h"

std::int32_t VokDisplayMgr::RegisterMessageHandlers() {
    KQGameMessageHandler<VokDisplayMgr>::Register(this, kMsgID_SetLetterBoxMode, &VokDisplayMgr::OnSetLetterBoxMode,
                                                  KQSenderRights::Host());
    KQGameMessageHandler<VokDisplayMgr>::Register(this, kMsgID_LoadCommandMap, &VokDisplayMgr::OnLoadCommandMap,
                                                  KQSenderRights::Host());
    mHandlersRegistered = true;
    return 0;
}

void VokDisplayMgr::UnregisterMessageHandlers() {
    if (!mHandlersRegistered) return;
    mHandlersRegistered = false;
    if (IKQGameMessageMgr* messages = IKQGameMessageMgr::Get()) {
        messages->UnregisterProcessor(kMsgID_SetLetterBoxMode, this);
        messages->UnregisterProcessor(kMsgID_LoadCommandMap, this);
    }
}

void VokDisplayMgr::OnSetLetterBoxMode(KQGameMessage* msg) {
    if (!msg || !msg->HasPayloads({kClassID_KQBool})) return;
    SetLetterBoxMode(msg->GetPayloadBool(0));
}

void VokDisplayMgr::OnLoadCommandMap(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokDisplayMgr::OnLoadCommandMap";
    if (!msg) return;
    if (!KQHasPayloads(msg, {kClassID_KQStr, kClassID_KQFloat2, kClassID_KQFloat2}, kWho)) return;
    if (!mCommandMapView) mCommandMapView = ICommandMapView::Make();
    if (!mCommandMapView) return;
    const KQVector2 topLeft = msg->GetPayloadFloat2(1);
    const KQVector2 bottomRight = msg->GetPayloadFloat2(2);
    mCommandMapView->SetMap(msg->GetPayloadString(0), topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
}
