// The game manager in this process: its children and their frame order, the start that
// fails, the message processors, the game set-up from the launch options, the frame
// report and the memory report.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "core/object/KQPrimitives.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/input/IVokInputMgr.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/startup/VokHostOptions.h"
#include "frame/system/IKQSystemDirectory.h"
#include "main/VokGameMgr.h"
#include "netgame/VokNetworkMgr.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/input/InputDevices.h"
#include "platform/kernel/KernelLaunch.h"
#include "core/console/KQConsole.h"
#include "render/KQRenderer.h"
#include "simulation/VokSimulationMgr.h"
#include "sound/VokSoundMgr.h"
#include "state/records/VokGameInfo.h"
#include "state/rules/VokRulesMgr.h"
#include "state/statemgr/VokStateMgr.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"
#include "presentation/uimgr/VokUIMgr.h"

namespace {

using tavrin::test::ChannelCapture;

// Records the messages of some ids as "<id>" followed by its text payloads.
class Recorder {
public:
    // Registers the same method for each id, so messages of different ids end up in one list in
    // the order they were delivered.
    explicit Recorder(std::initializer_list<std::uint16_t> ids) : mIds(ids) {
        for (std::uint16_t id : mIds) KQGameMessageHandler<Recorder>::Register(this, id, &Recorder::On);
    }
    // The manager holds a pointer to this object, so it must be unregistered before it goes. As a
    // local of a test body it is destroyed before TearDown shuts the game down.
    ~Recorder() {
        for (std::uint16_t id : mIds) IKQGameMessageMgr::Get()->UnregisterProcessor(id, this);
        if (last) last->Release();
    }
    // An open-screen message with an empty string, a screen name and a flag becomes "194||MAIN":
    // the empty string still adds its bar, while payloads that are null or not strings add
    // nothing.
    void On(KQGameMessage* msg) {
        std::string text = std::to_string(msg->GetMessageID());
        for (std::uint32_t i = 0; i < msg->GetPayloadCount(); ++i) {
            KQObject* payload = msg->GetPayload(i);
            if (payload && payload->GetClassID() == kClassID_KQStr) text += "|" + std::string(msg->GetPayloadString(i));
        }
        seen.push_back(text);
        if (last) last->Release();
        last = msg;  // kept for a closer look
        // The sender releases its message after sending, so without this reference the pointer
        // would dangle once delivery is over.
        last->AddRef();
    }
    std::vector<std::string> seen;
    KQGameMessage* last = nullptr;  // the last message, with a reference held

private:
    std::vector<std::uint16_t> mIds;
};

class GameManager : public testing::Test {
protected:
    void TearDown() override {
        // Tests that shut the game down themselves set the pointer to null, which keeps this from
        // doing it a second time.
        if (game) {
            game->Shutdown();
            game->Release();
        }
        // The host options, input source, launch data and graphics backend are process-wide; each
        // is put back so that the next test starts from the defaults.
        VokSetHostOptions(VokHostOptions());
        plat::SetInputDeviceSource(nullptr);
        plat::SetLaunchDataFile(nullptr);
        plat::SetGfxBackend(plat::GfxBackend::Headless);
    }

    // Creates and initialises the game manager; answers Initialize's status.
    std::int32_t Start(const char* launchLine = nullptr, const char* failing = nullptr) {
        VokHostOptions options;
        options.failInitialization = failing;
        // The options, the device source and the backend must be in place before Initialize, which
        // starts the managers that use them.
        VokSetHostOptions(options);
        // The source is a member of the fixture, so the pointer stays good until TearDown has
        // taken it out again.
        plat::SetInputDeviceSource(&mNoDevices);
        plat::SetGfxBackend(plat::GfxBackend::Recording);  // the renderer draws nothing here
        game = VokGameMgr::Create();
        // The status is handed back unchecked because some tests want the start to fail; game is
        // set either way, so TearDown cleans up after a failed start too.
        return game->Initialize(10003, 5, 5, "Korrin Vale 2", 0, 0, nullptr, nullptr, launchLine, 1);
    }

