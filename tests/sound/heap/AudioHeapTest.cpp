/*
 * Runs the audio heap against bank files written to temporary drives, with a clock that moves only
 * when a test moves it. The fixture writes the banks, installs the clock, initializes the heap and
 * finishes the caching, in that order. Loads are asynchronous: LoadSound starts one, and repeated
 * Update calls carry it on until the state in the request changes. The tests follow reference
 * counts, cached sounds, the block list and the speech banks; the last one builds its own heap
 * over a damaged bank.
 */
#include "sound/heap/XBAudioHeapMgr.h"

#include <gtest/gtest.h>

#include <cstring>

#include "sound/FixtureBanks.h"
#include "sound/banks/WaveReadRequest.h"
#include "sound/banks/XBAsyncWaveBankReader.h"
#include "sound/device/WaveBankEntry.h"
#include "sound/files/XBMediaPacket.h"

namespace {

using tavrin::test::PcmEntries;
using tavrin::test::WriteBank;

// Shared by all the tests of the fixture, so SetUp puts it back to 1.
std::uint64_t gNow = 1;
std::uint64_t TestTime() { return gNow; }
// One second in ticks of 100 nanoseconds, the unit of gNow.
constexpr std::uint64_t kSecond = 10000000;

constexpr std::uint32_t kSoundBytes = 102400;  // 200 units of 512

class AudioHeap : public ::testing::Test {
protected:
    void SetUp() override {
        tavrin::test::UseTemporaryDrives();
        gNow = 1;
        // Bank 0 (ids 0-55) and bank 1 (66-665) hold sounds; the others are small banks.
        ASSERT_TRUE(WriteBank("base_fx.xwb", PcmEntries(56, 1000)));
        // Bank 1: sixty sounds of their own, the rest sharing one wave (a small file).
        std::vector<WaveBankEntrySource> cached = PcmEntries(600, kSoundBytes);
        // Entry 59 is id 125, so ids from 126 on repeat its wave. A test that tells sounds apart
        // by their bytes has to stay below that.
        for (std::size_t i = 60; i < cached.size(); ++i) cached[i] = cached[59];
        ASSERT_TRUE(WriteBank("cached_fx.xwb", cached));
        for (std::uint32_t bank = 2; bank < XBAudioHeapMgr::kBanks; ++bank) {
            const XBAudioHeapMgr::Bank& row = XBAudioHeapMgr::kBankTable[bank];
            ASSERT_TRUE(WriteBank(row.mFile, PcmEntries(std::uint32_t(row.mLast - row.mFirst + 1), 64)));
        }
        // Installed before Initialize, so the heap never runs on another clock.
        mHeap.SetTimeSource(&TestTime);
        ASSERT_TRUE(mHeap.Initialize());
        // Bank 1 from its cache copy, as the caching leaves it.
        mHeap.FinishBankCaching();
        ASSERT_NE(mHeap.GetBankReader(1), nullptr);
    }

    // Loads the sound and pumps the heap until the load ends.
    bool Load(WaveReadRequest& request, std::int32_t id) {
        // Clears what an earlier load left, so one request can serve several loads. The heap gets
        // its address and reports through mState, so the request must live until the load ends.
        request = WaveReadRequest{};
        request.mSoundID = std::uint32_t(id);
        if (!mHeap.LoadSound(&request)) return false;
        for (int i = 0; i < 100000 && request.mState == WaveReadRequest::kStateLoading; ++i) mHeap.Update();
        return request.mState == WaveReadRequest::kStateLoaded;
    }

    std::uint32_t FreeUnownedBlocks() const {
        std::uint32_t count = 0;
        for (const XBAudioHeapMgr::HeapBlock* b = mHeap.GetBlocks(); b; b = b->mNext) {
            // A free block that still names an owner is left out; only space that belongs to no
            // sound counts.
            count += b->mFree && b->mOwner == -1 ? 1 : 0;
        }
        return count;
    }

