// The network manager through a network set that records every call: its start-up values and
// class table, the choice of adapter class, the fan-out to the destinations and the channel of
// each copy, the two passes of a frame, the set's making and release by the game state, the
// connection states, and its console commands.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/console/ConsoleTestSupport.h"
#include "frame/classes/IKQClassUtils.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "netgame/NetgameFixture.h"
#include "netgame/VokNetworkMgr.h"
#include "netgame/messages/KQGenericMessage.h"
#include "state/IVokStateMgr.h"
#include "transport/library/KQWendmark.h"

namespace {

using bus_test::Log;
using netgame_test::NetRules;
using netgame_test::RecordingSet;

// An adapter class that asks to go unreliably, under a compact class's id.
constexpr std::uint16_t kClassID_Unreliable = 66;
// Serves the sending side alone: WriteBin passes the wrapped game message through unchanged, and
// ReadBin fails whatever the stream holds. A test brings it into play with SetMessageClass, which
// moves a message id from its table class to id 66.
class UnreliableAdapter : public KQAdapterMessage {
public:
    UnreliableAdapter() : KQAdapterMessage(3099) {}
    std::uint16_t GetClassID() const override { return kClassID_Unreliable; }
    KQMessage* Clone() const override { return new UnreliableAdapter(*this); }
    bool IsUnreliable() const override { return true; }
    // Dereferences mGameMessage without a check, so the adapter must already hold its game message
    // when it is written.
    void WriteBin(std::ostream& out) const override { mGameMessage->Write(out); }
    bool ReadBin(std::istream&) override { return false; }
    // The new object is taken as a KQObject first and converts to KQStreamable from there, which
    // gives RegisterClass the factory signature it is passed in SetUp.
    static KQStreamable* Create() { return static_cast<KQObject*>(new UnreliableAdapter()); }
};

// The bus with the real manager in the network's slot.
class NetworkMgrTest : public bus_test::BusTestWith<NetRules, bus_test::RecordingNetwork> {
protected:
    // The order matters: the base makes the bus before the manager is created on it, the port is
    // chosen before Initialize, and the handlers are registered last. A failed Initialize ends the
    // set-up through the ASSERT before anything is registered.
    void SetUp() override {
        BusTestWith::SetUp();
        manager_ = VokNetworkMgr::Create();
        manager_->SetGamePort(0);  // any free port: the tests run side by side
        ASSERT_EQ(manager_->Initialize(), 0);
        // Modes 2 and 3 share one factory, so either multiplayer mode yields a recording set.
        // TransitionsReplaceTheirModeAndRefuseANinth counts on exactly these two entries being
        // present at the start.
        manager_->AddTransition(2, &RecordingSet::Make);
        manager_->AddTransition(3, &RecordingSet::Make);
        IKQClassUtils::Get()->RegisterClass(kClassID_Unreliable, &UnreliableAdapter::Create);
        // The fixture itself is the processor of both messages. Anyone() lets a message through
        // whatever its sender, so a message missing from the log was held back before the handler
        // and not by the handler's rights.
        KQGameMessageHandler<NetworkMgrTest>::Register(this, kMsgID_AddPhysicalSystem, &NetworkMgrTest::Record,
                                                     KQSenderRights::Anyone());
        KQGameMessageHandler<NetworkMgrTest>::Register(this, kMsgID_SynchData, &NetworkMgrTest::Record,
                                                     KQSenderRights::Anyone());
        // Several tests compare the whole log, so lines left by the set-up must not remain in it.
        Log().clear();
    }
    // The two processors are removed first because the bus holds the fixture's address. The
    // manager is deleted while the bus still exists, and the logging switch is put back because it
    // is global and the console command test toggles it.
    void TearDown() override {
        mgr_->UnregisterProcessor(kMsgID_AddPhysicalSystem, this);
        mgr_->UnregisterProcessor(kMsgID_SynchData, this);
        delete manager_;
        WendmarkSetMessageLogging(false);
        BusTestWith::TearDown();
    }

