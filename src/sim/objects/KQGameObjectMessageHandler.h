// KQGameObjectMessageHandler<T>: binds a game object and one of its member functions to one
// (message id, game object id) pair. Register hands a new handler to the object manager,
// which owns it and deletes it when the registration is removed.
#pragma once

#include <cstdint>

#include "core/debug/KQAssert.h"
#include "sim/IVokObjectMgr.h"
#include "sim/objects/IKQGameObjectMessageHandler.h"

class KQGameMessage;

template <typename T>
class KQGameObjectMessageHandler : public IKQGameObjectMessageHandler {
public:
    using Method = void (T::*)(KQGameMessage*);

    KQGameObjectMessageHandler(T* object, Method method) : mObject(object), mMethod(method) {}

    // Registers object->method for the pair with an owned handler; false when the object
    // manager refused it (it has then deleted the handler). A method that is a virtual
    // operation is called as one: the most derived override runs.
    static bool Register(T* object, std::uint16_t msgID, std::uint32_t gameObjectID, Method method) {
        IVokObjectMgr* mgr = IVokObjectMgr::Get();
        if (!KQVERIFY(mgr)) return false;
        return mgr->RegisterGameObjectMessageHandler(msgID, gameObjectID, new KQGameObjectMessageHandler(object, method),
                                                     true);
    }

    void HandleMessage(KQGameMessage* msg) override {
        KQASSERT(mObject);
        if (mObject) (mObject->*mMethod)(msg);
    }
    void Delete() override { delete this; }

private:
    T* mObject;
    Method mMethod;
};
