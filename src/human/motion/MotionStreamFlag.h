// MotionStreamFlag: the one-byte flags of the motion controller's stored forms (its motion
// sets and states): written as 0 or 1, read back from the low bit.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "core/streams/KQStreamIO.h"

inline bool ReadMotionFlag(std::istream& in) {
    std::uint8_t byte = 0;
    KQReadByte(in, &byte);
    return (byte & 1u) != 0;
}

inline void WriteMotionFlag(std::ostream& out, bool on) {
    const std::uint8_t byte = on ? 1 : 0;
    KQWriteByte(out, &byte);
}
