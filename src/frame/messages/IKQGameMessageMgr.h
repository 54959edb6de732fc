// IKQGameMessageMgr: the message bus as every sender sees it. Create a message, add its
// payloads, hand it to one of the static send or post functions, then Release it. A send is
// delivered where it is made, over the processor lists the manager keeps here.
#pragma once

#include <cstdint>

#include "frame/manager/KQServiceSlot.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/system/IKQSystemDirectory.h"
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
    // replaces it. With ownsHandler the record deletes the handler when removed.
    virtual void RegisterProcessor(std::uint16_t id, IKQGameMessageHandler* handler, std::int32_t priority,
                                   bool ownsHandler) = 0;
    virtual void RegisterProcessorShort(std::uint16_t id, IKQGameMessageHandler* handler, std::int32_t priority) = 0;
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

    // A plain function that delivers a message to a handler (IKQGameMessageHandler::GetCall).
    using ProcessorCall = void (*)(IKQGameMessageHandler* handler, KQGameMessage* msg);

protected:
    IKQGameMessageMgr() = default;
    virtual ~IKQGameMessageMgr() = default;
    IKQGameMessageMgr(const IKQGameMessageMgr&) = delete;
    IKQGameMessageMgr& operator=(const IKQGameMessageMgr&) = delete;

    // One processor: records of an id form a list in descending priority. Records stay in
    // the manager's pool while it lives, so a freed one may still be read.
    struct ProcessorRec {
        IKQGameMessageHandler* mHandler = nullptr;
        ProcessorCall mCall = nullptr;  // mHandler's direct call
        std::int32_t mPriority = 0;
        // kOwnsHandler when the record deletes its handler on removal; the bits above it
        // count the times the record was freed, so that a dispatch that called its
        // processor tells afterwards whether it is still the record it called (a record
        // freed and handed out again counts as another).
        std::uint32_t mUse = 0;
        ProcessorRec* mNext = nullptr;

        static constexpr std::uint32_t kOwnsHandler = 1;
        static constexpr std::uint32_t kFreedOnce = 2;
        bool OwnsHandler() const { return (mUse & kOwnsHandler) != 0; }
    };

    // --- What a send does, written out where it is sent: ProcessMessage's work over the
    // manager's lists, which the manager keeps here for it.
    // Held back while a buffer request is open, otherwise delivered. The common send (no
    // request open, an id the lists hold, a destination of this console alone) is told by
    // two tests: the open list count is 0 while a request is open.
    [[gnu::always_inline]] void Process(KQGameMessage* msg, bool immediate) {
        const bool listed = msg->GetMessageID() < mOpenListCount;
        if (listed && IsForThisConsoleAlone(msg)) [[likely]] {
            DispatchListed(msg);
            return;
        }
        ProcessOther(msg, immediate);
    }
    // Process's work for every other send.
    [[gnu::noinline]] void ProcessOther(KQGameMessage* msg, bool immediate) {
        if (mBufferRequestCount > 0) {
            HoldBack(msg);
            return;
        }
        Deliver(msg, immediate);
    }
    // SendNow's work: a message from another console has been routed already: it is for
    // this one. Of those made here the common one names this console alone (the destination
    // a new message has), which the system directory keeps as a set to compare with; such a
    // message is dispatched here wherever it was made, so that test comes first.
    [[gnu::always_inline]] void Deliver(KQGameMessage* msg, bool immediate) {
        if (!IsForThisConsoleAlone(msg)) [[unlikely]] {
            if (!msg->IsIncoming() && !RouteOutgoing(msg, immediate)) return;
        }
        Dispatch(msg);
    }
    static bool IsForThisConsoleAlone(const KQGameMessage* msg) {
        return msg->GetDestinationSystemIDSet() == IKQSystemDirectory::Get()->GetLocalSystemAlone();
    }
    [[gnu::always_inline]] void Dispatch(KQGameMessage* msg);
    // Dispatch of a message whose id is below the list count.
    [[gnu::always_inline]] void DispatchListed(KQGameMessage* msg);
    // Calls the record's processor; false when the record was freed during the call (by
    // the processor or by a dispatch nested in it), which ends the dispatch.
    [[gnu::always_inline]] static bool CallProcessor(const ProcessorRec* rec, KQGameMessage* msg) {
        const std::uint32_t use = rec->mUse;
        rec->mCall(rec->mHandler, msg);
        return rec->mUse == use;
    }
    // The same for a list's first record (often its only one), answering the record to call
    // next: the one that now follows it, or null when none does or when the record was
    // freed. A freed record is followed by none unless it was handed out again, so the free
    // count is read only when a record follows.
    [[gnu::always_inline]] static const ProcessorRec* CallFirstProcessor(const ProcessorRec* rec, KQGameMessage* msg) {
        const std::uint32_t use = rec->mUse;
        rec->mCall(rec->mHandler, msg);
        const ProcessorRec* next = rec->mNext;
        if (!next || rec->mUse != use) return nullptr;
        return next;
    }
    // A message made here that names other consoles than this one or not this one: handed
    // to the network when it names other systems; true when the processors here get it too.
    [[gnu::noinline]] bool RouteOutgoing(KQGameMessage* msg, bool immediate);
    // Keeps the message, with a reference of the manager's, until the last buffer request closes.
    virtual void HoldBack(KQGameMessage* msg) = 0;

    // mMaxMessageID + 1 list heads, indexed by id: each the first record of the id, or null.
    ProcessorRec** mProcessorLists = nullptr;

    // Open buffer requests and the count of mProcessorLists' heads (0 while there are no
    // lists): each is changed only through its setter, which keeps the open list count.
    std::int32_t mBufferRequestCount = 0;
    std::uint32_t mListCount = 0;
    void SetBufferRequestCount(std::int32_t count) {
        mBufferRequestCount = count;
        NoteOpenListCount();
    }
    void SetListCount(std::uint32_t count) {
        mListCount = count;
        NoteOpenListCount();
    }

private:
    void NoteOpenListCount() { mOpenListCount = mBufferRequestCount > 0 ? 0 : mListCount; }

    // The list count while no buffer request is open, else 0: a send of an id below it
    // is neither held back nor outside the lists.
    std::uint32_t mOpenListCount = 0;
};

inline void IKQGameMessageMgr::Dispatch(KQGameMessage* msg) {
    const std::uint16_t id = msg->GetMessageID();
    if (id >= mListCount) return;  // nobody can have registered for it
    DispatchListed(msg);
}

inline void IKQGameMessageMgr::DispatchListed(KQGameMessage* msg) {
    const std::uint16_t id = msg->GetMessageID();
    // After each call go on with the record that now follows the current one: records
    // added behind it are reached, removed ones are not, and a processor whose record was
    // freed during its call ends the dispatch.
    const ProcessorRec* first = mProcessorLists[id];
    if (!first) return;
    for (const ProcessorRec* rec = CallFirstProcessor(first, msg); rec; rec = rec->mNext) {
        if (!CallProcessor(rec, msg)) return;
    }
}

// The two every sender uses, inline: a send makes no call into the manager but the
// processors' (the manager is the one implementation, whose ProcessMessage does the same).
inline void IKQGameMessageMgr::Send(KQGameMessage* msg, bool immediate) {
    if (IKQGameMessageMgr* mgr = Get(); mgr && msg) mgr->Process(msg, immediate);
}

inline void IKQGameMessageMgr::Post(KQGameMessage* msg) {
    if (IKQGameMessageMgr* mgr = Get(); mgr && msg) mgr->PostMessage(msg);
}
