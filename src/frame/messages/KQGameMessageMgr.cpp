#include "frame/messages/KQGameMessageMgr.h"

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/object/KQPrimitives.h"
#include "frame/classes/IKQClassUtils.h"
#include "frame/messages/IKQRemoteSender.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/perf/IKQPerfLabels.h"
#include "frame/system/IKQSystemDirectory.h"

namespace {

KQStreamable* CreateMessageObject() { return KQGameMessage::Create(); }

void LogLine(const char* text) {
    KQChannelLine(0, text);
}

void SendRemote(KQGameMessage* msg, bool immediate) {
    if (IKQRemoteSender* network = IKQRemoteSender::Get()) network->SendRemote(msg, immediate);
}

}  // namespace

// --- Static send and post functions

void IKQGameMessageMgr::SendLocal(KQGameMessage* msg) {
    if (!msg) return;
    msg->SetDestinationSystem(IKQSystemDirectory::Get()->GetLocalSystemID());
    Send(msg, false);
}

void IKQGameMessageMgr::PostLocal(KQGameMessage* msg) {
    if (!msg) return;
    msg->SetDestinationSystem(IKQSystemDirectory::Get()->GetLocalSystemID());
    Post(msg);
}

void IKQGameMessageMgr::SendScope0(std::uint8_t channel, KQGameMessage* msg) {
    if (!msg) return;
    msg->SetDestinationScope0(channel);
    Send(msg, false);
}

void IKQGameMessageMgr::SendScope2(std::uint8_t channel, KQGameMessage* msg) {
    if (!msg) return;
    msg->SetDestinationScope2(channel);
    Send(msg, false);
}

void IKQGameMessageMgr::SendAll(std::uint8_t channel, KQGameMessage* msg) {
    if (!msg) return;
    msg->SetDestinationAll(channel);
    Send(msg, false);
}

void IKQGameMessageMgr::MasterSend(std::uint8_t channel, KQGameMessage* msg, bool immediate) {
    if (IKQGameMessageMgr* mgr = Get(); mgr && msg) mgr->MasterSendMessage(channel, msg, immediate);
}

void IKQGameMessageMgr::MasterSendScope0(std::uint8_t channel, KQGameMessage* msg) {
    if (!msg) return;
    msg->SetDestinationScope0(channel);
    MasterSend(channel, msg, false);
}

void IKQGameMessageMgr::MasterSendScope3(std::uint8_t channel, KQGameMessage* msg, bool immediate) {
    if (!msg) return;
    msg->SetDestinationScope3(channel);
    MasterSend(channel, msg, immediate);
}

void IKQGameMessageMgr::MasterSendAll(std::uint8_t channel, KQGameMessage* msg, bool immediate) {
    if (!msg) return;
    msg->SetDestinationAll(channel);
    MasterSend(channel, msg, immediate);
}

void IKQGameMessageMgr::MasterPostScope0(std::uint8_t channel, KQGameMessage* msg) {
    if (!msg) return;
    msg->SetDestinationScope0(channel);
    if (IKQGameMessageMgr* mgr = Get()) mgr->MasterPost(channel, msg, false);
}

void IKQGameMessageMgr::MasterPostAll(std::uint8_t channel, KQGameMessage* msg, bool immediate) {
    if (!msg) return;
    msg->SetDestinationAll(channel);
    if (IKQGameMessageMgr* mgr = Get()) mgr->MasterPost(channel, msg, immediate);
}

