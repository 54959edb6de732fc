/*
 * Exercises the file calls on the scratch drive z: reading, writing, seeking, replacing, the space
 * limit, a removed drive and the error numbers each failure leaves behind. Further tests put FIFOs
 * and a device where regular files are expected and check that nothing waits on them or opens
 * them, using a helper thread that can be released. A quit signal that must break a blocked read
 * is tried in a child process, and page blocks are allocated and freed at the end.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/kernel/KernelErrors.h"
#include "platform/kernel/KernelFileIO.h"
#include "platform/kernel/KernelFileSystem.h"
#include "platform/kernel/KernelLaunch.h"
#include "platform/kernel/KernelMemory.h"
#include "platform/kernel/KernelSavedGames.h"
#include "platform/kernel/KernelSignals.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::HostDir;
using tavrin::test::ReadHostFile;

// Leaves the test hooks of drive z as it found them.
struct ScratchDrive : ::testing::Test {
    // Runs even when an ASSERT has ended the test early, so that a space limit or a removed drive
    // does not spoil the tests that follow. A limit of 0 means none.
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
    // Overwrites bytes 2 and 3 in place: "0123456789" becomes "01ab456789" and the size stays 10.
    // The null count pointer shows that the caller need not ask how much was written.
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
    // FileClose also invalidates the caller's handle, which is why the second close fails with an
    // invalid handle instead of closing a descriptor number that may have been reused.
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
    // A missing file on a good drive is "file not found"; a path that leaves its drive, or a drive
    // that does not exist, is "path not found".
    for (const Case& c : cases) {
        plat::FileHandle file = plat::FileOpen(c.path, plat::FileAccess::Read, plat::FileDisposition::OpenExisting);
        EXPECT_FALSE(file.IsValid()) << c.path;
        EXPECT_EQ(plat::GetLastError(), c.error) << c.path;
    }
    ASSERT_TRUE(tavrin::test::WriteHostFile('z', "adir/x", "x"));
    // Opening a directory as a file must fail even for reading.
    EXPECT_FALSE(plat::FileOpen("z:\\adir", plat::FileAccess::Read, plat::FileDisposition::OpenExisting).IsValid());
}

TEST_F(ScratchDrive, ReplacePutsTheNewFileInPlace) {
    ASSERT_TRUE(tavrin::test::WriteHostFile('z', "target.bin", "old"));
    ASSERT_TRUE(tavrin::test::WriteHostFile('z', "target.new", "new contents"));
    EXPECT_TRUE(plat::FileReplace("z:\\target.new", "z:\\target.bin"));
    EXPECT_EQ(ReadHostFile(HostDir('z') + "/target.bin"), "new contents");
    // The source name is gone after the replace, so deleting it reports a missing file.
    EXPECT_FALSE(plat::FileDelete("z:\\target.new"));
    EXPECT_EQ(plat::GetLastError(), plat::kErrorFileNotFound);
    EXPECT_FALSE(plat::FileReplace("z:\\target.bin", "u:\\target.bin"));  // across drives
    EXPECT_TRUE(plat::FileDelete("z:\\target.bin"));
}

TEST_F(ScratchDrive, SpaceLimitRefusesWritesPastIt) {
    // Files left by other tests would count against the limit, and the free space expected below
    // is the whole limit.
    std::filesystem::remove_all(HostDir('z'));
    // Four clusters of 16384 bytes, 65536 in all; the four blocks written below use them up
    // exactly, and one more byte is refused.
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
    // Starts at 99 so that the 0 checked below can only have been stored by the failed write.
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
    // The rewritten byte at offset 100 neither took nor freed space.
    ASSERT_TRUE(plat::GetDiskSpace("z:\\", space));
    EXPECT_EQ(space.freeBytesAvailable, 0u);
    plat::FileClose(file);
    EXPECT_TRUE(plat::FileDelete("z:\\big.bin"));
}

TEST_F(ScratchDrive, RemovedDriveFailsEveryCall) {
    plat::FileHandle file = plat::FileOpen("z:\\pulled.bin", plat::FileAccess::ReadWrite, plat::FileDisposition::CreateAlways);
    ASSERT_TRUE(file.IsValid());
    // The file was opened while the drive was present; reads and writes through the old handle
    // must fail too, not just new opens.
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
    // The drive has to be back before the file can be deleted.
    plat::SetDriveRemoved('z', false);
    EXPECT_TRUE(plat::FileDelete("z:\\pulled.bin"));
}

// Runs `open` while `fifo` is a FIFO without a writer. True when it returned within two
// seconds; otherwise a writer comes to release it, and the answer is false.
bool ReturnsWithoutWaiting(const std::string& fifo, const std::function<void()>& open) {
    // Shared with the thread by reference, so the thread must be joined before this function
    // returns.
    std::atomic<bool> done{false};
    std::thread opener([&] {
        open();
        done = true;
    });
    // 200 waits of 10 ms make the two seconds.
    for (int i = 0; i < 200 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Taken before the release loop, since releasing the opener sets `done` as well and would hide
    // that it had been stuck.
    const bool inTime = done;
    while (!done) {
        // With O_NONBLOCK this open fails as long as no reader is waiting, hence the loop. Once it
        // succeeds the blocked open returns, and closing the writer lets a following read see the
        // end of the data.
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    opener.join();
    return inTime;
}

TEST_F(ScratchDrive, FifosAndDevicesAreNeverOpenedForReading) {
    const std::string fifo = HostDir('z') + "/fifo.bin";
    // mkfifo fails when the name exists, so a leftover from an earlier run goes first.
    std::filesystem::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string device = HostDir('z') + "/device.bin";
    std::filesystem::remove(device);
    // /dev/zero never reports an end, so a copy that accepted it would not finish.
    std::filesystem::create_symlink("/dev/zero", device);
    struct Case {
        const char* what;
        // Gets the same file as a host path and as a game path; each case uses the one its call
        // takes.
        std::function<bool(const std::string& host, const char* game)> opens;
    } cases[] = {
        {"a file handle for reading",
         [](const std::string&, const char* game) {
             plat::FileHandle file = plat::FileOpen(game, plat::FileAccess::Read, plat::FileDisposition::OpenExisting);
             bool valid = file.IsValid();
             if (valid) plat::FileClose(file);
             return valid;
         }},
        {"a file handle for writing",
         [](const std::string&, const char* game) {
             // CreateAlways would normally empty or create the file; here it must leave the FIFO
             // alone, which the stat in the loop below confirms.
             plat::FileHandle file =
                 plat::FileOpen(game, plat::FileAccess::ReadWrite, plat::FileDisposition::CreateAlways);
             bool valid = file.IsValid();
             if (valid) plat::FileClose(file);
             return valid;
         }},
        {"an input stream",
         [](const std::string& host, const char*) {
             std::ifstream in;
             return plat::OpenRegularFileStream(host.c_str(), in);
         }},
        {"a copy's source", [](const std::string&, const char* game) { return plat::CopyFile(game, "z:\\copy.bin", false); }},
        {"the launch data",
         [](const std::string& host, const char*) {
             plat::SetLaunchDataFile(host.c_str());
             std::uint32_t type = 0;
             std::uint8_t data[plat::kLaunchDataSize];
             std::uint32_t result = plat::GetLaunchInfo(&type, data);
             // Clears the file again so that later launch queries do not use it.
             plat::SetLaunchDataFile(nullptr);
             return result == plat::kLaunchSuccess;
         }},
    };
    for (const Case& c : cases) {
        for (const auto& [host, game] : {std::pair{fifo, "z:\\fifo.bin"}, std::pair{device, "z:\\device.bin"}}) {
            // Starts as true, so the check below passes only if the call really ran and answered
            // false.
            bool opened = true;
            EXPECT_TRUE(ReturnsWithoutWaiting(fifo, [&] { opened = c.opens(host, game); })) << c.what << " " << game;
            EXPECT_FALSE(opened) << c.what << " " << game;
            struct stat st;
            EXPECT_TRUE(::stat(fifo.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) << c.what << ": left as it was";
        }
    }
    plat::FileHandle file = plat::FileOpen("z:\\fifo.bin", plat::FileAccess::Read, plat::FileDisposition::OpenExisting);
    EXPECT_FALSE(file.IsValid());
    EXPECT_EQ(plat::GetLastError(), plat::kErrorAccessDenied);
}

TEST(SavedGameFifos, AFifoForANameFileOrTheKeyNeitherBlocksNorCounts) {
    tavrin::test::TestUserDrive drive;
    char directory[plat::kMaxSavedGamePath];
    ASSERT_TRUE(plat::CreateSavedGame("U:\\", u"Piped", plat::kSavedGameOpenAlways, directory, sizeof directory));
    // `directory` starts with "U:\", three characters; the next 12 are the saved game's directory
    // name, which is joined to the host root.
    const std::string nameFile = drive.Root() + "/" + std::string(directory + 3, 12) + "/SaveName.dat";
    std::filesystem::remove(nameFile);
    ASSERT_EQ(::mkfifo(nameFile.c_str(), 0600), 0);
    std::vector<plat::SavedGameData> listed;
    EXPECT_TRUE(ReturnsWithoutWaiting(nameFile, [&] {
        // The callback captures nothing, so the list travels through the context pointer.
        plat::EnumerateSavedGames("U:\\", [](const plat::SavedGameData& data, void* context) {
            static_cast<std::vector<plat::SavedGameData>*>(context)->push_back(data);
            return true;
        }, &listed);
    }));
    // The game is still listed, but marked as damaged, because its name could not be read.
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_TRUE(listed[0].damaged);

    const std::string key = drive.Root() + "/SaveKey.bin";
    ASSERT_EQ(::mkfifo(key.c_str(), 0600), 0);
    plat::SignatureContext* context = nullptr;
    // Without a usable key file no signature context is given. SignatureEnd is then called with
    // the null context, which it has to accept.
    EXPECT_TRUE(ReturnsWithoutWaiting(key, [&] { context = plat::SignatureBegin("U:\\", plat::SignatureUse::Sign); }));
    EXPECT_EQ(context, nullptr);
    plat::SignatureEnd(context, nullptr);
}

// In a child: reads from a pipe nobody writes to until `signal` comes; exits 0 when the
// read gave up as aborted with the quit request raised.
[[noreturn]] void ReadUntilSignalled(int signal) {
    alarm(10);  // a read that is not interrupted ends the child here
    plat::InstallQuitSignals();
    int ends[2];
    if (::pipe(ends) != 0) _exit(2);
    // Built by hand around the pipe's reading end. The writing end stays open in this process, so
    // the read waits instead of seeing the end of the data.
    plat::FileHandle file{ends[0], 'd'};
    const pthread_t reader = pthread_self();
    std::thread sender([reader, signal] {
        // Gives the main thread time to enter the read, so that the signal arrives while it is
        // blocked.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // Aimed at the reading thread: a signal to the whole process could be handled on another
        // thread and leave the read waiting.
        pthread_kill(reader, signal);
    });
    char byte = 0;
    // Starts at 7 so that the 0 required for success must come from FileRead.
    std::uint32_t got = 7;
    const bool read = plat::FileRead(file, &byte, 1, &got);
    const bool aborted = plat::GetLastError() == plat::kErrorOperationAborted;
    sender.join();
    // _exit ends the child without running destructors or exit handlers. The code is 0 only if the
    // read failed, returned no bytes, reported an abort and the quit request is set.
    _exit(!read && got == 0 && aborted && plat::IsQuitRequested() ? 0 : 1);
}

// A quit signal ends a read that waits for data, whichever of the three it is.
TEST(FileReadDeathTest, AQuitSignalInterruptsABlockedRead) {
    // This style starts the test program afresh for the child instead of continuing from a bare
    // fork, which matters because threads are in use.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        EXPECT_EXIT(ReadUntilSignalled(signal), ::testing::ExitedWithCode(0), "") << signal;
}

TEST(PageBlocks, ZeroBytesStillGiveABlock) {
    // Covers nothing, one byte, 4096 bytes and a size that is no multiple of 4096. Filling the
    // block shows that all requested bytes are writable, and PageFree is given the size that was
    // allocated.
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{4096}, std::size_t{70000}}) {
        void* block = plat::PageAlloc(size);
        ASSERT_NE(block, nullptr) << size;
        std::memset(block, 0xAB, size);
        plat::PageFree(block, size);
    }
}

}  // namespace
