/*
 * Keeps the open Live tasks in an array of slots, with the task objects drawn from a pool. AddTask
 * fills a slot, PumpTasks polls each used one, and a status handler may call back into AddTask or
 * RemoveTask during that pass. Slots are therefore cleared and reused, never erased. RemoveTask
 * ends a task silently, while the closing methods announce each shutdown.
 */
#include "online/tasks/KQXboxOnlineTaskMgr.h"

#include "core/debug/KQAssert.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"

namespace {

constexpr std::uint32_t kSlotGrowth = 10;
constexpr std::int32_t kTasksPerBlock = 10;
constexpr std::int32_t kInitialBlocks = 1;
constexpr std::int32_t kGrowBlocks = 10;

}  // namespace

KQXboxOnlineTaskMgr::KQXboxOnlineTaskMgr()
    : mTasks(kSlotGrowth), mPool(kTasksPerBlock, kInitialBlocks, kGrowBlocks, "OnlineTaskStructures") {}

KQXboxOnlineTaskMgr::~KQXboxOnlineTaskMgr() { CloseAllTasks(); }

void KQXboxOnlineTaskMgr::AddTask(plat::OnlineTaskHandle task, std::uint16_t taskID, bool persistent) {
    if (!KQVERIFY(FindTask( task ) == kInvalidArrayIndex)) return;
    KQXbOnlineTask* newTask = mPool.Allocate();
    KQASSERT(newTask);
    if (!newTask) {
        plat::OnlineTaskClose(task);
        KQSendMessage(kMsgID_XboxOnlineTaskShutdown, KQMessageRoute::SendLocal(),
                      [&](KQGameMessage* msg) { msg->AddPayload(taskID); });
        return;
    }
    // Pool objects are reused, so the task is brought back to closed before Open, which asserts
    // that no handle is held.
    newTask->Reset();
    newTask->Open(task, taskID);
    const TaskRecord record{newTask, true, persistent};
    for (std::uint32_t i = 0; i < mTasks.Size(); ++i) {
        if (mTasks[i].mInUse) continue;
        mTasks[i] = record;
        return;
    }
    mTasks.Add(record);
}

std::int32_t KQXboxOnlineTaskMgr::FindTask(plat::OnlineTaskHandle task) const {
    for (std::uint32_t i = 0; i < mTasks.Size(); ++i) {
        const TaskRecord& record = mTasks[i];
        if (record.mInUse && record.mOnlineTask->IsTask(task)) return static_cast<std::int32_t>(i);
    }
    return kInvalidArrayIndex;
}

void KQXboxOnlineTaskMgr::RemoveTask(plat::OnlineTaskHandle task) {
    const std::int32_t index = FindTask(task);
    if (index == kInvalidArrayIndex) return;
    TaskRecord& record = mTasks[static_cast<std::uint32_t>(index)];
    // The handle is closed before the object returns to the pool, where the next AddTask may take
    // it.
    record.mOnlineTask->CloseHandle();
    mPool.Free(record.mOnlineTask);
    // Clearing instead of erasing keeps the other indexes fixed, so a PumpTasks loop in progress
    // skips no task.
    record = TaskRecord{};
}

void KQXboxOnlineTaskMgr::DeactivateTask(plat::OnlineTaskHandle task) {
    const std::int32_t index = FindTask(task);
    if (index != kInvalidArrayIndex) mTasks[static_cast<std::uint32_t>(index)].mOnlineTask->Deactivate();
}

void KQXboxOnlineTaskMgr::PumpTasks() {
    // A status handler may remove tasks (their slots are only cleared) and add them.
    for (std::uint32_t i = 0; i < mTasks.Size(); ++i) {
        // The record is not used after Pump, since a handler may have cleared this slot or made
        // the array grow.
        const TaskRecord& record = mTasks[i];
        if (record.mInUse) record.mOnlineTask->Pump();
    }
}

std::uint32_t KQXboxOnlineTaskMgr::GetNumTasks() const {
    std::uint32_t count = 0;
    for (const TaskRecord& record : mTasks) count += record.mInUse ? 1 : 0;
    return count;
}

void KQXboxOnlineTaskMgr::CloseSlot(std::uint32_t index) {
    // The pointer is saved because clearing the slot drops the array's only link to the task,
    // which must still be closed and freed.
    KQXbOnlineTask* task = mTasks[index].mOnlineTask;
    // The slot is free before the message goes, so a handler that removes the task finds none.
    mTasks[index] = TaskRecord{};
    task->Close();
    mPool.Free(task);
}

void KQXboxOnlineTaskMgr::CloseAllTasks() {
    for (std::uint32_t i = 0; i < mTasks.Size(); ++i)
        if (mTasks[i].mInUse) CloseSlot(i);
}

void KQXboxOnlineTaskMgr::CloseNonPersistentTasks() {
    for (std::uint32_t i = 0; i < mTasks.Size(); ++i)
        if (mTasks[i].mInUse && !mTasks[i].mPersistent) CloseSlot(i);
}