    // Writes one line per message: the id, then class=value for each payload. A kMsgID_SynchData
    // carrying the char 'x' becomes "msg:101:4=120". Payloads other than shorts and chars are read
    // as unsigned bytes, so a watched message with a wider payload needs a further case here.
    void Record(KQGameMessage* msg) {
        std::string line = "msg:" + std::to_string(msg->GetMessageID());
        for (std::uint32_t i = 0; i < msg->GetPayloadCount(); ++i)
            line += ":" + std::to_string(msg->GetPayload(i)->GetClassID()) + "=" +
                    std::to_string(static_cast<int>(msg->GetPayload(i)->GetClassID() == kClassID_KQShort
                                                        ? msg->GetPayloadShort(i)
                                                        : msg->GetPayload(i)->GetClassID() == kClassID_KQChar
                                                              ? msg->GetPayloadChar(i)
                                                              : msg->GetPayloadUChar(i)));
        Log().push_back(line);
    }

    // Asks for the mode over the bus and does not touch manager_, so the manager has to follow the
    // game state by its own handling. SendLocal keeps the request on this console.
    void RequestMode(std::uint8_t mode) {
        KQSendMessage(kMsgID_GameStateRequest, KQMessageRoute::SendLocal(), [&](KQGameMessage* msg) {
            msg->AddPayloadULong(IVokStateMgr::MakeGameState(1, mode, 25, 0));
            msg->AddPayloadULong(0);
        });
    }
    // A system-link game entered as host or client, with its recording set.
    RecordingSet* EnterMultiplayer(std::uint8_t mode) {
        // Must come before the request: without the system-link choice the same modes announce a
        // local game and make no set, as ALocalMultiplayerGameAnnouncesThisConsoleAndMakesNoSet
        // checks.
        manager_->SetSystemLinkGame();
        RequestMode(mode);
        // Null when no set was made or the last one is gone, which is why the tests assert on the
        // result before using it.
        return RecordingSet::Last();
    }
    // A message of the id to the systems with the flags.
    void Send(std::uint16_t id, std::initializer_list<std::pair<KQSystemIDValue, std::uint8_t>> to, bool flush) {
        // Builds the destination system by system. The flags are bits for the players of that
        // system, so {3, 0x9} means players 0 and 3 of system 3.
        KQGameMessage* msg = KQGameMessage::Create(id);
        KQPlayerIDSet destination;
        for (const auto& [system, flags] : to) destination.SetSystemPlayers(system, flags);
        msg->SetDestinationSet(destination);
        manager_->SendGameMessage(msg, flush);
        // Gives back the reference that Create returned; the helper has no further use of the
        // message once it is sent.
        msg->Release();
    }
    // Keeps the order of the calls but leaves out the "msg:" lines that Record writes into the
    // same log. rfind with position 0 matches at the start of the line and nowhere else.
    std::vector<std::string> SetCalls() const {
        std::vector<std::string> calls;
        for (const std::string& line : Log())
            if (line.rfind("set:", 0) == 0) calls.push_back(line);
        return calls;
    }

