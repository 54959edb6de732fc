// KQIOBuffer: the root of the comm ports' message buffers, with the framing every message
// carries on the wire: the flags byte, the data size and data, and (streams) a sequence number.
#pragma once

#include <cstdint>

// The flags byte's bits (PacketFlag of the type) and the library's packet version, kept in
// bits 2 to 4. A data message starts 0x47, a ping is 0x25.
enum KQPacketFlagType : std::uint8_t { kTypeInformation = 0, kSizeField = 1, kPing = 5, kData = 6 };
inline constexpr std::uint8_t kWendmarkPacketVersion = 1;
inline constexpr std::uint8_t kPacketVersionMask = 0x1C;
inline constexpr std::uint16_t kStreamBufferSequenceNumberLength = 4;
// The message types an input buffer reports.
inline constexpr std::uint8_t kMessageTypePing = 5;
inline constexpr std::uint8_t kMessageTypeData = 6;
inline constexpr std::uint8_t kMessageTypeNone = 8;
// What precedes every datagram of a datagram port: nothing (the code paths serve a prefix).
inline constexpr std::uint8_t kDatagramIdentifierPrefixBytes[1] = {0};
inline constexpr const std::uint8_t* kDatagramIdentifierPrefix = kDatagramIdentifierPrefixBytes;
inline constexpr std::uint16_t kDatagramIdentifierPrefixLength = 0;
// Free storage is filled with this byte.
inline constexpr std::uint8_t kFreeBufferFill = 0xCA;

class KQIOBuffer {
public:
    virtual ~KQIOBuffer() = default;
    static constexpr std::uint8_t PacketFlag(std::uint8_t flagType) {
        return flagType < 8 ? static_cast<std::uint8_t>(1u << flagType) : 0;
    }

protected:
    // A buffer's storage of size bytes (more than 0), filled with the free byte; null
    // (after the assertion) when it cannot be had. The caller frees it with delete[].
    static std::uint8_t* AllocateStorage(std::uint16_t size);
};
