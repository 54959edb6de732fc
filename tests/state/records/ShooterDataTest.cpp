/*
 * Exercises one player's score record: its counters, its two opponent tables, its name and flags,
 * and its stream form. The stream tests fill a record, turn it into bytes with the helper below,
 * read the bytes into a second record and compare the two. A refused stream has to leave the
 * receiving record as it was, so those tests put a mark in the receiver first or compare it with a
 * new record.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "state/records/ShooterData.h"

namespace {

std::string Bytes(const ShooterData& data) {
    std::ostringstream out;
    data.Write(out);
    return out.str();
}

TEST(ShooterData, TablesCountKillsInFirstKillOrder) {
    ShooterData data;
    EXPECT_EQ(data.GetNumTargets(), 0);
    EXPECT_EQ(data.GetNumThreats(), 0);
    EXPECT_EQ(data.GetSquad(), 2) << "squad none at first";
    EXPECT_EQ(data.AddTarget(7), 1);
    EXPECT_EQ(data.AddTarget(7), 2);
    EXPECT_EQ(data.GetNumTargets(), 1);

    ShooterData kills;
    kills.AddThreat(5);
    kills.AddThreat(9);
    kills.AddThreat(5);
    std::uint32_t id = 0;
    std::int32_t count = 0;
    // The call returns 1 for a used entry and 0 for a free one, and hands out the opponent and its
    // kill count through the last two arguments.
    EXPECT_EQ(kills.GetThreat(0, id, count), 1);
    EXPECT_EQ(id, 5u);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(kills.GetThreat(1, id, count), 1);
    EXPECT_EQ(id, 9u);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(kills.FindThreat(9), 1);
    EXPECT_EQ(kills.FindThreat(4), -1);
    EXPECT_EQ(kills.GetNumTargets(), 0);
    // Beyond the used entries, and outside the table: a free entry.
    for (std::int32_t index : {2, 16, -1}) {
        // On entry id and count still hold 9 and 1 from the lookup above, so a call that returned
        // 0 without writing them would fail here.
        EXPECT_EQ(kills.GetThreat(index, id, count), 0) << index;
        EXPECT_EQ(id, 0xFFFFFFFFu) << index;
        EXPECT_EQ(count, 0) << index;
    }
}

TEST(ShooterData, SeventeenthPlayerIsIgnored) {
    ShooterData data;
    for (std::uint32_t id = 0; id < 16; ++id) EXPECT_EQ(data.AddTarget(id), 1);
    EXPECT_EQ(data.AddTarget(100), 0);
    EXPECT_EQ(data.FindTarget(100), -1);
    EXPECT_EQ(data.GetNumTargets(), 16);
    // A full table still counts a player it already holds: id 15 took the last entry in the loop,
    // so this kill makes 2.
    EXPECT_EQ(data.AddTarget(15), 2);
}

TEST(ShooterData, StreamRoundTripAndExtras) {
    ShooterData data;
    for (std::uint32_t i = 0; i < kShooterData_NumCounters; ++i) data.mCounters[i] = static_cast<std::uint16_t>(i * 3);
    data.mText = "Vance";
    data.mValueC = 12;
    data.AddTarget(3);
    data.AddThreat(4);
    data.AddThreat(4);
    data.mFlags |= kShooterFlag_Changed;
    data.mExtraA = 7;
    data.mExtraB = 0x01020304;
    data.mExtraText = "extra";
    const std::string bytes = Bytes(data);
    // 40 counters, 4+5 text, 2, 4+9, 4+9, 4 flags, 2+4, 4+5 extra text.
    EXPECT_EQ(bytes.size(), 40u + 9 + 2 + 13 + 13 + 4 + 6 + 9);

    ShooterData back;
    std::istringstream in(bytes);
    back.Read(in);
    ASSERT_TRUE(in);
    EXPECT_EQ(Bytes(back), bytes);
    EXPECT_EQ(back.mExtraText, "extra");
    std::uint32_t id = 0;
    std::int32_t count = 0;
    EXPECT_EQ(back.GetThreat(0, id, count), 1);
    EXPECT_EQ(count, 2);

    // Without bit 4 the extras are neither written nor read.
    ShooterData plain;
    const std::string plainBytes = Bytes(plain);
    // An empty name and two empty tables still write their four-byte lengths, which gives 58 bytes
    // in all.
    EXPECT_EQ(plainBytes.size(), 40u + 4 + 2 + 4 + 4 + 4);
    std::istringstream plainIn(plainBytes);
    // The same receiver is used again on purpose: it still holds the extras of the first stream,
    // while its tables must be replaced by the empty ones.
    back.Read(plainIn);
    ASSERT_TRUE(plainIn);
    EXPECT_EQ(back.mExtraA, 7);
    EXPECT_EQ(back.mExtraText, "extra");
    EXPECT_EQ(back.GetNumTargets(), 0);
    EXPECT_EQ(back.GetNumThreats(), 0);
}

TEST(ShooterData, BadStreamsChangeNothing) {
    ShooterData data;
    data.AddTarget(1);
    const std::string good = Bytes(data);
    // Offset 46 holds only while the name is empty: 40 bytes of counters, the name's length and
    // the two-byte value come first.
    const std::size_t countAt = 40 + 4 + 2;  // the target count
    auto withCount = [&](std::int32_t n) {
        std::string bytes = good;
        // The count is stored low byte first, so 17 becomes 11 00 00 00 in hex and -1 becomes four
        // FF bytes.
        for (int i = 0; i < 4; ++i) bytes[countAt + i] = static_cast<char>((static_cast<std::uint32_t>(n) >> (8 * i)) & 0xFF);
        return bytes;
    };
    // A count of 3 is within the table's size, but three entries need 27 bytes and just 17 follow
    // the count.
    const std::string cases[] = {good.substr(0, good.size() - 1), good.substr(0, 10), withCount(17), withCount(-1),
                                 withCount(3)};
    for (const std::string& bytes : cases) {
        ShooterData back;
        // This entry is the mark: it must still be there after the refused read.
        back.AddThreat(9);
        std::istringstream in(bytes);
        back.Read(in);
        EXPECT_FALSE(in) << bytes.size();
        EXPECT_EQ(back.FindThreat(9), 0);
        EXPECT_EQ(back.GetNumTargets(), 0);
    }
}

// The values the rules manager keeps in a record and what the after-action screens make of
// them.
TEST(ShooterData, RulesValuesAndScreenFigures) {
    ShooterData data;
    data.Raise(0);
    data.Raise(0);
    data.Raise(0);
    data.Raise(1);
    data.Raise(kShooterData_NumCounters);  // out of range: nothing
    EXPECT_EQ(data.GetHitPercent(), 33u);
    EXPECT_EQ(data.GetAccuracy(), 33u);
    data.Raise(1);
    // Two hits in three shots are 66.67 percent: the hit percentage cuts the fraction off, the
    // accuracy rounds it.
    EXPECT_EQ(data.GetHitPercent(), 66u);
    EXPECT_EQ(data.GetAccuracy(), 67u) << "rounded";
    data.mCounters[1] = 9;  // more hits than shots: at most 100
    EXPECT_EQ(data.GetAccuracy(), 100u);
    data.mCounters[5] = 0xFFFF;
    data.Raise(5);
    EXPECT_EQ(data.GetCounter(5), 0xFFFF) << "saturates";
    EXPECT_EQ(data.GetCounter(kShooterData_NumCounters), 0);

    data.SetSquad(1);
    data.SetFlag(kShooterFlag_Dead, true);
    EXPECT_EQ(data.GetSquad(), 1);
    EXPECT_TRUE(data.IsFlagSet(kShooterFlag_Dead));
    data.SetName(KQString(std::string(100, 'n').c_str()));
    EXPECT_EQ(data.GetName().Length(), kShooterNameLength);

    // Lives and company score travel only with the changed bit; without it a receiver
    // keeps the ones it had.
    data.SetLives(3);
    data.SetCompanyScore(-40);
    data.SetFlag(kShooterFlag_Changed, true);
    ShooterData back;
    std::istringstream in(Bytes(data));
    back.Read(in);
    ASSERT_TRUE(in);
    EXPECT_EQ(back, data);
    EXPECT_EQ(back.GetCompanyScore(), -40);
    data.SetFlag(kShooterFlag_Changed, false);
    // The 9 must not reach the receiver, which keeps the 3 of the first stream.
    data.SetLives(9);
    std::istringstream again(Bytes(data));
    back.Read(again);
    ASSERT_TRUE(again);
    EXPECT_EQ(back.GetLives(), 3);
    EXPECT_FALSE(back.IsFlagSet(kShooterFlag_Changed));
}

TEST(ShooterData, ANameLongerThanARecordKeepsIsRefused) {
    ShooterData data;
    // The field is written directly because SetName would cut the text to the permitted length.
    data.mText = KQString(std::string(kShooterNameLength + 1, 'n').c_str());
    ShooterData back;
    std::istringstream in(Bytes(data));
    back.Read(in);
    EXPECT_FALSE(in);
    // Equality with a new record shows that the values ahead of the name were not stored either.
    EXPECT_EQ(back, ShooterData());
}

}  // namespace
