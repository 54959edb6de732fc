/*
 * Builds recursive locks and condition variables from pthread objects placed inside the opaque
 * byte arrays of their owners, which the static assertions keep large enough. A wait ties the two
 * together: the condition releases the section's mutex as it sleeps and retakes it before
 * returning. At most one level of locking is released, so a section entered twice would stay shut
 * for the thread that is to signal.
 */
#include "platform/kernel/KernelSync.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <new>

namespace plat {

static_assert(sizeof(pthread_mutex_t) <= 64, "CriticalSection storage too small");

static pthread_mutex_t* AsMutex(unsigned char* storage) { return std::launder(reinterpret_cast<pthread_mutex_t*>(storage)); }

CriticalSection::CriticalSection() {
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(new (mStorage) pthread_mutex_t, &attr);
    pthread_mutexattr_destroy(&attr);
}

CriticalSection::~CriticalSection() { pthread_mutex_destroy(AsMutex(mStorage)); }

void CriticalSection::Enter() { pthread_mutex_lock(AsMutex(mStorage)); }

bool CriticalSection::TryEnter() { return pthread_mutex_trylock(AsMutex(mStorage)) == 0; }

void CriticalSection::Leave() { pthread_mutex_unlock(AsMutex(mStorage)); }

static_assert(sizeof(pthread_cond_t) <= 64, "ConditionVariable storage too small");

static pthread_cond_t* AsCondition(unsigned char* storage) { return std::launder(reinterpret_cast<pthread_cond_t*>(storage)); }

ConditionVariable::ConditionVariable() {
    pthread_condattr_t attr;
    pthread_condattr_init(&attr);
    // Must be the clock WaitFor reads for its deadline; it also keeps a change of the wall clock
    // from stretching or cutting a wait.
    pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    pthread_cond_init(new (mStorage) pthread_cond_t, &attr);
    pthread_condattr_destroy(&attr);
}

ConditionVariable::~ConditionVariable() { pthread_cond_destroy(AsCondition(mStorage)); }

void ConditionVariable::Wait(CriticalSection& section) {
    pthread_cond_wait(AsCondition(mStorage), AsMutex(section.mStorage));
}

bool ConditionVariable::WaitFor(CriticalSection& section, std::uint32_t milliseconds) {
    timespec until{};
    clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_sec += static_cast<time_t>(milliseconds / 1000);
    until.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
    // The nanoseconds must stay below one second or the wait is rejected: 0.7 s plus 1500 ms gives
    // 1.2e9 here, carried over to leave 0.2e9.
    if (until.tv_nsec >= 1000000000L) {
        until.tv_nsec -= 1000000000L;
        ++until.tv_sec;
    }
    // A spurious wake-up also answers true, so callers test their own condition again.
    return pthread_cond_timedwait(AsCondition(mStorage), AsMutex(section.mStorage), &until) != ETIMEDOUT;
}

void ConditionVariable::Signal() { pthread_cond_signal(AsCondition(mStorage)); }

void ConditionVariable::Broadcast() { pthread_cond_broadcast(AsCondition(mStorage)); }

std::uint64_t CurrentThreadId() {
    // Asked on every lock of the transport: the kernel is asked once per thread.
    thread_local const std::uint64_t id = static_cast<std::uint64_t>(syscall(SYS_gettid));
    return id;
}

}  // namespace plat
