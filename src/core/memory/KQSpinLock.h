// KQSpinLock: a lock for a few dozen instructions of bookkeeping taken on every allocation
// (the memory tracker's); no system call when free, and it needs no construction beyond zero.
#pragma once

#include <atomic>
#include <thread>

// Not recursive. A waiter spins on a plain read, which keeps the line shared while the
// holder works, and yields its time slice now and then in case the holder was preempted.
class KQSpinLock {
public:
    KQSpinLock() = default;
    KQSpinLock(const KQSpinLock&) = delete;
    KQSpinLock& operator=(const KQSpinLock&) = delete;

    // A free lock costs one exchange; the wait is out of line, so that the holder's
    // registers are not spent on it where Enter is inlined.
    void Enter() {
        if (mHeld.exchange(true, std::memory_order_acquire)) [[unlikely]] Wait();
    }
    void Leave() { mHeld.store(false, std::memory_order_release); }

private:
    __attribute__((noinline, cold)) void Wait() {
        do {
            for (unsigned spins = 1; mHeld.load(std::memory_order_relaxed); ++spins) {
                if (spins % 64 == 0) std::this_thread::yield();
#if defined(__x86_64__) || defined(__i386__)
                else __builtin_ia32_pause();
#endif
            }
        } while (mHeld.exchange(true, std::memory_order_acquire));
    }

    std::atomic<bool> mHeld{false};
};

// Holds a spin lock for the lifetime of the scope.
class KQSpinLockScope {
public:
    explicit KQSpinLockScope(KQSpinLock& lock) : mLock(lock) { mLock.Enter(); }
    ~KQSpinLockScope() { mLock.Leave(); }
    KQSpinLockScope(const KQSpinLockScope&) = delete;
    KQSpinLockScope& operator=(const KQSpinLockScope&) = delete;

private:
    KQSpinLock& mLock;
};
