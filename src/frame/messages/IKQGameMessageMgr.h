// IKQGameMessageMgr: the message bus as every sender sees it. Create a message, add its
// payloads, hand it to one of the static send or post functions, then Release it.
#pragma once

#include <cstdint>

#include "frame/manager/KQServiceSlot.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/system/KQSystemID.h"

class KQManager;
class IKQGameMessageHandler;

// Get answers the message manager, or null before it has been created.
class IKQGameMessageMgr : public KQServiceSlot<IKQGameMessageMgr> {
public:
    // --- Operations of the manager. None takes over the caller's reference except
    // HandleNoRef.
    virtual std::int32_t Initialize() = 0;
    virtual KQManager* GetManager() = 0;
    // The normal way to send: held back while a buffer request is open, otherwise
    // SendNow. Answers 0.
    virtual std::int32_t ProcessMessage(KQGameMessage* msg, bool immediate) = 0;
    // Delivers at once, whatever buffer requests are open: an incoming message is
    // dispatched here; otherwise it goes to the network manager first when it names
    // other systems, then to the processors here when it names this one. The
    // immediate flag asks the network manager to send its output at once.
    virtual void SendNow(KQGameMessage* msg, bool immediate) = 0;
    // Queues the message for the processors of this console at the next Update,
    // whatever its destination; it never goes to the network from here.
    virtual void PostMessage(KQGameMessage* msg) = 0;
    // ProcessMessage, then Release: for a caller that hands its reference over.
    virtual void HandleNoRef(KQGameMessage* msg) = 0;
    // Priorities: larger runs earlier (100 first, -100 last); among equals the latest
    // registration runs first. An object has one record per id: registering again
    // replaces it. With ownsHandler the record deletes the handler when removed. A message
    // from another console reaches the processor only when its sender passes the rights
    // (this console only, by default); the manager refuses the others with a line.
    virtual void RegisterProcessor(std::uint16_t id, IKQGameMessageHandler* handler, std::int32_t priority,
                                   bool ownsHandler, KQSenderRights rights = {}) = 0;
    virtual void RegisterProcessorShort(std::uint16_t id, IKQGameMessageHandler* handler, std::int32_t priority,
                                        KQSenderRights rights = {}) = 0;
    // Removes the object's record for the id; nothing when it has none.
    virtual void UnregisterProcessor(std::uint16_t id, const void* object) = 0;
    virtual bool IsProcessorRegistered(const void* object) const = 0;
    virtual std::uint16_t GetMaxMessageID() const = 0;
    virtual const char* GetMessageName(std::uint32_t id) const = 0;
    // Only on the master system of the channel; elsewhere nothing happens.
    virtual void MasterSendMessage(std::uint8_t channel, KQGameMessage* msg, bool immediate) = 0;
    // Only on the master of the channel: a message naming other systems goes to the
    // network at once, then it is posted here.
    virtual void MasterPost(std::uint8_t channel, KQGameMessage* msg, bool immediate) = 0;

    // --- The static send and post functions. Each sets the destination first where its
    // name says so, then acts through the manager; without a manager nothing is sent.
    static void Send(KQGameMessage* msg, bool immediate = false);  // ProcessMessage
    static void Post(KQGameMessage* msg);
    static void SendLocal(KQGameMessage* msg);
    static void PostLocal(KQGameMessage* msg);
    static void SendScope0(std::uint8_t channel, KQGameMessage* msg);
    static void SendScope2(std::uint8_t channel, KQGameMessage* msg);
    static void SendAll(std::uint8_t channel, KQGameMessage* msg);
    static void MasterSend(std::uint8_t channel, KQGameMessage* msg, bool immediate = false);
    static void MasterSendScope0(std::uint8_t channel, KQGameMessage* msg);
    static void MasterSendScope3(std::uint8_t channel, KQGameMessage* msg, bool immediate = false);
    static void MasterSendAll(std::uint8_t channel, KQGameMessage* msg, bool immediate = false);
    static void MasterPostScope0(std::uint8_t channel, KQGameMessage* msg);
    static void MasterPostAll(std::uint8_t channel, KQGameMessage* msg, bool immediate = false);

protected:
    IKQGameMessageMgr() = default;
    virtual ~IKQGameMessageMgr() = default;
    IKQGameMessageMgr(const IKQGameMessageMgr&) = delete;
    IKQGameMessageMgr& operator=(const IKQGameMessageMgr&) = delete;
};

// The two every sender uses, inline: a send makes one call into the manager.
inline void IKQGameMessageMgr::Send(KQGameMessage* msg, bool immediate) {
    if (IKQGameMessageMgr* mgr = Get(); mgr && msg) mgr->ProcessMessage(msg, immediate);
}

inline void IKQGameMessageMgr::Post(KQGameMessage* msg) {
    if (IKQGameMessageMgr* mgr = Get(); mgr && msg) mgr->PostMessage(msg);
}
