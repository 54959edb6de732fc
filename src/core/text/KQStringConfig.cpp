// The game's string pool sizes. They are plain functions over constant tables so
// that the pools can be made during static initialisation, before main runs.
// Kept alone in this file so that a program can supply its own definitions.
#include "core/text/KQStringConfig.h"

#include "core/debug/KQAssert.h"

namespace {
constexpr std::int32_t kStringBufferSizes[kNumStringBuffers] = {9, 17, 25, 57};
constexpr std::int32_t kStringBufferCounts[kNumStringBuffers] = {7000, 9000, 4500, 1200};
constexpr std::int32_t kUnicodeStringBufferSizes[kNumStringBuffers] = {16, 38, 65, 137};
constexpr std::int32_t kUnicodeStringBufferCounts[kNumStringBuffers] = {2500, 1000, 300, 400};

// An index outside 0-3 is reported and answers 0 instead of reading past the table.
std::int32_t Lookup(const std::int32_t (&table)[kNumStringBuffers], std::int32_t bufferIndex) {
    if (!KQVERIFY(bufferIndex>=0 && bufferIndex<kNumStringBuffers)) return 0;
    return table[bufferIndex];
}
}  // namespace

std::int32_t GetStringValuesPerBlock() { return 1000; }
std::int32_t GetStringValueInitialBlocks() { return 60; }
std::int32_t GetStringBufferSize(std::int32_t bufferIndex) { return Lookup(kStringBufferSizes, bufferIndex); }
std::int32_t GetStringBufferCount(std::int32_t bufferIndex) { return Lookup(kStringBufferCounts, bufferIndex); }

std::int32_t GetUnicodeStringValuesPerBlock() { return 200; }
std::int32_t GetUnicodeStringValueInitialBlocks() { return 30; }
std::int32_t GetUnicodeStringBufferSize(std::int32_t bufferIndex) { return Lookup(kUnicodeStringBufferSizes, bufferIndex); }
std::int32_t GetUnicodeStringBufferCount(std::int32_t bufferIndex) {
    return Lookup(kUnicodeStringBufferCounts, bufferIndex);
}
