// The lobby: the host's assignments on a client (from the host and from another client,
// well-formed and malformed), and on the host the auto-start, the all-ready decision, the
// launch countdown on a fake clock and the list of players sent to waiting consoles.
#include <memory>

#include "data/mission/MissionFile.h"
#include "state/IVokDataMgr.h"
#include "state/StateFixture.h"
#include "state/datamgr/FakeDataTable.h"
#include "state/records/KQCharacterInfo.h"

namespace state_test {
namespace {

// Connected players in network slots; every send to other systems is logged.
class LobbyNetwork : public bus_test::RecordingNetworkMgr {
public:
    // An empty list gives -1, so a loop from 0 up to and including this index does not run at all.
    std::int32_t GetLastPlayerIndex() const override { return static_cast<std::int32_t>(mPlayers.size()) - 1; }
    VokPlayerInfo* GetPlayerInfoAt(std::int32_t index) const override {
        // An index outside the list gives null instead of reading past the vector.
        return index >= 0 && index < static_cast<std::int32_t>(mPlayers.size()) ? mPlayers[index].get() : nullptr;
    }
    // Each record is a heap object of its own, so the returned reference stays valid when later
    // calls make the vector grow. Tests rely on this to change a player in the middle of a
    // countdown.
    VokPlayerInfo& Add(KQSystemIDValue system, bool ready, bool observer) {
        mPlayers.push_back(std::make_unique<VokPlayerInfo>());
        VokPlayerInfo& info = *mPlayers.back();
        info.SetSystemID(system);
        info.SetControllerIdx(0);
        info.SetReady(ready);
        info.SetStartedAsObserver(observer);
        return info;
    }
    // Open to the tests, which empty the list between cases and read the player ids back from it.
    std::vector<std::unique_ptr<VokPlayerInfo>> mPlayers;
};

// Three mission lobbies.
class LobbyData : public IVokDataMgr {
public:
    // The object installs itself as the data manager and fills the table with pointers into its
    // own array. Three lobbies make 0 to 2 the valid mission indices, and 3 the first one past the
    // end.
    LobbyData() : mPrevious(IVokDataMgr::Set(this)) {
        for (MissionFile& lobby : mMissions) mLobbies.Add(&lobby);
    }
    ~LobbyData() override { IVokDataMgr::Set(mPrevious); }
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    // Only the mission lobbies exist here; a request for another table gets null.
    const IVokDataTable* GetTable(VokTable table) const override {
        return table == VokTable::MissionLobbies ? &mLobbies : nullptr;
    }

private:
    IVokDataMgr* mPrevious;
    MissionFile mMissions[3];
    tavrin::test::FakeDataTable<MissionFile> mLobbies;
};

// The lobby's messages as lines: id, then payloads (c byte, i int, s short, f float).
class LobbyRecorder {
public:
    // The ids are kept because the destructor needs the same list to unregister. A recorder is a
    // local of its test, and a handler left behind would point to a dead object.
    explicit LobbyRecorder(std::initializer_list<std::uint16_t> ids) : mIDs(ids) {
        for (std::uint16_t id : mIDs) KQGameMessageHandler<LobbyRecorder>::Register(this, id, &LobbyRecorder::Handle);
    }
    ~LobbyRecorder() {
        for (std::uint16_t id : mIDs) IKQGameMessageMgr::Get()->UnregisterProcessor(id, this);
    }
    // Tries the payload classes one after another and writes the first that fits, so both type and
    // value can be compared. A float of 30 in message 332 gives "332 f30"; a payload of a class
    // not tried here gives " ?".
    void Handle(KQGameMessage* msg) {
        std::string line = std::to_string(msg->GetMessageID());
        for (std::uint32_t i = 0; i < msg->GetPayloadCount(); ++i) {
            if (msg->GetPayloadChecked(i, kClassID_KQBool)) line += msg->GetPayloadBool(i) ? " true" : " false";
            else if (msg->GetPayloadChecked(i, kClassID_KQUChar)) line += " c" + std::to_string(msg->GetPayloadUChar(i));
            else if (msg->GetPayloadChecked(i, kClassID_KQInt)) line += " i" + std::to_string(msg->GetPayloadInt(i));
            else if (msg->GetPayloadChecked(i, kClassID_KQShort)) line += " s" + std::to_string(msg->GetPayloadShort(i));
            else if (msg->GetPayloadChecked(i, kClassID_KQFloat)) line += " f" + std::to_string(int(msg->GetPayloadFloat(i) + 0.5f));
            else line += " ?";
        }
        lines.push_back(line);
    }
    std::vector<std::string> lines;

private:
    std::vector<std::uint16_t> mIDs;
};

// Adds a network with chosen players and a data manager with three lobbies to the state fixture.
// The data manager installs itself when the fixture is built; the network is installed in SetUp.
class LobbyTest : public StateTest {
protected:
    void SetUp() override {
        StateTest::SetUp();
        // Installed after the base SetUp and taken out before the base TearDown, so the base
        // fixture is set up and torn down with its own network manager in place.
        previousNetwork_ = IVokNetworkMgr::Set(&net_);
    }
    void TearDown() override {
        IVokNetworkMgr::Set(previousNetwork_);
        StateTest::TearDown();
    }
    // This console is a client, system 2; system 0 hosts.
    void BeClient() {
        PlayClient(2);
        MakeCurrent(IVokStateMgr::MakeGameState(kGameStatePhase_Shell, kGameStateMode_MultiplayerClient, 24, 0));
    }
    // This console hosts as system 0, in the lobby.
    void BeHost() {
        PlayThreeSystems(0, true);
        MakeCurrent(IVokStateMgr::MakeGameState(kGameStatePhase_Shell, kGameStateMode_MultiplayerServer, 24, 0));
    }
    // One second of real time, then one frame.
    void Second() {
        // The fake time is in milliseconds. The clock is updated first so that the state manager
        // sees the new second, and the message manager last so that messages queued in this frame
        // reach the recorders before the call returns.
        bus_test::FakeNow() += 1000;
        clock_->Update();
        state_->Update();
        mgr_->Update();
    }