    static void SendLocal(std::uint16_t id) {
        // Create gives the caller a reference, which is released below once the message has been
        // sent.
        KQGameMessage* msg = KQGameMessage::Create(id);
        IKQGameMessageMgr::SendLocal(msg);
        msg->Release();
    }

    ChannelCapture channel;
    VokGameMgr* game = nullptr;

private:
    plat::NoInputDevices mNoDevices;
};

TEST_F(GameManager, UpdatesItsChildrenInFrameOrderWithTheNetworkTwice) {
    ASSERT_EQ(Start(), 0);
    EXPECT_TRUE(game->IsInitialized());
    EXPECT_EQ(VokGameMgr::Create(), game) << "a second Create answers the first";
    // The network manager stands in the list at 2 and again at 5, on either side of the
    // simulation. The input manager's name is taken from the child itself, and its identity is
    // checked further down.
    const std::vector<std::string> expected = {"Messaging", "Clock", "Network", game->GetChild(3)->GetName(),
                                               "Simulation", "Network", "UI", "Data", "Game State", "AI", "Scripting",
                                               "Rules", "XboxOnline"};
    ASSERT_EQ(game->GetChildCount(), 13);
    for (std::int32_t i = 0; i < 13; ++i) EXPECT_EQ(game->GetChild(i)->GetName(), expected[i]) << i;
    // The UI manager draws the frame: the display is the first of its children.
    const KQManager* ui = static_cast<const KQManager*>(game->GetChild(6));
    ASSERT_GE(ui->GetChildCount(), 1);
    EXPECT_STREQ(ui->GetChild(0)->GetName(), "Display");
    EXPECT_EQ(game->GetChild(3), game->GetInputMgr()->GetManager());

    const std::uint32_t before = VokNetworkMgr::Get()->GetUpdateCount();
    game->Start();
    game->Update();
    // One Update of the game raises the count by two because the same manager is reached through
    // both of its places in the list.
    EXPECT_EQ(VokNetworkMgr::Get()->GetUpdateCount(), before + 2);
    ASSERT_NE(KQRenderer::Get(), nullptr) << "the display manager starts the renderer";
    EXPECT_EQ(KQRenderer::Get()->GetFrameCount(), 1u) << "and the frame is begun and presented";
    KQConsole::Instance()->Execute(false, "ToggleShowFrameRate");
    game->Update();
    EXPECT_TRUE(KQRenderer::Get()->GetShowStatistics()) << "the frame counter's command reaches the renderer";
    EXPECT_EQ(KQRenderer::Get()->GetFrameCount(), 2u);

    // The quit works during the send: no Update comes between it and the checks.
    SendLocal(kMsgID_Quit);
    EXPECT_FALSE(game->IsRunning()) << "kMsgID_Quit stops the game manager";
    EXPECT_FALSE(game->GetChild(6)->IsRunning()) << "and its children";
}

// A game manager started again in one process finds every command the static records
// registered before main ("cheats" of the input manager, the frame counter's toggle) and
// nothing the first run left: its aliases and its console lines are gone.
std::string gConsoleOutput;

TEST_F(GameManager, ASecondStartInOneProcessFindsTheConsolesCommandsAndNotTheFirstRun) {
    // The second pass runs the same checks against whatever the first left in the process; only
    // the alias is expected to behave differently.
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(Start(), 0) << run;
        KQConsole* console = KQConsole::Instance();
        ASSERT_NE(console, nullptr);
        // In the second run this looks for the line echoed at the end of the first, before any
        // command of this run has printed.
        for (std::uint32_t i = 0; i < console->GetHistorySize(); ++i)
            EXPECT_STRNE(console->GetHistoryLine(i), "printed in the first run\n") << "run " << run;
        // The lambda captures nothing, so the text has to go through a string outside the test.
        console->SetOutputCallback([](const char* text) { gConsoleOutput += text; });
        const auto output = [&](const char* line) {
            // Cleared before each command, so the result is the text of that one command and can
            // be compared whole.
            gConsoleOutput.clear();
            // The line goes in as an argument of "%s", so a percent sign in a command would not be
            // taken for a format.
            console->Execute(false, "%s", line);
            return gConsoleOutput;
        };
        EXPECT_EQ(output("cheats").rfind("Cheats:\nChickenMode B B A A\n", 0), 0u) << "run " << run;
        EXPECT_EQ(output("ToggleShowFrameRate"), "") << "run " << run;
        if (run == 0) {
            output("Alias firstrunalias Echo from the first run");
            // Proves that the alias worked in the first run; otherwise its absence in the second
            // would show nothing.
            EXPECT_EQ(output("firstrunalias"), "from the first run\n");
            output("Echo printed in the first run");
        } else {
            EXPECT_EQ(output("firstrunalias"), "Unknown variable/cmd: firstrunalias\n");
        }
        game->Shutdown();
        game->Release();
        // Start creates a new manager in the next pass, and after the last one TearDown must find
        // nothing left to shut down.
        game = nullptr;
    }
}

