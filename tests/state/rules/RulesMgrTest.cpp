// The rules manager on the real message bus with a fake clock: the book of systems as
// consoles and controllers come and go, limits, score broadcasts, promotion of waiting
// consoles, debug toggles and the streamed form.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "frame/classes/IKQClassUtils.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "sim/IVokScriptMgr.h"
#include "state/RulesFixture.h"
#include "state/StateFixture.h"
#include "state/VokConstants.h"
#include "state/player/VokPlayerInfo.h"
#include "state/records/UpdatePlatoonLeaderData.h"
#include "state/rules/VokRulesMgr.h"

namespace state_test {
namespace {

// Sets here are bit masks: a system set has one bit per console, a player mask one bit per
// controller. 0xF is therefore controllers 0 to 3, and 0x5 is controllers 0 and 2. Before any peer
// is known, system 0 is its own master in each channel, and the slave sets are empty because there
// is nobody to follow it.
TEST_F(RulesTest, AFreshConsoleIsSystemZeroMasterOfEveryChannelAndAloneInItsSets) {
    for (std::uint8_t c = 0; c < kSystemChannelCount; ++c) {
        EXPECT_TRUE(rules_->IsMaster(c)) << int(c);
        for (std::uint8_t scope : {kSystemScope_Local, kSystemScope_All, kSystemScope_Master})
            EXPECT_EQ(rules_->GetPlayerIDSet(c, scope).GetSystemPlayers(0), 0xF) << "no active player: all four";
        EXPECT_TRUE(rules_->GetPlayerIDSet(c, kSystemScope_Slaves).IsEmpty());
    }
    // With active local players the sets hold exactly those.
    state_.PlayerAt(0).mActive = true;
    state_.PlayerAt(2).mActive = true;
    // The flags alone are only input. The test rebuilds the sets with ResetSystems after changing
    // them, and the result narrows from 0xF to 0x5, the bits of players 0 and 2.
    rules_->ResetSystems();
    EXPECT_EQ(rules_->GetPlayerIDSet(kSystemChannel_Chat, kSystemScope_Master).GetSystemPlayers(0), 0x5);
    EXPECT_EQ(rules_->GetPlayerIDSet(kSystemChannel_All, kSystemScope_All).GetSystemIDSet(), 0x1u);
}

// Follows two remote consoles through three stages: connected, which makes them known; joined to a
// channel as slave or master; and removed. Each stage is checked through the system masks, where
// bit 3 (0x8) is the first console and bit 4 (0x10) the second.
TEST_F(RulesTest, MastersAndSetsFollowConsolesJoiningAndLeaving) {
    Connect(3);
    Connect(4, 0x3);
    // 0x19 is 0x1 + 0x8 + 0x10, so systems 0, 3 and 4. Channel All takes a console on connection,
    // while the simulation channel still holds system 0 alone until a join arrives.
    EXPECT_EQ(Systems(kSystemChannel_All, kSystemScope_All), 0x19u) << "known, in no channel yet";
    EXPECT_EQ(Systems(kSystemChannel_Sim, kSystemScope_All), 0x1u);

    Join(3, kSystemChannel_Sim, kSystemScope_Slaves);
    EXPECT_EQ(Systems(kSystemChannel_Sim, kSystemScope_Slaves), 0x8u);
    // A join to one channel also shows up under channel All with the same scope, so code that asks
    // All for the slaves finds console 3 without knowing which channel it joined.
    EXPECT_EQ(Systems(kSystemChannel_All, kSystemScope_Slaves), 0x8u);
    EXPECT_EQ(Systems(kSystemChannel_Sim, kSystemScope_All), 0x9u);
    // A master of one channel is among the masters of every channel.
    Join(4, kSystemChannel_Players, kSystemScope_Master);
    EXPECT_EQ(Systems(kSystemChannel_Sim, kSystemScope_All), 0x19u);
    // 0x11 is systems 0 and 4. System 4 took only the Players channel, yet it counts among the
    // simulation's masters beside system 0, which still owns that channel and remains the server.
    EXPECT_EQ(Systems(kSystemChannel_Sim, kSystemScope_Master), 0x11u);
    EXPECT_TRUE(rules_->IsServer());
    EXPECT_EQ(rules_->GetMasterSystemID(kSystemChannel_Players), 4);
    EXPECT_FALSE(rules_->IsMaster(kSystemChannel_Players));
    // The new master's players are in the master and all scopes of every channel.
    EXPECT_EQ(rules_->GetPlayerIDSet(kSystemChannel_Spare, kSystemScope_Master).GetSystemPlayers(4), 0x3);
    // The first argument picks a player on the master console, not on this one: index 1 with
    // system 4 as master gives the ID made from system 4 and controller 1.
    EXPECT_EQ(rules_->GetMasterPlayerID(1, kSystemChannel_Players).GetByte(), KQPlayerID::Make(4, 1).GetByte());

    // A slave leaving changes no master.
    SystemMessage(kMsgID_RemovePhysicalSystem, {3, 0});
    // Removing console 3 takes bit 3 out of 0x19 and leaves 0x11. Console 4 keeps the Players
    // channel, since a departure only moves mastership when the one leaving held it.
    EXPECT_EQ(Systems(kSystemChannel_Sim, kSystemScope_All), 0x11u);
    EXPECT_EQ(Systems(kSystemChannel_All, kSystemScope_All) & 0x8u, 0u);
    EXPECT_EQ(rules_->GetMasterSystemID(kSystemChannel_Players), 4);

    // The master of a channel leaving gives the channel back to system 0.
    SystemMessage(kMsgID_RemovePhysicalSystem, {4, 0});
    EXPECT_TRUE(rules_->IsMaster(kSystemChannel_Players));
    // 0x18 covers both departed consoles. Each pair of channel and scope is walked because a join
    // writes to several sets, and a removal that cleared only the joined channel would leave stale
    // addressees behind.
    for (std::uint8_t c = 0; c < kSystemChannelCount; ++c)
        for (std::uint8_t s = 0; s < kSystemScopeCount; ++s)
            EXPECT_EQ(Systems(c, s) & 0x18u, 0u) << int(c) << "/" << int(s);
}

// The journal's recorder joins the simulation channel as a console without players, so that
// a console without peers hands the channel's messages to the network manager to record;
// the journal's player takes the channel as its master while it plays.
TEST_F(RulesTest, TheJournalSystemsJoinTheSimulationChannelWithoutPlayers) {
    // The mask has the recorder's bit alone. Building the 1 in the set's own type keeps the
    // expected value in the type the sets are compared in.
    constexpr KQSystemIDSet kRecorder = KQSystemIDSet{1} << kSystemID_JournalRecorder;
    // Written out by hand because the payload types matter: the ID goes as a char and the next
    // value as a short. Nothing follows them, and the player mask checked below is 0.
    MessageRef add(kMsgID_AddPhysicalSystem);
    add->AddPayload(static_cast<char>(kSystemID_JournalRecorder));
    add->AddPayload(static_cast<short>(2));
    Deliver(add.get());
    Join(kSystemID_JournalRecorder, kSystemChannel_Sim, kSystemScope_Slaves);
    EXPECT_EQ(Systems(kSystemChannel_Sim, kSystemScope_Slaves), kRecorder);
    EXPECT_EQ(Systems(kSystemChannel_Sim, kSystemScope_All), 0x1u | kRecorder);
    // The remote set is the channel's set without this console: bit 0 drops out of 0x1 |
    // kRecorder, and the recorder is what remains. With it there, the channel has a remote
    // destination even when no other console is connected.
    EXPECT_EQ(rules_->GetRemoteSystemIDSet(kSystemChannel_Sim), kRecorder);
    EXPECT_EQ(rules_->GetPlayerIDSet(kSystemChannel_Sim, kSystemScope_All).GetSystemPlayers(kSystemID_JournalRecorder), 0);
    SystemMessage(kMsgID_RemovePhysicalSystem, {kSystemID_JournalRecorder, 1});
    for (std::uint8_t c = 0; c < kSystemChannelCount; ++c)
        for (std::uint8_t scope = 0; scope < kSystemScopeCount; ++scope)
            EXPECT_EQ(Systems(c, scope) & kRecorder, 0u) << int(c) << "/" << int(scope);

    Join(kSystemID_JournalPlayer, kSystemChannel_Sim, kSystemScope_Master);
    EXPECT_EQ(rules_->GetMasterSystemID(kSystemChannel_Sim), kSystemID_JournalPlayer);
    SystemMessage(kMsgID_RemovePhysicalSystem, {kSystemID_JournalPlayer, 1});
    // The journal's player held the channel as its master, so removing it follows the same path as
    // a departing console: system 0 becomes master again and the simulation is run here once more.
    EXPECT_EQ(rules_->GetMasterSystemID(kSystemChannel_Sim), 0);
    EXPECT_TRUE(rules_->IsMaster(kSystemChannel_Sim));
}

TEST_F(RulesTest, AClientTakesItsSystemIDAndTellsThisConsole) {
    // The recorder has to exist before SetLocalSystemID, since the announcement goes out during
    // that call. The logged line is the message ID followed by its payload, here the new system ID
    // 2.
    Recorder updates({kMsgID_UpdateLocalSystemID});
    rules_->SetLocalSystemID(2);
    Connect(0);
    EXPECT_EQ(rules_->GetLocalSystemID(), 2);
    EXPECT_EQ(Take(), (std::vector<std::string>{"104 c2"})) << "an unsigned byte, as its readers take it";
    // The local player bits move with the ID: the four controllers are now found under system 2.
    // No player was marked active, so the mask is again the full 0xF.
    EXPECT_EQ(rules_->GetPlayerIDSet(kSystemChannel_All, kSystemScope_All).GetSystemPlayers(2), 0xF);
    EXPECT_FALSE(rules_->IsServer()) << "system 0 stays master";
    // Seen from system 2, the remote set holds system 0 alone; the console's own bit 0x4 is left
    // out.
    EXPECT_EQ(rules_->GetRemoteSystemIDSet(kSystemChannel_All), 0x1u);
}

// Shows the receiving side of promotion. The two messages come from system 0, another console, and
// are obeyed because that console is the master; the same kind of message from a console that is
// not master is dropped, as the table of bad messages below shows.
TEST_F(RulesTest, OnAClientTheHostMovesAWaitingConsoleIntoTheGame) {
    rules_->SetLocalSystemID(2);
    Connect(0);
    Connect(5);
    // System 0 is made master of each channel, channel All included, before it sends anything.
    // That standing is what its later messages rely on to be accepted here.
    for (std::uint8_t c = 0; c < kSystemChannelCount; ++c) Join(0, c, kSystemScope_Master);
    Join(5, kSystemChannel_Waiting, kSystemScope_Slaves);
    // From the host (master of channel All), as promotion sends them.
    MessageRef remove(kMsgID_RemoveLogicalSystem);
    // The payload order is system ID, channel, scope. The ID is a signed char and the other two
    // are unsigned bytes, and the reader depends on both the order and the types.
    remove->AddPayload(static_cast<char>(5));
    remove->AddPayload(static_cast<unsigned char>(kSystemChannel_Waiting));
    remove->AddPayload(static_cast<unsigned char>(kSystemScope_Slaves));
    Deliver(remove.get(), 0);
    // The removal from the waiting channel is delivered before the addition to the simulation, so
    // console 5 never counts as waiting and playing at once.
    MessageRef add(kMsgID_AddLogicalSystem);
    add->AddPayload(static_cast<char>(5));
    add->AddPayload(static_cast<unsigned char>(kSystemChannel_Sim));
    add->AddPayload(static_cast<unsigned char>(kSystemScope_Slaves));
    Deliver(add.get(), 0);
    EXPECT_FALSE(rules_->HasWaitingSystems());
    EXPECT_TRUE(KQSystemID::SetIncludesID(Systems(kSystemChannel_Sim, kSystemScope_Slaves), 5));
    EXPECT_EQ(rules_->GetMasterSystemID(kSystemChannel_Sim), 0);
    EXPECT_TRUE(rules_->IsClient());
}

// The inserted message carries a bare controller index. The manager joins it to the local system
// ID, so controller 3 on system 1 is announced as the player made from (1, 3), which other
// consoles can tell apart from their own controller 3.
TEST_F(RulesTest, AVoiceDeviceIsAnnouncedToTheSimulationWithThePlayersID) {
    Recorder added({kMsgID_PlayerAddedVoiceDevice, kMsgID_PlayerRemovedVoiceDevice});
    PlayThreeSystemsOnTheRules();
    rules_->SetLocalSystemID(1);
    // Setting up the systems and changing the local ID log messages of their own; clearing here
    // leaves only what the device messages cause.
    Log().clear();
    MessageRef inserted(kMsgID_VoiceDeviceInserted);
    inserted->AddPayloadULong(3);
    Deliver(inserted.get());
    // Controller indices run from 0 to 3, so 4 is the first one out of range. It leaves a log line
    // and no message, which is why no removal appears in the expected list.
    MessageRef bad(kMsgID_VoiceDeviceRemoved);
    bad->AddPayloadULong(4);
    Deliver(bad.get());
    // The expected payload is computed with Make instead of being written as a number, so the test
    // does not repeat how a player ID is packed into its byte.
    const std::string player = " c" + std::to_string(KQPlayerID::Make(1, 3).GetByte());
    EXPECT_EQ(Take(), (std::vector<std::string>{"net:108!", "108" + player}));
    // To the host alone, which tells the others: a copy of this console's own to them as
    // well would reach them twice.
    EXPECT_EQ(bus_test::RemoteSystemsOf(kMsgID_PlayerAddedVoiceDevice), std::vector<KQSystemIDSet>{0x3});
    EXPECT_NE(log_.Text().find("controller out of range 4"), std::string::npos);
}

// Player 0 enters through ResetSystems and player 2 through a message, and both must end up in the
// same sets. Activation and deactivation act on the channels alike, because a controller belongs
// to the console and not to one channel.
TEST_F(RulesTest, ControllersOfThisConsoleEnterAndLeaveEveryChannel) {
    state_.PlayerAt(0).mActive = true;
    rules_->ResetSystems();
    SystemMessage(kMsgID_DeactivateController, {});  // no controller: nothing
    {
        // One message may list several controllers. The bad index 7 is reported and skipped, while
        // index 2 in front of it still takes effect, so the mask becomes 0x1 + 0x4 = 0x5.
        MessageRef msg(kMsgID_ActivateController);
        msg->AddPayload(static_cast<unsigned char>(2));
        msg->AddPayload(static_cast<unsigned char>(7));  // no such controller
        Deliver(msg.get());
    }
    EXPECT_NE(log_.Text().find("controller out of range 7"), std::string::npos) << log_.Text();
    for (std::uint8_t c = 0; c < kSystemChannelCount; ++c) {
        EXPECT_EQ(rules_->GetPlayerIDSet(c, kSystemScope_Local).GetSystemPlayers(0), 0x5);
        EXPECT_EQ(rules_->GetPlayerIDSet(c, kSystemScope_Master).GetSystemPlayers(0), 0x5);
    }
    // A new message is addressed to this console's players as they are now.
    EXPECT_EQ(MessageRef(kMsgID_Quit)->GetDestination().GetSystemPlayers(0), 0x5);
    // Taking controller 0 out of 0x5 leaves 0x4. The default destination of a newly made message
    // is checked as well, since it must follow the sets; a stale one would go on addressing a
    // player who has left.
    MessageRef off(kMsgID_DeactivateController);
    off->AddPayload(static_cast<unsigned char>(0));
    Deliver(off.get());
    EXPECT_EQ(rules_->GetPlayerIDSet(kSystemChannel_Sim, kSystemScope_All).GetSystemPlayers(0), 0x4);
    EXPECT_EQ(MessageRef(kMsgID_Quit)->GetDestination().GetSystemPlayers(0), 0x4);
}

// One row of the table below. Payloads are kept as plain ints so that a row can hold -1 or 40, and
// the sending loop narrows each to the type its message carries. `remote` picks the sender:
// console 3 when true, no named console when false.
struct BadSystemMessage {
    const char* name;
    std::uint16_t id;
    std::vector<int> payloads;  // first as a char, the rest as bytes
    bool remote;
    const char* line;
};

// Refusal must be complete: a rejected message leaves a line in the log and does not touch the
// sets or the master. Console 3 is connected first so that rows naming it fail for their channel,
// scope or sender and not because the console is unknown.
TEST_F(RulesTest, SystemMessagesOutOfRangeOrFromOthersAreDroppedWithALine) {
    Connect(3);
    const BadSystemMessage cases[] = {
        {"id past the player sets", kMsgID_AddLogicalSystem, {18, 1, 3}, false, "system id out of range 18"},
        {"negative id", kMsgID_AddLogicalSystem, {-1, 1, 3}, false, "system id out of range -1"},
        {"channel 6", kMsgID_AddLogicalSystem, {3, 6, 3}, false, "channel or scope out of range"},
        {"scope 4", kMsgID_RemoveLogicalSystem, {3, 0, 4}, false, "channel or scope out of range"},
        // Logged as malformed once per message id for the run.
        {"missing scope", kMsgID_AddLogicalSystem, {3, 1}, false, ""},
        {"physical id 40", kMsgID_AddPhysicalSystem, {40, 0, 1}, false, "system id out of range 40"},
        {"removal of id 63", kMsgID_RemovePhysicalSystem, {63, 0}, false, "system id out of range 63"},
        {"from a client", kMsgID_AddLogicalSystem, {3, 1, 2}, true, "dropped"},
        {"removal by a client", kMsgID_RemovePhysicalSystem, {0, 0}, true, "dropped"},
    };
    // Snapshots taken after the connection and before the first row. As no row may change
    // anything, the same three sets serve as the expected value for the whole table.
    const KQPlayerIDSet before[] = {rules_->GetPlayerIDSet(0, 1), rules_->GetPlayerIDSet(1, 1),
                                    rules_->GetPlayerIDSet(1, 2)};
    for (const BadSystemMessage& c : cases) {
        log_.Clear();
        MessageRef msg(c.id);
        // The first value is the signed system ID, so -1 arrives as -1. The second value of an
        // AddPhysicalSystem message is a short; the remaining ones are unsigned bytes.
        for (std::size_t i = 0; i < c.payloads.size(); ++i) {
            if (i == 0) msg->AddPayload(static_cast<char>(c.payloads[i]));
            else if (c.id == kMsgID_AddPhysicalSystem && i == 1) msg->AddPayload(static_cast<short>(c.payloads[i]));
            else msg->AddPayload(static_cast<unsigned char>(c.payloads[i]));
        }
        // Console 3 is not the master, so its two rows are refused for their sender although their
        // values are in range.
        Deliver(msg.get(), c.remote ? 3 : kSystemID_Undefined);
        EXPECT_NE(log_.Text().find(c.line), std::string::npos) << c.name << ": " << log_.Text();
        EXPECT_EQ(rules_->GetPlayerIDSet(0, 1), before[0]) << c.name;
        EXPECT_EQ(rules_->GetPlayerIDSet(1, 1), before[1]) << c.name;
        EXPECT_EQ(rules_->GetPlayerIDSet(1, 2), before[2]) << c.name;
        // Guards the last row above all: it asks to remove system 0, and obeying it would take the
        // simulation's master away.
        EXPECT_EQ(rules_->GetMasterSystemID(kSystemChannel_Sim), 0) << c.name;
    }
}

// Walks the two limits along a fake clock. With a 2 s limit and a score limit of 10, company A's
// 10 points are enough at once, while the timer needs more than 2000 ms. Update tests both, and in
// the frame where the timer fires the score limit has to wait for the next call.
TEST_F(RulesTest, TheTimeLimitFiresOnceAndHoldsBackTheScoreLimitThatFrame) {
    // The fake clock starts out suspended; unless it runs, the ticks below would not count towards
    // the time limit.
    clock_->Unsuspend();
    state_.SetGameState(kGameStatePhase_Action, kGameStateMode_SinglePlayer);
    PlayerCompany("A")->SetScore(10);
    // 50 points are well past the limit of 10, so this company would trigger it if companies
    // without players were counted.
    rules_->AddCompany("Enemy", 1)->SetScore(50);  // no players: never reaches the limit
    rules_->SetTimeLimit(true, 2);
    rules_->SetScoreLimit(true, 10);
    {
        MessageRef start(kMsgID_ChangeGameStates);
        // SetGameState only changes what the state manager reports. The message is what tells the
        // rules manager of the change, so the time limit is measured from here.
        start->AddPayloadULong(IVokStateMgr::MakeGameState(kGameStatePhase_Action, kGameStateMode_SinglePlayer, 0, 3));
        Deliver(start.get());
    }
    Tick(2000);
    rules_->Update();
    EXPECT_EQ(Take(), (std::vector<std::string>{"score limit"})) << "2 s is not past a 2 s limit";
    // At 2100 ms the limit is passed. Two updates follow, and the single entry shows that neither
    // the timer nor the score limit, which already fired at 2000 ms, is announced a second time.
    Tick(100);
    rules_->Update();
    rules_->Update();
    EXPECT_EQ(Take(), (std::vector<std::string>{"timer expired"}));
    EXPECT_TRUE(rules_->IsTimeLimitReached());

    // After a mission reset both fire again; the score limit waits a frame for the timer.
    SystemMessage(kMsgID_ResetMission, {});
    // The limits are not set again after the reset, so they outlive it; only the marks that they
    // have fired are cleared. The time is still past 2 s, so the first update gives the timer and
    // the second the score, 12 being above 10.
    PlayerCompany("A")->SetScore(12);
    rules_->Update();
    rules_->Update();
    EXPECT_EQ(Take(), (std::vector<std::string>{"timer expired", "score limit"}));

    // Outside the Action phase nothing is tested.
    SystemMessage(kMsgID_ResetMission, {});
    state_.SetGameState(kGameStatePhase_PostAction, kGameStateMode_SinglePlayer);
    PlayerCompany("A")->SetScore(12);
    // The reset made both limits ready to fire and the score is again above 10, so the phase alone
    // keeps this update silent.
    rules_->Update();
    EXPECT_TRUE(Take().empty());
}

// Entering the Action phase makes the first broadcast due immediately, and each later one follows
// 5000 ms after the last. Only the server sends, so the second half repeats the wait as a client.
TEST_F(RulesTest, ScoresGoOutAtOnceOnEnteringActionThenEveryFiveSeconds) {
    clock_->Unsuspend();
    PlayThreeSystemsOnTheRules();
    rules_->AddCompany("A", 0)->SetScore(4);
    state_.SetGameState(kGameStatePhase_Action, kGameStateMode_MultiplayerServer);
    StateChanged(kActionServer, kPreActionServer);
    // Two schedules are kept, the plain score update 2500 ms behind the full one. The two kinds
    // therefore never fall due together at the start.
    EXPECT_EQ(rules_->GetNextScoreUpdateTick(), rules_->GetNextFullScoreTick() + 2500);
    Log().clear();
    std::vector<int> sentAt;
    // Update runs before Tick, so `ms` is the time the update saw. The loop covers 0 to 12000 in
    // steps of 500: sends are due at 0, 5000 and 10000, and the next, at 15000, lies outside it.
    for (int ms = 0; ms <= 12000; ms += 500) {
        rules_->Update();
        for (const std::string& line : Take())
            if (line == "net:884") sentAt.push_back(ms);
        Tick(500);
    }
    EXPECT_EQ(sentAt, (std::vector<int>{0, 5000, 10000}));

    // A client sends nothing.
    Log().clear();
    state_.SetGameState(kGameStatePhase_Action, kGameStateMode_MultiplayerClient);
    rules_->SetLocalSystemID(1);
    // 20 seconds would be four broadcast periods on a server, so the silence comes from the client
    // mode and not from a schedule that is not yet due.
    Tick(20000);
    rules_->Update();
    EXPECT_TRUE(Take().empty());
}

// Promotion is tied to one change of state, from Action to PostAction on the server. A console
// that connected during play is held in the waiting channel until then, and is moved over without
// having to join again.
TEST_F(RulesTest, AtTheEndOfActionWaitingConsolesJoinTheSimulationAsSlaves) {
    PlayThreeSystemsOnTheRules();
    Connect(5);
    Join(5, kSystemChannel_Waiting, kSystemScope_Slaves);
    EXPECT_TRUE(rules_->HasWaitingSystems());
    Log().clear();

    // The new state is the first argument and the old one the second. Swapped, this would describe
    // a return into Action, which promotes nobody.
    StateChanged(kPostActionServer, kActionServer);
    const std::vector<std::string> log = Take();
    // The full list is compared, so both the order of the three network messages and the absence
    // of others are part of what is checked.
    EXPECT_EQ(log, (std::vector<std::string>{"net:142", "net:141", "net:98"}));
    EXPECT_FALSE(rules_->HasWaitingSystems());
    EXPECT_TRUE(KQSystemID::SetIncludesID(Systems(kSystemChannel_Sim, kSystemScope_Slaves), 5));

    // No promotion on a client or outside the end of Action.
    Join(5, kSystemChannel_Waiting, kSystemScope_Slaves);
    Log().clear();
    // Console 5 is waiting again, but this change enters Action instead of leaving it. Nothing may
    // be sent, and the console keeps its place in the waiting channel.
    StateChanged(kActionServer, kPreActionServer);
    EXPECT_TRUE(Take().empty());
    EXPECT_TRUE(rules_->HasWaitingSystems());
}

// Needs no fixture: ComputeJoinableState is static and works from the game info and the player
// count alone. Results are 2 for public and private places free, 1 for private only, 0 for public
// only and -1 for none.
TEST(RulesJoinableState, ByPlacesPrivacyAndLock) {
    struct Case {
        std::uint32_t flags;
        std::int32_t players, maxPublic, maxPrivate, privateFilled;
        std::int32_t expected;
    };
    // Public places in use are the players less the private places filled. Row three has 3 - 2 = 1
    // of 4 public in use and both private ones taken, giving 0; row four has 6 - 2 = 4 of 4,
    // giving -1. In a private game the public places do not count, so one free private place gives
    // 1, and a locked server gives -1 whatever is free.
    const Case cases[] = {
        {0, 2, 4, 2, 0, 2},
        {0, 4, 4, 2, 0, 1},   // public places full
        {0, 3, 4, 2, 2, 0},   // private places full: 1 public in use
        {0, 6, 4, 2, 2, -1},  // both full
        {kGameInfoFlag_Private, 2, 4, 2, 1, 1},
        {kGameInfoFlag_Private, 2, 4, 2, 2, -1},
        {kGameInfoFlag_ServerLocked, 0, 4, 2, 0, -1},
        {kGameInfoFlag_Private | kGameInfoFlag_ServerLocked, 0, 4, 2, 0, -1},
    };
    for (const Case& c : cases) {
        VokGameInfo info;
        info.SetFlag(c.flags, true);
        info.SetMaxPublicPlayers(c.maxPublic);
        info.SetMaxPrivatePlayers(c.maxPrivate);
        info.SetPrivatePlayersFilled(c.privateFilled);
        EXPECT_EQ(VokRulesMgr::ComputeJoinableState(info, c.players), c.expected)
            << c.flags << " " << c.players << " " << c.privateFilled;
    }
}

// A join only marks the state as dirty; the next Update sends the announcement and clears the
// mark. Several joins within a frame can so share one message.
TEST_F(RulesTest, TheJoinableStateIsAnnouncedOnceAfterAConsoleJoinsTheServer) {
    ConnectedNetwork network;
    // Set hands back the manager it replaces. It is put back at the end because `network` lives on
    // this function's stack and must not stay registered after the test returns.
    IVokNetworkMgr* previous = IVokNetworkMgr::Set(&network);
    Recorder joinable({kMsgID_ServerJoinableStateUpdate});
    state_.SetGameState(kGameStatePhase_Shell, kGameStateMode_MultiplayerServer);
    Connect(1);
    Join(1, kSystemChannel_Players, kSystemScope_Slaves);
    EXPECT_TRUE(rules_->IsJoinableStateDirty());
    Log().clear();
    rules_->Update();
    // The second update has nothing dirty left, so the count of 1 below shows that the
    // announcement is not repeated each frame.
    rules_->Update();
    const std::vector<std::string> log = Take();
    EXPECT_EQ(std::count(log.begin(), log.end(), "1187 ?"), 1) << "without a state manager the state is -1";
    IVokNetworkMgr::Set(previous);
}

// One row of the toggle table: a message sent `times` times in the given mode. `expected` is the
// toggle's value afterwards, and `cheats` says whether the mission is marked as one in which
// cheats were used.
struct ToggleCase {
    const char* name;
    std::uint16_t id;
    std::uint8_t mode;
    int times;
    std::uint8_t expected;
    std::uint8_t cheats;
};

// The mark for used cheats is separate from the toggles and sticks: superman sent twice flips 0 to
// 1 and back to 0, yet cheats stay at 1. The exception is the no-damage setting, which works in
// multiplayer and leaves the mark at 0.
TEST_F(RulesTest, DebugTogglesInSinglePlayerOnlyExceptNoHumanDamage) {
    const ToggleCase cases[] = {
        {"superman twice", kMsgID_ToggleSuperman, kGameStateMode_SinglePlayer, 2, 0, 1},
        {"shadow once", kMsgID_ToggleShadow, kGameStateMode_SinglePlayer, 1, 1, 1},
        {"shadow in multiplayer", kMsgID_ToggleShadow, kGameStateMode_MultiplayerServer, 1, 0, 0},
        {"all superman", kMsgID_ToggleAllSuperman, kGameStateMode_SinglePlayer, 1, 1, 1},
        {"ammo", kMsgID_ToggleInfiniteAmmo, kGameStateMode_SinglePlayer, 1, 1, 1},
        {"ammo in multiplayer", kMsgID_ToggleInfiniteAmmo, kGameStateMode_MultiplayerClient, 1, 0, 0},
        {"no damage in multiplayer", kMsgID_SetNoHumanDamage, kGameStateMode_MultiplayerServer, 1, 1, 0},
    };
    for (const ToggleCase& c : cases) {
        // Resetting the mission clears the toggles and the cheat mark between rows. Without it the
        // ammo row would leave its 1 behind for the multiplayer row after it, which expects 0.
        SystemMessage(kMsgID_ResetMission, {});
        state_.SetGameState(kGameStatePhase_Action, c.mode);
        for (int i = 0; i < c.times; ++i) {
            MessageRef msg(c.id);
            // These two messages carry the wanted value as a bool, while the others have no
            // payload and flip the current value.
            if (c.id == kMsgID_ToggleInfiniteAmmo || c.id == kMsgID_SetNoHumanDamage) msg->AddPayload(true);
            Deliver(msg.get());
        }
        // For the flipping messages the toggle is the distance from the shadow message's ID, so
        // those message IDs and the DebugToggle values must keep the same order, with shadow at 0.
        // The two set by value lie outside that run and are named one by one.
        IVokRulesMgr::DebugToggle toggle = c.id == kMsgID_ToggleInfiniteAmmo ? IVokRulesMgr::kToggle_InfiniteAmmo
                                           : c.id == kMsgID_SetNoHumanDamage
                                               ? IVokRulesMgr::kToggle_NoHumanDamage
                                               : static_cast<IVokRulesMgr::DebugToggle>(c.id - kMsgID_ToggleShadow);
        EXPECT_EQ(rules_->GetDebugToggle(toggle), c.expected) << c.name;
        EXPECT_EQ(rules_->AreCheatsUsed(), c.cheats) << c.name;
    }
    // From another console no toggle changes.
    SystemMessage(kMsgID_ResetMission, {});
    state_.SetGameState(kGameStatePhase_Action, kGameStateMode_SinglePlayer);
    MessageRef remote(kMsgID_ToggleSuperman);
    // Single player mode would allow this toggle, so the sender, console 1, is the only ground for
    // refusing it.
    Deliver(remote.get(), 1);
    EXPECT_EQ(rules_->IsSupermanOn(), 0);
}

// The arguments of GetChatDestinationSet are the talker, the chat mode and whether the talker is a
// spectator. The dead and the living are kept apart in both directions: the living do not reach
// player (1, 0), and that player, as a spectator, does not reach the living.
TEST_F(RulesTest, ChatSetsLeaveOutTheDeadAndLetSpectatorsTalkOnlyToSpectators) {
    PlayThreeSystemsOnTheRules();
    const KQPlayerID dead = KQPlayerID::Make(1, 0);
    rules_->SetPlayerDead(dead);
    // Mode 4: the living players of the simulation.
    const KQPlayerIDSet living = rules_->GetChatDestinationSet(rules_->GetLocalPlayerID(0), 4, false);
    EXPECT_FALSE(living.IncludesPlayer(dead));
    EXPECT_TRUE(living.IncludesPlayer(KQPlayerID::Make(2, 0)));
    // A dead spectator in platoon mode reaches nobody; in mode 0 the spectators.
    EXPECT_TRUE(rules_->GetChatDestinationSet(dead, 2, true).IsEmpty());
    const KQPlayerIDSet spectators = rules_->GetChatDestinationSet(dead, 0, true);
    // The talker is part of the set that comes back, so an empty set means that the talker may not
    // speak, and not merely that nobody else is listening.
    EXPECT_TRUE(spectators.IncludesPlayer(dead));
    EXPECT_FALSE(spectators.IncludesPlayer(KQPlayerID::Make(2, 0)));
    // Without the spectator flag only the chat master's players may talk.
    EXPECT_TRUE(rules_->GetChatDestinationSet(KQPlayerID::Make(2, 0), 0, false).IsEmpty());
    // A mode outside the known ones yields an empty set, even for a talker who is allowed to
    // speak.
    EXPECT_TRUE(rules_->GetChatDestinationSet(rules_->GetLocalPlayerID(0), -1, false).IsEmpty());
    // Voice groups on the server.
    state_.SetGameState(kGameStatePhase_Action, kGameStateMode_MultiplayerServer);
    EXPECT_EQ(rules_->GetVoiceChatGroupType(dead), 3);
    EXPECT_EQ(rules_->GetVoiceChatGroupType(KQPlayerID::Make(2, 0)), 4);
    // Player (2, 0) is alive before and after; the change of phase from Action to Shell alone
    // moves that player from group type 4 to 0.
    state_.SetGameState(kGameStatePhase_Shell, kGameStateMode_MultiplayerServer);
    EXPECT_EQ(rules_->GetVoiceChatGroupType(KQPlayerID::Make(2, 0)), 0);
}

// A network of connected players whose records the test fills.
class PlayersNetwork : public bus_test::RecordingNetworkMgr {
public:
    // This is the last valid index and not a count: 2 stands for the three records below, so
    // callers loop up to and including it.
    std::int32_t GetLastPlayerIndex() const override { return 2; }
    // Any index outside 0 to 2 gives null. The method is const but hands out a record that callers
    // may change, hence the cast.
    VokPlayerInfo* GetPlayerInfoAt(std::int32_t index) const override {
        return index >= 0 && index < 3 ? const_cast<VokPlayerInfo*>(&mPlayers[index]) : nullptr;
    }
    // A record belongs to no console until a test gives it a system ID, and the manager passes
    // over such records when it looks for players.
    VokPlayerInfo mPlayers[3];
};

// Company chat (mode 1) and platoon chat (mode 2) take their players from the companies and not
// from the consoles, so a player whom no company holds reaches nobody.
TEST_F(RulesTest, CompanyAndPlatoonChatReachTheForcesPlayers) {
    PlayThreeSystemsOnTheRules();
    const KQPlayerID me = rules_->GetLocalPlayerID(0);
    const KQPlayerID mate = KQPlayerID::Make(1, 0);
    const KQPlayerID other = KQPlayerID::Make(2, 0);
    EXPECT_TRUE(rules_->GetChatDestinationSet(me, 1, false).IsEmpty()) << "no company holds the player";
    Company* company = rules_->AddCompany("Hawk", 0);
    // Both platoons exist before a player is added: the local player and `mate` go into platoon 0
    // and `other` into platoon 1.
    for (int p = 0; p < 2; ++p) company->AddPlatoon(p, KQString("P"))->AddFireTeam(0, KQString("T"));
    company->AddPlayerToPlatoonChannel(me, 0, kSystemChannel_Chat);
    company->AddPlayerToPlatoonChannel(mate, 0, kSystemChannel_Chat);
    company->AddPlayerToPlatoonChannel(other, 1, kSystemChannel_Chat);
    rules_->SetPlayerDead(other);

    const KQPlayerIDSet companyChat = rules_->GetChatDestinationSet(me, 1, false);
    EXPECT_TRUE(companyChat.IncludesPlayer(mate));
    EXPECT_FALSE(companyChat.IncludesPlayer(other)) << "the dead are left out of company chat";
    const KQPlayerIDSet platoonChat = rules_->GetChatDestinationSet(me, 2, false);
    EXPECT_TRUE(platoonChat.IncludesPlayer(mate));
    EXPECT_FALSE(platoonChat.IncludesPlayer(other)) << "another platoon";
    EXPECT_TRUE(rules_->GetChatDestinationSet(other, 2, true).IsEmpty()) << "a dead spectator in platoon mode";
}

// A voice group starts from the players known to the network and loses those who muted the talker,
// those whom the talker muted, and those banned from voice. Each step reads as a mask of three
// consoles, beginning at 0x7.
TEST_F(RulesTest, VoiceGroupsLeaveOutMutedAndBannedPlayers) {
    PlayersNetwork network;
    IVokNetworkMgr* previous = IVokNetworkMgr::Set(&network);
    PlayThreeSystemsOnTheRules();
    const KQPlayerID me = rules_->GetLocalPlayerID(0);
    EXPECT_TRUE(rules_->GetVoiceChatGroup(me, 0).IsEmpty()) << "the network knows no such talker";
    // Until this loop ties the records to consoles, the talker cannot be found among them, and the
    // group is empty as checked just before.
    for (KQSystemIDValue s = 0; s < 3; ++s) {
        network.mPlayers[s].SetSystemID(s);
        network.mPlayers[s].SetControllerIdx(0);
    }
    rules_->SetPlayerDead(KQPlayerID::Make(2, 0));  // voice goes by the mode alone
    EXPECT_EQ(rules_->GetVoiceChatGroup(me, 0).GetSystemIDSet(), 0x7u);
    // Console 1 drops out: 0x7 without 0x2 is 0x5. Muting works on the listener's record here, so
    // the talker need not have muted anyone.
    network.mPlayers[1].GetMutedList().AddPlayer(me);
    EXPECT_EQ(rules_->GetVoiceChatGroup(me, 0).GetSystemIDSet(), 0x5u) << "system 1 muted the talker";
    // Emptied first, so that the ban set below is the only thing that can keep console 1 out. The
    // talker's own list then removes console 2, and only the talker's console, 0x1, is left.
    network.mPlayers[1].GetMutedList().Clear();
    network.mPlayers[0].GetMutedList().AddPlayer(KQPlayerID::Make(2, 0));
    network.mPlayers[1].SetVoiceBanned(true);
    EXPECT_EQ(rules_->GetVoiceChatGroup(me, 0).GetSystemIDSet(), 0x1u) << "muted by the talker, and banned";
    IVokNetworkMgr::Set(previous);
}

// On the server's change from PostAction to PreAction, random teams send one assignment per known
// player. Record 1 is left without a system on purpose, so three records give two messages.
TEST_F(RulesTest, RandomTeamsPutEveryPlayerInNoSquadAfterTheGame) {
    PlayersNetwork network;
    IVokNetworkMgr* previous = IVokNetworkMgr::Set(&network);
    network.mPlayers[0].SetSystemID(0);
    network.mPlayers[0].SetControllerIdx(0);
    network.mPlayers[2].SetSystemID(2);
    network.mPlayers[2].SetControllerIdx(1);
    VokGameInfo info;
    // The state manager holds a plain pointer to this local object, so it is set back to null
    // before the test returns.
    state_.mGameDescription = &info;
    Recorder assignments({kMsgID_MPTeamAssignment});
    StateChanged(kPreActionServer, kPostActionServer);
    EXPECT_TRUE(Take().empty()) << "random teams are off";
    info.SetRandomTeams(true);
    // The same change of state as before, now with the option on; the two runs differ in nothing
    // else.
    StateChanged(kPreActionServer, kPostActionServer);
    EXPECT_EQ(Take(), (std::vector<std::string>{"337 c0 ?", "337 c66 ?"})) << "a record without a system is skipped";
    state_.mGameDescription = nullptr;
    IVokNetworkMgr::Set(previous);
}

TEST_F(RulesTest, TheLeaderUpdateIsARegisteredClass) {
    // The object is made from its class ID alone, as a reader of a stream has to do. The ASSERT
    // stops the test on null, since the lines after it use the pointer, and Release gives up the
    // reference the test was handed.
    KQStreamable* made = IKQClassUtils::Get()->CreateObject(kClassID_UpdatePlatoonLeaderData);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetClassID(), kClassID_UpdatePlatoonLeaderData);
    static_cast<KQObject*>(made)->Release();
}

// Eighteen entries are filled, with the inviter being the ID modulo 2, so each of inviters 0 and 1
// owns nine. Shifting the IDs by 40 bits leaves their low 32 bits at zero, so friends are told
// apart only if the full 64 bits are kept and compared.
TEST_F(RulesTest, InvitedFriendsFillEighteenEntriesAndAreReleasedByInviter) {
    for (std::uint64_t id = 1; id <= kMaxInvitedFriends; ++id)
        EXPECT_TRUE(rules_->AddInvitedFriend(id << 40, static_cast<std::uint8_t>(id % 2)));
    EXPECT_FALSE(rules_->AddInvitedFriend(99, 0));
    EXPECT_TRUE(rules_->IsNotInvitedFriend(0)) << "0 names no friend";
    EXPECT_TRUE(rules_->SetInvitedFriendAnswer(std::uint64_t{3} << 40, 7));
    EXPECT_EQ(rules_->CountUnansweredInvitations(), kMaxInvitedFriends - 1);
    // The nine even IDs belong to inviter 0 and go together. Friend 3 belongs to inviter 1 and is
    // freed next through its answer, 7, so 18 - 9 - 1 = 8 unanswered invitations remain.
    EXPECT_EQ(rules_->RemoveInvitationsOf(0), 9u);
    EXPECT_TRUE(rules_->FreeAnsweredInvitation(7));
    EXPECT_FALSE(rules_->IsInvitedFriend(std::uint64_t{3} << 40));
    EXPECT_EQ(rules_->CountUnansweredInvitations(), 8u);
    // The old state is a single player shell and the new one a server state. Clearing here keeps
    // invitations from carrying over into the newly hosted game.
    StateChanged(kPreActionServer, IVokStateMgr::MakeGameState(kGameStatePhase_Shell, kGameStateMode_SinglePlayer, 0, 0));
    EXPECT_EQ(rules_->CountUnansweredInvitations(), 0u) << "becoming a server clears them";
}

// --- Streamed form.

void Put32(std::string& s, std::uint32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); }
void Put8(std::string& s, std::uint8_t v) { s.push_back(static_cast<char>(v)); }

