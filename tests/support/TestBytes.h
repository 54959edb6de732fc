// Byte strings for the tests of binary forms, written as lists of byte values:
// Bytes({0x02, 0x00, 0xFF}). Zero bytes are kept.
#pragma once

#include <initializer_list>
#include <string>

namespace tavrin::test {

inline std::string Bytes(std::initializer_list<unsigned char> bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace tavrin::test