    VokNetworkMgr* manager_ = nullptr;
};

using Calls = std::vector<std::string>;

// Pins the values that hold before any game state arrives. No test step may come before these
// checks, since a mode change or a new table entry would alter them.
TEST_F(NetworkMgrTest, StartsWithTheRulesValuesAndTheClassTable) {
    EXPECT_EQ(manager_->GetGameCode(), 10003);
    EXPECT_STREQ(manager_->GetGameVersion().ToString(), "002.07B");
    EXPECT_STREQ(manager_->GetRequiredVersion().ToString(), "002.05A");
    // System 0 is this console and has a type from the start; -1 is the answer for a system that
    // has none yet.
    EXPECT_EQ(manager_->GetPhysicalSystemType(0), 1);
    EXPECT_EQ(manager_->GetPhysicalSystemType(1), -1);
    EXPECT_TRUE(manager_->GetUpdatePhase());
    // 0xFFFF stands for no rejection. The connection state test sees it come back when a rejected
    // user starts to connect again.
    EXPECT_EQ(manager_->GetRejectionReason(), 0xFFFF);
    EXPECT_STREQ(manager_->GetName(), "Network");
    struct Row {
        std::uint16_t id;
        std::uint16_t classID;
    };
    // The messages are addressed to system 0 so that the table's own class comes back. A client's
    // message to a further system would get 167 instead, as the next test shows.
    for (const Row& row : {Row{kMsgID_UpdateSimHuman, 32}, Row{kMsgID_CreateGameObject, 190},
                           Row{kMsgID_LocalVoiceChat, 174}, Row{kMsgID_RigidBodyDamaged, 210},
                           Row{kMsgID_GameStateRequest, 166}}) {
        KQGameMessage* msg = KQGameMessage::Create(row.id);
        msg->SetDestinationSystem(0);
        EXPECT_EQ(manager_->GetMessageClass(msg), row.classID) << row.id;
        msg->Release();
    }
    // Without a set nothing is connected.
    EXPECT_FALSE(manager_->IsConnected(1));
    // These queries have no set to ask, so they must answer with false or zero by themselves.
    EXPECT_FALSE(manager_->WasConnected(1));
    EXPECT_EQ(manager_->GetConnectionState(1), 0);
    EXPECT_EQ(manager_->GetConnectionStateTime(1), 0.0f);
    EXPECT_FALSE(manager_->HasActiveConnection());
}

TEST_F(NetworkMgrTest, AClientSendsBeyondTheHostAsClientToClient) {
    // Six systems, with this console as system 2 and not as the host.
    PlaySystems(6, 2, false);
    struct Case {
        std::uint16_t id;
        KQSystemIDSet to;
        std::uint16_t classID;
    };
    // The destination is a mask with one bit per system: 0x1 is the host alone, 0x8 is system 3,
    // and 0x9 is both. As soon as a system beyond the host is named, the answer is 167, even for
    // an update whose table class is 32.
    const Case cases[] = {
        {kMsgID_UpdateSimHuman, 0x1, 32},
        {kMsgID_GameStateRequest, 0x1, 166},
        {kMsgID_GameStateRequest, 0x9, 167},
        {kMsgID_UpdateSimHuman, 0x8, 167},
    };
    for (const Case& c : cases) {
        KQGameMessage* msg = KQGameMessage::Create(c.id);
        msg->SetDestinationByMask(c.to);
        EXPECT_EQ(manager_->GetMessageClass(msg), c.classID) << c.id << " to " << c.to;
        msg->Release();
    }
}

// Ids 0 and 65535 are the two ends of a 16-bit id. The manager must turn both away before it looks
// up a class, and system 3 is a valid destination, so the empty list comes from the id alone.
TEST_F(NetworkMgrTest, AnIdOutsideTheTableIsDroppedWithALine) {
    RecordingSet* set = EnterMultiplayer(2);
    ASSERT_NE(set, nullptr);
    Send(0, {{3, 1}}, false);
    Send(0xFFFF, {{3, 1}}, false);
    EXPECT_TRUE(set->sent.empty());
    EXPECT_NE(log_.Text().find("message id 65535 has no network class, not sent"), std::string::npos);
}

TEST_F(NetworkMgrTest, TheHostSendsEachDestinationItsOwnCopyInAscendingOrder) {
    RecordingSet* set = EnterMultiplayer(2);
    ASSERT_NE(set, nullptr);
    // Entering the mode may already have called the set; the comparison below is to cover this
    // send alone.
    Log().clear();
    // The destinations are given out of order on purpose. Of 5, 0, 3 and 20, the host skips itself
    // and 20, then sends to 3 before 5.
    Send(kMsgID_GameStateRequest, {{5, 0x3}, {0, 0x1}, {3, 0x9}, {20, 0x1}}, false);
    EXPECT_EQ(SetCalls(), (Calls{"set:reliable:3", "set:reliable:5"}));  // never this console, never 20
    ASSERT_EQ(set->sent.size(), 2u);
    // Byte 4 of a sent copy holds the player flags of its recipient, so the two copies of one
    // message differ there: 0x9 for system 3 and 0x3 for system 5.
    EXPECT_EQ(set->sent[0].bytes[4], 0x9);  // each copy's own flags
    EXPECT_EQ(set->sent[1].bytes[4], 0x3);

    Log().clear();
    // Moves the update to the test's adapter, whose IsUnreliable sends the copies down the other
    // channel. With flush set, a flush follows each copy and not just the last one.
    manager_->SetMessageClass(kMsgID_UpdateSimHuman, kClassID_Unreliable);
    Send(kMsgID_UpdateSimHuman, {{1, 1}, {4, 1}}, true);
    EXPECT_EQ(SetCalls(), (Calls{"set:unreliable:1", "set:flush", "set:unreliable:4", "set:flush"}));

    Log().clear();
    // With no copy to send, the flush request must not reach the set either.
    Send(kMsgID_GameStateRequest, {{0, 1}}, true);  // this console alone
    EXPECT_TRUE(SetCalls().empty());
}

TEST_F(NetworkMgrTest, ACompactClassCarriesOnlyTheListItKnows) {
    RecordingSet* set = EnterMultiplayer(2);
    ASSERT_NE(set, nullptr);
    // A soldier's update as its state writes it, allowed to go unreliably: the compact form.
    auto update = [&](bool whole) {
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_UpdateSimHuman);
        msg->AddPayload(7u);
        if (whole) {
            // The order and the exact types make up the list that the class recognises. The casts
            // matter: a plain 0 would be added as an int payload, and the list would no longer
            // match.
            msg->AddPayload(true), msg->AddPayload(KQVector3()), msg->AddPayload(KQVector3());
            msg->AddPayload(1.0f), msg->AddPayload(0.0f), msg->AddPayload(static_cast<unsigned char>(0));
            msg->AddPayload(static_cast<unsigned short>(0)), msg->AddPayload(static_cast<signed char>(0));
            msg->AddPayload(1.0f), msg->AddPayload(static_cast<unsigned char>(0));
        }
        msg->SetDestinationSystem(1);
        manager_->SendGameMessage(msg, false);
        msg->Release();
    };
    Log().clear();
    update(true);
    update(false);  // a payload list the class does not know: the generic form, reliably
    // The two sends differ in their payloads alone, so the change of channel shows that the class
    // is settled per message and not per id.
    EXPECT_EQ(SetCalls(), (Calls{"set:unreliable:1", "set:reliable:1"}));
    ASSERT_EQ(set->sent.size(), 2u);
    // Reads the 16-bit type from bytes 1 and 2, low byte first. The shift binds tighter than the
    // or: 0xC6 and 0x0B give 0x0BC6, which is 3014.
    const auto type = [](const std::vector<std::uint8_t>& bytes) { return bytes[1] | bytes[2] << 8; };
    EXPECT_EQ(type(set->sent[0].bytes), 3014);
    EXPECT_EQ(type(set->sent[1].bytes), 3002);
}

