// The Live service's teams through the game's own client: Kessa1, Kessa2 and Kessa3 on ports
// 0 to 2 of one console. The ranks are the service's to check: every refusal below comes from
// a console that asks what its user may not do.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "platform/online/LiveWire.h"
#include "platform/online/OnlineLogon.h"
#include "platform/online/OnlineMessages.h"
#include "platform/online/OnlineTeams.h"
#include "services/live/LiveSeed.h"
#include "services/live/LiveServiceTestSupport.h"

namespace {

using live_test::LiveServiceTest;

constexpr std::uint32_t kCaptain = 30;
constexpr std::uint32_t kGeneral = 0xFFFFFFFFu;

// Gives every test three signed-in users, users_[i] on port i. Each helper sends one request as
// the user of its port argument and waits for the final status, so a test plays General, member or
// recruit by changing the port. The outcome is then checked on two sides: the status the client
// got, and the rows in store_.
class LiveTeamsTest : public LiveServiceTest {
protected:
    // The accounts must be in the store before the logon, because AddAccount fills in the user id
    // and key that the logon sends. An ASSERT that fails here keeps the test body from running.
    void SetUp() override {
        LiveServiceTest::SetUp();
        std::string error;
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(store_.AddAccount("Kessa" + std::to_string(i + 1), users_[i], error)) << error;
        StartConsole();
        plat::OnlineLogonAccount accounts[3];
        // One entry for each port; the null fourth signs nobody in there. The others point at the
        // local accounts, which stay in scope until the task is finished.
        const plat::OnlineLogonAccount* ports[4] = {&accounts[0], &accounts[1], &accounts[2], nullptr};
        for (int i = 0; i < 3; ++i) {
            accounts[i].userID = users_[i].userID;
            std::memcpy(accounts[i].key, users_[i].key, sizeof accounts[i].key);
        }
        plat::OnlineTaskHandle task = nullptr;
        // Zero says only that the request was started; how it ended is what Finish returns.
        // Success there still does not prove that each user was accepted: LiveUsersTest shows a
        // wrong key ending in success, with the refusal in the port's logon status.
        ASSERT_EQ(plat::OnlineLogon(ports, &task), 0);
        ASSERT_EQ(Finish(task), XONLINETASK_S_SUCCESS);
        plat::OnlineTaskClose(task);
    }
    // Runs a started request to its end and closes it: its status (the start's failure as it is).
    std::int32_t Run(std::int32_t started, plat::OnlineTaskHandle& task) {
        // A negative start returns before the handle is used. The handle comes by reference
        // because callers start the request inside Run's own argument list: the order in which
        // arguments are evaluated is not fixed, so a handle passed by value could be copied before
        // the start has filled it in.
        if (started < 0) return started;
        const std::int32_t status = Finish(task);
        plat::OnlineTaskClose(task);
        return status;
    }
    static XOnlineTeamProperties Properties(const char16_t* name, const char16_t* tag = u"RVN") {
        XOnlineTeamProperties properties{};
        // At most 15 characters are copied, and the zeroed record supplies the terminator.
        for (std::size_t i = 0; name[i] && i < 15; ++i) properties.wszTeamName[i] = name[i];
        std::size_t bytes = 0;
        for (std::size_t i = 0; tag[i]; ++i, bytes += 2) std::memcpy(properties.TeamData + bytes, &tag[i], 2);
        // The extra 2 counts the terminating zero, already there from the zeroed record: RVN gives
        // 3 * 2 + 2 = 8, the size the first test reads back.
        properties.TeamDataSize = static_cast<std::uint16_t>(bytes + 2);
        return properties;
    }
    // Port's user makes a team: its id, or 0 with the status in `status`.
    plat::XUID Create(std::uint32_t port, const char16_t* name, std::int32_t* status = nullptr) {
        // Run is not used here because it closes the task, and the new team's record has to be
        // read while the task is still open.
        plat::OnlineTaskHandle task = nullptr;
        // The creator's properties are left at zero, yet the stored rank comes out as kGeneral, as
        // the first test checks: it is the service that makes a creator the General.
        const XOnlineTeamMemberProperties creator{};
        const std::int32_t started = plat::OnlineTeamCreate(port, 100, Properties(name), creator, &task);
        const std::int32_t done = started < 0 ? started : Finish(task);
        if (status) *status = done;
        XOnlineTeam record{};
        plat::XUID id{};
        if (done >= 0 && plat::OnlineTeamCreateGetResults(task, &record) == 0) id = record.xuidTeam;
        if (task) plat::OnlineTaskClose(task);
        return id;
    }
    std::int32_t RecruitByName(std::uint32_t port, const plat::XUID& team, const char* name) {
        plat::OnlineTaskHandle task = nullptr;
        const XOnlineTeamMemberProperties none{};
        return Run(plat::OnlineTeamMemberRecruitByName(port, team, name, none, &task), task);
    }
    std::int32_t Answer(std::uint32_t port, const plat::XUID& team, std::uint32_t answer) {
        plat::OnlineTaskHandle task = nullptr;
        return Run(plat::OnlineTeamMemberAnswerRecruit(port, team, answer, &task), task);
    }
    std::int32_t SetRank(std::uint32_t port, const plat::XUID& team, const LiveAccount& member, std::uint32_t rank) {
        plat::OnlineTaskHandle task = nullptr;
        XOnlineTeamMemberProperties properties{};
        properties.dwPrivileges = rank;
        return Run(plat::OnlineTeamMemberSetProperties(port, team, plat::XUID{member.userID, 0}, properties, &task),
                   task);
    }
    // Serves both for removing another member and for leaving: a user leaves when member is the
    // port's own user, as in Remove(1, team, users_[1]).
    std::int32_t Remove(std::uint32_t port, const plat::XUID& team, const LiveAccount& member) {
        plat::OnlineTaskHandle task = nullptr;
        return Run(plat::OnlineTeamMemberRemove(port, team, plat::XUID{member.userID, 0}, &task), task);
    }
    std::int32_t Motto(std::uint32_t port, const plat::XUID& team, const char16_t* motto) {
        XOnlineTeamProperties properties = Properties(u"Ravens");
        for (std::size_t i = 0; motto[i]; ++i) properties.wszMotto[i] = motto[i];
        plat::OnlineTaskHandle task = nullptr;
        return Run(plat::OnlineTeamSetProperties(port, team, properties, &task), task);
    }
    std::int32_t Delete(std::uint32_t port, const plat::XUID& team) {
        plat::OnlineTaskHandle task = nullptr;
        return Run(plat::OnlineTeamDelete(port, team, &task), task);
    }
    // Kessa1 General of "Ravens", Kessa2 a full member.
    plat::XUID Ravens() {
        const plat::XUID team = Create(0, u"Ravens");
        EXPECT_NE(team.qwUserID, 0u);
        EXPECT_EQ(RecruitByName(0, team, "Kessa2"), XONLINETASK_S_SUCCESS);
        // Recruiting alone leaves only a recruit's row; the yes from port 1 is what makes Kessa2 a
        // member.
        EXPECT_EQ(Answer(1, team, plat::XONLINE_PEER_ANSWER_YES), XONLINETASK_S_SUCCESS);
        return team;
    }
    LiveTeamMemberRow Row(const LiveAccount& user) {
        LiveTeamMemberRow row;
        EXPECT_TRUE(store_.FindTeamMember(user.userID, row)) << user.gamertag;
        return row;
    }

