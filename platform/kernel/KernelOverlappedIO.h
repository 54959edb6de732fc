// Overlapped file reads and writes: a request on a game-path file is handed to the kernel
// layer's I/O worker (pread and pwrite on its own thread), and its completion is polled or
// waited for, as the console's overlapped files do. Completions carry the console's error
// numbers (kErrorHandleEof for a read that reached the end, kErrorOperationAborted for one
// cancelled before it ran).
#pragma once

#include <atomic>
#include <cstdint>

namespace plat {

// One request; the caller keeps it alive (and does not touch it) while it is pending.
struct OverlappedRequest {
    std::uint64_t offset = 0;
    std::atomic<int> state{0};  // 0 idle, 1 queued or running, 2 complete
    std::uint32_t transferred = 0;
    std::uint32_t error = 0;    // the console's error number of a complete request

    bool IsPending() const { return state.load(std::memory_order_acquire) == 1; }
};

// Opens a game path for overlapped reads (an existing regular file; `size` receives its
// length) or writes (created or opened, not emptied). -1 with the last error set on failure.
int OpenOverlappedForRead(const char* gamePath, std::uint64_t* size);
int OpenOverlappedForWrite(const char* gamePath);
// Sets the file's length.
bool SetOverlappedFileLength(int file, std::uint64_t length);
// Cancels the file's requests not yet started (they complete with kErrorOperationAborted),
// waits for one that runs, then closes it.
void CloseOverlapped(int file);

// Queues a read of `bytes` at request.offset into buffer, or a write of buffer; false (the
// request untouched) when the file is not open or the worker cannot start.
bool ReadOverlapped(int file, void* buffer, std::uint32_t bytes, OverlappedRequest& request);
bool WriteOverlapped(int file, const void* buffer, std::uint32_t bytes, OverlappedRequest& request);
// Cancels every queued request of the file (they complete aborted) and waits for the one
// that runs.
void CancelOverlapped(int file);

enum class OverlappedResult { Pending, Complete, Failed };
// The request's result; with `wait` it blocks until the request completes. transferred
// and error receive the request's values (error 0 on success).
OverlappedResult GetOverlappedResult(OverlappedRequest& request, bool wait, std::uint32_t* transferred,
                                     std::uint32_t* error);

}  // namespace plat