// Follows one message through three consoles: sent by client 2, relayed by host 0, and received by
// client 3. PlaySystems changes which console this is between the steps, while the set and its
// list of sent copies stay the same.
TEST_F(NetworkMgrTest, AClientSendsEverythingToTheHostReliably) {
    PlaySystems(6, 2, false);
    RecordingSet* set = EnterMultiplayer(3);
    ASSERT_NE(set, nullptr);
    // The adapter asks to go unreliably, yet the client's copy below is expected on the reliable
    // channel.
    manager_->SetMessageClass(kMsgID_UpdateSimHuman, kClassID_Unreliable);
    Log().clear();
    Send(kMsgID_UpdateSimHuman, {{0, 1}}, true);
    Send(kMsgID_GameStateRequest, {{0, 1}, {2, 1}, {3, 1}}, true);
    // All three calls go to -1. The first is the update; the other two are the request's copies
    // for the host and for system 3, as system 2 is this console. Asking for a flush adds no call
    // here.
    EXPECT_EQ(SetCalls(), (Calls{"set:reliable:-1", "set:reliable:-1", "set:reliable:-1"}));
    ASSERT_EQ(set->sent.size(), 3u);
    EXPECT_EQ(set->sent[1].bytes[1] | (set->sent[1].bytes[2] << 8), kMessageType_ClientToClient);

    // The host decodes both client-to-client copies: the one naming it is delivered once,
    // with the client as sender; the one naming system 3 is relayed to system 3 as a
    // client-to-client copy that names the client, with the copy's scope flags.
    PlaySystems(6, 0, true);
    std::vector<KQSystemIDValue> senders;
    // Notes the sender of each message that reaches it, so the length of the vector counts
    // deliveries and its contents show whom they were credited to.
    struct Counter {
        std::vector<KQSystemIDValue>* senders;
        void Count(KQGameMessage* msg) { senders->push_back(msg->GetSender()); }
    } counter{&senders};
    KQGameMessageHandler<Counter>::Register(&counter, kMsgID_GameStateRequest, &Counter::Count,
                                           KQSenderRights::Anyone());
    // Plays the receiving end: puts raw bytes in a buffer, decodes them as coming from the given
    // network id, and lets the copy act. The decoded copy belongs to the caller. A failed ASSERT
    // in here leaves the lambda and not the test.
    const auto process = [&](std::int8_t source, const std::vector<std::uint8_t>& bytes) {
        KQCommBuffer buffer;
        netgame_test::FillBuffer(buffer, bytes);
        KQMessage* copy = KQClientToClientMessage::CreateFromCommBuffer(source, nullptr, &buffer);
        ASSERT_NE(copy, nullptr);
        copy->Process(nullptr);
        delete copy;
    };
    Log().clear();
    // Starts at 1 because entry 0 is the update. The bound is the fixed 3, not the size of the
    // list, since the relay appends a fourth entry while the loop runs.
    for (std::size_t i = 1; i < 3; ++i) process(2, set->sent[i].bytes);
    EXPECT_EQ(senders, (std::vector<KQSystemIDValue>{2}));
    EXPECT_EQ(SetCalls(), (Calls{"set:reliable:3"}));
    ASSERT_EQ(set->sent.size(), 4u);
    // Taken by value, as the altered copies further down are each built from these unchanged
    // bytes.
    const std::vector<std::uint8_t> relayed = set->sent[3].bytes;
    EXPECT_EQ(relayed[1] | (relayed[2] << 8), kMessageType_ClientToClient);
    // Byte 4 is the recipient's flags again: player 0 of system 3, as the client addressed it.
    EXPECT_EQ(relayed[4], 1);
    EXPECT_EQ(relayed[9], 0x01) << "the body names system 2 with the copy's flags";

    // System 3 takes the relayed copy as the client's, with the client's rights: a processor
    // that takes it from the host alone never sees it. A copy from the host that names no
    // single other client is dropped with its line: no system, systems 2 and 3, system 3
    // (this console), the host.
    PlaySystems(6, 3, false);
    // Host rights are checked against the master of a channel, so system 0 has to be that master
    // for hostCounter to refuse a message credited to system 2.
    rules_.SetMasterSystemID(kSystemChannel_Sim, 0);
    std::vector<KQSystemIDValue> hostOnly;
    Counter hostCounter{&hostOnly};
    KQGameMessageHandler<Counter>::Register(&hostCounter, kMsgID_GameStateRequest, &Counter::Count,
                                           KQSenderRights::Host());
    senders.clear();
    // The bytes arrive over the link from the host, but the sender that counts is the system named
    // in the body.
    process(kServerNetworkID, relayed);
    EXPECT_EQ(senders, (std::vector<KQSystemIDValue>{2}));
    EXPECT_TRUE(hostOnly.empty());
    EXPECT_NE(log_.Text().find("dropped kMsgID_GameStateRequest (43) from system 2: master of channel 1"),
              std::string::npos) << log_.Text();
    mgr_->UnregisterProcessor(kMsgID_GameStateRequest, &hostCounter);
    // Bytes 8 and 9 hold four player bits per system, the lower system in the low half: systems 0
    // and 1 in the first byte, 2 and 3 in the second. So 0x00, 0x11 names systems 2 and 3, and
    // 0x01, 0x00 names the host.
    const std::pair<std::uint8_t, std::uint8_t> forgeries[] = {{0x00, 0x00}, {0x00, 0x11}, {0x00, 0x10}, {0x01, 0x00}};
    for (const auto& [first, second] : forgeries) {
        std::vector<std::uint8_t> forged = relayed;
        forged[8] = first;
        forged[9] = second;
        process(kServerNetworkID, forged);
    }
    // The single entry is still the one from the relayed copy, so none of the four altered copies
    // was delivered.
    EXPECT_EQ(senders, (std::vector<KQSystemIDValue>{2}));
    EXPECT_NE(log_.Text().find("from system 0 names no other client as its origin"), std::string::npos);
    // Both counters are locals of this test, so they must be off the bus before it returns.
    mgr_->UnregisterProcessor(kMsgID_GameStateRequest, &counter);
}

