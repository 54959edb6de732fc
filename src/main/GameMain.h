// The program's main function and the process-wide hooks of the main module: the
// assertion handler, the unhandled-exception filter with its stack report, and the
// reboot on abort. main (src/Main.cpp) reads the host options and calls GameMain.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/kernel/KernelSignals.h"

inline constexpr const char* kVokVersionText = "2.0.0.5";
inline constexpr const char* kVokTitle = "Korrin Vale 2";
inline constexpr std::uint32_t kVokGameNumber = 10003;

// Runs the game: set-up, the game manager's start, the frame loop, shutdown. 0 after a
// normal end, or the first non-zero status of a start-up step (then nothing is shut
// down). The command line is replaced by the launch line (the host's launch-option
// arguments, else the first line of d:\commandLine.txt) when there is one.
int GameMain(void* instance, void* previousInstance, const char* commandLine, std::int32_t showMode);

// The version word of a version text "a.b.c.d": (b & 0xFF) << 24 | (c & 0xFF) << 16 |
// (d & 0xFF); the first field is read and not used.
std::uint32_t VokVersionWord(const char* versionText);

// Reads the first line of d:\commandLine.txt, at most 254 characters, into line (size
// bytes). False when the file cannot be read (line is then empty).
bool VokReadLaunchFile(char* line, std::size_t size);

// The assertion handler of the game (installed before main by the main module).
void VokAssertHandler(const char* file, std::int32_t line, const char* expression);

// The name of a console exception code ("UNKNOWN" for codes not in the table).
const char* VokExceptionName(std::uint32_t code);

// Reports an unhandled exception on channel 0 with the modules and the faulting
// thread's stack; answers 1 (run the handler) without a debugger, 0 with one.
int VokExceptionFilter(std::uint32_t code, const plat::FaultInfo* pointers);
void VokDumpExceptionStack(const plat::FaultInfo* pointers);

// The abort signal's handler when "rebootOnAbortExit" is set: restarts the program.
void RebootOnAbort();

// Installs the fault handlers that route unhandled faults through VokExceptionFilter
// to the disc-error screen.
void VokInstallExceptionHandlers();

// Console switches of the main module.
extern bool gRebootOnAbortExit;
extern bool gAssertWhenDebugging;
extern bool gAssertWhenNotDebugging;
