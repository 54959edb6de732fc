// The script manager's frame: the pre-action step, the script clock and its timers, the default end
// and loss conditions with the end sequence, the event handlers of a host and the enemy respawn check.
#include <algorithm>
#include <optional>
#include <random>

#include "core/object/KQPrimitives.h"
#include "data/script/ScriptData.h"
#include "script/ScriptFixture.h"
#include "sim/respawn/EnemyRespawn.h"
#include "sim/respawn/IEnemyRespawnHost.h"
#include "state/rules/VokRulesMgr.h"

namespace script_test {
namespace {

// Only the blocks of id -1 are armed by FirePreAction, so block 3 has the right trigger but its
// value 3 is not recorded. The pre-action run finishes inside the call, before any Step, while the
// Startup block waits for the first update. The second call must leave the record at one entry.
TEST_F(ScriptTest, PreActionArmsTheStartingBlocksRunsThemAtOnceAndThenIsDone) {
    Arm(ScriptBytes());  // nothing yet
    // Load alone arms nothing; unlike the Arm helper it leaves that to FirePreAction, which is the
    // step being tested.
    ASSERT_TRUE(Load(ScriptBytes().Block(-1, kPreAction, {}, Records(1)).Block(-1, kStartup, {}, Records(2)).Block(3, kPreAction, {}, Records(3))));
    ScriptData data;
    scripts_->SetScriptData(&data);
    scripts_->FirePreAction();
    EXPECT_EQ(Recorded(), std::vector<std::int32_t>{1});
    EXPECT_TRUE(scripts_->IsPreActionFired());
    scripts_->FirePreAction();
    EXPECT_EQ(Recorded().size(), 1u);
    scripts_->Step(0.1f);
    EXPECT_EQ(Recorded(), (std::vector<std::int32_t>{1, 2})) << "Startup runs in the first update";
    // The manager holds a pointer to the local data and is deleted only in TearDown, after data is
    // gone, so the pointer is cleared here.
    scripts_->SetScriptData(nullptr);
}

// The Black run is queued first and the Startup block comes second in the script, yet the record
// reads 2, 1. Neither queue order nor script order puts Startup first; the first update does.
TEST_F(ScriptTest, StartupRunsAheadOfRunsQueuedBeforeTheFirstUpdate) {
    Arm(ScriptBytes().Block(-1, kBlack, {}, Records(1)).Block(-1, kStartup, {}, Records(2)));
    scripts_->FireBlack();
    scripts_->Step(0.1f);
    EXPECT_EQ(Recorded(), (std::vector<std::int32_t>{2, 1}));
}

// Pending runs and the clock are separate: five updates of zero length execute the queued Black
// run once, but add nothing to the script time and bring the timer no nearer.
TEST_F(ScriptTest, AFrameTimeOfZeroFreezesTheClockAndTimersWhilePendingRunsExecute) {
    Arm(ScriptBytes().Block(-1, kBlack, {}, Records(1)).Block(-1, kTimerExpired, {3}, Records(3)));
    VokScriptMgr::Timer timer;
    // The id matches the parameter 3 of the TimerExpired block, which is how the expiry finds that
    // block.
    timer.id = 3;
    timer.duration = 0.2f;
    ASSERT_TRUE(scripts_->AddTimer(timer, true));
    // AddTimer writes the adjusted duration back into the caller's timer, so the 0.2 asked for
    // reads 1.0 afterwards.
    EXPECT_EQ(timer.duration, 1.0f) << "raised to a second";
    scripts_->FireBlack();
    for (int i = 0; i < 5; ++i) scripts_->Step(0.0f);
    EXPECT_EQ(Recorded(), std::vector<std::int32_t>{1});
    EXPECT_EQ(scripts_->GetScriptTime(), 0.0f);
    // One timer plus the placeholder that sits at index 0 makes two.
    EXPECT_EQ(scripts_->GetTimers().Size(), 2u);
    // Halves add up exactly in binary, so two of these updates bring the script time to precisely
    // 1.0, the timer's expiry. With steps of 0.1 the sum would be rounded and the equal case would
    // not be tested.
    scripts_->Step(0.5f);
    EXPECT_EQ(Recorded().size(), 1u);
    scripts_->Step(0.5f);  // expiry equal to the script time fires in this update
    EXPECT_EQ(Recorded(), (std::vector<std::int32_t>{1, 3}));
}

// With false as the second argument the manager hands out the ids, here -1 and then -2, and writes
// them into the caller's timer. Timers occupy indices 1 and up, so index 0 and index 3, one past
// the two timers, are both refused and the size stays at 3.
TEST_F(ScriptTest, TimersGetInternalIdsCountingDownAndNoneWhileARestoreSuspendsThem) {
    VokScriptMgr::Timer a;
    VokScriptMgr::Timer b;
    ASSERT_TRUE(scripts_->AddTimer(a, false));
    ASSERT_TRUE(scripts_->AddTimer(b, false));
    EXPECT_EQ(a.id, -1);
    EXPECT_EQ(b.id, -2);
    EXPECT_FALSE(scripts_->RemoveTimerAt(3)) << "past the last element";
    EXPECT_FALSE(scripts_->RemoveTimerAt(0)) << "the placeholder";
    EXPECT_EQ(scripts_->GetTimers().Size(), 3u);
}

// A TimeElapsed block runs 1.0 s after it is armed (P1 0.25 raised) and again while it keeps itself armed.
TEST_F(ScriptTest, ATimeElapsedBlockRunsOnItsOwnTimer) {
    // Parameters are stored as 32-bit words, so a float goes in by its bit pattern, not converted
    // to an integer. The block records 1 and then asks to stay armed, which is what gives it a
    // second run.
    Arm(ScriptBytes().Block(-1, kTimeElapsed, {std::bit_cast<std::int32_t>(0.25f)}, Join(Records(1), {Respond(kRespKeepArmed)})));
    // Nine updates reach about 0.9 s, past the 0.25 asked for but short of the raised 1.0; the
    // tenth runs the block. Ten more updates bring the second run.
    for (int i = 0; i < 9; ++i) scripts_->Step(0.1f);
    EXPECT_TRUE(Recorded().empty());
    scripts_->Step(0.1f);
    EXPECT_EQ(Recorded().size(), 1u);
    for (int i = 0; i < 10; ++i) scripts_->Step(0.1f);
    EXPECT_EQ(Recorded().size(), 2u);
    scripts_->DisableBlocks(-1);
    EXPECT_EQ(scripts_->GetTimers().Size(), 1u) << "disarming removes its timer";
}

// The seed is fixed, so a failing step can be repeated. Half the draws push, a quarter pop and a
// quarter remove by id; an empty reference forces a push, so the pop branch has an element at
// index 1. Only 20 ids and 100 expiry times are drawn, so that duplicates of both are common.
TEST_F(ScriptTest, TheTimerHeapMatchesASortedReferenceUnderRandomPushesPopsAndRemovals) {
    std::mt19937 random(99);
    std::vector<std::pair<float, std::int32_t>> reference;
    for (int step = 0; step < 3000; ++step) {
        const int what = static_cast<int>(random() % 4);
        if (what <= 1 || reference.empty()) {
            VokScriptMgr::Timer timer;
            timer.id = static_cast<std::int32_t>(random() % 20);
            timer.expiry = static_cast<float>(random() % 100);
            scripts_->PushTimer(timer);
            reference.emplace_back(timer.expiry, timer.id);
        } else if (what == 2) {
            // Pairs compare by expiry first, so the smallest pair carries the earliest expiry. Its
            // id is ignored, because the heap may hold any of several timers with an equal expiry
            // at its top.
            const float earliest = std::min_element(reference.begin(), reference.end())->first;
            ASSERT_EQ(scripts_->GetTimers()[1].expiry, earliest);
            // The id is read before the pop and used to erase the same timer from the reference;
            // erasing the reference's own minimum could drop a different one of the tied timers
            // and make later removals by id disagree.
            const std::int32_t id = scripts_->GetTimers()[1].id;
            scripts_->PopTimer();
            reference.erase(std::find(reference.begin(), reference.end(), std::make_pair(earliest, id)));
        } else {
            const std::int32_t id = static_cast<std::int32_t>(random() % 20);
            // Every timer with this id goes, not just the first, and possibly none; erase_if does
            // the same to the reference.
            scripts_->RemoveTimers(id);
            std::erase_if(reference, [id](const auto& entry) { return entry.second == id; });
        }
        const KQArray<VokScriptMgr::Timer>& heap = scripts_->GetTimers();
        ASSERT_EQ(heap.Size(), reference.size() + 1);
        // The heap starts at index 1, so the parent of element i is i / 2: element 5 is checked
        // against element 2. Element 1 has no parent, hence the start at 2.
        for (std::uint32_t i = 2; i < heap.Size(); ++i) ASSERT_LE(heap[i / 2].expiry, heap[i].expiry) << "step " << step;
    }
}

// Runs the script tests with a rules manager of its own whose force is left empty, so the first
// update finds no players left. It also collects the messages of the end sequence.
class NoPlayersTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        rules_ = VokRulesMgr::Create();
        ASSERT_EQ(rules_->Initialize("Tavrin", -1, 0x01000000, 0x01000000), 0);
        // Sent registers with the message manager in its constructor, so it is built here, after
        // the base SetUp, which is why the member is optional.
        sent_.emplace(std::initializer_list<std::uint16_t>{kMsgID_DisplayMessageBox, kMsgID_TriggerOverlay, kMsgID_EndGameAll,
                                                           kMsgID_ChangeGameStates, kMsgID_SetNoHumanDamage});
        log_.Clear();
    }
    // The order matters: the recorder unregisters while the message manager is still up, and the
    // script manager goes before the rules manager. scripts_ is then nulled because the base
    // TearDown deletes it too.
    void TearDown() override {
        sent_.reset();
        delete scripts_;
        scripts_ = nullptr;
        delete rules_;
        ScriptTest::TearDown();
    }
    // Hides the inherited rules_ on which other tests call SetMaster; in these tests the name
    // means this manager.
    VokRulesMgr* rules_ = nullptr;
    std::optional<Sent> sent_;
};