TEST_F(NetworkMgrTest, AMessageNamingThisConsoleAsSenderIsNotDelivered) {
    KQGameMessage* msg = KQGameMessage::Create(kMsgID_SynchData);
    msg->AddPayload('x');
    // The same message goes in twice with a different sender, so the sender is the sole reason for
    // the different outcome.
    manager_->ReceiveGameMessage(msg);  // sender 0: this console
    msg->SetSender(4);
    manager_->ReceiveGameMessage(msg);
    msg->Release();
    // One line for two calls: id 101, a char payload of class 4, and 120 for 'x'.
    EXPECT_EQ(Log(), (std::vector<std::string>{"msg:101:4=120"}));
    EXPECT_NE(log_.Text().find("names this console (system 0) as its sender, dropped"), std::string::npos);
}

TEST_F(NetworkMgrTest, FramesRunTheSetsPassesInTwoPhases) {
    RecordingSet* set = EnterMultiplayer(2);
    ASSERT_NE(set, nullptr);
    EXPECT_NE(manager_->GetLocalNetworkInfo(), nullptr);
    Log().clear();
    // Two calls make one full round of the set's passes: the update pass runs twice, input once at
    // the start and output once at the end. A single Update would cover just part of it.
    manager_->Update();
    manager_->Update();
    EXPECT_EQ(SetCalls(), (Calls{"set:input", "set:update", "set:update", "set:output"}));

    KQSendMessage(kMsgID_GameStateChanged, KQMessageRoute::SendLocal(), [](KQGameMessage* msg) {
        msg->AddPayloadULong(0x01021E00u);
        msg->AddPayloadULong(0);
    });
    // The whole state value is handed on to the set as one number, which the log shows in decimal:
    // 0x01021E00 is 16915968.
    EXPECT_EQ(SetCalls().back(), "set:state:" + std::to_string(0x01021E00));
}

