// The end of a mission, the lobby's side of a mode change, the kept messages, the online
// session's change marks and the screen predicates of the state word.
#include "data/campaign/CampaignStateFile.h"
#include "state/IVokDataMgr.h"
#include "state/StateFixture.h"

namespace state_test {
namespace {

// A data manager that holds one campaign state and counts the TOE rebuilds.
class CampaignDataMgr : public IVokDataMgr {
public:
    // Installs itself as the current data manager and keeps the one it replaced for the destructor
    // to put back. Instances must therefore end in reverse order of creation, as locals in one
    // scope do.
    CampaignDataMgr() : mPrevious(IVokDataMgr::Set(this)) {}
    ~CampaignDataMgr() override { IVokDataMgr::Set(mPrevious); }
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    bool InCampaignMode() const override { return mCampaignMode; }
    // The state is a member, so the pointer is never null; a campaign without missions shows as an
    // empty state instead.
    CampaignStateFile* GetCurrentCampaignState() override { return &mCampaign; }
    void BuildDefaultTOE() override { ++mTOEBuilds; }

    bool mCampaignMode = true;
    CampaignStateFile mCampaign;
    int mTOEBuilds = 0;

private:
    IVokDataMgr* mPrevious;
};

// Mission roster 0 holds the squad unhurt and the current roster holds it with three wounds, so
// the wound count tells which of the two is in place after EndMission.
TEST_F(StateTest, EndingAMissionRestoresTheSquadAndRequestsThePostShellPhase) {
    CampaignDataMgr data;
    data.mCampaign.EnsureFirstMission();
    data.mCampaign.GetMissionRoster(0)->SetSize(1);
    (*data.mCampaign.GetMissionRoster(0))[0].SetWoundCount(0);
    data.mCampaign.GetCurrentRoster().SetSize(1);
    data.mCampaign.GetCurrentRoster()[0].SetWoundCount(3);

    struct Case {
        std::uint8_t phase;
        std::uint32_t stackAfter;  // a changed phase empties the stack the push filled
    };
    // Both rounds end in phase 4. From 6 the phase changes and the pushed word is lost, leaving 0;
    // from 4 it stays the same and the pushed word remains, leaving 1.
    for (const Case c : {Case{6, 0}, Case{4, 1}}) {
        MakeCurrent(IVokStateMgr::MakeGameState(c.phase, kGameStateMode_SinglePlayer, 30, 3));
        // Starting from an empty stack makes the size checked below count just what EndMission
        // pushed.
        state_->ClearGameStateStack();
        state_->SetLoadGamePending(true);
        state_->EndMission();
        EXPECT_EQ(state_->GetGameState(), IVokStateMgr::MakeGameState(4, kGameStateMode_SinglePlayer, 30, 3));
        EXPECT_EQ(state_->GetGameStateStackSize(), c.stackAfter) << int(c.phase);
        EXPECT_FALSE(state_->IsLoadGamePending());
    }
    // One rebuild for each of the two rounds.
    EXPECT_EQ(data.mTOEBuilds, 2);
    EXPECT_EQ(data.mCampaign.GetCurrentRoster()[0].GetWoundCount(), 0) << "the squad as the mission found it";

    // Outside a campaign the squad stays; a state without mission rosters is left alone.
    data.mCampaign.GetCurrentRoster()[0].SetWoundCount(3);
    // The wounds are set to 3 again first, since the earlier restore left 0 and an unwanted
    // restore could not be seen otherwise.
    data.mCampaignMode = false;
    state_->EndMission();
    EXPECT_EQ(data.mCampaign.GetCurrentRoster()[0].GetWoundCount(), 3);
    data.mCampaignMode = true;
    // This second manager takes over from data until the test ends. EnsureFirstMission was not
    // called on it, so EndMission finds no mission roster to restore from, yet it still rebuilds
    // the TOE once and raises no fatal error.
    CampaignDataMgr empty;
    state_->EndMission();
    EXPECT_EQ(empty.mTOEBuilds, 1);
    EXPECT_TRUE(fatal_.None());
}

TEST_F(StateTest, AHostLeavingServerModeForgetsItsLaunch) {
    state_->ActivatePlayer(1);
    // Set before the mode changes so that the 0 expected at the end can be traced to this player's
    // options.
    state_->GetPlayerOptions(1).mIFFSetting = 0;
    // Server mode must be current first, because the cleanup under test belongs to leaving it.
    // Timer, resume flag and launching flag are then all switched on, so that each reset can be
    // seen.
    MakeCurrent(IVokStateMgr::MakeGameState(3, kGameStateMode_MultiplayerServer, 25, 0));
    state_->GetSetupTimer().SetDuration(30.0f);
    state_->StartSetupTimer();
    state_->SetResumeLaunch(true);
    state_->GetLocalGameInfo().SetLaunching(true);
    // The arcade flag tells the two mode changes apart: it survives the step from server to client
    // and is gone after the step to single player.
    state_->GetLocalGameInfo().SetFlag(kGameInfoFlag_Arcade, true);
    // An assertion that stops the test, since finding the timer idle later proves nothing if it
    // never ran.
    ASSERT_EQ(state_->GetSetupTimer().GetState(), VokSetupTimer::kRunningTimer);

    MakeCurrent(IVokStateMgr::MakeGameState(3, kGameStateMode_MultiplayerClient, 25, 0));
    EXPECT_FALSE(state_->IsResumeLaunch());
    EXPECT_FALSE(state_->IsLaunching());
    EXPECT_EQ(state_->GetSetupTimer().GetState(), VokSetupTimer::kIdleTimer);
    EXPECT_TRUE(state_->GetLocalGameInfo().IsFlagSet(kGameInfoFlag_Arcade)) << "the description stays in multiplayer";

    // Back to single player: a fresh description with the first player's IFF display and no arcade mode.
    MakeCurrent(IVokStateMgr::MakeGameState(3, kGameStateMode_SinglePlayer, 2, 0));
    EXPECT_EQ(state_->GetLocalGameInfo().GetIFFSetting(), 0);
    EXPECT_FALSE(state_->GetLocalGameInfo().IsFlagSet(kGameInfoFlag_Arcade));
    EXPECT_TRUE(state_->GetLocalGameInfo().IsFlagSet(kGameInfoFlag_ThreatIndicatorAllowed));
}

TEST_F(StateTest, LaunchRequestsGoOutOnlyWhenTheyChangeSomething) {
    Recorder recorder({kMsgID_LaunchGame, kMsgID_InitializeObjectives, kMsgID_SetSetupTimeRemaining});
    // A request for the value already held sends nothing.
    state_->SetLaunchGame(false);
    EXPECT_TRUE(Take().empty()) << "not launching already";
    state_->SetResumeLaunch(true);
    // One call gives two messages, and their order is part of the check. Take also empties the
    // record, so the next check sees just what follows.
    EXPECT_EQ(Take(), (Strings{"634", "372 true"}));
    EXPECT_TRUE(state_->IsResumeLaunch());
    state_->GetSetupTimer().SetDuration(20.0f);
    state_->StartSetupTimer();
    EXPECT_EQ(Take(), (Strings{"332 ?"}));
    // The timer is already running, and a start is accepted from idle or paused alone. The
    // expected text is the asserted condition itself, so rewording that condition breaks this
    // test.
    state_->StartSetupTimer();
    EXPECT_TRUE(Asserted("mCurrentState == kIdleTimer || mCurrentState == kPausedTimer"));
}

// Start and Update take absolute clock readings, and the timer counts the difference between them.
TEST(SetupTimer, RunsPausesResumesAndExpires) {
    VokSetupTimer timer;
    timer.SetDuration(10.0f);
    timer.Update(5.0f);
    EXPECT_EQ(timer.GetElapsed(), 0.0f) << "an idle timer does not count";
    // Started at 100 and updated at 104, it has counted 4 of its 10 seconds, so 6 remain.
    timer.Start(100.0f);
    timer.Update(104.0f);
    EXPECT_EQ(timer.GetRemaining(), 6.0f);
    timer.Pause();
    // The clock jumps far ahead during the pause; none of that time may be counted.
    timer.Update(200.0f);
    timer.Start(300.0f);  // from paused: the elapsed time is kept
    // The 4 seconds from before the pause plus the 5 from 300 to 305 make 9.
    timer.Update(305.0f);
    EXPECT_EQ(timer.GetElapsed(), 9.0f);
    // One more second brings the count to 4 + 6 = 10, which equals the duration, and that is
    // enough to expire.
    timer.Update(306.0f);
    EXPECT_EQ(timer.GetState(), VokSetupTimer::kExpiredTimer);
    timer.Reset();
    EXPECT_EQ(timer.GetState(), VokSetupTimer::kIdleTimer);
    EXPECT_EQ(timer.GetElapsed(), 0.0f);
}

TEST_F(StateTest, KeptMessagesLiveUntilTheMissionIsReset) {
    MessageRef first(kMsgID_LoadMap), second(kMsgID_LoadMap);
    state_->KeepMessage(first.get());
    state_->KeepMessage(second.get());
    // A null message is not stored, so the count below stays at 2.
    state_->KeepMessage(nullptr);
    ASSERT_EQ(state_->GetKeptMessageCount(), 2u);
    EXPECT_EQ(state_->GetKeptMessage(1), second.get());
    // Valid indices are 0 and 1; one past the end answers null.
    EXPECT_EQ(state_->GetKeptMessage(2), nullptr);
    // One reference belongs to the local MessageRef and the other to the manager, which keeps the
    // message alive by itself.
    EXPECT_EQ(first->GetRefCount(), 2);

    PlayClient(2);
    MessageRef fromPeer(kMsgID_ResetMission);
    // This console is system 2 and the master is system 0, so a reset from system 1 has no
    // authority here.
    Deliver(fromPeer.get(), 1);
    EXPECT_EQ(state_->GetKeptMessageCount(), 2u) << "only this console or the master resets the mission";
    MessageRef reset(kMsgID_ResetMission);
    Deliver(reset.get());
    EXPECT_EQ(state_->GetKeptMessageCount(), 0u);
    // The reset gave back the manager's reference and left the local one, so the message is still
    // valid to keep again.
    EXPECT_EQ(first->GetRefCount(), 1);
    state_->KeepMessage(first.get());  // released when the manager goes
}

TEST_F(StateTest, ClearingAttributeFlagsForgetsTheSessionsChanges) {
    // Setting the name marks two masks, the attribute changes and the changed fields. The clearing
    // message may empty only the first.
    state_->GetLocalGameInfo().SetGameName("Ridge");
    ASSERT_NE(state_->GetLocalGameInfo().GetAttributeChanges(), 0u);
    PlayClient(2);
    MessageRef fromPeer(kMsgID_XboxClearAttributeFlags);
    Deliver(fromPeer.get(), 1);
    EXPECT_NE(state_->GetLocalGameInfo().GetAttributeChanges(), 0u);
    MessageRef fromMaster(kMsgID_XboxClearAttributeFlags);
    // The same message is obeyed this time because system 0, the master, sends it.
    Deliver(fromMaster.get(), 0);
    EXPECT_EQ(state_->GetLocalGameInfo().GetAttributeChanges(), 0u);
    EXPECT_NE(state_->GetLocalGameInfo().GetChangedFields(), 0u) << "the lobby's own change mask stays";
}

// The script-type checks follow the game description's script type, not its lobby kind.
TEST_F(StateTest, ScriptTypeChecksFollowTheLocalDescription) {
    VokGameInfo& info = state_->GetLocalGameInfo();
    // The lobby kind stays at 1 while the script type varies, so a check that read the wrong field
    // would give the same answer in every round.
    info.SetLobbyConfig(1);
    // Types 0 to 2 each satisfy one check; type 3 satisfies none of the three.
    for (std::int32_t type : {0, 1, 2, 3}) {
        info.SetScriptType(type);
        EXPECT_EQ(state_->GetLocalScriptType(), type);
        EXPECT_EQ(state_->IsScriptType0(), type == 0) << type;
        EXPECT_EQ(state_->IsScriptType1(), type == 1) << type;
        EXPECT_EQ(state_->IsScriptType2(), type == 2) << type;
    }
    // Asked while the script type is still 3 from the last round.
    EXPECT_TRUE(state_->IsCommandAllowed(3, 17));
}

TEST_F(StateTest, ScreenPredicatesOfTheCurrentAndPreviousWord) {
    using Predicate = bool (IVokStateMgr::*)() const;
    struct Case {
        std::uint8_t screen;
        Predicate now;
        // Null in the row for screen 29, where the loop leaves out the check of the previous word.
        Predicate before;
    };
    const Case cases[] = {
        {3, &IVokStateMgr::InSinglePlayerMenuScreen, &IVokStateMgr::WasInSinglePlayerMenuScreen},
        {4, &IVokStateMgr::InMenu4Screen, &IVokStateMgr::WasInMenu4Screen},
        {8, &IVokStateMgr::InCreditsMenuScreen, &IVokStateMgr::WasInCreditsMenuScreen},
        {14, &IVokStateMgr::InServerSetupScreen, &IVokStateMgr::WasInServerSetupScreen},
        {15, &IVokStateMgr::InMultiplayerSetupScreen, &IVokStateMgr::WasInMultiplayerSetupScreen},
        {17, &IVokStateMgr::InMPConnectScreen, &IVokStateMgr::WasInMPConnectScreen},
        {24, &IVokStateMgr::InMPRosterScreen, &IVokStateMgr::WasInMPRosterScreen},
        {29, &IVokStateMgr::InMissionLoadingScreen, nullptr},
        {30, &IVokStateMgr::InActionMenuScreen, &IVokStateMgr::WasInActionMenuScreen},
    };
    for (const Case& c : cases) {
        MakeCurrent(IVokStateMgr::MakeGameState(3, 1, c.screen, 0));
        EXPECT_TRUE((state_->*c.now)()) << int(c.screen);
        // Screen 31 is in no row, so the current-word check must turn false. The same step moves
        // the tested screen into the previous word, which the other predicate then reads.
        MakeCurrent(IVokStateMgr::MakeGameState(3, 1, 31, 0));
        EXPECT_FALSE((state_->*c.now)()) << int(c.screen);
        if (c.before) {
            EXPECT_TRUE((state_->*c.before)()) << int(c.screen);
        }
    }
}

}  // namespace
}  // namespace state_test
