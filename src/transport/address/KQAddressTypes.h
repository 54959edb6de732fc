// The address kinds and the console's address records the transport names its end
// points by: console address (XNADDR), key id (XNKID) and key (XNKEY).
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/kernel/KernelNetStack.h"

using XNADDR = plat::ConsoleAddress;
using XNKID = plat::KeyId;
using XNKEY = plat::Key;
using IN_ADDR = plat::Ipv4Address;

// A console address as a map key: ordered and compared by its 36 bytes.
struct XNADDRIDX {
    XNADDR address{};
    bool operator==(const XNADDRIDX& other) const { return std::memcmp(address.bytes, other.address.bytes, 36) == 0; }
    bool operator<(const XNADDRIDX& other) const { return std::memcmp(address.bytes, other.address.bytes, 36) < 0; }
};

// The kinds of address (KQAddress::Type) and the network types of the settings.
enum KQNetworkType : std::int32_t {
    kUndefinedNetwork = 0,
    kQDPOrderedReliable = 4,
    kQDPUnorderedReliable = 5,
    kQDPUnreliable = 6,
    kQDPVoice = 7,
    kQDPRaw = 8,
};

inline constexpr std::uint16_t kAnyPort = 0;
inline constexpr std::uint8_t kAnyLogicalPort = 255;
inline constexpr const char* kUDPBroadcastHostname = "255.255.255.255";
