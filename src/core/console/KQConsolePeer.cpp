/*
 * Records where a console line came from and decides whether that origin is this machine. The
 * factory functions set a kind and, for network links, the address bytes in network order;
 * IsLocalDevelopmentLink judges by these alone, and Describe turns them into text for messages.
 */
#include "core/console/KQConsolePeer.h"

#include <cstdio>
#include <cstring>

KQConsolePeer KQConsolePeer::LocalDevelopmentLink() { return KQConsolePeer(Kind::kLocal); }

// The first octet is taken from the top byte: 0x7F000001 becomes 127.0.0.1. An address in the
// opposite byte order would be judged by its last octet.
KQConsolePeer KQConsolePeer::DevelopmentLinkIPv4(std::uint32_t address) {
    KQConsolePeer peer(Kind::kIPv4);
    peer.mAddress[0] = static_cast<std::uint8_t>(address >> 24);
    peer.mAddress[1] = static_cast<std::uint8_t>(address >> 16);
    peer.mAddress[2] = static_cast<std::uint8_t>(address >> 8);
    peer.mAddress[3] = static_cast<std::uint8_t>(address);
    return peer;
}

KQConsolePeer KQConsolePeer::DevelopmentLinkIPv6(const std::uint8_t (&address)[16]) {
    KQConsolePeer peer(Kind::kIPv6);
    std::memcpy(peer.mAddress, address, sizeof peer.mAddress);
    return peer;
}

KQConsolePeer KQConsolePeer::GameMessage() { return KQConsolePeer(Kind::kGameMessage); }

bool KQConsolePeer::IsLocalDevelopmentLink() const {
    switch (mKind) {
    case Kind::kLocal:
        return true;
    case Kind::kIPv4:
        // The whole 127.x.x.x block is loopback, so the first octet decides.
        return mAddress[0] == 127;
    case Kind::kIPv6: {
        // ::1, or an IPv4-mapped loopback address ::ffff:127.x.x.x.
        static const std::uint8_t kLoopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
        static const std::uint8_t kMappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
        if (std::memcmp(mAddress, kLoopback, sizeof kLoopback) == 0) return true;
        return std::memcmp(mAddress, kMappedPrefix, sizeof kMappedPrefix) == 0 && mAddress[12] == 127;
    }
    case Kind::kGameMessage:
        return false;
    }
    // Reached only when the kind is none of those listed; such a peer counts as not local.
    return false;
}

void KQConsolePeer::Describe(char* out, std::size_t outSize) const {
    if (out == nullptr || outSize == 0) return;
    switch (mKind) {
    case Kind::kLocal:
        std::snprintf(out, outSize, "local link");
        return;
    case Kind::kIPv4:
        std::snprintf(out, outSize, "%u.%u.%u.%u", mAddress[0], mAddress[1], mAddress[2], mAddress[3]);
        return;
    case Kind::kIPv6: {
        std::size_t used = 0;
        out[0] = '\0';
        // snprintf returns the length it wanted to write, so after a cut used can reach or pass
        // outSize. The test then stops the loop before outSize - used could wrap round.
        for (int i = 0; i < 16 && used < outSize; i += 2) {
            // Two bytes form one group: 0x20 and 0x01 print as 2001. Runs of zeros are not
            // shortened, so ::1 prints as 0:0:0:0:0:0:0:1.
            int written = std::snprintf(out + used, outSize - used, i == 0 ? "%x" : ":%x",
                                        (mAddress[i] << 8) | mAddress[i + 1]);
            if (written < 0) break;
            used += static_cast<std::size_t>(written);
        }
        return;
    }
    case Kind::kGameMessage:
        std::snprintf(out, outSize, "game message");
        return;
    }
    out[0] = '\0';
}
