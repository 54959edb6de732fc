/*
 * Samples the heap's bytes in use and tells how they change between calls. One static object holds
 * a start, a previous and a current reading; the delta, current and report calls first take a
 * checkpoint, which shifts current to previous, and then use the readings. Start comes first,
 * since totals count from it.
 */
#include "core/memory/KQMemoryCheck.h"

#include <cstdio>
#include <cstring>

#include "core/debug/KQDebugger.h"
#include "platform/kernel/KernelMemory.h"

KQMemoryCheck KQMemoryCheck::sMemoryCheck = {};

void KQMemoryCheck::Take(Reading& reading, const char* label, const char* defaultLabel) {
    reading.mNormalBlockBytes = plat::HeapBytesInUse();
    std::snprintf(reading.mLabel, sizeof reading.mLabel, "%s", label ? label : defaultLabel);
}

void KQMemoryCheck::Start(const char* label) {
    Take(sMemoryCheck.mStart, label, "<Start>");
    // The first checkpoint after this then counts from the start; the previous reading stays as it
    // was until then.
    sMemoryCheck.mCurrent = sMemoryCheck.mStart;
}

void KQMemoryCheck::Checkpoint(const char* label) {
    sMemoryCheck.mPrevious = sMemoryCheck.mCurrent;
    Take(sMemoryCheck.mCurrent, label, "<Unlabeled>");
}

std::int64_t KQMemoryCheck::GetDeltaSinceLast(const char* label) {
    Checkpoint(label);
    // The unsigned difference wraps when memory was freed, and the cast makes it negative: 1000
    // down to 400 gives -600.
    return static_cast<std::int64_t>(sMemoryCheck.mCurrent.mNormalBlockBytes - sMemoryCheck.mPrevious.mNormalBlockBytes);
}

std::int64_t KQMemoryCheck::GetDeltaSinceStart(const char* label) {
    Checkpoint(label);
    return static_cast<std::int64_t>(sMemoryCheck.mCurrent.mNormalBlockBytes - sMemoryCheck.mStart.mNormalBlockBytes);
}

// Asking for the figure also shifts the previous reading, so a later GetDeltaSinceLast counts from
// here.
std::uint64_t KQMemoryCheck::GetCurrent(const char* label) {
    Checkpoint(label);
    return sMemoryCheck.mCurrent.mNormalBlockBytes;
}

void KQMemoryCheck::Report(const char* label) {
    Checkpoint(label);
    WriteReport(sMemoryCheck.mPrevious, "KQMemoryCheck: From [", "             To   [", "             Delta = ");
}

void KQMemoryCheck::ReportTotal(const char* label) {
    Checkpoint(label);
    WriteReport(sMemoryCheck.mStart, "Total KQMemoryCheck: From [", "                   To   [",
                "                   Delta = ");
}

const KQMemoryCheck::Reading& KQMemoryCheck::GetStartReading() { return sMemoryCheck.mStart; }
const KQMemoryCheck::Reading& KQMemoryCheck::GetCurrentReading() { return sMemoryCheck.mCurrent; }
const KQMemoryCheck::Reading& KQMemoryCheck::GetPreviousReading() { return sMemoryCheck.mPrevious; }

void KQMemoryCheck::WriteReport(const Reading& from, const char* fromText, const char* toText, const char* deltaText) {
    // The caller's checkpoint is already taken, so the readings move on even when nothing is
    // written.
    if (!KQDebugger::Get(0)) return;
    // Formatted into local buffers first; only the channel's own stream allocates.
    const Reading& to = sMemoryCheck.mCurrent;
    const long long delta = static_cast<long long>(to.mNormalBlockBytes - from.mNormalBlockBytes);
    // Room for a full label plus 64 bytes for the fixed text and a number of up to 20 digits.
    char lines[3][kLabelLength + 64];
    std::snprintf(lines[0], sizeof lines[0], "%s%s : %llu]", fromText, from.mLabel,
                  static_cast<unsigned long long>(from.mNormalBlockBytes));
    std::snprintf(lines[1], sizeof lines[1], "%s%s : %llu]", toText, to.mLabel,
                  static_cast<unsigned long long>(to.mNormalBlockBytes));
    std::snprintf(lines[2], sizeof lines[2], "%s%lld", deltaText, delta);
    for (const char* line : lines) KQChannelLine(0, line);
}
