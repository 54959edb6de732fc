// KQNameIndex: names found from their text as KQIsName matches them, the first text of a
// repeated name kept, and an index past its room known to be incomplete.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/KQNamedTable.h"
#include "core/text/KQString.h"

namespace {

TEST(NameIndex, FindsEachNameAsItsOwnText) {
    // Names of one stem that differ in one character, the kind the hash must spread.
    const char* const names[] = {"TeammateCGS0", "TeammateCGS1", "TeammateCGS2", "TeammateCMS0", "TeammateWSF0",
                                 "PlayerCGS",    "PlayerCMS",    "PlayerWSF",    "Rain",         "R",
                                 "BriefingText", "BriefingId",   "BriefingImage", "BriefingImageX", "Wind"};
    KQNameIndex index;
    for (const char* name : names) index.Add(name);
    EXPECT_TRUE(index.IsComplete());
    for (const char* name : names) {
        EXPECT_EQ(index.Find(KQString(name)), name) << name;
        EXPECT_TRUE(KQIsName(KQString(name), index.Find(KQString(name)))) << name;
    }
    // Near misses: a prefix, a longer name, another case, the empty name.
    for (const char* other : {"TeammateCGS", "TeammateCGS00", "rain", "Rai", "Rains", "BriefingImageY", ""}) {
        EXPECT_EQ(index.Find(KQString(other)), nullptr) << other;
    }
}

TEST(NameIndex, KeepsTheFirstTextAndKnowsWhenFull) {
    static const char kFirst[] = "Name";
    static const char kAgain[] = "Name";
    KQNameIndex index;
    index.Add(kFirst);
    index.Add(kAgain);
    EXPECT_EQ(index.Find(KQString("Name")), kFirst);

    // Past its room the index holds no more names and says so.
    std::vector<std::string> many;
    for (std::uint32_t i = 0; i <= KQNameIndex::kMaxNames; ++i) many.push_back("Field" + std::to_string(i));
    KQNameIndex full;
    for (const std::string& name : many) full.Add(name.c_str());
    EXPECT_FALSE(full.IsComplete());
    for (std::uint32_t i = 0; i < KQNameIndex::kMaxNames; ++i) {
        EXPECT_EQ(full.Find(KQString(many[i].c_str())), many[i].c_str());
    }
    EXPECT_EQ(full.Find(KQString(many.back().c_str())), nullptr);
}

}  // namespace
