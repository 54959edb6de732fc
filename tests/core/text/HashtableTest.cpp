// The name index: add and replace, absent keys, the null key's refusal, clearing, and
// many keys past the starting bucket count.
#include <gtest/gtest.h>

#include <string>

#include "core/text/KQHashtable.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::ChannelCapture;

// The constructor takes the starting bucket count, the key to refuse and the value Get answers for
// absent keys. Four adds leave three entries, since the second harrow_k7.gun overwrites 3 with 7.
TEST(Hashtable, AddReplaceAndGet) {
    KQHashtable table(10, KQString(), 0xFFFF);
    table.Add(KQString("harrow_k7.gun"), 3);
    table.Add(KQString("vesper_p9.gun"), 4);
    table.Add(KQString("harrow_k7.gun"), 7);  // replaces
    // Anagrams and case variants are other keys.
    table.Add(KQString("k7_harrow.gun"), 9);
    struct Case {
        const char* key;
        std::uint16_t value;
    };
    // 0xFFFF is the answer for an absent key, so Get alone could not show an entry stored with
    // that value.
    const Case cases[] = {{"harrow_k7.gun", 7}, {"vesper_p9.gun", 4}, {"k7_harrow.gun", 9},
                          {"Harrow_K7.gun", 0xFFFF}, {"harrow_k7", 0xFFFF}, {"absent.gun", 0xFFFF}};
    for (const Case& c : cases) EXPECT_EQ(table.Get(KQString(c.key)), c.value) << c.key;
    EXPECT_EQ(table.GetCount(), 3u);
    EXPECT_TRUE(table.Contains(KQString("vesper_p9.gun")));

    // Clear empties the table but leaves it ready for new entries.
    table.Clear();
    EXPECT_EQ(table.GetCount(), 0u);
    EXPECT_EQ(table.Get(KQString("vesper_p9.gun")), 0xFFFF);
    table.Add(KQString("vesper_p9.gun"), 1);
    EXPECT_EQ(table.Get(KQString("vesper_p9.gun")), 1);
}

// Each refused call writes one line, and the whole text is compared, so the order of the calls
// counts. The line from Contains names FindNode().
TEST(Hashtable, TheNullKeyIsRefusedWithALine) {
    ChannelCapture log;
    KQHashtable table(20, KQString(), 0xFFFF);
    table.Add(KQString(), 5);
    EXPECT_EQ(table.GetCount(), 0u);
    EXPECT_EQ(table.Get(KQString()), 0xFFFF);
    EXPECT_FALSE(table.Contains(KQString()));
    EXPECT_EQ(log.Text(),
              "KQHashtable::Add() called with null key\n"
              "KQHashtable::Get() called with null key\n"
              "KQHashtable::FindNode() called with null key\n");

    // Another null key and null value.
    KQHashtable other(1, KQString("none"), 0);
    // The refused key belongs to the table, so the empty string is an ordinary key in this one.
    other.Add(KQString(""), 2);
    EXPECT_EQ(other.Get(KQString("")), 2);
    EXPECT_EQ(other.Get(KQString("none")), 0);
}

// 5000 keys against 10 starting buckets make the table grow, and every seventh key must still be
// found afterwards. file_5000.gun is the first name that was not added.
TEST(Hashtable, ManyKeysInFewBuckets) {
    KQHashtable table(10, KQString(), 0xFFFF);
    for (std::uint16_t i = 0; i < 5000; ++i) table.Add(KQString(("file_" + std::to_string(i) + ".gun").c_str()), i);
    EXPECT_EQ(table.GetCount(), 5000u);
    EXPECT_GT(table.GetNumBuckets(), 10u);
    for (std::uint16_t i = 0; i < 5000; i += 7) {
        EXPECT_EQ(table.Get(KQString(("file_" + std::to_string(i) + ".gun").c_str())), i) << i;
    }
    EXPECT_EQ(table.Get(KQString("file_5000.gun")), 0xFFFF);
}

}  // namespace