// The managers' part of a saved game: read whole into the managers' scratch copies before
// any is applied; one manager's part that does not fit drops the others' too.
std::uint32_t gTicks = 0;
// Time moves only when a test changes gTicks, so the clocks can be compared exactly.
std::uint32_t FakeTicks() { return gTicks; }

TEST_F(GameManager, TheManagersSavedPartIsTakenWholeOrNotAtAll) {
    gTicks = 1000;
    // The destructor puts the real tick source back even when an ASSERT leaves the test early.
    struct Ticks {
        KQTickSource previous = KQClockMgr::SetTickSource(&FakeTicks);
        ~Ticks() { KQClockMgr::SetTickSource(previous); }
    } ticks;
    ASSERT_EQ(Start(), 0);
    game->Start();
    game->Update();
    // The simulation's part travels with the others: its demolition points.
    const KQVector3 demo(1.0f, 2.0f, 3.0f);
    // The one demolition point is the mark by which the simulation's part is recognised after
    // loading.
    VokSimulationMgr::Get()->SetDemoPoints(&demo, 1);
    std::ostringstream out;
    {
        tavrin::test::AssertRecorder asserts;
        game->Write(out);
        EXPECT_TRUE(asserts.Conditions().empty()) << "managers without a stream form write nothing";
    }
    const std::string part = out.str();
    const std::uint32_t companies = VokRulesMgr::Get()->GetNumberOfCompanies();
    // The clock moves on by 500 ticks and the demolition point is removed below, so the live state
    // differs from the saved one and an applied load can be told from an ignored one.
    gTicks += 500;
    game->Update();
    const float now = KQClockMgr::Get()->GetRealTime();
    VokSimulationMgr::Get()->SetDemoPoints(nullptr, 0);

    // Cut inside the rules manager's part, after the clocks': nothing is kept.
    std::istringstream cut(part.substr(0, part.size() - 2));
    // Two bytes short is enough for the whole read to fail, although the clocks' part before the
    // cut was complete.
    EXPECT_FALSE(game->ReadSaved(cut));
    // Called on purpose after the failed read: with nothing kept it must change neither the clocks
    // nor the demolition points.
    game->ApplySaved();
    EXPECT_EQ(KQClockMgr::Get()->GetRealTime(), now) << "the clocks were read but not taken";
    EXPECT_EQ(VokSimulationMgr::Get()->GetDemoPoints().Size(), 0u);

    std::istringstream whole(part);
    ASSERT_TRUE(game->ReadSaved(whole));
    // A good read alone changes nothing either; the values wait in the scratch copies until
    // ApplySaved.
    EXPECT_EQ(KQClockMgr::Get()->GetRealTime(), now);
    game->ApplySaved();
    EXPECT_EQ(VokRulesMgr::Get()->GetNumberOfCompanies(), companies);
    // The saved time was taken 500 ticks earlier, so applying it sets the clock back.
    EXPECT_LT(KQClockMgr::Get()->GetRealTime(), now) << "the saved clocks are taken";
    ASSERT_EQ(VokSimulationMgr::Get()->GetDemoPoints().Size(), 1u) << "and the simulation's state";
    EXPECT_FLOAT_EQ(VokSimulationMgr::Get()->GetDemoPoints()[0].y, 2.0f);
    std::ostringstream again;
    game->Write(again);
    // Only the length is compared, so this shows that the same set of parts is written again, not
    // that each byte agrees.
    EXPECT_EQ(again.str().size(), part.size());
}

