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

    std::int32_t ProcessMessage(KQGameMessage* msg, bool immediate) override;
    void SendNow(KQGameMessage* msg, bool immediate) override;
    void PostMessage(KQGameMessage* msg) override;
    void HandleNoRef(KQGameMessage* msg) override;
    // An id of 0 or above GetMaxMessageID, or a call before the lists exist (they are
    // made in RegisterMessageHandlers), asserts and is refused; an owned handler is
    // then deleted.
    void RegisterProcessor(std::uint16_t id, IKQGameMessageHandler* handler, std::int32_t priority,
                           bool ownsHandler) override;
    void RegisterProcessorShort(std::uint16_t id, IKQGameMessageHandler* handler, std::int32_t priority) override;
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

    void HoldBack(KQGameMessage* msg) override;

private:
    void FreeRecord(ProcessorRec* rec);
    void RemoveAllRecords();
    void ReleaseQueue(KQGameMessageQueue& queue);
    bool HasLists() const { return mProcessorLists != nullptr; }

    KQGameMessageQueue mBufferedQueue;
    KQGameMessageQueue mPostedQueue;
    std::uint16_t mMaxMessageID = kMaxProcessorMessageID;
    KQMemoryPool<ProcessorRec> mRecordPool;
    KQMessageNames mMessageNames;
};
