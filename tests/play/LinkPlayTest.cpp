// Two consoles play over system link on loopback, each process on its own address and the
// same game port: the host ("-server -mission") waits in its lobby, the client ("-client")
// connects, passes the handshake and enters, the host launches the mission for both, and
// the client plays it with the host's objects; with a password set, only a client that
// knows it joins, and neither console writes the password anywhere; a console of another
// version, played by the test itself, is refused by the program or refuses it, a client
// that a silent host never lets in gives up after 30 s, and in a game hosted with voice chat
// the host hears what the client's headset says. An object the host deletes (a grenade gone
// off) is deleted on the client too, and a client killed mid-mission is let go at once and
// rejoins when started again. The host's kills and its end of the game reach the client.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <set>
#include <unistd.h>
#include <string>
#include <vector>

#include "netgame/handshake/KQGEHandshakeMessages.h"
#include "platform/gfx/PngFile.h"
#include "platform/kernel/KernelDatagrams.h"
#include "platform/kernel/KernelNetStack.h"
#include "platform/kernel/KernelTime.h"
#include "play/ConsolePair.h"
#include "play/M01Names.h"
#include "play/PlayRun.h"
#include "play/SoundCapture.h"
#include "support/RemoteConsoleLink.h"
#include "transport/endpoints/KQClient.h"
#include "transport/endpoints/KQServer.h"
#include "transport/qdp/KQQDPPacket.h"
#include "transport/qdp/KQQDPPacketElement.h"
#include "transport/qdp/LoopbackConsoles.h"
#include "transport/settings/KQXboxQDPNetworkInfo.h"