void KQMessageRoute::Deliver(KQGameMessage* msg) const {
    switch (mWay) {
        case Way::kSend: IKQGameMessageMgr::Send(msg, mImmediate); break;
        case Way::kPost: IKQGameMessageMgr::Post(msg); break;
        case Way::kSendNow:
            if (IKQGameMessageMgr* mgr = IKQGameMessageMgr::Get(); mgr && msg) mgr->SendNow(msg, mImmediate);
            break;
        case Way::kSendLocal: IKQGameMessageMgr::SendLocal(msg); break;
        case Way::kPostLocal: IKQGameMessageMgr::PostLocal(msg); break;
        case Way::kSendScope0: IKQGameMessageMgr::SendScope0(mChannel, msg); break;
        case Way::kSendScope2: IKQGameMessageMgr::SendScope2(mChannel, msg); break;
        case Way::kSendAll: IKQGameMessageMgr::SendAll(mChannel, msg); break;
        case Way::kMasterSend: IKQGameMessageMgr::MasterSend(mChannel, msg, mImmediate); break;
        case Way::kMasterSendScope0: IKQGameMessageMgr::MasterSendScope0(mChannel, msg); break;
        case Way::kMasterSendScope3: IKQGameMessageMgr::MasterSendScope3(mChannel, msg, mImmediate); break;
        case Way::kMasterSendAll: IKQGameMessageMgr::MasterSendAll(mChannel, msg, mImmediate); break;
        case Way::kMasterPostScope0: IKQGameMessageMgr::MasterPostScope0(mChannel, msg); break;
        case Way::kMasterPostAll: IKQGameMessageMgr::MasterPostAll(mChannel, msg, mImmediate); break;
    }
}

// --- The manager

KQGameMessageMgr* KQGameMessageMgr::Create() {
    return Fill<KQGameMessageMgr>([] { return new KQGameMessageMgr; });
}

KQGameMessageMgr::KQGameMessageMgr() : mRecordPool(128, 8, 1, "KQGameMessageMgr::ProcessorRec") {}

KQGameMessageMgr::~KQGameMessageMgr() {
    RemoveAllRecords();
    delete[] mProcessorLists;
    mProcessorLists = nullptr;
    mListCount = 0;
    ReleaseQueue(mBufferedQueue);
    ReleaseQueue(mPostedQueue);
    Vacate(this);
}

void KQGameMessageMgr::ReleaseQueue(KQGameMessageQueue& queue) {
    // Each queued message carries the manager's reference besides the queue's.
    while (KQGameMessage* msg = queue.Pop()) msg->Release();
}

std::int32_t KQGameMessageMgr::Initialize() {
    // The lines an earlier run wrote of its peers' refused messages are not this run's.
    KQForgetReportedMessages();
    const std::int32_t status = KQManager::Initialize();
    if (status != 0) mInitialized = false;
    return status;
}

std::int32_t KQGameMessageMgr::RegisterMessageClasses() {
    if (IKQClassUtils* classes = IKQClassUtils::Get()) classes->RegisterWireClass(kClassID_KQGameMessage, &CreateMessageObject);
    return 0;
}

std::int32_t KQGameMessageMgr::RegisterMessageHandlers() {
    if (!mProcessorLists) {
        mProcessorLists = new ProcessorRec*[static_cast<std::size_t>(mMaxMessageID) + 1]();
        mListCount = static_cast<std::uint32_t>(mMaxMessageID) + 1;
    }
    using Handler = KQGameMessageHandler<KQGameMessageMgr>;
    Handler::Register(this, kMsgID_GameStateRequest, &KQGameMessageMgr::OnGameStateRequest, 0);
    Handler::Register(this, kMsgID_GameStateChanged, &KQGameMessageMgr::OnGameStateChanged, 0);
    Handler::Register(this, kMsgID_Reset, &KQGameMessageMgr::OnReset, 0);
    Handler::Register(this, kMsgID_BufferMessages, &KQGameMessageMgr::OnBufferMessages, 0);
    return 0;
}

// --- Registration

void KQGameMessageMgr::RegisterProcessor(std::uint16_t id, IKQGameMessageHandler* handler, std::int32_t priority,
                                         bool ownsHandler, KQSenderRights rights) {
    if (!KQVERIFY(handler)) return;
    const bool aboveZero = KQVERIFY(id > 0);
    const bool inRange = KQVERIFY(id <= mMaxMessageID);
    // An id outside the lists, or lists not made yet, would be written past them.
    ProcessorRec* rec = aboveZero && inRange && KQVERIFY(HasLists()) ? mRecordPool.Allocate() : nullptr;
    if (!rec) {
        if (ownsHandler) handler->Delete();
        return;
    }

    // One record per object and id: a new registration replaces the earlier one.
    UnregisterProcessor(id, handler->GetObject());

    rec->mHandler = handler;
    rec->mCall = handler->GetCall();
    rec->mPriority = priority;
    rec->mRights = rights;
    rec->mUse = (rec->mUse & ~ProcessorRec::kOwnsHandler) | (ownsHandler ? ProcessorRec::kOwnsHandler : 0);
    // Before the first record of lower or equal priority: descending priority, and the
    // latest registration first among equals.
    ProcessorRec** link = &mProcessorLists[id];
    while (*link && (*link)->mPriority > priority) link = &(*link)->mNext;
    rec->mNext = *link;
    *link = rec;
}

