// The players' table and the physical systems from the host's system messages, the chat
// master's relay, the lobby assignments only the host may send, and for every handler with a
// rule: the right sender takes effect, a wrong one changes nothing and logs, and a malformed
// message is dropped with a line.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "frame/messages/KQMessageSend.h"
#include "netgame/NetgameManagerFixture.h"
#include "state/IVokStateMgr.h"

namespace {

using netgame_test::ManagerTest;
using netgame_test::RecordingSet;
using netgame_test::Seen;

// Messages are put in by two helpers: Arrive gives a message the sender named in the call, while
// Local sends it as this console. Watch records chosen ids, and SeenOf returns what was recorded
// for one of them.
class PlayersTest : public ManagerTest {
protected:
    void SetUp() override {
        ManagerTest::SetUp();
        Systems(3, 1);  // a client of host 0, unless a test hosts
    }
    // The payload order is the one the chat handlers expect, with the speaking player's id first.
    // It is static so that the lambdas without captures in the case tables can call it.
    static void Chat(KQGameMessage* chat, std::uint8_t sender) {
        chat->AddPayload(sender);
        chat->AddPayload(static_cast<char>(0));
        chat->AddPayload(u"hello");
        chat->AddPayload(static_cast<char>(0));
    }
    // Searches everything logged since the test began, so a text that was found once keeps being
    // found. A test that needs a fresh line has to remember the log's length, as
    // WrongSendersChangeNothingAndLog does.
    bool Logged(const std::string& text) const { return log_.Text().find(text) != std::string::npos; }
};

TEST_F(PlayersTest, ASystemsPlayersTakeTheLowestFreeEntriesAndSuffixes) {
    Watch({kMsgID_LocalTextChat, kMsgID_PlayersListUpdated});
    // The second argument has one bit per controller: 0x5 yields two players in entries 0 and 1,
    // and the player of system 2 then takes entry 2.
    AddSystem(1, 0x5);  // controllers 0 and 2
    AddSystem(2, 0x1);
    EXPECT_EQ(manager_->GetPlayerCount(), 3);
    EXPECT_EQ(manager_->GetLastPlayerIndex(), 2);
    // Players of one system share a gamertag, so the unique name numbers them from 1 in the order
    // of their entries. The number is not the controller: (B2) is controller 2 here, but would be
    // controller 1 for a mask of 0x3.
    EXPECT_EQ(manager_->GetPlayerInfoAt(0)->GetUniqueName(), KQString("Sam(B1)"));
    EXPECT_EQ(manager_->GetPlayerInfoAt(1)->GetUniqueName(), KQString("Sam(B2)"));
    EXPECT_TRUE(manager_->GetPlayerInfoAt(2)->GetUniqueName().IsEmpty()) << "a lone player has no suffix";
    EXPECT_EQ(manager_->GetPlayerInfoAt(1)->GetNetManagerIndex(), 1);
    EXPECT_EQ(manager_->GetPlayerStateAt(0), 1);
    EXPECT_EQ(manager_->GetPlayerName(KQPlayerID::Make(1, 2)), KQString("Sam(B2)"));
    std::uint8_t ids[4] = {};
    ASSERT_EQ(manager_->GetPlayerIDsOfSystem(1, ids), 2);
    EXPECT_EQ(ids[0], KQPlayerID::Make(1, 0).GetByte());
    EXPECT_EQ(ids[1], KQPlayerID::Make(1, 2).GetByte());
    // An index below the table, one too large, and entry 3, which is free, all give the undefined
    // id. Callers can thus pass an index without checking it first.
    EXPECT_EQ(manager_->GetPlayerIDAt(-1), kPlayerID_Undefined);
    EXPECT_EQ(manager_->GetPlayerIDAt(64), kPlayerID_Undefined);
    EXPECT_EQ(manager_->GetPlayerIDAt(3), kPlayerID_Undefined);
    EXPECT_EQ(manager_->GetPlayerIndex(KQPlayerID(kPlayerID_Undefined)), -1);
    EXPECT_EQ(manager_->GetPlayerState(KQPlayerID::Make(5, 0)), -1);
    // The host announces the arrivals; a client's list is updated once per message.
    EXPECT_TRUE(SeenOf(kMsgID_LocalTextChat).empty());
    // Two messages came for three players, so the update is sent per message and not per player.
    ASSERT_EQ(SeenOf(kMsgID_PlayersListUpdated).size(), 2u);
    // The first payload tells an arrival, true, from a departure, false.
    EXPECT_EQ(SeenOf(kMsgID_PlayersListUpdated)[0].payloads[0], "true");

    Local(kMsgID_RemoveLogicalSystem, [](KQGameMessage* remove) {
        remove->AddPayload(static_cast<char>(1));
        remove->AddPayload(kSystemChannel_Players);
        remove->AddPayload(kSystemScope_Slaves);
    });
    // Only the player of system 2 is left; both entries of system 1 went with the one message.
    EXPECT_EQ(manager_->GetPlayerCount(), 1);
    EXPECT_EQ(manager_->CountPlayersOfSystem(1), 0);
    EXPECT_EQ(SeenOf(kMsgID_PlayersListUpdated).back().payloads[0], "false");
}

TEST_F(PlayersTest, QueriesOfASystemStopAtFourButCountEveryPlayer) {
    // Two rounds of four controllers give system 1 eight entries, more than one console would
    // normally have.
    for (KQSystemIDValue round = 0; round < 2; ++round) AddSystem(1, 0xF);
    EXPECT_EQ(manager_->CountPlayersOfSystem(1), 8);
    // The array has four places, so the query must stop there even though the count above is 8.
    // Writing all eight would run past its end.
    std::uint8_t ids[4] = {};
    EXPECT_EQ(manager_->GetPlayerIDsOfSystem(1, ids), 4);
}

TEST_F(PlayersTest, ARecordWithAnIndexOutOfRangeOrInUseIsRefused) {
    AddSystem(1, 0x1);
    // Sends a record for system 2 that asks for a given table index. The host is the sender, so a
    // refusal is due to the index and not to the sender's rights.
    auto add = [&](std::uint8_t index) {
        Arrive(kMsgID_AddLogicalSystem, 0, [&](KQGameMessage* msg) {
            msg->AddPayload(static_cast<char>(2));
            msg->AddPayload(kSystemChannel_Players);
            msg->AddPayload(kSystemScope_Slaves);
            msg->AddPayload(0);
            // The three records all ask for the same index, so this also shows that the surplus
            // ones are not tried in further entries.
            for (int i = 0; i < 3; ++i) {  // more records than the one flagged controller
                VokPlayerInfo* info = VokPlayerInfo::Create();
                info->SetSystemID(2);
                info->SetControllerIdx(0);
                info->SetNetManagerIndex(index);
                msg->AddPayload(static_cast<KQObject*>(info));
                // The reference from Create is given back once the record is in the message.
                info->Release();
            }
        });
    };
    // 70 is beyond the table, and 0 is already held by the player of system 1.
    add(70);
    add(0);
    EXPECT_EQ(manager_->GetPlayerCount(), 1);
    EXPECT_TRUE(Logged("player index 70 of system 2 is out of range or in use, player refused")) << log_.Text();
    EXPECT_TRUE(Logged("player index 0 of system 2 is out of range or in use"));
    add(9);
    EXPECT_EQ(manager_->GetPlayerCount(), 2) << "one record per flagged controller";
    EXPECT_TRUE(manager_->IsPlayerActiveAt(9));
}

TEST_F(PlayersTest, RemovalsOfPlayersAndSystems) {
    Watch({kMsgID_RemovePhysicalSystem});
    // A system without a physical type: nothing.
    Local(kMsgID_RemovePlayer, [](KQGameMessage* remove) {
        remove->AddPayload(static_cast<char>(2));
        remove->AddPayload(static_cast<short>(6));
    });
    // System 2 has no physical type yet, so the request has nothing to remove and no message
    // follows.
    EXPECT_TRUE(SeenOf(kMsgID_RemovePhysicalSystem).empty());
    Arrive(kMsgID_AddPhysicalSystem, 0, [](KQGameMessage* add) {
        add->AddPayload(static_cast<char>(2));
        add->AddPayload(kPhysicalSystem_Client);
        add->AddPayload(static_cast<unsigned char>(1));
    });
    EXPECT_EQ(manager_->GetPhysicalSystemType(2), kPhysicalSystem_Client);
    // The removed system itself may ask; the type goes with the removal.
    Arrive(kMsgID_RemovePlayer, 2, [](KQGameMessage* remove) {
        remove->AddPayload(static_cast<char>(2));
        remove->AddPayload(static_cast<short>(15));
    });
    ASSERT_EQ(SeenOf(kMsgID_RemovePhysicalSystem).size(), 1u);
    // The removal names the system, the type it had, 0 for a client, and the reason from the
    // request. The type has to be read before the entry is cleared, which the next check shows has
    // happened by then.
    EXPECT_EQ(SeenOf(kMsgID_RemovePhysicalSystem)[0].payloads, (std::vector<std::string>{"2", "0", "15"}));
    EXPECT_EQ(manager_->GetPhysicalSystemType(2), -1);
    // The local system's removal keeps its reason.
    Arrive(kMsgID_RemovePhysicalSystem, 0, [](KQGameMessage* remove) {
        remove->AddPayload(static_cast<char>(1));
        remove->AddPayload(kPhysicalSystem_Client);
        remove->AddPayload(static_cast<short>(14));
    });
    // System 1 is this console, so the manager keeps the removal and its reason apart from the
    // table.
    EXPECT_TRUE(manager_->WasLocalSystemRemoved());
    EXPECT_EQ(manager_->GetLocalRemovalReason(), 14);
}

TEST_F(PlayersTest, APlayerStateReachesEveryPlayerOfTheSystem) {
    AddSystem(1, 0x3);
    AddSystem(2, 0x1);
    Arrive(kMsgID_SetPlayerState, 0, [](KQGameMessage* state) {
        // The number names a system and not a player: entries 0 and 1 both belong to system 1,
        // while entry 2 keeps its starting state of 1.
        state->AddPayload(static_cast<unsigned char>(1));
        state->AddPayload(7);
    });
    EXPECT_EQ(manager_->GetPlayerStateAt(0), 7);
    EXPECT_EQ(manager_->GetPlayerStateAt(1), 7);
    EXPECT_EQ(manager_->GetPlayerStateAt(2), 1);
}

TEST_F(PlayersTest, TheChatMasterDropsRelaysAndShows) {
    Systems(3, 0);
    // Makes this console the chat master, the role that decides about raw chat. Without it the
    // relay below would not be this console's task.
    rules_.SetPlayerIDSet(kSystemChannel_Chat, kSystemScope_Master, KQPlayerIDSet::OfSystem(0, 1));
    Watch({kMsgID_RemoteTextChat});
    RecordingSet* set = Host();
    ASSERT_NE(set, nullptr);
    // A speaker on system 1 and one on this console. The master treats the two differently: it
    // shows the chat of the first here and merely relays that of the second.
    const std::uint8_t remote = KQPlayerID::Make(1, 0).GetByte();
    const std::uint8_t local = KQPlayerID::Make(0, 0).GetByte();
    // A sender not among the recipients: dropped.
    rules_.chatRecipients = KQPlayerIDSet::OfSystem(2, 1);
    Arrive(kMsgID_RawTextChat, 1, [&](KQGameMessage* chat) { Chat(chat, remote); });
    EXPECT_TRUE(set->sent.empty());
    EXPECT_TRUE(SeenOf(kMsgID_RemoteTextChat).empty());
    // From another console to this console's players and system 2: relayed and shown.
    rules_.chatRecipients = KQPlayerIDSet::Union(KQPlayerIDSet::OfSystem(0, 1),
                                                 KQPlayerIDSet::Union(KQPlayerIDSet::OfSystem(1, 1), KQPlayerIDSet::OfSystem(2, 1)));
    Arrive(kMsgID_RawTextChat, 1, [&](KQGameMessage* chat) { Chat(chat, remote); });
    ASSERT_EQ(set->sent.size(), 1u);
    // Of systems 0, 1 and 2, this console shows the chat itself and system 1 is where it came
    // from, so a single copy goes to 2.
    EXPECT_EQ(set->sent[0].destination, 2);
    EXPECT_EQ(SeenOf(kMsgID_RemoteTextChat).size(), 1u);
    // From a local player: relayed only (to 1 and 2).
    Local(kMsgID_LocalTextChat, [&](KQGameMessage* chat) { Chat(chat, local); });
    // Two more copies bring the count from 1 to 3, while the number of chats shown stays at 1.
    EXPECT_EQ(set->sent.size(), 3u);
    EXPECT_EQ(SeenOf(kMsgID_RemoteTextChat).size(), 1u);
    // A player id of a system beyond 17 is never taken.
    Arrive(kMsgID_RawTextChat, 1, [&](KQGameMessage* chat) { Chat(chat, 40); });
    // With the controller in the top two bits, 40 is controller 0 of system 40. The chat leaves no
    // copy behind.
    EXPECT_EQ(set->sent.size(), 3u);
}

TEST_F(PlayersTest, LobbyAssignmentsComeFromTheHostOnly) {
    AddSystem(2, 0x1);
    const std::uint8_t player = KQPlayerID::Make(2, 0).GetByte();
    // Points at the entry in the manager's table, so the checks below see a change as soon as the
    // handler has made it.
    VokPlayerInfo* info = manager_->GetPlayerInfoAt(0);
    // One row per assignment: fill writes the payloads, applied tells whether the player shows the
    // change, and refusal is the line a wrong sender must cause.
    struct Case {
        std::uint16_t id;
        const char* refusal;
        std::function<void(KQGameMessage*)> fill;
        std::function<bool()> applied;
    };
    const Case cases[] = {
        {kMsgID_MPTeamAssignment, "VokNetworkMgr::HandleMPTeamAssignment - Only server should send this",
         [&](KQGameMessage* m) { m->AddPayload(player), m->AddPayload(1); }, [&] { return info->GetSquad() == 1; }},
        {kMsgID_ObserverModeAssignment, "VokNetworkMgr::HandleObserverModeAssignment - Only server should send this",
         [&](KQGameMessage* m) { m->AddPayload(player), m->AddPayload(true); }, [&] { return info->StartedAsObserver(); }},
        {kMsgID_PlayerReadyAssign, "VokNetworkMgr::HandlePlayerReadyAssign - Only server should send this",
         [&](KQGameMessage* m) { m->AddPayload(player), m->AddPayload(true); }, [&] { return info->IsReady(); }},
        {kMsgID_PlayerNameUpdate, "VokNetworkMgr:: - Only server should send this",
         [&](KQGameMessage* m) { m->AddPayload(player), m->AddPayload("Ann"); },
         [&] { return info->GetName() == KQString("Ann"); }},
        {kMsgID_PlayerUsingVoiceOverSpeakers,
         "VokNetworkMgr::HandlePlayerUsingVoiceThroughSpeakers - Only server should send this",
         [&](KQGameMessage* m) { m->AddPayload(player), m->AddPayload(true); },
         [&] { return info->IsVoiceThroughSpeakers(); }},
        {kMsgID_PlatoonLeaderVoteAssignment,
         "VokNetworkMgr::HandlePlatoonLeaderVoteAssignment - Only server should send this",
         [&](KQGameMessage* m) { m->AddPayload(player), m->AddPayload(player); },
         [&] { return info->GetPlatoonLeaderVote() == player; }},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.id);
        // The wrong sender is system 2, to which the player belongs. Not even a player's own
        // console may assign these values; it takes the host, system 0, with the very same
        // payloads.
        Arrive(each.id, 2, each.fill);
        EXPECT_FALSE(each.applied());
        EXPECT_TRUE(Logged(each.refusal)) << log_.Text();
        Arrive(each.id, 0, each.fill);
        EXPECT_TRUE(each.applied());
    }
    // Bounds: a squad outside 0-2 and an overlong name are refused.
    Arrive(kMsgID_MPTeamAssignment, 0, [&](KQGameMessage* m) { m->AddPayload(player), m->AddPayload(3); });
    // 3 is the first squad number out of range, and the earlier assignment must survive the
    // refusal.
    EXPECT_EQ(info->GetSquad(), 1);
    Arrive(kMsgID_PlayerNameUpdate, 0, [&](KQGameMessage* m) { m->AddPayload(player), m->AddPayload("ABCDEFGHIJKLMNOPQ"); });
    // The refused name has 17 characters. It is not cut to fit: the old name stays.
    EXPECT_EQ(info->GetName(), KQString("Ann"));
}