// A stream with the counts given and as many records as `records` says follow.
std::string RulesStream(std::uint32_t companies, std::uint8_t humans, std::uint32_t objectives,
                        std::uint32_t decorations, std::uint32_t records) {
    // Builds the bytes in the order the reader takes them, in the byte order of the machine. Each
    // count is written as given, but only min(count, records) records follow, so a small `records`
    // makes a stream that promises more than it holds; 99 is enough to complete the small counts
    // used here.
    std::string s;
    Put8(s, 1);
    Put32(s, 90);
    Put8(s, 0);
    Put32(s, companies);
    for (std::uint32_t i = 0; i < std::min(companies, records); ++i) {
        // The company writes itself, so this part of the stream follows the class's own format
        // instead of repeating it here.
        Company company(KQString("Hawk"), 0);
        company.SetScore(7);
        company.AddPlatoon(0, KQString("First"))->AddFireTeam(0, KQString("Alpha"))->AddMember(0, 40);
        std::ostringstream out;
        company.Write(out);
        s += out.str();
    }
    Put8(s, 1);
    Put32(s, 2);
    // Read back as a signed number this is -1, the value the round trip expects for the end game
    // movie.
    Put32(s, 0xFFFFFFFFu);
    // Eight toggle bytes with only index 2 set; it comes back as superman being on.
    for (int i = 0; i < 8; ++i) Put8(s, i == 2 ? 1 : 0);
    Put32(s, 3);
    // The number of human players is a single byte, unlike the 32-bit counts around it, so 255 is
    // the largest a stream can claim.
    Put8(s, humans);
    for (std::uint32_t i = 0; i < std::min<std::uint32_t>(humans, records); ++i) {
        // Each human entry takes 15 bytes: three 32-bit values and three single bytes, the last of
        // them different for each entry.
        Put32(s, 0), Put32(s, 1), Put32(s, 2), Put8(s, 1), Put8(s, 0), Put8(s, static_cast<std::uint8_t>(i));
    }
    Put32(s, objectives);
    for (std::uint32_t i = 0; i < std::min(objectives, records); ++i) Put32(s, i), Put32(s, 1);
    Put32(s, decorations);
    for (std::uint32_t i = 0; i < std::min(decorations, records); ++i) Put32(s, i), Put32(s, 5);
    // The path is stored as its length and its characters without a terminator. With the float
    // after it, the stream's tail is 4 + 4 + 4 = 12 bytes, and two tests below rely on that when
    // they cut or patch the end.
    Put32(s, 4);
    s += "m.bk";
    const float elapsed = 12.5f;
    s.append(reinterpret_cast<const char*>(&elapsed), 4);
    return s;
}

