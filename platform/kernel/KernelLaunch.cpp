/*
 * Hands launch data from one program to the next through a file, and replaces the running process
 * with execv. LaunchProgram writes the block, puts the file's path in an environment variable and
 * executes the target, where GetLaunchInfo can find it by that variable. A quit to the launcher
 * only records its block and a flag for the caller to query.
 */
#include "platform/kernel/KernelLaunch.h"

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/kernel/KernelDrives.h"
#include "platform/kernel/KernelFileIO.h"

namespace plat {

namespace {

char gLaunchDataFile[PATH_MAX] = "";

std::uint8_t gLauncherData[kLaunchDataSize] = {};
bool gQuitToLauncher = false;

int gArgc = 0;
char** gArgv = nullptr;

const char* LaunchDataPath() {
    if (gLaunchDataFile[0]) return gLaunchDataFile;
    const char* fromEnvironment = std::getenv(kLaunchDataVariable);
    return fromEnvironment && fromEnvironment[0] ? fromEnvironment : nullptr;
}

}  // namespace

void SetLaunchDataFile(const char* hostPath) {
    // Cleared first, so a null, empty or overlong path leaves the environment variable in charge.
    gLaunchDataFile[0] = '\0';
    if (!hostPath) return;
    std::size_t n = std::strlen(hostPath);
    if (n >= sizeof gLaunchDataFile) return;
    std::memcpy(gLaunchDataFile, hostPath, n + 1);
}

std::uint32_t GetLaunchInfo(std::uint32_t* type, std::uint8_t* data) {
    const char* path = LaunchDataPath();
    if (!path) return kLaunchErrorNotFound;
    const int fd = OpenRegularHostFile(path, O_RDONLY, 0);
    // After fdopen succeeds, the stream owns the descriptor and fclose closes both; only a failed
    // fdopen needs the separate close.
    std::FILE* file = fd >= 0 ? ::fdopen(fd, "rb") : nullptr;
    if (!file) {
        if (fd >= 0) ::close(fd);
        return kLaunchErrorFileNotFound;
    }
    if (data) {
        // A short file is no error: 100 bytes read leave the other 2972 zero.
        std::memset(data, 0, kLaunchDataSize);
        std::size_t got = std::fread(data, 1, kLaunchDataSize, file);
        (void)got;
        if (std::ferror(file)) {
            std::fclose(file);
            return kLaunchErrorReadFault;
        }
    }
    std::fclose(file);
    if (type) *type = kLaunchDataTypeTitle;
    return kLaunchSuccess;
}

std::uint32_t LaunchProgram(const char* hostPath, const void* data, std::size_t size) {
    // Checked before the data file is opened, so an unusable program path does not overwrite an
    // earlier block.
    if (!hostPath || !hostPath[0] || access(hostPath, X_OK) != 0) return kLaunchErrorFileNotFound;

    // The block goes into a file in the run directory, named to the new program by the
    // environment, as the console's launch data would survive the hand-over.
    char dataPath[PATH_MAX];
    if (!MapPath("d:\\launchdata.bin", PathUse::Write, dataPath, sizeof dataPath)) return kLaunchErrorFileNotFound;
    std::FILE* file = std::fopen(dataPath, "wb");
    if (!file) return kLaunchErrorFileNotFound;
    if (size > kLaunchDataSize) size = kLaunchDataSize;
    // Null data leaves an empty file, which GetLaunchInfo reads as all zeros.
    const bool written = !data || std::fwrite(data, 1, size, file) == size;
    std::fclose(file);
    if (!written) return kLaunchErrorReadFault;

    char absolute[PATH_MAX];
    // realpath needs an existing file, so it follows the write; the absolute path holds whatever
    // the working directory.
    if (!realpath(dataPath, absolute)) return kLaunchErrorFileNotFound;
    setenv(kLaunchDataVariable, absolute, 1);

    // execv discards unwritten stdio buffers, so they are flushed first.
    std::fflush(nullptr);
    char* const arguments[] = {const_cast<char*>(hostPath), nullptr};
    execv(hostPath, arguments);
    return kLaunchErrorFileNotFound;
}

std::uint32_t LaunchNewImage(const char*, const void*, std::size_t) { return kLaunchErrorFileNotFound; }

void QuitToLauncher(const void* data, std::size_t size) {
    // Clearing first keeps a shorter block from ending in bytes of an earlier one.
    std::memset(gLauncherData, 0, sizeof gLauncherData);
    if (data) std::memcpy(gLauncherData, data, size < sizeof gLauncherData ? size : sizeof gLauncherData);
    gQuitToLauncher = true;
}

bool IsQuitToLauncherRequested() { return gQuitToLauncher; }

const std::uint8_t* GetQuitToLauncherData() { return gLauncherData; }

void SetProgramArguments(int argc, char** argv) {
    // Only the pointer is kept, so argv must stay valid until a restart.
    gArgc = argc;
    gArgv = argv;
}

void RestartProgram() {
    if (gArgc <= 0 || !gArgv) return;
    // This link names the running executable, whatever argv[0] says.
    execv("/proc/self/exe", gArgv);
}

}  // namespace plat
