// The fatal-error hook: what cannot go on (own data broken, memory gone, a read past the end
// of a stream) is handed to the one installed handler with a code. Without a handler the
// error is only reported on channel 0 and the caller goes on.
#pragma once

#include <cstdint>

// Fatal-error codes handed to the installed handler.
enum KQFatalErrorCode : std::int32_t {
    kFatalError_Logged = 0,       // details were written to the log just before
    kFatalError_OutOfMemory = 1,
    kFatalError_File = 2,         // a binary read failed or the stream was at its end
    kFatalError_Network = 3,
};

using KQFatalErrorHandler = int (*)(std::int32_t code);

KQFatalErrorHandler KQSetFatalErrorHandler(KQFatalErrorHandler handler);  // returns the previous one
KQFatalErrorHandler KQGetFatalErrorHandler();
// Calls the handler and returns its result; without one, reports on channel 0 and returns 0.
int KQFatalError(std::int32_t code);
