// The network manager in the running game: the sample mission plays single-player with it
// exactly as before (no network set, nothing sent, nothing refused), starting through the
// master synchronisation, which this console answers itself; its console command
// "nwMsgDump", sent through the remote console, toggles the network library's dump, which the
// launch option "-nwmsgdump" turned on, each time with its line in the network log. A system-
// link pair goes on with its game at 10% loss: the host's development console sets the loss
// odds, a byte throttle and, once the client is in, a lag on its connection. A console
// started with "-autoserve" hosts a system-link game that a client joins. The host of a
// system-link game records a journal of it, which another console plays back. A client's
// message to the other consoles reaches a second client through the host, as the client's;
// that second client, which joined the running game, waits for the next round and plays it.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "play/ConsolePair.h"
#include "play/ConsolePlayRun.h"
#include "play/M01Names.h"
#include "play/PlayRun.h"
#include "support/LoopbackTool.h"
#include "support/RemoteConsoleLink.h"

namespace {

using tavrin::test::Json;
using tavrin::test::PlayRun;
using tavrin::test::ProgramRun;

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
    return count;
}

TEST(NetworkPlay, TheSampleMissionPlaysSinglePlayerWithTheNetworkManager) {
    PlayRun play("network-single");
    if (!play.HasSourceData()) GTEST_SKIP() << "no source data";
    ASSERT_EQ(play.Play("m01_kessa_pumphouse", 240, "m01_pumphouse.txt"), 0) << play.Program().StandardError();
    ASSERT_TRUE(play.TraceIsValid());
    EXPECT_TRUE(play.ReachedRunningAction());
    // Single player: the console is never announced as a physical system of a local game, and
    // no message is refused or sent on.
    EXPECT_TRUE(play.Messages("kMsgID_AddPhysicalSystem").empty());
    // The mission's start waited for the synchronisation: its request and this console's reply
    // (traced as they are handled, inside the start), then the end with no system missing.
    const std::vector<Json> starts = play.Messages("kMsgID_MasterSynchStart");
    ASSERT_FALSE(starts.empty());
    const auto serial = starts.front()["p"][2];
    auto withSerial = [&](const char* name, std::size_t at) {
        for (const Json& line : play.Messages(name))
            if (line["p"][at] == serial) return true;
        return false;
    };
    EXPECT_TRUE(withSerial("kMsgID_SynchRequest", 1));
    EXPECT_TRUE(withSerial("kMsgID_SynchReply", 1));
    const long start = play.FindMessage("kMsgID_MasterSynchStart");
    const long end = play.FindMessage("kMsgID_MasterSynchEnd", static_cast<std::size_t>(start));
    ASSERT_GT(end, start);
    EXPECT_EQ(play.Lines()[static_cast<std::size_t>(end)]["p"][1], serial);
    EXPECT_EQ(play.Lines()[static_cast<std::size_t>(end)]["p"][2], 0);
    const std::string log = play.Program().Log();
    EXPECT_EQ(log.find("HandleMasterSynch() WARNING"), std::string::npos) << log;
    // Its only lines: the two of its shutdown.
    EXPECT_EQ(Count(log, "VokNetworkMgr::"), 2u) << log;
    EXPECT_EQ(log.find("KQAdapterMessage"), std::string::npos);
    EXPECT_FALSE(tavrin::test::HoldsAssertion(log));
    EXPECT_NE(log.find("VokNetworkMgr: VokNetworkMgr::Shutdown() OUT"), std::string::npos);
    EXPECT_EQ(play.Program().Log("KV2_NETWORK_DEBUG.log").find("ActivateNetworkInfo"), std::string::npos);
}