TEST_F(GameManager, LaunchValuesReachTheManagersAndTheDashboardLeavesTheGameRunning) {
    // Initialize parses the line itself, so both values can be checked before the game is started.
    ASSERT_EQ(Start("-runspeed 2.5 -nwmsgdump"), 0);
    EXPECT_EQ(VokSimulationMgr::Get()->GetPlayerRunSpeed(), 2.5f);
    EXPECT_TRUE(VokNetworkMgr::Get()->IsMessageDumpEnabled());
    game->Start();
    KQGameMessage* msg = KQGameMessage::Create(kMsgID_RebootToDashboard);
    msg->AddPayloadULong(7);
    IKQGameMessageMgr::SendLocal(msg);
    msg->Release();
    EXPECT_TRUE(game->IsRunning()) << "no dashboard here: the game goes on";
    EXPECT_FALSE(plat::IsQuitToLauncherRequested());
}

TEST_F(GameManager, AManagerThatFailsStopsTheStartWithItsName) {
    // The failing manager's status is both the return value and the number at the end of the log
    // line.
    EXPECT_EQ(Start(nullptr, "SIM_MGR"), 1);
    EXPECT_FALSE(game->IsInitialized());
    EXPECT_NE(channel.Text().find("VokGameMgr::Initialize() : Could not initialize SIM_MGR: 1\n"), std::string::npos);
    // The managers start in a fixed order and the UI manager comes before the simulation, so it
    // stays initialised when the start stops there.
    EXPECT_TRUE(VokUIMgr::Get()->IsInitialized()) << "the managers before it are initialised";
    EXPECT_EQ(game->GetChildCount(), 0) << "no children are added";
}

TEST_F(GameManager, TheInputManagersFailureHasNoStatus) {
    EXPECT_EQ(Start(nullptr, "INPUT_MGR"), 1);
    // The line ends straight after the name, unlike the one for SIM_MGR, which adds ": 1".
    EXPECT_NE(channel.Text().find("VokGameMgr::Initialize() : Could not initialize INPUT_MGR\n"), std::string::npos);
}

TEST_F(GameManager, TheMainMenuOpensTheStartScreenFirstAndTheMainMenuAfter) {
    ASSERT_EQ(Start(), 0);
    game->Start();
    Recorder screens({kMsgID_OpenScreen, kMsgID_CloseAllScreens});
    SendLocal(kMsgID_MainMenu);
    // The state changes while the message is being sent, but the screen is only posted; the Update
    // below delivers it.
    EXPECT_EQ(VokStateMgr::Get()->GetGameState(), 0x02010000u);
    game->Update();  // the posted screen is delivered at the next frame
    ASSERT_FALSE(screens.seen.empty());
    EXPECT_EQ(screens.seen.back(), "194||STARTSCREEN");
    // The same message a second time takes the other branch: the start screen has been shown, so
    // the state and the screen are now those of the main menu.
    SendLocal(kMsgID_MainMenu);
    EXPECT_EQ(VokStateMgr::Get()->GetGameState(), 0x03010000u);
    game->Update();
    EXPECT_EQ(screens.seen.back(), "194||MAIN");
    // 196 is the message that closes all screens. It has no text, so its entry is the bare number,
    // and it may stand anywhere in the list.
    EXPECT_NE(std::find(screens.seen.begin(), screens.seen.end(), "196"), screens.seen.end());
}

TEST_F(GameManager, AFailedConnectionReturnsToTheShell) {
    ASSERT_EQ(Start(), 0);
    game->Start();
    Recorder recorder({kMsgID_MultiplayerSessionClosed, kMsgID_ExitToShell, kMsgID_Reset});
    SendLocal(kMsgID_UserConnectFailed);
    // The first two messages are sent at once, inside the handling of the failed connection; 160
    // is missing here because it waits for the next frame.
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"83", "129"}));
    EXPECT_EQ(VokStateMgr::Get()->GetGameState(), 0x03010000u);
    game->Update();
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"83", "129", "160"})) << "the exit to the shell is posted";
}

