/*
 * Links the simulation to an outside debugging tool through the platform's debug monitor. Outgoing
 * data is packed into records, stamped with game time, escaped to text and handed to one
 * replaceable sink. Incoming commands arrive in a callback that only parks them in a single locked
 * slot; PollCommands later takes the slot's content and runs it as a break, a pause toggle or
 * console input. Map geometry, names and break lookups come from mTargets, which may be null. The
 * single link object is built on first use, and building it registers the callback.
 */
#include "simulation/druvo/DruvoAccess.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "core/console/KQConsole.h"
#include "core/console/KQConsolePeer.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "frame/clock/KQClockMgr.h"
#include "platform/kernel/KernelDebug.h"
#include "platform/kernel/KernelDevMonitor.h"
#include "simulation/druvo/IDruvoTargets.h"

namespace {

std::atomic<DruvoAccess::NotificationSink> gSink{&plat::SendNotification};
// Whether the monitor registered the link: -1 until the link is made, then 0 or 1. The
// scripts ask on every change, so the answer is kept here rather than asked of the link.
std::atomic<int> gRegistration{-1};

// Byte offsets into the records, which must match the reader's layout. The AI record shows the
// packing: seven floats from 12 fill bytes 12 to 39, so the ID sits at 40 and the one-byte value
// at 44.
constexpr std::uint32_t kNameIndexAt = 12;
constexpr std::uint32_t kNameAt = 16;
constexpr std::uint32_t kTextIDAt = 8;
constexpr std::uint32_t kTextAt = 12;
constexpr std::uint32_t kAIValuesAt = 12;
constexpr std::uint32_t kAIIDAt = 40;
constexpr std::uint32_t kAIValueAt = 44;
constexpr std::uint32_t kNumStances = 3;

// Cuts text to fit. strncpy writes no terminator when the text fills the space, so the last byte
// is set by hand: with a size of 8, "command refused" becomes "command" plus the zero.
void CopyResponse(char* response, std::size_t responseSize, const char* text) {
    if (!response || responseSize == 0) return;
    std::strncpy(response, text, responseSize - 1);
    response[responseSize - 1] = '\0';
}

void CommandCannotFrag(KQConsoleVariable*, std::int32_t, char**) { DruvoAccess::Get().DumpCannotFrag(); }
void CommandCastRays(KQConsoleVariable*, std::int32_t, char**) { DruvoAccess::Get().DumpCastRays(); }
KQConsoleFunction gCannotFragCommand("cannotfrag", &CommandCannotFrag, 0, false);
KQConsoleFunction gCastRaysCommand("castrays", &CommandCastRays, 0, false);

// Falls back to zero because records can be sent while no clock manager exists.
float GameTime() {
    const KQClockMgr* clock = KQClockMgr::Get();
    return clock ? clock->GetCurrentTime() : 0.0f;
}

}  // namespace

// The constructor sends a record before this returns, so a sink must not call Get() while the link
// is being built; re-entering a static's initialisation is undefined.
DruvoAccess& DruvoAccess::Get() {
    static DruvoAccess link;
    return link;
}

// Null restores the platform sender, so the sink is never null. The old sink is returned, which
// lets a caller put it back afterwards.
DruvoAccess::NotificationSink DruvoAccess::SetNotificationSink(NotificationSink sink) {
    return gSink.exchange(sink ? sink : &plat::SendNotification);
}

// A replaced sink counts as a listener whatever the monitor said, and that path does not build the
// link. Otherwise a value of -1 forces construction through Get(), which settles the answer for
// later calls.
bool DruvoAccess::IsListening() {
    if (gSink.load(std::memory_order_relaxed) != &plat::SendNotification) return true;
    const int registered = gRegistration.load(std::memory_order_relaxed);
    return registered < 0 ? Get().mRegistered : registered != 0;
}

DruvoAccess::DruvoAccess() {
    mBlockedEdges.Start(kDruvoMap_None);
    mCylinders.Start(kDruvoMap_None);
    mPassableEdges.Start(kDruvoMap_None);
#if defined(KQ_DEBUG_TOOLS)
    // The monitor runs only when its launch option started it, on the loopback address.
    mRegistered = plat::RegisterCommandProcessor(kDruvoProcessorName, &DruvoAccess::ProcessCommand) >= 0;
#endif
    // Stored on failure too, so that IsListening stops going through Get().
    gRegistration.store(mRegistered ? 1 : 0, std::memory_order_relaxed);
    if (!mRegistered) {
        KQChannelLine(0, "DmRegisterCommandProcessor failed to register DruvoCommandProcessor");
        return;
    }
    DruvoRecord started = DruvoMapRecord(kDruvoMap_LinkStarted);
    SendNotification(started);
}

// Writes the time into the caller's record, so a reused record such as mName or mAI gets a fresh
// stamp on each send.
void DruvoAccess::SendNotification(DruvoRecord& record) {
    record.SetTime(GameTime());
    char text[kDruvoNotificationSize];
    DruvoEscape(record.GetBytes(), record.GetSize(), text);
    gSink.load()(text);
}

