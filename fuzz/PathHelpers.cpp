// Runs every path helper on paths from arbitrary bytes (file names come from data files
// and package directories): the buffer forms must keep to the size they are given, and
// the string forms must keep the parts they promise.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "core/files/KQPath.h"
#include "core/text/KQString.h"

namespace {

// Fills a guarded buffer through one buffer form and checks nothing outside it changed.
void CheckBufferForm(bool (*function)(char*, std::size_t, const char*), const char* path, std::size_t outSize) {
    char buffer[64 + 2];
    std::memset(buffer, '#', sizeof buffer);
    char* out = buffer + 1;
    const bool ok = function(out, outSize, path);
    if (buffer[0] != '#') std::abort();
    for (std::size_t i = outSize; i < 64 + 1; ++i) {
        if (out[i] != '#') std::abort();
    }
    if (outSize > 0 && std::memchr(out, 0, outSize) == nullptr) std::abort();
    if (!ok && outSize > 0 && out[0] != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    if (size < 1) return 0;
    const std::size_t outSize = data[0] % 65;  // 0 to 64
    // The rest: a path, a zero byte and an argument for the editing forms.
    std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t split = rest.find('\0');
    const std::string pathText = rest.substr(0, split);
    const std::string argumentText = split == std::string::npos ? std::string() : rest.substr(split + 1).c_str();

    CheckBufferForm(KQGetFileNameFromPath, pathText.c_str(), outSize);
    CheckBufferForm(KQGetDirectoryFromPath, pathText.c_str(), outSize);
    CheckBufferForm(KQStripExtension, pathText.c_str(), outSize);

    const KQString path(pathText.c_str());
    const KQString argument(argumentText.c_str());
    const KQString fileName = KQGetFileName(path);
    const KQString drive = KQStripPathToDrive(path);
    const KQString directory = KQGetDirectory(path);
    KQGetFileBaseName(path);
    KQGetFileExtension(path);
    // The drive, directory and file name are pieces of the path in that order; they
    // make it up whole unless the file name holds the colon (a path without backslashes).
    if (drive.LengthGreaterThanZero() && !path.StartsWith(drive)) std::abort();
    if (!path.EndsWith(fileName)) std::abort();
    if (std::strchr(fileName.CStr(), ':') == nullptr &&
        drive.Length() + directory.Length() + fileName.Length() != path.Length()) {
        std::abort();
    }

    KQString edited = path;
    KQChangeFileExtension(edited, argument);
    edited = path;
    KQSetFileName(edited, argument);
    if (!edited.EndsWith(argument)) std::abort();
    edited = path;
    KQSetFileBaseName(edited, argument);
    edited = path;
    KQStripToFileBaseName(edited);
    edited = path;
    KQSetPathDirectory(edited, argument);
    edited = path;
    KQChangeRoot(edited, argument);
    if (argument.LengthGreaterThanZero() && !edited.StartsWith(argument)) std::abort();
    return 0;
}