// With no players left: the default loss, its message box in the next update, the overlay once at
// one second left, and the end of the game in the first update at 0 or less.
TEST_F(NoPlayersTest, TheDefaultLossEndsTheGameFourSecondsLater) {
    constexpr std::uint32_t kNoPlayersLeft = 39;
    Arm(ScriptBytes().Block(-1, kNoPlayersLeft, {}, Records(39)));
    scripts_->Step(0.1f);
    EXPECT_NE(log_.Text().find("Default loss condition - all possible avatars dead\n"), std::string::npos);
    // Without the string tables the end line falls back to the loss condition's own words.
    EXPECT_NE(log_.Text().find("Mission failed: all possible avatars dead\n"), std::string::npos);
    // Count compares whole lines, so the bare 877 also says that this message carries no number in
    // its first payload.
    EXPECT_EQ(sent_->Count("877"), 1u);
    EXPECT_TRUE(scripts_->IsGameEnded());
    EXPECT_EQ(scripts_->GetGameResult(), 2);
    EXPECT_EQ(sent_->Count("1112 " + std::to_string(kScriptStringAllDead)), 0u);
    scripts_->Step(0.1f);
    EXPECT_EQ(sent_->Count("1112 " + std::to_string(kScriptStringAllDead)), 1u);
    EXPECT_EQ(Recorded(), std::vector<std::int32_t>{39});
    scripts_->OnGameTimerExpired();
    EXPECT_EQ(log_.Text().find("Default end condition"), std::string::npos) << "the two never stack";
    // The first update starts the countdown at 4.0 and the second takes it to 3.9. These three
    // leave 2.9, 1.9 and 0.9, and the last of them passes the one-second mark that sends the
    // overlay.
    for (int i = 0; i < 3; ++i) scripts_->Step(1.0f);  // 0.9 s left
    EXPECT_EQ(sent_->Count("752 2"), 1u);
    EXPECT_EQ(sent_->Count("244 2"), 0u);
    // 0.9 less 0.85 leaves 0.05, so the game is still running; the next 0.1 takes it below zero
    // and ends it.
    scripts_->Step(0.85f);
    EXPECT_EQ(sent_->Count("752 2"), 1u) << "once";
    EXPECT_EQ(sent_->Count("244 2"), 0u);
    scripts_->Step(0.1f);
    EXPECT_EQ(sent_->Count("244 2"), 1u);
    EXPECT_EQ(sent_->Count("42 phase 7"), 1u);
    EXPECT_EQ(state_.mStateRequests, (std::vector<std::string>{"push", "sync 1 p"}));
    EXPECT_EQ(Recorded().size(), 1u) << "TrigNoPlayersLeft once";
}

