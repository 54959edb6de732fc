// Sizes of the string storage pools, supplied by the game: records per block and
// initial blocks, and the four character-buffer pools per width (ascending sizes).
#pragma once

#include <cstdint>

inline constexpr std::int32_t kNumStringBuffers = 4;

// Narrow strings (KQString).
std::int32_t GetStringValuesPerBlock();
std::int32_t GetStringValueInitialBlocks();
std::int32_t GetStringBufferSize(std::int32_t bufferIndex);   // characters per slot, terminator included
std::int32_t GetStringBufferCount(std::int32_t bufferIndex);  // slots in the pool

// Wide strings (KQUnicodeString).
std::int32_t GetUnicodeStringValuesPerBlock();
std::int32_t GetUnicodeStringValueInitialBlocks();
std::int32_t GetUnicodeStringBufferSize(std::int32_t bufferIndex);
std::int32_t GetUnicodeStringBufferCount(std::int32_t bufferIndex);
