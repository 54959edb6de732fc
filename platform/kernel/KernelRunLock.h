// The run directory's lock: one program at a time writes its logs into a run directory,
// so two runs cannot interleave the lines of one memory.log. The lock file also proves
// that the directory can be written before any log is opened.
#pragma once

#include <cstddef>

namespace plat {

// The lock file's name in the run directory; it holds the holder's process id.
inline constexpr const char* kRunLockFileName = "tavrin.lock";

enum class RunLock {
    kTaken,        // this process holds the directory until it ends
    kNotWritable,  // the directory cannot be written: the system's error number says why
    kInUse,        // another process holds it: its id, when the lock file names one
};

struct RunLockResult {
    RunLock state = RunLock::kTaken;
    int systemError = 0;  // kNotWritable: the system's error number
    long holder = 0;      // kInUse: the holding process, 0 when unknown
};

// Takes the run directory's lock (kept until the process ends; the lock file is not
// handed to programs it starts). Taking the directory this process already holds again
// succeeds; taking another releases the first.
RunLockResult LockRunDirectory(const char* hostDirectory);

}  // namespace plat
