/*
 * Runs a function with its argument on a new pthread by way of a small heap record, since
 * StartThread may return before the new thread has read it.
 */
#include "platform/kernel/KernelThreads.h"

#include <pthread.h>

#include <cstring>
#include <new>

namespace plat {

namespace {

struct Start {
    ThreadFunction function;
    void* argument;
};

void* Run(void* start) {
    const Start copy = *static_cast<Start*>(start);
    // Freed before the call, so a function that never returns holds no record; when no thread
    // starts, StartThread frees it.
    delete static_cast<Start*>(start);
    copy.function(copy.argument);
    return nullptr;
}

}  // namespace

ThreadHandle StartThread(const char* name, ThreadFunction function, void* argument) {
    if (!function) return 0;
    auto* start = new (std::nothrow) Start{function, argument};
    if (!start) return 0;
    pthread_t thread{};
    if (pthread_create(&thread, nullptr, &Run, start) != 0) {
        delete start;
        return 0;
    }
    if (name) {
        // Linux refuses names over 15 characters and the terminator; the zeroed last byte ends a
        // cut name.
        char shortName[16] = {};
        std::strncpy(shortName, name, sizeof shortName - 1);
        pthread_setname_np(thread, shortName);
    }
    return static_cast<ThreadHandle>(thread);
}

void JoinThread(ThreadHandle thread) {
    if (thread == 0) return;
    pthread_join(static_cast<pthread_t>(thread), nullptr);
}

}  // namespace plat
