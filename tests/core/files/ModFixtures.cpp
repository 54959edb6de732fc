/*
 * Gives each mod test its own empty drives and fills them with content packages. FreshDrives
 * redirects three drive letters and puts the old roots back when destroyed; MakePackage writes
 * through t:, so it needs a FreshDrives alive to keep packages of different tests apart.
 */
#include "ModFixtures.h"

#include <algorithm>
#include <atomic>
#include <filesystem>

#include "platform/kernel/KernelContent.h"
#include "platform/kernel/KernelDrives.h"
#include "support/TestDrives.h"

namespace tavrin::test {

namespace {
constexpr char kDrives[3] = {'d', 't', 'z'};
std::atomic<int> gNextSet{0};
}  // namespace

FreshDrives::FreshDrives() {
    // The counter gives every instance a new directory, so files left by an earlier test are not
    // seen.
    const std::string base = UseTemporaryDrives() + "/fresh" + std::to_string(gNextSet++);
    for (int i = 0; i < 3; ++i) {
        mPrevious[i] = plat::GetDriveRoot(kDrives[i]);
        const std::string dir = base + "/" + kDrives[i];
        std::filesystem::create_directories(dir);
        plat::SetDriveRoot(kDrives[i], dir.c_str());
    }
}

FreshDrives::~FreshDrives() {
    for (int i = 0; i < 3; ++i) plat::SetDriveRoot(kDrives[i], mPrevious[i].c_str());
}

void MakePackage(const std::string& name, std::uint64_t offeringId, const FileList& files,
                 const std::u16string& displayName) {
    std::string listing;
    bool ownListing = false;
    for (const auto& [path, bytes] : files) {
        // A failed ASSERT leaves this function but not the calling test, which goes on with an
        // incomplete package.
        ASSERT_TRUE(WriteHostFile('t', name + "/" + path, bytes));
        if (path == "directory.txt") ownListing = true;
        std::string line = path;
        std::replace(line.begin(), line.end(), '/', '\\');
        listing += line + "\n";
    }
    if (!ownListing) {
        ASSERT_TRUE(WriteHostFile('t', name + "/directory.txt", listing));
    }
    const std::string game = "t:\\" + name;
    // Written last, so that it covers the files as they now stand, the listing included. A test
    // that changes a file afterwards gets a package that fails validation.
    ASSERT_TRUE(plat::WriteContentMeta(game.c_str(), offeringId, 0, displayName.c_str()));
}

}  // namespace tavrin::test