// Each message that ends or unloads the game, sent by a joined client: refused before any of
// its processors runs, once a message with a line, and the game plays on.
TEST_F(GameManager, AnotherConsoleCannotQuitResetOrCloseThisOne) {
    ASSERT_EQ(Start(), 0);
    game->Start();
    game->Update();
    // Taken before the messages are sent, so that any change of state they cause would show at the
    // end.
    const std::uint32_t state = VokStateMgr::Get()->GetGameState();
    Recorder recorder({kMsgID_MultiplayerSessionClosed, kMsgID_ExitToShell, kMsgID_Reset});
    const std::uint16_t ids[] = {kMsgID_Quit,          kMsgID_ResetMission,      kMsgID_MainMenu,
                                 kMsgID_MultiplayerSessionClosed, kMsgID_UserConnectFailed, kMsgID_UserDisconnected};
    // The second round repeats each message, which is what makes the check for a single log line
    // below mean something.
    for (int round = 0; round < 2; ++round) {
        for (std::uint16_t id : ids) {
            KQGameMessage* msg = KQGameMessage::Create(id);
            msg->AddPayload(std::int16_t{1});
            // Sender 1 and the incoming mark make the message look as if it came over the network
            // from another system; addressed to this system, it would otherwise reach the local
            // processors.
            msg->SetSender(1);
            msg->SetIncoming();
            msg->SetDestinationSystem(IKQSystemDirectory::Get()->GetLocalSystemID());
            IKQGameMessageMgr::Get()->SendNow(msg, false);
            msg->Release();
        }
        game->Update();
    }
    EXPECT_TRUE(game->IsRunning());
    EXPECT_EQ(VokStateMgr::Get()->GetGameState(), state);
    EXPECT_TRUE(recorder.seen.empty());
    const std::string log = channel.Text();
    for (const char* name : {"kMsgID_Quit (154)", "kMsgID_ResetMission (126)", "kMsgID_MainMenu (225)",
                             "kMsgID_MultiplayerSessionClosed (83)", "kMsgID_UserConnectFailed (92)",
                             "kMsgID_UserDisconnected (93)"}) {
        const std::string line = std::string("KQGameMessageMgr - dropped ") + name + " from system 1: ";
        const std::size_t first = log.find(line);
        EXPECT_NE(first, std::string::npos) << line << "\n" << log;
        // The search starts one character after the first hit. If there was no hit, first + 1
        // wraps to 0 and finds nothing again, so only the check above fails.
        EXPECT_EQ(log.find(line, first + 1), std::string::npos) << "written once: " << line;
    }
    // The same id without the incoming mark gets through, so the refusal depends on where the
    // message comes from and not on its id.
    SendLocal(kMsgID_Quit);
    EXPECT_FALSE(game->IsRunning()) << "this console's own still quits";
}

TEST_F(GameManager, TheFirstFrameReportSendsZerosAndClearingResetsTheRunningPeaks) {
    ASSERT_EQ(Start(), 0);
    Recorder recorder({kMsgID_SetDebugData});
    // Each report sends four messages, so the second begins at seen[4] and the third at seen[8];
    // both begin with the simulation's line.
    game->ReportFrameTimes();
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"186|Simulation|0.00ms  0.00ms", "186|Data|0.00ms  0.00ms",
                                                        "186|Scripting|0.00ms  0.00ms", "186|Game|0.00, 0.00"}));
    game->GetChild(4)->SetLastUpdateTime(3.5f);
    game->ReportFrameTimes();
    EXPECT_EQ(recorder.seen[4], "186|Simulation|3.50ms  3.50ms");
    // A shorter time than before: the first number follows it down to 1.00 while the second, the
    // peak, keeps 3.50.
    game->GetChild(4)->SetLastUpdateTime(1.0f);
    game->ReportFrameTimes();
    EXPECT_EQ(recorder.seen[8], "186|Simulation|1.00ms  3.50ms") << "the peak stays";
    SendLocal(kMsgID_ClearMilliseconds);
    // Slot 0 is the simulation's peak, which was 3.5 before the message cleared it.
    EXPECT_EQ(game->GetRunningPeak(0), 0.0f);
}

