#include "online/tasks/KQXbOnlineTask.h"

#include "core/debug/KQAssert.h"
#include "frame/messages/KQMessageIDs.h"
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
    const std::uint16_t taskID = mTaskID;
    plat::OnlineTaskHandle task = mTask;
    KQSendMessage(kMsgID_XboxOnlineStatusUpdate, KQMessageRoute::SendLocal(), [&](KQGameMessage* msg) {
        msg->AddPayload(taskID);
        msg->AddPayloadLong(status);
        msg->AddPayload(static_cast<void*>(task));
    });
}

void KQXbOnlineTask::Close() {
    const std::uint16_t taskID = mTaskID;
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