void KQGameMessageMgr::RegisterProcessorShort(std::uint16_t id, IKQGameMessageHandler* handler, std::int32_t priority,
                                              KQSenderRights rights) {
    RegisterProcessor(id, handler, priority, false, rights);
}

void KQGameMessageMgr::FreeRecord(ProcessorRec* rec) {
    if (rec->OwnsHandler() && rec->mHandler) rec->mHandler->Delete();
    rec->mHandler = nullptr;
    rec->mCall = nullptr;
    rec->mPriority = 0;
    rec->mRights = KQSenderRights();
    // Counted as freed: a dispatch that called this record ends there.
    rec->mUse = (rec->mUse & ~ProcessorRec::kOwnsHandler) + ProcessorRec::kFreedOnce;
    rec->mNext = nullptr;
    mRecordPool.Free(rec);
}

void KQGameMessageMgr::UnregisterProcessor(std::uint16_t id, const void* object) {
    if (!HasLists() || id > mMaxMessageID) return;
    for (ProcessorRec** link = &mProcessorLists[id]; *link; link = &(*link)->mNext) {
        ProcessorRec* rec = *link;
        if (rec->mHandler->IsFor(object)) {
            *link = rec->mNext;
            FreeRecord(rec);
            return;
        }
    }
}

bool KQGameMessageMgr::IsProcessorRegistered(const void* object) const {
    if (!HasLists()) return false;
    for (std::uint32_t id = 0; id <= mMaxMessageID; ++id) {
        for (const ProcessorRec* rec = mProcessorLists[id]; rec; rec = rec->mNext) {
            if (rec->mHandler->IsFor(object)) return true;
        }
    }
    return false;
}

std::int32_t KQGameMessageMgr::GetProcessorCount(std::uint16_t id) const {
    if (!HasLists() || id > mMaxMessageID) return 0;
    std::int32_t count = 0;
    for (const ProcessorRec* rec = mProcessorLists[id]; rec; rec = rec->mNext) ++count;
    return count;
}

void KQGameMessageMgr::RemoveAllRecords() {
    if (!HasLists()) return;
    for (std::uint32_t id = 0; id <= mMaxMessageID; ++id) {
        ProcessorRec*& head = mProcessorLists[id];
        while (ProcessorRec* rec = head) {
            head = rec->mNext;
            FreeRecord(rec);
        }
    }
}

void KQGameMessageMgr::Shutdown() {
    if (IsShutdown()) return;
    RemoveAllRecords();
    KQManager::Shutdown();
}

// --- Dispatch

// A send is delivered where it is made: the common one (no buffer request open, a
// destination of this console alone) takes two tests before its processors are called.
[[gnu::always_inline]] inline void KQGameMessageMgr::Process(KQGameMessage* msg, bool immediate) {
    if (mBufferRequestCount > 0) [[unlikely]] {
        HoldBack(msg);
        return;
    }
    Deliver(msg, immediate);
}

// A message from another console has been routed already: it is for this one. Of those made
// here the common one names this console alone (the destination a new message has), which
// the system directory keeps as a set to compare with, so that test comes first.
[[gnu::always_inline]] inline void KQGameMessageMgr::Deliver(KQGameMessage* msg, bool immediate) {
    if (msg->GetDestinationSystemIDSet() != IKQSystemDirectory::Get()->GetLocalSystemAlone()) [[unlikely]] {
        if (!msg->IsIncoming() && !RouteOutgoing(msg, immediate)) return;
    }
    Dispatch(msg);
}