// Reads a full stream, checks the values through the getters, then writes the rules and compares
// bytes. The second half also catches a field that is read and written consistently but in the
// wrong place.
TEST_F(RulesTest, TheStreamedFormRoundTrips) {
    std::istringstream in(RulesStream(2, 3, 1, 2, 99));
    ASSERT_TRUE(rules_->ReadRules(in));
    EXPECT_EQ(rules_->GetNumberOfCompanies(), 2u);
    EXPECT_EQ(rules_->GetCompany(1)->GetScore(), 7);
    EXPECT_EQ(rules_->GetCompany(1)->GetPlatoon(0)->GetMemberID(0), 40);
    EXPECT_EQ(rules_->GetHumanPlayerCount(), 3u);
    EXPECT_EQ(rules_->GetHumanEntry(2)->mPlayerID, 2);
    EXPECT_EQ(rules_->GetHumanEntry(2)->mUsed, 1);
    // Entry 3 lies just past the three that were read. It can still be asked for and reports
    // itself as unused.
    EXPECT_EQ(rules_->GetHumanEntry(3)->mUsed, 0);
    EXPECT_EQ(rules_->IsSupermanOn(), 1);
    EXPECT_EQ(rules_->GetDifficultyLevel(), 3);
    EXPECT_EQ(rules_->GetEndGameMovie(), -1);
    EXPECT_EQ(rules_->GetNumberOfDecorations(), 2u);
    EXPECT_STREQ(rules_->GetEndGameMovieName().CStr(), "m.bk");
    EXPECT_FLOAT_EQ(rules_->GetMissionElapsedAtSync(), 12.5f);

    // Written back (with no mission clock running the elapsed time is now - start).
    std::ostringstream out;
    rules_->Write(out);
    std::string expected = RulesStream(2, 3, 1, 2, 99);
    // Drops the final float, the elapsed time, from the expected bytes. It is computed when
    // writing and so need not equal the 12.5 that was read.
    expected.resize(expected.size() - 4);
    EXPECT_EQ(out.str().substr(0, expected.size()), expected);
}

