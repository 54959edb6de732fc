/*
 * Checks that a file loaded into memory can be read both as a block and as a stream, first through
 * KQMMFile and then through the plain KQWholeFile record. The tests write files to the test
 * drives, open them by drive path and compare size, bytes and stream state. The failure cases look
 * at the log too: a missing file is silent, a short read is reported.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/files/KQMMFile.h"
#include "core/streams/KQStreamIO.h"
#include "platform/kernel/KernelDrives.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::ChannelCapture;
using tavrin::test::WriteHostFile;

TEST(MMFile, ServesTheWholeFileInPlace) {
    std::string bytes = "alpha 42\n";
    bytes.push_back('\0');
    // The length is given because the zeros would otherwise end the literal. The file is now 14
    // bytes: nine of text, a zero at 9 and the integer 7 at 10 to 13.
    bytes += std::string("\x07\x00\x00\x00", 4);
    ASSERT_TRUE(WriteHostFile('d', "levels/town.txt", bytes));
    KQMMFile file("d:\\levels\\town.txt");
    std::istream* in = file.GetStreamPtr();
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(file.GetSize(), bytes.size());
    EXPECT_EQ(std::string(static_cast<const char*>(file.GetBaseAddress()), file.GetSize()), bytes);

    std::string word;
    int number = 0;
    *in >> word >> number;
    EXPECT_EQ(word, "alpha");
    EXPECT_EQ(number, 42);
    // Offset 10 is the first byte of the integer, so reading it uses up the file and leaves 0
    // bytes.
    in->seekg(10);
    std::int32_t value = 0;
    KQReadInt32(*in, &value);
    EXPECT_EQ(value, 7);
    std::uint64_t left = 99;
    ASSERT_TRUE(KQStreamBytesLeft(*in, left));
    EXPECT_EQ(left, 0u);
    // Seeks outside the block fail and keep the position.
    in->clear();
    EXPECT_FALSE(in->seekg(100).good());
    in->clear();
    // Four bytes back from the end of 14 is 10. The clear before it is needed because a stream
    // that has failed refuses further seeks.
    EXPECT_TRUE(in->seekg(-4, std::ios::end).good());
    EXPECT_EQ(in->tellg(), std::streampos(10));
}

TEST(MMFile, ZeroByteFileGivesAnEmptyStream) {
    ASSERT_TRUE(WriteHostFile('d', "empty.bin", ""));
    KQMMFile file("d:\\empty.bin");
    ASSERT_NE(file.GetStreamPtr(), nullptr);
    EXPECT_EQ(file.GetSize(), 0u);
    EXPECT_EQ(file.GetStreamPtr()->get(), std::char_traits<char>::eof());
    // The end-of-file state set by the get above shows here because GetStreamPtr returns the same
    // stream each time.
    EXPECT_TRUE(file.GetStreamPtr()->eof());
}

TEST(MMFile, MissingFileIsSilentAndReleasesNothing) {
    ChannelCapture channel(0);
    {
        KQMMFile file("d:\\no\\such.file");
        EXPECT_EQ(file.GetStreamPtr(), nullptr);
        EXPECT_EQ(file.GetBaseAddress(), nullptr);
        EXPECT_EQ(file.Open("d:\\..\\outside"), nullptr);
    }
    // Checked after the inner block, so the destructor's silence is covered as well.
    EXPECT_EQ(channel.Text(), "");
}

// Kernel attribute files claim a size of a whole page but hold a few bytes: the read
// comes up short, as when a file shrinks between sizing and reading.
TEST(MMFile, ShortReadIsLoggedAndGivesNoStream) {
    const char* kernelDir = "/sys/kernel";
    if (!std::filesystem::exists(std::string(kernelDir) + "/uevent_seqnum") ||
        std::filesystem::file_size(std::string(kernelDir) + "/uevent_seqnum") == 0)
        GTEST_SKIP() << "no kernel attribute files here";
    std::string oldRoot = plat::GetDriveRoot('z');
    plat::SetDriveRoot('z', kernelDir);
    ChannelCapture channel(0);
    {
        // No ASSERT is used while z: points at the kernel directory: it would leave the test
        // before the old root is put back.
        KQMMFile file("z:\\uevent_seqnum");
        EXPECT_EQ(file.GetStreamPtr(), nullptr);
        EXPECT_EQ(file.GetBaseAddress(), nullptr);
    }
    plat::SetDriveRoot('z', oldRoot.c_str());
    EXPECT_EQ(channel.Text(), "KQMMFile: Could not read file [z:\\uevent_seqnum]\nError: Handle end of file\n");
}

TEST(MMFile, OpenAgainReplacesTheBlock) {
    ASSERT_TRUE(WriteHostFile('d', "one.txt", "one"));
    ASSERT_TRUE(WriteHostFile('d', "three.txt", "three"));
    KQMMFile file("d:\\one.txt");
    ASSERT_NE(file.Open("d:\\three.txt"), nullptr);
    std::string text;
    *file.GetStreamPtr() >> text;
    EXPECT_EQ(text, "three");
    // A failed open also lets go of the block held before, so the stream of three.txt is gone.
    EXPECT_EQ(file.Open("d:\\missing.txt"), nullptr);
    EXPECT_EQ(file.GetStreamPtr(), nullptr);
}

TEST(MMFile, WholeFileRecordReadsAndReleases) {
    ASSERT_TRUE(WriteHostFile('d', "record.bin", "bytes"));
    KQWholeFile record;
    // The record is cleared before its first use; open and release then work on known fields.
    KQWholeFileClear(record);
    const void* block = KQWholeFileOpen(record, "d:\\record.bin");
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(record.mLoaded);
    EXPECT_EQ(std::string(static_cast<const char*>(block), record.mSize), "bytes");
    // The file handle is already closed once the bytes are in memory.
    EXPECT_FALSE(record.mFile.IsValid());
    KQWholeFileRelease(record);
    EXPECT_FALSE(record.mLoaded);
    EXPECT_EQ(record.mBaseAddress, nullptr);
    EXPECT_EQ(KQWholeFileOpen(record, "d:\\absent.bin"), nullptr);
    KQWholeFileRelease(record);  // nothing to release: no failure
}

}  // namespace
