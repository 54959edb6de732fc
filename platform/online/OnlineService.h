// OnlineService: the client of our own Live service program: start-up and clean-up of the
// connection, the task handles every online request returns (pumped until they end, then
// closed), and the system time as a file time.
#pragma once

#include <cstdint>

#include "platform/online/LiveWire.h"

namespace plat {

// A point in time: 100-nanosecond ticks since 1 January 1601 (UTC), in two 32-bit words.
struct FileTime {
    std::uint32_t dwLowDateTime;
    std::uint32_t dwHighDateTime;
};

// A Live user or team id: the 64-bit id and the user flags, whose bits 0-1 are the guest
// number; 12 bytes packed, as records and the wire carry it.
#pragma pack(push, 1)
struct XUID {
    std::uint64_t qwUserID;
    std::uint32_t dwUserFlags;
};
#pragma pack(pop)
static_assert(sizeof(XUID) == 12);

// The kernel's wall clock as a file time.
void OnlineGetSystemTimeAsFileTime(FileTime* time);

struct OnlineTask;
using OnlineTaskHandle = OnlineTask*;

// Where the service listens ("a.b.c.d:port"); false, nothing changed, for another form.
// Without one the start-up fails and the game runs without Live.
bool OnlineSetServiceAddress(const char* endpoint);
// The address set (host byte order); false when none is.
bool OnlineGetServiceAddress(std::uint32_t& address, std::uint16_t& port);

// Lines the client writes (a failed start-up, a lost connection, a discarded reply) go to
// this function (standard error until one is set).
using OnlineLogFunction = void (*)(const char* line);
void SetOnlineLog(OnlineLogFunction log);

// Connects to the service within 2 s and reads its hello: 0, or a failure (negative) with a
// line when there is no service or it speaks another protocol version.
std::int32_t OnlineStartup();
// Closes the connection; tasks still running end as a lost connection would end them.
std::int32_t OnlineCleanup();
bool OnlineIsConnected();
// Once a frame: reads what arrived and, when nothing was sent for kOnlineKeepAliveMs, sends a
// keep-alive, so that the service does not close a quiet console's connection (it closes one
// silent for 60 s).
inline constexpr std::uint32_t kOnlineKeepAliveMs = 20000;
void OnlineServiceUpdate();
// The hello's challenge (kLiveChallengeSize bytes) while connected; null otherwise.
const std::uint8_t* OnlineServiceChallenge();

// Reads what the service sent without waiting; a task whose reply has not arrived answers
// XONLINETASK_S_RUNNING, otherwise its reply's status, every time it is asked until closed.
// A lost connection ends every running task with XONLINE_E_LOGON_CONNECTION_LOST.
std::int32_t OnlineTaskContinue(OnlineTaskHandle task);
// Drops the task; a reply that arrives for it later is discarded.
void OnlineTaskClose(OnlineTaskHandle task);

}  // namespace plat