// A reader must check counts before it acts on them and must not leave half a stream applied. Each
// case therefore looks for the line naming the reason and for rules that are still those of the
// good stream.
TEST_F(RulesTest, StreamsWithCountsPastTheTableOrTheBytesLeftAreRefusedWhole) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* line;
    };
    // The 17 players have their records in the stream, so the table's size alone refuses them. The
    // decorations fail on length: 1000 entries need 8000 bytes and two entries bring 16. The cut
    // keeps 40 bytes, ending 30 bytes after the 10-byte head.
    const Case cases[] = {
        {"17 human players", RulesStream(0, 17, 0, 0, 99), "human-player count 17"},
        {"255 human players", RulesStream(0, 255, 0, 0, 0), "human-player count 255"},
        {"companies past the bytes", RulesStream(0x40000000, 0, 0, 0, 0), "company count"},
        {"objectives past the bytes", RulesStream(0, 0, 0xFFFFFFFF, 0, 0), "objective count"},
        {"decorations past the bytes", RulesStream(0, 0, 0, 1000, 2), "decoration count"},
        {"cut in the middle", RulesStream(1, 1, 1, 1, 99).substr(0, 40), "not read"},
        {"empty", "", "stream ends early"},
    };
    // One of each is loaded first. Most cases carry 0 companies or 0 objectives, so a partly
    // applied stream would show up as a count other than 1.
    std::istringstream good(RulesStream(1, 1, 1, 1, 99));
    ASSERT_TRUE(rules_->ReadRules(good));
    for (const Case& c : cases) {
        log_.Clear();
        std::istringstream in(c.bytes);
        EXPECT_FALSE(rules_->ReadRules(in)) << c.name;
        EXPECT_NE(log_.Text().find(c.line), std::string::npos) << c.name << ": " << log_.Text();
        EXPECT_EQ(rules_->GetNumberOfCompanies(), 1u) << c.name << ": nothing replaced";
        EXPECT_EQ(rules_->GetHumanPlayerCount(), 1u) << c.name;
        EXPECT_EQ(rules_->GetNumberOfObjectives(), 1u) << c.name;
    }
    // A path longer than the stream holds.
    std::string longPath = RulesStream(0, 0, 0, 0, 0);
    // Twelve bytes from the end stands the path's length. The new bytes, lowest first, read as
    // 0x7FFFFFFF, about two billion characters, with only eight bytes left behind it.
    longPath.replace(longPath.size() - 12, 4, std::string("\xFF\xFF\xFF\x7F", 4));
    std::istringstream in(longPath);
    EXPECT_FALSE(rules_->ReadRules(in));
}

