/*
 * Maps the emulated drives to host directories below one temporary root, moves files in and out of
 * them, and records debugging channels as text. The root is process-wide state that the first call
 * of UseTemporaryDrives fills and later calls just return. The file helpers look a drive up anew
 * at each call, so while a TestUserDrive lives they follow u: to its own directory. Captured text
 * sits in one string per channel, which a capture clears when it starts and when it ends.
 */
#include "support/TestDrives.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "core/debug/KQDebugger.h"
#include "platform/kernel/KernelDrives.h"
#include "platform/kernel/KernelFileIO.h"

namespace tavrin::test {

namespace {
std::string gRoot;
std::string gCaptured[kMaxNumDebuggers];

// The variable through which a test program hands its temporary directory to the
// death-test children it starts anew (they run main again, then die without cleaning up).
constexpr const char* kRootVariable = "TAVRIN_TEST_ROOT";

// A death-test child, forked or started anew with the flag that names its test.
bool InDeathTestChild() {
    return testing::internal::InDeathTestChild() || !GTEST_FLAG_GET(internal_run_death_test).empty();
}

// Only the program that made the directory removes it: a death-test child that ends
// through exit must not take the directory from under its parent.
void RemoveRoot() {
    std::error_code ec;
    if (!gRoot.empty() && !InDeathTestChild()) std::filesystem::remove_all(gRoot, ec);
}

// The output callback receives the text alone, so the channel's index is fixed at compile time,
// with one function for each channel.
template <std::uint16_t Index>
void Collect(const char* text) {
    gCaptured[Index] += text;
}

using Collector = void (*)(const char*);
// Entry i must be Collect<i>, since a capture picks its callback by channel index.
constexpr Collector kCollectors[kMaxNumDebuggers] = {Collect<0>, Collect<1>, Collect<2>, Collect<3>, Collect<4>,
                                                     Collect<5>, Collect<6>, Collect<7>, Collect<8>, Collect<9>};
}  // namespace

const std::string& UseTemporaryDrives() {
    if (!gRoot.empty()) return gRoot;
    const char* inherited = std::getenv(kRootVariable);
    // The variable counts in a child only: any other program that finds it set still makes a
    // directory of its own.
    if (InDeathTestChild() && inherited && *inherited) {
        gRoot = inherited;  // the parent's directory, which the parent removes
    } else {
        std::string pattern = (std::filesystem::temp_directory_path() / "tavrin-test-XXXXXX").string();
        // mkdtemp overwrites the six X's in place, so afterwards the string holds the name of the
        // directory made.
        if (!mkdtemp(pattern.data())) std::abort();
        gRoot = pattern;
        setenv(kRootVariable, gRoot.c_str(), 1);
        // A forked child inherits this registration too, which is why RemoveRoot asks again who is
        // running.
        std::atexit(RemoveRoot);
    }
    const struct { char drive; const char* name; } drives[] = {{'d', "data"}, {'t', "packages"}, {'u', "userdata"}, {'z', "scratch"}};
    for (const auto& d : drives) {
        std::string dir = gRoot + "/" + d.name;
        std::filesystem::create_directories(dir);
        plat::SetDriveRoot(d.drive, dir.c_str());
    }
    std::string run = gRoot + "/run";
    std::filesystem::create_directories(run);
    plat::SetRunDirectory(run.c_str());
    return gRoot;
}

std::string HostDir(char drive) {
    if (drive == 'r') return plat::GetRunDirectory();
    const char* root = plat::GetDriveRoot(drive);
    return root ? root : "";
}

bool WriteHostFile(char drive, const std::string& relativePath, const std::string& bytes) {
    // A relative path with a leading slash would replace the drive's directory here instead of
    // extending it.
    std::filesystem::path path = std::filesystem::path(HostDir(drive)) / relativePath;
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// A missing file and an empty one both answer "".
std::string ReadHostFile(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool CopyHostFile(char drive, const std::string& hostPath, const std::string& relativePath) {
    std::ifstream in(hostPath, std::ios::binary);
    if (!in) return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return WriteHostFile(drive, relativePath, bytes.str());
}

bool CopyHostDirectory(char drive, const std::string& hostDir, const std::string& relativeDir) {
    std::error_code ec;
    std::filesystem::directory_iterator it(hostDir, ec);
    if (ec) return false;
    for (const auto& entry : it) {
        if (!entry.is_regular_file()) continue;
        if (!CopyHostFile(drive, entry.path().string(), relativeDir + "/" + entry.path().filename().string())) {
            return false;
        }
    }
    return true;
}

// The old root is read before the body moves u:. This needs a running test, since
// current_test_info is null outside one.
TestUserDrive::TestUserDrive() : mPreviousRoot(HostDir('u')) {
    mRoot = UseTemporaryDrives() + "/user-" + testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(mRoot);
    plat::SetDriveRoot('u', mRoot.c_str());
}

TestUserDrive::~TestUserDrive() {
    plat::SetDriveSpaceLimit('u', 0);
    plat::SetDriveRemoved('u', false);
    plat::SetDriveRoot('u', mPreviousRoot.c_str());
}

ChannelCapture::ChannelCapture(std::uint16_t index) : mIndex(index) {
    gCaptured[index].clear();
    KQDebugger* channel = KQDebugger::Create(20, index);
    channel->SetDebugOutput(false);
    channel->SetOutputCallback(kCollectors[index]);
}

ChannelCapture::~ChannelCapture() {
    KQDebugger* channel = KQDebugger::Get(mIndex);
    // The channel's slot is emptied before the object is deleted, so that no lookup by index finds
    // a dead channel.
    KQDebugger::SetInstance(nullptr, mIndex);
    delete channel;
    gCaptured[mIndex].clear();
}

const std::string& ChannelCapture::Text() const { return gCaptured[mIndex]; }

void ChannelCapture::Clear() { gCaptured[mIndex].clear(); }

}  // namespace tavrin::test
