// One map at a time in the running game: the program starts on the start map, plays the first
// sample mission, leaves it for the main menu and plays it again, all through the remote
// console; at each step the scene holds one map's rooms, and the converted files' memory
// blocks after the second load are those after the first (nothing is left behind to grow).
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "play/ConsolePlayRun.h"
#include "play/M01Names.h"
#include "support/LoopbackTool.h"
#include "support/ProgramRun.h"
#include "support/RemoteConsoleLink.h"

namespace {

using tavrin::test::ProgramRun;

// What "mapstate" and "displayloadedmemblocks" say at one step.
struct MapState {
    std::string map;
    int rooms = -1;
    int collisionRooms = -1;
    int blocks = -1;
    std::vector<std::string> blockNames;  // as the log lists them
    int models = -1;
    std::set<std::string> modelNames;  // the model registry's files
};

std::size_t CountOf(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

class OneMapRun : public tavrin::test::ConsolePlayRun {
public:
    OneMapRun() : ConsolePlayRun("one-map") {}

    // Waits for the nth time the log says the text (first: 1).
    bool WaitFor(const std::string& text, std::size_t nth, int seconds = 120) {
        for (int i = 0; i < seconds * 20; ++i) {
            if (CountOf(Program().Log(), text) >= nth) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    std::filesystem::path TracePath() const { return Program().Root() / "trace.jsonl"; }
    // Waits for the nth kMsgID_OpenScreen of the trace that names the screen ("" any).
    bool WaitForScreen(const std::string& screen, std::size_t nth, int seconds = 120) {
        const std::string what = screen.empty() ? "\"msg\":\"kMsgID_OpenScreen\"" : "\"p\":[\"\",\"" + screen + "\"";
        for (int i = 0; i < seconds * 20; ++i) {
            if (CountOf(tavrin::test::ReadFile(TracePath()), what) >= nth) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    MapState State() {
        MapState state;
        const std::string reply = Send("mapstate");
        char map[128] = {};
        if (std::sscanf(reply.c_str(), "mapstate: map %127[^,], rooms %d, collision rooms %d", map, &state.rooms,
                        &state.collisionRooms) == 3) {
            state.map = map;
        }
        const std::string marker = "Displaying memory used for ";
        std::size_t before = CountOf(Program().Log(), marker);
        const std::string blocks = Send("displayloadedmemblocks");
        if (blocks.rfind(marker, 0) == 0) state.blocks = std::atoi(blocks.c_str() + marker.size());
        for (const std::string& name : Listed(Report(marker, "Total Memory:", before), "Memory block name: ", ".\n"))
            state.blockNames.push_back(name);
        const std::string title = "DisplayLoadedModels (Title)", total = "Number Loadded: ";
        before = CountOf(Program().Log(), title);
        Send("displayloadedmodels");
        const std::string models = Report(title, total, before);
        for (const std::string& name : Listed(models, "DisplayLoadedModels() : ", " ")) state.modelNames.insert(name);
        if (!models.empty()) state.models = std::atoi(models.c_str() + models.rfind(total) + total.size());
        return state;
    }

    // The state once the mission's objects are all made: the supply points and others come by
    // messages that may still be on their way when the status says Running, so the state is
    // read again every quarter second until two reads list the same models.
    MapState SettledState() {
        MapState state = State();
        for (int i = 0; i < 40; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            MapState next = State();
            const bool same = next.modelNames == state.modelNames;
            state = std::move(next);
            if (same) break;
        }
        return state;
    }

    // The log's report that opens with the text `begin` after `before` earlier ones, up to
    // and with its line that holds `end`, once that line is whole; empty when none comes.
    std::string Report(const std::string& begin, const std::string& end, std::size_t before) {
        for (int i = 0; i < 200; ++i) {
            const std::string log = Program().Log();
            std::size_t at = log.find(begin);
            for (std::size_t k = 0; k < before && at != std::string::npos; ++k) at = log.find(begin, at + 1);
            const std::size_t stop = at == std::string::npos ? at : log.find(end, at);
            const std::size_t feed = stop == std::string::npos ? stop : log.find('\n', stop);
            if (feed != std::string::npos) return log.substr(at, feed - at);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return std::string();
    }

    // What follows each `label` in the text, up to `end`.
    static std::vector<std::string> Listed(const std::string& text, const std::string& label, const std::string& end) {
        std::vector<std::string> found;
        for (std::size_t at = text.find(label); at != std::string::npos; at = text.find(label, at + 1)) {
            const std::size_t from = at + label.size();
            found.push_back(text.substr(from, text.find(end, from) - from));
        }
        return found;
    }
};

std::string LogTail(const ProgramRun& run) {
    const std::string log = run.Log();
    return log.size() > 6000 ? log.substr(log.size() - 6000) : log;
}

std::string Describe(const MapState& s) {
    std::string text = "map " + s.map + ", rooms " + std::to_string(s.rooms) + ", collision rooms " +
                       std::to_string(s.collisionRooms) + ", blocks " + std::to_string(s.blocks) + ":";
    for (const std::string& name : s.blockNames) text += " " + name;
    text += "; models " + std::to_string(s.models) + ":";
    for (const std::string& name : s.modelNames) text += " " + name;
    return text;
}

TEST(PlayOneMap, TheStartMapTheMissionAndTheMissionAgainEachHoldOneMap) {
    OneMapRun run;
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    // Each load turns the AI off: with it on, the squad may shoot the radio operator within the
    // reads, and the failed mission's end takes its supply crate away.
    run.Program().UseSourceDataWithLoadLines({"toggleAI"});
    ASSERT_TRUE(run.Start({"--trace", run.TracePath().string()})) << run.Program().StandardError();
    const std::string running = "Status is Running";

    // The start map: its fixed view's rooms; no mission map yet.
    ASSERT_TRUE(run.WaitForScreen("", 1, 60)) << LogTail(run.Program());
    const MapState start = run.State();
    EXPECT_GT(start.rooms, 0) << Describe(start);
    EXPECT_GT(start.models, 0) << Describe(start);
    EXPECT_EQ(start.map, "none") << Describe(start);

    EXPECT_EQ(run.Send(std::string("playmission ") + tavrin::test::m01::kMission),
              std::string("playmission: ") + tavrin::test::m01::kMission + " starts");
    ASSERT_TRUE(run.WaitFor(running, 1)) << LogTail(run.Program());
    const MapState first = run.SettledState();
    EXPECT_NE(first.map, "none") << Describe(first);
    EXPECT_GT(first.rooms, 0);
    EXPECT_GT(first.models, start.models) << "the mission's soldiers, guns and truck besides the map's";
    EXPECT_EQ(first.rooms, first.collisionRooms) << "one map in both scenes: " << Describe(first);
    EXPECT_EQ(std::set<std::string>(first.blockNames.begin(), first.blockNames.end()).size(), first.blockNames.size())
        << "each block once: " << Describe(first);
    EXPECT_EQ(run.Send("playmission m01_kessa_pumphouse"), "playmission: a mission is in play; leavemission first");

    // Leaving the Action: the mission's map goes with its scene.
    EXPECT_EQ(run.Send("leavemission"), "leavemission: to the main menu");
    ASSERT_TRUE(run.WaitForScreen("STARTSCREEN", 1)) << LogTail(run.Program());
    const MapState left = run.State();
    EXPECT_EQ(left.map, "none") << Describe(left);
    EXPECT_EQ(left.rooms, 0) << Describe(left);
    EXPECT_EQ(left.collisionRooms, 0) << Describe(left);
    EXPECT_EQ(left.models, 0) << "no model of the mission is left: " << Describe(left);
    EXPECT_LE(left.blocks, first.blocks) << Describe(left) << " after " << Describe(first);
    EXPECT_EQ(run.Send("leavemission"), "leavemission: no mission in play");

    // The mission again: the same rooms and the same blocks as the first time. Leaving wrote a
    // "Running" status of its own (the end of the Action), so the wait counts from here.
    const std::size_t runningBefore = CountOf(run.Program().Log(), running);
    EXPECT_EQ(run.Send(std::string("playmission ") + tavrin::test::m01::kMission),
              std::string("playmission: ") + tavrin::test::m01::kMission + " starts");
    ASSERT_TRUE(run.WaitFor(running, runningBefore + 1)) << LogTail(run.Program());
    const MapState again = run.SettledState();
    EXPECT_EQ(again.map, first.map);
    EXPECT_EQ(again.rooms, first.rooms) << Describe(again) << " after " << Describe(first);
    EXPECT_EQ(again.collisionRooms, first.collisionRooms);
    EXPECT_EQ(again.blocks, first.blocks) << Describe(again) << " after " << Describe(first);
    EXPECT_EQ(again.blockNames, first.blockNames);
    // The same models, but for the soldiers' bodies: which of a model set's bodies each soldier
    // wears is drawn at random, and the draws of a run on the real clock vary. Nor the muzzle
    // flash's: it is taken at the mission's first shot (the player's own, were one fired).
    const auto withoutBodies = [](const std::set<std::string>& names) {
        std::set<std::string> kept;
        for (const std::string& name : names)
            if (name.rfind("body_", 0) != 0 && name != "muzzle_flash.qob") kept.insert(name);
        return kept;
    };
    const std::set<std::string> keptAgain = withoutBodies(again.modelNames);
    const std::set<std::string> keptFirst = withoutBodies(first.modelNames);
    std::string onlyAgain, onlyFirst;
    for (const std::string& name : keptAgain)
        if (!keptFirst.count(name)) onlyAgain += " " + name;
    for (const std::string& name : keptFirst)
        if (!keptAgain.count(name)) onlyFirst += " " + name;
    EXPECT_EQ(keptAgain, keptFirst) << "only the second time:" << onlyAgain << "; only the first:" << onlyFirst;

    EXPECT_EQ(run.Send("playmission m99_nowhere"), "playmission: a mission is in play; leavemission first");
    EXPECT_EQ(run.Stop(), 130) << run.Program().StandardError();
    EXPECT_EQ(run.Program().Log().find("more than one MAP memory block"), std::string::npos);
}

}  // namespace
