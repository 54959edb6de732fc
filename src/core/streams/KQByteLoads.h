// KQByteLoads: a 32-bit word or float read at a byte offset of a stored record, in the host's
// byte order and without alignment, as the packed records of the converted files hold them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

inline std::uint32_t KQLoadWord(const std::uint8_t* bytes, std::size_t offset) {
    std::uint32_t value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

inline float KQLoadFloat(const std::uint8_t* bytes, std::size_t offset) {
    float value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}
