/*
 * Checks a fixed-size table that resolves collisions by stepping to the next slot, and a sorted
 * map keyed by strings. The table is built from the key that marks a free slot, the value returned
 * for absent keys and the slot count. Insert, Lookup and Remove walk the same path from StartSlot,
 * so the expected values follow from slot numbers. Misuse fires an assert, which the fixture
 * records, and the call is refused.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/containers/KQMap.h"
#include "core/text/KQHash.h"
#include "core/text/KQString.h"
#include "support/AssertRecorder.h"

namespace {

class HashTest : public testing::Test {
protected:
    tavrin::test::AssertRecorder asserts_;
};

TEST_F(HashTest, StartSlotUsesSignedCharactersTimesLength) {
    KQHash<int> hash("", -1, 100);
    EXPECT_EQ(hash.StartSlot("abc"), 82);  // (97 + 98 + 99) x 3 mod 100
    // The sum must be unsigned before the remainder is taken: in signed arithmetic -23 % 10 is -3,
    // which is no slot.
    KQHash<int> ten("", -1, 10);
    // 0xE9 counts as -23: 1 x -23 is 4294967273 as unsigned, which is 3 modulo 10.
    EXPECT_EQ(ten.StartSlot("\xE9"), 3);
    // Just the sum and the length count, so anagrams start at the same slot: 195 x 2 = 390, slot 0
    // of 10.
    EXPECT_EQ(ten.StartSlot("ab"), ten.StartSlot("ba"));
}

TEST_F(HashTest, FullTableRefusesTheFifthInsertion) {
    KQHash<int> hash("", -1, 4);
    const char* keys[] = {"alpha", "bravo", "charlie", "delta"};
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(hash.Insert(keys[i], i));
    EXPECT_TRUE(asserts_.None());
    EXPECT_FALSE(hash.Insert("echo", 4));
    EXPECT_EQ(asserts_.Conditions(), (std::vector<std::string>{"i != kInvalidArrayIndex"}));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(hash.Lookup(keys[i]), i) << keys[i];
    // No free slot is there to stop this search, so it has to end after one full round.
    EXPECT_EQ(hash.Lookup("echo"), -1);
    // A freed slot takes the next insertion.
    EXPECT_EQ(hash.Remove("bravo"), 1);
    EXPECT_TRUE(hash.Insert("echo", 4));
    EXPECT_EQ(hash.Lookup("echo"), 4);
}

TEST_F(HashTest, DuplicateKeysAndCollisionsFollowTheProbeOrder) {
    // Size 5: "ab" and "ba" both start at (195 x 2) mod 5 = 0; "e" starts at 101 mod 5 = 1.
    KQHash<int> hash("", -1, 5);
    ASSERT_EQ(hash.StartSlot("ab"), 0);
    ASSERT_EQ(hash.StartSlot("e"), 1);
    EXPECT_TRUE(hash.Insert("ab", 1));  // slot 0
    EXPECT_TRUE(hash.Insert("ba", 2));  // slot 1
    EXPECT_TRUE(hash.Insert("ab", 3));  // slot 2: a second entry of the same key
    EXPECT_TRUE(hash.Insert("e", 4));   // slot 3
    EXPECT_EQ(hash.Lookup("ab"), 1);
    EXPECT_EQ(hash.Lookup("e"), 4);

    // Removing entries in front never hides the ones behind them.
    EXPECT_EQ(hash.Remove("ab"), 1);
    // Slot 0 is free now, yet the search goes on to slot 2. Stopping at the first free slot would
    // lose the second entry.
    EXPECT_EQ(hash.Lookup("ab"), 3);
    EXPECT_EQ(hash.Remove("ba"), 2);
    EXPECT_EQ(hash.Lookup("e"), 4);
    EXPECT_EQ(hash.Remove("ab"), 3);
    EXPECT_EQ(hash.Lookup("ab"), -1);
    EXPECT_EQ(hash.Remove("ab"), -1);
    EXPECT_EQ(hash.Lookup("never"), -1);
    EXPECT_TRUE(asserts_.None());
}

TEST_F(HashTest, ProbingWrapsFromTheLastSlotToTheFirst) {
    // Size 7: "a" starts at 97 mod 7 = 6, the last slot.
    KQHash<int> hash("<free>", 0, 7);
    ASSERT_EQ(hash.StartSlot("a"), 6);
    // Values start at 1 because 0 is this table's answer for an absent key. The entries fill slot
    // 6 and then 0 to 5, so the eighth finds no room.
    for (int i = 1; i <= 7; ++i) EXPECT_TRUE(hash.Insert("a", i));
    EXPECT_FALSE(hash.Insert("a", 8));
    for (int i = 1; i <= 7; ++i) EXPECT_EQ(hash.Remove("a"), i) << "entries come back in probe order";
    EXPECT_EQ(hash.Lookup("a"), 0);
}

TEST_F(HashTest, UsageErrorsAreReportedAndRefused) {
    KQHash<int> hash("<free>", -1, 3);
    EXPECT_FALSE(hash.Insert("", 5));
    EXPECT_FALSE(hash.Insert("<free>", 6)) << "the slot would still read as free";
    EXPECT_EQ(hash.Lookup(""), -1);
    // Looking up the free-slot key answers -1 without an assert, so four calls give three
    // conditions.
    EXPECT_EQ(hash.Lookup("<free>"), -1);
    EXPECT_EQ(asserts_.Conditions(),
              (std::vector<std::string>{"key.Length() != 0", "key != mEmptyKey", "key.Length() != 0"}));

    asserts_.Clear();
    // A table without slots reports once when it is built, and the calls after that must not
    // compute a start slot modulo 0.
    KQHash<int> none("", -1, 0);
    EXPECT_EQ(asserts_.Conditions(), (std::vector<std::string>{"mSize > 0"}));
    EXPECT_EQ(none.GetSize(), 0);
    EXPECT_FALSE(none.Insert("a", 1));
    EXPECT_EQ(none.Lookup("a"), -1);
    EXPECT_EQ(none.Remove("a"), -1);
    KQHash<int> negative("", -1, -5);
    EXPECT_EQ(negative.GetSize(), 0);
    EXPECT_EQ(negative.Lookup("a"), -1);
}

TEST_F(HashTest, StringKeyedMapIsCaseSensitive) {
    KQMap<KQString, int> map;
    EXPECT_NE(map.Insert(KQString("abc"), 1), map.End());
    EXPECT_NE(map.Insert(KQString("Abc"), 2), map.End());
    // Insert answers End() for a key that exists, and the value stored first stays.
    EXPECT_EQ(map.Insert(KQString("abc"), 3), map.End());
    EXPECT_EQ(map.GetCount(), 2);
    EXPECT_EQ(map.Get("abc"), 1);
    EXPECT_EQ(map.Get("Abc"), 2);
    int value = 0;
    EXPECT_FALSE(map.Lookup("ABC", value));
    std::vector<std::string> order;
    for (auto it = map.Begin(); it != map.End(); ++it) order.emplace_back(it.GetKey().CStr());
    // The order is by character code, 'A' (65) before 'a' (97), not by insertion.
    EXPECT_EQ(order, (std::vector<std::string>{"Abc", "abc"}));
    EXPECT_TRUE(map.Remove("Abc"));
    EXPECT_EQ(map.Find("Abc"), map.End());
}

}  // namespace
