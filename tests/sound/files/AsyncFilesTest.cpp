/*
 * Exercises asynchronous reads of a file and the chunked file copier on temporary drives. A read
 * test hands Process a Packet whose words the media object fills in later, then WaitFor keeps
 * calling DoWork until the status leaves kE_PENDING. Sources are filled by Pattern, so bytes read
 * or copied can be checked against their offset. The fixture opens a 1000 byte file for each of
 * its tests, while the copier test stands alone and is driven by repeated Pump calls.
 */
#include "sound/files/XBAsyncFileCopier.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/KernelFileSystem.h"
#include "sound/files/XBAsyncFileMediaObject.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::HostDir;
using tavrin::test::ReadHostFile;
using tavrin::test::WriteHostFile;

std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    // The term i * 7 alone repeats every 256 bytes and would look the same at the start of each
    // copier chunk. Adding i / 251 tells them apart: offsets 0, 131072 and 262144 hold 0, 10 and
    // 20, so a chunk written in the wrong place shows.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

// The inner packet points at this object's own completed and status members. Copying or moving a
// Packet would leave those pointers on the old object, so it must stay where it was built until
// its read has ended.
struct Packet {
    std::vector<std::uint8_t> buffer;
    std::uint32_t completed = 0;
    std::uint32_t status = 0;
    XMEDIAPACKET packet;

    explicit Packet(std::uint32_t size) : buffer(size) {
        packet.mBuffer = buffer.data();
        packet.mMaxSize = size;
        packet.mCompletedSize = &completed;
        packet.mStatus = &status;
    }
};

