// Bounded reads for the binary forms of data files, which arrive inside saved games and
// from other consoles: every count and every string length is checked against the bytes
// the stream still holds, and so is each fixed-size block before it is read. A stream
// that ends early or claims more than it holds fails (failbit and one line on channel 0)
// without raising the file error. Streams that cannot tell their length are trusted to
// run out instead, through the stream helpers' file error.
#pragma once

#include <cstdint>
#include <istream>

#include "core/text/KQString.h"

// The fewest bytes a string takes in the binary form (its 32-bit length).
inline constexpr std::uint32_t kStringMinBytes = 4;

// True when the stream holds at least `bytes` more (or cannot tell); else fails it.
bool KQHasBytes(std::istream& in, std::uint64_t bytes, const char* who);

// Reads a 32-bit count whose items take at least minItemBytes each. A count the stream
// cannot hold fails the stream and answers false with count 0; so does a short read.
bool KQReadCount(std::istream& in, std::uint32_t& count, std::uint32_t minItemBytes, const char* who);

// A string in its binary form (32-bit length, the characters); a length beyond the
// bytes left or beyond the longest string fails the stream and leaves the string empty.
bool KQReadString(std::istream& in, KQString& text, const char* who);

// A text field of a data file that also has an XML form: KQReadString, and a text that
// form cannot carry (a 0xFF byte, which ends XML input; a first character that is a
// blank, which XML reading drops, or "/" or "'", which it reads as markup) fails the
// stream, so the two forms accept the same texts.
bool KQReadDataText(std::istream& in, KQString& text, const char* who);

// Fails the stream with a log line: "<who>: <reason><detail>".
void KQFailStream(std::istream& in, const char* who, const char* reason, const char* detail = nullptr);
