// The colour tables: the block read from a stream, ids split into table and entry (bits
// 16-19 ignored), the packed form, and ids outside the loaded tables.
#include <gtest/gtest.h>

#include <sstream>

#include "core/streams/KQStreamIO.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"
#include "ui/component/KQColorTable.h"

namespace {

// The manager is created and destroyed around each test, so tables appended in one test do not
// shift the indices in the next.
class ColorTables : public ::testing::Test {
protected:
    void SetUp() override { mgr = KQColorTableMgr::Create(); }
    void TearDown() override { KQColorTableMgr::Destroy(); }

    // A block of tables given as their colours.
    static std::string Block(const std::vector<std::vector<KQColor>>& tables) {
        // Layout: a u16 count of tables, then for each table a u16 count of colours and 16 bytes
        // per colour. One table of one colour takes 2 + 2 + 16 = 20 bytes.
        std::ostringstream out;
        const std::uint16_t count = static_cast<std::uint16_t>(tables.size());
        KQWriteUInt16(out, &count);
        for (const auto& table : tables) {
            const std::uint16_t colors = static_cast<std::uint16_t>(table.size());
            KQWriteUInt16(out, &colors);
            for (const KQColor& c : table) KQWriteFloat4(out, &c);
        }
        return out.str();
    }

    KQColorTableMgr* mgr = nullptr;
};

TEST_F(ColorTables, AnIdNamesTheTableAndTheLowSixteenBitsTheEntry) {
    const KQColor a(0.1f, 0.2f, 0.3f, 0.4f), b(1.0f, 0.5f, 0.0f, 1.0f);
    std::istringstream in(Block({{a}, {}, {a, a, a, b}}));
    ASSERT_TRUE(mgr->Read(in));
    ASSERT_EQ(mgr->GetTableCount(), 3);
    EXPECT_EQ(mgr->GetTable(1)->GetCount(), 0) << "an empty table still takes its index";
    // The table index sits from bit 20 up, so this is table 2, entry 3.
    EXPECT_EQ(mgr->GetColor(2u << 20 | 3), b);
    EXPECT_EQ(mgr->GetColor(2u << 20 | 0xF0000u | 3), b) << "bits 16-19 are ignored";
    EXPECT_EQ(mgr->GetColor(0), a) << "stored unchanged, alpha fourth";
    // Packed as alpha, red, green, blue: 1.0 gives FF and the green of 0.5 gives 80.
    EXPECT_EQ(mgr->GetARGB(2u << 20 | 3), 0xFFFF8000u);
    // A second block appends.
    std::istringstream more(Block({{b}}));
    ASSERT_TRUE(mgr->Read(more));
    // The first block filled tables 0 to 2, so the new one is table 3.
    EXPECT_EQ(mgr->GetColor(3u << 20), b);
}

TEST_F(ColorTables, AnIdOutsideTheLoadedTablesIsTransparentBlackReportedOnce) {
    std::istringstream in(Block({{KQColor(1.0f, 1.0f, 1.0f, 1.0f)}}));
    ASSERT_TRUE(mgr->Read(in));
    tavrin::test::ChannelCapture channel;
    // Entry 1 of a one-colour table, a table that does not exist, and an id with every bit set:
    // five lookups but three distinct ids, hence three lines.
    for (std::uint32_t id : {1u, 1u, 5u << 20, 0xFFFFFFFFu, 1u})
        EXPECT_EQ(mgr->GetColor(id), KQColor(0.0f, 0.0f, 0.0f, 0.0f)) << id;
    std::size_t lines = 0;
    for (std::size_t at = channel.Text().find("no colour"); at != std::string::npos; at = channel.Text().find("no colour", at + 1))
        ++lines;
    EXPECT_EQ(lines, 3u) << channel.Text();
}

TEST_F(ColorTables, ABlockShorterThanItsCountsIsAFileErrorAndAddsNothing) {
    std::string block = Block({{KQColor(1.0f, 0.0f, 0.0f, 1.0f)}, {KQColor(0.0f, 1.0f, 0.0f, 1.0f)}});
    // The block is 2 + 2 * (2 + 16) = 38 bytes. Cutting 5 leaves the first table whole and 11 of
    // the 16 bytes of the second table's colour.
    block.resize(block.size() - 5);
    tavrin::test::FatalErrorRecorder fatal;
    tavrin::test::ChannelCapture channel;
    std::istringstream in(block);
    EXPECT_FALSE(mgr->Read(in));
    // The table that was read completely is not kept either: a block is added whole or not at all.
    EXPECT_EQ(mgr->GetTableCount(), 0);
    EXPECT_FALSE(fatal.None());
    // A count far past the bytes is refused before anything is made for it.
    std::istringstream huge(std::string("\xFF\xFF\x01\x00", 4));
    // Cleared so that the codes compared below come from the second read alone.
    fatal.Clear();
    EXPECT_FALSE(mgr->Read(huge));
    EXPECT_EQ(fatal.Codes(), std::vector<int>{kFatalError_File});
}

}  // namespace
