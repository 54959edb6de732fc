/*
 * Guards string and block reads by comparing the size asked for with what the stream has left,
 * before memory is set aside.
 */
#include "assets/anim/AnimStreams.h"

#include <string>

#include "core/streams/KQStreamIO.h"

bool AnimReadFits(std::istream& in, std::uint64_t bytes) {
    if (!in.good()) return false;
    std::uint64_t left = 0;
    if (!KQStreamBytesLeft(in, left) || left >= bytes) return true;
    in.setstate(std::ios::failbit);
    return false;
}

bool AnimReadString(std::istream& in, KQString& string) {
    std::uint32_t length = 0;
    if (!AnimReadFits(in, 4) || !KQReadUInt32(in, &length)) return false;
    // Tested before the buffer is made, so a corrupt length such as 4000000000 fails here and
    // allocates nothing.
    if (length >= 65535u || !AnimReadFits(in, length)) {
        in.setstate(std::ios::failbit);
        return false;
    }
    std::string text(length, '\0');
    if (length > 0 && !KQReadData(in, text.data(), length)) return false;
    // A name stops at its first zero, as the C string it becomes.
    string = KQString(text.c_str());
    return true;
}