namespace {

using tavrin::test::Json;
using tavrin::test::PlayRun;
using tavrin::test::ProgramRun;
using tavrin::test::Console;
using tavrin::test::FreeGamePort;

constexpr const char* kMission = "m01_kessa_pumphouse";

// The host in its lobby, then the client for its frames; the host is stopped once the client
// has ended. Answers the client's status; the host's is in hostStatus.
int PlayPair(Console& host, Console& client, int port, const std::vector<std::string>& hostLaunch,
             const std::vector<std::string>& clientLaunch, int clientFrames, int& hostStatus,
             const std::string& hostScript = tavrin::test::SourceDir() + "/data/input/m01_walk_fire.txt",
             const std::vector<std::string>& clientHostOptions = {},
             const std::function<void()>& beforeClient = {}, const char* mission = kMission) {
    // The host's pad script keeps it on the fixed step.
    std::vector<std::string> hosting = {"--input-script", hostScript};
    hosting.insert(hosting.end(), hostLaunch.begin(), hostLaunch.end());
    hosting.push_back("-nwmsgdump");
    const pid_t hostPid = host.Host(port, hosting, tavrin::test::Hosting::kSystemLink, mission);
    if (hostPid < 0) {
        hostStatus = -1;
        return -1;
    }
    if (beforeClient) beforeClient();
    std::vector<std::string> joining = clientHostOptions;
    joining.push_back("-nwmsgdump");
    joining.insert(joining.end(), clientLaunch.begin(), clientLaunch.end());
    const int clientStatus = ProgramRun::Wait(client.Join("127.0.0.2", port, clientFrames, joining), 120);
    // A client that played leaves the host's game: the host says so before it is stopped.
    if (clientStatus == 0) tavrin::test::WaitForLog(host.play.Program(), "[KQGEServer] client 1 disconnected", 30);
    kill(hostPid, SIGTERM);
    hostStatus = ProgramRun::Wait(hostPid);
    // Both consoles keep the wall clock's pace; the host's first minute of play is more than
    // the client saw of it.
    host.play.ReadTrace(60.0);
    client.play.ReadTrace();
    return clientStatus;
}

// How often the text is in the log.
std::size_t Count(const std::string& log, const std::string& text) {
    std::size_t count = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
    return count;
}

// The ids of the human objects the trace shows.
std::set<std::uint32_t> Humans(const PlayRun& play) {
    std::set<std::uint32_t> ids;
    for (const Json& line : play.Lines())
        if (line.contains("obj") && line["obj"] == "human") ids.insert(line["id"].get<std::uint32_t>());
    return ids;
}

// The names the two consoles' players go by (--player-name), and their soldiers' names.
constexpr const char* kHostPlayer = "Hale";
constexpr const char* kJoiningPlayer = "Orrin";
constexpr const char* kPlayerSoldier = "_Hale";
constexpr const char* kJoiningSoldier = "_Orrin";

// How far the soldier of that id went from its first once-a-second place to its farthest,
// in metres; -1 when the trace never shows it.
double Walked(const PlayRun& play, std::uint32_t id) {
    std::vector<Json> lines;
    for (const Json& line : play.Object(kPlayerSoldier))
        if (line["id"].get<std::uint32_t>() == id) lines.push_back(line);
    if (lines.empty()) return -1.0;
    const Json& first = lines.front()["pos"];
    double farthest = 0.0;
    for (const Json& line : lines) {
        const double dx = line["pos"][0].get<double>() - first[0].get<double>();
        const double dy = line["pos"][1].get<double>() - first[1].get<double>();
        farthest = std::max(farthest, std::sqrt(dx * dx + dy * dy));
    }
    return farthest;
}

bool ReachedAction(const PlayRun& play) { return play.ReachesPhaseAfter(0, tavrin::test::kPhaseAction); }
// The action began: the game clock runs (the host's state keeps its loading status while it
// waits for the other players, so the word never says running).
bool ActionBegan(const PlayRun& play) { return ReachedAction(play) && !play.Messages("kMsgID_GameStarting").empty(); }

TEST(LinkPlay, AClientJoinsTheHostAndPlaysTheMissionWithTheHostsObjects) {
    Console host("link-host"), client("link-client");
    if (!host.play.HasSourceData()) GTEST_SKIP() << "no source data";
    // The AI off: with m01's militia fighting, the host's player is shot dead on his walk in
    // about one run in three, and the client's copy then lies where the last update before his
    // death put him, 2-5 cm short of where he fell on the host.
    // The pad's walk is written from the player's scripted start: he is put there at load.
    host.play.Program().UseSourceDataWithLoadLines({"toggleAI", tavrin::test::m01::kPlaceAtScriptStart});
    int hostStatus = -1;
    const int clientStatus = PlayPair(host, client, FreeGamePort(), {"--player-name", kHostPlayer}, {}, 600, hostStatus,
                                      tavrin::test::SourceDir() + "/data/input/m01_walk_fire.txt",
                                      {"--player-name", kJoiningPlayer});
    const std::string hostLog = host.Log(), clientLog = client.Log();
    EXPECT_EQ(clientStatus, 0) << clientLog;
    EXPECT_EQ(hostStatus, 0) << hostLog;
    ASSERT_TRUE(host.play.TraceIsValid() && client.play.TraceIsValid());

    EXPECT_NE(hostLog.find("[NETWORKING] Connection received on port 1"), std::string::npos) << hostLog;
    EXPECT_NE(clientLog.find("[NETWORKING] Connection established on port 255"), std::string::npos) << clientLog;
    for (Console* console : {&host, &client}) {
        const std::string log = console->Log(), errors = console->play.Program().StandardError();
        EXPECT_EQ(log.find("Illegal connection state change"), std::string::npos) << log;
        EXPECT_FALSE(tavrin::test::HoldsAssertion(log + errors)) << errors;
        // The game root takes the host's player states and message boxes as they are sent.
        for (std::size_t at = log.find("VokRootContainer"); at != std::string::npos; at = log.find("VokRootContainer", at + 1)) {
            const std::string line = log.substr(at, log.find('\n', at) - at);
            EXPECT_EQ(line.find("malformed"), std::string::npos) << line;
        }
    }
    // Both consoles play the mission: the host runs it, the client follows it into the action.
    EXPECT_TRUE(ActionBegan(host.play));
    EXPECT_TRUE(ActionBegan(client.play));
    // The loading steps are the host's alone (it loads the mission before the client joins):
    // the client sends none, and any it counts are the host's.
    std::set<int> hostStepSenders, clientStepSenders;
    for (const Json& step : host.play.Messages("kMsgID_UpdateProgressSync")) hostStepSenders.insert(step["from"].get<int>());
    for (const Json& step : client.play.Messages("kMsgID_UpdateProgressSync"))
        clientStepSenders.insert(step["from"].get<int>());
    EXPECT_EQ(hostStepSenders.size(), 1u) << "the host's own steps only";
    for (const int sender : clientStepSenders) EXPECT_TRUE(hostStepSenders.count(sender)) << sender;
    EXPECT_LE(client.play.Messages("kMsgID_UpdateProgress").size(), 17u);

    // The host announces each console's players with their records, and the client keeps
    // them: its players list names both players.
    EXPECT_EQ(clientLog.find("Could not create object for id"), std::string::npos) << clientLog;
    EXPECT_FALSE(client.play.Messages("kMsgID_PlayersListUpdated").empty());
    for (const char* name : {kHostPlayer, kJoiningPlayer}) {
        EXPECT_NE(clientLog.find(std::string("username: ") + name), std::string::npos) << name << "\n" << clientLog;
    }

    // The host's objects reach the client: created there, then kept up to date.
    const std::string dump = client.Log("KV2_NETWORK_DEBUG.log");
    const std::size_t created = dump.find("VokMsg_CreateGameObject-");
    ASSERT_NE(created, std::string::npos) << dump.substr(0, 4000);
    EXPECT_NE(dump.find("VokMsg_UpdateSimHuman-", created), std::string::npos);
    // Every soldier the client shows is one of the host's, under the host's id.
    const std::set<std::uint32_t> hostHumans = Humans(host.play), clientHumans = Humans(client.play);
    EXPECT_GE(clientHumans.size(), 4u);
    for (std::uint32_t id : clientHumans) EXPECT_TRUE(hostHumans.count(id)) << "soldier " << id;

    // The host's state of every object reaches the client whole, none of it dropped while the
    // client loads: the states that come before its updates are on wait for them.
    EXPECT_EQ(clientLog.find("updates not active"), std::string::npos) << clientLog;
    // Neither console refuses what the other sends in a game played as it should be.
    for (const std::string* log : {&hostLog, &clientLog}) {
        EXPECT_EQ(log->find(" - dropped "), std::string::npos) << *log;
        EXPECT_EQ(log->find(" - malformed "), std::string::npos) << *log;
    }
    // The host's pad plays from the game's start, not in the lobby: its player walks in the mission.
    const std::size_t started = hostLog.find("the game has started, the input script plays");
    ASSERT_NE(started, std::string::npos) << hostLog;
    EXPECT_NE(hostLog.find("input script: frame 30 pad 0 ly 24000", started), std::string::npos) << hostLog;
    EXPECT_EQ(hostLog.rfind("input script: frame 30 pad 0", started), std::string::npos) << "played in the lobby";
    std::uint32_t hostPlayer = 0;
    double walked = -1.0;
    for (std::uint32_t id : hostHumans)
        if (const double far = Walked(host.play, id); far > walked) walked = far, hostPlayer = id;
    EXPECT_GT(walked, 1.0) << "the host's player on the host, soldier " << hostPlayer;
    // Where the walk ended, the client's copy of him stands where he stands on the host, to
    // the step of the position's wire form (1/64 m a coordinate).
    const std::vector<Json> onHost = host.play.Object(kPlayerSoldier), onClient = client.play.Object(kPlayerSoldier);
    const auto last = [&](const std::vector<Json>& lines) {
        const Json* found = nullptr;
        for (const Json& line : lines)
            if (line["id"].get<std::uint32_t>() == hostPlayer) found = &line;
        return found;
    };
    const Json* hostEnd = last(onHost);
    const Json* clientEnd = last(onClient);
    ASSERT_TRUE(hostEnd && clientEnd) << "soldier " << hostPlayer;
    for (int axis : {0, 1})
        EXPECT_LT(std::fabs((*hostEnd)["pos"][axis].get<double>() - (*clientEnd)["pos"][axis].get<double>()), 1.0 / 64.0)
            << "axis " << axis << ": host " << (*hostEnd)["pos"] << ", client " << (*clientEnd)["pos"];
    EXPECT_NE(clientLog.find("object states that arrived before the updates"), std::string::npos) << clientLog;

    // The host told its players of the arrival: the joining player's name, then the arrival
    // notice of the string tables.
    std::vector<std::string> chats;
    for (const Json& chat : host.play.Messages("kMsgID_LocalTextChat"))
        if (chat["p"].size() > 2 && chat["p"][2].is_string()) chats.push_back(chat["p"][2].get<std::string>());
    const std::string arrival = std::string(kJoiningPlayer) + " has joined the game";
    EXPECT_NE(std::find(chats.begin(), chats.end(), arrival), chats.end()) << testing::PrintToString(chats);
    // Each console's player has his own name: both soldiers are on both consoles, each by his name.
    for (Console* console : {&host, &client}) {
        EXPECT_FALSE(console->play.Object(kPlayerSoldier).empty()) << kPlayerSoldier;
        EXPECT_FALSE(console->play.Object(kJoiningSoldier).empty()) << kJoiningSoldier;
        EXPECT_TRUE(console->play.Object("_defPlaya").empty());
    }

    // When the client left, the host forgot its console without a malformed message.
    EXPECT_NE(hostLog.find("[KQGEServer] client 1 disconnected"), std::string::npos) << hostLog;
    EXPECT_EQ(hostLog.find("malformed"), std::string::npos) << hostLog;
}

// The host's player, in the single-player rifleman's kit (the console's "kit" as the mission
// loads), throws his hand grenade (m01_grenade.txt) while a client is joined: when its fuse
// sets it off, the host deletes the grenade's object and tells the client, which deletes its
// copy: both traces hold the deletion of the same object, the client's from the host, and
// each network dump the deletion as it was written and read.
TEST(LinkPlay, AGrenadeThatGoesOffOnTheHostIsDeletedOnTheClientToo) {
    Console host("link-delete-host"), client("link-delete-client");
    if (!host.play.HasSourceData()) GTEST_SKIP() << "no source data";
    host.play.Program().UseSourceDataWithLoadLines(
        {"toggleAI", tavrin::test::m01::kPlaceAtScriptStart, "kit player_rifleman.wsf"});
    int hostStatus = -1;
    const int clientStatus = PlayPair(host, client, FreeGamePort(), {"--player-name", kHostPlayer}, {}, 2700, hostStatus,
                                      tavrin::test::SourceDir() + "/data/input/m01_grenade.txt",
                                      {"--player-name", kJoiningPlayer});
    const std::string hostLog = host.Log(), clientLog = client.Log();
    ASSERT_EQ(clientStatus, 0) << clientLog;
    ASSERT_TRUE(ActionBegan(client.play)) << clientLog;
    // The grenade's object: the one the host's simulation detonates.
    const std::vector<Json> detonated = host.play.Messages("kMsgID_DetonateProjectile");
    ASSERT_FALSE(detonated.empty()) << hostLog;
    const std::uint32_t grenade = detonated.front()["p"][0].get<std::uint32_t>();
    const auto deletions = [grenade](const PlayRun& play) {
        std::vector<Json> found;
        for (const Json& line : play.Messages("kMsgID_DeleteGameObject"))
            if (line["p"][0].get<std::uint32_t>() == grenade) found.push_back(line);
        return found;
    };
    const std::vector<Json> onHost = deletions(host.play), onClient = deletions(client.play);
    ASSERT_FALSE(onHost.empty()) << "grenade " << grenade;
    ASSERT_FALSE(onClient.empty()) << "grenade " << grenade;
    EXPECT_EQ(onClient.front()["from"], onHost.front()["from"]) << "sent by the host's simulation";
    const std::string id = std::to_string(grenade);
    EXPECT_NE(host.Log("KV2_NETWORK_DEBUG.log").find("VokMsg_DeleteGameObject::WriteBin - Sending game object ID: " + id),
              std::string::npos);
    EXPECT_NE(client.Log("KV2_NETWORK_DEBUG.log").find("VokMsg_DeleteGameObject::ReadBin - Received game object ID: " + id),
              std::string::npos);
    for (const std::string* log : {&hostLog, &clientLog}) {
        EXPECT_EQ(log->find("Attempted invalid deletion id"), std::string::npos) << *log;
        EXPECT_EQ(log->find("dropped kMsgID_DeleteGameObject"), std::string::npos) << *log;
    }
}

// The client's console dies in the middle of the mission (killed, it says nothing to the
// host) and is started again on the same address. The host's next datagrams to the dead
// console are refused, which resets the channel to it: the host lets the console go within
// seconds, long before the 30 s of silence would, while its own game goes on; the console
// started again connects on the same channel, passes the handshake and is taken in as a
// player again, and both consoles' players lists name both players.
TEST(LinkPlay, AClientKilledMidMissionIsLetGoAndRejoinsWhenStartedAgain) {
    Console host("link-rejoin-host"), first("link-rejoin-first"), again("link-rejoin-again");
    if (!host.play.HasSourceData()) GTEST_SKIP() << "no source data";
    host.play.Program().UseSourceDataWithLoadLines({"toggleAI"});
    const int port = FreeGamePort();
    const pid_t hostPid =
        host.Host(port, {"--input-script", host.PadScript(), "--player-name", kHostPlayer, "-nwmsgdump"});
    ASSERT_GT(hostPid, 0) << host.Log();
    tavrin::test::KilledOnScopeEnd stopHost{hostPid}, stopFirst{-1};
    const std::vector<std::string> joining = {"--player-name", kJoiningPlayer, "-nwmsgdump"};
    stopFirst.pid = first.Join("127.0.0.2", port, 200000, joining);
    // The mission runs on both consoles: the client's clock started with the host's game.
    ASSERT_TRUE(tavrin::test::WaitForLog(first.play.Program(), "===== Unpausing clock", 120)) << first.Log();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    kill(stopFirst.pid, SIGKILL);
    ProgramRun::Wait(stopFirst.pid);
    stopFirst.pid = -1;
    const std::uint32_t killed = plat::TickCountMs();
    ASSERT_TRUE(tavrin::test::WaitForLog(host.play.Program(), "[KQGEServer] client 1 disconnected", 60)) << host.Log();
    EXPECT_LT(plat::TickCountMs() - killed, 15000u) << "let go by the reset, not by the silence";

    const int againStatus = ProgramRun::Wait(again.Join("127.0.0.2", port, 600, joining), 120);
    if (againStatus == 0)
        for (int i = 0; i < 300 && Count(host.Log(), "[KQGEServer] client 1 disconnected") < 2; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kill(hostPid, SIGTERM);
    stopHost.pid = -1;
    EXPECT_EQ(ProgramRun::Wait(hostPid), 0);
    ASSERT_EQ(againStatus, 0) << again.Log();
    again.play.ReadTrace();

    const std::string hostLog = host.Log(), againLog = again.Log();
    EXPECT_NE(againLog.find("[NETWORKING] Connection established on port 255"), std::string::npos) << againLog;
    EXPECT_EQ(Count(hostLog, "[NETWORKING] Connection received on port 1"), 2u) << hostLog;
    // The host took the player in twice and let him go twice; its game went on meanwhile.
    EXPECT_EQ(Count(hostLog, std::string(kJoiningPlayer) + " has joined the game"), 2u) << hostLog;
    EXPECT_EQ(Count(hostLog, std::string(kJoiningPlayer) + " has left the game"), 2u) << hostLog;
    EXPECT_EQ(Count(hostLog, "[KQGEServer] client 1 disconnected"), 2u) << hostLog;
    EXPECT_EQ(hostLog.find("Mission failed"), std::string::npos) << hostLog;
    EXPECT_FALSE(again.play.Messages("kMsgID_PlayersListUpdated").empty());
    for (const char* name : {kHostPlayer, kJoiningPlayer})
        EXPECT_NE(againLog.find(std::string("username: ") + name), std::string::npos) << name << "\n" << againLog;
    for (const std::string* log : {&hostLog, &againLog}) {
        EXPECT_FALSE(tavrin::test::HoldsAssertion(*log)) << *log;
        EXPECT_EQ(log->find("Illegal connection state change"), std::string::npos) << *log;
        EXPECT_EQ(log->find(" - malformed "), std::string::npos) << *log;
    }
}

// The host's script completes the mission five seconds into the action (sp_test_link_end: no
// militia, nobody plays): the host says how it ended when its script decides, the client when
// the host's end reaches it, each once.
TEST(LinkPlay, BothConsolesSayHowTheHostsMissionEnded) {
    Console host("link-end-host"), client("link-end-client");
    if (!host.play.HasSourceData()) GTEST_SKIP() << "no source data";
    int hostStatus = -1;
    const int clientStatus =
        PlayPair(host, client, FreeGamePort(), {"--player-name", kHostPlayer}, {}, 900, hostStatus,
                 tavrin::test::SourceDir() + "/data/input/m01_walk_fire.txt", {"--player-name", kJoiningPlayer}, {},
                 "sp_test_link_end");
    const std::string hostLog = host.Log(), clientLog = client.Log();
    EXPECT_EQ(clientStatus, 0) << clientLog;
    ASSERT_TRUE(ActionBegan(client.play)) << clientLog;
    // The line is the log's own line, once; the script's trace line ("Script Trace: Mission
    // complete!") is the host's alone.
    const auto endLines = [](const std::string& log) {
        std::vector<std::string> said;
        std::size_t start = 0;
        for (std::size_t end; (end = log.find('\n', start)) != std::string::npos; start = end + 1) {
            const std::string line = log.substr(start, end - start);
            if (line.find("Mission complete") != std::string::npos || line.find("Mission failed") != std::string::npos)
                said.push_back(line);
        }
        return said;
    };
    for (const std::string* log : {&hostLog, &clientLog}) {
        const std::vector<std::string> said = endLines(*log);
        EXPECT_EQ(std::count(said.begin(), said.end(), "Mission complete"), 1) << testing::PrintToString(said);
    }
    EXPECT_EQ(endLines(clientLog).size(), 1u) << testing::PrintToString(endLines(clientLog));
    EXPECT_FALSE(client.play.Messages("kMsgID_EndGameAll").empty());
    // The host's end is the host's: no manager of the client refuses it.
    EXPECT_EQ(clientLog.find("dropped kMsgID_EndGameAll"), std::string::npos) << clientLog;
}

// The host's player shoots the sentry (put 7 m from him, the AI off so that he stands): the
// host's simulation tells both consoles of the kill, and the client takes it from the host
// as the host's, refused by none of its managers.
TEST(LinkPlay, TheClientTakesTheHostsKill) {
    Console host("link-kill-host"), client("link-kill-client");
    if (!host.play.HasSourceData()) GTEST_SKIP() << "no source data";
    host.play.Program().UseSourceDataWithLoadLines({"toggleAI", "teleport 5.924 6.5245"});
    int hostStatus = -1;
    const int clientStatus = PlayPair(host, client, FreeGamePort(), {"--player-name", kHostPlayer}, {}, 900, hostStatus,
                                      tavrin::test::SourceDir() + "/data/input/m01_kill.txt",
                                      {"--player-name", kJoiningPlayer});
    const std::string clientLog = client.Log();
    EXPECT_EQ(clientStatus, 0) << clientLog;
    ASSERT_TRUE(ActionBegan(client.play)) << clientLog;
    const std::vector<Json> kills = client.play.Messages("kMsgID_AvatarKill");
    ASSERT_FALSE(kills.empty()) << host.Log();
    for (const Json& kill : kills) EXPECT_EQ(kill["from"], 0) << kill.dump();
    EXPECT_EQ(host.play.Messages("kMsgID_AvatarKill").size(), kills.size());
    EXPECT_EQ(clientLog.find("dropped kMsgID_AvatarKill"), std::string::npos) << clientLog;
}

// The README's pair with nobody at either pad: the two players start in m01's insertion zone,
// which the night hides from the militia, and both are alive twenty seconds into the action,
// on the host that runs the mission and on the client that follows it.
TEST(LinkPlay, WithNobodyAtThePadsBothPlayersAreAliveTwentySecondsIn) {
    Console host("link-still-host"), client("link-still-client");
    if (!host.play.HasSourceData()) GTEST_SKIP() << "no source data";
    // The host's pad script holds no change: it only keeps the host on the fixed step.
    int hostStatus = -1;
    const int clientStatus = PlayPair(host, client, FreeGamePort(), {"--player-name", kHostPlayer}, {}, 1800, hostStatus,
                                      host.PadScript(), {"--player-name", kJoiningPlayer});
    EXPECT_EQ(clientStatus, 0) << client.Log();
    tavrin::test::ExpectBothAliveTwentySecondsIn(host, client, kPlayerSoldier, kJoiningSoldier);
}

// The host flooded from one address (127.0.0.4, loopback) while a client joins from another:
// 64 source ports send pings and half-open requests to its game port every 50 ms for 8 s
// (some 15,000 datagrams), and the client still joins and plays, and the host lets it go.
TEST(LinkPlay, AFloodFromOneAddressDoesNotKeepAClientOut) {
    Console host("link-flood-host"), client("link-flood-client");
    if (!host.play.HasSourceData()) GTEST_SKIP() << "no source data";
    host.play.Program().UseSourceDataWithLoadLines({"toggleAI"});
    const int port = FreeGamePort();
    constexpr int kSockets = 64;
    std::vector<plat::SocketHandle> sockets;
    for (int i = 0; i < kSockets; ++i) {
        int error = 0;
        const plat::SocketHandle socket = plat::CreateDatagramSocket(&error);
        if (socket == plat::kInvalidSocket) continue;
        if (plat::BindDatagramSocket(socket, plat::Ipv4Address{{127, 0, 0, 4}}, 0) != 0) {
            plat::CloseSocket(socket);
            continue;
        }
        sockets.push_back(socket);
    }
    ASSERT_EQ(sockets.size(), static_cast<std::size_t>(kSockets));
    const plat::Ipv4Endpoint hostEnd{{{127, 0, 0, 1}}, static_cast<std::uint16_t>(port)};
    const auto packetOf = [](const KQQDPPacketElement& element) {
        std::vector<std::uint8_t> bytes(1300);
        KQQDPPacketWriter writer;
        writer.Begin(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        writer.Add(element);
        bytes.resize(writer.Finish());
        return bytes;
    };
    KQQDPPingPacketElement ping;
    const std::vector<std::uint8_t> pings = packetOf(ping);
    std::uint64_t sent = 0;
    std::thread flood;
    const auto startFlood = [&] {
        flood = std::thread([&] {
            const std::uint32_t start = plat::TickCountMs();
            for (std::uint32_t round = 0; plat::TickCountMs() - start < 8000; ++round) {
                for (int i = 0; i < kSockets; ++i) {
                    KQQDPReliableRequestOpenPacketElement request;
                    request.mListeningPort = kQDPHostReliablePort;
                    request.mInitiatingPort = static_cast<std::uint8_t>(1 + (round + static_cast<std::uint32_t>(i)) % 200);
                    request.mIsOrdered = true;
                    const std::vector<std::uint8_t> half = packetOf(request);
                    sent += plat::SendDatagramTo(sockets[i], pings.data(), pings.size(), hostEnd) == 0;
                    sent += plat::SendDatagramTo(sockets[i], half.data(), half.size(), hostEnd) == 0;
                }
                plat::SleepMs(50);
            }
        });
        // The flood has filled what it can before the client comes.
        plat::SleepMs(1000);
    };
    int hostStatus = -1;
    const int clientStatus = PlayPair(host, client, port, {}, {}, 600, hostStatus,
                                      tavrin::test::SourceDir() + "/data/input/m01_walk_fire.txt", {}, startFlood);
    if (flood.joinable()) flood.join();
    for (plat::SocketHandle socket : sockets) plat::CloseSocket(socket);
    const std::string hostLog = host.Log(), clientLog = client.Log();
    EXPECT_GT(sent, 10000u);
    EXPECT_EQ(clientStatus, 0) << clientLog;
    EXPECT_EQ(hostStatus, 0) << hostLog;
    EXPECT_EQ(clientLog.find("could not join the host"), std::string::npos) << clientLog;
    EXPECT_NE(hostLog.find("[NETWORKING] Connection received on port 1"), std::string::npos) << hostLog;
    EXPECT_NE(hostLog.find("[KQGEServer] client 1 disconnected"), std::string::npos) << hostLog;
    ASSERT_TRUE(client.play.TraceIsValid());
    EXPECT_TRUE(ActionBegan(client.play));
    for (Console* console : {&host, &client})
        EXPECT_FALSE(tavrin::test::HoldsAssertion(console->Log() + console->play.Program().StandardError()))
            << console->play.Program().StandardError();
}

// The client's picture of one pair's game: the host's soldier, his AI off so that nobody
// fights, put at load at (x, y) while he stands still (a pad script that moves nothing); the
// client's soldier starts in the insertion zone facing east, as m01 sites its players.
struct ClientShot {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    int clientStatus = -1, hostStatus = -1;
};

ClientShot PlayForClientShot(const std::string& name, float x, float y) {
    Console host(name + "-host"), client(name + "-client");
    ClientShot shot;
    if (!host.play.HasSourceData()) return shot;
    host.play.Program().UseSourceDataWithLoadLines(
        {"toggleAI", "teleport " + std::to_string(x) + " " + std::to_string(y)});
    // The client's picture of the world only: its HUD's markers follow the host's soldier too.
    client.play.Program().UseSourceDataWithLoadLines({"toggleactionui"});
    const std::string still = host.PadScript("# the host's soldier stands where the load put him\nframe 1 pad 0 lx 0\n");
    const std::string picture = (client.play.Program().Root() / "view.png").string();
    shot.clientStatus = PlayPair(host, client, FreeGamePort(), {}, {}, 300, shot.hostStatus, still,
                                 {"--gfx", "gl", "--screenshot", "280:" + picture});
    plat::ReadPng(picture.c_str(), shot.width, shot.height, shot.rgba);
    return shot;
}

// The client sees the host's soldier: 4 m ahead of the client's soldier, straight ahead of
// his camera, he fills a block of the client's picture the size of a standing man near the
// picture's middle, which a game with him behind the client leaves much as it was (the sky's
// clouds drift, so only the picture below the horizon counts). The client draws its rain on
// the wall clock: a streak close to the camera or a splash off the client's own shoulders
// changes a block as large as the man, at random, in one picture or the other. So each game
// is played twice, and a pixel counts only where each picture of the one game differs from
// each of the other: the man stands in both pictures of his game (his sway moves only his
// edges), a streak or a splash in one picture at most.
TEST(LinkPlay, TheClientsPictureShowsTheHostsSoldierAhead) {
    if (tavrin::test::SourceDir().empty()) GTEST_SKIP() << "no source data";
    const ClientShot ahead[2] = {PlayForClientShot("link-shot-ahead", 7.0f, 5.45f),
                                 PlayForClientShot("link-shot-ahead2", 7.0f, 5.45f)};
    const ClientShot behind[2] = {PlayForClientShot("link-shot-behind", -4.0f, 5.45f),
                                  PlayForClientShot("link-shot-behind2", -4.0f, 5.45f)};
    for (const ClientShot* shot : {&ahead[0], &ahead[1], &behind[0], &behind[1]}) {
        ASSERT_EQ(shot->clientStatus, 0);
        ASSERT_GE(shot->width, 64u);
        ASSERT_GE(shot->height, 192u);
        ASSERT_EQ(shot->width, ahead[0].width);
        ASSERT_EQ(shot->height, ahead[0].height);
    }
    constexpr std::uint32_t kBlockWidth = 32, kBlockHeight = 96;
    const std::uint32_t width = ahead[0].width, height = ahead[0].height;
    // Whether a pixel's colour differs between two pictures, summed over the channels.
    const auto differs = [](const ClientShot& a, const ClientShot& b, std::size_t i) {
        int sum = 0;
        for (std::size_t c = 0; c < 3; ++c) sum += std::abs(int(a.rgba[i * 4 + c]) - int(b.rgba[i * 4 + c]));
        return sum > 15;
    };
    std::vector<std::uint8_t> changed(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < changed.size(); ++i)
        changed[i] = differs(ahead[0], behind[0], i) && differs(ahead[0], behind[1], i) &&
                     differs(ahead[1], behind[0], i) && differs(ahead[1], behind[1], i);
    double best = 0.0;
    std::uint32_t bestX = 0;
    for (std::uint32_t by = height / 2 - 40; by + kBlockHeight <= height; by += 8)
        for (std::uint32_t bx = 0; bx + kBlockWidth <= width; bx += 8) {
            int count = 0;
            for (std::uint32_t py = by; py < by + kBlockHeight; ++py)
                for (std::uint32_t px = bx; px < bx + kBlockWidth; ++px) count += changed[py * width + px];
            const double share = count / double(kBlockWidth * kBlockHeight);
            if (share > best) best = share, bestX = bx;
        }
    // The man's block: some 0.43 of its pixels changed in every run seen.
    EXPECT_GT(best, 0.3) << "the host's soldier in the client's view";
    const std::uint32_t centre = bestX + kBlockWidth / 2;
    EXPECT_GT(centre, width / 2 - width / 8) << "straight ahead of the client's camera";
    EXPECT_LT(centre, width / 2 + width / 8) << "straight ahead of the client's camera";
}

TEST(LinkPlay, OnlyAClientWithTheHostsPasswordJoinsAndNoLogHoldsIt) {
    Console host("link-pass-host"), client("link-pass-client");
    if (!host.play.HasSourceData()) GTEST_SKIP() << "no source data";
    int hostStatus = -1;
    EXPECT_EQ(PlayPair(host, client, FreeGamePort(), {"-password", "secret"}, {"-password", "wrong"}, 600, hostStatus), 1);
    EXPECT_EQ(hostStatus, 0);
    const std::string hostLog = host.Log(), clientLog = client.Log();
    EXPECT_NE(hostLog.find("[NETWORKING] NetworkID 1 REJECTED"), std::string::npos) << hostLog;
    EXPECT_NE(clientLog.find("Bad Password"), std::string::npos) << clientLog;
    EXPECT_FALSE(ReachedAction(client.play));

    Console host2("link-pass-host2"), client2("link-pass-client2");
    EXPECT_EQ(PlayPair(host2, client2, FreeGamePort(), {"-password", "secret"}, {"-password", "secret"}, 300, hostStatus), 0);
    EXPECT_EQ(hostStatus, 0);
    EXPECT_NE(host2.Log().find("[NETWORKING] NetworkID 1 approved for entry"), std::string::npos) << host2.Log();
    EXPECT_TRUE(ReachedAction(client2.play));

    for (Console* console : {&host, &client, &host2, &client2}) {
        for (const char* file : {"KV2.log", "KV2_NETWORK_DEBUG.log"}) {
            const std::string log = console->Log(file);
            EXPECT_EQ(log.find("secret"), std::string::npos) << file;
            EXPECT_EQ(log.find("wrong"), std::string::npos) << file;
        }
    }
}

// The test's own console at 127.0.0.3 on the game port, its network passes run by hand.
std::unique_ptr<tavrin::test::QuickConsole> TestConsole(int port) {
    auto console = tavrin::test::ConsoleAt("127.0.0.3", static_cast<std::uint16_t>(port));
    return console && console->IsInitialized() && console->StartThread() ? std::move(console) : nullptr;
}

// A joining console that declares the version 0.00, older than any the program requires.
class OldClient final : public KQClient {
public:
    explicit OldClient(KQNetworkInfo* info) : KQClient(info, nullptr) {
        KQGEDisconnectionMessage::Register(this);
    }
    void HandleConnection(std::int8_t) override {
        connected = true;
        KQGEClientInfoMessage info(10003, KQGameVersion(0, 0, '\0'), 1, false, nullptr);
        SendReliable(&info, kServerNetworkID);
    }
    void HandleDisconnection(std::int8_t) override { ended = true; }
    void HandleConnectionFailure(std::int8_t) override { ended = true; }
    bool connected = false;
    bool ended = false;
};

// A host that requires a version newer than the program's.
class NewHost final : public KQServer {
public:
    explicit NewHost(KQNetworkInfo* info) : KQServer(info, nullptr) {}
    void HandleConnection(std::int8_t id) override {
        SendReliableAndDelete(new KQGEServerInfoMessage(KQGameVersion(9, 0, 'A'), KQGameVersion(9, 0, 'A')), id);
    }
};

// A host that takes any version, lets a console up to its entry and never accepts it.
class SilentHost final : public KQServer {
public:
    explicit SilentHost(KQNetworkInfo* info) : KQServer(info, nullptr) {}
    void HandleConnection(std::int8_t id) override {
        SendReliableAndDelete(new KQGEServerInfoMessage(KQGameVersion(255, 99, '\0'), KQGameVersion(0, 0, '\0')), id);
    }
};

// Runs the test's host's network passes until the client's process ends, or kills it once
// about the seconds given have gone: the client's exit status (-1 after a signal).
int ServeUntilExit(KQServer& host, pid_t client, int seconds) {
    int status = -2;
    for (int i = 0; i < seconds * 200 && status == -2; ++i) {
        host.ProcessIncoming();
        host.ProcessOutgoing();
        int raw = 0;
        if (waitpid(client, &raw, WNOHANG) == client) status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        plat::SleepMs(5);
    }
    if (status == -2) {
        kill(client, SIGKILL);
        status = ProgramRun::Wait(client);
    }
    return status;
}

TEST(LinkPlay, AClientGivesUpAJoinTheHostNeverAcceptsAfterThirtySeconds) {
    Console client("link-silent-client");
    if (!client.play.HasSourceData()) GTEST_SKIP() << "no source data";
    const int port = FreeGamePort();
    auto console = TestConsole(port);
    ASSERT_NE(console, nullptr);
    SilentHost host(console.get());
    host.AcceptConnections();
    // The client's wait is counted on the wall clock: 30 s, then the closing of the link.
    const int status = ServeUntilExit(host, client.Join("127.0.0.2", port, 100000, {}, "127.0.0.3"), 60);
    EXPECT_EQ(status, 1);
    const std::string log = client.Log();
    EXPECT_EQ(Count(log, "[NETWORKING] Timed out in connection state 4"), 1u) << log;
    // The state's trace line once, and once more as it times out: not every frame.
    EXPECT_EQ(Count(log, "KQGEClientSet: Update() Connection state == kUserConnectState_PendingEntry [4]"), 2u);
    EXPECT_LE(Count(log, "KQGEClientSet: Update() Connection state =="), 6u) << log;
    EXPECT_EQ(Count(log, "could not join the host: Connection Failure"), 1u) << log;
    EXPECT_NE(client.play.Program().StandardError().find("could not join the host: Connection Failure"),
              std::string::npos);
}

TEST(LinkPlay, TheHostRefusesAConsoleOfAnOlderVersion) {
    Console host("link-old-host");
    if (!host.play.HasSourceData()) GTEST_SKIP() << "no source data";
    const int port = FreeGamePort();
    const pid_t hostPid = host.Host(port, {"--fixed-step"});
    ASSERT_GT(hostPid, 0) << host.Log();
    tavrin::test::KilledOnScopeEnd stopHost{hostPid};
    auto console = TestConsole(port);
    ASSERT_NE(console, nullptr);
    OldClient client(console.get());
    plat::Ipv4Endpoint hostEnd{{{127, 0, 0, 1}}, static_cast<std::uint16_t>(port)};
    ASSERT_TRUE(client.ConnectTo(KQAddress(kQDPOrderedReliable, kQDPHostReliablePort, hostEnd)));
    const std::string refusal = " disconnected for having a bad version (Had: ";
    for (int i = 0; i < 3000 && host.Log().find(refusal) == std::string::npos; ++i) {
        client.ProcessOutgoing();
        client.ProcessIncoming();
        plat::SleepMs(5);
    }
    kill(hostPid, SIGTERM);
    EXPECT_EQ(ProgramRun::Wait(hostPid), 0);
    stopHost.pid = -1;
    EXPECT_TRUE(client.connected);
    EXPECT_NE(host.Log().find("Network ID: 1" + refusal), std::string::npos) << host.Log();
    EXPECT_EQ(host.Log().find("a player has joined"), std::string::npos);
}

TEST(LinkPlay, AClientRefusesAHostThatRequiresANewerVersionAndEndsFailed) {
    Console client("link-new-client");
    if (!client.play.HasSourceData()) GTEST_SKIP() << "no source data";
    const int port = FreeGamePort();
    auto console = TestConsole(port);
    ASSERT_NE(console, nullptr);
    NewHost host(console.get());
    host.AcceptConnections();
    // The program joins the test's console at 127.0.0.3.
    const int status = ServeUntilExit(host, client.Join("127.0.0.2", port, 3000, {}, "127.0.0.3"), 30);
    EXPECT_EQ(status, 1);
    const std::string log = client.Log();
    EXPECT_NE(log.find("[NETWORKING] Disconnection due to bad version. Installed version: "), std::string::npos) << log;
    EXPECT_NE(log.find(" Required: 009.00A"), std::string::npos);
    EXPECT_NE(log.find("could not join the host: Bad Client Version"), std::string::npos);
}

// A console's data with the speech grammar the build writes beside the banks and no banks:
// without the grammar a console has no voice at all, and without the banks nothing but
// voice is heard.
void AddSpeechGrammar(Console& console) {
    console.play.Program().UseSourceDataWithLoadLines({"toggleAI"});
    console.play.Program().OverlayDataFile(
        "sound/speech_en.xsr",
        tavrin::test::ReadFile(std::filesystem::path(TAVRIN_SOUNDBANK_DIR) / "speech_en.xsr"));
}

// A phrase of espeak-ng's en-us voice after `lead` seconds of a quiet line (sox's repeatable
// dither), as the 16 kHz mono WAV a headset's --voice-input plays; false without them.
bool SayAfter(const std::string& phrase, double lead, const std::filesystem::path& wave) {
    const std::string spoken = wave.string() + ".22k.wav";
    const std::string speak = "espeak-ng -v en-us -w '" + spoken + "' '" + phrase + "' >/dev/null 2>&1 && sox -R '" +
                              spoken + "' -r 16000 -c 1 -b 16 '" + wave.string() + "' pad " + std::to_string(lead) +
                              " 0 >/dev/null 2>&1";
    return std::system(speak.c_str()) == 0;
}

// The RMS of each 10 ms of a 16-bit mono WAV (44-byte header) from `from` seconds on.
std::vector<double> Envelope(const std::string& wave, double rate, double from) {
    std::vector<double> envelope;
    const std::size_t window = static_cast<std::size_t>(rate / 100.0);
    const std::size_t samples = wave.size() > 44 ? (wave.size() - 44) / 2 : 0;
    for (std::size_t at = static_cast<std::size_t>(from * rate); at + window <= samples; at += window) {
        double sum = 0.0;
        for (std::size_t i = at; i < at + window; ++i) {
            std::int16_t value = 0;
            std::memcpy(&value, wave.data() + 44 + i * 2, 2);
            sum += static_cast<double>(value) * value;
        }
        envelope.push_back(std::sqrt(sum / static_cast<double>(window)));
    }
    return envelope;
}

// The host's capture as one channel's 10 ms RMS values.
std::vector<double> CaptureEnvelope(const tavrin::test::SoundCapture& capture) {
    std::vector<double> envelope;
    for (double t = 0.0; t + 0.01 <= capture.Seconds(); t += 0.01)
        envelope.push_back(std::sqrt(std::pow(10.0, capture.ChannelDb(0, t, 0.01) / 10.0)));
    return envelope;
}

// The correlation of the phrase's envelope with the capture's from index `at`.
double Correlation(const std::vector<double>& phrase, const std::vector<double>& heard, std::size_t at) {
    if (at + phrase.size() > heard.size() || phrase.empty()) return 0.0;
    const double n = static_cast<double>(phrase.size());
    double meanA = 0.0, meanB = 0.0;
    for (std::size_t i = 0; i < phrase.size(); ++i) meanA += phrase[i], meanB += heard[at + i];
    meanA /= n;
    meanB /= n;
    double cross = 0.0, a = 0.0, b = 0.0;
    for (std::size_t i = 0; i < phrase.size(); ++i) {
        cross += (phrase[i] - meanA) * (heard[at + i] - meanB);
        a += (phrase[i] - meanA) * (phrase[i] - meanA);
        b += (heard[at + i] - meanB) * (heard[at + i] - meanB);
    }
    return a > 0.0 && b > 0.0 ? cross / std::sqrt(a * b) : 0.0;
}

// The client's headset says a phrase into a game hosted with voice chat (--voice-setting 1):
// both consoles put their ports into chat when the voice channel's systems are added, the
// client sends its voice once a frame (106), the host relays it to its own player (107) and
// plays it: the host's capture is silent until the voice arrives and then carries the phrase,
// its envelope the phrase's, once the voice that holds it reached the host (and no later than
// its stream lets voice wait).
// In a game hosted without voice (the setting's default, 0) the client sends nothing and the
// host hears nothing.
TEST(LinkPlay, AClientsPhraseIsHeardOnTheHostOnlyInAGameWithVoice) {
    if (std::system("espeak-ng --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "espeak-ng speaks the phrase";
    for (const bool voice : {true, false}) {
        SCOPED_TRACE(voice ? "voice setting 1" : "voice setting 0");
        Console host(voice ? "link-voice-host" : "link-novoice-host");
        Console client(voice ? "link-voice-client" : "link-novoice-client");
        if (!host.play.HasSourceData()) GTEST_SKIP() << "no source data";
        AddSpeechGrammar(host);
        AddSpeechGrammar(client);
        constexpr double kLead = 4.0;
        const std::filesystem::path phrase = client.play.Program().Root() / "phrase.wav";
        ASSERT_TRUE(SayAfter("hold the pump house", kLead, phrase));
        const std::filesystem::path capture = host.play.Program().Root() / "host.wav";
        const std::string still = host.PadScript();
        std::vector<std::string> hosting = {"--player-name", kHostPlayer, "--sound-capture", capture.string()};
        if (voice) hosting.insert(hosting.end(), {"--voice-setting", "1"});
        int hostStatus = -1;
        const int clientStatus = PlayPair(host, client, FreeGamePort(), hosting, {}, 900, hostStatus, still,
                                          {"--player-name", kJoiningPlayer, "--voice-input", "0:" + phrase.string()});
        const std::string hostLog = host.Log(), clientLog = client.Log();
        ASSERT_EQ(clientStatus, 0) << clientLog;
        ASSERT_TRUE(host.play.TraceIsValid() && client.play.TraceIsValid());
        for (const std::string* log : {&hostLog, &clientLog})
            EXPECT_NE(log->find("VoiceManager: the voice engine runs"), std::string::npos) << *log;

        // Both consoles' port 0 is in chat once the voice channel's systems are known.
        for (Console* console : {&host, &client}) {
            bool chat = false;
            for (const Json& line : console->play.Lines())
                if (line.contains("voice") && line["port"] == 0) chat = chat || (line["mode"] == "chat" && line["active"] == 1);
            EXPECT_TRUE(chat) << console->Log();
        }
        // The client's voice as it left (its network log) and as the host took it in.
        const std::string clientNetwork = client.Log("KV2_NETWORK_DEBUG.log");
        const bool clientSent = clientNetwork.find("sending KQVoiceFromClientMessage") != std::string::npos;
        const std::vector<Json> sent = host.play.Messages("kMsgID_LocalVoiceChat");
        const std::vector<Json> relayed = host.play.Messages("kMsgID_RemoteVoiceChat");
        const tavrin::test::SoundCapture heard(tavrin::test::ReadFile(capture));
        ASSERT_TRUE(heard.IsValid());
        if (!voice) {
            EXPECT_FALSE(clientSent) << "the client sends no voice";
            EXPECT_TRUE(sent.empty()) << sent.size() << " voice messages sent";
            EXPECT_TRUE(relayed.empty());
            EXPECT_LT(heard.Db(0.0, heard.Seconds()), -90.0) << "nothing is heard";
            continue;
        }
        EXPECT_TRUE(clientSent);
        ASSERT_FALSE(sent.empty()) << clientLog;
        for (const Json& line : sent) EXPECT_EQ(line["from"], 1) << line.dump();
        ASSERT_FALSE(relayed.empty()) << hostLog;
        EXPECT_EQ(relayed.size(), sent.size()) << "each block relayed to the host's player";
        // The mix renders each frame's milliseconds after its update.
        const double arrived = (relayed.front()["f"].get<int>() + 1) / 60.0;
        EXPECT_LT(heard.Db(0.0, arrived), -90.0) << "silent before the voice";
        const std::vector<double> said = Envelope(tavrin::test::ReadFile(phrase), 16000.0, kLead);
        const std::vector<double> envelope = CaptureEnvelope(heard);
        double best = -1.0;
        std::size_t bestAt = 0;
        for (std::size_t at = static_cast<std::size_t>(arrived * 100.0); at + said.size() <= envelope.size(); ++at) {
            if (const double c = Correlation(said, envelope, at); c > best) best = c, bestAt = at;
        }
        EXPECT_GT(best, 0.8);
        EXPECT_GT(heard.Db(static_cast<double>(bestAt) / 100.0, static_cast<double>(said.size()) / 100.0), -45.0)
            << "the phrase is heard";
        // The first block the host took in brought the headset's first 20 ms: the phrase
        // follows it by the file's lead. The host's mix follows its fixed step: on a loaded
        // machine, where its frames fall behind the wall clock that the client's voice keeps,
        // the voice waits in its stream (at most a second); at a console's frame rate it is
        // heard within 200 ms.
        const double delay = static_cast<double>(bestAt) / 100.0 - (arrived + kLead);
        EXPECT_GE(delay, -0.05) << "heard before it reached the host";
        EXPECT_LE(delay, 1.2);
    }
}

}  // namespace