TEST_F(PlayersTest, WrongSendersChangeNothingAndLog) {
    // There is no column for the expected effect, since every row must have none. The checks after
    // the loop look at the state that the rows tried to change.
    struct Case {
        std::uint16_t id;
        KQSystemIDValue sender;
        std::function<void(KQGameMessage*)> fill;
    };
    const Case cases[] = {
        {kMsgID_AddPhysicalSystem, 2, [](KQGameMessage* m) { m->AddPayload(static_cast<char>(2)), m->AddPayload(short{0}); }},
        {kMsgID_SetPlayerState, 2, [](KQGameMessage* m) { m->AddPayload(static_cast<unsigned char>(0)), m->AddPayload(9); }},
        {kMsgID_LocalTextChat, 2, [](KQGameMessage* m) { Chat(m, KQPlayerID::Make(2, 0).GetByte()); }},
        // Chat in the name of a player of system 0, from system 2.
        {kMsgID_RawTextChat, 2, [](KQGameMessage* m) { Chat(m, KQPlayerID::Make(0, 0).GetByte()); }},
        {kMsgID_PasswordReply, 2, [](KQGameMessage* m) { m->AddPayload(static_cast<unsigned char>(0)), m->AddPayload("x"); }},
        {kMsgID_MasterSynchStart, 2, [](KQGameMessage* m) { m->AddPayload(1), m->AddPayload(1); }},
        // Another console removes system 0, and this one.
        {kMsgID_RemovePlayer, 2, [](KQGameMessage* m) { m->AddPayload(static_cast<char>(0)), m->AddPayload(short{6}); }},
        {kMsgID_RemovePhysicalSystem, 2,
         [](KQGameMessage* m) { m->AddPayload(static_cast<char>(1)), m->AddPayload(short{1}), m->AddPayload(short{6}); }},
    };
    // Gives system 0 a player and a type, so there is something that the messages from system 2
    // could wrongly alter or remove.
    AddSystem(0, 0x1);
    Arrive(kMsgID_AddPhysicalSystem, 0, [](KQGameMessage* add) {
        add->AddPayload(static_cast<char>(0));
        add->AddPayload(kPhysicalSystem_Host);
    });
    // Watching starts after the preparation, so the counts at the end cover the messages of the
    // table alone.
    Watch({kMsgID_RawTextChat, kMsgID_RemoteTextChat, kMsgID_RemovePhysicalSystem});
    for (const Case& each : cases) {
        SCOPED_TRACE(each.id);
        // Remembers the length of the log so that each row has to produce its own "dropped" line
        // and cannot pass on that of an earlier row.
        const std::size_t lines = log_.Text().size();
        Arrive(each.id, each.sender, each.fill);
        EXPECT_NE(log_.Text().find("dropped", lines), std::string::npos) << log_.Text().substr(lines);
    }
    // These checks match the rows: the type that system 2 tried to add for itself, the host's
    // type, the player state that was to become 9, this console's removal, and the synchronisation
    // start.
    EXPECT_EQ(manager_->GetPhysicalSystemType(2), -1);
    EXPECT_EQ(manager_->GetPhysicalSystemType(0), kPhysicalSystem_Host);
    EXPECT_EQ(manager_->GetPlayerStateAt(0), 1);
    EXPECT_FALSE(manager_->WasLocalSystemRemoved());
    EXPECT_FALSE(manager_->GetSynchRecord(1).mIsActive);
    // Only the arriving messages themselves reached the recorders.
    EXPECT_EQ(SeenOf(kMsgID_RawTextChat).size(), 1u);
    EXPECT_TRUE(SeenOf(kMsgID_RemoteTextChat).empty());
    // The one removal is the message from the table itself. The refused kMsgID_RemovePlayer must
    // not have caused a second.
    EXPECT_EQ(SeenOf(kMsgID_RemovePhysicalSystem).size(), 1u);
}

