#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/streams/KQStreamIO.h"
#include "frame/system/KQPlayerIDSet.h"
#include "support/AssertRecorder.h"
#include "support/TestBytes.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::Bytes;

KQPlayerID Player(std::uint8_t byte) { return KQPlayerID(byte); }

class PlayerIDSetTest : public testing::Test {
protected:
    static std::string Written(const KQPlayerIDSet& set) {
        std::ostringstream out;
        set.Write(out);
        return out.str();
    }

    tavrin::test::ChannelCapture log_{0};
    tavrin::test::AssertRecorder asserts_;
    tavrin::test::FatalErrorRecorder fatal_;
};

TEST(PlayerIDTest, PacksSystemAndController) {
    EXPECT_EQ(KQPlayerID::Make(3, 0).GetByte(), 3);
    EXPECT_EQ(KQPlayerID::Make(3, 1).GetByte(), 67);
    EXPECT_EQ(KQPlayerID::Make(1, 3).GetByte(), 0xC1);
    EXPECT_EQ(KQPlayerID::Make(static_cast<std::uint32_t>(-1), 3).GetByte(), kPlayerID_Undefined);
    EXPECT_EQ(KQPlayerID::Make(65, 5).GetByte(), KQPlayerID::Make(1, 1).GetByte()) << "fields are cut to their bits";
    const KQPlayerID id(0xC1);
    EXPECT_EQ(id.mSystemID, 1);
    EXPECT_EQ(id.mControllerIdx, 3);
    EXPECT_TRUE(KQPlayerID().IsUndefined());
    EXPECT_FALSE(KQPlayerID(0).IsUndefined());
}

TEST_F(PlayerIDSetTest, AddAndRemovePlayersKeepTheSystemSetInStep) {
    KQPlayerIDSet set;
    EXPECT_TRUE(set.IsEmpty());
    set.AddPlayer(Player(3));   // system 3, controller 0
    set.AddPlayer(Player(67));  // system 3, controller 1
    EXPECT_EQ(set.GetSystemPlayers(3), 0x3);
    EXPECT_EQ(set.GetSystemIDSet(), 0x8u);
    EXPECT_EQ(set.CountPlayers(3), 2u);
    EXPECT_TRUE(set.IncludesPlayer(Player(67)));
    EXPECT_FALSE(set.IncludesPlayer(Player(0x83)));  // controller 2
    EXPECT_TRUE(set.HasPlayer(3, 1));
    EXPECT_FALSE(set.HasPlayer(3, 2));

    set.RemovePlayer(Player(3));
    EXPECT_EQ(set.GetSystemIDSet(), 0x8u) << "the system stays while a player remains";
    set.RemovePlayer(Player(67));
    EXPECT_TRUE(set.IsEmpty());
    EXPECT_EQ(set, KQPlayerIDSet());

    // Removing from an absent system changes nothing and the invariant check holds.
    set.RemovePlayer(Player(5));
    EXPECT_TRUE(set.IsEmpty());
    EXPECT_TRUE(asserts_.None());
}

TEST_F(PlayerIDSetTest, SystemPlayersAndQueriesAtTheEdges) {
    KQPlayerIDSet set;
    set.SetSystemPlayers(17, 0);
    EXPECT_FALSE(set.IsEmpty()) << "a present system may have no players";
    EXPECT_EQ(set.GetSystemIDSet(), 0x20000u);
    EXPECT_EQ(set.CountPlayers(17), 0u);

    set.SetSystemPlayers(0, 0xF);
    set.SetSystemPlayers(0, 0x5);  // replaces, does not merge
    EXPECT_EQ(set.GetSystemPlayers(0), 0x5);
    EXPECT_EQ(set.CountPlayers(0), 2u);

    EXPECT_EQ(set.GetSystemPlayers(kSystemID_Undefined), 0);
    EXPECT_EQ(set.GetSystemPlayers(9), 0);
    EXPECT_FALSE(set.HasPlayer(kSystemID_Undefined, 0));
    EXPECT_FALSE(set.HasPlayer(0, 4));
    EXPECT_FALSE(set.HasPlayer(40, 0));
    EXPECT_EQ(set.CountPlayers(40), 0u);
    EXPECT_FALSE(set.IncludesPlayer(KQPlayerID()));
    EXPECT_TRUE(asserts_.None());

    set.Clear();
    EXPECT_EQ(set, KQPlayerIDSet());
}

