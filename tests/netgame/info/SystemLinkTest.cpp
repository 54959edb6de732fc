#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "core/console/ConsoleTestSupport.h"
#include "netgame/info/SessionsFixture.h"
#include "platform/kernel/KernelTime.h"
#include "transport/discovery/DiscoveryConsoles.h"
#include "transport/qdp/KQQDPMultiplexer.h"
#include "transport/qdp/LoopbackConsoles.h"

namespace {

using namespace netgame_test;
using tavrin::test::ConsoleAt;
using tavrin::test::QuickConsole;

// Each test its own game port (and the broadcast port above it): ctest runs them at once.
std::uint16_t GamePortOfThisTest() {
    const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    const char* tests[] = {"ASearchListsTheHostsThatAnswerAndForgetsOneThatShutsDown",
                           "AnActivationWithoutARepeatEndsItsFirstSearchAtOnce",
                           "DuplicatedRecordsStopTheRepeatedSearch", "TheHostAnswersSearchesUntilItShutsDown",
                           "TheSearchRepeatsWhileTheGameClockIsStopped"};
    for (std::uint16_t i = 0; i < 5; ++i)
        if (name == tests[i]) return static_cast<std::uint16_t>(49100 + 2 * i);
    ADD_FAILURE() << "no game port for " << name;
    return 49120;
}

// The network manager's console on 127.0.0.1 searching (or answering); hosts of the same game
// on 127.0.0.2 and 127.0.0.3 answer with the reply class of the game.
class SystemLinkTest : public SessionsTest {
protected:
    void SetUp() override {
        SessionsTest::SetUp();
        port_ = GamePortOfThisTest();
        manager_->SetGamePort(port_);
        Watch({kMsgID_InitGameSearchDone});
    }
    void TearDown() override {
        servers_[0].reset();
        servers_[1].reset();
        client_.reset();
        ManagerTest::TearDown();  // the manager and its settings first
        for (auto& host : hosts_) host.reset();
        KQXboxQDPNetworkInfo::ForgetHostLocalAddress();
        IVokStateMgr::Set(previousState_);
        description_->Release();
        description_ = nullptr;
        for (const tavrin::test::AssertReport& report : asserts_.Reports())
            ADD_FAILURE() << report.file << ":" << report.line << " " << report.condition;
    }
    // The manager's settings come up on 127.0.0.1 when it first needs them.
    template <typename Fill>
    void OnLoopback(Fill&& fill) {
        plat::SetNetBindHost("127.0.0.1");
        if (!manager_->GetLocalNetworkInfo()) KQXboxQDPNetworkInfo::ForgetHostLocalAddress();
        fill();
        plat::SetNetBindHost(nullptr);
    }
    void Activate(std::initializer_list<bool> flags, float interval = 1.0f) {
        OnLoopback([&] {
            Local(kMsgID_ActivateInfoClient, [&](KQGameMessage* msg) {
                std::size_t i = 0;
                for (bool flag : flags) {
                    msg->AddPayload(flag);
                    if (i++ == 1 && flag) msg->AddPayload(interval);
                }
            });
        });
    }
    void StartHost(int i) {
        const char* addresses[] = {"127.0.0.2", "127.0.0.3"};
        hosts_[i] = ConsoleAt(addresses[i], port_);
        ASSERT_TRUE(hosts_[i]->IsInitialized());
        hosts_[i]->CreateHostSession();
        ASSERT_TRUE(hosts_[i]->StartThread());
        servers_[i] = std::make_unique<KQXbLinkGameInfoServer>(10003, &KQGEGameInfoMessage::Build, hosts_[i].get());
        ASSERT_TRUE(servers_[i]->IsActive());
    }
    const XNADDR& HostAddress(int i) const { return hosts_[i]->NetworkMultiplexer()->BaseAddress().XboxAddress(); }
    std::int32_t IndexOf(int i) const {
        std::int32_t index = -1;
        lan_->FindHost(HostAddress(i), index);
        return index;
    }
    // Frames of the manager (both passes) and the hosts' passes, for ms of game time.
    void Run(std::uint32_t ms) {
        RunUntil([] { return false; }, ms);
    }
    // The same until the condition holds, for at most ms of game time; the game time it took.
    // The settings' threads answer in real time: each 10 ms frame waits 4 ms.
    template <typename Condition>
    std::uint32_t RunUntil(Condition&& done, std::uint32_t ms) {
        std::uint32_t t = 0;
        for (; t < ms && !done(); t += 10) {
            for (auto& server : servers_)
                if (server) server->ProcessIncoming(), server->ProcessOutgoing();
            if (client_) client_->ProcessOutgoing(), client_->ProcessIncoming();
            Frame(10);
            plat::SleepMs(4);
        }
        return t;
    }