TEST_F(PlayersTest, MalformedSystemMessagesAreDroppedWithALine) {
    struct Case {
        std::uint16_t id;
        std::function<void(KQGameMessage*)> fill;
        const char* line;
    };
    // Each text is a part of the expected line that names the message or the fault. The rows cover
    // missing payloads, payloads of the wrong type and system numbers outside the range.
    const Case cases[] = {
        {kMsgID_AddLogicalSystem, [](KQGameMessage*) {}, "malformed kMsgID_AddLogicalSystem"},
        {kMsgID_AddLogicalSystem, [](KQGameMessage* m) { m->AddPayload(static_cast<char>(70)); }, "system 70 out of range"},
        {kMsgID_AddLogicalSystem,
         [](KQGameMessage* m) {
             // The header is valid here. The fault is the last payload, an int where a player
             // record belongs, so the handler must check the type of the object before using it as
             // one.
             m->AddPayload(static_cast<char>(1)), m->AddPayload(kSystemChannel_Players), m->AddPayload(kSystemScope_Slaves),
                 m->AddPayload(0), m->AddPayload(5);
         },
         "is not a player record"},
        {kMsgID_RemoveLogicalSystem, [](KQGameMessage* m) { m->AddPayload(1.0f); }, "malformed kMsgID_RemoveLogicalSystem"},
        {kMsgID_AddPhysicalSystem, [](KQGameMessage* m) { m->AddPayload(static_cast<char>(1)); },
         "malformed kMsgID_AddPhysicalSystem"},
        {kMsgID_RemovePhysicalSystem, [](KQGameMessage* m) { m->AddPayload(static_cast<char>(-1)); }, "out of range"},
        {kMsgID_RemovePlayer, [](KQGameMessage* m) { m->AddPayload(static_cast<char>(1)), m->AddPayload(1); },
         "malformed kMsgID_RemovePlayer"},
        {kMsgID_SetPlayerState, [](KQGameMessage* m) { m->AddPayload(static_cast<char>(1)); }, "malformed kMsgID_SetPlayerState"},
        {kMsgID_RawTextChat, [](KQGameMessage* m) { m->AddPayload(static_cast<unsigned char>(1)); }, "malformed kMsgID_RawTextChat"},
        {kMsgID_MPTeamAssignment, [](KQGameMessage* m) { m->AddPayload(1); }, "malformed kMsgID_MPTeamAssignment"},
        {kMsgID_KickPlayer, [](KQGameMessage* m) { m->AddPayload(1); }, "malformed kMsgID_KickPlayer"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.line);
        // Sent as the host, so that the sender's rights cannot be what stops the message.
        Arrive(each.id, 0, each.fill);
        EXPECT_TRUE(Logged(each.line)) << log_.Text();
    }
    // Some rows fail after a readable beginning; none may leave a half-added player behind.
    EXPECT_EQ(manager_->GetPlayerCount(), 0);
}

