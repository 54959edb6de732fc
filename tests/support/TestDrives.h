// Test helpers: temporary drive directories and capture of a debugging channel.
// UseTemporaryDrives is called once by the common test main.
#pragma once

#include <cstdint>
#include <string>

namespace tavrin::test {

// Points d:, t:, u:, z: and the run directory at subdirectories of a new temporary
// directory (removed at exit). Answers its host path. A death-test child started anew
// uses its parent's directory instead, so that nothing is left behind when it dies.
const std::string& UseTemporaryDrives();

// The host directory behind a drive letter, or the run directory for 'r'.
std::string HostDir(char drive);

// Writes a host file under a drive (creating its directories); true on success.
bool WriteHostFile(char drive, const std::string& relativePath, const std::string& bytes);
std::string ReadHostFile(const std::string& hostPath);
// Copies a host file to a path under a drive; false when it cannot be read or written.
bool CopyHostFile(char drive, const std::string& hostPath, const std::string& relativePath);
// Copies every file of a host directory (not its subdirectories) into a directory under a
// drive; false at the first file that cannot be copied, or when the directory is missing.
bool CopyHostDirectory(char drive, const std::string& hostDir, const std::string& relativeDir);

// Gives u: a directory of its own, named after the running test, below the temporary
// drives while it lives; then u: is back where it was, present and without a space limit.
class TestUserDrive {
public:
    TestUserDrive();
    ~TestUserDrive();
    TestUserDrive(const TestUserDrive&) = delete;
    TestUserDrive& operator=(const TestUserDrive&) = delete;

    const std::string& Root() const { return mRoot; }  // the host directory

private:
    std::string mRoot;
    std::string mPreviousRoot;
};

// Creates debugging channel `index` for the lifetime of the object with its debug
// output off, and collects everything flushed to it.
class ChannelCapture {
public:
    explicit ChannelCapture(std::uint16_t index = 0);
    ~ChannelCapture();
    ChannelCapture(const ChannelCapture&) = delete;
    ChannelCapture& operator=(const ChannelCapture&) = delete;

    const std::string& Text() const;
    void Clear();

private:
    std::uint16_t mIndex;
};

}  // namespace tavrin::test
