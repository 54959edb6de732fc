// Live competitions through a game's remote console: one service, Kessa1 signed in silently on
// pad 0. With no team the commands answer the member check and nothing is made; Kessa1 makes a
// team, creates a competition for it, lists it, finds it open and reads its details, each
// outcome written on the debugging channel's log.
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

// One budget for the whole test, not for each wait: the deadline is fixed once, so a slow early
// step leaves less time for the later ones.
constexpr std::chrono::seconds kBound{90};

// The result codes of the trace's messages of that name, in order.
std::vector<int> Results(const std::filesystem::path& trace, const std::string& name) {
    std::vector<int> codes;
    std::istringstream in(tavrin::test::ReadFile(trace));
    // The whole trace is read again on each call, possibly while the game is still writing it, so
    // a last line cut short must not end the test: parsing without exceptions gives a discarded
    // value, and the line is skipped until a later read.
    for (std::string line; std::getline(in, line);) {
        // A cheap text test that spares parsing most lines. The name may also stand inside a
        // longer one or in a payload, so the parsed "msg" is compared exactly below.
        if (line.find(name) == std::string::npos) continue;
        Json parsed = Json::parse(line, nullptr, false);
        if (parsed.is_discarded() || !parsed.contains("msg") || parsed["msg"] != name) continue;
        // The first payload is taken as the result code; a message without payloads adds nothing,
        // so to a waiting caller it has not come yet.
        if (parsed.contains("p") && !parsed["p"].empty()) codes.push_back(parsed["p"][0].get<int>());
    }
    return codes;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "|";
    return text;
}

}  // namespace

TEST(LiveCompetitionsPlay, ATeamMemberCreatesListsFindsAndDetailsACompetition) {
    ConsolePlayRun run("live-competitions");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const Clock::time_point end = Clock::now() + kBound;
    const std::filesystem::path trace = run.Program().Root() / "trace.jsonl";
    LiveService service(run.Program().RunDir());
    // The account must exist and be bound to port 0 before the game starts, since the silent
    // sign-in has no later step in which to choose it.
    ASSERT_TRUE(service.AddAccount("Kessa1") && service.SetAccountPort("Kessa1", 0)) << service.Log();
    ASSERT_TRUE(service.Serve({})) << service.Log();
    const std::string script = (std::filesystem::path(tavrin::test::SourceDir()) / "data/input/live_mail.txt").string();
    ASSERT_TRUE(run.Start({"--trace", trace.string(), "--input-script", script, "--live-service", service.Address(),
                           "--live-logon", "silent", "-mission", tavrin::test::m01::kMission}))
        << run.Program().StandardError();
    // Gives the newest code of that message, at once if it is already in the trace. At the
    // deadline it gives 1, so a comparison with 0 fails instead of hanging.
    const auto await = [&](const std::string& name) {
        while (Clock::now() < end) {
            const std::vector<int> codes = Results(trace, name);
            if (!codes.empty()) return codes.back();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return 1;
    };
    // The channel's log once it holds the text (or as it is at the bound).
    const auto logged = [&](const std::string& text, std::size_t count) {
        std::string log;
        while (Clock::now() < end) {
            log = run.Program().Log("KV2.log");
            std::size_t found = 0;
            for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++found;
            if (found >= count) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    };
    ASSERT_EQ(await("kMsgID_QueryTeamMembershipStatusComplete"), 0) << service.Log();

    // No team yet: the member check answers and nothing is made.
    EXPECT_EQ(run.Lines("createCompetition Other"), std::vector<std::string>{"Not a team member!"});
    EXPECT_EQ(run.Lines("searchComp"), std::vector<std::string>{"Not a team member!"});

    // An empty reply only means that the console printed no refusal; the outcome comes later, in
    // the trace or the log, and must be awaited before the next step.
    EXPECT_TRUE(run.Lines("createTeam RidgeRunners").empty());
    ASSERT_EQ(await("kMsgID_CreateTeamComplete"), 0) << service.Log();
    EXPECT_EQ(run.Lines("createCompetition"), std::vector<std::string>{"Need a competition name"});
    EXPECT_TRUE(run.Lines("createCompetition RidgeCup").empty());
    ASSERT_TRUE(logged("Create succeeded!", 1)) << run.Program().Log("KV2.log") << service.Log();

    EXPECT_TRUE(run.Lines("getAllCompetitions").empty());
    ASSERT_TRUE(logged("Query succeeded!", 1)) << run.Program().Log("KV2.log");
    const std::vector<std::string> all = run.Lines("getAllCompetitionsResults");
    ASSERT_EQ(all.size(), 1u) << Joined(all);
    const std::string prefix = "1/1 RidgeCup (";
    ASSERT_EQ(all[0].rfind(prefix, 0), 0u) << all[0];
    const std::size_t close = all[0].find(')');
    ASSERT_NE(close, std::string::npos);
    // The id is whatever stands between the brackets: with "1/1 RidgeCup (57) Creator", the prefix
    // is 14 long and the bracket closes at 16, so two characters from 14 give "57".
    const std::string id = all[0].substr(prefix.size(), close - prefix.size());
    EXPECT_EQ(all[0].substr(close), ") Creator Kessa1 Owner RidgeRunners");

    EXPECT_TRUE(run.Lines("searchComp").empty());
    ASSERT_TRUE(logged("Query succeeded!", 2)) << run.Program().Log("KV2.log");
    // The search result carries the id but not yet a name, so the id ties it to the competition
    // listed above.
    EXPECT_EQ(run.Lines("dumpSearchComp"), std::vector<std::string>{"1/1 Not downloaded yet! (" + id + ")"});

    EXPECT_EQ(run.Lines("getCompDetails RidgeCup"), std::vector<std::string>{"No competition id supplied"});
    EXPECT_TRUE(run.Lines("getCompDetails " + id).empty());
    ASSERT_TRUE(logged("Query succeeded!", 3)) << run.Program().Log("KV2.log");
    const std::vector<std::string> details = run.Lines("dumpCompDetails");
    ASSERT_EQ(details.size(), 3u) << Joined(details);
    EXPECT_EQ(details[2], "      Owner Name : RidgeRunners");

    run.Stop();
    EXPECT_EQ(service.Stop(), 0);
    // The service kept the one competition, for Kessa1's team.
    LiveStore store;
    std::string error;
    ASSERT_TRUE(store.Open(service.Database().string(), error)) << error;
    std::vector<LiveCompetitionRow> rows;
    ASSERT_TRUE(store.ListCompetitions(rows));
    // Exactly one row also proves that the refused "Other" left nothing behind.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(std::to_string(rows[0].competitionID), id);
    LiveAccount kessa1;
    ASSERT_TRUE(store.FindAccountByGamertag("Kessa1", kessa1));
    EXPECT_EQ(rows[0].creatorID, kessa1.userID);
}
