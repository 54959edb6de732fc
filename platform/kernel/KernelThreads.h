// Threads of the engine's own: started with a name, a function and one argument, and
// joined once they end.
#pragma once

#include <cstdint>

namespace plat {

using ThreadFunction = void (*)(void* argument);
// Opaque; 0 names no thread.
using ThreadHandle = std::uintptr_t;

// Starts function(argument) on a new thread named name (15 characters at most are
// kept); 0 when no thread could be started.
ThreadHandle StartThread(const char* name, ThreadFunction function, void* argument);
// Waits for the thread to end and releases it; 0 is ignored.
void JoinThread(ThreadHandle thread);

}  // namespace plat
