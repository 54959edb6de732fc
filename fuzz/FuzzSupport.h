// Shared by the fuzz targets: malformed input is expected to raise assertions and fatal
// errors, so a target installs handlers that let the code go on, and may count the latter.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/debug/KQAssert.h"
#include "core/debug/KQFatalError.h"
#include "platform/kernel/KernelDrives.h"

namespace tavrin::fuzz {

// Reads a fuzz input front to back: single bytes and trivially copyable values, zero bytes
// past its end (a value cut by the end keeps the bytes that were there).
class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : mData(data), mSize(size) {}
    bool More() const { return mAt < mSize; }
    std::uint8_t Byte() { return mAt < mSize ? mData[mAt++] : 0; }
    template <typename T>
    T Value() {
        T value{};
        const std::size_t n = mAt + sizeof(T) <= mSize ? sizeof(T) : mSize - mAt;
        std::memcpy(&value, mData + mAt, n);
        mAt += n;
        return value;
    }

private:
    const std::uint8_t* mData;
    std::size_t mSize;
    std::size_t mAt = 0;
};

// Fatal errors raised since the target last set it to 0.
inline int& FatalErrorCount() {
    static int count = 0;
    return count;
}

inline void IgnoreAssert(const char*, std::int32_t, const char*) {}

inline int CountFatalError(std::int32_t) {
    ++FatalErrorCount();
    return 0;
}

// Assertions report nothing; fatal errors are counted and answer 0, so the caller goes on.
inline void IgnoreAssertsAndFatalErrors() {
    KQSetAssertHandler(&IgnoreAssert);
    KQSetFatalErrorHandler(&CountFatalError);
}

// For a streamable that read successfully: reading its written form into a fresh object
// writes the same bytes again.
template <typename Streamable>
void CheckReadsBackTheSameBytes(const Streamable& object) {
    std::ostringstream out;
    object.Write(out);
    Streamable again;
    std::istringstream back(out.str());
    again.Read(back);
    std::ostringstream twice;
    again.Write(twice);
    if (!back || twice.str() != out.str()) std::abort();
}

// The same, and its written form is exactly GetStreamSize bytes.
template <typename Streamable>
void CheckWritesBackTheSameBytes(const Streamable& object) {
    std::ostringstream out;
    object.Write(out);
    if (out.str().size() != object.GetStreamSize()) std::abort();
    Streamable again;
    std::istringstream back(out.str());
    again.Read(back);
    std::ostringstream twice;
    again.Write(twice);
    if (!back || twice.str() != out.str()) std::abort();
}

// Maps a drive letter to a fresh temporary directory, removed when the target exits.
// False when the directory cannot be made.
inline bool MountScratchDrive(char letter) {
    static std::vector<std::string> roots;
    std::string pattern = (std::filesystem::temp_directory_path() / "tavrin-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return false;
    if (roots.empty()) {
        std::atexit([] {
            std::error_code ec;
            for (const std::string& root : roots) std::filesystem::remove_all(root, ec);
        });
    }
    roots.push_back(pattern);
    plat::SetDriveRoot(letter, roots.back().c_str());
    return true;
}

}  // namespace tavrin::fuzz