TEST_F(GameManager, AutoServeHostsAnUnattendedGameAndOpensTheJoinScreen) {
    ASSERT_EQ(Start("-autoserve"), 0);
    // The stream must be playing beforehand, or the check that hosting stops it would pass without
    // it.
    VokSoundMgr::Get()->StartMenuStream();
    VokStateMgr::Get()->GetPlayerOptions(0).mHostGameName = "Host";
    // The screens get a recorder of their own, so that each list can be compared whole, with its
    // order.
    Recorder recorder({kMsgID_TakeServerSemaphore, kMsgID_RequestServerOptionsUpdate, kMsgID_ReleaseServerSemaphore});
    Recorder screens({kMsgID_OpenScreen});
    game->PostInitialize();
    EXPECT_FALSE(VokSoundMgr::Get()->IsMenuStreamPlaying());
    // The semaphore is taken before the options are requested and released after; all three
    // messages have gone out by the time PostInitialize returns.
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"362", "367", "361"}));
    EXPECT_EQ(VokStateMgr::Get()->GetGameState(), 0x03021600u);
    // The start word was pushed before the request, which changes the phase and so
    // empties the stack again.
    EXPECT_EQ(VokStateMgr::Get()->GetGameStateStackSize(), 0u);
    EXPECT_EQ(VokStateMgr::Get()->GetPreviousGameState(), VokStateMgr::kInitialGameState);
    game->Update();
    // The whole list is compared, so the join screen must be the only one opened.
    EXPECT_EQ(screens.seen, std::vector<std::string>{"194||CLIENT_JOIN"});
}

TEST_F(GameManager, AServerKeepsTheMenuMusicAndDescribesAnAttendedGame) {
    ASSERT_EQ(Start("-server"), 0);
    VokSoundMgr::Get()->StartMenuStream();
    Recorder recorder({kMsgID_RequestServerOptionsUpdate});
    game->PostInitialize();
    EXPECT_TRUE(VokSoundMgr::Get()->IsMenuStreamPlaying());
    // The recorder's reference keeps the message and its payload alive after PostInitialize has
    // let go of them.
    ASSERT_NE(recorder.last, nullptr);
    // The cast gives null for a payload of another type, and the ASSERT below stops the test
    // before it is used.
    const auto* info = dynamic_cast<const VokGameInfo*>(recorder.last->GetPayload(0));
    ASSERT_NE(info, nullptr);
    EXPECT_FALSE(info->IsFlagSet(kGameInfoFlag_DedicatedServer));
    EXPECT_EQ(VokStateMgr::Get()->GetGameState(), 0x03021900u);
    // With -server the stream is still playing here, so the test stops it itself.
    VokSoundMgr::Get()->StopStreams();
}

// The whole exchange through the real state and rules managers: the semaphore the game
// manager takes is recorded, so the rules manager grants the options update, which
// reaches the host's description; then the semaphore is given back.
TEST_F(GameManager, HostingTakesServerAccessAndTheOptionsArriveForBothLaunchOptions) {
    // Each option gets a game manager of its own, from Start to Release, so nothing of the first
    // exchange helps the second.
    for (const char* launch : {"-server", "-autoserve"}) {
        SCOPED_TRACE(launch);
        ASSERT_EQ(Start(launch), 0);
        VokStateMgr::Get()->GetPlayerOptions(0).mHostGameName = "Lantern Hall";
        // Drops the text of the start, so that the searches below see only what hosting wrote.
        channel.Clear();
        game->PostInitialize();
        // Several frames are run because posted messages are delivered only at a later Update.
        for (int frame = 0; frame < 3; ++frame) game->Update();
        const std::string& text = channel.Text();
        EXPECT_EQ(text.find("malformed"), std::string::npos) << text;
        EXPECT_EQ(text.find("Server access not granted"), std::string::npos) << text;
        EXPECT_EQ(VokStateMgr::Get()->GetLocalGameInfo().GetGameName(), "Lantern Hall") << text;
        EXPECT_FALSE(VokStateMgr::Get()->GetLocalGameInfo().IsServerSetupInUse()) << "the semaphore is released";
        game->Shutdown();
        game->Release();
        game = nullptr;
    }
}

