// The squad's kill counts in the running game: in m01's fight from the insertion every militia
// soldier the squad kills is credited once, to the one soldier of the squad who killed him,
// and the records (each squad soldier's score in the trace) add up to the militia's dead; the
// killer's fire team hears of each kill (the debugging tool's line).
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "play/DebugLinkReader.h"
#include "play/M01Names.h"
#include "play/PlayRun.h"

namespace {

using namespace tavrin::test::m01;
using tavrin::test::Json;
using tavrin::test::PlayRun;

class PlayKillCounts : public ::testing::TestWithParam<const char*> {};

TEST_P(PlayKillCounts, EachMilitiaDeathIsOneKillOfTheSquad) {
    PlayRun run(std::string("kill-counts-") + GetParam());
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    tavrin::test::DebugLinkReader heard;
    const int status = tavrin::test::PlayListening(
        run, {"--frames", "1500", "--seed", GetParam(), "-mission", kSeenInsertionMission}, [&](const std::string& line) {
            heard.Take(line);
            return false;
        });
    ASSERT_EQ(status, 0) << run.Program().StandardError();
    run.ReadTrace();

    // Each soldier's last line: the squad's carry a score, the militia's none (the enemy's
    // company keeps no records).
    std::map<std::uint32_t, Json> last;
    for (const Json& line : run.Lines())
        if (line.contains("obj") && line["obj"] == "human") last[line["id"].get<std::uint32_t>()] = line;
    std::set<std::uint32_t> militia;
    unsigned kills = 0, squad = 0;
    for (const auto& [id, line] : last) {
        if (!line.contains("score")) {
            militia.insert(id);
            continue;
        }
        ++squad;
        kills += line["score"].get<unsigned>();
    }
    ASSERT_GE(squad, 3u) << "the player and his mates keep records";
    unsigned militiaKilled = 0;
    // The mission's script takes the reserve out in its first frame (no one's kill) so that
    // it comes back as reinforcements.
    for (const Json& killed : run.Messages("kMsgID_HumanKilled"))
        if (killed["f"].get<int>() > 10 && militia.count(killed["p"][0].get<std::uint32_t>())) ++militiaKilled;
    ASSERT_GT(militiaKilled, 0u) << "the squad kills in the fight (the premise)";
    EXPECT_EQ(kills, militiaKilled) << "one kill for each militia soldier killed, whatever hit his body afterwards";
    // The player fires no shot here: every kill of the squad is a mate's, and his team hears
    // of it once (the militia's kills are told to their own teams).
    std::string texts;
    unsigned heardKills = 0;
    for (const std::string& text : heard.Texts()) {
        for (const char* mate : kSquadMates)
            heardKills += text.find(std::string(mate) + ": killed ") != std::string::npos &&
                          text.find(": killed our own ") == std::string::npos;
        texts += text + "\n";
    }
    EXPECT_EQ(heardKills, militiaKilled) << texts;
}

INSTANTIATE_TEST_SUITE_P(Seeds, PlayKillCounts, ::testing::Values("1", "2", "3"));

}  // namespace