// A saved game's part is read into scratch: nothing changes until it is applied, and a
// dropped or refused one never changes anything.
TEST_F(RulesTest, ASavedPartChangesNothingUntilApplied) {
    // The rules in force hold one company and one human player, the saved part two and three, so
    // the getters tell at each point which of the two is in use.
    std::istringstream good(RulesStream(1, 1, 1, 1, 99));
    ASSERT_TRUE(rules_->ReadRules(good));
    std::istringstream saved(RulesStream(2, 3, 1, 2, 99));
    ASSERT_TRUE(rules_->ReadSaved(saved));
    EXPECT_EQ(rules_->GetNumberOfCompanies(), 1u);
    EXPECT_EQ(rules_->GetHumanPlayerCount(), 1u);
    rules_->ApplySaved();
    EXPECT_EQ(rules_->GetNumberOfCompanies(), 2u);
    EXPECT_EQ(rules_->GetHumanPlayerCount(), 3u);
    rules_->ApplySaved();  // taken once
    EXPECT_EQ(rules_->GetNumberOfCompanies(), 2u);

    std::istringstream dropped(RulesStream(1, 1, 1, 1, 99));
    ASSERT_TRUE(rules_->ReadSaved(dropped));
    // The dropped stream was valid and held one company. Applying after the drop has nothing to
    // take, so the count stays at 2 instead of falling to 1.
    rules_->DropSaved();
    rules_->ApplySaved();
    EXPECT_EQ(rules_->GetNumberOfCompanies(), 2u);
    std::istringstream cut(RulesStream(1, 1, 1, 1, 99).substr(0, 40));
    EXPECT_FALSE(rules_->ReadSaved(cut));
    // The stream itself is left in a failed state as well, so a caller reading several parts from
    // it can notice the failure there too.
    EXPECT_FALSE(cut);
    rules_->ApplySaved();
    EXPECT_EQ(rules_->GetNumberOfCompanies(), 2u);
}

