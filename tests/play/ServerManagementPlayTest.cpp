// The host's server management in the running program: two consoles on loopback play the
// sample mission over system link; on the host the remote console opens "MANAGE_SERVER" in
// player mode ("managePlayers") and presses X: the host asks for the teams' lock under the
// server semaphore (362, 330 true, 361) and the client takes the lock (331). In server mode
// ("manageServer") A on the client's row asks the kick question and YES kicks the client: the
// host's rules take the request (355) and tell the client (364), the client leaves with the
// host's reason and its failure status, and the host's list no longer has its row.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include "play/ConsolePair.h"
#include "play/PlayRun.h"
#include "support/ProgramRun.h"

namespace {

using tavrin::test::Console;
using tavrin::test::Json;
using tavrin::test::PlayRun;
using tavrin::test::ProgramRun;

// The index in the trace of the first line of that message at or after `from` whose first
// payload is `first` (any payload when it is null); -1 when none.
long Find(const PlayRun& run, const std::string& name, std::size_t from, const Json& first = nullptr) {
    for (long at = run.FindMessage(name, from); at >= 0; at = run.FindMessage(name, static_cast<std::size_t>(at) + 1)) {
        const Json& p = run.Lines()[static_cast<std::size_t>(at)]["p"];
        if (first.is_null() || (p.is_array() && !p.empty() && p[0] == first)) return at;
    }
    return -1;
}

bool Has(const std::filesystem::path& trace, const char* name) {
    return !tavrin::test::TraceMessages(trace, name).empty();
}

template <typename Test>
bool Within(int seconds, Test&& test) {
    for (int i = 0; i < seconds * 10; ++i) {
        if (test()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

TEST(PlayServerManagement, TheHostLocksTheTeamsAndKicksTheClient) {
    Console host("manage-host"), client("manage-client");
    if (!host.play.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const int port = tavrin::test::FreeGamePort();
    const std::string input = tavrin::test::SourceDir() + "/data/input/";
    const pid_t hostPid = host.Host(port, {"--input-script", input + "m01_walk_fire.txt", "--remote-console", "0"});
    ASSERT_GT(hostPid, 0) << "the host never served: " << host.Log();
    const pid_t clientPid = client.Join("127.0.0.2", port, 200000, {});
    // Both in the action before the host manages the game.
    const bool playing = Within(120, [&] {
        return Has(host.play.TracePath(), "kMsgID_GameStarting") && Has(client.play.TracePath(), "kMsgID_GameStarting");
    });
    bool locked = false;
    int clientStatus = -1000;
    if (playing) {
        EXPECT_TRUE(host.OpenConsole());
        host.Send("managePlayers");
        Within(10, [&] { return Has(host.play.TracePath(), "kMsgID_OpenScreen"); });
        host.Send("uiButton X");
        locked = Within(60, [&] { return Has(client.play.TracePath(), "kMsgID_LockTeamsAssign"); });
        host.Send("manageServer");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        host.Send("uiButton A");
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        // YES on the question (NO is focused): the kick.
        host.Send("uiButton L");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        host.Send("uiButton A");
        clientStatus = ProgramRun::Wait(clientPid, 30);
        // The client's row is gone: A has no one left to ask about.
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        host.Send("uiButton A");
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    } else {
        kill(clientPid, SIGTERM);
        ProgramRun::Wait(clientPid);
    }
    kill(hostPid, SIGTERM);
    const int hostStatus = ProgramRun::Wait(hostPid);
    host.play.ReadTrace();
    client.play.ReadTrace();

    ASSERT_TRUE(playing) << host.Log() << client.Log();
    EXPECT_EQ(hostStatus, 0) << host.play.Program().StandardError();

    // X in player mode: the semaphore taken by the host (system 0), the lock, the release.
    const long take = Find(host.play, "kMsgID_TakeServerSemaphore", 0, 0);
    ASSERT_GE(take, 0) << "no 362 on the host";
    const long request = Find(host.play, "kMsgID_LockTeamsRequest", static_cast<std::size_t>(take), true);
    ASSERT_GT(request, take) << "no 330 true after the 362";
    EXPECT_GT(Find(host.play, "kMsgID_ReleaseServerSemaphore", static_cast<std::size_t>(request)), request);
    EXPECT_TRUE(locked) << "the client never took the lock";
    EXPECT_GE(Find(client.play, "kMsgID_LockTeamsAssign", 0, true), 0);

    // A in server mode on the client's row asks the kick question, NO focused.
    const long accept = Find(host.play, "kMsgID_Accept", static_cast<std::size_t>(request));
    ASSERT_GT(accept, request);
    long question = -1;
    for (long at = Find(host.play, "kMsgID_OpenScreen", static_cast<std::size_t>(request)); at >= 0;
         at = Find(host.play, "kMsgID_OpenScreen", static_cast<std::size_t>(at) + 1))
        if (host.play.Lines()[static_cast<std::size_t>(at)]["p"][1] == "DIALOG_YESNO") question = at;
    ASSERT_GE(question, 0) << "no kick question on the host";

    // YES: the host's request of the client's player (system 1, controller 0) under the
    // semaphore, the rules' kick of system 1 to the client, which leaves with the host's reason.
    const long kick = Find(host.play, "kMsgID_RequestKickPlayer", static_cast<std::size_t>(question));
    ASSERT_GT(kick, question) << "no 355 on the host";
    EXPECT_EQ(host.play.Lines()[static_cast<std::size_t>(kick)]["p"][0], 1);
    const long taken = Find(host.play, "kMsgID_TakeServerSemaphore", static_cast<std::size_t>(question), 0);
    EXPECT_GT(taken, question);
    EXPECT_LT(taken, kick);
    EXPECT_GT(Find(host.play, "kMsgID_ReleaseServerSemaphore", static_cast<std::size_t>(kick)), kick);
    EXPECT_GE(Find(client.play, "kMsgID_KickPlayer", 0, 1), 0) << "no 364 on the client";
    EXPECT_EQ(clientStatus, 1) << client.Log();
    EXPECT_NE(client.Log().find("Ejected by Server"), std::string::npos) << client.Log();
    // The host's list has lost the row: a later A asks no second question.
    long questions = 0;
    for (long at = Find(host.play, "kMsgID_OpenScreen", static_cast<std::size_t>(kick)); at >= 0;
         at = Find(host.play, "kMsgID_OpenScreen", static_cast<std::size_t>(at) + 1))
        if (host.play.Lines()[static_cast<std::size_t>(at)]["p"][1] == "DIALOG_YESNO") ++questions;
    EXPECT_GT(Find(host.play, "kMsgID_Accept", static_cast<std::size_t>(kick)), kick) << "the last A never came";
    EXPECT_EQ(questions, 0) << "the kicked client still has a row";
}

}  // namespace
