// The development data-server link "KQDS": files that no mod holds are asked for by
// name from a data server on this machine (loopback TCP). Off unless the start-up
// enables it from a launch option, and absent from builds without KQ_DEBUG_TOOLS.
#pragma once

#include <cstddef>
#include <cstdint>

// Wire form: each message is one line, "<request number> KQDS!<text>\n". The console
// numbers its requests; the server answers with the number of the request it answers,
// so an answer that comes too late for its request is never taken for the next one.
//   console sends               server answers
//   __CONNECT__                 any text (marks the link connected)
//   <lower-case file name>      a path relative to the link's root, or NOT FOUND
//   __FILL__@<dir>@<ext>        __LIST__, one relative path per line, __LISTEND__
inline constexpr const char* kDataServerName = "KQDS";
inline constexpr std::uint32_t kDataServerTextSize = 512;  // 511 characters and a terminator
inline constexpr std::uint16_t kDataServerDefaultPort = 27960;

// Debug-monitor style results of the command handler.
inline constexpr std::int32_t kDataServerSuccess = 0x02DB0000;
inline constexpr std::int32_t kDataServerBusy = static_cast<std::int32_t>(0x82DB0007u);
inline constexpr std::int32_t kDataServerRefused = static_cast<std::int32_t>(0x82DB0001u);

// Called once by the start-up when the launch option asks for the link, before the mod
// system is made: the server listens on 127.0.0.1:port, and the paths it answers are
// taken below rootGamePath (a game path with a drive, "d:" when null).
void KQDataServerEnable(std::uint16_t port, const char* rootGamePath);
// Closes the link and turns it off (shutdown and tests).
void KQDataServerDisable();

// Part of the mod system's construction: connects and announces the console, waiting
// up to 1.1 seconds for the server's first command. Does nothing unless enabled.
void KQDataServerConnect();
bool KQDataServerIsConnected();

// Takes one command ("KQDS!" and its text) from the server; kDataServerBusy while the
// previous answer has not been taken.
std::int32_t KQDataServerCommandHandler(const char* command, char* response, std::uint32_t responseLength,
                                        void* continuation);

// Sends one request (at most 506 characters); false when not connected or refused.
bool KQDataServerSend(const char* request);
// Waits for one answer to the last request and copies it into reply. False when not
// connected, on a refused answer, or on a time-out, which also disconnects the link.
bool KQDataServerReceive(char reply[kDataServerTextSize]);

// The longest wait for one answer, 30 seconds unless changed (tests shorten it).
void KQDataServerSetReplyTimeout(std::uint32_t milliseconds);

// Turns an answered path into a game path below the link's root. Refused (with a log
// line) when it names a drive, climbs with "..", or does not fit.
bool KQDataServerResolvePath(const char* answer, char* fullPath, std::size_t fullPathSize);
