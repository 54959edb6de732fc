// Bounded reads for the binary forms of data files: every count read from a stream is
// checked against the bytes the stream still holds before anything is made for it.
#pragma once

#include <cstdint>
#include <istream>

// The fewest bytes a string takes in the binary form (its 32-bit length).
inline constexpr std::uint32_t kStringMinBytes = 4;

// Reads a 32-bit count whose items take at least minItemBytes each. A count the stream
// cannot hold fails the stream (a log line naming `who`) and answers false; so does a
// short read. Streams that cannot tell their length are trusted to run out instead.
bool KQReadCount(std::istream& in, std::uint32_t& count, std::uint32_t minItemBytes, const char* who);

// Fails the stream with a log line: "<who>: <reason>".
void KQFailStream(std::istream& in, const char* who, const char* reason, const char* detail = nullptr);
