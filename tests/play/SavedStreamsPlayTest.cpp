// A saved game keeps every owner's random stream with the rest of the mission. On the copy of
// m01 whose squad starts in the hut, out of the sentries' sight (the gate team walks its plan,
// nobody fights or takes cover), saved and loaded straight back ten seconds into the action
// ("attime" runs both in the same update), the mission goes on as the unbroken run does, which
// is saved at the same moment and not loaded: for the next ten seconds (600 frames) the same
// messages at the same game times, and at their end every soldier where the unbroken run has
// him, within a millimetre.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "play/M01Names.h"
#include "play/PlayRun.h"

namespace {

using tavrin::test::Json;
using tavrin::test::PlayRun;

constexpr double kSaveAt = 10.0;
constexpr double kCompareUntil = 20.0;

struct Listed {
    unsigned id = 0, classID = 0;
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

// The last "objects" listing of the run's log.
std::vector<Listed> LastListing(const std::string& log) {
    std::vector<Listed> objects;
    const std::size_t at = log.rfind("\nobjects ");
    if (at == std::string::npos) return objects;
    std::istringstream in(log.substr(at + 9, log.find('\n', at + 1) - at - 9));
    std::string entry;
    while (in >> entry) {
        Listed o;
        int team = 0, alert = 0, disabled = 0;
        if (std::sscanf(entry.c_str(), "%u:%u@%f,%f,%f/%d,%d,%d", &o.id, &o.classID, &o.x, &o.y, &o.z, &team, &alert,
                        &disabled) == 8)
            objects.push_back(o);
    }
    return objects;
}

// The game time the log's save names; -1 when there is none.
double SavedAt(const std::string& log) {
    const std::size_t at = log.find("savemission: ");
    const std::size_t time = at == std::string::npos ? at : log.find("game time ", at);
    return time == std::string::npos ? -1.0 : std::strtod(log.c_str() + time + 10, nullptr);
}

// The messages a load sends as it starts the mission again, synchronises the consoles and binds
// the views' cameras again: the loaded run has them and the unbroken one not.
bool IsTheLoads(const std::string& name) {
    static const std::set<std::string> kLoads = {
        "kMsgID_MasterSynchStart",  "kMsgID_MasterSynchEnd",         "kMsgID_GameStateChanged",
        "kMsgID_GameStateRequest",  "kMsgID_LoadCharacterGlob",      "kMsgID_MissionLocked",
        "kMsgID_LoadEnvironment",   "kMsgID_DecrementCharacterGlobCounts", "kMsgID_UpdateProgressSync",
        "kMsgID_LocalControlAvatar", "kMsgID_FollowHuman",           "kMsgID_NewCameraPosition"};
    return kLoads.count(name) != 0;
}

// The message lines after the save up to the end of the comparison, without their frame
// numbers (a load's synchronisation may take frames on the clock stopped).
std::vector<std::string> MessagesAfter(const PlayRun& run, double saved) {
    std::vector<std::string> found;
    for (Json line : run.Lines()) {
        if (!line.contains("msg") || IsTheLoads(line["msg"].get<std::string>())) continue;
        const double t = line["t"].get<double>();
        if (t <= saved + 1e-4 || t > kCompareUntil) continue;
        line.erase("f");
        found.push_back(line.dump());
    }
    return found;
}

TEST(PlaySavedGame, ALoadedMissionGoesOnAsTheUnbrokenRunWould) {
    PlayRun unbroken("saved-streams-unbroken");
    PlayRun loaded("saved-streams-loaded");
    if (!unbroken.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::string save = "attime " + std::to_string(kSaveAt) + " savemission";
    const std::string list = "attime " + std::to_string(kCompareUntil) + " objects";
    const std::vector<std::string> seed = {"--seed", "1"};
    ASSERT_EQ(unbroken.PlayWithLoadLines(tavrin::test::m01::kGateWalkMission, 1500, "", {save, list}, seed), 0)
        << unbroken.Program().StandardError();
    ASSERT_EQ(loaded.PlayWithLoadLines(tavrin::test::m01::kGateWalkMission, 1560, "",
                                       {save, "attime " + std::to_string(kSaveAt) + " loadmission", list}, seed),
              0)
        << loaded.Program().StandardError();

    const std::string unbrokenLog = unbroken.Program().Log();
    const std::string loadedLog = loaded.Program().Log();
    ASSERT_NE(loadedLog.find("loadmission: loaded"), std::string::npos) << loadedLog;
    const double saved = SavedAt(unbrokenLog);
    ASSERT_GE(saved, kSaveAt) << unbrokenLog;
    EXPECT_DOUBLE_EQ(SavedAt(loadedLog), saved) << "the same run up to the save";

    const std::vector<std::string> expected = MessagesAfter(unbroken, saved);
    // Of the loaded run's, the kinds the unbroken run sends too (the load's own, such as its
    // mission-complete notice, are its alone).
    std::set<std::string> kinds;
    for (const std::string& line : expected) kinds.insert(Json::parse(line)["msg"].get<std::string>());
    std::vector<std::string> got;
    for (const std::string& line : MessagesAfter(loaded, saved))
        if (kinds.count(Json::parse(line)["msg"].get<std::string>())) got.push_back(line);
    ASSERT_GT(expected.size(), 20u) << "the mission goes on: its soldiers move and talk";
    for (std::size_t i = 0; i < expected.size() && i < got.size(); ++i)
        ASSERT_EQ(got[i], expected[i]) << "message " << i << " after the save, of " << expected.size();
    EXPECT_EQ(got.size(), expected.size());

    const std::vector<Listed> before = LastListing(unbrokenLog);
    const std::vector<Listed> after = LastListing(loadedLog);
    ASSERT_GE(before.size(), 7u) << unbrokenLog;
    ASSERT_EQ(after.size(), before.size());
    const std::vector<Json> soldiers = [&] {
        std::vector<Json> found;
        for (const Json& line : unbroken.Lines())
            if (line.contains("obj") && line["obj"] == "human") found.push_back(line);
        return found;
    }();
    std::size_t compared = 0;
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].id, before[i].id);
        EXPECT_EQ(after[i].classID, before[i].classID);
        bool soldier = false;
        for (const Json& line : soldiers) soldier = soldier || line["id"].get<unsigned>() == before[i].id;
        if (!soldier) continue;
        ++compared;
        EXPECT_NEAR(after[i].x, before[i].x, 1e-3) << "soldier " << before[i].id;
        EXPECT_NEAR(after[i].y, before[i].y, 1e-3) << "soldier " << before[i].id;
        EXPECT_NEAR(after[i].z, before[i].z, 1e-3) << "soldier " << before[i].id;
    }
    EXPECT_GE(compared, 5u) << "the sample mission's soldiers";
}

}  // namespace
