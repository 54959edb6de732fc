// The development-kit debug monitor's command processors, over a TCP listener on the
// loopback address: a tool on this machine connects, sends one command per line in the
// form "<processor>!<command>", and gets one reply line per command: "200- " and the
// processor's response on success, "400- " and the response when the processor is
// busy, "404- unknown processor" otherwise. Notifications go to every connected tool as
// lines of their own. The listener runs on a thread of its own and is off until
// StartDevMonitor; it never listens on anything but 127.0.0.1.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat {

// Statuses of the console's debug monitor.
inline constexpr std::uint32_t kDmSuccess = 0x02DB0000;
inline constexpr std::uint32_t kDmBusy = 0x82DB0007;
inline constexpr std::uint32_t kDmNotRunning = 0x82DB0100;

// A received line longer than this is cut to this many characters; the rest of the
// line is dropped.
inline constexpr std::size_t kDmMaxLineLength = 8191;
// Size of the response buffer a processor fills (terminator included).
inline constexpr std::size_t kDmResponseSize = 512;

// Called on the monitor's thread with the whole line ("<processor>!<command>") and a
// response buffer of responseSize bytes (empty on entry). Answers a status.
using DmCommandProcessor = std::uint32_t (*)(const char* command, char* response, std::size_t responseSize);

// Listens on 127.0.0.1:port (0 takes a free port); the bound port goes to boundPort.
// False when the listener cannot be opened or already runs.
bool StartDevMonitor(std::uint16_t port, std::uint16_t* boundPort);
// Closes every connection and the listener and ends the thread.
void StopDevMonitor();
bool IsDevMonitorRunning();

// Registers a command processor under a name (compared without regard to case). A
// negative result refuses it: the monitor does not run, the name is empty or too long,
// or the table is full. Registering a name again replaces its processor.
std::int32_t RegisterCommandProcessor(const char* name, DmCommandProcessor processor);

// Queues a notification line for every connected tool. Each tool's output is queued on
// its own and bounded: a tool whose queue has no room for a line (or for a reply) is
// disconnected, and the others go on. kDmNotRunning without a monitor; kDmSuccess
// otherwise, also when no tool is connected.
std::uint32_t SendNotification(const char* text);
// The number of tools disconnected so far because they did not read their output, and
// starts the count again (for the caller's log).
std::uint32_t TakeDroppedTools();

}  // namespace plat
