// SimCreateMessage: the master's one way to make a game object on every system of the
// simulation channel: a kMsgID_CreateGameObject with the class, the id, the owner and the
// class's init message inside, dispatched at once.
#pragma once

#include <cstdint>

#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/system/IKQSystemDirectory.h"

// fill(init) adds the init message's payloads. False when no message could be made.
template <typename Fill>
bool SendCreateGameObject(std::uint16_t classID, std::uint32_t id, std::uint8_t owner, std::uint16_t initID,
                          Fill&& fill, KQMessageRoute route = KQMessageRoute::MasterSendAll(kSystemChannel_Sim, true)) {
    KQGameMessage* init = KQGameMessage::Create(initID);
    if (!init) return false;
    fill(init);
    const bool sent = KQSendMessage(kMsgID_CreateGameObject, route, [&](KQGameMessage* msg) {
        msg->AddPayload(static_cast<unsigned short>(classID));
        msg->AddPayload(static_cast<unsigned int>(id));
        msg->AddPayload(static_cast<char>(owner));
        msg->AddPayload(static_cast<KQObject*>(init));
    });
    init->Release();
    return sent;
}