    LiveAccount users_[3];
};

TEST_F(LiveTeamsTest, ATeamIsMadeFoundAndListedWithItsRecruitsAndRanks) {
    const plat::XUID team = Ravens();
    EXPECT_EQ(team.qwUserID >> 56, 0xFEu);
    ASSERT_EQ(RecruitByName(0, team, "Kessa3"), XONLINETASK_S_SUCCESS);
    // A recruit who has not answered already has a row in the store, marked by this flag.
    EXPECT_EQ(Row(users_[2]).flags, kLiveTeamMemberFlag_Recruit);
    EXPECT_EQ(Row(users_[0]).privileges, kGeneral);
    // The recruit's inbox holds the team's recruitment, its id as context.
    std::vector<LiveMessageRow> inbox;
    ASSERT_TRUE(store_.ListMessages(users_[2].userID, inbox));
    ASSERT_EQ(inbox.size(), 1u);
    EXPECT_EQ(inbox[0].type, 4);
    EXPECT_TRUE(inbox[0].flags & 0x40);
    EXPECT_EQ(inbox[0].context, team.qwUserID);

    // By user: Kessa2's team (a recruit has none yet); by id: the record.
    plat::OnlineTaskHandle task = nullptr;
    ASSERT_EQ(plat::OnlineTeamEnumerateByUserXUID(1, plat::XUID{users_[1].userID, 0}, &task), 0);
    ASSERT_EQ(Finish(task), XONLINETASK_S_SUCCESS);
    plat::XUID ids[8];
    std::uint32_t count = 0;
    ASSERT_EQ(plat::OnlineTeamEnumerateGetResults(task, 8, ids, &count), 0);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(ids[0].qwUserID, team.qwUserID);
    XOnlineTeam record{};
    // The details come from the same finished task as the ids, so it is closed only after both are
    // read.
    ASSERT_EQ(plat::OnlineTeamGetDetails(task, team, &record), 0);
    EXPECT_EQ(std::u16string(record.properties.wszTeamName), u"Ravens");
    // Kessa3 has not answered, so the count is 2 although three rows name this team.
    EXPECT_EQ(static_cast<std::uint32_t>(record.dwMemberCount), 2u);
    EXPECT_EQ(static_cast<std::uint32_t>(record.properties.TeamDataSize), 8u);
    plat::OnlineTaskClose(task);
    ASSERT_EQ(plat::OnlineTeamEnumerateByUserXUID(2, plat::XUID{users_[2].userID, 0}, &task), 0);
    ASSERT_EQ(Finish(task), XONLINETASK_S_SUCCESS);
    ASSERT_EQ(plat::OnlineTeamEnumerateGetResults(task, 8, ids, &count), 0);
    EXPECT_EQ(count, 0u);
    plat::OnlineTaskClose(task);

    // The members with the recruits: in the order they came, with their flags.
    ASSERT_EQ(plat::OnlineTeamMembersEnumerate(2, team, plat::XONLINE_TEAM_MEMBERS_RECRUITS, &task), 0);
    ASSERT_EQ(Finish(task), XONLINETASK_S_SUCCESS);
    plat::XUID members[100];
    ASSERT_EQ(plat::OnlineTeamMembersEnumerateGetResults(task, 100, members, &count), 0);
    ASSERT_EQ(count, 3u);
    XOnlineTeamMember member{};
    // Index 2 is Kessa3 because the list follows the order of arrival and Kessa3 was recruited
    // last.
    ASSERT_EQ(plat::OnlineTeamMemberGetDetails(task, members[2], &member), 0);
    EXPECT_STREQ(member.szGamertag, "Kessa3");
    EXPECT_EQ(static_cast<std::uint32_t>(member.dwFlags), kLiveTeamMemberFlag_Recruit);
    // A buffer smaller than the list is refused, not overrun.
    EXPECT_LT(plat::OnlineTeamMembersEnumerateGetResults(task, 2, members, &count), 0);
    plat::OnlineTaskClose(task);

    // The two steps of a promotion to General, then the former General is a full member.
    ASSERT_EQ(SetRank(0, team, users_[1], kGeneral), XONLINETASK_S_SUCCESS);
    // The order matters: the only General is refused when stepping down, as the next test shows.
    // So Kessa2 is raised first, the team has two Generals for a moment, and then Kessa1 can drop
    // to 0.
    ASSERT_EQ(SetRank(0, team, users_[0], 0), XONLINETASK_S_SUCCESS);
    EXPECT_EQ(Row(users_[1]).privileges, kGeneral);
    EXPECT_EQ(Row(users_[0]).privileges, 0u);
}

// The requests run while the cases array is being filled, top to bottom, and the loop afterwards
// only compares. A case that wrongly succeeded would change the team for the ones below it, so the
// first mismatch reported is the one to look at.
TEST_F(LiveTeamsTest, TheServiceRefusesWhatTheUsersRankDoesNotAllow) {
    const plat::XUID team = Ravens();
    ASSERT_EQ(RecruitByName(0, team, "Kessa3"), XONLINETASK_S_SUCCESS);
    struct Case {
        const char* what;
        std::int32_t status;
        std::int32_t expected;
    };
    // Kessa2 is a full member, Kessa3 a recruit who has not answered.
    const Case cases[] = {
        {"a member recruits", RecruitByName(1, team, "Kessa3"), XONLINE_E_TEAMS_NO_ADMIN},
        {"a member changes the motto", Motto(1, team, u"Mine now"), XONLINE_E_TEAMS_NO_ADMIN},
        {"a member deletes", Delete(1, team), XONLINE_E_TEAMS_NO_ADMIN},
        {"a member promotes", SetRank(1, team, users_[1], kCaptain), XONLINE_E_TEAMS_NO_ADMIN},
        {"a member removes a recruit", Remove(1, team, users_[2]), XONLINE_E_TEAMS_NO_ADMIN},
        {"anyone removes the General", Remove(0, team, users_[0]), XONLINE_E_TEAMS_NO_ADMIN},
        {"the only General steps down", SetRank(0, team, users_[0], 0), XONLINE_E_TEAMS_NO_ADMIN},
        {"a recruit promoted", SetRank(0, team, users_[2], kCaptain), XONLINE_E_TEAMS_NOT_A_MEMBER},
        {"a rank that is none", SetRank(0, team, users_[1], 7), XONLINE_E_TEAMS_BAD_PROPERTIES},
        {"a user in a team recruited", RecruitByName(0, team, "Kessa2"), XONLINE_E_TEAMS_USER_IN_TEAM},
        {"an unknown gamertag recruited", RecruitByName(0, team, "Nobody"), XONLINE_E_TEAMS_NO_SUCH_USER},
        {"an answer nobody asked for", Answer(1, team, plat::XONLINE_PEER_ANSWER_YES), XONLINE_E_TEAMS_BAD_PROPERTIES},
        {"a member makes a second team", Create(1, u"Other", nullptr).qwUserID == 0 ? XONLINE_E_TEAMS_USER_IN_TEAM : 0,
         XONLINE_E_TEAMS_USER_IN_TEAM},
        {"a team that is none", Delete(0, plat::XUID{0xFE00000000000001ull, 0}), XONLINE_E_TEAMS_NO_SUCH_TEAM},
    };
    for (const Case& c : cases) EXPECT_EQ(c.status, c.expected) << c.what;
    // Nothing changed: Kessa2 a full member, Kessa3 a recruit, one team with its motto empty.
    EXPECT_EQ(Row(users_[1]).privileges, 0u);
    EXPECT_EQ(Row(users_[2]).flags, kLiveTeamMemberFlag_Recruit);
    EXPECT_EQ(store_.CountTeams(), 1u);
    LiveTeamRow row;
    ASSERT_TRUE(store_.FindTeam(team.qwUserID, row));
    EXPECT_TRUE(row.motto.empty());

    // What the ranks allow: a Captain recruits and changes the motto, a member leaves, the
    // General deletes.
    ASSERT_EQ(SetRank(0, team, users_[1], kCaptain), XONLINETASK_S_SUCCESS);
    // A Captain's rights stop short of the General's: no rank changes, no deletion.
    EXPECT_EQ(SetRank(1, team, users_[0], kCaptain), XONLINE_E_TEAMS_NO_ADMIN);
    EXPECT_EQ(Delete(1, team), XONLINE_E_TEAMS_NO_ADMIN);
    EXPECT_EQ(Motto(1, team, u"Hold the ridge"), XONLINETASK_S_SUCCESS);
    EXPECT_EQ(Remove(1, team, users_[2]), XONLINETASK_S_SUCCESS);
    // Kessa2 removes itself, which is allowed; the same call by the only General on itself was
    // refused above.
    EXPECT_EQ(Remove(1, team, users_[1]), XONLINETASK_S_SUCCESS);
    EXPECT_EQ(Delete(0, team), XONLINETASK_S_SUCCESS);
    EXPECT_EQ(store_.CountTeams(), 0u);
    LiveTeamMemberRow gone;
    EXPECT_FALSE(store_.FindTeamMember(users_[0].userID, gone));
}

TEST_F(LiveTeamsTest, NamesAreUniqueWithoutRegardToCaseAndAnswersEndRecruitments) {
    const plat::XUID team = Create(0, u"Ravens");
    ASSERT_NE(team.qwUserID, 0u);
    std::int32_t status = 0;
    EXPECT_EQ(Create(1, u"rAVENS", &status).qwUserID, 0u);
    EXPECT_EQ(status, XONLINE_E_TEAMS_NAME_TAKEN);
    EXPECT_NE(Create(1, u"Crows").qwUserID, 0u);
    EXPECT_EQ(store_.CountTeams(), 2u);

    // No and never remove the recruit's row; the user can be recruited again after no.
    ASSERT_EQ(RecruitByName(0, team, "Kessa3"), XONLINETASK_S_SUCCESS);
    EXPECT_EQ(Answer(2, team, plat::XONLINE_PEER_ANSWER_NO), XONLINETASK_S_SUCCESS);
    LiveTeamMemberRow row;
    EXPECT_FALSE(store_.FindTeamMember(users_[2].userID, row));
    ASSERT_EQ(RecruitByName(0, team, "Kessa3"), XONLINETASK_S_SUCCESS);
    EXPECT_EQ(Answer(2, team, plat::XONLINE_PEER_ANSWER_NEVER), XONLINETASK_S_SUCCESS);
    EXPECT_FALSE(store_.FindTeamMember(users_[2].userID, row));
}

TEST_F(LiveTeamsTest, TheFixtureSeedsATeamWithItsRanksAndRefusesABadRow) {
    // A team line gives name, tag and motto, the motto being the rest of the line with its spaces.
    // A member line gives team, gamertag, rank and member or recruit; the rank may be hexadecimal
    // or decimal.
    std::istringstream good(
        "team Ravens RVN Hold the ridge\n"
        "member Ravens Kessa1 0xFFFFFFFF member\n"
        "member Ravens Kessa2 30 member\n"
        "member Ravens Kessa3 0 recruit\n");
    std::string error;
    ASSERT_TRUE(LoadLiveSeed(good, "good", directory_ + "/", store_, "", error)) << error;
    const LiveTeamMemberRow general = Row(users_[0]);
    LiveTeamRow team;
    ASSERT_TRUE(store_.FindTeam(general.teamID, team));
    EXPECT_EQ(team.name, u"Ravens");
    EXPECT_EQ(team.motto, u"Hold the ridge");
    // The same 8 bytes that Properties builds: each letter's low byte first, then the two-byte
    // terminator.
    EXPECT_EQ(team.data, (std::vector<std::uint8_t>{'R', 0, 'V', 0, 'N', 0, 0, 0}));
    EXPECT_EQ(general.privileges, kGeneral);
    EXPECT_EQ(Row(users_[1]).privileges, kCaptain);
    EXPECT_EQ(Row(users_[2]).flags, kLiveTeamMemberFlag_Recruit);
    // The seeded General acts on it through the service.
    EXPECT_EQ(Motto(0, plat::XUID{team.teamID, 0}, u"Caw"), XONLINETASK_S_SUCCESS);
    // Each after a team of its own, "@" its name.
    const char* bad[] = {"team SixteenLetters16 RVN", "team Crows TOOLONG", "member Nobody Kessa1 0 member",
                         "member @ Kessa1 0 member", "member @ Nobody 0 member", "member @ Kessa3 x member",
                         "member @ Kessa3 0 maybe", "member @ Kessa3"};
    int n = 0;
    // SixteenLetters16 has 16 characters, one more than the 15 that Properties copies. The member
    // lines fail in turn on an unknown team, a user already in Ravens, an unknown gamertag, a rank
    // that is no number, a word that is neither member nor recruit, and missing fields.
    for (const char* text : bad) {
        // A new name for each pass, Hawks0, Hawks1 and so on, keeps the first line valid even when
        // the team of an earlier pass stayed in the store.
        const std::string name = "Hawks" + std::to_string(n++);
        std::string line = text;
        if (line.find('@') != std::string::npos) line.replace(line.find('@'), 1, name);
        // Kessa3 is freed for the lines that name it.
        store_.DeleteTeamMember(users_[2].userID);
        std::istringstream in("team " + name + " H\n" + line);
        error.clear();
        EXPECT_FALSE(LoadLiveSeed(in, "bad", directory_ + "/", store_, "", error)) << line;
        EXPECT_NE(error.find("bad:2: "), std::string::npos) << line << ": " << error;
    }
}

}  // namespace
