#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/kernel/KernelErrors.h"
#include "platform/kernel/KernelFileIO.h"
#include "platform/kernel/KernelMemory.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::HostDir;
using tavrin::test::ReadHostFile;

// Leaves the test hooks of drive z as it found them.
struct ScratchDrive : ::testing::Test {
    void TearDown() override {
        plat::SetDriveSpaceLimit('z', 0);
        plat::SetDriveRemoved('z', false);
    }
};

TEST_F(ScratchDrive, WritesSeeksAndReadsBack) {
    plat::FileHandle file = plat::FileOpen("z:\\io.bin", plat::FileAccess::ReadWrite, plat::FileDisposition::CreateAlways);
    ASSERT_TRUE(file.IsValid());
    std::uint32_t done = 0;
    EXPECT_TRUE(plat::FileWrite(file, "0123456789", 10, &done));
    EXPECT_EQ(done, 10u);
    EXPECT_TRUE(plat::FileSeek(file, 2));
    EXPECT_TRUE(plat::FileWrite(file, "ab", 2, nullptr));
    std::uint64_t size = 0;
    EXPECT_TRUE(plat::FileGetSize(file, &size));
    EXPECT_EQ(size, 10u);
    EXPECT_TRUE(plat::FileSeek(file, 0));
    char buffer[16] = {};
    EXPECT_TRUE(plat::FileRead(file, buffer, sizeof buffer, &done));  // short at the end, still true
    EXPECT_EQ(done, 10u);
    EXPECT_EQ(std::string(buffer, done), "01ab456789");
    EXPECT_TRUE(plat::FileClose(file));
    EXPECT_FALSE(file.IsValid());
    EXPECT_FALSE(plat::FileClose(file));
    EXPECT_EQ(plat::GetLastError(), plat::kErrorInvalidHandle);
}

TEST_F(ScratchDrive, FailuresCarryTheConsoleErrorNumbers) {
    struct Case {
        const char* path;
        std::uint32_t error;
    } cases[] = {
        {"z:\\missing.bin", plat::kErrorFileNotFound},
        {"z:\\..\\escape.bin", plat::kErrorPathNotFound},
        {"q:\\nodrive.bin", plat::kErrorPathNotFound},
    };
    for (const Case& c : cases) {
        plat::FileHandle file = plat::FileOpen(c.path, plat::FileAccess::Read, plat::FileDisposition::OpenExisting);
        EXPECT_FALSE(file.IsValid()) << c.path;
        EXPECT_EQ(plat::GetLastError(), c.error) << c.path;
    }
    ASSERT_TRUE(tavrin::test::WriteHostFile('z', "adir/x", "x"));
    EXPECT_FALSE(plat::FileOpen("z:\\adir", plat::FileAccess::Read, plat::FileDisposition::OpenExisting).IsValid());
}

TEST_F(ScratchDrive, ReplacePutsTheNewFileInPlace) {
    ASSERT_TRUE(tavrin::test::WriteHostFile('z', "target.bin", "old"));
    ASSERT_TRUE(tavrin::test::WriteHostFile('z', "target.new", "new contents"));
    EXPECT_TRUE(plat::FileReplace("z:\\target.new", "z:\\target.bin"));
    EXPECT_EQ(ReadHostFile(HostDir('z') + "/target.bin"), "new contents");
    EXPECT_FALSE(plat::FileDelete("z:\\target.new"));
    EXPECT_EQ(plat::GetLastError(), plat::kErrorFileNotFound);
    EXPECT_FALSE(plat::FileReplace("z:\\target.bin", "u:\\target.bin"));  // across drives
    EXPECT_TRUE(plat::FileDelete("z:\\target.bin"));
}

TEST_F(ScratchDrive, SpaceLimitRefusesWritesPastIt) {
    std::filesystem::remove_all(HostDir('z'));
    plat::SetDriveSpaceLimit('z', 4 * 16384);
    EXPECT_EQ(plat::GetDiskClusterSize("z:\\"), 16384u);
    plat::DiskSpace space;
    ASSERT_TRUE(plat::GetDiskSpace("z:\\", space));
    EXPECT_EQ(space.totalBytes, 4u * 16384);
    EXPECT_EQ(space.freeBytesAvailable, 4u * 16384);

    plat::FileHandle file = plat::FileOpen("z:\\big.bin", plat::FileAccess::ReadWrite, plat::FileDisposition::CreateAlways);
    ASSERT_TRUE(file.IsValid());
    std::string block(16384, 'x');
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(plat::FileWrite(file, block.data(), 16384, nullptr)) << i;
    std::uint32_t done = 99;
    EXPECT_FALSE(plat::FileWrite(file, "y", 1, &done));
    EXPECT_EQ(plat::GetLastError(), plat::kErrorDiskFull);
    EXPECT_EQ(done, 0u);
    std::uint64_t size = 0;
    EXPECT_TRUE(plat::FileGetSize(file, &size));
    EXPECT_EQ(size, 4u * 16384);  // nothing of the refused write landed
    // Rewriting inside the file needs no new space.
    EXPECT_TRUE(plat::FileSeek(file, 100));
    EXPECT_TRUE(plat::FileWrite(file, "y", 1, nullptr));
    ASSERT_TRUE(plat::GetDiskSpace("z:\\", space));
    EXPECT_EQ(space.freeBytesAvailable, 0u);
    plat::FileClose(file);
    EXPECT_TRUE(plat::FileDelete("z:\\big.bin"));
}

TEST_F(ScratchDrive, RemovedDriveFailsEveryCall) {
    plat::FileHandle file = plat::FileOpen("z:\\pulled.bin", plat::FileAccess::ReadWrite, plat::FileDisposition::CreateAlways);
    ASSERT_TRUE(file.IsValid());
    plat::SetDriveRemoved('z', true);
    EXPECT_TRUE(plat::IsDriveRemoved("Z:\\x"));
    EXPECT_FALSE(plat::FileWrite(file, "a", 1, nullptr));
    EXPECT_EQ(plat::GetLastError(), plat::kErrorDeviceNotConnected);
    char c;
    EXPECT_FALSE(plat::FileRead(file, &c, 1, nullptr));
    EXPECT_EQ(plat::GetLastError(), plat::kErrorDeviceNotConnected);
    EXPECT_FALSE(plat::FileOpen("z:\\other.bin", plat::FileAccess::ReadWrite, plat::FileDisposition::CreateAlways).IsValid());
    EXPECT_EQ(plat::GetLastError(), plat::kErrorDeviceNotConnected);
    plat::DiskSpace space;
    EXPECT_FALSE(plat::GetDiskSpace("z:\\", space));
    EXPECT_EQ(plat::GetDiskClusterSize("z:\\"), 0u);
    EXPECT_TRUE(plat::FileClose(file));  // closing always works
    plat::SetDriveRemoved('z', false);
    EXPECT_TRUE(plat::FileDelete("z:\\pulled.bin"));
}

TEST(PageBlocks, ZeroBytesStillGiveABlock) {
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{4096}, std::size_t{70000}}) {
        void* block = plat::PageAlloc(size);
        ASSERT_NE(block, nullptr) << size;
        std::memset(block, 0xAB, size);
        plat::PageFree(block, size);
    }
}

}  // namespace
