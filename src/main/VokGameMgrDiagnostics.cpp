// The game manager's developer reports: the frame times handed to the debug display, and
// the memory report of "dumpmemory".
#include <cstdio>
#include <sstream>

#include "core/debug/KQDebugger.h"
#include "core/memory/KQXMemTracker.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "presentation/display/VokDisplayMgr.h"
#include "main/VokGameMgr.h"
#include "platform/kernel/KernelAddressSpace.h"
#include "platform/kernel/KernelMemory.h"
#include "sim/IVokSimulationMgr.h"

namespace {

// A double, so dividing a byte count by it keeps the fraction: 1572864 bytes print as 1.5.
constexpr double kBytesPerMB = 1048576.0;

void WriteLine(const std::string& text) { KQWriteChannel0(text.c_str()); }

// "<MB> <name>    <count> allocations" with the stream's default float form.
std::string TypeLine(std::int32_t type) {
    const KQXMemTracker* tracker = KQXMemTracker::Instance();
    std::ostringstream line;
    line << static_cast<float>(tracker->GetExclusiveMemory(type) / kBytesPerMB) << " "
         << KQXMemTracker::GetTypeName(type) << "    " << tracker->GetNumAllocations(type) << " allocations\n";
    return line.str();
}

// One group of the report. The array has a fixed size, so typeCount tells how many slots are real;
// the rest are zero-filled and must not be read as memory types.
struct MemoryClass {
    const char* header;
    std::int32_t types[8];
    std::int32_t typeCount;
    const char* summary;
};

// DumpMemoryStats walks these rows with a fixed bound of 4 and keeps as many totals, so a new row
// needs both changed. The first row must stay first, because the untracked remainder is added to
// index 0.
const MemoryClass kMemoryClasses[] = {
    {"  Standard Memory\n",
     {kOverheadMemory, kGlobalMemory, kGenericMemory, kStringMemory, kAIStructsMemory, kMoviePlayerMemory, kUIXMemory},
     7,
     " Standard Memory (exe, allocation overhead, global, AI structs, movie player, uix, fragmentation)\n"},
    {"  Buffer Memory\n", {kRenderInitMemory, kSoundMemory}, 2, " Buffer Memory (rende,frame,depth,push,shadow, sound)\n"},
    {"  Fixed Data Memory\n", {kCharacterMotionMemory, kFontMemory, kUIMemory}, 3,
     " Fixed Data Memory (character motion, font, ui)\n"},
    {"  Mission Memory\n", {kMapMemory, kCharacterMemory, kVehicleMemory, kEffectMemory, kReferenceMap}, 5,
     " Mission Memory (map,character,vehicle,effects,ref map)\n"},
};

}  // namespace

// The format has to take exactly two floating-point values, the time and then the peak. Text
// beyond 63 characters is cut. The message filler captures locals by reference, so it has to run
// before this function returns.
void VokGameMgr::SendFrameTime(const char* name, float milliseconds, float peak, const char* format) {
    char text[64];
    std::snprintf(text, sizeof text, format, static_cast<double>(milliseconds), static_cast<double>(peak));
    KQSendMessage(kMsgID_SetDebugData, KQMessageRoute::SendLocal(), [&](KQGameMessage* msg) {
        msg->AddPayload(0);
        msg->AddPayload(name);
        msg->AddPayload(text);
    });
}

void VokGameMgr::ReportFrameTimes() {
    // A negative time ends the report here, before the window or any peak has changed.
    if (GetLastUpdateTime() < 0.0f) return;

    bool newWindow = false;
    const std::uint32_t now = KQClockMgr::Get() ? KQClockMgr::Get()->GetCurrentTicks() : 0;
    // The unsigned difference stays right when the tick counter wraps. The limit itself still
    // belongs to the old window: with a start of 1000, tick 6000 changes nothing and tick 6001
    // opens a new one.
    if (now - mWindowStart > kPeakWindowTicks) {
        mWindowStart = now;
        newWindow = true;
    }

    // kReportedChildren holds child indices, so the order in which the children are added decides
    // who is reported. The peaks are stored by position in that list (0 to 2), not by child index,
    // and are not lowered here when a window ends.
    for (std::int32_t i = 0; i < 3; ++i) {
        KQRunnable* child = GetChild(kReportedChildren[i]);
        if (!child) continue;
        const float t = child->GetLastUpdateTime();
        if (t > mRunningPeaks[i]) mRunningPeaks[i] = t;
        SendFrameTime(child->GetName(), t, mRunningPeaks[i], "%.2fms  %.2fms");
    }

    // The game's own time goes into the peak before the window is closed, so the closing frame
    // counts in the old window. With a peak of 12 ms and a closing frame of 15 ms, mLastWindowPeak
    // becomes 15 and the new window starts from 0.
    const float t = GetLastUpdateTime();
    if (t > mWindowPeak) mWindowPeak = t;
    if (newWindow) {
        mLastWindowPeak = mWindowPeak;
        mWindowPeak = 0.0f;
    }
    // The peak sent is that of the last closed window, so a spike appears only once its window
    // ends; before the first one closes the value is 0.
    SendFrameTime(GetName(), t, mLastWindowPeak, "%.2f, %.2f");
}