void DruvoAccess::SendBatch(DruvoMapBatch& batch) {
    DruvoRecord record = batch.GetRecord();
    SendNotification(record);
    batch.Clear();
}

// The announcing record goes first, then names, then geometry. Without mTargets only the
// announcement is sent, and the statistics are still reset.
void DruvoAccess::SendMapData() {
    DruvoRecord follows = DruvoMapRecord(kDruvoMap_DataFollows);
    SendNotification(follows);
    if (mTargets) {
        for (std::uint32_t i = 0; i < kDruvoNumBehaviorTypes; ++i) {
            char name[kDruvoNameLength] = {};
            if (const char* text = mTargets->GetBehaviorName(i)) {
                // The wire field is fixed width: a name of the full width goes without a terminator.
                std::memcpy(name, text, std::min(std::strlen(text), sizeof name));
            }
            mName.Reset(kDruvoType_BehaviorName);
            mName.PutU32(kNameIndexAt, i);
            mName.Put(kNameAt, name, sizeof name);
            SendNotification(mName);
        }
    }
    mBlockedEdges.Start(kDruvoMap_BlockedEdges);
    mCylinders.Start(kDruvoMap_Cylinders);
    mPassableEdges.Start(kDruvoMap_PassableEdges);
    if (mTargets) {
        const std::uint32_t edges = mTargets->GetNumEdges();
        for (std::uint32_t i = 0; i < edges; ++i) {
            float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            bool passable = false;
            mTargets->GetEdge(i, x1, y1, x2, y2, passable);
            DruvoMapBatch& batch = passable ? mPassableEdges : mBlockedEdges;
            // Add returning true means the batch must go out now; SendBatch empties it so the loop
            // can go on filling it.
            if (batch.Add(x1, y1, x2, y2)) SendBatch(batch);
        }
        for (std::uint32_t stance = 0; stance < kNumStances; ++stance) {
            const std::uint32_t count = mTargets->GetNumCylinders(stance);
            for (std::uint32_t i = 0; i < count; ++i) {
                float x = 0, y = 0, radius = 0;
                mTargets->GetCylinder(stance, i, x, y, radius);
                // All stances share one batch and the stance is not among the values sent. A
                // cylinder needs three of the four values, so the last is zero.
                if (mCylinders.Add(x, y, radius, 0.0f)) SendBatch(mCylinders);
            }
        }
    }
    // Sends what is left in partly filled batches; empty ones are skipped, so a map without
    // cylinders produces no cylinder record here.
    for (DruvoMapBatch* batch : {&mBlockedEdges, &mCylinders, &mPassableEdges})
        if (batch->GetCount() > 0) SendBatch(*batch);
    ResetStatistics();
}

void DruvoAccess::SendMissionReset() {
    DruvoRecord reset = DruvoMapRecord(kDruvoMap_MissionReset);
    SendNotification(reset);
}

// Sends the text gathered in mText and empties it. Text beyond kDruvoTextLength is dropped, and
// the extra zeroed byte in body keeps it terminated.
void DruvoAccess::FlushText(std::int32_t id) {
    const std::string text = mText.str();
    char body[kDruvoTextLength + 1] = {};
    std::memcpy(body, text.data(), text.size() < kDruvoTextLength ? text.size() : kDruvoTextLength);
    DruvoRecord record(kDruvoType_Text);
    record.PutS32(kTextIDAt, id);
    record.Put(kTextAt, body, sizeof body);
    mText.str(std::string());
    // str() replaces the content only; clear() resets the stream's error flags, without which
    // later writes could be ignored.
    mText.clear();
    SendNotification(record);
}

void DruvoAccess::SendAIRecord(const float (&values)[7], std::uint32_t id, std::uint8_t value) {
    mAI.Reset(kDruvoType_AI);
    for (std::uint32_t i = 0; i < 7; ++i) mAI.PutFloat(kAIValuesAt + 4 * i, values[i]);
    mAI.PutU32(kAIIDAt, id);
    mAI.PutU8(kAIValueAt, value);
    SendNotification(mAI);
}

std::uint32_t DruvoAccess::ProcessCommand(const char* command, char* response, std::size_t responseSize) {
    if (!command) return plat::kDmSuccess;
    // Skip "XKVV!".
    const std::size_t skip = std::strlen(kDruvoProcessorName) + 1;
    // A command shorter than the prefix becomes an empty string. Queue accepts that but the slot
    // still reads as empty, so it succeeds and nothing runs.
    const char* rest = std::strlen(command) >= skip ? command + skip : "";
    if (std::strncmp(rest, "__connect__", 11) == 0) {
        KQChannelLine(0, "Druvo connection successful");
        return plat::kDmSuccess;
    }
    if (!Get().Queue(rest)) {
        CopyResponse(response, responseSize, "command refused");
        return plat::kDmBusy;
    }
    return plat::kDmSuccess;
}

