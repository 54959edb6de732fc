// KQCrc32: the CRC-32 of a byte run (the reflected 0xEDB88320 polynomial, initial value and
// final complement all ones), the check value a stored form carries to tell damage from data.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kq_crc32_detail {

constexpr std::array<std::uint32_t, 256> MakeTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

inline constexpr std::array<std::uint32_t, 256> kTable = MakeTable();

}  // namespace kq_crc32_detail

// The check value of size bytes; crc carries on from an earlier run of the same data.
inline std::uint32_t KQCrc32(const void* data, std::size_t size, std::uint32_t crc = 0) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) crc = kq_crc32_detail::kTable[(crc ^ bytes[i]) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}
