#include "platform/kernel/KernelSync.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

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

std::uint64_t CurrentThreadId() {
    // Asked on every lock of the transport: the kernel is asked once per thread.
    thread_local const std::uint64_t id = static_cast<std::uint64_t>(syscall(SYS_gettid));
    return id;
}

}  // namespace plat
