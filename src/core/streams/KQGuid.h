// KQGuid: a 16-byte globally unique identifier in the usual four fields (32-bit, two
// 16-bit and eight bytes). Plain value; all zero by default.
#pragma once

#include <cstdint>

struct KQGuid {
    std::uint32_t mData1 = 0;
    std::uint16_t mData2 = 0;
    std::uint16_t mData3 = 0;
    std::uint8_t mData4[8] = {0, 0, 0, 0, 0, 0, 0, 0};

    bool operator==(const KQGuid& other) const {
        if (mData1 != other.mData1 || mData2 != other.mData2 || mData3 != other.mData3) return false;
        for (int i = 0; i < 8; ++i) {
            if (mData4[i] != other.mData4[i]) return false;
        }
        return true;
    }
    bool operator!=(const KQGuid& other) const { return !(*this == other); }
};

static_assert(sizeof(KQGuid) == 16, "a GUID is 16 bytes in files");
