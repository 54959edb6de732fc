// Launch information and launching programs: the block of launch data another program
// handed to this one, the hand-over to another program with a block of its own, and the
// warm restart of this program. On this host the block travels in a file named by the
// environment variable TAVRIN_LAUNCH_DATA (or set with SetLaunchDataFile).
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat {

inline constexpr std::size_t kLaunchDataSize = 3072;

// Launch data types, as the console's system library numbers them.
inline constexpr std::uint32_t kLaunchDataTypeTitle = 0;
inline constexpr std::uint32_t kLaunchDataTypeFromDashboard = 2;
inline constexpr std::uint32_t kLaunchDataTypeFromDebuggerCmdline = 3;

// Results of GetLaunchInfo and LaunchProgram.
inline constexpr std::uint32_t kLaunchSuccess = 0;
inline constexpr std::uint32_t kLaunchErrorNotFound = 1168;
inline constexpr std::uint32_t kLaunchErrorReadFault = 30;
inline constexpr std::uint32_t kLaunchErrorFileNotFound = 2;

inline constexpr const char* kLaunchDataVariable = "TAVRIN_LAUNCH_DATA";

// Names the host file that holds this run's launch data (overrides the variable);
// null or "" goes back to the variable.
void SetLaunchDataFile(const char* hostPath);

// Fills data (kLaunchDataSize bytes; a shorter file leaves the rest zero) and the type.
// kLaunchErrorNotFound when the program was started without launch data, another
// non-zero result when the named file cannot be read.
std::uint32_t GetLaunchInfo(std::uint32_t* type, std::uint8_t* data);

// Replaces this program by the program at hostPath, handing it size bytes of launch
// data (type title). Returns only on failure, with an error code.
std::uint32_t LaunchProgram(const char* hostPath, const void* data, std::size_t size);

// Hands the console to another program of the game's disc ("d:\NAME.xbe") with its launch
// data. The disc holds no other program on this host: it fails with
// kLaunchErrorFileNotFound and returns.
std::uint32_t LaunchNewImage(const char* discPath, const void* data, std::size_t size);

// Leaving for the launcher this program was started from (the console's dashboard):
// keeps the block of launch data (at most kLaunchDataSize bytes, the rest zero) for
// whoever starts the launcher. There is no launcher on this host: the caller then ends
// the program the normal way.
void QuitToLauncher(const void* data, std::size_t size);
bool IsQuitToLauncherRequested();
// The kept block (kLaunchDataSize bytes; zeros before any request).
const std::uint8_t* GetQuitToLauncherData();

// The arguments the program was started with, kept for RestartProgram.
void SetProgramArguments(int argc, char** argv);
// Starts this program again in place of the running one, with the same arguments
// (the console's warm reboot). Safe to call from a signal handler. Returns only on failure.
void RestartProgram();

}  // namespace plat
