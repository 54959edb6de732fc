// Checks shared by the animation readers of outside bytes (motion files, banks, saved bone
// state): a block is read only after the stream shows it holds it, so nothing runs past the end.
#pragma once

#include <cstdint>
#include <istream>

#include "core/text/KQString.h"

// True when the stream still holds `bytes` bytes, or cannot tell (then the checked reads
// of the core stream helpers stand guard). Otherwise the stream is failed and false.
bool AnimReadFits(std::istream& in, std::uint64_t bytes);

// A KQString in its binary form (u32 length, the characters), refused with the stream
// failed when the length is 65535 or more or passes the bytes left.
bool AnimReadString(std::istream& in, KQString& string);
