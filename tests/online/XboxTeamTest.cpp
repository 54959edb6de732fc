// One Live team: the team record's tag, members by rank mask around the local member, the same
// user by id and guest number, the properties' team data and the rank queries.
#include <gtest/gtest.h>

#include <cstring>

#include "online/teams/KQXboxTeam.h"
#include "support/AssertRecorder.h"

namespace {

// Guest bits stay zero, so tests look members up by the id alone.
KQXboxTeamMember Member(std::uint64_t id, std::uint32_t privileges, bool recruit = false) {
    KQXboxTeamMember member;
    member.SetXUID(plat::XUID{id, 0});
    member.SetPrivileges(privileges);
    member.SetRecruit(recruit);
    return member;
}

// A General (1), two Captains (2, 3), a Recruit (4) and three full members (5, 6, 7), the local
// player among the full members (6).
KQXboxTeam PartTeam() {
    KQXboxTeam team;
    team.AddMember(Member(1, KQXboxTeamMember::kGeneralPrivileges));
    team.AddMember(Member(2, KQXboxTeamMember::kCaptainPrivileges));
    team.AddMember(Member(3, KQXboxTeamMember::kCaptainPrivileges));
    // Privileges are 0 here as for the full members, so only the recruit flag tells the two ranks
    // apart.
    team.AddMember(Member(4, 0, true));
    for (std::uint64_t id : {5, 6, 7}) team.AddMember(Member(id, 0));
    team.SetLocalMemberXUID(plat::XUID{6, 0});
    team.SetValid(true);
    return team;
}

TEST(XboxTeam, TheTeamRecordGivesItsNameMottoAndAtMostFiveCharactersOfTag) {
    tavrin::test::AssertRecorder asserts;
    XOnlineTeam record{};
    record.xuidTeam = plat::XUID{0xFE00000000000001ull, 0};
    // Ten bytes are the five characters without their zero; the terminator comes from the
    // value-initialised record.
    std::memcpy(record.properties.wszTeamName, u"Ridge", 10);
    std::memcpy(record.properties.wszMotto, u"Hold", 8);
    const char16_t tag[] = u"LONGTAG";
    std::memcpy(record.properties.TeamData, tag, sizeof tag);
    // The size counts bytes with the zero: 8 characters make 16, over the limit of (5+1)*2 = 12.
    // The constructor asserts and still keeps the first five characters, "LONGT".
    record.properties.TeamDataSize = sizeof tag;
    record.dwMemberCount = 7;
    const KQXboxTeam team(record);
    EXPECT_TRUE(team.IsValid());
    EXPECT_TRUE(team.GetName() == u"Ridge");
    EXPECT_TRUE(team.GetMotto() == u"Hold");
    EXPECT_TRUE(team.GetTag() == u"LONGT");
    EXPECT_TRUE(asserts.Fired("teamProperties.TeamDataSize <= (kMaxTagLength+1)*2"));
    // No member was added, so the 7 comes from the record's dwMemberCount.
    EXPECT_EQ(team.GetMemberCount(), 7u);
    // A name of 16 characters without a zero keeps 15.
    for (char16_t& c : record.properties.wszTeamName) c = u'N';
    EXPECT_EQ(KQXboxTeam(record).GetName().Length(), 15);
    KQXboxTeam cleared = team;
    cleared.Clear();
    EXPECT_FALSE(cleared.IsValid());
    EXPECT_TRUE(cleared.GetName().IsEmpty());
}

TEST(XboxTeam, MembersByRankMaskSkipTheLocalMemberUnlessAllAreAsked) {
    const KQXboxTeam team = PartTeam();
    KQArray<KQXboxTeamMember> out;
    struct Case {
        std::int32_t mask;
        std::uint32_t count;
    };
    // Bits by rank: 1 General, 2 Captain, 4 full member, 8 Recruit. Mask 4 finds 5 and 7 but not
    // the local 6; 10 is 8+2, two Captains and the Recruit; -9 clears only bit 8, giving 1+2+2 =
    // 5. Only -1 brings in the local member, for 7.
    for (const Case c : {Case{4, 2}, Case{-1, 7}, Case{-9, 5}, Case{1, 1}, Case{3, 3}, Case{10, 3}, Case{8, 1}}) {
        EXPECT_EQ(team.GetMembers(out, c.mask), c.count) << c.mask;
        // The same array serves each case, so GetMembers has to replace the old contents rather
        // than append to them.
        EXPECT_EQ(out.Size(), c.count) << c.mask;
    }
    team.GetMembers(out, -9);
    for (const KQXboxTeamMember& member : out) {
        EXPECT_FALSE(member.IsRecruit());
        EXPECT_NE(member.GetXUID().qwUserID, 6u);
    }
}

TEST(XboxTeam, TheSameUserByIdAndGuestNumberAndTheRankQueries) {
    tavrin::test::AssertRecorder asserts;
    KQXboxTeam team = PartTeam();
    // 5 and 1 share their low two bits and differ only in a higher one, which the comparison
    // ignores; 2 and 1 differ within those two bits.
    EXPECT_TRUE(IsSameXboxUser(plat::XUID{9, 0x5}, plat::XUID{9, 0x1}));
    EXPECT_FALSE(IsSameXboxUser(plat::XUID{9, 0x2}, plat::XUID{9, 0x1}));
    // 0x10004 has zeros in its low two bits, so it matches the stored guest number 0.
    EXPECT_NE(team.FindMember(plat::XUID{2, 0x10004}), nullptr);
    EXPECT_TRUE(team.IsOfficer(plat::XUID{1, 0}));
    EXPECT_TRUE(team.IsGeneral(plat::XUID{1, 0}));
    EXPECT_TRUE(team.IsCaptain(plat::XUID{3, 0}));
    EXPECT_FALSE(team.IsOfficer(plat::XUID{5, 0}));
    // An id outside the team answers false, but also raises the assert checked next.
    EXPECT_FALSE(team.IsOfficer(plat::XUID{99, 0}));
    EXPECT_TRUE(asserts.Fired("NULL != member"));
    team.SetMemberPrivileges(plat::XUID{5, 0}, KQXboxTeamMember::kCaptainPrivileges);
    EXPECT_TRUE(team.IsCaptain(plat::XUID{5, 0}));
    team.RemoveMember(plat::XUID{2, 0});
    ASSERT_EQ(team.Members().Size(), 6u);
    // Removal keeps the order: 3 moves up into the place of 2, where filling the gap with the last
    // member would give 7.
    EXPECT_EQ(team.Members()[1].GetXUID().qwUserID, 3u);
    // The member record: a recruit not yet accepted.
    XOnlineTeamMember record{};
    record.xuidTeamMember = plat::XUID{42, 0};
    std::memcpy(record.szGamertag, "Kessa2", 6);
    record.dwFlags = kXbTeamMemberFlag_Recruit;
    const KQXboxTeamMember recruit(record);
    EXPECT_TRUE(recruit.IsRecruit());
    EXPECT_TRUE(recruit.GetGamertag() == u"Kessa2");
}

TEST(XboxTeam, ThePropertiesCarryTheTagWithItsZero) {
    KQXboxTeam team;
    team.SetName(KQUnicodeString(u"Ridge"));
    team.SetMotto(KQUnicodeString(u"Hold the line"));
    team.SetTag(KQUnicodeString(u"RIDGE"));
    XOnlineTeamProperties properties;
    team.FillProperties(properties);
    // Five characters and the zero, two bytes each: (5+1)*2 = 12.
    EXPECT_EQ(static_cast<int>(properties.TeamDataSize), 12);
    EXPECT_EQ(std::u16string(properties.wszTeamName), u"Ridge");
    EXPECT_EQ(std::u16string(properties.wszMotto), u"Hold the line");
    char16_t tag[6];
    // All 12 bytes are copied, so the array holds the zero that the string constructor below stops
    // at.
    std::memcpy(tag, properties.TeamData, sizeof tag);
    EXPECT_EQ(std::u16string(tag), u"RIDGE");
    team.SetTag(KQUnicodeString());
    team.FillProperties(properties);
    // An empty tag still carries its zero, so the size is 2 and not 0, and refilling the same
    // struct replaces the earlier 12.
    EXPECT_EQ(static_cast<int>(properties.TeamDataSize), 2);
}

}  // namespace
