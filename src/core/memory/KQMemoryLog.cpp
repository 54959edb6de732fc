#include "core/memory/KQMemoryLog.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/kernel/KernelDrives.h"
#include "platform/kernel/KernelMemory.h"

namespace {
bool gMemoryLogFlag = false;
bool* gMemoryLogSwitch = nullptr;
// A C stream rather than an ofstream: the log is written from inside pool growth
// and start-up code, and must not allocate through the tracked operator new.
std::FILE* gMemoryLogFile = nullptr;
bool gMemoryLogOpened = false;
std::uint64_t gReferenceAvailable = 0;

void CloseMemoryLog() {
    if (gMemoryLogFile) std::fclose(gMemoryLogFile);
    gMemoryLogFile = nullptr;
}
}  // namespace

void KQEnableMemoryLog() { gMemoryLogSwitch = &gMemoryLogFlag; }

void KQSetMemoryLogOn(bool on) { gMemoryLogFlag = on; }

bool KQIsMemoryLogOn() { return gMemoryLogSwitch && *gMemoryLogSwitch; }

void KQOpenMemoryLog() {
    if (!gMemoryLogOpened) {
        gMemoryLogOpened = true;
        char hostPath[2048];
        if (plat::MapPath("d:\\memory.log", plat::PathUse::Write, hostPath, sizeof hostPath)) {
            gMemoryLogFile = std::fopen(hostPath, "w");
            std::atexit(CloseMemoryLog);
        }
    }
    plat::MemoryStatus status;
    plat::GetMemoryStatus(status);
    gReferenceAvailable = status.availablePhysical;
}

void KQWriteMemoryLogLine(const char* label) {
    if (!KQIsMemoryLogOn()) return;
    plat::MemoryStatus status;
    plat::GetMemoryStatus(status);
    if (!gMemoryLogOpened) KQOpenMemoryLog();
    if (gMemoryLogFile) {
        long long drop = static_cast<long long>(gReferenceAvailable) - static_cast<long long>(status.availablePhysical);
        unsigned long long inUse = status.totalPhysical - status.availablePhysical;
        std::fprintf(gMemoryLogFile, "%lld <-- used by %s, %llu\n", drop, label ? label : "", inUse);
        std::fflush(gMemoryLogFile);
    }
    gReferenceAvailable = status.availablePhysical;
}
