/*
 * Decodes consecutive blocks, each made of a pair table, a two-byte length and the packed bytes.
 * The table starts afresh in each block while the output runs on, so empty input succeeds with 0
 * bytes.
 */
#include "core/files/KQBytePair.h"

namespace {

constexpr std::uint32_t kStackSize = 128;

}  // namespace

bool KQBytePairDecode(const std::uint8_t* packed, std::uint32_t packedLength, std::uint8_t* out,
                      std::uint32_t outCapacity, std::uint32_t* outLength) {
    std::uint8_t left[256], right[256], stack[kStackSize];
    std::uint32_t in = 0, written = 0;
    *outLength = 0;
    if (!packed && packedLength > 0) return false;

    while (in < packedLength) {
        for (std::uint32_t k = 0; k < 256; ++k) left[k] = static_cast<std::uint8_t>(k);

        // The pair table, as runs over the codes 0 to 255 in ascending order.
        std::uint32_t code = 0;
        while (code < 256) {
            if (in >= packedLength) return false;
            std::uint32_t count = packed[in++];
            // 130 passes over 3 codes and then describes the single code after them; 4 describes
            // five codes in a row.
            if (count > 127) {
                code += count - 127;  // these codes stay literals
                if (code > 256) return false;
                if (code == 256) break;
                count = 0;
            }
            if (code + count + 1 > 256) return false;
            for (std::uint32_t i = 0; i <= count; ++i, ++code) {
                if (in >= packedLength) return false;
                left[code] = packed[in++];
                // A code whose left part is itself is a literal, and no right byte follows it in
                // the input.
                if (left[code] != code) {
                    if (in >= packedLength) return false;
                    right[code] = packed[in++];
                }
            }
        }

        if (packedLength - in < 2) return false;
        std::uint32_t remaining = static_cast<std::uint32_t>(packed[in]) << 8 | packed[in + 1];
        in += 2;
        if (remaining > packedLength - in) return false;

        // Expand each packed byte, the left part of a pair first.
        std::uint32_t top = 0;
        for (;;) {
            std::uint8_t c;
            if (top > 0) {
                c = stack[--top];
            } else {
                if (remaining == 0) break;
                --remaining;
                c = packed[in++];
            }
            if (left[c] == c) {
                if (written >= outCapacity) {
                    *outLength = written;
                    return false;
                }
                out[written++] = c;
            } else {
                // A pair leading back to itself through left parts fills the stack and ends here;
                // through right parts it keeps writing until the capacity check stops it.
                if (top + 2 > kStackSize) {
                    *outLength = written;
                    return false;
                }
                // If 200 stands for 65 and 201, and 201 for 66 and 67, code 200 comes out as 65,
                // 66, 67.
                stack[top++] = right[c];
                stack[top++] = left[c];
            }
        }
    }
    *outLength = written;
    return true;
}