    tavrin::test::AssertRecorder asserts_;
    std::uint16_t port_ = 0;
    std::unique_ptr<QuickConsole> hosts_[2];
    std::unique_ptr<KQXbLinkGameInfoServer> servers_[2];
    std::unique_ptr<KQXbLinkGameInfoClient> client_;
};

TEST_F(SystemLinkTest, ASearchListsTheHostsThatAnswerAndForgetsOneThatShutsDown) {
    StartHost(0);
    Activate({true, true, false, false}, 3.0f);
    ASSERT_TRUE(lan_->IsClientActive());
    EXPECT_TRUE(lan_->IsActivated());
    EXPECT_EQ(lan_->GetMaxInfoRecs(), kLanInfoRecLimit);
    const std::uint32_t found = RunUntil([&] { return IndexOf(0) == 0; }, 2900);
    ASSERT_EQ(IndexOf(0), 0);
    EXPECT_TRUE(lan_->HasGameInfo(0));
    EXPECT_STREQ(lan_->GetHostInfo(0)->GetGameName().CStr(), "Kessa Hold");
    EXPECT_TRUE(SeenOf(kMsgID_InitGameSearchDone).empty());

    // A second host comes; the first answers every search (two more) and keeps its index.
    StartHost(1);
    Run(6100 - found);
    RunUntil([&] { return IndexOf(1) == 1 && lan_->HasGameInfo(0); }, 2800);
    EXPECT_EQ(IndexOf(0), 0);
    EXPECT_EQ(IndexOf(1), 1);
    EXPECT_EQ(lan_->GetNumValidGameInfos(), 2);
    EXPECT_EQ(SeenOf(kMsgID_InitGameSearchDone).size(), 1u);

    // Joining the second: the host's reliable address from its reply.
    lan_->SelectHost(1);
    EXPECT_EQ(manager_->GetSelectedHostAddress(), servers_[1]->ServerAddress());
    EXPECT_TRUE(lan_->SelectLastHost());

    // The first host's shutdown notice takes its record at the next update, long before a purge.
    servers_[0]->Shutdown();
    servers_[0].reset();
    EXPECT_LT(RunUntil([&] { return IndexOf(0) == -1; }, 5000), 5000u);
    EXPECT_EQ(IndexOf(1), 1);
    EXPECT_EQ(lan_->GetNumGameInfos(), 2);
    EXPECT_EQ(SeenOf(kMsgID_InitGameSearchDone).size(), 1u);

    // The game list closes: nothing is listed and the settings go at the next update.
    Local(kMsgID_DeactivateInfoClient, [](KQGameMessage*) {});
    EXPECT_EQ(lan_->GetNumGameInfos(), 0);
    EXPECT_FALSE(lan_->IsActivated());
    Frame();
    EXPECT_EQ(manager_->GetLocalNetworkInfo(), nullptr);
}

// The front end keeps the game clock stopped: the game list's searches go on by the real clock.
TEST_F(SystemLinkTest, TheSearchRepeatsWhileTheGameClockIsStopped) {
    clock_->Suspend();
    Activate({true, true, false, false}, 3.0f);
    ASSERT_TRUE(lan_->IsClientActive());
    const float first = lan_->GetLastSearchTime();
    Frame(3100);
    EXPECT_EQ(SeenOf(kMsgID_InitGameSearchDone).size(), 1u);
    EXPECT_GT(lan_->GetLastSearchTime(), first) << "a second search went out";
    clock_->Unsuspend();
}

TEST_F(SystemLinkTest, AnActivationWithoutARepeatEndsItsFirstSearchAtOnce) {
    Frame(2500);
    Activate({false, false, true, false});  // a limit flag without its count: malformed
    EXPECT_FALSE(lan_->IsClientActive());
    // No repeat: the last search time stays at its start, so the search-done notice follows at
    // the first update.
    Activate({false, false, false, false});
    ASSERT_TRUE(lan_->IsClientActive());
    EXPECT_FALSE(lan_->IsAutoRefresh());
    EXPECT_EQ(lan_->GetLastSearchTime(), 0.0f);
    Frame();
    Frame();
    EXPECT_EQ(SeenOf(kMsgID_InitGameSearchDone).size(), 1u);
    // The list holds 64 hosts at most, whatever the activation asked.
    for (std::uint8_t host = 1; host <= 65; ++host) {
        VokGameInfo* info = Named("flood");
        lan_->UpdateGameInfo(Host(host), XNKEY{}, XNKID{}, *info);
        info->Release();
    }
    EXPECT_EQ(lan_->GetNumGameInfos(), 64);
    std::int32_t index = 0;
    EXPECT_FALSE(lan_->FindHost(Host(65), index));
    // A host that is not in the discovery table cannot be joined.
    tavrin::test::ChannelCapture network(1);
    lan_->SelectHost(0);
    EXPECT_NE(network.Text().find("KQLanGameInfoMgr::SelectHost - Could not select the indicated host"),
              std::string::npos);
    // From another console the activation is refused.
    lan_->DeactivateInfoClient();
    Arrive(kMsgID_ActivateInfoClient, 1, [](KQGameMessage* msg) {
        for (int i = 0; i < 4; ++i) msg->AddPayload(false);
    });
    EXPECT_FALSE(lan_->IsClientActive());
}

TEST_F(SystemLinkTest, DuplicatedRecordsStopTheRepeatedSearch) {
    KQConsole& console = tavrin::test::ReadyConsole();
    static std::string printed;
    printed.clear();
    console.SetOutputCallback([](const char* text) { printed += text; });
    console.Execute(false, "duplicateNetGames 3");
    EXPECT_EQ(printed.rfind("duplicateNetGames is only effective while a client search for LAN games is active\n ", 0),
              0u)
        << printed;
    EXPECT_NE(printed.find("parm1 - number of times to duplicate the current gameInfo records\n"), std::string::npos);

    StartHost(0);
    StartHost(1);
    Activate({true, true, false, false}, 10.0f);
    RunUntil([&] { return lan_->GetNumValidGameInfos() == 2; }, 8000);
    ASSERT_EQ(lan_->GetNumValidGameInfos(), 2);
    printed.clear();
    console.Execute(false, "duplicateNetGames 3");
    EXPECT_EQ(printed, "8 game info records now available\n");
    EXPECT_EQ(lan_->GetNumGameInfos(), 8);
    EXPECT_FALSE(lan_->IsAutoRefresh());
    // A count below 1, or more copies than the list has room for, duplicates nothing.
    for (const char* line : {"duplicateNetGames 0", "duplicateNetGames -2", "duplicateNetGames x",
                             "duplicateNetGames 100", "duplicateNetGames 99999999999"}) {
        printed.clear();
        console.Execute(false, "%s", line);
        EXPECT_EQ(printed.rfind("duplicateNetGames will duplicate all entries", 0), 0u) << line << ": " << printed;
        EXPECT_EQ(lan_->GetNumGameInfos(), 8) << line;
    }
    console.SetOutputCallback(nullptr);
}

TEST_F(SystemLinkTest, TheHostAnswersSearchesUntilItShutsDown) {
    OnLoopback([&] {
        ASSERT_TRUE(manager_->ActivateNetworkInfo());
        manager_->GetLocalNetworkInfo()->CreateHostSession();
    });
    ASSERT_TRUE(lan_->ActivateInfoServer());
    EXPECT_TRUE(lan_->IsActivated());
    // The server side refuses a search of its own.
    Activate({true, true, false, false});
    EXPECT_FALSE(lan_->IsClientActive());

    tavrin::test::gSeenAnswers.clear();
    hosts_[0] = ConsoleAt("127.0.0.2", port_);
    ASSERT_TRUE(hosts_[0]->StartThread());
    client_ = std::make_unique<KQXbLinkGameInfoClient>(10003, hosts_[0].get(), &tavrin::test::TestGameInfo::Create, true);
    // The manager's settings run their thread every 50 ms.
    RunUntil([] { return !tavrin::test::gSeenAnswers.empty(); }, 5000);
    ASSERT_FALSE(tavrin::test::gSeenAnswers.empty());
    EXPECT_TRUE(tavrin::test::gSeenAnswers.front().accepted);
    const XNADDR self = manager_->GetLocalNetworkInfo()->NetworkMultiplexer()->BaseAddress().XboxAddress();
    EXPECT_TRUE(client_->HasGame(self));

    // The host's end: the shutdown notice reaches the searcher, which forgets the game.
    lan_->DeactivateInfoServer();
    EXPECT_FALSE(lan_->IsActivated());
    RunUntil([&] { return !client_->HasGame(self); }, 5000);
    EXPECT_FALSE(client_->HasGame(self));
    // And the client side may run now.
    Activate({false, false, false, false});
    EXPECT_TRUE(lan_->IsClientActive());
    EXPECT_FALSE(lan_->ActivateInfoServer());
}

}  // namespace
