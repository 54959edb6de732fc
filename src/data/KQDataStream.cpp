#include "data/KQDataStream.h"

#include <string>

#include "core/debug/KQDebugger.h"
#include "core/streams/KQStreamIO.h"

bool KQReadCount(std::istream& in, std::uint32_t& count, std::uint32_t minItemBytes, const char* who) {
    count = 0;
    KQReadUInt32(in, &count);
    if (!in) {
        count = 0;
        return false;
    }
    std::uint64_t bytesLeft = 0;
    if (count != 0 && KQStreamBytesLeft(in, bytesLeft) &&
        static_cast<std::uint64_t>(count) * (minItemBytes ? minItemBytes : 1) > bytesLeft) {
        const std::string detail = std::to_string(count) + " with " + std::to_string(bytesLeft) + " bytes left";
        KQFailStream(in, who, "count larger than the stream holds: ", detail.c_str());
        count = 0;
        return false;
    }
    return true;
}

void KQFailStream(std::istream& in, const char* who, const char* reason, const char* detail) {
    in.setstate(std::ios::failbit);
    if (!KQDebugger::Get(0)) return;
    std::string line = who ? who : "";
    line += ": ";
    line += reason ? reason : "";
    line += detail ? detail : "";
    line += '\n';
    KQWriteChannel0(line.c_str());
}
