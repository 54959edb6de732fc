// KQConsolePeer: where a console line from outside the process came from. Only a
// development link whose other end is on this machine may run console lines; a game
// message or a link from another machine is always refused (KQConsole::ExecuteFromLink).
#pragma once

#include <cstddef>
#include <cstdint>

class KQConsolePeer {
public:
    // A development link over a channel that never leaves the machine (a pipe, a
    // local socket, the debug monitor's command processor).
    static KQConsolePeer LocalDevelopmentLink();
    // A development link over IP, with the peer's address as its connection reports
    // it: IPv4 in host byte order (127.0.0.1 is 0x7F000001), IPv6 as 16 bytes.
    static KQConsolePeer DevelopmentLinkIPv4(std::uint32_t address);
    static KQConsolePeer DevelopmentLinkIPv6(const std::uint8_t (&address)[16]);
    // A command text that arrived in a game message from another system.
    static KQConsolePeer GameMessage();

    // True only for a development link that does not leave the machine: a local
    // channel, 127.0.0.0/8, ::1 or ::ffff:127.x.x.x.
    bool IsLocalDevelopmentLink() const;

    // A short description for log lines ("local link", "10.0.0.7", "game message").
    void Describe(char* out, std::size_t outSize) const;

private:
    enum class Kind : std::uint8_t { kLocal, kIPv4, kIPv6, kGameMessage };

    explicit KQConsolePeer(Kind kind) : mKind(kind), mAddress{} {}

    Kind mKind;
    std::uint8_t mAddress[16];  // IPv4 in the first four bytes, most significant first
};
