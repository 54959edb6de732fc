// A play test's run: the program plays a sample mission headless on the fixed step with the
// device that draws nothing, a pad script of data/input/ as the first pad, and writes its
// trace, which the test reads line by line.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/ProgramRun.h"
#include "support/TestEnvironment.h"

namespace tavrin::test {

using Json = nlohmann::json;

// The state word's phase and status of a running mission.
inline constexpr std::uint32_t kPhaseAction = 6;
inline constexpr std::uint32_t kPhasePostAction = 7;
inline constexpr std::uint32_t kStatusRunning = 3;

// The message lines of that name in a trace file (of a run driven some other way, read once
// the program has ended).
inline std::vector<Json> TraceMessages(const std::filesystem::path& trace, const std::string& name) {
    std::vector<Json> found;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        if (line.find(name) == std::string::npos) continue;
        const Json parsed = Json::parse(line, nullptr, false);
        if (!parsed.is_discarded() && parsed.contains("msg") && parsed["msg"] == name) found.push_back(parsed);
    }
    return found;
}

class PlayRun {
public:
    explicit PlayRun(const std::string& name) : mRun("play-" + name) { mRun.UseSourceData(); }

    bool HasSourceData() const { return mRun.HasSourceData(); }
    ProgramRun& Program() { return mRun; }
    std::filesystem::path TracePath() const { return mRun.Root() / "trace.jsonl"; }

    // Plays the mission for the frames with the pad script (a file of data/input/, or any
    // file by its absolute path; none when empty) and these host options besides; answers
    // the exit status and reads the trace.
    int Play(const std::string& mission, int frames, const std::string& script = "",
             const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args = {"--headless", "--fixed-step", "--gfx", "null", "--trace", TracePath().string(),
                                         "--frames", std::to_string(frames)};
        if (!script.empty()) {
            args.push_back("--input-script");
            const std::filesystem::path path(script);
            args.push_back(path.is_absolute() ? script : (std::filesystem::path(SourceDir()) / "data" / "input" / script).string());
        }
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back("-mission");
        args.push_back(mission);
        // Under the sanitizers a mission plays many times slower than it would.
        const int status = mRun.Run(args, {}, 240);
        ReadTrace();
        return status;
    }

    // Plays as Play does with the console lines run as the mission's load completes, before
    // its first frame. The program tests of the player's own actions give "toggleAI" where
    // the sides' fighting would change what they check.
    int PlayWithLoadLines(const std::string& mission, int frames, const std::string& script,
                          const std::vector<std::string>& lines, const std::vector<std::string>& extra = {}) {
        mRun.UseSourceDataWithLoadLines(lines);
        return Play(mission, frames, script, extra);
    }

    const std::string& TraceText() const { return mText; }
    const std::vector<Json>& Lines() const { return mLines; }
    bool TraceIsValid() const { return mValid; }

    // The message lines of that name, in order.
    std::vector<Json> Messages(const std::string& name) const {
        std::vector<Json> found;
        for (const Json& line : mLines)
            if (line.contains("msg") && line["msg"] == name) found.push_back(line);
        return found;
    }
    // The index of the first message line of that name at or after `from`; -1 when none.
    long FindMessage(const std::string& name, std::size_t from = 0) const {
        for (std::size_t i = from; i < mLines.size(); ++i)
            if (mLines[i].contains("msg") && mLines[i]["msg"] == name) return static_cast<long>(i);
        return -1;
    }
    // The once-a-second lines of the soldier or vehicle of that name, in order.
    std::vector<Json> Object(const std::string& name) const {
        std::vector<Json> found;
        for (const Json& line : mLines)
            if (line.contains("obj") && line.contains("name") && line["name"] == name) found.push_back(line);
        return found;
    }
    // The once-a-second lines of the world effects, in order.
    std::vector<Json> Effects() const {
        std::vector<Json> found;
        for (const Json& line : mLines)
            if (line.contains("obj") && line["obj"] == "effects") found.push_back(line);
        return found;
    }
    // The game-object id of the named soldier or vehicle, from its first once-a-second line;
    // 0xFFFFFFFF when none.
    std::uint32_t ObjectID(const std::string& name) const {
        const std::vector<Json> lines = Object(name);
        return lines.empty() ? 0xFFFFFFFFu : lines.front()["id"].get<std::uint32_t>();
    }
    // True when a state change put the game in the running Action phase.
    bool ReachedRunningAction() const {
        for (const Json& change : Messages("kMsgID_GameStateChanged")) {
            const std::uint32_t state = change["p"][0].get<std::uint32_t>();
            if (state >> 24 == kPhaseAction && (state & 0xFFu) == kStatusRunning) return true;
        }
        return false;
    }
    // True when a state change at or after the trace line put the game in the phase.
    bool ReachesPhaseAfter(std::size_t from, std::uint32_t phase) const {
        for (std::size_t i = from; i < mLines.size(); ++i) {
            const Json& line = mLines[i];
            if (line.contains("msg") && line["msg"] == "kMsgID_GameStateChanged" &&
                line["p"][0].get<std::uint32_t>() >> 24 == phase)
                return true;
        }
        return false;
    }

    // Reads the trace the run wrote (Play reads it itself; a test that starts the program on
    // its own reads it when the run has ended). With a game time, only the lines up to it,
    // and of an object only its first line at each game time: a run on the fixed step that
    // waits for another program plays far ahead of it, or with its clock stopped, and every
    // line read is a tree of heap blocks in this process (see PlayMemoryTest.cpp).
    void ReadTrace(double untilSeconds = -1.0) {
        mText = ReadFile(TracePath());
        mLines.clear();
        mValid = true;
        std::set<std::string> seen;  // "<id> <time>" of the object lines read
        std::istringstream in(mText);
        for (std::string line; std::getline(in, line);) {
            if (untilSeconds >= 0.0) {
                const std::size_t at = line.find("\"t\":");
                if (at == std::string::npos) continue;
                if (std::strtod(line.c_str() + at + 4, nullptr) > untilSeconds) continue;
                const std::size_t id = line.find("\"id\":");
                if (line.find("\"obj\":") != std::string::npos && id != std::string::npos) {
                    const std::string key = std::to_string(std::strtoul(line.c_str() + id + 5, nullptr, 10)) + " " +
                                            line.substr(at + 4, line.find(',', at) - at - 4);
                    if (!seen.insert(key).second) continue;
                }
            }
            Json parsed = Json::parse(line, nullptr, false);
            if (parsed.is_discarded()) {
                ADD_FAILURE() << "a trace line that is not JSON: " << line.substr(0, 200);
                mValid = false;
                continue;
            }
            mLines.push_back(std::move(parsed));
        }
    }

private:
    ProgramRun mRun;
    std::string mText;
    std::vector<Json> mLines;
    bool mValid = false;
};

}  // namespace tavrin::test
