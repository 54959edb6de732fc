// A player of a game named in one byte: the system (console) id in bits 0-5 and the
// controller index in bits 6-7. The byte 255 (system 63, controller 3) means no player.
#pragma once

#include <cstdint>

// Local players, one per controller of a console.
inline constexpr std::uint32_t kMaxSplitScreenViews = 4;

inline constexpr std::uint8_t kPlayerID_Undefined = 255;

struct KQPlayerID {
    std::uint8_t mSystemID : 6;
    std::uint8_t mControllerIdx : 2;

    constexpr KQPlayerID() : mSystemID(63), mControllerIdx(3) {}
    constexpr explicit KQPlayerID(std::uint8_t byte) : mSystemID(byte & 0x3F), mControllerIdx(byte >> 6) {}

    // Packs a system id and a controller index; both are cut to their bits.
    static constexpr KQPlayerID Make(std::uint32_t systemID, std::uint32_t controller) {
        return KQPlayerID(static_cast<std::uint8_t>((systemID & 0x3F) | ((controller & 0x3) << 6)));
    }

    constexpr std::uint8_t GetByte() const { return static_cast<std::uint8_t>(mSystemID | (mControllerIdx << 6)); }
    constexpr bool IsUndefined() const { return GetByte() == kPlayerID_Undefined; }

    friend constexpr bool operator==(KQPlayerID a, KQPlayerID b) { return a.GetByte() == b.GetByte(); }
};

static_assert(sizeof(KQPlayerID) == 1, "a player id is one byte");