[[gnu::always_inline]] inline void KQGameMessageMgr::Dispatch(KQGameMessage* msg) {
    const std::uint16_t id = msg->GetMessageID();
    if (id >= mListCount) return;  // nobody can have registered for it
    // After each call go on with the record that now follows the current one: records
    // added behind it are reached, removed ones are not, and a processor whose record was
    // freed during its call (by itself or by a dispatch nested in it) ends the dispatch.
    const bool incoming = msg->IsIncoming();
    for (const ProcessorRec* rec = mProcessorLists[id]; rec; rec = rec->mNext) {
        // Another console's message reaches only the processors whose rights its sender
        // passes: the line of a refusal is written once for each rule, sender and id.
        if (incoming && !rec->mRights.AdmitsAll() && !KQMaySend(msg, rec->mRights, "KQGameMessageMgr")) [[unlikely]]
            continue;
        const std::uint32_t use = rec->mUse;
        rec->mCall(rec->mHandler, msg);
        if (rec->mUse != use) return;
    }
}

bool KQGameMessageMgr::RouteOutgoing(KQGameMessage* msg, bool immediate) {
    const KQSystemIDValue local = IKQSystemDirectory::Get()->GetLocalSystemID();
    const KQSystemIDSet systems = msg->GetDestinationSystemIDSet();
    const bool validLocal = KQSystemID::IsValidID(local);
    const KQSystemIDSet others = validLocal ? KQSystemID::GetSetWithoutID(systems, local) : systems;
    if (others != kSystemIDSet_Empty) {
        SendRemote(msg, immediate);
        // The network layer may have changed the destination.
        return msg->IsProcessedLocally();
    }
    return validLocal && KQSystemID::SetIncludesID(systems, local);
}

std::int32_t KQGameMessageMgr::ProcessMessage(KQGameMessage* msg, bool immediate) {
    if (msg) Process(msg, immediate);
    return 0;
}

void KQGameMessageMgr::HoldBack(KQGameMessage* msg) {
    msg->AddRef();  // the manager's own, released when the message is sent
    if (!mBufferedQueue.Push(msg)) msg->Release();
}

void KQGameMessageMgr::SendNow(KQGameMessage* msg, bool immediate) {
    if (msg) Deliver(msg, immediate);
}

void KQGameMessageMgr::PostMessage(KQGameMessage* msg) {
    if (!msg) return;
    msg->AddRef();  // the manager's own, released after delivery
    if (!mPostedQueue.Push(msg)) msg->Release();
}

void KQGameMessageMgr::HandleNoRef(KQGameMessage* msg) {
    if (!msg) return;
    ProcessMessage(msg, false);
    msg->Release();
}

void KQGameMessageMgr::MasterSendMessage(std::uint8_t channel, KQGameMessage* msg, bool immediate) {
    if (!IKQSystemDirectory::Get()->IsMaster(channel)) return;
    IKQGameMessageMgr::Send(msg, immediate);
}

void KQGameMessageMgr::MasterPost(std::uint8_t channel, KQGameMessage* msg, bool immediate) {
    if (!msg || !IKQSystemDirectory::Get()->IsMaster(channel)) return;
    if (msg->IsProcessedRemotely()) {
        KQASSERT(msg->IsIncoming() == false);
        SendRemote(msg, immediate);
    }
    // The processors here get it at the next update, whatever its destination.
    PostMessage(msg);
}

void KQGameMessageMgr::Update() {
    static KQPerfLabel label("GameMgr_GameMessageMgr");
    KQPerfScope scope(label);
    // Messages posted by processors meanwhile join the queue and go out in this update.
    while (KQGameMessage* msg = mPostedQueue.Pop()) {
        Dispatch(msg);
        msg->Release();
    }
}

void KQGameMessageMgr::OnBufferMessages(KQGameMessage* msg) {
    const KQObject* open = msg->GetPayloadChecked(0, kClassID_KQBool);
    if (!open) {
        LogLine("KQGameMessageMgr: buffer request without its boolean payload, ignored");
        return;
    }
    if (open->GetBool()) {
        ++mBufferRequestCount;
        return;
    }
    // A close without an open request would leave the count below 0, and the next
    // request would then buffer nothing.
    if (!KQVERIFY(mBufferRequestCount > 0)) return;
    if (--mBufferRequestCount != 0) return;
    while (KQGameMessage* held = mBufferedQueue.Pop()) {
        SendNow(held, false);
        held->Release();
    }
}