TEST_F(NetworkMgrTest, TheGameStateMakesAndReleasesTheSet) {
    RecordingSet* set = EnterMultiplayer(2);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(manager_->GetCurrentMode(), 2);
    Log().clear();
    RequestMode(2);  // the same mode: nothing
    EXPECT_TRUE(SetCalls().empty());
    EXPECT_EQ(manager_->GetNetworkSet(), set);

    RequestMode(1);
    // Leaving the mode does not destroy the set at once. It gets one more update pass, and the
    // pointer stays valid until the manager's next Update.
    EXPECT_EQ(SetCalls(), (Calls{"set:update"}));
    EXPECT_EQ(manager_->GetNetworkSet(), set) << "released at the next update";
    Log().clear();
    manager_->Update();
    // The update that releases the set calls nothing but its shutdown; the frame's usual passes
    // are skipped.
    EXPECT_EQ(SetCalls(), (Calls{"set:shutdown"}));
    EXPECT_EQ(manager_->GetNetworkSet(), nullptr);
    EXPECT_EQ(RecordingSet::Last(), nullptr);
    // A further frame without a set must run through without reaching for the old pointer.
    manager_->Update();
    EXPECT_EQ(manager_->GetLocalNetworkInfo(), nullptr) << "no set and no session manager";
}

