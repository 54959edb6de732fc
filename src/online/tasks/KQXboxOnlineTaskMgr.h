// KQXboxOnlineTaskMgr: every open Live task, in slots that are cleared but never removed; the
// Live manager pumps them once a frame, so that their owners learn of each result from a message.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/containers/KQMemoryPool.h"
#include "online/tasks/KQXbOnlineTask.h"

class KQXboxOnlineTaskMgr {
public:
    static constexpr std::int32_t kInvalidArrayIndex = -1;

    KQXboxOnlineTaskMgr();
    virtual ~KQXboxOnlineTaskMgr();
    KQXboxOnlineTaskMgr(const KQXboxOnlineTaskMgr&) = delete;
    KQXboxOnlineTaskMgr& operator=(const KQXboxOnlineTaskMgr&) = delete;

    // Registers the handle in the lowest free slot (appending one when none is free). A handle
    // already registered is refused after an assertion, so that it never reports or closes
    // twice; a task the pool cannot give closes the handle and reports it shut down.
    void AddTask(plat::OnlineTaskHandle task, std::uint16_t taskID, bool persistent);
    // The slot of the handle, or kInvalidArrayIndex.
    std::int32_t FindTask(plat::OnlineTaskHandle task) const;
    // Closes the handle without a shutdown message and frees its slot; an unknown one is ignored.
    void RemoveTask(plat::OnlineTaskHandle task);
    // The task keeps its slot and handle but is no longer pumped.
    void DeactivateTask(plat::OnlineTaskHandle task);
    // Pumps every slot in use in slot order; the slot count is read again before each step, so
    // a task a status handler adds after the current slot is pumped in this pass.
    void PumpTasks();
    std::uint32_t GetNumTasks() const;
    std::uint32_t GetNumSlots() const { return mTasks.Size(); }
    // Close (a shutdown message each), in slot order: every task, or those not persistent.
    void CloseAllTasks();
    void CloseNonPersistentTasks();

private:
    struct TaskRecord {
        KQXbOnlineTask* mOnlineTask = nullptr;
        bool mInUse = false;
        bool mPersistent = false;
    };
    void CloseSlot(std::uint32_t index);

    KQArray<TaskRecord> mTasks;
    KQMemoryPool<KQXbOnlineTask> mPool;
};
