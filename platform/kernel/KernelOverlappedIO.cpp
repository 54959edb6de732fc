/*
 * Runs file reads and writes on one background thread, in the order they were queued. A request
 * moves from queued to complete through its atomic state, while the queue and the number of the
 * running file are guarded by the worker's mutex. The worker signals one condition variable after
 * each job, and both waiting for a result and cancelling a file's requests sleep on it. Opening,
 * setting a length and closing happen on the caller's thread.
 */
#include "platform/kernel/KernelOverlappedIO.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/kernel/KernelDrives.h"
#include "platform/kernel/KernelErrors.h"
#include "platform/kernel/KernelFileIO.h"
#include "platform/kernel/KernelThreads.h"

namespace plat {

namespace {

// Holds plain pointers: the buffer and the request belong to the caller and must outlive the job.
struct Job {
    int file;
    bool write;
    void* buffer;
    std::uint32_t bytes;
    OverlappedRequest* request;
};

// The worker: one thread for the program, started by the first request, that runs the
// requests in order. It lives to the program's end.
struct Worker {
    std::mutex lock;
    std::condition_variable wake;
    std::condition_variable done;
    std::deque<Job> queue;
    // The descriptor of the job being run, -1 for none. Queue refuses negative descriptors, so -1
    // cannot match a real job.
    int runningFile = -1;
    bool started = false;
};

Worker& TheWorker() {
    static Worker* worker = new Worker;  // never destroyed: the thread may outlive static destruction
    return *worker;
}

void Complete(OverlappedRequest& request, std::uint32_t transferred, std::uint32_t error) {
    request.transferred = transferred;
    request.error = error;
    // Stored last with release order: whoever loads 2 with acquire also sees transferred and
    // error. The caller may reuse or free the request from here on, so nothing may touch it
    // afterwards.
    request.state.store(2, std::memory_order_release);
}

void RunJob(const Job& job) {
    std::uint32_t done = 0;
    std::uint32_t error = kErrorSuccess;
    auto* bytes = static_cast<unsigned char*>(job.buffer);
    while (done < job.bytes) {
        const off_t at = static_cast<off_t>(job.request->offset + done);
        const ssize_t n = job.write ? ::pwrite(job.file, bytes + done, job.bytes - done, at)
                                    : ::pread(job.file, bytes + done, job.bytes - done, at);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno == ENOSPC ? kErrorDiskFull : kErrorGenFailure;
            // A failure part way reports 0 bytes, even if earlier rounds of the loop moved some.
            done = 0;
            break;
        }
        // Reading 100 bytes at offset 4000 of a 4050-byte file gets 50, then 0: the request ends
        // with transferred 50 and kErrorHandleEof, which GetOverlappedResult answers as Failed.
        if (n == 0) {
            // A read at the end: what was there, and the end-of-file number.
            error = job.write ? kErrorGenFailure : kErrorHandleEof;
            break;
        }
        done += static_cast<std::uint32_t>(n);
    }
    Complete(*job.request, done, error);
}

void WorkerMain(void*) {
    Worker& worker = TheWorker();
    std::unique_lock<std::mutex> hold(worker.lock);
    for (;;) {
        worker.wake.wait(hold, [&] { return !worker.queue.empty(); });
        const Job job = worker.queue.front();
        worker.queue.pop_front();
        // Set under the same hold of the lock that removed the job, so CancelOverlapped finds a
        // job either in the queue or as the running file, never in between.
        worker.runningFile = job.file;
        // The lock is dropped for the I/O, so that other threads can queue, cancel and wait
        // meanwhile.
        hold.unlock();
        RunJob(job);
        hold.lock();
        worker.runningFile = -1;
        worker.done.notify_all();
    }
}

bool Queue(const Job& job) {
    if (job.file < 0) return false;
    Worker& worker = TheWorker();
    std::lock_guard<std::mutex> hold(worker.lock);
    if (!worker.started) {
        // The new thread blocks on the lock held here until the job is in the queue. A return of 0
        // means that no thread was started, and a later request tries again.
        if (StartThread("overlapped io", &WorkerMain, nullptr) == 0) return false;
        worker.started = true;
    }
    job.request->transferred = 0;
    job.request->error = 0;
    job.request->state.store(1, std::memory_order_release);
    worker.queue.push_back(job);
    worker.wake.notify_one();
    return true;
}

}  // namespace

int OpenOverlappedForRead(const char* gamePath, std::uint64_t* size) {
    char host[PATH_MAX];
    if (!gamePath || !MapPath(gamePath, PathUse::Read, host, sizeof host)) {
        SetLastError(kErrorPathNotFound);
        return -1;
    }
    return OpenRegularHostFile(host, O_RDONLY, 0, size);
}

int OpenOverlappedForWrite(const char* gamePath) {
    char host[PATH_MAX];
    if (!gamePath || !MapPath(gamePath, PathUse::Write, host, sizeof host)) {
        SetLastError(kErrorPathNotFound);
        return -1;
    }
    // Without O_TRUNC existing contents stay; SetOverlappedFileLength is the way to shorten the
    // file.
    return OpenRegularHostFile(host, O_RDWR | O_CREAT, 0644);
}

bool SetOverlappedFileLength(int file, std::uint64_t length) {
    if (file < 0) return false;
    return ::ftruncate(file, static_cast<off_t>(length)) == 0;
}

void CancelOverlapped(int file) {
    if (file < 0) return;
    Worker& worker = TheWorker();
    std::unique_lock<std::mutex> hold(worker.lock);
    for (auto it = worker.queue.begin(); it != worker.queue.end();) {
        if (it->file == file) {
            Complete(*it->request, 0, kErrorOperationAborted);
            it = worker.queue.erase(it);
        } else {
            ++it;
        }
    }
    // Wakes threads that wait in GetOverlappedResult for a request just aborted; the worker will
    // not signal for those.
    worker.done.notify_all();
    worker.done.wait(hold, [&] { return worker.runningFile != file; });
}

void CloseOverlapped(int file) {
    if (file < 0) return;
    // Must come before close: the system may hand the same descriptor number to the next open, and
    // a job left behind would then work on the wrong file.
    CancelOverlapped(file);
    ::close(file);
}

bool ReadOverlapped(int file, void* buffer, std::uint32_t bytes, OverlappedRequest& request) {
    return Queue(Job{file, false, buffer, bytes, &request});
}

bool WriteOverlapped(int file, const void* buffer, std::uint32_t bytes, OverlappedRequest& request) {
    return Queue(Job{file, true, const_cast<void*>(buffer), bytes, &request});
}

OverlappedResult GetOverlappedResult(OverlappedRequest& request, bool wait, std::uint32_t* transferred,
                                     std::uint32_t* error) {
    if (request.state.load(std::memory_order_acquire) == 1) {
        if (!wait) return OverlappedResult::Pending;
        Worker& worker = TheWorker();
        std::unique_lock<std::mutex> hold(worker.lock);
        // The worker takes this lock after completing a job and before it signals, so a completion
        // between the test and the sleep cannot be missed.
        worker.done.wait(hold, [&] { return request.state.load(std::memory_order_acquire) != 1; });
    }
    if (transferred) *transferred = request.transferred;
    if (error) *error = request.error;
    return request.error == kErrorSuccess ? OverlappedResult::Complete : OverlappedResult::Failed;
}

}  // namespace plat
