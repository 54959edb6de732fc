/*
 * Builds each line on channel 0 while holding its lock, so that lines from different threads do
 * not mix.
 */
#include "core/files/KQFilesLog.h"

#include <ostream>

#include "core/debug/KQDebugger.h"

void KQFilesLog(const char* text, const char* detail, const char* more) {
    // Tested first, because the reference taken below needs an existing channel.
    if (!KQDebugger::Get(0)) return;
    KQDebugger::Lock(0);
    KQDebugger& out = *KQDebugger::Instance(0);
    out << (text ? text : "");
    if (detail) out << detail;
    if (more) out << more;
    out << std::endl;
    // std::endl does not replace this call, which passes the collected text on.
    out.Flush();
    KQDebugger::Unlock(0);
}

void KQFilesLogNumber(const char* text, std::uint64_t number) {
    if (!KQDebugger::Get(0)) return;
    KQDebugger::Lock(0);
    KQDebugger& out = *KQDebugger::Instance(0);
    out << (text ? text : "") << number << std::endl;
    out.Flush();
    KQDebugger::Unlock(0);
}
