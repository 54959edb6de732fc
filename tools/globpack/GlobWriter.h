// The writing side of globs, for the packing tool, the tests and the benchmarks:
// byte-pair encoding of a block of data and the glob file layout the game reads.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace globpack {

// Byte-pair encodes data as a sequence of blocks the game's decoder reads back.
std::vector<std::uint8_t> BytePairEncode(const std::uint8_t* data, std::size_t size);

enum class Packing {
    Stored,    // every entry stored as it is (type 0)
    BytePair,  // every entry byte-pair coded (type 1)
    Smaller,   // byte-pair coded where that is smaller, else stored
};

struct InputFile {
    std::string name;  // as stored in the glob, directories separated by backslashes
    std::vector<std::uint8_t> data;
};

// Writes a version-2 glob of the files in their order. False when an entry is too big
// for the format.
bool WriteGlob(std::ostream& out, const std::vector<InputFile>& files, Packing packing);

// Every file below hostDirectory, named by its path relative to it (backslashes), in
// byte order of those names. False with error set when the directory cannot be read.
bool ReadDirectory(const std::string& hostDirectory, std::vector<InputFile>& files, std::string* error);

// True when a glob name matches a pattern: '/' in the pattern stands for the backslash,
// '*' for any run of characters within one directory level; case counts.
bool MatchesPattern(const std::string& name, const std::string& pattern);
// Keeps the files that match at least one pattern (all of them when there is none).
void SelectFiles(std::vector<InputFile>& files, const std::vector<std::string>& patterns);
// Names every file by its last part alone, in byte order of those names. False, with
// error set, when two files would then share a name.
bool FlattenNames(std::vector<InputFile>& files, std::string* error);

}  // namespace globpack