// Holds one command at a time, with a zero first byte marking the slot free. The length limit
// leaves room for the terminator; a second command is refused, not queued behind the first.
bool DruvoAccess::Queue(const char* command) {
    const std::size_t length = std::strlen(command);
    if (length >= kDruvoPendingSize) {
        KQChannelLine(0, "Cannot execute Druvo command - ", static_cast<std::uint32_t>(length),
                      " characters, longer than ", static_cast<std::uint32_t>(kDruvoPendingSize - 1));
        return false;
    }
    plat::CriticalSectionScope hold(mLock);
    if (mPending[0] != '\0') {
        KQChannelLine(0, "Cannot execute Druvo command - previous command still pending");
        return false;
    }
    std::memcpy(mPending, command, length + 1);
    return true;
}

void DruvoAccess::PollCommands() {
    // The command is copied out and the slot freed under the lock, then run after its release, so
    // a slow command or a break does not block Queue.
    char command[kDruvoPendingSize];
    {
        plat::CriticalSectionScope hold(mLock);
        if (mPending[0] == '\0') return;
        std::memcpy(command, mPending, sizeof command);
        mPending[0] = '\0';
    }
    KQConsole* console = KQConsole::GetInstancePointer();
    if (std::strcmp(command, "aiinfo") == 0) {
        if (console) {
            console->Execute(false, "names");
            console->Execute(false, "aiinfo");
        }
    } else if (std::strncmp(command, "break", 5) == 0) {
        Break(command);
    } else if (std::strcmp(command, "pause") == 0) {
        if (KQClockMgr* clock = KQClockMgr::Get()) {
            if (clock->IsClockPaused())
                clock->Unsuspend();
            else
                clock->Suspend();
        }
    } else if (console) {
        // The debug monitor listens on the loopback address only.
        console->ExecuteFromLink(KQConsolePeer::LocalDevelopmentLink(), command);
    }
}

void DruvoAccess::Break(const char* command) {
    DruvoBreak parsed;
    if (!ParseDruvoBreak(command, parsed)) {
        KQChannelLine(0, "Unable to process Druvo break command: ", command);
        return;
    }
    if (!parsed.mHasID) {
        plat::DebugBreak();
        return;
    }
    DruvoHandle ai = nullptr;
    if (mTargets) {
        // IDs above the object range encode a unit: company and platoon, plus a team unless the
        // platoon's own AI is meant.
        if (parsed.mID > kDruvoLargestObjectID) {
            const DruvoBreakUnit unit = DecodeDruvoBreakID(parsed.mID);
            ai = unit.mPlatoonAI ? mTargets->FindPlatoonAI(unit.mCompany, unit.mPlatoon)
                                 : mTargets->FindFireTeamAI(unit.mCompany, unit.mPlatoon, unit.mTeam);
        } else {
            ai = mTargets->FindObjectAI(static_cast<std::int32_t>(parsed.mID));
        }
    }
    if (!ai) {
        KQChannelLine(0, "Unable to process Druvo break command: ", command);
        return;
    }
    // A non-null ai can only have come from mTargets, so no further null check is needed from here
    // on.
    if (parsed.mNumSteps == 0) {
        mTargets->BreakInAI(ai);
        return;
    }
    DruvoHandle behavior = mTargets->GetTopBehavior(ai);
    // Each step counts moves along the behavior chain, and the moves add up: steps of 2 and 1 end
    // three behaviors past the top. Running off the end gives null, which stops both loops and is
    // reported.
    for (std::uint32_t s = 0; s < parsed.mNumSteps && behavior; ++s)
        for (std::uint32_t n = 0; n < parsed.mSteps[s] && behavior; ++n) behavior = mTargets->GetNextBehavior(behavior);
    if (!behavior) {
        KQChannelLine(0, "Unable to process Druvo break command: ", command);
        return;
    }
    mTargets->BreakInBehavior(behavior);
}

// SendMapData calls this last, so the dumped counts start again with each map sent.
void DruvoAccess::ResetStatistics() {
    for (std::int32_t& counter : mCannotFragStats) counter = 0;
    for (std::int32_t& counter : mCastRayStats) counter = 0;
}

void DruvoAccess::DumpCannotFrag() const {
    KQChannelLine(0, "Dumping CannotFrag statistics...");
    for (std::uint32_t i = 0; i < kDruvoNumCannotFragStats; ++i) KQChannelLine(0, "  ", i, ":", mCannotFragStats[i]);
    KQChannelLine(0, "...End CannotFrag statistics");
}

void DruvoAccess::DumpCastRays() const {
    KQChannelLine(0, "Dumping CastRay statistics...");
    KQChannelLine(0, "Number of raycasts after ", GameTime(), "seconds:");
    for (std::uint32_t i = 0; i < kDruvoNumCastRayStats; ++i) KQChannelLine(0, "  ", i, ":", mCastRayStats[i]);
    KQChannelLine(0, "...End CastRay statistics");
}
