#include "core/debug/KQFatalError.h"

#include "core/debug/KQDebugger.h"

namespace {
KQFatalErrorHandler gFatalErrorHandler = nullptr;
}

KQFatalErrorHandler KQSetFatalErrorHandler(KQFatalErrorHandler handler) {
    KQFatalErrorHandler previous = gFatalErrorHandler;
    gFatalErrorHandler = handler;
    return previous;
}

KQFatalErrorHandler KQGetFatalErrorHandler() { return gFatalErrorHandler; }

int KQFatalError(std::int32_t code) {
    if (gFatalErrorHandler) return gFatalErrorHandler(code);
    if (KQDebugger::Get(0)) {
        KQDebugger::Lock(0);
        KQDebugger& out = *KQDebugger::Instance(0);
        out << "No error handling func. Error " << code << " has occurred!";
        out.Flush();
        KQDebugger::Unlock(0);
    }
    return 0;
}

