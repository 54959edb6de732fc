/*
 * Tests the Live manager with a scripted backend in place of a Live service, along with its static
 * helpers for probe and launch data. Bus messages and setters put the manager into a state; most
 * requests just raise a pending flag, and the work is done in the next live_->Update(). The tests
 * therefore check the flag before the frame and its effect after it. As there is no service, many
 * operations are expected to fail, and the line they log is the proof that they were tried.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frame/messages/BusFixture.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "online/KQXboxOnlineMgr.h"
#include "online/tasks/KQXbOnlineTaskIDs.h"
#include "platform/online/OnlineMatch.h"
#include "state/IVokNetworkMgr.h"
#include "state/IVokStateMgr.h"

namespace {

// A network manager that runs an online game when asked to.
class OnlineNetwork : public bus_test::RecordingSender<IVokNetworkMgr> {
public:
    bool IsOnlineGame() const override { return online; }
    // Public so that a test can end the online game while the manager stays logged on, to check
    // the two conditions apart.
    bool online = true;
};

// The Live manager without a service (its start-up fails), on the bus.
class XboxOnlineMgrTest : public bus_test::BusTestWith<KQSystemDirectoryStandIn, OnlineNetwork> {
protected:
    void SetUp() override {
        BusTestWith::SetUp();
        // The backend is exchanged before the manager exists, so that its start-up already meets
        // the scripted one. Initialize still returns 0 when Live cannot start.
        previous_ = plat::SetOnlineBackend(&service_);
        live_ = KQXboxOnlineMgr::Create();
        ASSERT_EQ(live_->Initialize(), 0);
    }
    void TearDown() override {
        // The manager goes first, while the scripted backend is still set; the former backend is
        // put back after that.
        delete live_;
        plat::SetOnlineBackend(previous_);
        BusTestWith::TearDown();
    }
    static std::uint32_t State(std::uint8_t phase, std::uint8_t mode) {
        return IVokStateMgr::MakeGameState(phase, mode, 0, kGameStateStatus_Running);
    }
    void Change(std::uint32_t next, std::uint32_t previous) {
        KQSendMessage(kMsgID_GameStateChanged, KQMessageRoute::SendLocal(), [&](KQGameMessage* msg) {
            // The order of the payloads matters: the new state comes first, the one being left
            // second.
            msg->AddPayloadULong(next);
            msg->AddPayloadULong(previous);
        });
    }

    plat::ScriptedOnline service_;
    plat::OnlineBackend* previous_ = nullptr;
    KQXboxOnlineMgr* live_ = nullptr;
    // Just its address is used, as a session task handle that is not null.
    int sessionTask_ = 0;
};

TEST_F(XboxOnlineMgrTest, WithoutAServiceTheManagerRunsWithoutLiveAndShutsDownWithItsLines) {
    EXPECT_FALSE(live_->IsInitialized());
    EXPECT_FALSE(live_->IsOnline());
    EXPECT_NE(log_.Text().find("running without Live"), std::string::npos) << log_.Text();
    EXPECT_EQ(live_->GetSessionUpdateMode(), 2u);
    EXPECT_EQ(live_->GetUIXFeatureToStart(), 4u);
    EXPECT_EQ(live_->GetLogonServiceIDs()[0], 6u);
    EXPECT_EQ(live_->GetLogonServiceIDs()[7], 13u);
    EXPECT_STREQ(live_->GetName(), "XboxOnline");
    EXPECT_EQ(live_->GetClassID(), 149);

    // Offline, Reset changes nothing; the frame pumps the tasks all the same.
    live_->Reset();
    EXPECT_FALSE(live_->IsPresenceUpdateForced());
    // With no polls to wait for, the search is finished at the first look, so a single frame is
    // enough to remove its task.
    service_.searchPolls = 0;
    plat::OnlineTaskHandle task = nullptr;
    ASSERT_EQ(plat::OnlineMatchSearch(1, 5, nullptr, 0, 10, &task), plat::kOnline_Ok);
    live_->AddTask(task, kTaskID_PlayerFeedback, true);
    live_->Update();
    EXPECT_EQ(live_->GetTaskMgr().GetNumTasks(), 0u);  // its status removed it

    // No frame follows this second task, so it is still held when Shutdown runs, and Shutdown
    // itself has to let it go.
    ASSERT_EQ(plat::OnlineMatchSearch(1, 5, nullptr, 0, 10, &task), plat::kOnline_Ok);
    live_->AddTask(task, kTaskID_StatRead, false);
    log_.Clear();
    live_->Shutdown();
    const std::string& text = log_.Text();
    const std::size_t in = text.find("KQXboxOnlineMgr: KQXboxOnlineMgr::Shutdown() IN");
    const std::size_t out = text.find("KQXboxOnlineMgr: KQXboxOnlineMgr::Shutdown() OUT");
    ASSERT_NE(in, std::string::npos) << text;
    ASSERT_NE(out, std::string::npos) << text;
    EXPECT_LT(in, out);
    EXPECT_EQ(live_->GetTaskMgr().GetNumTasks(), 0u);
}

TEST_F(XboxOnlineMgrTest, TheHostedSessionFollowsTheGameStateOfAnOnlineGame) {
    const auto task = reinterpret_cast<plat::OnlineTaskHandle>(&sessionTask_);
    const std::uint32_t server = State(kGameStatePhase_Shell, kGameStateMode_MultiplayerServer);
    const std::uint32_t single = State(kGameStatePhase_Shell, kGameStateMode_SinglePlayer);

    // Not an online game, or nobody logged on: nothing.
    live_->SetOnline(true);
    // One condition is missing at a time: first the manager is online without an online game, then
    // the game is online without the manager. Either one alone must keep the session from
    // starting.
    network_.online = false;
    Change(server, single);
    EXPECT_FALSE(live_->IsStartSessionPending());
    network_.online = true;
    live_->SetOnline(false);
    Change(server, single);
    EXPECT_FALSE(live_->IsStartSessionPending());

    live_->SetOnline(true);
    Change(server, single);
    EXPECT_TRUE(live_->IsStartSessionPending());
    live_->Update();  // the session operation of the frame
    EXPECT_FALSE(live_->IsStartSessionPending());

    struct Case {
        const char* what;
        bool sessionTask;
        bool removes;
    };
    for (const Case& c : {Case{"with a session task", true, true}, Case{"without one", false, false}}) {
        live_->SetGameSessionTask(c.sessionTask ? task : nullptr);
        // Raised in both cases, to show that leaving the server state drops a waiting update
        // whether or not there is a session to remove.
        live_->SetUpdateSessionPending(true);
        Change(single, server);
        EXPECT_EQ(live_->IsRemoveSessionPending(), c.removes) << c.what;
        EXPECT_FALSE(live_->IsUpdateSessionPending()) << c.what;
        EXPECT_EQ(live_->GetSessionUpdateMode(), 2u) << c.what;
        // The frame uses up the pending removal; otherwise the second case, which expects none,
        // would see that of the first.
        live_->Update();
    }

    // The load stops the answers to probes and the action phase starts them again, once.
    live_->SetGameSessionTask(task);
    const std::uint32_t loading = State(kGameStatePhase_PreAction, kGameStateMode_MultiplayerServer);
    const std::uint32_t action = State(kGameStatePhase_Action, kGameStateMode_MultiplayerServer);
    Change(loading, server);
    Change(action, loading);
    Change(action, action);
    // 2 comes from the change to loading and 1 from the change to action. The third change, from
    // action to action, adds nothing.
    EXPECT_EQ(service_.listenFlags, (std::vector<std::uint32_t>{2, 1}));
    EXPECT_TRUE(live_->IsPresenceUpdateForced());
    // From here on the listen call fails, and each of the two directions must report it with its
    // own line.
    service_.listenFails = true;
    Change(loading, action);
    EXPECT_NE(log_.Text().find(
                  "KQXboxOnlineMgr::HandleGameStateChange - attempt to ignore probes during load failed"),
              std::string::npos);
    Change(action, loading);
    EXPECT_NE(log_.Text().find(
                  "KQXboxOnlineMgr::HandleGameStateChange - attempt to restart probes after load failed"),
              std::string::npos);

    // Only the creation's shutdown lets the session task go.
    for (std::uint16_t id : {kTaskID_MatchSessionUpdate, kTaskID_MatchSessionCreate}) {
        // The update's shutdown is sent first and must leave the task in place. In the other order
        // the task would already be null when the update is checked.
        KQSendMessage(kMsgID_XboxOnlineTaskShutdown, KQMessageRoute::SendLocal(),
                      [&](KQGameMessage* msg) { msg->AddPayload(id); });
        EXPECT_EQ(live_->GetGameSessionTask(), id == kTaskID_MatchSessionCreate ? nullptr : task);
    }
    live_->Reset();
    EXPECT_TRUE(live_->IsPresenceUpdateForced());
}

TEST_F(XboxOnlineMgrTest, ASessionUpdateWaitsAMinuteUnlessUrgentAndOnlyForARegisteredSession) {
    const auto request = [&](bool urgent) {
        KQSendMessage(kMsgID_UpdateOnlineSessionStatus, KQMessageRoute::SendLocal(),
                      [&](KQGameMessage* msg) { msg->AddPayload(urgent); });
    };
    // Seconds of game time, and whether the frame's update was tried (it fails: no service).
    clock_->Unsuspend();
    const auto advance = [&](std::uint32_t seconds) {
        // The game clock takes at most a short step a frame.
        for (std::uint32_t frame = 0; frame < seconds * 20; ++frame) {
            // 20 frames of 50 ms make one second, so advance(10) runs 200 clock updates. The
            // manager gets no frame here; that happens in tried().
            bus_test::FakeNow() += 50;
            clock_->Update();
        }
    };
    const auto tried = [&] {
        // The log is emptied before the frame, so the failure line found below can come from this
        // one update alone.
        log_.Clear();
        live_->Update();
        return log_.Text().find("UpdateGameSessionOnService - XOnlineMatchSessionUpdate failed") != std::string::npos;
    };

    // Even an urgent request is dropped, not kept for later, while no session is registered.
    request(true);
    EXPECT_FALSE(live_->IsUpdateSessionPending()) << "no session registered";

    live_->SetSessionRegistered(true);
    advance(10);
    request(false);
    EXPECT_TRUE(live_->IsUpdateSessionPending());
    EXPECT_EQ(live_->GetSessionUpdateMode(), KQXboxOnlineMgr::kSessionUpdate_Throttled);
    EXPECT_FALSE(tried());
    // 59 seconds have now passed, and 61 after the next step, when the update is tried. The
    // request came at second 10, so the minute does not start with the request.
    advance(49);
    EXPECT_FALSE(tried());
    advance(2);
    EXPECT_TRUE(tried());
    // A failed update stays pending; an urgent request goes out on the next frame, and a later
    // request that is not urgent does not slow it down.
    EXPECT_TRUE(live_->IsUpdateSessionPending());
    live_->SetSessionRegistered(true);
    request(true);
    request(false);
    EXPECT_EQ(live_->GetSessionUpdateMode(), KQXboxOnlineMgr::kSessionUpdate_Now);
    // No game time has passed since the last try, so just the urgent mode can have let this update
    // out.
    EXPECT_TRUE(tried());
}

TEST(XboxOnlineProbeData, TheGameNameOverTheLettersAtMost19Characters) {
    struct Case {
        const char* name;
        const char* data;  // the 19 characters before the zero
    };
    // The name overwrites the letters from the front: "Ash" takes the first three places and the
    // fourth goes on with D. A null name acts like an empty one, and the long name is cut after 19
    // characters, which here leaves a space at the end.
    for (const Case& c : {Case{"Ash", "AshDEFGHIJKLMNOPQRS"}, Case{"", "ABCDEFGHIJKLMNOPQRS"},
                          Case{nullptr, "ABCDEFGHIJKLMNOPQRS"},
                          Case{"A Name Longer Than Nineteen", "A Name Longer Than "}}) {
        std::uint8_t data[20];
        // Filled with a value that none of the expected results contains, so a byte left unwritten
        // shows up.
        std::memset(data, 0x7E, sizeof data);
        KQXboxOnlineMgr::FillQosData(c.name, data);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), 19), c.data) << (c.name ? c.name : "null");
        EXPECT_EQ(data[19], 0);
    }
}

TEST(XboxOnlineDownloader, TheLaunchDataStartsWithItsMarkAndCarriesALogonOnlyWhenGiven) {
    std::uint8_t data[3072];
    std::uint8_t logon[516];
    // A counting pattern, so that a copy shifted by even one byte does not match.
    for (std::size_t i = 0; i < sizeof logon; ++i) logon[i] = static_cast<std::uint8_t>(i + 1);
    for (const bool withLogon : {false, true}) {
        // Whatever the builder leaves untouched stays 0xAA and is then counted as not zero below.
        std::memset(data, 0xAA, sizeof data);
        KQXboxOnlineMgr::BuildDownloaderLaunchData(data, withLogon ? logon : nullptr, 2);
        EXPECT_EQ(std::memcmp(data, "10ld\xFF\xFF\xFF\xFF", 8), 0) << withLogon;
        // The port 2 is passed in both cases but is written only together with a logon; without
        // one the byte is 0.
        EXPECT_EQ(data[8], withLogon ? 2 : 0);
        EXPECT_EQ(std::memcmp(data + 16, logon, sizeof logon) == 0, withLogon);
        std::size_t nonZero = 0;
        // Counts bytes that are not zero in 9 to 15 and from 532 to the end. Left out are the
        // mark, the port at 8 and the place of the logon, which runs from 16 to 531 (16 + 516 =
        // 532).
        for (std::size_t i = 0; i < sizeof data; ++i)
            if ((i >= 4 && i < 8) || data[i] == 0) continue;
            else if (i >= 8 && !(i == 8 || (i >= 16 && i < 532))) ++nonZero;
        EXPECT_EQ(nonZero, 0u) << "the rest is zero";
    }
}

TEST_F(XboxOnlineMgrTest, TheDownloaderWithoutASignInLaunchesWithoutLogonAndReturns) {
    for (const std::uint8_t controller : {0, 7}) {
        log_.Clear();
        // Control comes back here because the launch fails. The controller number follows the log
        // text without a space, as in "logon0" and "logon7".
        live_->LaunchDownloader(controller);
        EXPECT_NE(log_.Text().find("Launching downloader without logon" + std::to_string(controller)), std::string::npos)
            << log_.Text();
        EXPECT_NE(log_.Text().find("XLaunchNewImage failed"), std::string::npos);
    }
}

TEST_F(XboxOnlineMgrTest, TheContentCheckAnswerSetsTheFlagAndNeedsASignedInPortToEnumerate) {
    const auto answer = [&](std::int32_t status) {
        log_.Clear();
        KQSendMessage(kMsgID_XboxOnlineStatusUpdate, KQMessageRoute::SendLocal(), [&](KQGameMessage* msg) {
            // The handler is fed by hand what a finished task would report: the task's id, its
            // status and a pointer, null here. The status alone decides which way the answer goes.
            msg->AddPayload(kTaskID_NewContentCheck);
            msg->AddPayloadLong(status);
            msg->AddPayload(static_cast<void*>(nullptr));
        });
    };
    answer(XONLINETASK_S_SUCCESS);
    EXPECT_NE(log_.Text().find("No new content available for download"), std::string::npos);
    EXPECT_FALSE(live_->IsNewContentAvailable());
    answer(XONLINE_S_OFFERING_NEW_CONTENT);
    EXPECT_TRUE(live_->IsNewContentAvailable());
    EXPECT_NE(log_.Text().find("New content available for download"), std::string::npos);
    // The buffer size is worked out and logged before a signed-in port is looked for, so this line
    // appears although no enumeration follows.
    EXPECT_NE(log_.Text().find("Offering enumeration buffer size = "), std::string::npos);
    // Nobody is signed in: no enumeration is tried.
    EXPECT_EQ(log_.Text().find("XOnlineOfferingEnumerate failed"), std::string::npos);
    // Without a service the check itself cannot start.
    log_.Clear();
    live_->CheckForNewContent();
    EXPECT_NE(log_.Text().find("XOnlineOfferingIsNewContentAvailable failed"), std::string::npos);
}

}  // namespace
