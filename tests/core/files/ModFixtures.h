// Fixtures of the mod file system tests: fresh d: and t: directories for each test,
// and content packages written the way a download leaves them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tavrin::test {

// Points d:, t: and z: at empty directories of their own until destroyed.
class FreshDrives {
public:
    FreshDrives();
    ~FreshDrives();
    FreshDrives(const FreshDrives&) = delete;
    FreshDrives& operator=(const FreshDrives&) = delete;

private:
    std::string mPrevious[3];
};

using FileList = std::vector<std::pair<std::string, std::string>>;  // relative path, bytes

// Writes a package directory t:\<name> with the files, a "directory.txt" listing them
// (backslashes) unless the list has its own, and a contentmeta.xbx that signs them all.
void MakePackage(const std::string& name, std::uint64_t offeringId, const FileList& files,
                 const std::u16string& displayName = u"Package");

}  // namespace tavrin::test