    XBAudioHeapMgr mHeap;
};

TEST_F(AudioHeap, TheBaseBankIsResidentAndNeverCounted) {
    const XBAudioHeapMgr::HeapBlock* first = mHeap.GetBlocks();
    ASSERT_NE(first, nullptr);
    // The data of bank 0 fills the start of the heap, rounded up to 512. The blocks begin behind
    // it, at first as a single one that reaches the end of the heap.
    EXPECT_EQ(first->mOffset, XBAudioHeapMgr::RoundUp(mHeap.GetBankReader(0)->GetWaveDataLength(), 512));
    EXPECT_EQ(first->mOffset + first->mSize, XBAudioHeapMgr::kHeapSize);
    EXPECT_TRUE(mHeap.IsSoundAvailable(3));
    EXPECT_TRUE(mHeap.AddSoundReference(3));
    // Adding a reference succeeds for a resident sound but leaves its count at 0.
    EXPECT_EQ(mHeap.GetEntry(3)->mRefCount, 0);
    WAVEBANKENTRY entry;
    ASSERT_TRUE(mHeap.GetWaveEntry(3, entry));
    // The test waves hold entry index plus byte index, so byte 7 of entry 3 is 10.
    EXPECT_EQ(mHeap.GetHeapBase()[entry.mPlayOffset + 7], std::uint8_t(3 + 7));
    EXPECT_EQ(mHeap.GetBankIndex(2977), 14);
    EXPECT_EQ(mHeap.GetBankIndex(700), 15);
    EXPECT_EQ(mHeap.GetCachePath(1), "z:\\sound\\cached_fx.xwb");
    // Bank 15 has no copy of its own: its cache path is the source path.
    EXPECT_EQ(mHeap.GetCachePath(15), mHeap.GetSourcePath(15));
    // Streamed banks answer file offsets.
    ASSERT_TRUE(mHeap.GetWaveEntry(700, entry));
    EXPECT_GE(entry.mPlayOffset, mHeap.GetBankReader(15)->GetWaveDataOffset());
    EXPECT_FALSE(mHeap.GetWaveEntry(60, entry));  // ids 56-65 belong to no bank
}

TEST_F(AudioHeap, ASecondLoadOfASoundJoinsTheFirstAndReadsOnce) {
    WaveReadRequest first;
    first.mSoundID = 70;
    ASSERT_TRUE(mHeap.LoadSound(&first));
    EXPECT_FALSE(mHeap.IsSoundAvailable(70));
    WaveReadRequest second;
    second.mSoundID = 70;
    EXPECT_TRUE(mHeap.LoadSound(&second));
    // The second request started no read of its own, yet it holds its own reference.
    EXPECT_EQ(mHeap.GetBankReader(1)->GetReadsInFlight(), 1u);
    EXPECT_EQ(mHeap.GetEntry(70)->mRefCount, 2);
    for (int i = 0; i < 100000 && first.mState == WaveReadRequest::kStateLoading; ++i) mHeap.Update();
    EXPECT_EQ(first.mState, WaveReadRequest::kStateLoaded);
    EXPECT_TRUE(mHeap.IsSoundAvailable(70));
    WAVEBANKENTRY entry;
    ASSERT_TRUE(mHeap.GetWaveEntry(70, entry));
    // For a loaded sound the play offset is counted from the heap base, not from the start of the
    // bank file.
    EXPECT_EQ(entry.mPlayOffset, mHeap.GetEntry(70)->mOffset);
    // Bank 1 begins at id 66, so id 70 is its entry 4.
    EXPECT_EQ(mHeap.GetHeapBase()[entry.mPlayOffset + 9], std::uint8_t(4 + 9));  // entry 4 of bank 1
}

TEST_F(AudioHeap, AReleasedSoundStaysCachedForThreeSeconds) {
    WaveReadRequest load;
    ASSERT_TRUE(Load(load, 80));
    mHeap.ReleaseSound(80);
    EXPECT_TRUE(mHeap.GetEntry(80)->IsCached());
    gNow += 2 * kSecond;
    mHeap.Compact(true, false);
    EXPECT_TRUE(mHeap.IsSoundAvailable(80));  // replayed within 3 s: there at once
    EXPECT_TRUE(mHeap.AddSoundReference(80));
    // Releasing again restarts the three seconds.
    mHeap.ReleaseSound(80);
    // Exactly three seconds after the second release, which is already enough for the sound to go.
    gNow += 3 * kSecond;
    mHeap.Update();  // the compaction is due
    EXPECT_FALSE(mHeap.IsSoundAvailable(80));
    EXPECT_EQ(FreeUnownedBlocks(), 1u);  // its block merged back
    ASSERT_TRUE(Load(load, 80));
}

TEST_F(AudioHeap, AFullHeapTakesTheSoundReleasedLongestAgo) {
    const XBAudioHeapMgr::HeapBlock* free = mHeap.GetBlocks();
    void* address = nullptr;
    // Leaves room for exactly three sounds of kSoundBytes, so a fourth has to push one out.
    const std::int32_t filler = mHeap.AllocateBlock(free->mSize - 3 * kSoundBytes, &address);
    ASSERT_NE(filler, 0);
    WaveReadRequest a, b, c, d;
    ASSERT_TRUE(Load(a, 100));
    ASSERT_TRUE(Load(b, 101));
    ASSERT_TRUE(Load(c, 102));
    gNow += kSecond;
    mHeap.ReleaseSound(101);
    gNow += kSecond;
    mHeap.ReleaseSound(100);
    // At the load of 103, sound 101 has been released for 1.5 s and 100 for 0.5 s. Neither has
    // reached three seconds, so only the lack of space can remove one.
    gNow += kSecond / 2;
    ASSERT_TRUE(Load(d, 103));  // no unowned block left: 101's goes
    EXPECT_FALSE(mHeap.IsSoundAvailable(101));
    EXPECT_TRUE(mHeap.IsSoundAvailable(100));
    WaveReadRequest e;
    mHeap.ReleaseSound(102);
    mHeap.ReleaseSound(103);
    // One tick later, so that the releases of 102 and 103 lie before the moment of the load.
    gNow += 1;
    EXPECT_TRUE(Load(e, 104));  // the oldest of 100, 102, 103: 100
    EXPECT_FALSE(mHeap.IsSoundAvailable(100));
    mHeap.FreeBlock(filler);
}

TEST_F(AudioHeap, FreedBlocksMergeWithTheirNeighbours) {
    void* first = nullptr;
    void* second = nullptr;
    const std::int32_t a = mHeap.AllocateBlock(20000, &first);
    const std::int32_t b = mHeap.AllocateBlock(30000, &second);
    EXPECT_EQ(a, 10001);
    EXPECT_EQ(b, 10002);
    // 20000 bytes take 40 units of 512, the next whole number above 39.06, which makes 20480.
    EXPECT_EQ(static_cast<std::uint8_t*>(second) - static_cast<std::uint8_t*>(first), 20480);  // 512 units
    mHeap.FreeBlock(a);
    // The block of b still lies between the freed one and the free rest, so they cannot merge yet.
    EXPECT_EQ(FreeUnownedBlocks(), 2u);
    mHeap.FreeBlock(b);
    // Freeing b joins it with the free blocks on both sides at once.
    EXPECT_EQ(FreeUnownedBlocks(), 1u);
    EXPECT_EQ(mHeap.GetBlocks()->mNext, nullptr);
    // A remainder of 8192 bytes or less stays with the block.
    const std::uint32_t all = mHeap.GetBlocks()->mSize;
    const std::int32_t c = mHeap.AllocateBlock(all - 8192, &first);
    // Splitting would leave exactly 8192 bytes, so the block keeps its full size and nothing is
    // cut off.
    EXPECT_EQ(mHeap.GetBlocks()->mSize, all);
    mHeap.FreeBlock(c);
}

TEST_F(AudioHeap, HandlesWrapToTheStartAndSkipThoseStillHeld) {
    void* address = nullptr;
    const std::int32_t held = mHeap.AllocateBlock(512, &address);
    EXPECT_EQ(held, 10001);
    // Puts the counter at the largest 32-bit signed value, so the next handle has to wrap, and it
    // wraps to 10000, not to zero or a negative number.
    mHeap.SetHandleCounter(0x7FFFFFFF);
    EXPECT_EQ(mHeap.AllocateBlock(512, &address), 10000);
    EXPECT_EQ(mHeap.AllocateBlock(512, &address), 10002);  // 10001 is still held
}

TEST_F(AudioHeap, SpeechBanksAreEnabledByNumber) {
    tavrin::test::ChannelCapture log(0);
    for (std::int32_t bank : {0, 1, 2, 14}) mHeap.EnableSpeechBank(bank);
    EXPECT_NE(log.Text().find("AUDIO HEAP: VOICE IS NOT A KORRIN:  14"), std::string::npos) << log.Text();
    EXPECT_NE(log.Text().find("AUDIO HEAP: VOICE IS NOT A KORRIN:  0"), std::string::npos);
    mHeap.EnableSpeechBank(5);
    // The bank was enabled after the fixture had finished the caching, so it is finished again
    // before the reader is used.
    mHeap.FinishBankCaching();
    ASSERT_NE(mHeap.GetBankReader(5), nullptr);
    WaveReadRequest load;
    ASSERT_TRUE(Load(load, 1051));
    mHeap.ReleaseSound(1051);
    // The clock has not moved since the release, so the unload drops the cached sound itself
    // without waiting for the three seconds.
    EXPECT_TRUE(mHeap.UnloadSpeechBanks());
    EXPECT_EQ(mHeap.GetBankReader(5), nullptr);
    EXPECT_FALSE(mHeap.IsSoundAvailable(1051));
}

// The squad is found in the mission's first frames, after the banks were opened: a voice
// needed then opens at once.
TEST_F(AudioHeap, ASpeechBankNeededAfterTheBanksOpenedOpensAtOnce) {
    ASSERT_EQ(mHeap.GetBankReader(4), nullptr);
    mHeap.EnableSpeechBank(4);
    // No Update or FinishBankCaching comes in between: the reader exists when EnableSpeechBank
    // returns.
    ASSERT_NE(mHeap.GetBankReader(4), nullptr);
    WaveReadRequest load;
    EXPECT_TRUE(Load(load, 1007));
    mHeap.ReleaseSound(1007);
}

TEST(AudioHeapBanks, ABrokenBankIsNamedAndItsSoundsAnswerNoEntry) {
    tavrin::test::UseTemporaryDrives();
    ASSERT_TRUE(WriteBank("base_fx.xwb", PcmEntries(56, 100)));
    std::vector<std::uint8_t> broken = WriteWaveBank("cached_fx.xwb", PcmEntries(600, 100));
    const std::uint32_t shortTable = 599 * 24;
    // Overwrites the word at byte 20 with 599 * 24 = 14376, one entry of 24 bytes short of the
    // table for 600 entries.
    std::memcpy(broken.data() + 20, &shortTable, 4);
    ASSERT_TRUE(tavrin::test::WriteBankBytes("cached_fx.xwb", broken));
    tavrin::test::ChannelCapture log(0);
    tavrin::test::ChannelCapture artists(2);
    XBAudioHeapMgr heap;
    // A refused bank does not fail Initialize.
    ASSERT_TRUE(heap.Initialize());
    heap.FinishBankCaching();
    EXPECT_NE(artists.Text().find("cached_fx.xwb is refused"), std::string::npos) << artists.Text();
    EXPECT_NE(log.Text().find("AUDIO HEAP: bank 0 \"base_fx.xwb\": 56 entries"), std::string::npos) << log.Text();
    WAVEBANKENTRY entry;
    EXPECT_FALSE(heap.GetWaveEntry(70, entry));
    // Id 70 lies in the refused bank and gets no entry, while id 10 in bank 0 still answers.
    EXPECT_TRUE(heap.GetWaveEntry(10, entry));
}

}  // namespace
