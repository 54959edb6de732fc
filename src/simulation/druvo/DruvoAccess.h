// DruvoAccess: the link to the desktop debugging tool over the debug monitor. The tool's
// commands ("aiinfo", "break|id|n...", "pause", any console line) wait, one at a time, for
// the simulation's next frame; the game's event records go back as escaped notification
// strings. Development builds only: the command processor is registered only there, and
// only when the debug monitor runs (its launch option).
#pragma once

#include <cstddef>
#include <cstdint>
#include <sstream>

#include "platform/kernel/KernelSync.h"
#include "simulation/druvo/DruvoRecords.h"

class IDruvoTargets;

inline constexpr std::size_t kDruvoPendingSize = 256;
inline constexpr std::uint32_t kDruvoNumBehaviorTypes = 58;
inline constexpr std::uint32_t kDruvoNumCannotFragStats = 14;
inline constexpr std::uint32_t kDruvoNumCastRayStats = 9;

class DruvoAccess {
public:
    // The link, made on first use.
    static DruvoAccess& Get();
    // Where notification texts go (the debug monitor's notification call by default);
    // null restores it. Answers the previous sink.
    using NotificationSink = std::uint32_t (*)(const char* text);
    static NotificationSink SetNotificationSink(NotificationSink sink);
    // True when records go anywhere: the debug monitor runs, or a sink of its own is set.
    // Frequent senders (the behaviour stacks) ask first and build nothing otherwise.
    static bool IsListening();

    // The AI manager's side of break commands and map data; null when there is no AI.
    void SetTargets(IDruvoTargets* targets) { mTargets = targets; }
    bool HasCommands() const { return mRegistered; }

    // Stamps the game time and sends the record's size-table bytes.
    void SendNotification(DruvoRecord& record);
    void SendMapData();
    void SendMissionReset();
    // AI code writes lines into the stream, then flushes them as one type-5 record about
    // id (cut to 127 characters).
    std::ostringstream& GetTextStream() { return mText; }
    void FlushText(std::int32_t id);
    void SendAIRecord(const float (&values)[7], std::uint32_t id, std::uint8_t value);

    // Once per frame on the main thread: runs the waiting command, if any.
    void PollCommands();
    // The debug monitor's command processor ("XKVV!<command>", on the monitor's thread).
    static std::uint32_t ProcessCommand(const char* command, char* response, std::size_t responseSize);

    std::int32_t mCannotFragStats[kDruvoNumCannotFragStats] = {};
    std::int32_t mCastRayStats[kDruvoNumCastRayStats] = {};
    void ResetStatistics();
    void DumpCannotFrag() const;
    void DumpCastRays() const;

private:
    DruvoAccess();
    // Stores a command for the next poll; false (with its line) when one still waits or
    // the command does not fit.
    bool Queue(const char* command);
    void Break(const char* command);
    void SendBatch(DruvoMapBatch& batch);

    DruvoMapBatch mBlockedEdges;
    DruvoMapBatch mCylinders;
    DruvoMapBatch mPassableEdges;
    DruvoRecord mName{kDruvoType_BehaviorName};
    DruvoRecord mAI{kDruvoType_AI};
    std::ostringstream mText;
    IDruvoTargets* mTargets = nullptr;
    bool mRegistered = false;

    plat::CriticalSection mLock;
    char mPending[kDruvoPendingSize] = "";
};
