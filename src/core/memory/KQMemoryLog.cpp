#include "core/memory/KQMemoryLog.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <new>

#include "platform/kernel/KernelDrives.h"
#include "platform/kernel/KernelMemory.h"

namespace {
bool gMemoryLogFlag = false;
bool* gMemoryLogSwitch = nullptr;

// The stream lives in static storage, constructed on the first open and destroyed at
// exit; after that no line is written (static destructors may still log).
alignas(std::ofstream) unsigned char gStreamStorage[sizeof(std::ofstream)];
std::ofstream* gMemoryLogFile = nullptr;
std::ostream* gMemoryLogStream = nullptr;
bool gMemoryLogClosed = false;
std::uint64_t gReferenceUsed = 0;
// The largest figures any line has written, for the closing peak line.
std::uint64_t gPeakUsed = 0;
std::uint64_t gPeakHeap = 0;
// The line noted before the log could open: its label (static text) and figures.
const char* gBeginLabel = nullptr;
plat::MemoryStatus gBeginStatus{};

void CloseMemoryLog() {
    gMemoryLogStream = nullptr;
    gMemoryLogClosed = true;
    if (gMemoryLogFile) gMemoryLogFile->~basic_ofstream();
    gMemoryLogFile = nullptr;
}
}  // namespace

void KQEnableMemoryLog() { gMemoryLogSwitch = &gMemoryLogFlag; }

void KQSetMemoryLogOn(bool on) { gMemoryLogFlag = on; }

bool KQIsMemoryLogOn() { return gMemoryLogSwitch && *gMemoryLogSwitch; }

bool* KQGetMemoryLogSwitch() { return gMemoryLogSwitch; }

void KQOpenMemoryLog() {
    if (gMemoryLogClosed) return;
    if (!gMemoryLogFile) {
        gMemoryLogFile = new (gStreamStorage) std::ofstream;
        char hostPath[2048];
        if (plat::MapPath("d:\\memory.log", plat::PathUse::Write, hostPath, sizeof hostPath))
            gMemoryLogFile->open(hostPath, std::ios::out | std::ios::trunc);
        // How to read the lines, for whoever opens the file.
        *gMemoryLogFile << "# bytes more resident than at the line before <-- used by step, resident bytes "
                           "(heap: the process's heap bytes in use, the graphics driver's included, budget: the memory budget in bytes); "
                           "the last line holds the peaks" << std::endl;
        std::atexit(CloseMemoryLog);
    }
    gMemoryLogStream = gMemoryLogFile;
    plat::MemoryStatus status;
    plat::GetMemoryStatus(status);
    gReferenceUsed = status.usedPhysical;
    if (gBeginLabel) {
        // The noted line comes first; the next line counts from its figures.
        *gMemoryLogStream << gBeginStatus.usedPhysical << " <-- used by " << gBeginLabel << ", "
                          << gBeginStatus.usedPhysical << " (heap " << gBeginStatus.heapInUse << ", budget "
                          << gBeginStatus.totalPhysical << ")" << std::endl;
        gReferenceUsed = gBeginStatus.usedPhysical;
        gBeginLabel = nullptr;
    }
}

void KQNoteMemoryLogBegin(const char* label) {
    gBeginLabel = label;
    plat::GetMemoryStatus(gBeginStatus);
}

std::ostream* KQGetMemoryLog() { return gMemoryLogStream; }

void KQWriteMemoryLogLine(const char* label) {
    if (!KQIsMemoryLogOn()) return;
    plat::MemoryStatus status;
    plat::GetMemoryStatus(status);
    if (!gMemoryLogStream) KQOpenMemoryLog();
    if (gMemoryLogStream) {
        // The drop in available memory is the growth of what this process uses, counted
        // from the used figure so that it stays true past the budget.
        const long long drop = static_cast<long long>(status.usedPhysical) - static_cast<long long>(gReferenceUsed);
        *gMemoryLogStream << drop << " <-- used by " << (label ? label : "") << ", " << status.usedPhysical << " (heap "
                          << status.heapInUse << ", budget " << status.totalPhysical << ")" << std::endl;
    }
    gReferenceUsed = status.usedPhysical;
    if (status.usedPhysical > gPeakUsed) gPeakUsed = status.usedPhysical;
    if (status.heapInUse > gPeakHeap) gPeakHeap = status.heapInUse;
}

void KQWriteMemoryLogPeak() {
    if (!KQIsMemoryLogOn()) return;
    if (!gMemoryLogStream) KQOpenMemoryLog();
    if (gMemoryLogStream) {
        *gMemoryLogStream << "peak: resident " << gPeakUsed << " (heap " << gPeakHeap << ", budget "
                          << plat::kMemoryBudget << ")" << std::endl;
    }
}
