// KQXbOnlineTask: one open Live task: the platform's handle and the task id of the operation
// that started it. Pumped while active; every result but "running" becomes a status message.
#pragma once

#include <cstdint>

#include "core/debug/KQAssert.h"

#include "platform/online/OnlineService.h"

class KQGameMessage;

// A kMsgID_XboxOnlineStatusUpdate as a task's Report sends it.
struct KQXbOnlineTaskStatus {
    std::uint16_t taskID = 0;
    std::int32_t status = 0;
    plat::OnlineTaskHandle task = nullptr;

    // Takes the message's three payloads once its sender (this console only) and its form are
    // checked; false, with the refusal's line under who, when they are not.
    bool Read(KQGameMessage* msg, const char* who);
};

class KQXbOnlineTask {
public:
    KQXbOnlineTask() = default;
    virtual ~KQXbOnlineTask();
    KQXbOnlineTask(const KQXbOnlineTask&) = delete;
    KQXbOnlineTask& operator=(const KQXbOnlineTask&) = delete;

    // Takes the handle (closing one still held, after an assertion) and becomes active.
    void Open(plat::OnlineTaskHandle task, std::uint16_t taskID);
    // One continue of an active task; a result other than running is sent at once, locally, as
    // kMsgID_XboxOnlineStatusUpdate (task id, status, handle). The task is not touched after.
    // Inline: the manager pumps every task every frame, and most answer running.
    void Pump() {
        if (!mTask) [[unlikely]] {
            KQASSERT(mTask);
            return;
        }
        if (!mActive) return;
        const std::int32_t status = plat::OnlineTaskContinue(mTask);
        if (status != XONLINETASK_S_RUNNING) Report(status);
    }
    // kMsgID_XboxOnlineTaskShutdown (task id) locally, then CloseHandle.
    void Close();
    // Closes the platform's handle; sends nothing.
    void CloseHandle();
    // Back to closed (a held handle is closed, after an assertion).
    void Reset();
    bool IsClosed() const { return mTask == nullptr; }
    bool IsTask(plat::OnlineTaskHandle task) const { return mTask == task; }
    bool IsActive() const { return mActive; }
    void Deactivate() { mActive = false; }
    std::uint16_t GetTaskID() const { return mTaskID; }

private:
    void Report(std::int32_t status);

    plat::OnlineTaskHandle mTask = nullptr;
    std::uint16_t mTaskID = 0;
    bool mActive = false;
};