// Covers the life of the single instance: created once, returned unchanged by a second Create,
// gone after Destroy. The recorder is set up first so that the assertion raised by the second
// Create is recorded and can be checked.
TEST(GameConstants, NullIndicesFrameTimeAndASingleInstance) {
    tavrin::test::AssertRecorder asserts;
    VokConstants* constants = VokConstants::Create("Tavrin", 1);
    EXPECT_EQ(constants->GetNullIndex(), 65535);
    EXPECT_EQ(constants->GetNullMissionFileIndex(), 65535);
    EXPECT_EQ(constants->GetNullTableIndex(), 65535);
    EXPECT_EQ(constants->GetNullDataIndex(), 65535);
    // One sixtieth of a second, 1/60 rounded to a float.
    EXPECT_EQ(constants->GetFrameTime(), 0.016666668f);
    EXPECT_EQ(constants->GetSoldierUpdateValueSquared(), 4.0f);
    EXPECT_EQ(constants->GetUpAxis().y, -1.0f);
    EXPECT_EQ(constants->GetMovementTypeFactor(3), 0.8f);
    EXPECT_STREQ(constants->GetPlatoonSuffix().CStr(), "_Platoon");
    // A changed value marks this instance. If the second Create built the constants anew, the
    // field of view would be back at its default and the check after it would fail.
    constants->SetDefaultFieldOfView(1.0f);
    EXPECT_EQ(VokConstants::Create("Other", 0), constants);
    EXPECT_TRUE(asserts.Fired("mVokConstants == NULL"));
    EXPECT_EQ(VokConstants::Get()->GetDefaultFieldOfView(), 1.0f);
    // Destroy ends the instance that `constants` points to, so the pointer is not used after this
    // line and Get reports null.
    VokConstants::Destroy();
    EXPECT_EQ(VokConstants::Get(), nullptr);
}

}  // namespace
}  // namespace state_test