TEST_F(PlayerIDSetTest, UnionSubtractAndExtract) {
    KQPlayerIDSet a;
    KQPlayerIDSet b;
    a.SetSystemPlayers(2, 0x1);
    a.SetSystemPlayers(4, 0x3);
    b.SetSystemPlayers(2, 0x4);
    b.SetSystemPlayers(9, 0x8);

    const KQPlayerIDSet both = KQPlayerIDSet::Union(a, b);
    EXPECT_EQ(both.GetSystemPlayers(2), 0x4) << "b's bits replace a's";
    EXPECT_EQ(both.GetSystemPlayers(4), 0x3);
    EXPECT_EQ(both.GetSystemPlayers(9), 0x8);
    EXPECT_EQ(both.GetSystemIDSet(), (1u << 2) | (1u << 4) | (1u << 9));

    KQPlayerIDSet rest = both;
    KQPlayerIDSet gone;
    gone.AddPlayer(KQPlayerID::Make(4, 0));
    gone.AddPlayer(KQPlayerID::Make(9, 3));
    gone.AddPlayer(KQPlayerID::Make(11, 0));  // not in the set: nothing to remove
    KQPlayerIDSet::Subtract(gone, rest);
    EXPECT_EQ(rest.GetSystemPlayers(4), 0x2);
    EXPECT_EQ(rest.GetSystemIDSet(), (1u << 2) | (1u << 4)) << "system 9 lost its last player";
    EXPECT_TRUE(asserts_.None());

    const KQPlayerIDSet four = KQPlayerIDSet::ExtractSystem(both, 4);
    EXPECT_EQ(four.GetSystemIDSet(), 1u << 4);
    EXPECT_EQ(four.GetSystemPlayers(4), 0x3);
    KQPlayerIDSet noBits;
    noBits.SetSystemPlayers(6, 0);
    EXPECT_TRUE(KQPlayerIDSet::ExtractSystem(noBits, 6).IsEmpty());
    EXPECT_TRUE(KQPlayerIDSet::ExtractSystem(both, 5).IsEmpty());
    EXPECT_TRUE(KQPlayerIDSet::ExtractSystem(both, kSystemID_Undefined).IsEmpty());
}

TEST_F(PlayerIDSetTest, ControllerMaskOfOneSystemsPlayers) {
    const KQPlayerID two[] = {Player(0x41), Player(0xC1)};
    EXPECT_EQ(KQPlayerIDSet::GetControllerMask(2, two), 0xA);
    EXPECT_EQ(KQPlayerIDSet::GetControllerMask(0, nullptr), 0);
    EXPECT_TRUE(asserts_.None());

    const KQPlayerID mixed[] = {Player(0x01), Player(0x42)};  // systems 1 and 2
    EXPECT_EQ(KQPlayerIDSet::GetControllerMask(2, mixed), 0x3);
    ASSERT_EQ(asserts_.Count(), 1u);
    EXPECT_EQ(asserts_.Conditions()[0], "KQSystemID::SetIncludesID( playerSystems, players[i].mSystemID )");

    asserts_.Clear();
    const KQPlayerID five[] = {Player(0), Player(0x40), Player(0x80), Player(0xC0), Player(0)};
    EXPECT_EQ(KQPlayerIDSet::GetControllerMask(5, five), 0);
    ASSERT_EQ(asserts_.Count(), 1u);
    EXPECT_EQ(asserts_.Conditions()[0], "numPlayers <= kMaxSplitScreenViews");
}

TEST_F(PlayerIDSetTest, BinaryFormByteForByte) {
    KQPlayerIDSet set;
    EXPECT_EQ(Written(set), Bytes({0xFF}));

    set.SetSystemPlayers(5, 0x3);
    set.SetSystemPlayers(0, 0x1);
    EXPECT_EQ(Written(set), Bytes({0x00, 0x01, 0x05, 0x03, 0xFF})) << "ascending system ids";

    set.SetSystemPlayers(17, 0);
    const std::string bytes = Written(set);
    EXPECT_EQ(bytes, Bytes({0x00, 0x01, 0x05, 0x03, 0x11, 0x00, 0xFF}));

    KQPlayerIDSet back;
    back.SetSystemPlayers(9, 0xF);  // Read starts from a clear set
    std::istringstream in(bytes);
    EXPECT_TRUE(back.Read(in));
    EXPECT_EQ(back, set);
    EXPECT_EQ(in.tellg(), std::streampos(7)) << "Read stops after the terminator";
    EXPECT_TRUE(fatal_.None());
}

// Ids 18 and above (and negatives other than the terminator) from a stream would index
// past the entries: each pair is skipped with a log line and the rest is read.
TEST_F(PlayerIDSetTest, ReadSkipsSystemIdsItCannotStore) {
    std::istringstream in(Bytes({0x12, 0x01, 0x02, 0x04, 0x3F, 0x0F, 0xFB, 0x01, 0x7F, 0x01, 0xFF}));
    KQPlayerIDSet set;
    EXPECT_TRUE(set.Read(in));
    EXPECT_EQ(set.GetSystemIDSet(), 1u << 2);
    EXPECT_EQ(set.GetSystemPlayers(2), 0x4);
    const std::string& text = log_.Text();
    for (const char* id : {" 18 ", " 63 ", " -5 ", " 127 "})
        EXPECT_NE(text.find(std::string("KQPlayerIDSet::Read() : system id") + id), std::string::npos) << id;
    EXPECT_TRUE(fatal_.None());
}

