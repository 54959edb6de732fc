// A soldier joining the player's squad in the running game: on the squad-join copy of m01 the
// gate team waits for the squad by its script, the player walks up to the sentry and then past
// him toward the radio operator, and each of them, once a squad soldier stands within 2 m,
// moves into the player's fire team: 459 from the host, the script's trigger, the status
// record of state 12 and a squad team two members larger.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "play/DebugLinkReader.h"
#include "play/PlayRun.h"
#include "support/DruvoCapture.h"
#include "support/TestEnvironment.h"

namespace {

using Record = tavrin::test::DruvoCapture;

constexpr std::uint32_t kStatusRecord = 2;
constexpr std::uint32_t kStateJoinedSquad = 12;

struct Joined {
    std::int32_t id;
    std::int32_t teamOwner;
};

// Plays the copy with the walk and the tool listening: the status records of state 12.
std::vector<Joined> PlayListening(tavrin::test::PlayRun& run) {
    std::vector<Joined> joined;
    // The squad starts at random points of the insertion zone: the player is put, at load,
    // where the walk was written from.
    run.Program().UseSourceDataWithLoadLines({"teleport 2.6 5.6"});
    const std::string script = (std::filesystem::path(tavrin::test::SourceDir()) / "data" / "input" / "hostage_walk.txt").string();
    const int status = tavrin::test::PlayListening(
        run, {"--frames", "840", "--input-script", script, "-mission", "sp_test_squad_join"}, [&](const std::string& line) {
            if (line.rfind("XKVV!", 0) == 0) {
                const std::vector<std::uint8_t> r = Record::Unescape(line);
                if (r.size() >= 56 && Record::U32(r, 4) == kStatusRecord && Record::U32(r, 12) == kStateJoinedSquad)
                    joined.push_back({Record::S32(r, 8), Record::S32(r, 52)});
            }
            return false;
        });
    EXPECT_EQ(status, 0);
    // Up to the run's end: one line an object a game time.
    run.ReadTrace(15.0);
    return joined;
}

// The members of the player's fire team (platoon 1, team 0 of the copy) on the last line.
std::uint32_t SquadMembers(const tavrin::test::PlayRun& run) {
    std::uint32_t members = 0;
    for (const tavrin::test::Json& line : run.Lines())
        if (line.contains("obj") && line["obj"] == "fireteam" && line["platoon"] == 1 && line["team"] == 0)
            members = line["members"].get<std::uint32_t>();
    return members;
}

TEST(PlaySquadJoin, TheWaitingGateSoldiersJoinThePlayersTeamWhenHeWalksUpToThem) {
    tavrin::test::PlayRun run("squad-join");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::vector<Joined> joined = PlayListening(run);
    const std::uint32_t sentry = run.ObjectID("Sentry");
    const std::uint32_t radio = run.ObjectID("Radio");
    const std::vector<tavrin::test::Json> moves = run.Messages("kMsgID_HumanChangeTeamWithinCompany");
    ASSERT_EQ(moves.size(), 2u) << "one move each";
    // The sentry first (the player reaches him first), then the radio operator; both from the
    // gate team (platoon 0, team 0) of the player's company into his own fire team (platoon 1,
    // team 0), each at its end: the squad of three grows to four, then five.
    const std::uint32_t ids[] = {sentry, radio};
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const tavrin::test::Json& p = moves[i]["p"];
        ASSERT_EQ(p.size(), 9u) << moves[i].dump();
        EXPECT_EQ(p[0], 0) << "the player's company";
        EXPECT_EQ(p[1], 0) << "from the gate's platoon";
        EXPECT_EQ(p[2], 1) << "into the player's platoon";
        EXPECT_EQ(p[3], 0);
        EXPECT_EQ(p[4], 0);
        EXPECT_EQ(p[5], 0) << "the radio operator moved down to the sentry's place";
        EXPECT_EQ(p[6], 3 + i);
        EXPECT_EQ(p[7], ids[i]);
        EXPECT_EQ(p[8], true) << "moving to the player's squad";
        EXPECT_EQ(moves[i]["from"], 0) << "sent by the host";
    }
    EXPECT_EQ(SquadMembers(run), 5u);
    ASSERT_EQ(joined.size(), 2u);
    EXPECT_EQ(joined[0].id, static_cast<std::int32_t>(sentry));
    EXPECT_EQ(joined[1].id, static_cast<std::int32_t>(radio));
    EXPECT_NE(joined[0].teamOwner, -1);
    EXPECT_EQ(joined[0].teamOwner, joined[1].teamOwner) << "one squad team";
    // The script's trigger of a soldier joining the squad: its one block runs at the first
    // join and, run once, is spent.
    const std::string log = run.Program().Log();
    std::size_t heard = 0;
    for (std::size_t at = log.find("Script Debug Output: A gate soldier joined the squad"); at != std::string::npos;
         at = log.find("Script Debug Output: A gate soldier joined the squad", at + 1))
        ++heard;
    EXPECT_EQ(heard, 1u) << log;
    // A joined soldier leaves his post at the gate to go with the squad.
    const std::vector<tavrin::test::Json> sentryLines = run.Object("Sentry");
    ASSERT_FALSE(sentryLines.empty());
    const tavrin::test::Json& last = sentryLines.back()["pos"];
    const float dx = last[0].get<float>() - 12.0f, dy = last[1].get<float>() - 10.0f;
    EXPECT_GT(dx * dx + dy * dy, 0.25f) << sentryLines.back().dump();
    EXPECT_EQ(run.Program().StandardError().find("Assertion Failed"), std::string::npos) << run.Program().StandardError();
    EXPECT_EQ(log.find("no such fire team"), std::string::npos) << log;
}

}  // namespace