TEST_F(PlayersTest, APasswordReplyWithoutAClientSetIsRefused) {
    Local(kMsgID_PasswordReply, [](KQGameMessage* m) {
        m->AddPayload(static_cast<unsigned char>(0));
        m->AddPayload("secret");
    });
    EXPECT_TRUE(Logged("VokNetworkMgr::HandlePasswordReply - mNetworkSet is not a client"));
    // The refusal must not copy the typed password into the log.
    EXPECT_FALSE(Logged("secret"));
}

TEST_F(PlayersTest, TheHostAnnouncesArrivalsAndKicks) {
    Systems(3, 0);
    // A system-link host's network set, which ends the kicked console's link.
    manager_->AddTransition(3, &netgame_test::RecordingSet::Make);
    // Needed before the request below, or the mode makes no set and there is no link to end.
    manager_->SetSystemLinkGame();
    KQSendMessage(kMsgID_GameStateRequest, KQMessageRoute::SendLocal(), [&](KQGameMessage* msg) {
        msg->AddPayloadULong(IVokStateMgr::MakeGameState(1, 3, 25, 0));
        msg->AddPayloadULong(0);
    });
    ASSERT_NE(netgame_test::RecordingSet::Last(), nullptr);
    Watch({kMsgID_RemovePlayer, kMsgID_LocalTextChat});
    AddSystem(2, 0x1, 0);
    ASSERT_EQ(SeenOf(kMsgID_LocalTextChat).size(), 1u);
    // The announcement is a local chat whose speaker is the host's own first player, not the
    // player who arrived.
    EXPECT_EQ(SeenOf(kMsgID_LocalTextChat)[0].payloads[0], std::to_string(KQPlayerID::Make(0, 0).GetByte()));
    Local(kMsgID_KickPlayer, [](KQGameMessage* m) { m->AddPayload(static_cast<unsigned char>(2)); });
    ASSERT_EQ(SeenOf(kMsgID_RemovePlayer).size(), 1u);
    // Reason 6 marks the kick. The same number goes to the set's disconnect in the next check, so
    // the link ends along with the removal.
    EXPECT_EQ(SeenOf(kMsgID_RemovePlayer)[0].payloads, (std::vector<std::string>{"2", "6"}));
    EXPECT_EQ(std::count(bus_test::Log().begin(), bus_test::Log().end(), "set:disconnect:2:6"), 1);
    // The rules manager's own form names the system in a char.
    Local(kMsgID_KickPlayer, [](KQGameMessage* m) { m->AddPayload(static_cast<char>(2)); });
    // The handler takes the system number as an unsigned char or a char, with the same result for
    // both.
    ASSERT_EQ(SeenOf(kMsgID_RemovePlayer).size(), 2u);
    EXPECT_EQ(SeenOf(kMsgID_RemovePlayer)[1].payloads, (std::vector<std::string>{"2", "6"}));
    // A kick from a client, of a system outside the table or of none removes no one.
    Arrive(kMsgID_KickPlayer, 2, [](KQGameMessage* m) { m->AddPayload(static_cast<char>(2)); });
    EXPECT_TRUE(Logged("VokNetworkMgr::HandleKickPlayer - Only server should send this")) << log_.Text();
    Local(kMsgID_KickPlayer, [](KQGameMessage* m) { m->AddPayload(static_cast<char>(70)); });
    Local(kMsgID_KickPlayer, [](KQGameMessage*) {});
    EXPECT_EQ(SeenOf(kMsgID_RemovePlayer).size(), 2u);
    // Two accepted kicks gave two disconnections; the three refused ones added none.
    EXPECT_EQ(std::count(bus_test::Log().begin(), bus_test::Log().end(), "set:disconnect:2:6"), 2);
}

}  // namespace

