/*
 * Checks that FindFile finds files and directories on different drives and reports write times in
 * 100-nanosecond units, and that a failed search leaves the caller's value alone.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/kernel/KernelFiles.h"
#include "support/TestDrives.h"

namespace {

TEST(Files, FindsFilesAndTheirWriteTimes) {
    using tavrin::test::HostDir;
    using tavrin::test::WriteHostFile;
    ASSERT_TRUE(WriteHostFile('d', "maps/old.xmap", "old"));
    ASSERT_TRUE(WriteHostFile('t', "pack/new.xmap", "new"));
    const auto now = std::filesystem::file_time_type::clock::now();
    // Sets both write times from one `now`, so their distance is known: two hours less one second.
    std::filesystem::last_write_time(HostDir('d') + "/maps/old.xmap", now - std::chrono::hours(2));
    std::filesystem::last_write_time(HostDir('t') + "/pack/new.xmap", now - std::chrono::seconds(1));

    std::uint64_t oldTime = 0;
    std::uint64_t newTime = 0;
    EXPECT_TRUE(plat::FindFile("d:\\maps\\old.xmap", &oldTime));
    EXPECT_TRUE(plat::FindFile("t:\\pack\\new.xmap", &newTime));
    EXPECT_TRUE(plat::FindFile("d:\\maps", nullptr)) << "directories are found too";
    // Two hours in 100-nanosecond units, give or take the file system's resolution.
    const std::uint64_t twoHours = 2ull * 3600 * 10000000;
    // The expected distance is 7199 seconds, or 71990000000 units; the tolerance of 20000000 units
    // is two seconds.
    EXPECT_NEAR(static_cast<double>(newTime - oldTime), static_cast<double>(twoHours - 10000000), 20000000.0);
    // After 2020-01-01 in the console's epoch of 1601.
    EXPECT_GT(oldTime, 132223104000000000ull);

    // 77 must survive a missing file, an escaping path, an unknown drive and a null path.
    std::uint64_t untouched = 77;
    EXPECT_FALSE(plat::FindFile("d:\\maps\\missing.xmap", &untouched));
    EXPECT_FALSE(plat::FindFile("d:\\..\\outside", &untouched));
    EXPECT_FALSE(plat::FindFile("q:\\x", &untouched));
    EXPECT_FALSE(plat::FindFile(nullptr, &untouched));
    EXPECT_EQ(untouched, 77u);
}

}  // namespace
