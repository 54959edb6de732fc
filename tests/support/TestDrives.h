// Test helpers: temporary drive directories and capture of a debugging channel.
// UseTemporaryDrives is called once by the common test main.
#pragma once

#include <cstdint>
#include <string>

namespace tavrin::test {

// Points d:, t:, u:, z: and the run directory at subdirectories of a new temporary
// directory (removed at exit). Answers its host path.
const std::string& UseTemporaryDrives();

// The host directory behind a drive letter, or the run directory for 'r'.
std::string HostDir(char drive);

// Writes a host file under a drive (creating its directories); true on success.
bool WriteHostFile(char drive, const std::string& relativePath, const std::string& bytes);
std::string ReadHostFile(const std::string& hostPath);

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