    LobbyNetwork net_;
    LobbyData data_;

private:
    IVokNetworkMgr* previousNetwork_ = nullptr;
};

// A message with payloads, built by a function.
struct Assignment {
    // One row of the table: fill adds the payloads, and applied tells from the state whether the
    // message took effect. Both are plain function pointers, so the lambdas cannot capture
    // anything.
    const char* what;
    std::uint16_t id;
    void (*fill)(KQGameMessage*);
    bool (*applied)(VokStateMgr&);
};

// The low six bits hold the system and the top two the controller: 2 + 128 = 130.
constexpr std::uint8_t kLocalController2 = 2 | (2 << 6);  // system 2, controller 2

const Assignment kAssignments[] = {
    {"team", kMsgID_MPTeamAssignment,
     [](KQGameMessage* m) {
         // The casts decide the class of the payload, because AddPayload is overloaded. Without
         // this one the player id would be added as an int, which is a different message to the
         // handler.
         m->AddPayload(static_cast<unsigned char>(kLocalController2));
         m->AddPayload(1);
     },
     [](VokStateMgr& s) {
         return s.GetLocalPlayerInfo(2u).GetSquad() == 1 && s.GetLocalPlayerInfo(2u).IsFlagSet(kPlayerFlag_Assigned);
     }},
    {"observer", kMsgID_ObserverModeAssignment,
     [](KQGameMessage* m) {
         m->AddPayload(static_cast<unsigned char>(kLocalController2));
         m->AddPayload(true);
     },
     [](VokStateMgr& s) { return s.GetLocalPlayerInfo(2u).StartedAsObserver(); }},
    {"lock teams", kMsgID_LockTeamsAssign, [](KQGameMessage* m) { m->AddPayload(true); },
     [](VokStateMgr& s) { return s.GetLocalGameInfo().IsFlagSet(kGameInfoFlag_TeamsLocked); }},
    {"server lock", kMsgID_ServerLockAssign, [](KQGameMessage* m) { m->AddPayload(true); },
     [](VokStateMgr& s) { return s.GetLocalGameInfo().IsFlagSet(kGameInfoFlag_ServerLocked); }},
    {"voting", kMsgID_PlayerVotingAssign, [](KQGameMessage* m) { m->AddPayload(true); },
     [](VokStateMgr& s) { return s.GetLocalGameInfo().IsFlagSet(kGameInfoFlag_Voting); }},
    {"mission", kMsgID_MissionNameAssign, [](KQGameMessage* m) { m->AddPayload(static_cast<unsigned short>(2)); },
     [](VokStateMgr& s) { return s.GetLocalGameInfo().GetMissionLobbyIndex() == 2; }},
    {"setup time", kMsgID_SetupTimeAssign, [](KQGameMessage* m) { m->AddPayload(static_cast<unsigned char>(45)); },
     [](VokStateMgr& s) { return s.GetLocalGameInfo().GetSetupTime() == 45.0f && s.GetSetupTimer().GetDuration() == 45.0f; }},
    {"semaphore", kMsgID_TakeServerSemaphore, [](KQGameMessage* m) { m->AddPayload(static_cast<char>(1)); },
     [](VokStateMgr& s) { return s.GetLocalGameInfo().GetServerSetupSempahore() == 1; }},
    {"host game info", kMsgID_HostGameInfo,
     [](KQGameMessage* m) {
         VokGameInfo* info = VokGameInfo::Create();
         info->SetKillLimit(33);
         m->AddPayload(static_cast<KQObject*>(info));
         // The reference from Create is given up only after the object has been added to the
         // message.
         info->Release();
     },
     [](VokStateMgr& s) { return s.GetLocalGameInfo().GetKillLimit() == 33; }},
    {"server options", kMsgID_ServerOptionsUpdate,
     [](KQGameMessage* m) {
         VokGameInfo* info = VokGameInfo::Create();
         // A limit other than the 33 of the row before, since the rows share one state: with the
         // same number this row would pass without its message doing anything.
         info->SetKillLimit(34);
         m->AddPayload(static_cast<KQObject*>(info));
         info->Release();
     },
     [](VokStateMgr& s) { return s.GetLocalGameInfo().GetKillLimit() == 34; }},
};

TEST_F(LobbyTest, AssignmentsAreTakenFromTheHostOnlyAndTellTheInterface) {
    BeClient();
    state_->ActivatePlayer(2);
    LobbyRecorder ui({kMsgID_LocalPlayerInfoUpdated, kMsgID_GameInfoUpdated});
    for (const Assignment& a : kAssignments) {
        // Emptied for each row, so that the "dropped" line found below belongs to this message and
        // not to an earlier one.
        log_.Clear();
        MessageRef forged(a.id);
        a.fill(forged.get());
        Deliver(forged.get(), 1);
        // Asked after the copy from system 1 and again after the copy from the host. The first
        // answer also proves that the value was not there beforehand, so the second can only come
        // from the host's message.
        EXPECT_FALSE(a.applied(*state_)) << a.what << " from a client";
        EXPECT_NE(log_.Text().find("dropped"), std::string::npos) << a.what;
        MessageRef real(a.id);
        a.fill(real.get());
        Deliver(real.get(), 0);
        EXPECT_TRUE(a.applied(*state_)) << a.what << " from the host";
    }
    // Only these two rows address a player, and each tells the interface at once. The game info
    // rows do not add to this count.
    EXPECT_EQ(std::count(ui.lines.begin(), ui.lines.end(), std::string("347")), 2) << "team and observer";
    // The state manager has to run before the message manager: its update sends the notice and the
    // second call delivers it.
    state_->Update();
    mgr_->Update();
    EXPECT_EQ(ui.lines.back(), "346") << "the changes are announced on the next update";
}

TEST_F(LobbyTest, MalformedAssignmentsAreDroppedWithALine) {
    BeClient();
    struct Case {
        const char* what;
        std::uint16_t id;
        void (*fill)(KQGameMessage*);
    };
    // Each row is wrong in one way: no payload, the wrong class, or a value out of range. The
    // semaphore rows split the last two: 200 comes in the expected char but names no system, while
    // 1 is a fine system in the wrong class.
    const Case cases[] = {
        {"team without payloads", kMsgID_MPTeamAssignment, [](KQGameMessage*) {}},
        {"team with a squad of 3", kMsgID_MPTeamAssignment,
         [](KQGameMessage* m) {
             m->AddPayload(static_cast<unsigned char>(kLocalController2));
             m->AddPayload(3);
         }},
        {"vote given as an int", kMsgID_PlatoonLeaderVoteAssignment,
         [](KQGameMessage* m) {
             m->AddPayload(static_cast<unsigned char>(kLocalController2));
             m->AddPayload(1);
         }},
        {"mission index past the lobbies", kMsgID_MissionNameAssign,
         [](KQGameMessage* m) { m->AddPayload(static_cast<unsigned short>(3)); }},
        {"host game info of another class", kMsgID_HostGameInfo,
         [](KQGameMessage* m) {
             // A valid object, but not a VokGameInfo, so a handler that took any object would read
             // the wrong class.
             KQCharacterInfo* other = KQCharacterInfo::Create();
             m->AddPayload(static_cast<KQObject*>(other));
             other->Release();
         }},
        {"semaphore for system 200", kMsgID_TakeServerSemaphore,
         [](KQGameMessage* m) { m->AddPayload(static_cast<char>(200)); }},
        {"semaphore as an unsigned char", kMsgID_TakeServerSemaphore,
         [](KQGameMessage* m) { m->AddPayload(static_cast<unsigned char>(1)); }},
        {"setup time remaining as an int", kMsgID_SetSetupTimeRemaining, [](KQGameMessage* m) { m->AddPayload(5); }},
    };
    // Taken before the loop, because what counts is that the messages leave these values as they
    // were, whatever they are.
    const std::uint16_t mission = state_->GetLocalGameInfo().GetMissionLobbyIndex();
    const std::int32_t kills = state_->GetLocalGameInfo().GetKillLimit();
    for (const Case& c : cases) {
        log_.Clear();
        MessageRef msg(c.id);
        c.fill(msg.get());
        // Sent as the host, so the sender is accepted and only the content can be the reason for
        // the drop.
        Deliver(msg.get(), 0);
        EXPECT_FALSE(log_.Text().empty()) << c.what;
    }
    EXPECT_EQ(state_->GetLocalPlayerInfo(2u).GetSquad(), kPlayerSquad_None);
    EXPECT_EQ(state_->GetLocalGameInfo().GetMissionLobbyIndex(), mission);
    EXPECT_EQ(state_->GetLocalGameInfo().GetKillLimit(), kills);
    // 0xFF means that no system holds the semaphore.
    EXPECT_EQ(state_->GetLocalGameInfo().GetServerSetupSempahore(), 0xFF);
    EXPECT_TRUE(fatal_.None());
}

TEST_F(LobbyTest, PlayerAddressedAssignmentsForOthers) {
    BeClient();
    LobbyRecorder ui({kMsgID_LocalPlayerInfoUpdated});
    const std::uint8_t other = 1;  // system 1, controller 0
    MessageRef ready(kMsgID_PlayerReadyAssign);
    ready->AddPayload(static_cast<unsigned char>(other));
    ready->AddPayload(true);
    Deliver(ready.get(), 0);
    EXPECT_EQ(ui.lines, Strings{"347"}) << "the interface hears of another console's player too";
    EXPECT_FALSE(state_->GetLocalPlayerInfo(1u).IsReady());
    log_.Clear();
    MessageRef team(kMsgID_MPTeamAssignment);
    team->AddPayload(static_cast<unsigned char>(other));
    team->AddPayload(0);
    Deliver(team.get(), 0);
    EXPECT_EQ(log_.Text(), "VokStateMgr::HandleMPTeamAssignment - Not for me\n");
    // Still the one notice from the ready message: the team assignment for another console is
    // logged and not passed on to the interface.
    EXPECT_EQ(ui.lines.size(), 1u);
}

TEST_F(LobbyTest, GameStatusFromTheSemaphoreHolderAndHostInfoOnTheHost) {
    BeClient();
    // The host gives the semaphore to system 1, which makes that client the one whose status
    // counts.
    MessageRef take(kMsgID_TakeServerSemaphore);
    take->AddPayload(static_cast<char>(1));
    Deliver(take.get(), 0);
    for (KQSystemIDValue sender : {KQSystemIDValue(1), KQSystemIDValue(2)}) {
        MessageRef status(kMsgID_UpdateGameStatus);
        // The sender is added to the status so that the stored value shows whose message was
        // taken: +1 from the holder, +2 from the other client, which comes later and would
        // overwrite it.
        status->AddPayload(static_cast<int>(kMPStatusPlaying + sender));
        Deliver(status.get(), sender);
    }
    EXPECT_EQ(state_->GetLocalGameInfo().GetGameStatus(), kMPStatusPlaying + 1) << "the holder only";

    BeHost();
    MessageRef info(kMsgID_HostGameInfo);
    VokGameInfo* sent = VokGameInfo::Create();
    sent->SetKillLimit(41);
    info->AddPayload(static_cast<KQObject*>(sent));
    sent->Release();
    // Delivered without a sender, as a message of this console, which is now the host.
    Deliver(info.get());
    EXPECT_NE(state_->GetLocalGameInfo().GetKillLimit(), 41) << "the host keeps its own description";
}

// The server semaphore is held by one console at a time and ended only by its holder's
// release; a client's forged take or release changes nothing.
TEST_F(LobbyTest, TheServerSemaphoreIsReleasedOnlyByItsHolder) {
    BeClient();
    // The first number is the system named in the message, the second the system that sends it.
    // The result is the holder afterwards, as an int so that a failed comparison prints a number
    // and not a character.
    const auto take = [&](int who, KQSystemIDValue from) {
        MessageRef msg(kMsgID_TakeServerSemaphore);
        msg->AddPayload(static_cast<char>(who));
        Deliver(msg.get(), from);
        return static_cast<int>(state_->GetLocalGameInfo().GetServerSetupSempahore());
    };
    const auto release = [&](int who, KQSystemIDValue from) {
        MessageRef msg(kMsgID_ReleaseServerSemaphore);
        // A negative number leaves the payload out, to test the release that names nobody.
        if (who >= 0) msg->AddPayload(static_cast<char>(who));
        Deliver(msg.get(), from);
        return static_cast<int>(state_->GetLocalGameInfo().GetServerSetupSempahore());
    };
    EXPECT_EQ(take(1, 1), 0xFF) << "a client's own take";
    EXPECT_EQ(take(1, 0), 1);
    log_.Clear();
    EXPECT_EQ(take(0, 0), 1) << "the host waits for the holder";
    EXPECT_NE(log_.Text().find("while system 1 holds it"), std::string::npos);
    EXPECT_EQ(release(1, 1), 1) << "a client's forged release";
    log_.Clear();
    EXPECT_EQ(release(0, 0), 1) << "the host's own bracket ends only its own hold";
    EXPECT_NE(log_.Text().find("does not hold it"), std::string::npos);
    // With no name the release counts for system 0, which does not hold the semaphore, so system 1
    // keeps it.
    EXPECT_EQ(release(-1, 0), 1) << "a release without a name is the sender's";
    // The host may end the hold of system 1 by naming it; the same message from system 1 itself
    // was refused above.
    EXPECT_EQ(release(1, 0), 0xFF);
    EXPECT_EQ(take(0, 0), 0);
    EXPECT_EQ(release(-1, 0), 0xFF);
}

TEST_F(LobbyTest, AutoStartCountsDownThenLaunches) {
    BeHost();
    // The host itself is the only player, neither ready nor an observer: the timer has to start
    // the launch, and there is a player to launch for.
    net_.Add(0, false, false);
    LobbyRecorder out({kMsgID_SetSetupTimeRemaining, kMsgID_LaunchCountdown, kMsgID_LaunchGame,
                       kMsgID_RequestActorDataFromPlayers, kMsgID_MasterSynchStart});
    state_->GetLocalGameInfo().SetFlag(kGameInfoFlag_AutoStart, true);
    state_->GetSetupTimer().SetDuration(30.0f);
    state_->StartSetupTimer();
    // Forty seconds leave room for the 30 of the setup timer, the countdown from 5 and the launch
    // messages after it.
    for (int s = 0; s < 40; ++s) Second();
    // The remaining time about every second, from 30 down to 0.
    std::size_t n = 0;
    while (n < out.lines.size() && out.lines[n].rfind("332 ", 0) == 0) ++n;
    // Fewer than 31 lines are allowed because the interval is only about a second. The check also
    // guards the access to the last of these lines below.
    ASSERT_GE(n, 25u);
    EXPECT_EQ(out.lines.front(), "332 f30");
    EXPECT_EQ(out.lines[n - 1], "332 f0");
    // Skipping five characters passes over "332 f" and leaves the number. The values must fall
    // strictly, so no remaining time may be sent twice.
    for (std::size_t i = 1; i < n; ++i) EXPECT_LT(std::stoi(out.lines[i].substr(5)), std::stoi(out.lines[i - 1].substr(5)));
    // With the varying number of timer lines gone, the rest can be compared as one exact sequence.
    out.lines.erase(out.lines.begin(), out.lines.begin() + static_cast<std::ptrdiff_t>(n));
    // The launch is announced with true, the counts 5 to 1 follow, and both messages are then sent
    // once more with false before the mission messages go out.
    Strings expected{"372 true"};
    for (int count = 5; count >= 1; --count) expected.push_back("380 true s" + std::to_string(count));
    expected.insert(expected.end(),
                    {"380 false", "372 false", "354",
                     "94 i1 i1 ? f60 true"});
    EXPECT_EQ(out.lines, expected);
    // After the countdown the decision stands, but the launching state itself is over.
    EXPECT_TRUE(state_->IsLaunchDecided());
    EXPECT_FALSE(state_->IsLaunching());
}

TEST_F(LobbyTest, AllReadyCountsObserversOutAndTheAutoServeHost) {
    struct Case {
        const char* what;
        bool autoServe;
        bool launches;
    };
    for (const Case c : {Case{"one ready, one observer", false, true}, Case{"the same on an unattended host", true, false}}) {
        BeHost();
        // The network outlives the rows of this loop, so the players of the first row would
        // otherwise be counted in the second.
        net_.mPlayers.clear();
        net_.Add(1, true, false);
        net_.Add(2, false, true);
        state_->SetLaunchFlag(kLaunchFlag_AutoServe, c.autoServe);
        LobbyRecorder out({kMsgID_LaunchGame});
        Second();
        // The test for an empty list comes first because front must not be called on one, and the
        // second row expects no line at all.
        EXPECT_EQ(!out.lines.empty() && out.lines.front() == "372 true", c.launches) << c.what;
        // Ends the countdown of the first row, which would otherwise still be running when the
        // second begins.
        state_->GetLocalGameInfo().SetLaunching(false);
        state_->SetLaunchFlag(kLaunchFlag_AutoServe, false);
    }
}

TEST_F(LobbyTest, AnAutoStartWithOnlyObserversIsCalledOff) {
    BeHost();
    net_.Add(1, false, true);
    LobbyRecorder out({kMsgID_LaunchGame, kMsgID_SetupTimeAssign, kMsgID_RequestActorDataFromPlayers});
    state_->GetLocalGameInfo().SetFlag(kGameInfoFlag_AutoStart, true);
    // The setup time and the running timer differ on purpose. The timer ends after 2 seconds to
    // keep the test short, and the 20 in the message below shows that the setup time is what gets
    // assigned again.
    state_->GetLocalGameInfo().SetSetupTime(20.0f);
    state_->GetSetupTimer().SetDuration(2.0f);
    state_->StartSetupTimer();
    for (int s = 0; s < 10; ++s) Second();
    // The lines are read by index below, so the test has to stop here if there are fewer.
    ASSERT_GE(out.lines.size(), 3u);
    EXPECT_EQ(out.lines[0], "372 true");
    EXPECT_EQ(out.lines[1], "372 false");
    EXPECT_EQ(out.lines[2], "342 c20") << "the setup time is assigned again";
    EXPECT_EQ(std::count(out.lines.begin(), out.lines.end(), std::string("354")), 0);
    EXPECT_FALSE(state_->IsLaunchDecided());
}

TEST_F(LobbyTest, ALaunchOfAllReadyPlayersIsCalledOffWhenOnlyObserversRemain) {
    BeHost();
    // The reference is used again after the next Add, which the separately allocated records
    // allow.
    VokPlayerInfo& player = net_.Add(1, true, false);
    net_.Add(2, false, true);
    LobbyRecorder out({kMsgID_LaunchGame, kMsgID_PlayerReadyAssign, kMsgID_SetupTimeAssign,
                       kMsgID_RequestActorDataFromPlayers});
    Second();
    ASSERT_EQ(out.lines, Strings{"372 true"}) << "every player is ready: the countdown starts";
    // The ready player turns observer during the countdown.
    player.SetStartedAsObserver(true);
    for (int s = 0; s < 10; ++s) Second();
    const std::string one = "353 c" + std::to_string(net_.mPlayers[0]->GetPlayerID()) + " false";
    const std::string two = "353 c" + std::to_string(net_.mPlayers[1]->GetPlayerID()) + " false";
    // Called off: every player is made not ready, and nothing launches.
    EXPECT_EQ(out.lines, (Strings{"372 true", "372 false", one, two}));
    EXPECT_FALSE(state_->IsLaunchDecided());
}

TEST_F(LobbyTest, ResetFromTheHostOnlyAndThePlayerListForWaitingConsoles) {
    BeClient();
    LobbyRecorder out({kMsgID_PlayerReadyAssign});
    // A ready player gives the reset something to undo: had it been accepted, a ready assignment
    // could have gone out and been recorded.
    net_.Add(0, true, false);
    MessageRef forged(kMsgID_ResetMPSetup);
    Deliver(forged.get(), 1);
    EXPECT_TRUE(out.lines.empty());

    BeHost();
    // The player added for the client part is still in the list, so the network now has 18
    // entries, while the count below must stop at 16.
    for (KQSystemIDValue s = 0; s < 17; ++s) net_.Add(s, false, false);
    KQPlayerIDSet waiting;
    // Bit 0 of the mask stands for controller 0, so one player of system 1 is waiting.
    waiting.SetSystemPlayers(1, 0x1);
    rules_.SetPlayerIDSet(kSystemChannel_Waiting, kSystemScope_Slaves, waiting);
    // Emptied so that the send found below was made in the second that follows.
    Log().clear();
    Second();
    EXPECT_EQ(state_->GetLocalGameInfo().GetNumPlayers(), 16u) << "a seventeenth player is not listed";
    EXPECT_NE(std::find(Log().begin(), Log().end(), "net:340"), Log().end());
}

}  // namespace
}  // namespace state_test
