#include "online/KQXboxOnlineMgr.h"

#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"

namespace {

void PostShutdown(std::uint16_t owner) {
    KQSendMessage(kMsgID_XboxOnlineTaskShutdown, KQMessageRoute::PostLocal(),
                  [&](KQGameMessage* msg) { msg->AddPayload(owner); });
}

}  // namespace

KQXboxOnlineMgr* KQXboxOnlineMgr::Create() {
    return IKQXboxOnlineMgr::Fill<KQXboxOnlineMgr>([] { return new KQXboxOnlineMgr(); });
}

KQXboxOnlineMgr::~KQXboxOnlineMgr() {
    for (std::uint32_t i = 0; i < mTaskCount; ++i) plat::OnlineTaskClose(mTasks[i].mHandle);
    mTaskCount = 0;
    IKQXboxOnlineMgr::Vacate(this);
}

void KQXboxOnlineMgr::AddTask(std::uint16_t owner, plat::OnlineTaskHandle task, bool persistent) {
    if (!task) return;
    if (mTaskCount >= kMaxTasks) {
        plat::OnlineTaskClose(task);
        PostShutdown(owner);
        return;
    }
    mTasks[mTaskCount++] = Task{owner, task, persistent, plat::kOnlineTask_Pending};
}

void KQXboxOnlineMgr::RemoveAt(std::uint32_t index, bool reportShutdown) {
    const Task task = mTasks[index];
    for (std::uint32_t i = index + 1; i < mTaskCount; ++i) mTasks[i - 1] = mTasks[i];
    --mTaskCount;
    plat::OnlineTaskClose(task.mHandle);
    if (reportShutdown) PostShutdown(task.mOwner);
}

void KQXboxOnlineMgr::CloseTask(plat::OnlineTaskHandle task) {
    for (std::uint32_t i = 0; i < mTaskCount; ++i) {
        if (mTasks[i].mHandle != task) continue;
        RemoveAt(i, mTasks[i].mReported == plat::kOnlineTask_Pending);
        return;
    }
    plat::OnlineTaskClose(task);
}

void KQXboxOnlineMgr::Update() {
    for (std::uint32_t i = 0; i < mTaskCount; ++i) {
        Task& task = mTasks[i];
        if (task.mReported != plat::kOnlineTask_Pending && !task.mPersistent) continue;
        const std::int32_t status = plat::OnlineTaskContinue(task.mHandle);
        if (status == plat::kOnlineTask_Pending || status == task.mReported) continue;
        task.mReported = status;
        KQSendMessage(kMsgID_XboxOnlineStatusUpdate, KQMessageRoute::PostLocal(), [&](KQGameMessage* msg) {
            msg->AddPayload(task.mOwner);
            msg->AddPayload(static_cast<int>(status));
            msg->AddPayload(static_cast<void*>(task.mHandle));
        });
    }
    KQManager::Update();
}

void KQXboxOnlineMgr::Shutdown() {
    if (IsShutdown()) return;
    while (mTaskCount > 0) RemoveAt(mTaskCount - 1, true);
    KQManager::Shutdown();
}