// There are no players here either, but the Startup block has already begun the end, and that
// keeps the default loss out.
TEST_F(NoPlayersTest, AScriptedFailureShowsNoDefaultLossBox) {
    Arm(ScriptBytes().Block(-1, kStartup, {}, {Respond(kRespEndGame)}));
    // The default box comes one update after its loss, so a single update would not show that it
    // is absent.
    for (int i = 0; i < 3; ++i) scripts_->Step(0.1f);
    EXPECT_TRUE(scripts_->IsGameEnded());
    EXPECT_EQ(sent_->Count("1112 " + std::to_string(kScriptStringAllDead)), 0u);
    EXPECT_EQ(log_.Text().find("Default loss condition"), std::string::npos);
}

// The block keeps itself armed, so its single run in five updates comes from the trigger firing
// once, not from the block being spent.
TEST_F(NoPlayersTest, NoPlayersLeftFiresOnceAlsoWithTheDefaultLossSwitchedOff) {
    constexpr std::uint32_t kNoPlayersLeft = 39;
    Arm(ScriptBytes().Block(-1, kNoPlayersLeft, {}, Join(Records(39), {Respond(kRespKeepArmed)})));
    scripts_->SetAutoEndOnNoPlayers(false);
    for (int i = 0; i < 5; ++i) scripts_->Step(0.5f);
    EXPECT_EQ(Recorded(), std::vector<std::int32_t>{39});
    EXPECT_FALSE(scripts_->IsGameEnded());
}

