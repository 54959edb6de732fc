// Live teams through two games' remote consoles: one service, Kessa1 signed in silently on the
// first game's pad 0 and Kessa2 on the second's. Kessa1 makes a team, recruits Kessa2 by name,
// who answers from the inbox; Kessa1 promotes him to Captain and changes the motto, which
// reaches Kessa2's inbox; Kessa2 (no General) cannot delete the team, Kessa1 can. The service's
// rows are checked before the deletion.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "play/ConsolePlayRun.h"
#include "play/LiveService.h"
#include "play/M01Names.h"
#include "services/live/LiveStore.h"
#include "support/TestEnvironment.h"

namespace {

using Json = nlohmann::json;
using tavrin::test::ConsolePlayRun;
using tavrin::test::LiveService;
using Clock = std::chrono::steady_clock;

// The whole test's bound: every wait below stops at it.
constexpr std::chrono::seconds kBound{90};

// The trace's messages of that name, in order.
std::vector<Json> Messages(const std::filesystem::path& trace, const std::string& name) {
    std::vector<Json> found;
    std::istringstream in(tavrin::test::ReadFile(trace));
    for (std::string line; std::getline(in, line);) {
        if (line.find(name) == std::string::npos) continue;
        Json parsed = Json::parse(line, nullptr, false);
        if (!parsed.is_discarded() && parsed.contains("msg") && parsed["msg"] == name) found.push_back(parsed);
    }
    return found;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "|";
    return text;
}

bool Holds(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

class Game {
public:
    explicit Game(const std::string& name) : run(name), trace(run.Program().Root() / "trace.jsonl") {}

    bool Start(const LiveService& service) {
        const std::string script = (std::filesystem::path(tavrin::test::SourceDir()) / "data/input/live_mail.txt").string();
        return run.Start({"--trace", trace.string(), "--input-script", script, "--live-service", service.Address(),
                          "--live-logon", "silent", "-mission", tavrin::test::m01::kMission});
    }
    // The result codes of the completion message so far.
    std::vector<int> Results(const std::string& name) const {
        std::vector<int> codes;
        for (const Json& message : Messages(trace, name))
            if (message.contains("p") && !message["p"].empty()) codes.push_back(message["p"][0].get<int>());
        return codes;
    }
    // Waits until the completion message has come `count` times; its last result code (1 when
    // it did not come in time).
    int Await(const std::string& name, std::size_t count, Clock::time_point end) const {
        while (Clock::now() < end) {
            const std::vector<int> codes = Results(name);
            if (codes.size() >= count) return codes[count - 1];
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return 1;
    }
    // The command's lines once `ready` holds them (or the last ones at the bound).
    template <typename Ready>
    std::vector<std::string> LinesOnce(const std::string& line, Ready ready, Clock::time_point end) {
        std::vector<std::string> lines;
        while (Clock::now() < end) {
            lines = run.Lines(line);
            if (ready(lines)) return lines;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return lines;
    }

    ConsolePlayRun run;
    std::filesystem::path trace;
};

}  // namespace

TEST(LiveTeamsPlay, TwoPlayersMakeATeamRankItAndDeleteIt) {
    Game one("live-teams-1"), two("live-teams-2");
    if (!one.run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const Clock::time_point end = Clock::now() + kBound;
    LiveService service(one.run.Program().RunDir());
    const std::filesystem::path secondStore = two.run.Program().RunDir() / "userdata" / "liveaccounts.txt";
    ASSERT_TRUE(service.AddAccount("Kessa1") && service.SetAccountPort("Kessa1", 0)) << service.Log();
    ASSERT_TRUE(service.AddAccount("Kessa2", secondStore) && service.SetAccountPort("Kessa2", 0, secondStore));
    ASSERT_TRUE(service.Serve({})) << service.Log();
    ASSERT_TRUE(one.Start(service)) << one.run.Program().StandardError();
    ASSERT_TRUE(two.Start(service)) << two.run.Program().StandardError();
    // Signed in: the logon completes after the membership query, which finds no team.
    ASSERT_EQ(one.Await("kMsgID_QueryTeamMembershipStatusComplete", 1, end), 0) << service.Log();
    ASSERT_EQ(two.Await("kMsgID_QueryTeamMembershipStatusComplete", 1, end), 0) << service.Log();
    EXPECT_EQ(one.run.Lines("getMembers"), std::vector<std::string>{"Not a team member!"});

    // Kessa1 makes the team: its one member, the General, listed by everyone only.
    EXPECT_TRUE(one.run.Lines("createTeam RidgeRunners").empty());
    ASSERT_EQ(one.Await("kMsgID_CreateTeamComplete", 1, end), 0) << service.Log();
    EXPECT_EQ(one.run.Lines("getMembers"), std::vector<std::string>{"Everyone 0: Kessa1 (G)"});
    EXPECT_EQ(one.run.Lines("createTeam"), std::vector<std::string>{"Already a team member!"});

    // Kessa2 is recruited by name and answers from the inbox.
    EXPECT_TRUE(one.run.Lines("recruitByName Kessa2").empty());
    ASSERT_EQ(one.Await("kMsgID_TeamMemberRecruitComplete", 1, end), 0) << service.Log();
    two.run.Lines("initMailbox");
    const auto inbox = two.LinesOnce("dumpInBox", [](const auto& lines) { return Holds(lines, "team recruit"); }, end);
    ASSERT_TRUE(Holds(inbox, "team recruit")) << Joined(inbox);
    EXPECT_TRUE(two.run.Lines("answerRecruit yes").empty());
    ASSERT_EQ(two.Await("kMsgID_AnswerTeamRecruitComplete", 1, end), 0) << service.Log();

    // Kessa1's list brought up to date: Kessa2 a full member, then a Captain.
    EXPECT_TRUE(one.run.Lines("getTeamMembers on").empty());
    ASSERT_EQ(one.Await("kMsgID_GetTeamMembersComplete", 1, end), 0);
    const std::vector<std::string> listed = one.run.Lines("getMembers");
    EXPECT_TRUE(Holds(listed, "Full Members 0: Kessa2")) << Joined(listed);
    EXPECT_TRUE(one.run.Lines("promoteToCaptain").empty());
    ASSERT_EQ(one.Await("kMsgID_TeamMemberUpdateComplete", 1, end), 0) << service.Log();
    const std::vector<std::string> ranked = one.run.Lines("getMembers");
    EXPECT_TRUE(Holds(ranked, "Captain 0: Kessa2")) << Joined(ranked);
    EXPECT_FALSE(Holds(ranked, "General")) << Joined(ranked);
    EXPECT_EQ(one.run.Lines("promoteToCaptain"), std::vector<std::string>{"No one to promote!"});

    // The motto, and its message of the day in Kessa2's inbox.
    EXPECT_TRUE(one.run.Lines("updateMotto HoldTheRidge").empty());
    ASSERT_EQ(one.Await("kMsgID_UpdateTeamMottoComplete", 1, end), 0) << service.Log();
    const auto motto = two.LinesOnce("dumpInBox", [](const auto& lines) { return Holds(lines, "team msg of the day"); }, end);
    EXPECT_TRUE(Holds(motto, "team msg of the day")) << Joined(motto);

    // The service's rows: the team, its motto and tag, Kessa2 a Captain.
    {
        LiveStore store;
        std::string error;
        ASSERT_TRUE(store.Open(service.Database().string(), error)) << error;
        LiveAccount kessa1, kessa2;
        ASSERT_TRUE(store.FindAccountByGamertag("Kessa1", kessa1) && store.FindAccountByGamertag("Kessa2", kessa2));
        LiveTeamMemberRow general, captain;
        ASSERT_TRUE(store.FindTeamMember(kessa1.userID, general) && store.FindTeamMember(kessa2.userID, captain));
        EXPECT_EQ(general.teamID, captain.teamID);
        EXPECT_EQ(general.privileges, kLiveTeamGeneral);
        EXPECT_EQ(captain.privileges, 30u);
        EXPECT_EQ(captain.flags, 0u);
        LiveTeamRow team;
        ASSERT_TRUE(store.FindTeam(general.teamID, team));
        EXPECT_EQ(team.name, u"RidgeRunners");
        EXPECT_EQ(team.motto, u"HoldTheRidge");
        EXPECT_EQ(team.data.size(), 12u);  // "|R|B|" and its terminator
    }

    // A Captain's deletion is the service's to refuse; the General's goes through.
    EXPECT_TRUE(two.run.Lines("deleteTeam").empty());
    EXPECT_EQ(two.Await("kMsgID_DeleteTeamComplete", 1, end), -7) << service.Log();
    EXPECT_TRUE(one.run.Lines("getTeamMembers off").empty());
    EXPECT_TRUE(one.run.Lines("deleteTeam").empty());
    EXPECT_EQ(one.Await("kMsgID_DeleteTeamComplete", 1, end), 0) << service.Log();
    EXPECT_EQ(one.run.Lines("getMembers"), std::vector<std::string>{"Not a team member!"});
    EXPECT_NE(service.Log().find("refused: not the General"), std::string::npos) << service.Log();

    two.run.Lines("shutdownMailbox");
    one.run.Stop();
    two.run.Stop();
    EXPECT_EQ(service.Stop(), 0);

    // The logon completed once, after the membership query.
    const auto query = Messages(one.trace, "kMsgID_QueryTeamMembershipStatusComplete");
    const auto logon = Messages(one.trace, "kMsgID_LogonComplete");
    ASSERT_EQ(logon.size(), 1u);
    EXPECT_LE(query[0]["f"].get<int>(), logon[0]["f"].get<int>());
}