TEST_F(PlayerIDSetTest, ReadOfACutStreamFailsAndLeavesTheSetEmpty) {
    const std::string cases[] = {
        Bytes({}),                  // nothing at all
        Bytes({0x01, 0x01}),        // no terminator
        Bytes({0x01, 0x01, 0x02}),  // a pair cut in half
    };
    for (const std::string& bytes : cases) {
        fatal_.Clear();
        std::istringstream in(bytes);
        KQPlayerIDSet set;
        set.SetSystemPlayers(4, 0x1);
        EXPECT_FALSE(set.Read(in)) << bytes.size();
        EXPECT_EQ(set, KQPlayerIDSet());
        ASSERT_FALSE(fatal_.None());
        EXPECT_EQ(fatal_.Codes().front(), kFatalError_File);
    }
}

// A player id names systems up to 63 (255 is system 63): the set refuses what it cannot hold.
TEST_F(PlayerIDSetTest, PlayersAndSystemsAbove17AreRefused) {
    KQPlayerIDSet set;
    set.AddPlayer(Player(1));
    const KQPlayerIDSet before = set;

    set.AddPlayer(KQPlayerID::Make(18, 0));
    set.AddPlayer(KQPlayerID());  // undefined
    set.SetSystemPlayers(20, 0x1);
    set.SetSystemPlayers(kSystemID_Undefined, 0x1);
    EXPECT_EQ(set, before);

    set.RemovePlayer(KQPlayerID::Make(40, 0));  // absent: nothing to do
    EXPECT_FALSE(set.IncludesPlayer(KQPlayerID::Make(18, 0)));
    EXPECT_EQ(set, before);

    EXPECT_EQ(asserts_.Count(), 4u);
    const std::string& text = log_.Text();
    EXPECT_NE(text.find("KQPlayerIDSet::AddPlayer() : system id 18 "), std::string::npos);
    EXPECT_NE(text.find("KQPlayerIDSet::AddPlayer() : system id 63 "), std::string::npos);
    EXPECT_NE(text.find("KQPlayerIDSet::SetSystemPlayers() : system id 20 "), std::string::npos);
    EXPECT_NE(text.find("KQPlayerIDSet::SetSystemPlayers() : system id -1 "), std::string::npos);
}

// The journal's recorder (61) and player (62) join sets as consoles without players, so
// that a message to a channel reaches the recorder on a console without peers.
TEST_F(PlayerIDSetTest, TheJournalSystemsAreMembersWithoutPlayers) {
    KQPlayerIDSet set;
    set.AddPlayer(Player(1));
    set.SetSystemPlayers(kSystemID_JournalRecorder, 0x3);
    set.AddPlayer(KQPlayerID::Make(kSystemID_JournalPlayer, 2));
    EXPECT_EQ(set.GetSystemIDSet(), (KQSystemIDSet{1} << 1) | (KQSystemIDSet{1} << 61) | (KQSystemIDSet{1} << 62));
    EXPECT_EQ(set.GetSystemPlayers(kSystemID_JournalRecorder), 0);
    EXPECT_EQ(set.CountPlayers(kSystemID_JournalRecorder), 0u);
    EXPECT_TRUE(set.IncludesPlayer(KQPlayerID::Make(kSystemID_JournalRecorder, 0)));
    EXPECT_TRUE(set.HasPlayer(kSystemID_JournalPlayer, 3));

    // They join on this console only: never written, and refused when bytes name them.
    EXPECT_EQ(Written(set), Bytes({0x01, 0x01, 0xFF}));
    std::istringstream in(Bytes({0x01, 0x01, 0x3D, 0x00, 0xFF}));
    KQPlayerIDSet back;
    EXPECT_TRUE(back.Read(in));
    EXPECT_EQ(back.GetSystemIDSet(), KQSystemIDSet{1} << 1);
    EXPECT_NE(log_.Text().find("KQPlayerIDSet::Read() : system id 61 "), std::string::npos);
    log_.Clear();

    EXPECT_EQ(KQPlayerIDSet::ExtractSystem(set, kSystemID_JournalRecorder).GetSystemIDSet(), KQSystemIDSet{1} << 61);
    KQPlayerIDSet other;
    other.SetSystemPlayers(kSystemID_JournalRecorder, 0);
    EXPECT_EQ(KQPlayerIDSet::Union(KQPlayerIDSet(), other).GetSystemIDSet(), KQSystemIDSet{1} << 61);
    KQPlayerIDSet::Subtract(other, set);
    EXPECT_FALSE(KQSystemID::SetIncludesID(set.GetSystemIDSet(), kSystemID_JournalRecorder));
    set.RemovePlayer(KQPlayerID::Make(kSystemID_JournalPlayer, 0));
    EXPECT_EQ(set.GetSystemIDSet(), KQSystemIDSet{1} << 1);
    EXPECT_EQ(asserts_.Count(), 0u);
    EXPECT_TRUE(log_.Text().empty());
}

}  // namespace
