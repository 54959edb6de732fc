// Downloadable content packages: each package is a directory under the t:\ drive with
// a "contentmeta.xbx" that names it and lists a SHA-1 signature for each of its files.
// Enumerate, check signatures, write the metadata (tools and tests), and remove.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat {

// The file in a package's root that describes it. Its text form, one item a line:
//   TavrinContent 1
//   offering <16 hex digits>
//   flags <8 hex digits>
//   name <display name, UTF-8>
//   file <40 hex digits of SHA-1> <size in bytes> <path relative to the root>
// Paths use backslashes; lines end with a line feed.
inline constexpr const char* kContentMetaFileName = "contentmeta.xbx";

inline constexpr std::size_t kContentSignatureSize = 20;
inline constexpr std::size_t kContentDirectoryMax = 260;
inline constexpr std::size_t kContentDisplayNameMax = 128;

struct ContentData {
    std::uint64_t offeringId = 0;
    std::uint32_t flags = 0;
    char directory[kContentDirectoryMax] = {};              // game path without a trailing backslash
    char16_t displayName[kContentDisplayNameMax] = {};      // terminated
};

// Enumeration handle; kInvalidContentFind (all bits set) when none is open.
using ContentFindHandle = std::uintptr_t;
inline constexpr ContentFindHandle kInvalidContentFind = ~static_cast<ContentFindHandle>(0);

// Starts enumerating the packages under rootGamePath (normally "t:\") in the order of
// their directory names. offeringFilter 0 takes every package, any other value only
// that offering. Answers kInvalidContentFind, with the last error set, when there is
// none; otherwise data holds the first package.
ContentFindHandle FindFirstContent(const char* rootGamePath, std::uint64_t offeringFilter, ContentData* data);
// The next package; false (last error kError_NoMoreFiles) when none is left.
bool FindNextContent(ContentFindHandle handle, ContentData* data);
void FindContentClose(ContentFindHandle handle);

// Removes a package directory with everything in it. Only a directory below the
// t:\ drive's root is removed.
bool RemoveContent(const char* packageGamePath);

// The signature table of one package, read from its contentmeta.xbx; null (last error
// set) when the file is missing or not a content description.
struct ContentSignatures;
ContentSignatures* OpenContentSignatures(const char* packageGamePath);
// Looks a file up by its path relative to the package root (case does not matter,
// either separator). False when the table has no such file or records another size.
bool FindContentSignature(const ContentSignatures* table, const char* relativePath, std::uint64_t size,
                          std::uint8_t signature[kContentSignatureSize]);
void CloseContentSignatures(ContentSignatures* table);

// SHA-1 over data given piece by piece.
class ContentSignatureBuilder {
public:
    ContentSignatureBuilder();
    ~ContentSignatureBuilder();
    ContentSignatureBuilder(const ContentSignatureBuilder&) = delete;
    ContentSignatureBuilder& operator=(const ContentSignatureBuilder&) = delete;

    void Update(const void* data, std::size_t size);
    // Writes the signature and starts over; false when the hash library failed.
    bool Finish(std::uint8_t signature[kContentSignatureSize]);

private:
    void* mContext;
};

bool CalculateContentSignature(const void* data, std::size_t size, std::uint8_t signature[kContentSignatureSize]);

// Writes contentmeta.xbx for a package directory: the header and a signature for every
// file below it except contentmeta.xbx itself. For tools and tests.
bool WriteContentMeta(const char* packageGamePath, std::uint64_t offeringId, std::uint32_t flags,
                      const char16_t* displayName);

}  // namespace plat