// The read runs on the kernel's file worker: on a loaded machine it may take a while, so
// the wait is bounded by time (10 s), not by a count of polls.
void WaitFor(XBAsyncFileMediaObject& media, const Packet& packet) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // A packet that is not pending returns at once, so Process has to come first. Running out of
    // time is not reported here; the caller's checks of status and size catch it.
    while (packet.status == std::uint32_t(kE_PENDING) && std::chrono::steady_clock::now() < until) {
        media.DoWork();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

class AsyncFiles : public ::testing::Test {
protected:
    void SetUp() override {
        tavrin::test::UseTemporaryDrives();
        ASSERT_TRUE(WriteHostFile('d', "sound/file.bin", Pattern(1000)));
        ASSERT_EQ(XBAsyncFileMediaObject::Create("d:\\sound\\file.bin", 3, &mMedia), kS_OK);
    }
    void TearDown() override {
        // TearDown also runs when an assertion in SetUp failed, and then there may be no object.
        if (mMedia) mMedia->Release();
    }
    XBAsyncFileMediaObject* mMedia = nullptr;
};

TEST_F(AsyncFiles, AReadAtTheEndGetsTheRestAndTheNextNeedsASeek) {
    std::uint32_t length = 0;
    ASSERT_EQ(mMedia->GetLength(&length), kS_OK);
    EXPECT_EQ(length, 1000u);
    ASSERT_EQ(mMedia->Seek(900, 0), kS_OK);
    Packet packet(512);
    EXPECT_EQ(mMedia->Process(nullptr, &packet.packet), kE_PENDING);
    WaitFor(*mMedia, packet);
    EXPECT_EQ(packet.status, 0u);
    // 512 bytes are asked for at 900, but only 1000 - 900 = 100 remain. The short read still
    // counts as success.
    EXPECT_EQ(packet.completed, 100u);
    EXPECT_EQ(packet.buffer[0], std::uint8_t(Pattern(1000)[900]));
    EXPECT_TRUE(mMedia->IsAtEndOrError());
    Packet next(16);
    // The refusal comes straight from Process, so the same packet can be used again after the
    // seek.
    EXPECT_EQ(mMedia->Process(nullptr, &next.packet), kE_FAIL);
    EXPECT_EQ(mMedia->Seek(0, 0), kS_OK);
    EXPECT_EQ(mMedia->Process(nullptr, &next.packet), kE_PENDING);
    WaitFor(*mMedia, next);
    EXPECT_EQ(next.completed, 16u);
}

TEST_F(AsyncFiles, SeeksStayInsideTheFile) {
    // The length itself is no valid position; 999 is the last one.
    EXPECT_EQ(mMedia->Seek(1000, 0), kE_FAIL);
    EXPECT_EQ(mMedia->Seek(999, 0), kS_OK);
    EXPECT_EQ(mMedia->GetPosition(), 999u);
    // Origin 2 counts from the end, 1000 - 10 = 990, and origin 1 from the current position, 990 +
    // 5 = 995.
    EXPECT_EQ(mMedia->Seek(-10, 2), kS_OK);
    EXPECT_EQ(mMedia->GetPosition(), 990u);
    EXPECT_EQ(mMedia->Seek(5, 1), kS_OK);
    EXPECT_EQ(mMedia->GetPosition(), 995u);
    EXPECT_EQ(mMedia->Seek(0, 7), kE_FAIL);
    XMEDIAINFO info;
    EXPECT_EQ(mMedia->GetInfo(&info), kS_OK);
    EXPECT_EQ(info.mOutputSize, 18432u);
}

TEST_F(AsyncFiles, TheSlotsBoundTheReadsInFlightAndAReleaseAbortsThem) {
    // A large file, so that the reads stay in flight while the fourth is refused.
    ASSERT_TRUE(WriteHostFile('d', "sound/large.bin", Pattern(4 << 20)));
    XBAsyncFileMediaObject* media = nullptr;
    ASSERT_EQ(XBAsyncFileMediaObject::Create("d:\\sound\\large.bin", 3, &media), kS_OK);
    std::vector<Packet> packets;
    packets.reserve(4);  // the packets point at their own words
    for (int i = 0; i < 4; ++i) packets.emplace_back(1 << 20);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(media->Process(nullptr, &packets[i].packet), kE_PENDING);
    EXPECT_EQ(media->Process(nullptr, &packets[3].packet), kE_FAIL);
    // The aborted status is already in each packet when the last Release returns, so the packets
    // must outlive the media object.
    EXPECT_EQ(media->Release(), 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(packets[i].status, std::uint32_t(kE_ABORT)) << i;

    // The object allows as many slots as it was opened with, up to 24.
    XBAsyncFileMediaObject* wide = nullptr;
    EXPECT_EQ(XBAsyncFileMediaObject::Create("d:\\sound\\file.bin", 25, &wide), kE_FAIL);
    if (wide) wide->Release();
    EXPECT_EQ(XBAsyncFileMediaObject::Create("d:\\sound\\missing.bin", 3, &wide), kE_FAIL);
    if (wide) wide->Release();
}

TEST(AsyncFileCopier, CopiesInRotatingChunksEachWrittenWhereItWasRead) {
    tavrin::test::UseTemporaryDrives();
    const std::string source = Pattern(300000);
    ASSERT_TRUE(WriteHostFile('d', "sound/bank.xwb", source));
    plat::CreateDirectory("z:\\sound");  // false when an earlier test made it
    XBAsyncFileCopier copier;
    ASSERT_TRUE(copier.Begin("d:\\sound\\bank.xwb", "z:\\sound\\bank.xwb"));
    EXPECT_EQ(copier.GetSourceSize(), 300000u);
    // Begin has already given out all three chunks, 131072 bytes apart. The last one holds the
    // remaining 300000 - 262144 = 37856 bytes.
    const std::uint32_t offsets[3] = {copier.GetChunk(0).mFileOffset, copier.GetChunk(1).mFileOffset,
                                      copier.GetChunk(2).mFileOffset};
    EXPECT_EQ(offsets[0], 0u);
    EXPECT_EQ(offsets[1], 131072u);
    EXPECT_EQ(offsets[2], 262144u);
    // The bound keeps a stalled copy from hanging the test; the assertion after the loop then
    // fails.
    for (int i = 0; i < 1000000 && !copier.IsDone(); ++i) ASSERT_TRUE(copier.Pump());
    ASSERT_TRUE(copier.IsDone());
    EXPECT_EQ(copier.GetBytesWritten(), 300000u);
    EXPECT_EQ(ReadHostFile(HostDir('z') + "/sound/bank.xwb"), source);

    // An empty source is copied at once.
    ASSERT_TRUE(WriteHostFile('d', "sound/empty.xwb", ""));
    // The same copier is begun again after a finished copy.
    ASSERT_TRUE(copier.Begin("d:\\sound\\empty.xwb", "z:\\sound\\empty.xwb"));
    EXPECT_TRUE(copier.IsDone());
    EXPECT_TRUE(copier.Pump());
    EXPECT_FALSE(copier.Begin("d:\\sound\\missing.xwb", "z:\\sound\\missing.xwb"));
}

}  // namespace
