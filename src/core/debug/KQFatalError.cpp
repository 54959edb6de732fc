/*
 * Holds the one installed handler in a plain pointer that the setter swaps and the error call
 * reads.
 */
#include "core/debug/KQFatalError.h"

#include "core/debug/KQDebugger.h"

namespace {
KQFatalErrorHandler gFatalErrorHandler = nullptr;
}

// Null uninstalls; a caller can put the returned handler back afterwards.
KQFatalErrorHandler KQSetFatalErrorHandler(KQFatalErrorHandler handler) {
    KQFatalErrorHandler previous = gFatalErrorHandler;
    gFatalErrorHandler = handler;
    return previous;
}

KQFatalErrorHandler KQGetFatalErrorHandler() { return gFatalErrorHandler; }

int KQFatalError(std::int32_t code) {
    if (gFatalErrorHandler) return gFatalErrorHandler(code);
    KQChannelText(0, "No error handling func. Error ", code, " has occurred!");
    return 0;
}

