// Log lines of the file system: each is written to debugging channel 0, when it exists,
// under its lock, as the texts given one after another and an end of line.
#pragma once

#include <cstdint>

void KQFilesLog(const char* text, const char* detail = nullptr, const char* more = nullptr);
// The text followed by a decimal number, as the platform's error codes are logged.
void KQFilesLogNumber(const char* text, std::uint64_t number);
