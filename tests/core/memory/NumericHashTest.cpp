#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_map>

#include "core/memory/KQNumericHash.h"
#include "support/AssertRecorder.h"

namespace {

constexpr std::uint64_t kEmpty = ~std::uint64_t(0);
using Hash = KQNumericHash<int>;

TEST(NumericHash, FindsInsertedKeysAndAnswersDefaultForMissingOnes) {
    Hash hash(kEmpty, -1, 8);
    EXPECT_EQ(hash.Insert(3, 30), 3u);  // home slot is key modulo size
    EXPECT_EQ(hash.Insert(11, 110), 4u);  // same home: next slot
    EXPECT_EQ(hash.Find(3), 30);
    EXPECT_EQ(hash.Find(11), 110);
    EXPECT_EQ(hash.Find(19), -1);
    EXPECT_EQ(hash.Remove(19), -1);
    EXPECT_EQ(hash.GetNumUsed(), 2u);
}

TEST(NumericHash, ProbingWrapsRoundAndFreedSlotsHideNothing) {
    Hash hash(kEmpty, -1, 4);
    EXPECT_EQ(hash.Insert(3, 1), 3u);
    EXPECT_EQ(hash.Insert(7, 2), 0u);   // home 3 taken: wraps to slot 0
    EXPECT_EQ(hash.Insert(11, 3), 1u);
    // Freeing the first slot of the chain must not hide the keys after it.
    EXPECT_EQ(hash.Remove(3), 1);
    EXPECT_EQ(hash.Find(7), 2);
    EXPECT_EQ(hash.Find(11), 3);
    EXPECT_EQ(hash.GetValueAt(3), -1);
    EXPECT_EQ(hash.Insert(15, 4), 3u);  // the freed home slot is used again
}

TEST(NumericHash, DuplicateKeysAreStoredAndRemovedOneAtATime) {
    Hash hash(kEmpty, -1, 8);
    hash.Insert(5, 50);
    hash.Insert(5, 51);
    EXPECT_EQ(hash.Remove(5), 50);
    EXPECT_EQ(hash.Remove(5), 51);
    EXPECT_EQ(hash.Remove(5), -1);
    EXPECT_EQ(hash.GetNumUsed(), 0u);
}

TEST(NumericHash, FullTableRefusesWithoutDisturbingStoredPairs) {
    Hash hash(kEmpty, -1, 4);
    for (std::uint64_t key = 0; key < 4; ++key) ASSERT_NE(hash.Insert(key * 4, static_cast<int>(key)), Hash::kInvalidArrayIndex);
    EXPECT_EQ(hash.Insert(100, 9), Hash::kInvalidArrayIndex);
    for (std::uint64_t key = 0; key < 4; ++key) EXPECT_EQ(hash.Find(key * 4), static_cast<int>(key));
    EXPECT_EQ(hash.Find(100), -1);

    hash.Remove(8);
    EXPECT_NE(hash.Insert(100, 9), Hash::kInvalidArrayIndex);
    EXPECT_EQ(hash.Find(100), 9);
}

TEST(NumericHash, EmptyKeyAndZeroSizeAreRefusedSafely) {
    Hash hash(kEmpty, -1, 4);
    EXPECT_EQ(hash.Insert(kEmpty, 1), Hash::kInvalidArrayIndex);
    EXPECT_EQ(hash.Remove(kEmpty), -1);
    EXPECT_EQ(hash.GetNumUsed(), 0u);

    tavrin::test::AssertRecorder asserts;
    Hash none(kEmpty, -1, 0);
    EXPECT_TRUE(asserts.Fired("mSize > 0"));
    EXPECT_EQ(none.GetSize(), 0u);
    EXPECT_EQ(none.Insert(1, 1), Hash::kInvalidArrayIndex);
    EXPECT_EQ(none.Find(1), -1);
    EXPECT_EQ(none.Remove(1), -1);
}

TEST(NumericHash, ClearEmptiesEverySlot) {
    Hash hash(kEmpty, -1, 4);
    hash.Insert(1, 10);
    hash.Insert(2, 20);
    hash.Clear();
    EXPECT_EQ(hash.GetNumUsed(), 0u);
    for (std::uint32_t i = 0; i < hash.GetSize(); ++i) EXPECT_EQ(hash.GetValueAt(i), -1);
    EXPECT_EQ(hash.Find(1), -1);
}

// Missing keys must cost a short search even when the table is full: each of these
// lookups would otherwise scan all 131072 slots (some 26 billion probes in all).
TEST(NumericHash, MissingKeysAreFoundMissingQuicklyInAFullTable) {
    constexpr std::uint32_t kSlots = 1u << 17;
    Hash hash(kEmpty, -1, kSlots);
    for (std::uint32_t i = 0; i < kSlots; ++i)
        ASSERT_NE(hash.Insert(std::uint64_t{i} * 2654435761u, static_cast<int>(i)), Hash::kInvalidArrayIndex);
    EXPECT_EQ(hash.Insert(7, 7), Hash::kInvalidArrayIndex);
    for (std::uint32_t i = 0; i < 200000; ++i) {
        const std::uint64_t absent = std::uint64_t{i} * 2654435761u + 1;
        ASSERT_EQ(hash.Remove(absent), -1);
    }
    for (std::uint32_t i = 0; i < kSlots; i += 997) EXPECT_EQ(hash.Find(std::uint64_t{i} * 2654435761u), static_cast<int>(i));
}

// Long runs of insertions and removals (which clear the table's freed slots now and
// then) keep every stored pair findable, against a standard map.
void Churn(std::uint32_t firstSlots) {
    Hash hash(kEmpty, -1, 1024, firstSlots);
    std::unordered_map<std::uint64_t, int> reference;
    std::mt19937_64 random(14);
    for (int step = 0; step < 200000; ++step) {
        const std::uint64_t key = random() % 4096;
        const auto found = reference.find(key);
        if (found != reference.end()) {
            ASSERT_EQ(hash.Remove(key), found->second);
            reference.erase(found);
        } else if (reference.size() < 900) {
            ASSERT_NE(hash.Insert(key, step), Hash::kInvalidArrayIndex);
            reference[key] = step;
        }
        if (step % 1000 == 0) {
            ASSERT_EQ(hash.GetNumUsed(), reference.size());
            for (const auto& [k, v] : reference) ASSERT_EQ(hash.Find(k), v);
        }
    }
}

// A table that starts with 8 slots grows to all 1024 on the way.
TEST(NumericHash, ChurnKeepsEveryPairFindable) {
    for (const std::uint32_t firstSlots : {0u, 8u}) {
        SCOPED_TRACE(firstSlots);
        Churn(firstSlots);
    }
}

// A table that grows keeps its size as the slots it may use, keeps every pair through
// each doubling (repeated keys in the order they came), and fills to exactly its size,
// also when that is no power of two.
TEST(NumericHash, AGrowingTableKeepsItsPairsAndFillsToItsSize) {
    Hash hash(kEmpty, -1, 100, 4);
    EXPECT_EQ(hash.GetSize(), 100u);
    EXPECT_EQ(hash.GetValueAt(99), -1);  // a slot not yet in use holds the default
    hash.Insert(5, 50);
    hash.Insert(5, 51);
    for (std::uint64_t key = 100; key < 198; ++key)
        ASSERT_NE(hash.Insert(key * 7, static_cast<int>(key)), Hash::kInvalidArrayIndex);
    EXPECT_EQ(hash.GetNumUsed(), 100u);
    EXPECT_EQ(hash.Insert(3, 3), Hash::kInvalidArrayIndex);
    long long sum = 0;
    for (std::uint32_t i = 0; i < hash.GetSize(); ++i) sum += hash.GetValueAt(i);
    EXPECT_EQ(sum, 50 + 51 + (100 + 197) * 98 / 2);
    for (std::uint64_t key = 100; key < 198; ++key) EXPECT_EQ(hash.Find(key * 7), static_cast<int>(key));
    EXPECT_EQ(hash.Remove(5), 50);
    EXPECT_EQ(hash.Remove(5), 51);
    EXPECT_NE(hash.Insert(3, 3), Hash::kInvalidArrayIndex);
    hash.Clear();
    EXPECT_EQ(hash.GetNumUsed(), 0u);
    EXPECT_EQ(hash.Find(700), -1);
}

}  // namespace