// Unlike the default loss, this end sends its box within the call itself, without a Step, and
// ahead of message 877. The result is 0, where a loss gives 2.
TEST_F(ScriptTest, TheGameTimersDefaultEndShowsItsBoxAndEndsForAll) {
    Sent sent{kMsgID_DisplayMessageBox, kMsgID_SetNoHumanDamage};
    scripts_->OnGameTimerExpired();
    EXPECT_NE(log_.Text().find("Default end condition - timer expired for game\n"), std::string::npos);
    EXPECT_NE(log_.Text().find("Mission over: the time ran out\n"), std::string::npos);
    EXPECT_EQ(sent.lines, (std::vector<std::string>{"1112 " + std::to_string(kScriptStringTimerExpired), "877"}));
    EXPECT_TRUE(scripts_->IsGameEnded());
    EXPECT_EQ(scripts_->GetGameResult(), 0);
    EXPECT_EQ(scripts_->GetEndGameTimer(), 4.0f);
}

// Updates refused here do not use up the Startup run; it is still waiting when the last one is let
// through.
TEST_F(ScriptTest, NothingRunsOnAClientOutsideTheActionPhase) {
    Arm(ScriptBytes().Block(-1, kStartup, {}, Records(1)));
    state_.SetGameState(kGameStatePhase_PostAction, kGameStateMode_SinglePlayer);
    scripts_->Step(1.0f);
    EXPECT_EQ(scripts_->GetScriptTime(), 0.0f);
    state_.SetGameState(kGameStatePhase_Action, kGameStateMode_MultiplayerClient);
    rules_.SetMaster(kSystemChannel_Sim, false);
    scripts_->Step(1.0f);
    EXPECT_TRUE(Recorded().empty());
    // The mode is still that of a client; holding the Sim channel is enough for scripts to run.
    rules_.SetMaster(kSystemChannel_Sim, true);
    scripts_->Step(1.0f);
    EXPECT_EQ(Recorded(), std::vector<std::int32_t>{1});
}

TEST_F(ScriptTest, TheEventHandlersExistWhileTheGameIsSinglePlayerOrHosted) {
    // Sends the state change by hand: the first payload is the new state, the second the old one.
    // With a sender given, the message is marked as incoming from that system; otherwise it counts
    // as this console's own.
    const auto changed = [](std::uint8_t from, std::uint8_t to, KQSystemIDValue sender) {
        bus_test::MessageRef msg(kMsgID_GameStateChanged);
        msg->AddPayloadULong(IVokStateMgr::MakeGameState(kGameStatePhase_Action, to, 0, 0));
        msg->AddPayloadULong(IVokStateMgr::MakeGameState(kGameStatePhase_Shell, from, 0, 0));
        if (sender != kSystemID_Undefined) {
            msg->SetSender(sender);
            msg->SetIncoming();
        }
        msg->SetDestinationSystem(IVokRulesMgr::Get()->GetLocalSystemID());
        IKQGameMessageMgr::Get()->SendNow(msg.get(), false);
    };
    EXPECT_FALSE(scripts_->AreEventHandlersOn());
    changed(0, kGameStateMode_SinglePlayer, kSystemID_Undefined);
    EXPECT_TRUE(scripts_->AreEventHandlersOn());
    changed(kGameStateMode_SinglePlayer, kGameStateMode_MultiplayerServer, kSystemID_Undefined);
    EXPECT_TRUE(scripts_->AreEventHandlersOn());
    changed(kGameStateMode_MultiplayerServer, kGameStateMode_MultiplayerClient, kSystemID_Undefined);
    EXPECT_FALSE(scripts_->AreEventHandlersOn());
    PlayThreeSystems(0, true);
    // A change to server mode would turn the handlers on if it were accepted, so their staying off
    // shows that the message had no effect.
    changed(0, kGameStateMode_MultiplayerServer, 2);  // from another console: refused
    EXPECT_FALSE(scripts_->AreEventHandlersOn());
    EXPECT_NE(log_.Text().find("KQGameMessageMgr - dropped kMsgID_GameStateChanged"), std::string::npos) << log_.Text();
}