TEST_F(NetworkMgrTest, ALocalMultiplayerGameAnnouncesThisConsoleAndMakesNoSet) {
    rules_.SetLocalSystemID(0);
    std::uint8_t mask = 0;
    // Builds the player byte that the announcement is expected to carry, one bit per active local
    // player: players 0 and 2 would give 0x5.
    for (std::uint32_t c = 0; c < 4; ++c)
        if (IVokStateMgr::Get()->IsPlayerActive(c)) mask = static_cast<std::uint8_t>(mask | (1u << c));
    for (std::uint8_t mode : {std::uint8_t{2}, std::uint8_t{3}}) {
        // Goes back to mode 1 first, because asking for a mode that is already set does nothing.
        // The log is cleared after that, so it holds the effects of the second request alone.
        RequestMode(1);
        Log().clear();
        RequestMode(mode);
        // 143 is kMsgID_AddPhysicalSystem with system 0 as a char, type 1 as a short and the
        // player mask as an unsigned byte. Comparing the whole log also shows that no set was
        // called.
        EXPECT_EQ(Log(), (std::vector<std::string>{"msg:143:4=0:6=1:5=" + std::to_string(mask)})) << int(mode);
        EXPECT_EQ(manager_->GetNetworkSet(), nullptr);
        EXPECT_EQ(manager_->GetLocalNetworkInfo(), nullptr);
    }
}

TEST_F(NetworkMgrTest, ConnectionStatesKeepTheRejectionAndAnnounceNewClients) {
    RecordingSet* set = EnterMultiplayer(2);
    ASSERT_NE(set, nullptr);
    KQArray<KQObject*> none;
    KQArray<KQObject*> reason;
    KQUShort* code = KQUShort::Create(4);
    reason.Add(code);

    Log().clear();
    // Of the three connections only system 3 is announced: 0 is this console, and 255 is turned
    // away as well.
    manager_->SetConnectionState(3, kUserConnectState_Connected, none);
    manager_->SetConnectionState(0, kUserConnectState_Connected, none);
    manager_->SetConnectionState(255, kUserConnectState_Connected, none);
    EXPECT_EQ(Log(), (std::vector<std::string>{"msg:101:5=3"})) << "an unsigned byte, as its readers take it";
    EXPECT_TRUE(manager_->IsConnected(3));

    // The reason travels as the first object of the array, here a KQUShort of 4. The user still
    // counts as having been connected.
    manager_->SetConnectionState(3, kUserConnectState_BeingRejected, reason);
    EXPECT_TRUE(manager_->HasRejection());
    EXPECT_EQ(manager_->GetRejectionReason(), 4);
    EXPECT_TRUE(manager_->WasConnected(3));
    manager_->SetConnectionState(3, kUserConnectState_Disconnected, none);
    EXPECT_TRUE(manager_->HasRejection()) << "kept while the user is not connecting";
    // User 4 is not being rejected, so the call reaches the set with its 9 while the stored reason
    // stays 4. Compare user 5 below, where 12 is stored.
    manager_->Disconnect(4, 9);
    EXPECT_EQ(SetCalls().back(), "set:disconnect:4:9");
    EXPECT_EQ(manager_->GetRejectionReason(), 4);
    // A new attempt to connect is what clears the old rejection; the disconnection before it did
    // not.
    manager_->SetConnectionState(3, kUserConnectState_PendingVersion, none);
    EXPECT_FALSE(manager_->HasRejection());
    EXPECT_EQ(manager_->GetRejectionReason(), 0xFFFF);

    // A disconnection of a user being rejected carries its reason.
    set->states[5] = kUserConnectState_BeingRejected;
    manager_->Disconnect(5, 12);
    EXPECT_EQ(manager_->GetRejectionReason(), 12);
    code->Release();
}