TEST(NetworkPlay, TheConsoleTogglesTheMessageDumpThatTheLaunchOptionTurnedOn) {
    tavrin::test::ConsolePlayRun game("network-dump");
    if (!game.HasSourceData()) GTEST_SKIP() << "no source data";
    ASSERT_TRUE(game.Start({"-nwmsgdump", "-mission", "m01_kessa_pumphouse"})) << game.Program().StandardError();
    ASSERT_TRUE(tavrin::test::WaitForLog(game.Program(), "Status is Running", 120));

    auto networkLog = [&] { return game.Program().Log("KV2_NETWORK_DEBUG.log"); };
    EXPECT_EQ(Count(networkLog(), "Wendmark messages being dumped"), 1u) << networkLog();
    game.Send("nwMsgDump");
    for (int i = 0; i < 500 && Count(networkLog(), "Wendmark messages not being dumped") < 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(Count(networkLog(), "Wendmark messages not being dumped"), 1u) << networkLog();
    game.Send("nwMsgDump");
    for (int i = 0; i < 500 && Count(networkLog(), "Wendmark messages being dumped") < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(Count(networkLog(), "Wendmark messages being dumped"), 2u) << networkLog();

    EXPECT_EQ(game.Stop(SIGTERM), 0);
}

// The development console's test aids on the host of a system-link game: 10% of the
// datagrams the host's multiplexer reads and writes are lost, each second's traffic is held
// to 60000 bytes, and its connection to the client lags 100 ms once the client is in. The
// client still joins, both soldiers are alive in both consoles' traces twenty seconds into
// the action, the client leaves as it planned, and its channel had data to send again.
TEST(NetworkPlay, ASystemLinkGameGoesOnAtTenPercentLoss) {
    tavrin::test::Console host("network-loss-host"), client("network-loss-client");
    if (!host.play.HasSourceData()) GTEST_SKIP() << "no source data";
    const int port = tavrin::test::FreeGamePort();
    const pid_t hostPid = host.Host(port, {"--input-script", host.PadScript(), "--remote-console", "0", "--player-name",
                                           "Hale", "-nwmsgdump"});
    ASSERT_GT(hostPid, 0) << host.Log();
    // A host left running by a failed check is stopped on the way out.
    tavrin::test::KilledOnScopeEnd stop{hostPid};
    ASSERT_TRUE(host.OpenConsole()) << host.play.Program().StandardError();

    // Out-of-range and missing values set nothing; the lag waits for a connection.
    EXPECT_EQ(host.Send("nwLossOdds 101"), "Usage: nwLossOdds percent (0 to 100)");
    EXPECT_EQ(host.Send("nwThrottle"), "Usage: nwThrottle bytes per second (1 to 65535, 0 lifts it)");
    EXPECT_EQ(host.Send("nwLag 100"), "nwLag: 100 ms on 0 connections");
    EXPECT_EQ(host.Send("nwLossOdds 10"), "nwLossOdds: 10 percent of packets lost");
    EXPECT_EQ(host.Send("nwThrottle 60000"), "nwThrottle: 60000 bytes a second");

    const pid_t clientPid = client.Join("127.0.0.2", port, 1800, {"--player-name", "Orrin", "-nwmsgdump"});
    bool lagged = false;
    for (int i = 0; i < 120 && !lagged; ++i) {
        lagged = host.Send("nwLag 100") == "nwLag: 100 ms on 1 connections";
        if (!lagged) std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    EXPECT_TRUE(lagged) << host.Log();
    const int clientStatus = ProgramRun::Wait(clientPid, 180);
    if (clientStatus == 0) tavrin::test::WaitForLog(host.play.Program(), "[KQGEServer] client 1 disconnected", 30);
    kill(hostPid, SIGTERM);
    stop.pid = -1;
    EXPECT_EQ(ProgramRun::Wait(hostPid), 0);
    ASSERT_EQ(clientStatus, 0) << client.Log();
    host.play.ReadTrace(60.0);
    client.play.ReadTrace();

    tavrin::test::ExpectBothAliveTwentySecondsIn(host, client, "_Hale", "_Orrin");
    // The truck's driver is seated by his entering, not by an update that overtook it: no
    // soldier of the client stands in the seated stance.
    EXPECT_EQ(client.Log().find("Assertion Failed: stance != 3"), std::string::npos) << client.Log();
    // The losses were made good: the channels between the two sent data elements again. Both
    // ends count: the client sends the host only a few dozen reliable elements, so on some runs
    // the host's losses miss every one of them, while the host's own stream of them (the
    // mission's objects and their changes) always loses some.
    const std::string statistics = client.Log("KV2_NETWORK_DEBUG.log") + host.Log("KV2_NETWORK_DEBUG.log");
    const std::string marker = "Number of Retransmitted Data Elements: ";
    long resent = 0;
    for (std::size_t at = statistics.find(marker); at != std::string::npos; at = statistics.find(marker, at + 1))
        resent += std::strtol(statistics.c_str() + at + marker.size(), nullptr, 10);
    EXPECT_GT(resent, 0) << statistics.substr(0, 4000);
}

// "-autoserve" opens the system-link join screen as a host: its server set takes the
// client's connection, the client's player enters the host's game and, when the client's
// frames are over, leaves it.
TEST(NetworkPlay, AClientJoinsAConsoleThatServesOnItsOwn) {
    tavrin::test::Console host("network-autoserve-host"), client("network-autoserve-client");
    if (!host.play.HasSourceData()) GTEST_SKIP() << "no source data";
    const int port = tavrin::test::FreeGamePort();
    const pid_t hostPid = host.Start("127.0.0.1", port, 200000, {"--player-name", "Hale", "-autoserve", "-nwmsgdump"});
    tavrin::test::KilledOnScopeEnd stop{hostPid};
    ASSERT_TRUE(tavrin::test::WaitForLog(host.play.Program(), "Screen is Multiplayer Join Screen", 60)) << host.Log();
    EXPECT_NE(host.Log().find("Mode is MultiplayerServer"), std::string::npos);

    const int clientStatus =
        ProgramRun::Wait(client.Join("127.0.0.2", port, 600, {"--player-name", "Orrin", "-nwmsgdump"}), 120);
    EXPECT_EQ(clientStatus, 0) << client.Log();
    EXPECT_TRUE(tavrin::test::WaitForLog(host.play.Program(), "[KQGEServer] client 1 disconnected", 30)) << host.Log();
    kill(hostPid, SIGTERM);
    stop.pid = -1;
    EXPECT_EQ(ProgramRun::Wait(hostPid), 0);
    const std::string log = host.Log();
    const std::size_t joined = log.find("Orrin has joined the game");
    ASSERT_NE(joined, std::string::npos) << log;
    EXPECT_NE(log.find("Orrin has left the game", joined), std::string::npos);
    EXPECT_NE(client.Log().find("Connection established"), std::string::npos) << client.Log();
}

// The host of a system-link game records it: its development console's "journalRecord" starts
// the journal (the game's snapshot, then every message the host's simulation sends) once the
// client plays, and stops it a few seconds on. Another console, on the same mission, plays
// the journal back ("journalPlay"): the recorded messages reach it as they reached the
// client, with the same payloads and, kind by kind and object by object, in the same order;
// a second request while it plays is refused, and the playback ends by itself.
TEST(NetworkPlay, AConsolePlaysBackTheJournalTheHostRecorded) {
    tavrin::test::Console host("network-journal-host"), client("network-journal-client");
    if (!host.play.HasSourceData()) GTEST_SKIP() << "no source data";
    host.play.Program().UseSourceDataWithLoadLines({"toggleAI", tavrin::test::m01::kPlaceAtScriptStart});
    const int port = tavrin::test::FreeGamePort();
    const pid_t hostPid =
        host.Host(port, {"--input-script", tavrin::test::SourceDir() + "/data/input/m01_walk_fire.txt",
                         "--remote-console", "0", "--player-name", "Hale"});
    ASSERT_GT(hostPid, 0) << host.Log();
    tavrin::test::KilledOnScopeEnd stopHost{hostPid}, stopClient{-1};
    ASSERT_TRUE(host.OpenConsole()) << host.play.Program().StandardError();
    stopClient.pid = client.Join("127.0.0.2", port, 200000, {"--player-name", "Orrin"});
    // From the host's first frames of play, before its player's walk and burst.
    ASSERT_TRUE(tavrin::test::WaitForLog(host.play.Program(), "the game has started, the input script plays", 120))
        << host.Log();
    EXPECT_EQ(host.Send("journalRecord"), "journalRecord: recording into defaultReplay.rpf");
    std::this_thread::sleep_for(std::chrono::seconds(4));
    EXPECT_EQ(host.Send("journalRecord"), "journalRecord: stopped");
    // What the host sent last reaches the client before it stops.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    kill(stopClient.pid, SIGTERM);
    EXPECT_EQ(ProgramRun::Wait(stopClient.pid), 0);
    stopClient.pid = -1;
    kill(hostPid, SIGTERM);
    stopHost.pid = -1;
    EXPECT_EQ(ProgramRun::Wait(hostPid), 0);
    client.play.ReadTrace();

    // The journal, where the host writes its data drive.
    std::filesystem::path journal;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(host.play.Program().RunDir()))
        if (entry.path().filename() == "defaultReplay.rpf") journal = entry.path();
    ASSERT_FALSE(journal.empty()) << host.Log();

    PlayRun player("network-journal-play");
    ProgramRun& run = player.Program();
    const std::filesystem::path target = run.RunDir() / std::filesystem::relative(journal, host.play.Program().RunDir());
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::copy_file(journal, target);
    // At the wall clock's pace (no fixed step): the journal plays for the seconds it recorded.
    const pid_t playPid = run.Start({"--headless", "--gfx", "null", "--remote-console", "0", "--trace",
                                     player.TracePath().string(), "-mission", "m01_kessa_pumphouse"});
    tavrin::test::KilledOnScopeEnd stopPlay{playPid};
    const std::unique_ptr<tavrin::test::LoopbackTool> playTool = tavrin::test::ConnectedTool(run);
    ASSERT_NE(playTool, nullptr) << run.StandardError();
    ASSERT_TRUE(tavrin::test::WaitForLog(run, "Status is Running", 120)) << run.Log();
    EXPECT_EQ(tavrin::test::SendConsoleLine(*playTool, "journalPlay"), "journalPlay: playing defaultReplay.rpf");
    // A second request while the journal plays is refused: it would close the stream the
    // playback reads.
    ASSERT_TRUE(tavrin::test::WaitForLog(run, "HandleJournalPlayStart - the journal plays", 60)) << run.Log();
    EXPECT_EQ(tavrin::test::SendConsoleLine(*playTool, "journalPlay"), "journalPlay: playing defaultReplay.rpf");
    // The playback ends by itself at the end of the journal.
    const bool done = tavrin::test::WaitForLog(run, "HandleJournalPlayDone - the journal has been played", 60);
    kill(playPid, SIGTERM);
    stopPlay.pid = -1;
    EXPECT_EQ(ProgramRun::Wait(playPid), 0);
    player.ReadTrace();
    ASSERT_TRUE(done) << run.Log();
    ASSERT_FALSE(player.Messages("kMsgID_JournalPlayStart").empty());
    EXPECT_EQ(run.Log().find("could not be read"), std::string::npos) << run.Log();
    EXPECT_EQ(run.Log().find("cannot be played"), std::string::npos) << run.Log();
    EXPECT_NE(run.Log().find("a journal is playing, ignored"), std::string::npos) << run.Log();
    EXPECT_EQ(player.Messages("kMsgID_JournalPlayStart").size(), 1u);
    EXPECT_EQ(player.Messages("kMsgID_JournalPlayDone").size(), 1u);

    // What the journal delivered (from the player's pseudo system, 62): the host's simulation
    // messages of the recorded seconds, its soldiers' updates and the shots of the host's
    // player among them.
    std::map<std::string, int> kinds;
    for (const Json& line : player.Lines())
        if (line.contains("msg") && line["from"] == 62) ++kinds[line["msg"].get<std::string>()];
    EXPECT_GE(kinds["kMsgID_UpdateSimHuman"], 10) << testing::PrintToString(kinds);
    EXPECT_GE(kinds["kMsgID_ControllerFiredWeapon"], 1) << testing::PrintToString(kinds);
    // The client had each of them from the host, with the same payloads, and those of one kind
    // about one object in the same order: the kinds travel on channels of their own, reliable
    // or not, and the objects' updates share packets, so that the client has them interleaved
    // as they arrived.
    const auto byKindAndObject = [](const PlayRun& play, int from) {
        std::map<std::string, std::vector<Json>> found;
        for (const Json& line : play.Lines()) {
            if (!line.contains("msg") || line["from"] != from) continue;
            const Json& p = line["p"];
            found[line["msg"].get<std::string>() + " " + (p.empty() ? std::string() : p[0].dump())].push_back(p);
        }
        return found;
    };
    const auto played = byKindAndObject(player, 62);
    auto received = byKindAndObject(client.play, 0);
    for (const auto& [key, payloads] : played) {
        const std::vector<Json>& had = received[key];
        std::size_t matched = 0;
        for (std::size_t i = 0; i < had.size() && matched < payloads.size(); ++i)
            if (had[i] == payloads[matched]) ++matched;
        EXPECT_EQ(matched, payloads.size()) << key << ": the first the client did not have: "
                                            << (matched < payloads.size() ? payloads[matched].dump() : "");
    }
}

// Three consoles on the co-operative mission, where only the players stand: the host, a
// client that plays, and a second client that joins the running game. The first client's
// development console turns its voice over the speakers, which it tells every console of the
// players' channel: the host takes its copy from the client and relays the second client's,
// which takes it as the first client's (with that client's rights, never the host's), and the
// host's answer to every console follows. The second client, a late joiner, waits: it is one
// of the waiting systems, not of the simulation, until the round ends (the host's
// development console wins it), and it plays the next round, which the host starts again
// from its after-action screen: he joins the co-operative squad and has his soldier. Both
// clients fire a shot every two seconds, turning a little between shots: each shot's
// fired-weapon message reaches the host once, from the shooter, and the first client's reach
// the late joiner once, from the host.
TEST(NetworkPlay, AClientsMessageReachesALateJoinerThroughTheHostAndHePlaysTheNextRound) {
    tavrin::test::Console host("network-relay-host"), first("network-relay-first"), second("network-relay-second");
    if (!host.play.HasSourceData()) GTEST_SKIP() << "no source data";
    std::string firing = "# a shot every two seconds, turning a little after each\n";
    for (int frame = 120; frame < 200000; frame += 120)
        firing += "frame " + std::to_string(frame) + " pad 0 press rt\nframe " + std::to_string(frame + 6) +
                  " pad 0 release rt\nframe " + std::to_string(frame + 30) + " pad 0 rx 12000\nframe " +
                  std::to_string(frame + 36) + " pad 0 rx 0\n";
    const int port = tavrin::test::FreeGamePort();
    const pid_t hostPid = host.Host(port, {"--input-script", host.PadScript(), "--remote-console", "0", "--player-name", "Hale"},
                                    tavrin::test::Hosting::kSystemLink, "coop_mission_signal_hill");
    ASSERT_GT(hostPid, 0) << host.Log();
    tavrin::test::KilledOnScopeEnd stopHost{hostPid}, stopFirst{-1}, stopSecond{-1};
    ASSERT_TRUE(host.OpenConsole()) << host.play.Program().StandardError();
    stopFirst.pid = first.Join("127.0.0.2", port, 200000,
                               {"--input-script", first.PadScript(firing), "--remote-console", "0", "--player-name", "Orrin"});
    ASSERT_TRUE(first.OpenConsole()) << first.play.Program().StandardError();
    ASSERT_TRUE(tavrin::test::WaitForLog(first.play.Program(), "===== Unpausing clock", 120)) << first.Log();
    stopSecond.pid =
        second.Join("127.0.0.3", port, 200000, {"--input-script", second.PadScript(firing), "--player-name", "Tamsin"});
    // The first client knows of the second's player.
    ASSERT_TRUE(tavrin::test::WaitForLog(first.play.Program(), "username: Tamsin", 120)) << first.Log();
    EXPECT_EQ(first.Send("toggleVoiceOverSpeakers 0"),
              "toggleVoiceOverSpeakers: voice is now being played over speakers for controller 0");
    // The second client's rules leave the request to the host.
    const bool reached = tavrin::test::WaitForLog(
        second.play.Program(), "HandleNotifyServerUsingVoiceOverSpeakers - Only server should handle this", 60);
    // The round is won; B on the host's after-action screen (once its legend offers it)
    // starts the next one.
    host.Send("autowin");
    const bool ended = tavrin::test::WaitForLog(host.play.Program(), "Mission complete", 60);
    bool entered = false;
    for (int i = 0; i < 60 && ended && !entered; ++i) {
        host.Send("uiButton B");
        entered = tavrin::test::WaitForLog(second.play.Program(), "===== Unpausing clock", 1);
    }
    // A few of the first client's shots reach the late joiner, and a few of his the host.
    const auto shotsOf = [](const std::filesystem::path& trace, const char* from) {
        std::ifstream in(trace);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return Count(text, std::string("\"id\":728,\"from\":") + from);
    };
    for (int i = 0; i < 120 && entered &&
                    (shotsOf(second.play.TracePath(), "0") < 3 || shotsOf(host.play.TracePath(), "2") < 3);
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // What the host relayed while all three played: once a console is stopped, a shot the
    // others had already addressed to it is rightly refused as naming a system gone.
    const std::string hostLogInPlay = host.Log();
    for (tavrin::test::KilledOnScopeEnd* stop : {&stopSecond, &stopFirst, &stopHost}) {
        kill(stop->pid, SIGTERM);
        EXPECT_EQ(ProgramRun::Wait(stop->pid), 0);
        stop->pid = -1;
    }
    ASSERT_TRUE(reached) << second.Log();
    for (tavrin::test::Console* console : {&host, &first, &second}) console->play.ReadTrace();

    const auto senders = [](const PlayRun& play, const char* name) {
        std::vector<int> from;
        for (const Json& line : play.Messages(name)) from.push_back(line["from"].get<int>());
        return from;
    };
    // The first client is system 1, the second system 2.
    EXPECT_EQ(senders(host.play, "kMsgID_NotifyServerUsingVoiceOverSpeakers"), std::vector<int>{1});
    EXPECT_EQ(senders(second.play, "kMsgID_NotifyServerUsingVoiceOverSpeakers"), std::vector<int>{1});
    // The host's answer reaches both clients from the host.
    EXPECT_EQ(senders(first.play, "kMsgID_PlayerUsingVoiceOverSpeakers"), std::vector<int>{0});
    EXPECT_EQ(senders(second.play, "kMsgID_PlayerUsingVoiceOverSpeakers"), std::vector<int>{0});
    EXPECT_EQ(hostLogInPlay.find("not relayed"), std::string::npos) << hostLogInPlay;
    for (tavrin::test::Console* console : {&host, &first, &second}) {
        const std::string log = console->Log();
        EXPECT_EQ(log.find("as its origin"), std::string::npos) << log;
        EXPECT_EQ(log.find("dropped kMsgID_NotifyServerUsingVoiceOverSpeakers"), std::string::npos) << log;
        EXPECT_FALSE(tavrin::test::HoldsAssertion(log)) << log;
    }

    // The late joiner: taken into the waiting channel (5) with the waiting player state (2),
    // moved into the simulation (channel 1, state 1 playing) when the round ends, and
    // started with the next round; all of it from the host.
    ASSERT_TRUE(entered) << second.Log();
    const auto find = [&](const char* name, const Json& payloads, std::size_t from = 0) {
        const std::vector<Json>& lines = second.play.Lines();
        for (std::size_t i = from; i < lines.size(); ++i)
            if (lines[i].contains("msg") && lines[i]["msg"] == name && lines[i]["p"] == payloads) {
                EXPECT_EQ(lines[i]["from"], 0) << lines[i].dump();
                return static_cast<long>(i);
            }
        return -1L;
    };
    const long waiting = find("kMsgID_AddLogicalSystem", Json::array({2, 5, 3}));
    const long waitState = find("kMsgID_SetPlayerState", Json::array({2, 2}));
    ASSERT_GE(waiting, 0);
    ASSERT_GT(waitState, waiting);
    const long left = find("kMsgID_RemoveLogicalSystem", Json::array({2, 5, 3}), static_cast<std::size_t>(waitState));
    const long joined = find("kMsgID_AddLogicalSystem", Json::array({2, 1, 3}), static_cast<std::size_t>(waitState));
    const long playing = find("kMsgID_SetPlayerState", Json::array({2, 1}), static_cast<std::size_t>(waitState));
    ASSERT_GT(left, waitState);
    EXPECT_GT(joined, left);
    EXPECT_GT(playing, joined);
    const long started = second.play.FindMessage("kMsgID_GameStarting");
    EXPECT_GT(started, playing) << "the running round is not the late joiner's";
    EXPECT_EQ(host.play.Messages("kMsgID_GameStarting").size(), 2u);
    // His soldier stands in the round, in his own trace and in the host's.
    const std::vector<Json> soldier = second.play.Object("_Tamsin");
    ASSERT_FALSE(soldier.empty()) << second.Log();
    EXPECT_FALSE(soldier.back()["dead"].get<bool>()) << soldier.back().dump();
    const std::vector<Json> onHost = host.play.Object("_Tamsin");
    ASSERT_FALSE(onHost.empty()) << host.Log();
    const Json soldierID = onHost.back()["id"];

    // The shots: the host has each fired-weapon message of either client's shots once, from
    // the shooter (the late joiner's from his soldier), and the late joiner those of the
    // first client once, from the host, never from the first client itself as well.
    const auto shots = [](const PlayRun& play, int local) {
        std::map<std::string, std::vector<int>> senders;
        for (const Json& line : play.Messages("kMsgID_ControllerFiredWeapon"))
            if (line["from"].get<int>() != local) senders[line["p"].dump()].push_back(line["from"].get<int>());
        return senders;
    };
    std::map<int, int> shooters;
    for (const auto& [payloads, got] : shots(host.play, 0)) {
        EXPECT_EQ(got.size(), 1u) << "on the host: " << payloads;
        ++shooters[got.front()];
        if (got.front() == 2) {
            EXPECT_EQ(Json::parse(payloads)[0], soldierID) << payloads;
        }
    }
    EXPECT_GE(shooters[1], 3) << "the first client's shots on the host";
    EXPECT_GE(shooters[2], 3) << "the late joiner's shots on the host";
    EXPECT_EQ(shooters.size(), 2u);
    const auto relayed = shots(second.play, 2);
    EXPECT_GE(relayed.size(), 3u) << "the first client's shots on the late joiner";
    for (const auto& [payloads, got] : relayed) EXPECT_EQ(got, std::vector<int>{0}) << "on the late joiner: " << payloads;
}

}  // namespace
