// StrMake: builds the game's string files from their readable source through the string
// manager's own reader and writer: the keyed texts become the key text file, which the
// manager reads back, and the numbered tables are added to it; then it writes the binary
// string resource. The source, one statement a line (// starts a comment):
//   table <Name>            starts the next numbered table
//   <entry> "text"          an entry of the current table, in any order (each once); the
//                           entries no line gives are empty
//   keys                    the lines after it are keyed texts: KEY "text"
// Texts are double-quoted; two double quotes inside stand for one.
#pragma once

#include <string>

struct StrMakeOutput {
    std::string resource;  // the binary string resource
    std::string keys;      // the key text file
    std::string header;    // the header of table numbers ("" for none)
};

// Reads the source and writes the outputs; false with the reason in error.
bool StrMake(const std::string& sourcePath, const StrMakeOutput& output, std::string& error);
