/*
 * Exercises the Druvo link in both directions: command text goes in through ProcessCommand and
 * mostly waits for PollCommands, and records come out as escaped text through a notification sink.
 * The sink gathers that text in gSent, where Unescape turns it back into bytes and U32 reads
 * single fields. The fixture puts FakeTargets behind the DruvoAccess singleton, so a break command
 * leaves its trace in mAsked and mBroke. Both the singleton and gSent outlive a test, so SetUp
 * drains and clears them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/console/ConsoleTestSupport.h"
#include "platform/kernel/KernelDevMonitor.h"
#include "simulation/druvo/DruvoAccess.h"
#include "simulation/druvo/IDruvoTargets.h"
#include "support/TestDrives.h"

namespace {

std::vector<std::string> gSent;
std::uint32_t CollectNotification(const char* text) {
    gSent.emplace_back(text);
    return plat::kDmSuccess;
}

// The record bytes of an escaped notification.
std::vector<std::uint8_t> Unescape(const std::string& text) {
    // Each byte travels as a pair: a lead of 1 means the second character indexes kCodes, while
    // other leads mean it is the byte itself. So 01 04 gives 0x0A and 02 41 gives 0x41. An index
    // above 5 falls back to 0x00.
    std::vector<std::uint8_t> bytes;
    EXPECT_EQ(text.compare(0, 5, "XKVV!"), 0);
    static const std::uint8_t kCodes[] = {0, 0x00, 0x08, 0x09, 0x0A, 0x0D};
    for (std::size_t i = 5; i + 1 < text.size() + 1 && i < text.size(); i += 2) {
        const auto lead = static_cast<std::uint8_t>(text[i]);
        const auto code = static_cast<std::uint8_t>(text[i + 1]);
        bytes.push_back(lead == 1 ? kCodes[code < 6 ? code : 0] : code);
    }
    return bytes;
}

// memcpy lets a field be read at any offset without alignment concerns, in the host's byte order.
// Nothing checks the range, so the record must hold at least at + 4 bytes.
std::uint32_t U32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    std::uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

// The address of an element serves as a behaviour handle, and its value tells which level a break
// reached: 10 on top, 12 at the bottom.
struct FakeAI {
    int mStack[3] = {10, 11, 12};
};

class FakeTargets : public IDruvoTargets {
public:
    // Only object 3 exists, and this lookup leaves mAsked empty, unlike the platoon and fire team
    // lookups.
    DruvoHandle FindObjectAI(std::int32_t id) override { return id == 3 ? &mSoldier : nullptr; }
    DruvoHandle FindPlatoonAI(std::uint32_t company, std::uint32_t platoon) override {
        mAsked = "platoon " + std::to_string(company) + " " + std::to_string(platoon);
        return &mSoldier;
    }
    DruvoHandle FindFireTeamAI(std::uint32_t company, std::uint32_t platoon, std::uint32_t team) override {
        mAsked = "team " + std::to_string(company) + " " + std::to_string(platoon) + " " + std::to_string(team);
        return &mSoldier;
    }
    DruvoHandle GetTopBehavior(DruvoHandle) override { return &mSoldier.mStack[0]; }
    DruvoHandle GetNextBehavior(DruvoHandle b) override {
        const int* p = static_cast<const int*>(b);
        return p + 1 < mSoldier.mStack + 3 ? p + 1 : nullptr;
    }
    void BreakInAI(DruvoHandle) override { mBroke = "ai"; }
    void BreakInBehavior(DruvoHandle b) override { mBroke = std::to_string(*static_cast<const int*>(b)); }
    const char* GetBehaviorName(std::uint32_t index) override { return index == 1 ? "Patrol" : nullptr; }
    std::uint32_t GetNumEdges() override { return 17; }
    void GetEdge(std::uint32_t i, float& x1, float& y1, float& x2, float& y2, bool& passable) override {
        x1 = static_cast<float>(i);
        // In tenths this is -12.5, which tells truncation (-12) from rounding down (-13).
        y1 = -1.25f;
        x2 = 2.0f;
        y2 = 3.0f;
        // With 17 edges, edge 0 alone is passable and 16 are blocked, one more than a batch holds.
        passable = i == 0;
    }
    std::uint32_t GetNumCylinders(std::uint32_t stance) override { return stance == 2 ? 1 : 0; }
    void GetCylinder(std::uint32_t, std::uint32_t, float& x, float& y, float& r) override { x = 1, y = 2, r = 0.5f; }

    FakeAI mSoldier;
    std::string mAsked;
    std::string mBroke;
};

class DruvoLink : public tavrin::test::ConsoleTest {
protected:
    // PollCommands uses up a command left pending by an earlier test, which would make the next
    // one busy. gSent and the channel are cleared last, so that whatever this call writes does not
    // count.
    void SetUp() override {
        ConsoleTest::SetUp();
        previous = DruvoAccess::SetNotificationSink(&CollectNotification);
        DruvoAccess::Get().SetTargets(&targets);
        DruvoAccess::Get().PollCommands();
        gSent.clear();
        channel.Clear();
    }
    // The singleton would otherwise keep a pointer to targets, which dies with the fixture.
    void TearDown() override {
        DruvoAccess::Get().SetTargets(nullptr);
        DruvoAccess::SetNotificationSink(previous);
        ConsoleTest::TearDown();
    }
    std::uint32_t Process(const std::string& command) {
        char response[plat::kDmResponseSize] = "";
        return DruvoAccess::ProcessCommand(("XKVV!" + command).c_str(), response, sizeof response);
    }

    FakeTargets targets;
    tavrin::test::ChannelCapture channel;
    DruvoAccess::NotificationSink previous = nullptr;
};

TEST(DruvoRecords, EscapingAndSizes) {
    const std::uint8_t bytes[] = {0x41, 0x0A, 0x00, 0x08, 0x09, 0x0D, 0x01, 0x02, 0xFF};
    char text[kDruvoNotificationSize];
    const std::size_t n = DruvoEscape(bytes, sizeof bytes, text);
    // Every byte takes two characters whether or not it needs escaping, after the five of the
    // prefix: 5 + 2 * 9 = 23.
    EXPECT_EQ(n, 5 + 2 * sizeof bytes);
    // The data byte 0x01 goes out as 02 01, so it cannot be mistaken for the lead of an escape.
    EXPECT_EQ(std::string(text, n), std::string("XKVV!\x02\x41\x01\x04\x01\x01\x01\x02\x01\x03\x01\x05\x02\x01\x02\x02\x02\xFF", n));
    EXPECT_EQ(std::strlen(text), n) << "no zero inside the text";
    EXPECT_EQ(DruvoRecordBytes(4), 144u);
    EXPECT_EQ(DruvoRecordBytes(17), 45u);
    EXPECT_EQ(DruvoRecordBytes(10), 139u);
}

TEST(DruvoRecords, BreakIDsAndParsing) {
    const DruvoBreakUnit unit = DecodeDruvoBreakID(EncodeDruvoBreakID({5, 3, 7, false}));
    EXPECT_EQ(unit.mCompany, 5u);
    EXPECT_EQ(unit.mPlatoon, 3u);
    EXPECT_EQ(unit.mTeam, 7u);
    EXPECT_FALSE(unit.mPlatoonAI);
    EXPECT_TRUE(DecodeDruvoBreakID(EncodeDruvoBreakID({5, 3, 0, true})).mPlatoonAI);

    DruvoBreak parsed;
    EXPECT_TRUE(ParseDruvoBreak("break", parsed));
    EXPECT_FALSE(parsed.mHasID);
    ASSERT_TRUE(ParseDruvoBreak("break|77|1|2", parsed));
    EXPECT_EQ(parsed.mID, 77u);
    EXPECT_EQ(parsed.mNumSteps, 2u);
    // Missing, non-numeric or trailing characters spoil the whole command, as does a number beyond
    // 32 bits; the last entry has more steps than the parser takes.
    for (const char* bad : {"breakx", "break|", "break|x", "break|1|", "break|99999999999", "break|1|2x",
                            "break|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1"})
        EXPECT_FALSE(ParseDruvoBreak(bad, parsed)) << bad;
}

TEST_F(DruvoLink, OneCommandWaitsAndLongOnesAreRefused) {
    EXPECT_EQ(Process("echo one"), plat::kDmSuccess);
    EXPECT_EQ(Process("echo two"), plat::kDmBusy);
    EXPECT_NE(channel.Text().find("Cannot execute Druvo command - previous command still pending"), std::string::npos);
    // Polling empties the single slot, so the refusal that follows is due to length alone, though
    // the code is again kDmBusy.
    DruvoAccess::Get().PollCommands();
    EXPECT_EQ(Process(std::string(256, 'a')), plat::kDmBusy);
    EXPECT_EQ(Process(std::string(255, 'a')), plat::kDmSuccess);
    DruvoAccess::Get().PollCommands();
    channel.Clear();
    EXPECT_EQ(Process("__connect__"), plat::kDmSuccess);
    EXPECT_NE(channel.Text().find("Druvo connection successful"), std::string::npos);
}

// Steps are counted down the stack from the top behaviour, each number going on from where the
// last one stopped: |1|1 passes 11 and lands on 12, while |5 runs off the end and breaks nothing.
// Without steps the AI itself is broken into.
TEST_F(DruvoLink, BreakFindsTheAIAndWalksItsStack) {
    struct Case {
        std::string command;
        std::string broke;  // empty: the failure line
        std::string asked;
    };
    const std::uint32_t team = EncodeDruvoBreakID({2, 4, 6, false});
    const std::uint32_t platoon = EncodeDruvoBreakID({2, 4, 0, true});
    const std::vector<Case> cases = {
        {"break|3", "ai", ""},
        {"break|3|0", "10", ""},
        {"break|3|1|1", "12", ""},
        {"break|3|5", "", ""},
        {"break|7", "", ""},
        {"break|" + std::to_string(team), "ai", "team 2 4 6"},
        {"break|" + std::to_string(platoon), "ai", "platoon 2 4"},
        {"break|3x", "", ""},
    };
    for (const Case& c : cases) {
        targets.mBroke.clear();
        targets.mAsked.clear();
        channel.Clear();
        // Even a malformed command is accepted here, so its failure can be seen only on the
        // channel.
        ASSERT_EQ(Process(c.command), plat::kDmSuccess);
        DruvoAccess::Get().PollCommands();
        EXPECT_EQ(targets.mBroke, c.broke) << c.command;
        EXPECT_EQ(targets.mAsked, c.asked) << c.command;
        const bool failed = channel.Text().find("Unable to process Druvo break command: " + c.command) != std::string::npos;
        EXPECT_EQ(failed, c.broke.empty()) << c.command;
    }
}

TEST_F(DruvoLink, TextIsCutTo127) {
    DruvoAccess::Get().GetTextStream() << std::string(200, 'x');
    DruvoAccess::Get().FlushText(42);
    ASSERT_EQ(gSent.size(), 1u);
    const std::vector<std::uint8_t> bytes = Unescape(gSent[0]);
    // 12 header bytes plus a 128-byte text field, whose last byte is the terminating zero: 12 +
    // 127 + 1 = 140.
    ASSERT_EQ(bytes.size(), 140u);
    EXPECT_EQ(U32(bytes, 4), kDruvoType_Text);
    EXPECT_EQ(U32(bytes, 8), 42u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 12)), std::string(127, 'x'));
    EXPECT_TRUE(DruvoAccess::Get().GetTextStream().str().empty());
}

TEST_F(DruvoLink, MapDataBatchesOfFifteen) {
    DruvoAccess::Get().mCastRayStats[3] = 9;
    DruvoAccess::Get().SendMapData();
    // Data follows, 58 names, blocked edges 15 then 1, one cylinder, one passable edge.
    ASSERT_EQ(gSent.size(), 1u + 58 + 2 + 1 + 1);
    std::vector<std::vector<std::uint8_t>> records;
    for (const std::string& text : gSent) records.push_back(Unescape(text));
    EXPECT_EQ(U32(records[0], 12), std::uint32_t{kDruvoMap_DataFollows});
    // Record 0 announces the data and 1 to 58 are the names, so name index 1 is record 2 and the
    // first edge batch is record 59.
    EXPECT_EQ(records[2].size(), 80u);
    EXPECT_EQ(U32(records[2], 12), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(records[2].data() + 16)), "Patrol");
    const auto& full = records[59];
    ASSERT_EQ(full.size(), 144u);
    EXPECT_EQ(U32(full, 12), std::uint32_t{kDruvoMap_BlockedEdges});
    EXPECT_EQ(U32(full, 20), 15u);
    std::int16_t y1 = 0;
    std::memcpy(&y1, full.data() + 24 + 2, 2);
    EXPECT_EQ(y1, -12) << "tenths, truncated";
    EXPECT_EQ(U32(records[60], 20), 1u);
    EXPECT_EQ(records[60].size(), 144u) << "a part-filled batch still travels whole";
    EXPECT_EQ(U32(records[61], 12), std::uint32_t{kDruvoMap_Cylinders});
    EXPECT_EQ(U32(records[62], 12), std::uint32_t{kDruvoMap_PassableEdges});
    EXPECT_EQ(DruvoAccess::Get().mCastRayStats[3], 0);

    gSent.clear();
    DruvoAccess::Get().SendMissionReset();
    ASSERT_EQ(gSent.size(), 1u);
    EXPECT_EQ(U32(Unescape(gSent[0]), 12), std::uint32_t{kDruvoMap_MissionReset});
}

TEST_F(DruvoLink, StatisticsDumps) {
    DruvoAccess::Get().mCannotFragStats[13] = 4;
    Run("cannotfrag");
    EXPECT_NE(channel.Text().find("Dumping CannotFrag statistics...\n"), std::string::npos);
    // The end line directly after entry 13 shows that it is the last one printed.
    EXPECT_NE(channel.Text().find("  13:4\n...End CannotFrag statistics\n"), std::string::npos);
    Run("castrays");
    EXPECT_NE(channel.Text().find("Number of raycasts after "), std::string::npos);
    EXPECT_NE(channel.Text().find("  8:0\n...End CastRay statistics\n"), std::string::npos);
}

}  // namespace
