// The network ids that name the parties of a game connection: the server, messages built
// here, senders known only by address, output-only and diagnostics connections.
#pragma once

#include <cstdint>

inline constexpr std::int8_t kServerNetworkID = -1;
inline constexpr std::int8_t kLocalNetworkID = -2;
inline constexpr std::int8_t kUnknownNetworkID = -3;
inline constexpr std::int8_t kOutputOnlyNetworkID = -4;
inline constexpr std::int8_t kDiagnosticNetworkID = -5;
// The source of a message that is not initialised, and of a raw message with no peer.
inline constexpr std::int8_t kNoNetworkID = -6;