void VokGameMgr::DumpMemoryStats() {
    WriteLine("\n");
    WriteLine("-- Dump Memory Stats --\n");
    if (IVokSimulationMgr* sim = IVokSimulationMgr::Get()) sim->DumpMemoryStats();
    if (VokDisplayMgr* display = VokDisplayMgr::Get()) display->DumpMemoryStats();
    WriteLine("-- End Dump Memory Stats --\n");
    WriteLine("\n");

    // Kept in bytes, one per row of kMemoryClasses, and divided only when printed.
    double totals[4] = {0.0, 0.0, 0.0, 0.0};
    WriteLine("\n");
    WriteLine("    ------- begin KQXMemTracker::DumpResults() begin -------- \n");
    WriteLine("\n");

    plat::MemoryStatus memory;
    plat::GetMemoryStatus(memory);
    plat::AddressSpaceStatus addressSpace;
    plat::GetAddressSpaceStatus(addressSpace);
    // Kept for the first group below, which sets it against the tracker's total. The two totals
    // print as the raw values, the used amounts in megabytes.
    const std::uint64_t usedPhysical = memory.usedPhysical;
    {
        std::ostringstream line;
        line << "Main: Total Pysical Memory: " << memory.totalPhysical << "\n";
        WriteLine(line.str());
    }
    {
        std::ostringstream line;
        line << "Main: Used physical memory: " << static_cast<float>(usedPhysical / kBytesPerMB) << "\n";
        WriteLine(line.str());
    }
    {
        std::ostringstream line;
        line << "Main: Total Virtual Memory: " << addressSpace.total << "\n";
        WriteLine(line.str());
    }
    {
        std::ostringstream line;
        line << "Main: Used virtual memory: "
             << static_cast<float>((addressSpace.total - addressSpace.available) / kBytesPerMB) << "\n";
        WriteLine(line.str());
    }
    WriteLine("\n");
    // This type stands alone: it is in none of the groups below and so in none of their sums.
    WriteLine(TypeLine(kMemoryTracking));

    const KQXMemTracker* tracker = KQXMemTracker::Instance();
    for (int c = 0; c < 4; ++c) {
        const MemoryClass& memoryClass = kMemoryClasses[c];
        WriteLine(memoryClass.header);
        if (c == 0) {
            // Physical memory in use that the tracker does not account for: 50 MB used with 42 MB
            // tracked leaves 8. Both sides become doubles before the subtraction, so a tracked
            // total above the used figure gives a negative number instead of wrapping round.
            const double remainder = (static_cast<double>(usedPhysical) -
                                      static_cast<double>(tracker->GetExclusiveMemory(kTotalMemory))) / kBytesPerMB;
            std::ostringstream line;
            line << "  " << static_cast<float>(remainder) << " exe, fragmentation, statics\n";
            WriteLine(line.str());
            // Back to bytes, the unit of the totals.
            totals[c] += remainder * kBytesPerMB;
        }
        for (std::int32_t i = 0; i < memoryClass.typeCount; ++i) {
            WriteLine("  " + TypeLine(memoryClass.types[i]));
            totals[c] += tracker->GetExclusiveMemory(memoryClass.types[i]);
        }
        std::ostringstream line;
        line << static_cast<float>(totals[c] / kBytesPerMB) << memoryClass.summary;
        WriteLine(line.str());
    }
    WriteLine("    ------- end KQXMemTracker::DumpResults() end -------- \n");
}