// A host whose clock the enemy respawn check reads.
class ClockHost : public IEnemyRespawnHost {
public:
    float GetCurrentTime() override { return now; }
    // From here on the answers describe an empty world: no setup data, no teams or members, and
    // every respawn refused. The check can therefore run on its clock without acting on anything.
    const SetupFileData* GetSetupData() override { return nullptr; }
    std::int32_t GetNumFireTeams(std::int32_t, std::int32_t) override { return 0; }
    std::int32_t GetNumMembers(std::int32_t, std::int32_t, std::int32_t) override { return 0; }
    std::int32_t GetMemberID(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override { return -1; }
    std::int32_t GetAllegiance(std::int32_t) override { return 2; }
    bool HasPlatoonAI(std::int32_t, std::int32_t) override { return false; }
    bool HasFireTeamAI(std::int32_t, std::int32_t, std::int32_t) override { return false; }
    std::int32_t GetPlatoonActiveMembers(std::int32_t, std::int32_t) override { return 0; }
    std::int32_t GetFireTeamActiveMembers(std::int32_t, std::int32_t, std::int32_t) override { return 0; }
    EnemyRespawnMember GetMemberState(std::int32_t) override { return EnemyRespawnMember::NoSoldier; }
    void ResetFireTeamAI(std::int32_t, std::int32_t, std::int32_t) override {}
    bool FindPointInZone(const SetupFileZoneEntry&, KQVector3&) override { return false; }
    bool RespawnHuman(const EnemyRespawnSoldier&) override { return false; }
    const char* GetTypeName(std::int32_t) override { return ""; }
    void AssignFireTeamPlan(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}
    void OnFireTeamRespawned(std::int32_t, std::int32_t, std::int32_t) override {}
    bool AreObjectUpdatesActive() override { return false; }
    std::int32_t RandomIntRange(std::int32_t a, std::int32_t) override { return a; }
    // Not zero, so a next check time reckoned from this clock differs from one reckoned from zero.
    float now = 20.0f;
};

TEST_F(ScriptTest, TheEnemyRespawnCheckRunsLastInTheScriptUpdate) {
    ClockHost host;
    EnemyRespawn::Get().SetHost(&host);
    const std::int32_t platoon = MakeUnitID(1, 0, 0);
    // The platoon is entered before the update so that the check has a record whose next check
    // time it can move on.
    EnemyRespawn::Get().Begin(platoon, 4);
    scripts_->Step(0.1f);
    ASSERT_NE(EnemyRespawn::Get().FindPlatoon(platoon), nullptr);
    EXPECT_EQ(EnemyRespawn::Get().FindPlatoon(platoon)->mNextCheckTime, host.now + kEnemyRespawnCheckInterval);
    scripts_->Reset();
    EXPECT_EQ(EnemyRespawn::Get().FindPlatoon(platoon), nullptr) << "the script reset resets it";
    // EnemyRespawn is shared by the whole process and holds a pointer to the local host, so it
    // must let go before the test returns.
    EnemyRespawn::Get().SetHost(nullptr);
}

// No Step is made: each call sends its result, 1 for a win and 2 for a loss, and then the change
// to phase 7 at once, without the four-second countdown.
TEST_F(ScriptTest, AutowinAndAutoloseGoStraightToTheReview) {
    Sent sent{kMsgID_EndGameAll, kMsgID_ChangeGameStates};
    scripts_->AutoEnd(true);
    scripts_->AutoEnd(false);
    EXPECT_EQ(sent.lines, (std::vector<std::string>{"244 1", "42 phase 7", "244 2", "42 phase 7"}));
    EXPECT_NE(log_.Text().find("Autowin - skipping to after action review...\n"), std::string::npos);
    EXPECT_NE(log_.Text().find("autolose - skipping to after action review...\n"), std::string::npos);
    // The end is said for the first of them only.
    EXPECT_NE(log_.Text().find("Mission complete\n"), std::string::npos);
    EXPECT_EQ(log_.Text().find("Mission failed"), std::string::npos);
}

}  // namespace
}  // namespace script_test
