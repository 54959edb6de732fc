// The library's start and stop: the console's network stack and socket layer, the link
// status, and the switch of the per-message log lines on debugger channel 1.
#pragma once

#include <cstdint>

// Starts the network stack (secureNetwork from the program's configuration, never from a
// peer; secure by default) and the socket layer, version 1.1 exactly. True when the
// library counts as started; a failed stack start-up is logged and start-up goes on.
bool WendmarkInit(bool secureNetwork);
// Stops the stack, then the socket layer, when started; nothing otherwise.
void WendmarkShutdown();
bool WendmarkIsStarted();
// The console's network cable is connected.
bool WendmarkIsLinkActive();
// The per-message log lines; off after WendmarkInit.
void WendmarkSetMessageLogging(bool on);
bool WendmarkMessageLogging();

// A failure line with its source location on channel 0: file, "(", line, ") : " and the text.
void WendmarkLocatedLine(const char* file, int line, const char* text);

// The platform calls of the start and stop; tests put a double in their place.
struct KQNetStackStartParams {
    std::uint32_t size;   // 12, the size of the console's parameter record
    std::uint32_t flags;  // kNetStartBypassSecurity when not secure
};
inline constexpr std::uint32_t kNetStartBypassSecurity = 1;
struct KQNetStackCalls {
    int (*netStartup)(const KQNetStackStartParams& params);  // 0 on success
    int (*netCleanup)();
    int (*socketStartup)(std::uint16_t requestedVersion, std::uint16_t* grantedVersion);  // 0 on success
    int (*socketCleanup)();
};
// Null restores the platform's calls.
void KQSetNetStackCalls(const KQNetStackCalls* calls);