TEST_F(GameManager, TheMemoryReportListsTheFourMemoryClasses) {
    ASSERT_EQ(Start(), 0);
    // Without this, lines written during the start could satisfy the searches below.
    channel.Clear();
    game->DumpMemoryStats();
    const std::string& text = channel.Text();
    for (const char* part :
         {"\n-- Dump Memory Stats --\n  -- Sim Scene Memory Stats --\n", "-- End Dump Memory Stats --\n\n",
          "    ------- begin KQXMemTracker::DumpResults() begin -------- \n", "Main: Total Pysical Memory: ",
          "Main: Used virtual memory: ", " MemoryTracking    ", "  Standard Memory\n",
          " exe, fragmentation, statics\n", " StringMemory    ", " Standard Memory (exe, allocation overhead",
          "  Buffer Memory\n", "  Fixed Data Memory\n", "  Mission Memory\n", " ReferenceMap    ",
          " Mission Memory (map,character,vehicle,effects,ref map)\n",
          "    ------- end KQXMemTracker::DumpResults() end -------- \n"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
}

TEST_F(GameManager, ADemoLaunchersDataArmsTheIdleTimeOut) {
    // The block is filled with zeros, so the shorter path written into it below is terminated
    // without copying a terminator.
    std::string block(plat::kLaunchDataSize, '\0');
    // The id 0x43445831 is 1128552497 in decimal, the number in the log line below; the run mode 2
    // and the time-out 1234 follow it.
    const std::uint32_t words[3] = {0x43445831, 2, 1234};
    std::memcpy(block.data(), words, sizeof words);
    // The three words take 12 bytes, so the first path starts at 12; its 64-byte field ends at 76,
    // where the second begins.
    std::memcpy(block.data() + 12, "d:\\launcher.xbe", 15);
    std::memcpy(block.data() + 76, std::string(64, 'y').data(), 64);  // no terminator in its field
    ASSERT_TRUE(tavrin::test::WriteHostFile('z', "demo.bin", block));
    plat::SetLaunchDataFile((tavrin::test::HostDir('z') + "/demo.bin").c_str());
    ASSERT_EQ(Start(), 0);
    EXPECT_TRUE(game->IsLaunchedByDemoLauncher());
    EXPECT_EQ(game->GetDemoTimeout(), 1234u);
    // The field was full, so the last of its 64 characters gives way to the terminator and 63
    // remain. Reading it as it came would run on past the field.
    EXPECT_EQ(std::string(game->GetDemoLaunchData().szLaunchedXBE), std::string(63, 'y'));
    EXPECT_NE(channel.Text().find("dwLaunchDataType = LDT_TITLE \nSetting the Launcher values. dwID: 1128552497\n"
                                  "Setting the Launcher values. dwRunmode: 2\n"),
              std::string::npos);
}

TEST_F(GameManager, LaunchDataOfAnotherKindLeavesTheGameInNormalMode) {
    // 16 bytes are far less than a full launch block and do not begin with the launcher's id; the
    // start must still succeed.
    const std::string block(16, 'x');
    ASSERT_TRUE(tavrin::test::WriteHostFile('z', "other.bin", block));
    plat::SetLaunchDataFile((tavrin::test::HostDir('z') + "/other.bin").c_str());
    ASSERT_EQ(Start(), 0);
    EXPECT_FALSE(game->IsLaunchedByDemoLauncher());
    EXPECT_EQ(game->GetDemoTimeout(), 0u);
    // The call comes before Start, and the running check below shows that it did not end the game.
    game->LaunchDemoLauncher();  // not started by a launcher: nothing happens
    game->Start();
    EXPECT_TRUE(game->IsRunning());
}

}  // namespace
