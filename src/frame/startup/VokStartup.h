// The services the game supplies around its whole run: the initial set-up and the final
// teardown that bracket it, and the fatal-error and out-of-memory handlers. A fatal
// error ends the program on the fatal-error screen; nothing is shut down.
#pragma once

#include <cstdint>

// Installs the error handlers, opens channels 0, 2 and 1 on "d:\KV2.log",
// "d:\KV2_ARTIST.log" and "d:\KV2_NETWORK_DEBUG.log" (echoed to the terminal only with
// the --verbose host option; warnings always are) and builds the fast-math tables.
// Records the calling thread as the main thread. Answers 0.
int VokInitialSetup();

// Exit statuses of a run that ends without a fatal error: 0 when it did all it was asked,
// kExitStatusFailure when something it was asked for failed (a screenshot not written, a
// mission not found), kExitStatusUsage for options or directories it cannot use, and
// 128 + the signal's number when an interrupt from the terminal ended it.
inline constexpr int kExitStatusFailure = 1;
inline constexpr int kExitStatusUsage = 2;

// The status the program ends with when it quits cleanly; the first non-zero status set
// stays (0 is ignored).
void VokSetExitStatus(int status);
int VokGetExitStatus();

// Deletes every debugging channel. Answers 0.
int VokFinalCleanup();

// The fatal-error handler: reports the error on channels 0 and 2 and shows the fatal
// error screen (memory error for type 1, disc error otherwise). Does not return.
int VokErrorHandler(std::int32_t type);

// The runtime's out-of-memory handler for new: a fatal error of type 1.
void VokOutOfMemoryHandler();

// The text VokErrorHandler writes for a fatal-error type.
const char* VokErrorHandlerText(std::int32_t type);

// True on the thread that ran VokInitialSetup (and before it ran).
bool VokIsMainThread();
