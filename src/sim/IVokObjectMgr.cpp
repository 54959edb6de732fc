#include "sim/IVokObjectMgr.h"

#include "sim/objects/KQGameObjectMessageHandler.h"

bool IVokObjectMgr::RegisterGameObjectMessageHandler(std::uint16_t msgID, std::uint32_t gameObjectID,
                                                     IKQGameObjectMessageHandler* handler, bool owning) {
    (void)msgID;
    (void)gameObjectID;
    if (handler && owning) handler->Delete();
    return false;
}
