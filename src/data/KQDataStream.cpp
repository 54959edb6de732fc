/*
 * Checks the sizes a binary stream claims before memory is set aside or bytes are read for them.
 * KQReadDataText builds on KQReadString, which builds on KQReadCount and KQHasBytes. A refusal
 * sets failbit as well as answering false, so a caller may test either one.
 */
#include "data/KQDataStream.h"

#include <cstring>
#include <string>

#include "core/debug/KQDebugger.h"
#include "core/streams/KQStreamIO.h"

bool KQHasBytes(std::istream& in, std::uint64_t bytes, const char* who) {
    if (!in) return false;
    std::uint64_t bytesLeft = 0;
    // An unknown length also answers true, so callers still have to test the stream after the read
    // itself.
    if (!KQStreamBytesLeft(in, bytesLeft) || bytesLeft >= bytes) return true;
    const std::string detail = std::to_string(bytes) + " bytes wanted, " + std::to_string(bytesLeft) + " left";
    KQFailStream(in, who, "the stream ends early: ", detail.c_str());
    return false;
}

bool KQReadCount(std::istream& in, std::uint32_t& count, std::uint32_t minItemBytes, const char* who) {
    count = 0;
    if (!KQHasBytes(in, 4, who)) return false;
    KQReadUInt32(in, &count);
    if (!in) {
        count = 0;
        return false;
    }
    // The product is taken in 64 bits: a count of 1073741824 with 4-byte items would wrap to 0 in
    // 32 bits and pass. A minimum of 0 is treated as 1, so the count stays tied to the bytes left.
    if (count != 0 && !KQHasBytes(in, static_cast<std::uint64_t>(count) * (minItemBytes ? minItemBytes : 1), who)) {
        count = 0;
        return false;
    }
    return true;
}

bool KQReadString(std::istream& in, KQString& text, const char* who) {
    text.Clear();
    std::uint32_t length = 0;
    if (!KQReadCount(in, length, 1, who)) return false;
    // Tested before the buffer is allocated and before the length is narrowed to unsigned short;
    // for a stream of unknown length it is the only bound on that allocation.
    if (length > kMaxStringLength) {
        KQFailStream(in, who, "string longer than any text: ", std::to_string(length).c_str());
        return false;
    }
    if (length == 0) return true;
    std::string characters(length, '\0');
    KQReadData(in, characters.data(), length);
    if (!in) return false;
    // The text ends at its first zero character, as it would after any copy.
    if (characters[0] != '\0') text.Set(characters.data(), static_cast<unsigned short>(length));
    return true;
}

bool KQReadDataText(std::istream& in, KQString& text, const char* who) {
    if (!KQReadString(in, text, who)) return false;
    // The zero test below is needed because strchr also finds the terminator: without it an empty
    // text would count as a bad start.
    const char* characters = text.CStr();
    // An element's text cannot begin with a blank (dropped), "/" or "'" (read as markup).
    const bool badStart = characters[0] != '\0' && std::strchr(" \t\r\n/'", characters[0]);
    if (!badStart && !std::strchr(characters, '\xFF')) return true;
    KQFailStream(in, who, "text an XML data file cannot hold: ", badStart ? "its first character" : "0xFF byte");
    text.Clear();
    return false;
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
