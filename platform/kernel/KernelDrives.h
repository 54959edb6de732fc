// The drive map: game paths on d: (data), t: (packages), u: (saves) and z: (scratch)
// become host paths under configurable directories. Writes to d: go to the run
// directory, so the bundled data is never written. Paths that try to leave their drive
// ("..") or name an unknown drive are refused.
#pragma once

#include <cstddef>

namespace plat {

enum class PathUse { Read, Write };

// Sets the host directory behind a drive letter ('d', 't', 'u' or 'z', either case).
// Answers false for another letter or a directory longer than the map can hold.
bool SetDriveRoot(char drive, const char* hostDirectory);
const char* GetDriveRoot(char drive);

// Sets the host directory that receives the files the program writes to d:\ (logs).
bool SetRunDirectory(const char* hostDirectory);
const char* GetRunDirectory();

// Turns a game path into a host path in out (size outSize, always terminated on
// success). A path without a drive is taken relative to d:\. Both '\' and '/'
// separate directories. Answers false, leaving out empty, when the path is refused
// or does not fit. For PathUse::Write the drive's directory is created if missing.
bool MapPath(const char* gamePath, PathUse use, char* out, std::size_t outSize);

// Creates a host directory and its missing parents; true when it exists afterwards.
bool MakeHostDirectories(const char* hostDirectory);

}  // namespace plat
