// m01's squad catches up with its player (in the gate-walk copy, where the squad starts behind
// the hut out of the sentries' fight): the yard's planning ground is 32 m across, less than the
// leash and five, so the remote console's "teleport" puts the player past the south-west corner
// of the yard's ground (which ends 32 m from its centre), about 53 m from his squad, and then back
// beside them. Out there he stands outside the world, with no ground and no collisions (the log
// says "Guy is outside of world" for each of his steps). Both
// squad members begin catch-up mode (collisions off, the catch-up speed) and end it once he
// is back within the leash. (In m01 itself the fight with the sentries may fell a squad mate,
// whose catch-up then ends with him.)
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "play/M01Names.h"
#include "play/PlayRun.h"
#include "support/DruvoCapture.h"
#include "support/LoopbackTool.h"
#include "support/RemoteConsoleLink.h"

namespace {

using tavrin::test::Json;
using Record = tavrin::test::DruvoCapture;

const char* const kSquad[] = {"_Bram Holt", "_Tova Irre"};

// The debugging tool's text lines that hold the part, read until the count of them is reached
// or the seconds have passed; every text line read goes to `all`.
std::size_t ReadTexts(tavrin::test::LoopbackTool& tool, const std::string& part, std::size_t count, int seconds,
                      std::vector<std::string>& all) {
    std::size_t found = 0;
    const auto start = std::chrono::steady_clock::now();
    while (found < count && std::chrono::steady_clock::now() - start < std::chrono::seconds(seconds)) {
        const std::string line = tool.ReadLine(500);
        if (line.rfind("XKVV!", 0) != 0) continue;
        const std::vector<std::uint8_t> record = Record::Unescape(line);
        if (Record::U32(record, 4) != 5 || record.size() <= 12) continue;
        const std::string text(reinterpret_cast<const char*>(record.data() + 12),
                               strnlen(reinterpret_cast<const char*>(record.data() + 12), 127));
        all.push_back(text);
        if (text.find(part) != std::string::npos) ++found;
    }
    return found;
}

// The values the trace shows the message carrying for the soldier, in order.
template <typename T>
std::vector<T> ValuesFor(const tavrin::test::PlayRun& run, const std::string& message, std::uint32_t id) {
    std::vector<T> values;
    for (const Json& line : run.Messages(message))
        if (line["p"].size() >= 2 && line["p"][0] == id) values.push_back(line["p"][1].get<T>());
    return values;
}

TEST(PlayCatchUp, TheSquadCatchesUpWithItsFarPlayerAndStopsOnceHeIsBack) {
    tavrin::test::PlayRun run("catch-up");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const pid_t pid = run.Program().Start({"--headless", "--fixed-step", "--gfx", "null", "--remote-console", "0", "--trace",
                                           run.TracePath().string(), "-mission",
                                           tavrin::test::m01::kGateWalkMission});
    const auto tool = tavrin::test::ConnectedTool(run.Program());
    ASSERT_NE(tool, nullptr) << run.Program().StandardError();
    ASSERT_TRUE(tavrin::test::WaitForLog(run.Program(), "Status is Running", 120));

    std::vector<std::string> texts;
    // Far off: past the south-west corner of the yard's ground, beyond the leash and its margin
    // (45 m) from the mates behind the hut.
    tool->SendRaw("KQCMD!teleport -40 -40 0\n");
    const std::size_t began = ReadTexts(*tool, ": Beginning catch up mode", 2, 120, texts);
    // He stays away a while (the tool reads on: records it leaves unread pile up in the game).
    ReadTexts(*tool, "never said", 1, 1, texts);
    // Back where he started, behind the hut.
    tool->SendRaw("KQCMD!teleport 2.8 -6.6 0\n");
    const std::size_t ended = ReadTexts(*tool, ": Ending catch up mode", 2, 120, texts);
    // The messages of the end go out with the frames after its text: the game plays on a
    // moment before it stops.
    ReadTexts(*tool, "never said", 1, 1, texts);
    kill(pid, SIGINT);
    tavrin::test::ProgramRun::Wait(pid, 60);
    run.ReadTrace();

    std::string all;
    for (const std::string& text : texts)
        if (text.find("catch up") != std::string::npos || text.find(" = ") != std::string::npos) all += text + "\n";
    EXPECT_EQ(began, 2u) << all;
    EXPECT_EQ(ended, 2u) << all;
    for (const char* name : kSquad) {
        SCOPED_TRACE(name);
        const std::string who(name);
        std::size_t begins = 0, ends = 0;
        for (const std::string& text : texts) {
            begins += text == who + ": Beginning catch up mode";
            ends += text == who + ": Ending catch up mode";
        }
        EXPECT_EQ(begins, 1u) << all;
        EXPECT_EQ(ends, 1u) << all;
        // Collisions off and the catch-up pace while he catches up, trees and pace back to
        // normal at the end. (The two stand touching since the insertion: once the bonk time
        // has passed, their collisions with each other go off by the follow rule as well.)
        const std::uint32_t id = run.ObjectID(name);
        ASSERT_NE(id, 0xFFFFFFFFu);
        const std::vector<bool> humans = ValuesFor<bool>(run, "kMsgID_SetDoHumanCollisions", id);
        ASSERT_FALSE(humans.empty());
        EXPECT_FALSE(humans.front());
        EXPECT_EQ(ValuesFor<bool>(run, "kMsgID_SetDoTreeCollisions", id), (std::vector<bool>{false, true}));
        EXPECT_EQ(ValuesFor<float>(run, "kMsgID_SetHumanSpeedMultiplier", id), (std::vector<float>{1.5f, 1.0f}));
    }
    // The player's soldier is never put in catch-up mode.
    for (const std::string& text : texts) {
        if (text.find("catch up") == std::string::npos) continue;
        EXPECT_NE(text.rfind(tavrin::test::m01::kPlayer, 0), 0u) << text;
    }
    EXPECT_EQ(run.Program().StandardError().find("Assertion Failed"), std::string::npos) << run.Program().StandardError();
}

}  // namespace
