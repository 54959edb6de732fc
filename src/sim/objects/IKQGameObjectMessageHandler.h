// IKQGameObjectMessageHandler: a handler of one message for one game object, as the object
// manager stores and calls it; KQGameObjectMessageHandler<T> is the one every object uses.
#pragma once

class KQGameMessage;

class IKQGameObjectMessageHandler {
public:
    virtual void HandleMessage(KQGameMessage* msg) = 0;
    // Destroys the handler.
    virtual void Delete() = 0;

protected:
    virtual ~IKQGameObjectMessageHandler() = default;
};
