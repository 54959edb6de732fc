// KQGameMessageHandler<T>: binds an object and one of its member functions to message ids.
// Register hands a new handler to the message manager, which owns and later deletes it.
#pragma once

#include <cstdint>

#include "core/debug/KQAssert.h"
#include "frame/messages/IKQGameMessageMgr.h"

class KQGameMessage;

// A processor of messages, as the message manager calls it.
class IKQGameMessageHandler {
public:
    // A plain function that delivers a message to the handler as HandleMessage does;
    // the manager keeps it beside the handler and calls it without a virtual lookup.
    using CallFunction = void (*)(IKQGameMessageHandler* handler, KQGameMessage* msg);

    virtual ~IKQGameMessageHandler() = default;
    virtual void HandleMessage(KQGameMessage* msg) = 0;
    // The handler's direct call; by default one that calls HandleMessage.
    virtual CallFunction GetCall() const { return &CallHandleMessage; }
    // True when the handler belongs to that object.
    virtual bool IsFor(const void* object) const = 0;
    // Destroys the handler.
    virtual void Delete() = 0;
    // The object the handler belongs to.
    virtual const void* GetObject() const = 0;

private:
    static void CallHandleMessage(IKQGameMessageHandler* handler, KQGameMessage* msg) { handler->HandleMessage(msg); }
};

template <typename T>
class KQGameMessageHandler : public IKQGameMessageHandler {
public:
    using Method = void (T::*)(KQGameMessage*);

    KQGameMessageHandler(T* object, Method method) : mObject(object), mMethod(method) {}

    // Registers object->method for the id with an owned handler. The object must
    // unregister (UnregisterProcessor per id) before it is destroyed. Without rights the
    // method gets only the messages of this console; with them, also those of the other
    // consoles that pass them.
    static void Register(T* object, std::uint16_t id, Method method, std::int32_t priority = 0) {
        Register(object, id, method, KQSenderRights::LocalOnly(), priority);
    }
    static void Register(T* object, std::uint16_t id, Method method, KQSenderRights rights, std::int32_t priority = 0) {
        IKQGameMessageMgr* mgr = IKQGameMessageMgr::Get();
        if (!KQVERIFY(mgr)) return;
        mgr->RegisterProcessor(id, new KQGameMessageHandler(object, method), priority, true, rights);
    }

    // The member function may unregister this handler, which deletes it: nothing of
    // the handler is touched after the call. The vptr check is off for this call: a
    // handler bound to a virtual of a non-primary base (KQManager::OnGameStateChanged
    // on a manager that derives from its interface first) is a valid call, which the
    // sanitizer's check reports wrongly after adjusting `this` to the base subobject.
    __attribute__((no_sanitize("vptr"))) void HandleMessage(KQGameMessage* msg) override {
        if (mObject) [[likely]] {
            (mObject->*mMethod)(msg);
            return;
        }
        KQASSERT(mObject);
    }
    // A handler without an object is called through HandleMessage, which asserts.
    CallFunction GetCall() const override { return mObject ? &Call : IKQGameMessageHandler::GetCall(); }
    bool IsFor(const void* obj) const override {
        KQASSERT(obj);
        KQASSERT(mObject);
        return static_cast<const void*>(mObject) == obj;
    }
    void Delete() override { delete this; }
    const void* GetObject() const override { return mObject; }

private:
    // HandleMessage without the virtual lookup, for a handler with an object (which it
    // keeps for its life): the call alone. The vptr check is off as in HandleMessage.
    __attribute__((no_sanitize("vptr"))) static void Call(IKQGameMessageHandler* handler, KQGameMessage* msg) {
        const KQGameMessageHandler* self = static_cast<KQGameMessageHandler*>(handler);
        (self->mObject->*self->mMethod)(msg);
    }

    T* const mObject;
    const Method mMethod;
};
