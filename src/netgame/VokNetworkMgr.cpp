#include "netgame/VokNetworkMgr.h"

#include "core/debug/KQAssert.h"
#include "core/object/KQPrimitives.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/KQMessageSend.h"
#include "transport/library/KQWendmark.h"

VokNetworkMgr* VokNetworkMgr::Create() {
    return IVokNetworkMgr::Fill<VokNetworkMgr>([] {
        // Secure, as the configuration has it: this platform has no security to bypass.
        WendmarkInit(true);
        return new VokNetworkMgr();
    });
}

VokNetworkMgr::~VokNetworkMgr() {
    if (IKQGameMessageMgr* bus = IKQGameMessageMgr::Get()) bus->UnregisterProcessor(kMsgID_MasterSynchStart, this);
    IVokNetworkMgr::Vacate(this);
    WendmarkShutdown();
}

std::int32_t VokNetworkMgr::RegisterMessageHandlers() {
    KQGameMessageHandler<VokNetworkMgr>::Register(this, kMsgID_MasterSynchStart, &VokNetworkMgr::HandleMasterSynchStart);
    return 0;
}

void VokNetworkMgr::HandleMasterSynchStart(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokNetworkMgr::HandleMasterSynchStart";
    if (!KQMaySend(msg, KQSenderRight::LocalOnly(), kWho)) return;
    // The serial travels as either 32-bit unsigned class.
    const KQObject* serialLoad = msg->GetPayloadChecked(2, kClassID_KQULong);
    if (!serialLoad) serialLoad = msg->GetPayloadChecked(2, kClassID_KQUInt);
    if (!serialLoad || !msg->GetPayloadChecked(0, kClassID_KQInt)) {
        KQHasPayloads(msg, {kClassID_KQInt, kClassID_KQInt, kClassID_KQULong}, kWho);
        return;
    }
    const int channel = msg->GetPayloadInt(0);
    const std::uint32_t serial =
        serialLoad->GetClassID() == kClassID_KQULong ? serialLoad->GetULong() : serialLoad->GetUInt();
    KQSendMessage(kMsgID_MasterSynchEnd, KQMessageRoute::SendLocal(), [&](KQGameMessage* end) {
        end->AddPayload(channel);
        end->AddPayloadULong(serial);
        end->AddPayloadInt64(0);
    });
}

void VokNetworkMgr::SendRemote(KQGameMessage* msg, bool) { KQASSERT(msg); }

void VokNetworkMgr::Update() {
    ++mUpdateCount;
    KQManager::Update();
}
