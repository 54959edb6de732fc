// Byte-pair decoding: the compression of glob entries, where codes the data never uses
// stand for pairs of bytes. The decoder trusts nothing: every table, length and output
// byte is checked against its buffer, and bad input is refused, never overrun.
#pragma once

#include <cstdint>

// Decodes byte-pair blocks from packed[0, packedLength) into out[0, outCapacity) and
// sets outLength to the bytes written. False when a pair table or packed run reaches
// past the input, a code table runs past code 255, a pair nests deeper than the
// 128-byte stack, or the output would pass outCapacity; outLength then holds what was
// written before the fault.
bool KQBytePairDecode(const std::uint8_t* packed, std::uint32_t packedLength, std::uint8_t* out,
                      std::uint32_t outCapacity, std::uint32_t* outLength);