TEST_F(NetworkMgrTest, TransitionsReplaceTheirModeAndRefuseANinth) {
    EXPECT_EQ(manager_->GetTransitionCount(), 2);
    EXPECT_TRUE(manager_->AddTransition(2, &RecordingSet::Make));
    EXPECT_EQ(manager_->GetTransitionCount(), 2);
    // Two entries are present already, so these six modes bring the table to its limit of eight.
    for (std::int8_t mode = 10; mode < 16; ++mode) EXPECT_TRUE(manager_->AddTransition(mode, &RecordingSet::Make));
    EXPECT_EQ(manager_->GetTransitionCount(), 8);
    EXPECT_TRUE(Asserted("mTransitionCount < kVokNetworkMgrMaxTransitionStates"));
    EXPECT_FALSE(manager_->AddTransition(16, &RecordingSet::Make));
    EXPECT_EQ(manager_->GetTransitionCount(), 8);
    EXPECT_EQ(manager_->FindTransition(16), -1);
    // Entries keep the order in which they were added: modes 2 and 3 are at 0 and 1, and 10 to 15
    // follow at 2 to 7.
    EXPECT_EQ(manager_->FindTransition(15), 7);
}

TEST_F(NetworkMgrTest, ConsoleCommandsToggleTheDumpAndTagTheNetworkLog) {
    tavrin::test::ChannelCapture network(1);
    KQConsole& console = tavrin::test::ReadyConsole();
    // The switch is global, so the test compares with the value it finds and toggles twice to
    // leave it as it was.
    const bool before = WendmarkMessageLogging();
    // The command is passed as an argument to "%s", so its text is not itself read as a format.
    console.Execute(false, "%s", "nwMsgDump");
    EXPECT_NE(WendmarkMessageLogging(), before);
    console.Execute(false, "%s", "nwMsgDump");
    EXPECT_EQ(WendmarkMessageLogging(), before);
    EXPECT_NE(network.Text().find("Wendmark messages being dumped"), std::string::npos);
    EXPECT_NE(network.Text().find("Wendmark messages not being dumped"), std::string::npos);

    network.Clear();
    // Without an argument the command prints nothing, not even the blank lines that frame the tags
    // below.
    console.Execute(false, "%s", "DumpNetTag");
    EXPECT_EQ(network.Text(), "");
    console.Execute(false, "%s", "DumpNetTag alpha beta");
    EXPECT_EQ(network.Text(), "\nDumpNetTag: alpha\nDumpNetTag: beta\n\n");
}

TEST_F(NetworkMgrTest, ShutdownSaysSoOnceOnTheMainLog) {
    manager_->Shutdown();
    manager_->Shutdown();
    const std::string& text = log_.Text();
    const auto in = text.find("VokNetworkMgr: VokNetworkMgr::Shutdown() IN");
    EXPECT_NE(in, std::string::npos);
    EXPECT_NE(text.find("VokNetworkMgr: VokNetworkMgr::Shutdown() OUT", in), std::string::npos);
    // The searched IN line is 43 characters long, so starting 45 past its beginning skips it and
    // would find a second one. The second Shutdown must therefore stay silent.
    EXPECT_EQ(text.find("Shutdown() IN", in + 45), std::string::npos);
}

}  // namespace
