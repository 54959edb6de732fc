/*
 * Follows one Live task from its handle to its closing and tells the rest of the program by local
 * messages. Open stores the handle, Pump hands any result but running to Report, and Read unpacks
 * that message for a receiver. A non-null handle means open, so a repeated CloseHandle does
 * nothing.
 */
#include "online/tasks/KQXbOnlineTask.h"

#include "core/debug/KQAssert.h"
#include "core/object/KQPrimitives.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/KQMessageSend.h"

KQXbOnlineTask::~KQXbOnlineTask() { CloseHandle(); }

void KQXbOnlineTask::Open(plat::OnlineTaskHandle task, std::uint16_t taskID) {
    KQASSERT(IsClosed());
    CloseHandle();
    mTask = task;
    mTaskID = taskID;
    mActive = true;
}

void KQXbOnlineTask::Report(std::int32_t status) {
    // The values are copied first because a handler may remove this task while the message is
    // being sent.
    const std::uint16_t taskID = mTaskID;
    plat::OnlineTaskHandle task = mTask;
    KQSendMessage(kMsgID_XboxOnlineStatusUpdate, KQMessageRoute::SendLocal(), [&](KQGameMessage* msg) {
        msg->AddPayload(taskID);
        msg->AddPayloadLong(status);
        msg->AddPayload(static_cast<void*>(task));
    });
}

bool KQXbOnlineTaskStatus::Read(KQGameMessage* msg, const char* who) {
    // The payload types are checked before the getters below read them by position.
    if (!KQMaySend(msg, KQSenderRight::LocalOnly(), who) ||
        !KQHasPayloads(msg, {kClassID_KQUShort, kClassID_KQLong, kClassID_KQVoidPtr}, who))
        return false;
    taskID = msg->GetPayloadUShort(0);
    status = msg->GetPayloadLong(1);
    task = static_cast<plat::OnlineTaskHandle>(msg->GetPayloadVoidPtr(2));
    return true;
}

void KQXbOnlineTask::Close() {
    const std::uint16_t taskID = mTaskID;
    // Listeners hear of the shutdown while the handle is still open.
    KQSendMessage(kMsgID_XboxOnlineTaskShutdown, KQMessageRoute::SendLocal(),
                  [&](KQGameMessage* msg) { msg->AddPayload(taskID); });
    CloseHandle();
}

void KQXbOnlineTask::CloseHandle() {
    if (!mTask) return;
    plat::OnlineTaskClose(mTask);
    mTask = nullptr;
    mActive = false;
}

void KQXbOnlineTask::Reset() {
    KQASSERT(IsClosed());
    CloseHandle();
}
