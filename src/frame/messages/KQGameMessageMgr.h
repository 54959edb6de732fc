// KQGameMessageMgr: the message bus: processors per message id by priority, immediate
// and re-entrant dispatch, buffer requests, posted messages delivered at the next Update.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/containers/KQMemoryPool.h"
#include "frame/manager/KQManager.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQGameMessageQueue.h"
#include "frame/messages/KQMessageNames.h"

inline constexpr std::uint16_t kClassID_KQGameMessageMgr = 180;
// The highest id that may have processors.
inline constexpr std::uint16_t kMaxProcessorMessageID = 2356;

class KQGameMessageMgr : public IKQGameMessageMgr, public KQManager {
public:
    // The message manager, made on the first call.
    static KQGameMessageMgr* Create();
    // Frees the lists, the records (deleting the handlers they own) and the queues,
    // releasing any queued message.
    ~KQGameMessageMgr() override;

    // The base phases; a failure leaves the manager not initialised.
    std::int32_t Initialize() override;
    KQGameMessageMgr* GetManager() override { return this; }
    const char* GetName() const override { return "Messaging"; }
    std::uint16_t GetClassID() const override { return kClassID_KQGameMessageMgr; }

    // The dispatch of every send: IKQGameMessageMgr::Send calls it.
    std::int32_t ProcessMessage(KQGameMessage* msg, bool immediate) final;
    void SendNow(KQGameMessage* msg, bool immediate) override;
    void PostMessage(KQGameMessage* msg) override;
    void HandleNoRef(KQGameMessage* msg) override;
    // An id of 0 or above GetMaxMessageID, or a call before the lists exist (they are
    // made in RegisterMessageHandlers), asserts and is refused; an owned handler is
    // then deleted.
    void RegisterProcessor(std::uint16_t id, IKQGameMessageHandler* handler, std::int32_t priority, bool ownsHandler,
                           KQSenderRights rights = {}) override;
    void RegisterProcessorShort(std::uint16_t id, IKQGameMessageHandler* handler, std::int32_t priority,
                                KQSenderRights rights = {}) override;
    void UnregisterProcessor(std::uint16_t id, const void* object) override;
    bool IsProcessorRegistered(const void* object) const override;
    std::uint16_t GetMaxMessageID() const override { return mMaxMessageID; }
    const char* GetMessageName(std::uint32_t id) const override { return mMessageNames.GetMessageName(id); }
    void MasterSendMessage(std::uint8_t channel, KQGameMessage* msg, bool immediate) override;
    void MasterPost(std::uint8_t channel, KQGameMessage* msg, bool immediate) override;

    // Delivers the posted messages, also those posted while they are delivered.
    void Update() override;
    // Removes every record, then the base shutdown; nothing when already shut down.
    void Shutdown() override;

    // Phases: the message class with the class registry; the lists and the manager's
    // own processors (game state request and change, reset, buffer requests).
    std::int32_t RegisterMessageClasses() override;
    std::int32_t RegisterMessageHandlers() override;

    // Processor of kMsgID_BufferMessages: payload 0 true opens a request, false closes
    // one; closing the last sends the held messages in order. A close without an open
    // request asserts and leaves the count at 0.
    void OnBufferMessages(KQGameMessage* msg);

    std::int32_t GetBufferRequestCount() const { return mBufferRequestCount; }
    std::int32_t GetPostedCount() const { return mPostedQueue.GetCount(); }
    std::int32_t GetBufferedCount() const { return mBufferedQueue.GetCount(); }
    // Records of the id, for tests and diagnostics.
    std::int32_t GetProcessorCount(std::uint16_t id) const;

protected:
    KQGameMessageMgr();

private:
    // One processor: records of an id form a list in descending priority. Records stay in
    // the manager's pool while it lives, so a freed one may still be read.
    struct ProcessorRec {
        IKQGameMessageHandler* mHandler = nullptr;
        IKQGameMessageHandler::CallFunction mCall = nullptr;  // mHandler's direct call
        std::int32_t mPriority = 0;
        // kOwnsHandler when the record deletes its handler on removal; the bits above it
        // count the times the record was freed, so that a dispatch that called its
        // processor tells afterwards whether it is still the record it called (a record
        // freed and handed out again counts as another).
        std::uint32_t mUse = 0;
        ProcessorRec* mNext = nullptr;
        // Who besides this console may send the processor its messages.
        KQSenderRights mRights;

        static constexpr std::uint32_t kOwnsHandler = 1;
        static constexpr std::uint32_t kFreedOnce = 2;
        bool OwnsHandler() const { return (mUse & kOwnsHandler) != 0; }
    };

    // Held back while a buffer request is open, otherwise delivered.
    void Process(KQGameMessage* msg, bool immediate);
    // SendNow's work: routed to the network when it names other systems, then dispatched
    // here when it names this one.
    void Deliver(KQGameMessage* msg, bool immediate);
    // Calls the processors of the message's id in order; one from another console only
    // those whose rights its sender passes.
    void Dispatch(KQGameMessage* msg);
    // A message made here that names other consoles than this one or not this one: handed
    // to the network when it names other systems; true when the processors here get it too.
    [[gnu::noinline]] bool RouteOutgoing(KQGameMessage* msg, bool immediate);
    // Keeps the message, with a reference of the manager's, until the last buffer request closes.
    [[gnu::noinline]] void HoldBack(KQGameMessage* msg);
    void FreeRecord(ProcessorRec* rec);
    void RemoveAllRecords();
    void ReleaseQueue(KQGameMessageQueue& queue);
    bool HasLists() const { return mProcessorLists != nullptr; }

    // mMaxMessageID + 1 list heads, indexed by id: each the first record of the id, or null.
    // The count of heads is 0 while there are no lists.
    ProcessorRec** mProcessorLists = nullptr;
    std::uint32_t mListCount = 0;
    std::int32_t mBufferRequestCount = 0;
    KQGameMessageQueue mBufferedQueue;
    KQGameMessageQueue mPostedQueue;
    std::uint16_t mMaxMessageID = kMaxProcessorMessageID;
    KQMemoryPool<ProcessorRec> mRecordPool;
    KQMessageNames mMessageNames;
};
