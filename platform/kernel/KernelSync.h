// Critical sections: recursive locks for the thread that holds them, as every lock
// of the engine expects. Non-copyable; construct before any thread can use them.
#pragma once

#include <cstdint>

namespace plat {

class CriticalSection {
public:
    CriticalSection();
    ~CriticalSection();
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Enter();
    bool TryEnter();
    void Leave();

private:
    friend class ConditionVariable;
    // Storage for the host mutex, kept opaque so that src/ sees no host headers.
    alignas(8) unsigned char mStorage[64];
};

// Holds a critical section for the lifetime of the scope.
class CriticalSectionScope {
public:
    explicit CriticalSectionScope(CriticalSection& section) : mSection(section) { mSection.Enter(); }
    ~CriticalSectionScope() { mSection.Leave(); }
    CriticalSectionScope(const CriticalSectionScope&) = delete;
    CriticalSectionScope& operator=(const CriticalSectionScope&) = delete;

private:
    CriticalSection& mSection;
};

// A condition variable over a critical section held once by the waiting thread: the
// wait leaves the section and enters it again before it returns.
class ConditionVariable {
public:
    ConditionVariable();
    ~ConditionVariable();
    ConditionVariable(const ConditionVariable&) = delete;
    ConditionVariable& operator=(const ConditionVariable&) = delete;

    void Wait(CriticalSection& section);
    // False when the milliseconds passed without a signal.
    bool WaitFor(CriticalSection& section, std::uint32_t milliseconds);
    void Signal();
    void Broadcast();

private:
    alignas(8) unsigned char mStorage[64];
};

// A small number that names the calling thread, for diagnostics.
std::uint64_t CurrentThreadId();

}  // namespace plat
