/*
 * Checks where KQString and KQUnicodeString keep their text. A string points to a counted record
 * from a StringValuePool, and the record points to a character buffer from one of four fixed-size
 * pools or, when those cannot serve, from heap memory. The pools are shared by the whole process
 * and other strings may be alive, so many checks compare counts with a value read beforehand or
 * use bounds. Tests that exhaust a pool hold their strings in a vector and release them before the
 * end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StringTestSupport.h"
#include "core/memory/KQXMemTracker.h"
#include "core/text/KQString.h"
#include "core/text/StringValuePool.h"
#include "support/TestDrives.h"

namespace {

class StringStorageTest : public tavrin::test::StringTest {};

TEST_F(StringStorageTest, BufferClassFollowsTextLength) {
    // A pool serves a text only if its length plus 2 fits the buffer: 7 fits in 9, but 8 goes to
    // 17. Past the largest pool the buffer has length + 1 characters but at least 58, so 56 and 57
    // both give 58 and 2000 gives 2001.
    struct Case {
        std::size_t length;
        std::uint16_t narrow;  // allocated length of a narrow text of that length
    } cases[] = {{1, 9}, {7, 9}, {8, 17}, {15, 17}, {16, 25}, {23, 25}, {24, 57}, {55, 57}, {56, 58}, {57, 58}, {2000, 2001}};
    for (const Case& c : cases) {
        KQString s(std::string(c.length, 'n').c_str());
        EXPECT_EQ(s.GetStringValue()->mAllocatedLength, c.narrow) << c.length;
    }
    // The same rule with the wide sizes: 14 fits in 16, 15 goes to 38, and past 137 the least is
    // 138.
    struct WideCase {
        std::size_t length;
        std::uint16_t wide;
    } wideCases[] = {{14, 16}, {15, 38}, {63, 65}, {64, 137}, {135, 137}, {136, 138}, {500, 501}};
    for (const WideCase& c : wideCases) {
        KQUnicodeString s(std::u16string(c.length, u'w').c_str());
        EXPECT_EQ(s.GetStringValue()->mAllocatedLength, c.wide) << c.length;
    }
    EXPECT_EQ(KQStringStorage<char>::MaxPooledSize(), 57);
    EXPECT_EQ(KQStringStorage<char16_t>::MaxPooledSize(), 137);
}

TEST_F(StringStorageTest, ExhaustedPoolFallsBackToTheHeap) {
    KQCharBlockPool<char>* smallest = KQStringStorage<char>::GetBufferPool(0);
    ASSERT_EQ(smallest->GetBlockSize(), 9);
    ASSERT_EQ(smallest->GetCount(), 7000);

    std::vector<KQString> holders;
    holders.reserve(7000);
    while (smallest->GetNumInUse() < smallest->GetCount()) holders.emplace_back("abc");
    KQCharBlockPool<char>* next = KQStringStorage<char>::GetBufferPool(1);
    std::int32_t nextInUse = next->GetNumInUse();

    // The 9-character pool has no free slot now, so these three letters get the 58-character
    // minimum.
    KQString overflow("abc");
    EXPECT_EQ(overflow.GetStringValue()->mAllocatedLength, 58) << "larger pools are not tried";
    EXPECT_EQ(next->GetNumInUse(), nextInUse);

    holders.pop_back();
    KQString reused("xyz");
    EXPECT_EQ(reused.GetStringValue()->mAllocatedLength, 9);
    holders.clear();
    // reused still holds its slot, so the check is for room in the pool, not for zero in use.
    EXPECT_LT(smallest->GetNumInUse(), smallest->GetCount());
}

TEST_F(StringStorageTest, OverflowBuffersSharePagesAndKeepTheirText) {
    // Past the pools, buffers of a few hundred bytes come from shared pages: thousands
    // of them are a handful of heap blocks, every text stays intact through frees and
    // reuse, and the pages go back once their strings are gone.
    KQCharBlockPool<char>* smallest = KQStringStorage<char>::GetBufferPool(0);
    std::vector<KQString> fill;
    fill.reserve(7000);
    while (smallest->GetNumInUse() < smallest->GetCount()) fill.emplace_back("abc");

    KQXMemTracker* tracker = KQXMemTracker::Instance();
    // Counted once the smallest pool is full, so the short texts below cannot go there and
    // overflow as well.
    const std::uint32_t blocksBefore = tracker->GetNumAllocations(kTotalMemory);
    // Every seventh text is short, the rest long, and the number makes each one distinct: 0 gives
    // aaa0, 8 gives 68 times the letter i and then 8.
    auto textOf = [](std::size_t i) {
        return std::string(i % 7 == 0 ? 3 : 60 + i % 300, static_cast<char>('a' + i % 26)) + std::to_string(i);
    };
    std::vector<KQString> strings;
    strings.reserve(4000);
    for (std::size_t i = 0; i < 4000; ++i) strings.emplace_back(textOf(i).c_str());
    EXPECT_LT(tracker->GetNumAllocations(kTotalMemory), blocksBefore + 400u) << "not one heap block per string";
    // All even strings are emptied before any is refilled, so the new texts, of other lengths, can
    // land in buffers just freed between live odd ones.
    for (std::size_t i = 0; i < strings.size(); i += 2) strings[i] = "";
    for (std::size_t i = 0; i < strings.size(); i += 2) strings[i] = textOf(i + 1).c_str();
    // Odd strings kept their first text and even ones took their neighbour's: string 2 must read
    // as text 3.
    for (std::size_t i = 0; i < strings.size(); ++i) {
        ASSERT_STREQ(strings[i].CStr(), textOf(i % 2 ? i : i + 1).c_str()) << i;
    }
    EXPECT_EQ(KQString(std::string(56, 'x').c_str()).GetStringValue()->mAllocatedLength, 58);
    KQUnicodeString wide(std::u16string(300, u'w').c_str());  // 602 bytes: a heap block of its own
    EXPECT_EQ(wide.GetStringValue()->mAllocatedLength, 301);
    EXPECT_EQ(wide.Length(), 300);
    strings.clear();
    fill.clear();
    EXPECT_LE(tracker->GetNumAllocations(kTotalMemory), blocksBefore + 40u) << "emptied pages are given back";
}

TEST_F(StringStorageTest, RecordsComeFromTheCountedPool) {
    StringValuePool<char>* pool = KQStringStorage<char>::GetStringValuePool();
    std::int32_t inUse = pool->GetNumInUse();
    {
        KQString a("a");
        KQString b(a);
        KQString c;
        // b shares the record of a and the empty c has one of its own, so three strings use two
        // records.
        EXPECT_EQ(pool->GetNumInUse(), inUse + 2);
    }
    EXPECT_EQ(pool->GetNumInUse(), inUse);
    EXPECT_GE(pool->GetNumberAllocatedBlocks(), 60);
    EXPECT_GE(KQStringStorage<char16_t>::GetStringValuePool()->GetNumberAllocatedBlocks(), 30);

    // A released record is back in the empty state and is handed out next.
    const StringValue<char>* released;
    {
        KQString gone("some text");
        released = gone.GetStringValue();
    }
    // The record belongs to the pool, so it can still be read after its string is gone.
    EXPECT_EQ(released->mAllocatedLength, 1);
    EXPECT_EQ(released->mData, KQStringStorage<char>::EmptyBuffer());
    KQString next;
    EXPECT_EQ(next.GetStringValue(), released);
}

TEST_F(StringStorageTest, PoolsAreCountedAsStringMemory) {
    KQString narrow("n");
    KQUnicodeString wide(u"w");
    std::uint64_t poolBytes = KQStringStorage<char>::GetStringValuePool()->GetTotalBytes() +
                              KQStringStorage<char16_t>::GetStringValuePool()->GetTotalBytes();
    // Buffer sizes are in characters, so the wide ones count twice to give bytes.
    for (std::int32_t i = 0; i < kNumStringBuffers; ++i) {
        poolBytes += static_cast<std::uint64_t>(GetStringBufferCount(i)) * GetStringBufferSize(i);
        poolBytes += static_cast<std::uint64_t>(GetUnicodeStringBufferCount(i)) * GetUnicodeStringBufferSize(i) * 2;
    }
    EXPECT_GE(KQXMemTracker::Instance()->GetExclusiveMemory(kStringMemory), poolBytes);
    EXPECT_STREQ(KQStringStorage<char>::GetStringValuePool()->GetName(), "KQ_STRING_CLASS_NAME StringValue Pool");
}

TEST_F(StringStorageTest, StatisticsCountByAllocatedLength) {
    using Storage = KQStringStorage<char>;
    std::uint32_t total9 = Storage::GetStatAllocations(9);
    std::uint32_t current9 = Storage::GetStatCurrent(9);
    std::uint32_t total1025 = Storage::GetStatAllocations(1025);
    {
        KQString seven("1234567");
        KQString big(std::string(2000, 'b').c_str());
        // Seven letters take a 9-character buffer, and the 2001 characters of big are counted
        // under 1025.
        EXPECT_EQ(Storage::GetStatAllocations(9), total9 + 1);
        EXPECT_EQ(Storage::GetStatCurrent(9), current9 + 1);
        EXPECT_GE(Storage::GetStatPeak(9), current9 + 1);
        EXPECT_EQ(Storage::GetStatAllocations(1025), total1025 + 1);
    }
    EXPECT_EQ(Storage::GetStatCurrent(9), current9);
    EXPECT_EQ(Storage::GetStatAllocations(9), total9 + 1);

    tavrin::test::ChannelCapture channel(0);
    KQUnicodeString wide(u"statistics");
    KQUnicodeString::DumpStatistics();
    const std::string& text = channel.Text();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(text.rfind("KQUnicodeString statistics:\nStringValue pool allocated blocks: ", 0), 0u) << text;
    EXPECT_NE(text.find("\nSize\tPeak\tTotal\n"), std::string::npos);
    EXPECT_NE(text.find("\n16\t"), std::string::npos) << "the 16-character class has a peak";
}

TEST(CharBlockPoolTest, HandsOutSlotsInAddressOrderAndReusesLastFreed) {
    KQCharBlockPool<char16_t> pool(3, 5);
    char16_t* a = pool.Allocate();
    char16_t* b = pool.Allocate();
    char16_t* c = pool.Allocate();
    ASSERT_TRUE(a && b && c);
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_EQ(pool.Allocate(), nullptr);
    EXPECT_EQ(pool.GetNumInUse(), 3);
    for (int i = 0; i < 5; ++i) b[i] = u'x';  // the whole character area is usable
    EXPECT_TRUE(pool.Owns(b));
    // Owns accepts the start of a slot, not an address inside one.
    EXPECT_FALSE(pool.Owns(b + 1));
    pool.Free(b);
    // a is freed last and so comes back first.
    pool.Free(a);
    EXPECT_EQ(pool.Allocate(), a);
    EXPECT_EQ(pool.Allocate(), b);
    EXPECT_EQ(c[0], c[0]);
}

TEST_F(StringStorageTest, ConfigurationGivesTheGameSizes) {
    const std::int32_t narrowSizes[] = {9, 17, 25, 57}, narrowCounts[] = {7000, 9000, 4500, 1200};
    const std::int32_t wideSizes[] = {16, 38, 65, 137}, wideCounts[] = {2500, 1000, 300, 400};
    for (std::int32_t i = 0; i < kNumStringBuffers; ++i) {
        EXPECT_EQ(GetStringBufferSize(i), narrowSizes[i]);
        EXPECT_EQ(GetStringBufferCount(i), narrowCounts[i]);
        EXPECT_EQ(GetUnicodeStringBufferSize(i), wideSizes[i]);
        EXPECT_EQ(GetUnicodeStringBufferCount(i), wideCounts[i]);
    }
    EXPECT_EQ(GetStringValuesPerBlock(), 1000);
    EXPECT_EQ(GetStringValueInitialBlocks(), 60);
    EXPECT_EQ(GetUnicodeStringValuesPerBlock(), 200);
    EXPECT_EQ(GetUnicodeStringValueInitialBlocks(), 30);

    // Indexes run from 0 to 3; outside them each call gives 0 and reports once, and the fixture
    // keeps both equal reports.
    EXPECT_EQ(GetStringBufferSize(4), 0);
    EXPECT_EQ(GetUnicodeStringBufferCount(-1), 0);
    EXPECT_EQ(TakeAsserts(), (std::vector<std::string>{"bufferIndex>=0 && bufferIndex<kNumStringBuffers",
                                                        "bufferIndex>=0 && bufferIndex<kNumStringBuffers"}));
}

// Shut-down is final for the process, so it runs in a child.
TEST(StringStorageDeathTest, AfterShutdownReleasesDoNothing) {
    // The threadsafe style runs the test binary again for the child, so it starts with pools of
    // its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The 100 letters are past the largest pool, while short takes a slot in the smallest. _Exit
    // runs no destructors, so late is the only string released after the shut-down.
    EXPECT_EXIT(
        {
            auto* late = new KQString(std::string(100, 'h').c_str());
            KQString pooled("short");
            std::int32_t inUse = KQStringStorage<char>::GetBufferPool(0)->GetNumInUse();
            KQString::ShutdownPools();
            bool ok = KQString::IsShutDown() && !KQUnicodeString::IsShutDown() && inUse > 0;
            delete late;  // its record and buffer went with the pools: nothing is freed twice
            std::_Exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
