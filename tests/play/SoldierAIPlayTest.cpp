// m01's computer-driven soldiers in the running game: each soldier AI drives its body by the
// same input messages a pad would give (every frame a zero move and a zero left step while it
// stands, a move forward while it walks), selects its rifle and keeps upright, leaves the
// player's soldier alone, and tells the debugging tool of each soldier it binds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "play/DebugLinkReader.h"
#include "play/M01Names.h"
#include "play/PlayRun.h"
#include "support/DruvoCapture.h"

namespace {

using namespace tavrin::test::m01;
using tavrin::test::Json;
using tavrin::test::PlayRun;
using Record = tavrin::test::DruvoCapture;

const char* const kAISoldiers[] = {"Sentry", "Radio", "_Bram Holt", "_Tova Irre"};

TEST(PlaySoldierAI, TheSoldiersBodiesTakeTheControllersInput) {
    PlayRun run("soldier-ai");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    // The copy of m01 whose squad starts in the hut: no fight stops the sentry's walk.
    ASSERT_EQ(run.Play(kGateWalkMission, 600), 0) << run.Program().StandardError();
    const std::uint32_t sentry = run.ObjectID(kSentry);
    const std::uint32_t player = run.ObjectID(kPlayer);
    ASSERT_NE(sentry, 0xFFFFFFFFu);

    // The sentry walks his team's path and stands between its points: in each frame his
    // controller sends one move first; a frame he stands in holds a zero move and a zero left
    // step, a frame he walks in a move forward at the walking pace (or running, to catch up
    // with his place in the formation behind the team's leader, who walks first).
    std::map<int, std::vector<Json>> sentryFrames;
    for (const Json& line : run.Lines()) {
        if (!line.contains("msg") || !line.contains("p") || line["p"].empty() || line["p"][0] != sentry) continue;
        const std::string name = line["msg"].get<std::string>();
        if (name != "kMsgID_AnalogMove" && name != "kMsgID_AnalogStep") continue;
        ASSERT_EQ(line["p"].size(), 3u) << line.dump();
        sentryFrames[line["f"].get<int>()].push_back(line);
    }
    ASSERT_GE(sentryFrames.size(), 200u) << "the controller runs every frame";
    std::size_t standing = 0, walking = 0;
    for (const auto& [frame, lines] : sentryFrames) {
        SCOPED_TRACE(frame);
        ASSERT_EQ(lines[0]["msg"], "kMsgID_AnalogMove");
        const float amount = lines[0]["p"][2].get<float>();
        if (amount == 0.0f) {
            ASSERT_EQ(lines.size(), 2u);
            EXPECT_EQ(lines[1]["msg"], "kMsgID_AnalogStep");
            EXPECT_EQ(lines[1]["p"][1].get<int>(), 2);
            EXPECT_EQ(lines[1]["p"][2].get<float>(), 0.0f);
            ++standing;
        } else {
            EXPECT_EQ(lines[0]["p"][1].get<int>(), 0) << "forward";
            EXPECT_TRUE(std::fabs(amount - 0.62f) < 1e-4f || std::fabs(amount - 0.92f) < 1e-4f)
                << amount << ": the walking or the running pace";
            ++walking;
        }
    }
    EXPECT_GT(walking, 0u) << "he walks to his path's points";
    EXPECT_GT(standing, 0u) << "and stands at them";

    // Each AI soldier takes his rifle once and stands throughout, the squad mates until their
    // team is alerted (they see the gate team come, and may kneel to fight); the player's
    // soldier gets none of the AI's input.
    int squadAlerted = 1 << 30;
    for (const Json& line : run.Lines())
        if (line.contains("obj") && line["obj"] == "fireteam" && line["label"] == "_Alpha" && line["alert"] != 0) {
            squadAlerted = line["f"].get<int>();
            break;
        }
    for (const char* name : kAISoldiers) {
        SCOPED_TRACE(name);
        const std::uint32_t id = run.ObjectID(name);
        std::size_t selected = 0;
        for (const Json& line : run.Messages("kMsgID_SelectSlot0")) selected += line["p"][0] == id;
        EXPECT_EQ(selected, 1u);
        const bool mate = name[0] == '_';
        for (const Json& line : run.Object(name))
            if (!mate || line["f"].get<int>() < squadAlerted) {
                EXPECT_EQ(line["stance"], 0) << line.dump();
            }
    }
    for (const Json& line : run.Messages("kMsgID_AnalogMove")) EXPECT_NE(line["p"][0], player) << line.dump();
}

// The yard is a night map (its environment's night flag): each of the player's squad turns
// his night vision on once, at the start; the militia's scripted soldiers and the player
// (his own button) do not.
TEST(PlaySoldierAI, ThePlayersSquadTakesTheNightFromTheMap) {
    PlayRun run("soldier-ai-night");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_EQ(run.Play(kMission, 180), 0) << run.Program().StandardError();
    const std::vector<Json> toggles = run.Messages("kMsgID_ToggleNightVision");
    for (const char* name : {"_Bram Holt", "_Tova Irre", "Sentry", "Radio", kPlayer}) {
        SCOPED_TRACE(name);
        const std::uint32_t id = run.ObjectID(name);
        ASSERT_NE(id, 0xFFFFFFFFu);
        std::size_t count = 0;
        for (const Json& line : toggles) count += line["p"][0] == id;
        EXPECT_EQ(count, name[0] == '_' && std::strcmp(name, kPlayer) != 0 ? 1u : 0u);
    }
}

TEST(PlaySoldierAI, TheToolHearsOfEachSoldierAsItIsBound) {
    tavrin::test::PlayRun run("soldier-ai-bound");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    std::map<std::string, std::pair<float, float>> bound;
    const auto missing = [&bound] {
        for (const char* name : kAISoldiers)
            if (!bound.count(name)) return true;
        return false;
    };
    ASSERT_NE(tavrin::test::PlayListening(run, {"--frames", "600", "-mission", kMission},
                                          [&](const std::string& line) {
                                              if (line.rfind("XKVV!", 0) != 0) return false;
                                              const std::vector<std::uint8_t> record = Record::Unescape(line);
                                              if (record.size() < 68 || Record::U32(record, 4) != 2 ||
                                                  Record::U32(record, 12) != 3)
                                                  return false;
                                              const std::string name(reinterpret_cast<const char*>(record.data() + 16),
                                                                     strnlen(reinterpret_cast<const char*>(record.data() + 16), 31));
                                              bound[name] = {Record::Float(record, 60), Record::Float(record, 64)};
                                              return !missing();
                                          },
                                          60),
              -2000)
        << run.Program().StandardError();
    std::string names;
    for (const auto& [name, at] : bound) names += name + "; ";
    for (const char* name : kAISoldiers) EXPECT_EQ(bound.count(name), 1u) << name << " among " << names;
    ASSERT_EQ(bound.count(kSentry), 1u);
    EXPECT_EQ(bound[kSentry].first, 12.0f) << "the sentry's post";
    EXPECT_EQ(bound[kSentry].second, 10.0f);
}

}  // namespace