namespace {

TEST_F(PlayersTest, EndingASessionRemovesEveryPlayerOrThisConsole) {
    Watch({kMsgID_RemovePlayer, kMsgID_MultiplayerSessionClosed});
    VokStateStandIn state;
    IVokStateMgr* previous = IVokStateMgr::Set(&state);
    // The host: one removal per player of another system, reason 14, then the closing.
    Systems(3, 0);
    AddSystem(0, 0x1, 0);
    AddSystem(1, 0x3, 0);
    AddSystem(2, 0x1, 0);
    state.SetGameState(kGameStatePhase_Action, kGameStateMode_MultiplayerServer);
    manager_->EndSession();
    const std::vector<Seen> removals = SeenOf(kMsgID_RemovePlayer);
    // Two players of system 1 and one of system 2 make three. The host's own player is in the
    // table too, but gets no removal.
    ASSERT_EQ(removals.size(), 3u);
    EXPECT_EQ(removals[0].payloads, (std::vector<std::string>{"1", "14"}));
    EXPECT_EQ(removals[2].payloads, (std::vector<std::string>{"2", "14"}));
    EXPECT_EQ(SeenOf(kMsgID_MultiplayerSessionClosed).size(), 1u);
    // A client removes itself, reason 15; single player nothing.
    seen_.clear();
    // This console now acts as system 1, with the table unchanged. One removal is expected
    // although system 1 has two players, since a client names itself once as a system.
    rules_.SetLocalSystemID(1);
    state.SetGameState(kGameStatePhase_Action, kGameStateMode_MultiplayerClient);
    manager_->EndSession();
    ASSERT_EQ(SeenOf(kMsgID_RemovePlayer).size(), 1u);
    EXPECT_EQ(SeenOf(kMsgID_RemovePlayer)[0].payloads, (std::vector<std::string>{"1", "15"}));
    seen_.clear();
    state.SetGameState(kGameStatePhase_Action, kGameStateMode_SinglePlayer);
    manager_->EndSession();
    // In single player neither a removal nor a closing message may be sent.
    EXPECT_TRUE(seen_.empty());
    IVokStateMgr::Set(previous);
}

}  // namespace
