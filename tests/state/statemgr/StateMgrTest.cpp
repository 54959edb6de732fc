// The game state word: requests, the state-request and state-changed messages, the
// stack of saved words, synchronisation between consoles and the return to the launcher.
#include <cstring>

#include "platform/kernel/KernelLaunch.h"
#include "state/StateFixture.h"

namespace state_test {
namespace {

// The word packs four bytes from the top down: phase, mode, screen and status. Phase 6, mode 2,
// screen 30 (0x1E) and status 3 give 0x06021E03.
TEST(GameStateWord, PackingAndFields) {
    EXPECT_EQ(IVokStateMgr::MakeGameState(6, 2, 30, 3), 0x06021E03u);
    // 0x106 keeps its low byte 0x06; the excess bit must not spill out of the phase field.
    EXPECT_EQ(IVokStateMgr::MakeGameState(0x106, 0, 0, 0), 0x06000000u) << "arguments are cut to 8 bits";
    EXPECT_TRUE(IVokStateMgr::IsGameStateScreen(0x06021E03, 30));
    EXPECT_EQ(IVokStateMgr::GetGameStateStatus(0x06021E03), 3);
    // The capture has to exist before the deprecated call, whose log line is checked below.
    tavrin::test::ChannelCapture log;
    // Just the top byte changes, from 06 to 04; mode, screen and status stay.
    EXPECT_EQ(IVokStateMgr::ChangeGameStatePhase(0x06021E03, 4), 0x04021E03u);
    EXPECT_EQ(log.Text(), "IVokStateMgr::ChangeGameStatePhase() deprecated\n");
}

TEST(GameStateWord, ScreenAndStatusOfAPackedWord) {
    const std::uint32_t word = IVokStateMgr::MakeGameState(6, 2, 29, 3);
    // Checked at compile time as well, so both functions must remain usable in constant
    // expressions.
    static_assert(VokStateMgr::GetStateScreen(IVokStateMgr::MakeGameState(6, 2, 29, 3)) == 29);
    EXPECT_EQ(VokStateMgr::GetStateScreen(word), 29);
    EXPECT_EQ(VokStateMgr::GetStateStatus(word), 3);
}

TEST_F(StateTest, StartsInTheInitPhaseOnTheSplashScreen) {
    // Read by bytes this is phase 1, mode 0, screen 1 and status 0. Mode 0 is not single player,
    // which is why that check below is false.
    EXPECT_EQ(state_->GetGameState(), 0x01000100u);
    // Zero until a first change moves the starting word here.
    EXPECT_EQ(state_->GetPreviousGameState(), 0u);
    EXPECT_TRUE(state_->InInitPhase());
    EXPECT_TRUE(state_->InSplashScreen());
    EXPECT_FALSE(state_->InSinglePlayerMode());
    EXPECT_EQ(IVokStateMgr::Get(), state_);
}

TEST_F(StateTest, ARequestAnnouncesAppliesAndReportsOnTheNextUpdate) {
    Recorder recorder({kMsgID_GameStateRequest, kMsgID_GameStateChanged});
    // Packs to 0x03010200, the word that the recorded messages show.
    const std::uint32_t shell = IVokStateMgr::MakeGameState(3, 1, 2, 0);
    RequestState(shell);
    // 43 while the old word is current, then the two updates of the interface; 44 waits.
    EXPECT_EQ(Take(), (Strings{"43 03010200 01000100 @01000100/00000000", "ui", "ui"}));
    EXPECT_EQ(state_->GetGameState(), shell);
    EXPECT_EQ(state_->GetPreviousGameState(), 0x01000100u);
    EXPECT_EQ(log_.Text(),
              "VokStateMgr: ChangeGameState() - Phase is Shell - Mode is SinglePlayer\n"
              "VokStateMgr: ChangeGameState() - Screen is Main Menu Screen - Status is None\n");
    // The change report is queued and not sent with the request, so it takes this update to
    // deliver it.
    mgr_->Update();
    // The part after @ is the current and previous word at delivery. Here both have already moved
    // on, so a receiver of 44 can rely on the new state.
    EXPECT_EQ(Take(), (Strings{"44 03010200 01000100 @03010200/01000100"}));
}

TEST_F(StateTest, ADuplicateRequestIsOnlyLogged) {
    Recorder recorder({kMsgID_GameStateRequest, kMsgID_GameStateChanged});
    MakeCurrent(IVokStateMgr::MakeGameState(6, 2, 30, 3));
    RequestState(IVokStateMgr::MakeGameState(6, 2, 30, 3));
    // Without this update a wrongly queued change report would go unnoticed, since it would still
    // be waiting.
    mgr_->Update();
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(log_.Text(),
              "VokStateMgr::ProcessMessage() duplicate state change request\n"
              "          GameMode: Multiplayer Server mode          GamePhase: Action phase            GameScreen: "
              "Action Menu screen            Game Status: Running status\n");
    // Applying the duplicate would copy the current word over the previous one and lose where the
    // game came from.
    EXPECT_EQ(state_->GetPreviousGameState(), 0x01000100u) << "the previous word stays";
}

TEST_F(StateTest, TheStackKeepsWordsUntilThePhaseChanges) {
    const std::uint32_t a = IVokStateMgr::MakeGameState(3, 1, 2, 0);
    const std::uint32_t b = IVokStateMgr::MakeGameState(3, 1, 9, 0);
    EXPECT_EQ(state_->PopGameState(), state_->GetGameState()) << "an empty stack answers the current word";
    // Popping and peeking differ on an empty stack: a pop answers the current word, a peek answers
    // 0.
    EXPECT_EQ(state_->PeekGameState(1), 0u);
    MakeCurrent(a);
    state_->PushGameState();
    MakeCurrent(b);  // the screen only: the stack stays
    state_->PushGameState();
    EXPECT_EQ(state_->GetGameStateStackSize(), 2u);
    struct Peek {
        std::uint32_t depth, word;
    };
    // Depth counts from the top, starting at 1, so 1 is the last word pushed. Depth 0 and depths
    // beyond the size answer 0, and the largest unsigned value checks that the range test does not
    // wrap.
    for (const Peek& p : {Peek{0, 0}, Peek{1, b}, Peek{2, a}, Peek{3, 0}, Peek{0xFFFFFFFF, 0}})
        EXPECT_EQ(state_->PeekGameState(p.depth), p.word) << p.depth;
    EXPECT_EQ(state_->PopGameState(), b);
    EXPECT_EQ(state_->GetGameState(), b) << "popping changes no word";
    // The pop left a alone on the stack; pushing b again makes it two words, so the phase change
    // has something to empty.
    state_->PushGameState();
    MakeCurrent(IVokStateMgr::MakeGameState(4, 1, 9, 0));  // a new phase empties it
    EXPECT_EQ(state_->GetGameStateStackSize(), 0u);
}

TEST_F(StateTest, SyncStateTakesTheMastersFieldsOnAClient) {
    PlayClient(2);
    MakeCurrent(0x03030500);
    // The sent word differs from the current one in phase (6 against 3) and screen (2 against 5).
    // With just the third flag true, the result must be 0x03030200: the new screen with the old
    // phase.
    auto sync = [&](KQSystemIDValue from) {
        MessageRef msg(kMsgID_SyncState);
        msg->AddPayloadULong(0x06030200);
        // The loop variable is a bool so that the payload is stored as one; the malformed cases
        // further down send ints here and are refused.
        for (bool take : {false, false, true, false}) msg->AddPayload(take);
        Deliver(msg.get(), from);
    };
    sync(1);
    EXPECT_EQ(state_->GetGameState(), 0x03030500u) << "system 1 is not the master";
    EXPECT_NE(log_.Text().find("KQGameMessageMgr - dropped kMsgID_SyncState (41) from system 1: "
                               "master of channel 1"),
              std::string::npos)
        << log_.Text();
    sync(0);
    EXPECT_EQ(state_->GetGameState(), 0x03030200u) << "only the screen is taken";

    // The master itself ignores it.
    PlayThreeSystems(0, true);
    MakeCurrent(0x03030500);
    sync(kSystemID_Undefined);
    EXPECT_EQ(state_->GetGameState(), 0x03030500u);
}

TEST_F(StateTest, RemoteRequestsComeOnlyFromTheMaster) {
    PlayClient(2);
    // System 0 is the master of this session, so a request from system 1 is ignored.
    RequestState(0x03030000, 1);
    EXPECT_EQ(state_->GetGameState(), 0x01000100u);
    RequestState(0x03030000, 2);
    EXPECT_EQ(state_->GetGameState(), 0x01000100u) << "a remote message that claims to be this console";
    RequestState(0x03030000, 0);
    EXPECT_EQ(state_->GetGameState(), 0x03030000u);
}

// The cases cover an empty request, an int in place of the unsigned word, a sync without its
// flags, and a sync whose four flags are ints.
TEST_F(StateTest, MalformedStateMessagesChangeNothing) {
    struct Case {
        std::uint16_t id;
        void (*fill)(KQGameMessage*);
    };
    const Case cases[] = {
        {kMsgID_ChangeGameStates, [](KQGameMessage*) {}},
        {kMsgID_ChangeGameStates, [](KQGameMessage* m) { m->AddPayload(0x03030000); }},  // an int
        {kMsgID_SyncState, [](KQGameMessage* m) { m->AddPayloadULong(0x03030000); }},
        {kMsgID_SyncState,
         [](KQGameMessage* m) {
             m->AddPayloadULong(0x03030000);
             for (int i = 0; i < 4; ++i) m->AddPayload(1);
         }},
    };
    PlayClient(2);
    for (const Case& c : cases) {
        MessageRef msg(c.id);
        c.fill(msg.get());
        // Sent as the master, so the sender check lets them through and the payload check has to
        // turn them away.
        Deliver(msg.get(), 0);
        EXPECT_EQ(state_->GetGameState(), 0x01000100u) << c.id;
    }
    // A bad message is dropped quietly; it must not stop the game with a fatal error.
    EXPECT_TRUE(fatal_.None());
}

TEST_F(StateTest, TheMasterSendsItsWordToTheChannel) {
    PlayThreeSystems(0, true);
    state_->SyncState(kSystemChannel_Sim, true, false, true, false);
    // 41 is the sync message. The master sends it over the network once for the call.
    EXPECT_EQ(Take(), (Strings{"net:41!"}));
    PlayClient(2);
    state_->SyncState(kSystemChannel_Sim, true, false, true, false);
    EXPECT_TRUE(Take().empty()) << "only the master synchronises";
}

TEST_F(StateTest, TheDashboardRequestIsLoggedAndTheGameGoesOn) {
    Recorder recorder({kMsgID_Quit});
    {
        MessageRef remote(kMsgID_RebootToDashboard);
        remote->AddPayloadULong(9);
        // The request comes from system 1, so it must leave neither a quit message nor a dashboard
        // line in the log.
        Deliver(remote.get(), 1);
    }
    EXPECT_TRUE(Take().empty()) << "only this console may ask";
    EXPECT_EQ(log_.Text().find("LaunchDashboard"), std::string::npos);

    // This machine has no dashboard: payloads 0, 1 and 2 (bytes 0, 8 and 12 of the block)
    // are said, and nothing ends the game.
    MessageRef msg(kMsgID_RebootToDashboard);
    // Four values are sent, but the log line names the first three; 0x44 does not appear in it.
    for (std::uint32_t v : {2u, 69u, 35u, 0x44u}) msg->AddPayloadULong(v);
    Deliver(msg.get());
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(plat::IsQuitToLauncherRequested());
    EXPECT_NE(log_.Text().find("VokStateMgr::LaunchDashboard - no dashboard on this machine; the game goes on "
                               "(launch data 2, 69, 35)\n"),
              std::string::npos)
        << log_.Text();
}

TEST_F(StateTest, ALinkChangeIsReportedOnceWithinHalfASecond) {
    struct LinkNetwork : bus_test::RecordingNetworkMgr {
        bool IsEthernetLinkActive() const override { return mUp; }
        bool mUp = true;
    } network;
    // The network object is a local, so the former manager must be put back before the test
    // returns, or the global pointer would outlive what it points to.
    IVokNetworkMgr* previous = IVokNetworkMgr::Set(&network);
    Recorder recorder({kMsgID_XboxConnectionStatus});
    // The clock is updated before the state manager, so that Update sees the time just added.
    auto advance = [&](std::uint32_t milliseconds) {
        bus_test::FakeNow() += milliseconds;
        clock_->Update();
        state_->Update();
    };
    EXPECT_TRUE(state_->GetLinkStatus());
    // 600 ms is past the half-second interval, so a link check is due and finds the link still up.
    advance(600);
    EXPECT_TRUE(Take().empty()) << "no change, no message";
    network.mUp = false;
    // Two steps of 300 ms pass the half second together, and the change must give one message, not
    // one per step.
    advance(300);
    advance(300);
    EXPECT_EQ(Take(), (Strings{"1178 false true"}));
    EXPECT_FALSE(state_->GetLinkStatus());
    // Another interval passes with the link still down; a lasting state is not reported again.
    advance(600);
    EXPECT_TRUE(Take().empty());
    IVokNetworkMgr::Set(previous);
}

// Each message that changes this console's state, sent by system 1, which is neither
// this console nor the master: it is dropped with a line and changes nothing.
TEST_F(StateTest, MessagesFromAnotherConsoleAreDroppedWithALine) {
    PlayClient(2);
    state_->ActivatePlayer(0);
    struct Case {
        std::uint16_t id;
        void (*fill)(KQGameMessage*);
    };
    // Each payload would leave a visible mark if it were obeyed, such as avatar 77 or a map name,
    // and the checks after the loop look for those marks.
    const Case cases[] = {
        {kMsgID_ChangeGameStates, [](KQGameMessage* m) { m->AddPayloadULong(0x03030000); }},
        {kMsgID_GameStateChanged,
         [](KQGameMessage* m) {
             m->AddPayloadULong(0x03010000);
             m->AddPayloadULong(0x03020000);
         }},
        {kMsgID_Reset, [](KQGameMessage*) {}},
        {kMsgID_LocalControlAvatar, [](KQGameMessage* m) { m->AddPayloadULong(77); }},
        {kMsgID_FollowHuman, [](KQGameMessage* m) { m->AddPayloadULong(77); }},
        {kMsgID_UpdateLocalSystemID, [](KQGameMessage* m) { m->AddPayload(static_cast<unsigned char>(9)); }},
        {kMsgID_AddLogicalSystem,
         [](KQGameMessage* m) {
             for (unsigned char b : {2, 2, 2}) m->AddPayload(b);
         }},
        {kMsgID_ServerJoinableStateUpdate, [](KQGameMessage* m) { m->AddPayload(5); }},
        {kMsgID_XboxLogoffComplete, [](KQGameMessage*) {}},
        {kMsgID_LoadMap, [](KQGameMessage* m) { m->AddPayload("evil.map"); }},
        {kMsgID_RebootToDashboard, [](KQGameMessage* m) { m->AddPayloadULong(1); }},
    };
    // Set to true beforehand, because an obeyed logoff message could not be told apart from a
    // player who was never logged in.
    state_->GetLocalPlayerInfo(0).SetLoggedInToLive(true);
    for (const Case& c : cases) {
        // Cleared for each case, so the dropped line found below belongs to this message and not
        // to an earlier one.
        log_.Clear();
        MessageRef msg(c.id);
        c.fill(msg.get());
        // Addressed to this console, so that the sender is the reason for the drop and not the
        // destination.
        msg->SetDestinationSystem(2);
        Deliver(msg.get(), 1);
        EXPECT_NE(log_.Text().find("dropped"), std::string::npos) << c.id;
    }
    // Checked once after all cases: the state word, player data, pending refresh and map name must
    // still hold their starting values, and the login must still be set.
    EXPECT_EQ(state_->GetGameState(), 0x01000100u);
    EXPECT_EQ(state_->GetAvatarID(0), kInvalidGameObjectID);
    EXPECT_EQ(state_->GetFollowedHumanID(0), kInvalidGameObjectID);
    EXPECT_EQ(state_->GetLocalPlayerInfo(0).GetSystemID(), kSystemID_Undefined);
    EXPECT_EQ(state_->GetLocalPlayerInfo(0).GetUniqueName(), "");
    EXPECT_FALSE(state_->IsPlayerCountRefreshPending());
    EXPECT_EQ(state_->GetLocalPlayerInfo(0).GetOnlineUserInfo().GetJoinableState(), kXbOnlineJoinable_None);
    EXPECT_TRUE(state_->GetLocalPlayerInfo(0).IsLoggedInToLive());
    EXPECT_EQ(state_->GetMapFileName(), "");
}

}  // namespace
}  // namespace state_test
