// The mailbox, the friends list and string verification of the Live manager against the Live
// service in this process: Kessa1 signed in on port 0, Kessa2 on port 1 of one console.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/containers/KQArray.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "online/KQXboxOnlineMgr.h"
#include "online/messages/KQXboxMessage.h"
#include "online/messages/KQXboxMessageDetailed.h"
#include "platform/online/LiveEngine.h"
#include "platform/online/OnlineLogon.h"
#include "services/live/LiveServiceTestSupport.h"
#include "state/StateBus.h"
#include "state/statemgr/VokStateMgr.h"
#include "ui/IVokUIMgr.h"

namespace {

// The completion messages as "<id> <payloads>".
class Completions {
public:
    // Registers one handler for each entry of kIDs, and the destructor takes the same entries off
    // again, so an id added to kIDs is recorded without any other change. The object must be
    // destroyed while the message manager still exists.
    Completions() {
        for (std::uint16_t id : kIDs) KQGameMessageHandler<Completions>::Register(this, id, &Completions::Handle);
    }
    ~Completions() {
        for (std::uint16_t id : kIDs) IKQGameMessageMgr::Get()->UnregisterProcessor(id, this);
    }
    void Handle(KQGameMessage* msg) {
        // The line starts with the message's number and gets one word per bool or int payload, in
        // payload order; a payload of another class adds nothing. A verification of three strings
        // can thus read "1220 true true false true".
        std::string line = std::to_string(msg->GetMessageID());
        for (std::uint32_t i = 0; i < msg->GetPayloadCount(); ++i) {
            if (msg->GetPayloadChecked(i, kClassID_KQBool))
                line += msg->GetPayloadBool(i) ? " true" : " false";
            else if (msg->GetPayloadChecked(i, kClassID_KQInt))
                line += " " + std::to_string(msg->GetPayloadInt(i));
        }
        lines.push_back(line);
    }
    // Counts the lines that start with the prefix, so "1214" finds "1214 0" and "1214 -2" alike.
    // The lines are never cleared, which is why later waits in one test ask for a count of 2 or 3.
    std::size_t Count(const std::string& prefix) const {
        std::size_t n = 0;
        for (const std::string& line : lines) n += line.rfind(prefix, 0) == 0;
        return n;
    }
    std::vector<std::string> lines;

private:
    static constexpr std::uint16_t kIDs[] = {kMsgID_FriendsListUpdated,        kMsgID_GetMessageDetailsComplete,
                                             kMsgID_MessageSendComplete,       kMsgID_LiveMailboxReady,
                                             kMsgID_MessageMarkReadComplete,   kMsgID_VerifyStringsComplete,
                                             kMsgID_AnswerGameInviteComplete,  kMsgID_GetMessageAttachmentsComplete};
};

// Runs service and client in one process: the service polls on its own thread over a store in a
// temporary directory, while the manager gets its frames on the test's thread, mostly from
// PumpUntil. Completions come back over the bus and end up in the recorder, where the tests read
// them as text. A test that looks into the store itself stops and joins the service thread first.
class XboxMailboxTest : public bus_test::StateBusTest {
protected:
    void SetUp() override {
        BusTestWith::SetUp();
        directory_ = live_test::MakeTempDirectory();
        std::string error;
        ASSERT_TRUE(store_.Open(directory_ + "/live.db", error)) << error;
        ASSERT_TRUE(store_.AddAccount("Kessa1", kessa1_, error)) << error;
        ASSERT_TRUE(store_.AddAccount("Kessa2", kessa2_, error)) << error;
        // The four rows get the ids 1 to 4 in the order they are stored, and the tests name them
        // by these ids, so a further row belongs at the end. Id 9 serves as the one that does not
        // exist.
        Seed(7, 0x08, u"Meet at dawn");   // 1
        Seed(3, 0, u"");                  // 2, an invitation
        Seed(4, 0x40, u"Join us");        // 3, a recruitment
        Seed(2, 0, u"");                  // 4, a friend request
        service_ = std::make_unique<LiveService>(store_, nullptr);
        service_->SetBlockedWords({u"badword"});
        // Port 0 lets the system pick a free port, so test runs side by side do not collide. The
        // number is known only after listening, hence the client is given its address second.
        ASSERT_TRUE(service_->Listen(plat::kLoopbackAddress, 0));
        ASSERT_TRUE(plat::OnlineSetServiceAddress(("127.0.0.1:" + std::to_string(service_->Port())).c_str()));
        // Set before the thread starts, because its loop tests the flag first and would end at
        // once on false.
        serving_ = true;
        thread_ = std::thread([this] {
            while (serving_) service_->Poll(2);
        });
        previousUI_ = IVokUIMgr::Set(&ui_);
        state_ = VokStateMgr::Create();
        ASSERT_EQ(state_->Initialize("", nullptr), 0);
        live_ = KQXboxOnlineMgr::Create();
        ASSERT_EQ(live_->Initialize(), 0);
        live_->SetUIX(&engine_);
        live_->RegisterMessageHandlers();
        const plat::OnlineLogonAccount a = Account(kessa1_), b = Account(kessa2_);
        // The index is the port: 0 and 1 get an account, 2 and 3 none, which makes port 3 the one
        // that cannot send a friend request later. The accounts are locals of SetUp and stay alive
        // until the logon task below has ended.
        const plat::OnlineLogonAccount* ports[4] = {&a, &b, nullptr, nullptr};
        plat::OnlineTaskHandle task = nullptr;
        ASSERT_EQ(plat::OnlineLogon(ports, &task), 0);
        ASSERT_TRUE(PumpUntil([&] { return plat::OnlineTaskContinue(task) != XONLINETASK_S_RUNNING; }));
        plat::OnlineTaskClose(task);
        state_->GetLocalPlayerInfo(0).SetLoggedInToLive(true);
        state_->GetLocalPlayerInfo(1).SetLoggedInToLive(true);
        live_->SetOnline(true);
        messages_ = static_cast<KQXboxMessageMgr*>(live_->Messages());
        // Created after the logon, so that nothing sent during start-up is in its lines and the
        // counts begin at zero.
        recorder_ = std::make_unique<Completions>();
        done = recorder_.get();
    }
    void TearDown() override {
        // GoogleTest runs TearDown even when an ASSERT ended SetUp early, so the pointers may
        // still be null: messages_ is tested, and delete accepts null. The mailbox is closed while
        // the manager, the state and the service are all still there.
        if (messages_) messages_->ShutdownMailbox();
        recorder_.reset();
        delete live_;
        delete state_;
        IVokUIMgr::Set(previousUI_);
        // The service keeps answering until the manager is gone. Its loop is then told to end and
        // joined before service_ is freed, since the thread calls into it. A test that joined the
        // thread itself leaves it not joinable, and the check skips a second join, which would
        // throw.
        serving_ = false;
        if (thread_.joinable()) thread_.join();
        plat::OnlineCleanup();
        service_.reset();
        std::system(("rm -rf '" + directory_ + "'").c_str());
        BusTestWith::TearDown();
    }
    void Seed(std::uint8_t type, std::uint32_t flags, const std::u16string& text) {
        LiveMessageRow row;
        row.recipient = kessa1_.userID;
        row.senderID = kessa2_.userID;
        row.senderGamertag = "Kessa2";
        row.type = type;
        row.flags = flags;
        row.text = text;
        // Type 3, the invitation, carries a session; the other seeded types have 0 here.
        row.sessionID = type == 3 ? 0x5A7E : 0;
        row.titleID = plat::kLiveTitleID;
        ASSERT_TRUE(store_.AddMessage(row));
    }
    static plat::OnlineLogonAccount Account(const LiveAccount& account) {
        plat::OnlineLogonAccount made;
        made.userID = account.userID;
        std::memcpy(made.key, account.key, sizeof made.key);
        return made;
    }
    // Frames of the Live manager until the condition holds (about two seconds at most).
    template <typename Condition>
    bool PumpUntil(Condition done) {
        // In this method done is the condition and hides the recorder member of the same name. It
        // is tested before a frame, so a condition that already holds pumps nothing, and once more
        // after the last of the 1000 frames, so that what that frame brought still counts.
        for (int i = 0; i < 1000; ++i) {
            if (done()) return true;
            live_->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    // A few more frames, for what should not come.
    void Settle() {
        for (int i = 0; i < 50; ++i) {
            live_->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    void OpenMailbox() {
        ASSERT_TRUE(messages_->InitMailbox(0));
        // Suits one opening per test: the count is compared with 1, so a second call would find
        // the old 1216 and not wait for a new one.
        ASSERT_TRUE(PumpUntil([&] { return done->Count("1216") == 1; }));
    }

    std::string directory_;
    LiveStore store_;
    LiveAccount kessa1_, kessa2_;
    std::unique_ptr<LiveService> service_;
    // Atomic because the test's thread clears it while the service thread reads it.
    std::atomic<bool> serving_{false};
    std::thread thread_;
    VokUIStandIn ui_;
    IVokUIMgr* previousUI_ = nullptr;
    VokStateMgr* state_ = nullptr;
    // The manager is given the address of this member, which outlives it: TearDown deletes live_
    // before the members are destroyed.
    plat::LiveEngine engine_{""};
    KQXboxOnlineMgr* live_ = nullptr;
    KQXboxMessageMgr* messages_ = nullptr;
    std::unique_ptr<Completions> recorder_;
    Completions* done = nullptr;
};

TEST_F(XboxMailboxTest, TheMailboxOfAPlayerInNoTeamIsReadyWithItsFriendsList) {
    OpenMailbox();
    // 1216 is sent from the mailbox's handler of 1186, so it reaches the recorder first.
    ASSERT_EQ(done->lines.size(), 2u);
    EXPECT_EQ(done->Count("1186"), 1u);
    EXPECT_EQ(done->Count("1216"), 1u);
    EXPECT_TRUE(messages_->IsMailboxActive());
    // A later 1186 sends nothing.
    KQSendMessage(kMsgID_FriendsListUpdated, KQMessageRoute::SendLocal(), [](KQGameMessage*) {});
    EXPECT_EQ(done->Count("1216"), 1u);

    KQArray<KQXboxMessage> inbox;
    ASSERT_TRUE(messages_->GetMessageSummaries(0, inbox));
    ASSERT_EQ(inbox.Size(), 4u);
    // Index 0 is the row seeded first, of type 7. Its sender is no friend, since the seeding
    // stores a friend request as a message but makes no friend entry.
    EXPECT_EQ(inbox[0].GetType(), KQXboxMessage::kLiveMessage);
    EXPECT_FALSE(inbox[0].IsFromFriend());
    KQArray<KQXboxMessage> recruits;
    ASSERT_TRUE(messages_->GetTeamRecruitMessages(0, recruits));
    ASSERT_EQ(recruits.Size(), 1u);
    EXPECT_EQ(recruits[0].GetID(), 3u);
    KQXboxMessage found;
    EXPECT_EQ(messages_->GetMessageSummary(0, 9, found), -2);
    EXPECT_EQ(messages_->GetMessageSummary(0, 2, found), 0);
    EXPECT_EQ(found.GetType(), KQXboxMessage::kGameInvite);
    // The kinds the service says cannot be deleted (a friend request, a Live message) are
    // refused with a line, never asked for; the mailbox keeps them.
    for (std::uint32_t id : {4u, 1u}) {
        log_.Clear();
        EXPECT_FALSE(messages_->DeleteMessage(0, id, 0)) << id;
        EXPECT_NE(log_.Text().find("cannot be deleted"), std::string::npos) << id;
        EXPECT_FALSE(Asserted("msgSummaries[ii].IsDeletable()")) << id;
    }
    KQArray<KQXboxMessage> kept;
    ASSERT_TRUE(messages_->GetMessageSummaries(0, kept));
    EXPECT_EQ(kept.Size(), 4u);
    // An unknown id fails in another way than a kind that cannot be deleted: the search through
    // the summaries reaches its end and the assertion on the index fires.
    EXPECT_FALSE(messages_->DeleteMessage(0, 9, 0));
    EXPECT_TRUE(Asserted("ii < msgSummaries.size()"));
    // Closing the mailbox also drops the friends list and the active port. TearDown closes it
    // again, so a second close has to be accepted.
    messages_->ShutdownMailbox();
    EXPECT_FALSE(live_->HasFriendsList());
    EXPECT_EQ(messages_->GetActivePort(), KQXboxMessageMgr::kNoPort);
}

TEST_F(XboxMailboxTest, ASendToThreeRecipientsEndsWithTheRefusedOnesCode) {
    KQXboxMessage* reply = nullptr;
    ASSERT_TRUE(messages_->CreateGenericReply(reply, KQUnicodeString(u"gg"), nullptr));
    KQArray<plat::XUID> recipients;
    recipients.Add(plat::XUID{kessa2_.userID, 0});
    // The unknown user stands between two sends to a real account, so the -2 in the 1214 must
    // survive the success that follows it. The three recipients share this one completion.
    recipients.Add(plat::XUID{0x77, 0});
    recipients.Add(plat::XUID{kessa2_.userID, 0});
    ASSERT_TRUE(messages_->SendMessage(0, reply, recipients));
    ASSERT_TRUE(PumpUntil([&] { return done->Count("1214") == 1; }));
    EXPECT_EQ(done->lines.back(), "1214 -2");
    // 101 recipients are refused before anything is sent, and so is a send while another
    // runs: either way the message is taken (and deleted), as it is when it is sent.
    ASSERT_TRUE(messages_->CreateGenericReply(reply, KQUnicodeString(u"gg"), nullptr));
    KQArray<plat::XUID> many;
    // The same existing account fills the whole list, so the refusal rests on the number of
    // recipients alone.
    for (int i = 0; i < 101; ++i) many.Add(plat::XUID{kessa2_.userID, 0});
    EXPECT_FALSE(messages_->SendMessage(0, reply, many));
    ASSERT_TRUE(messages_->CreateGenericReply(reply, KQUnicodeString(u"first"), nullptr));
    ASSERT_TRUE(messages_->SendMessage(0, reply, recipients));
    KQXboxMessage* second = nullptr;
    ASSERT_TRUE(messages_->CreateGenericReply(second, KQUnicodeString(u"second"), nullptr));
    // No frame has run since the first send was accepted, so that send cannot have completed yet
    // and this one must meet it.
    EXPECT_FALSE(messages_->SendMessage(0, second, recipients));
    ASSERT_TRUE(PumpUntil([&] { return done->Count("1214") == 2; }));
}

TEST_F(XboxMailboxTest, AnInvitationIsAnsweredFromItsDetailsFetchedOrHeld) {
    // Not held: the details come first, without 1212.
    EXPECT_EQ(messages_->AnswerGameInvite(0, 2, KQXboxMessageMgr::kAnswerYes), 0);
    ASSERT_TRUE(PumpUntil([&] { return done->Count("1224") == 1; }));
    EXPECT_EQ(done->lines.back(), "1224 0");
    EXPECT_EQ(done->Count("1212"), 0u);
    // Held: answered at once.
    EXPECT_EQ(messages_->AnswerGameInvite(0, 2, KQXboxMessageMgr::kAnswerNever), 0);
    ASSERT_TRUE(PumpUntil([&] { return done->Count("1224") == 2; }));
    EXPECT_EQ(done->Count("1212"), 0u);
    // Queued behind details that fail: 1224 with the failure, nothing answered.
    EXPECT_EQ(messages_->AnswerGameInvite(0, 9, KQXboxMessageMgr::kAnswerYes), 0);
    // The call for message 9 returned 0 although no such message exists: its result says just that
    // the answer was queued. The failure arrives later, in 1224.
    ASSERT_TRUE(PumpUntil([&] { return done->Count("1224") == 3; }));
    EXPECT_EQ(done->lines.back(), "1224 -1");
    EXPECT_FALSE(messages_->HasPendingInviteAnswer());
    // The store is read from this thread next, so the service thread is stopped and joined first.
    // After this no request of the test can be answered any more.
    serving_ = false;
    thread_.join();
    // Yes keeps the invitation on the service; never answers it and removes it.
    LiveMessageRow row;
    EXPECT_FALSE(store_.FindMessage(kessa1_.userID, 2, row));
}

TEST_F(XboxMailboxTest, StringsAreVerifiedOneRequestAtATime) {
    KQArray<KQUnicodeString> strings;
    strings.Add(KQUnicodeString(u"Ridge"));
    // The blocked word is "badword" in small letters: this string shows that case is ignored and
    // that a part of a longer string is enough.
    strings.Add(KQUnicodeString(u"BADWORD team"));
    strings.Add(KQUnicodeString(u"Mill"));
    ASSERT_TRUE(live_->VerifyStrings(strings));
    EXPECT_FALSE(live_->VerifyString(KQUnicodeString(u"second")));
    ASSERT_TRUE(PumpUntil([&] { return done->Count("1220") == 1; }));
    // The first value is for the request as a whole, the rest are one per string in the order
    // given: Ridge true, BADWORD team false, Mill true. A blocked string does not make the request
    // itself fail.
    EXPECT_EQ(done->lines.back(), "1220 true true false true");
    EXPECT_FALSE(live_->IsStringVerifyPending());
    EXPECT_EQ(KQXboxOnlineMgr::FeedbackType(0), 12u);
    // 0 and 5 lie 12 above their argument, but 6 gives 20 and not 18, so the mapping is no plain
    // offset.
    EXPECT_EQ(KQXboxOnlineMgr::FeedbackType(5), 17u);
    EXPECT_EQ(KQXboxOnlineMgr::FeedbackType(6), 20u);
}

TEST_F(XboxMailboxTest, AFriendRequestKeepsItsMessageUntilItEnds) {
    OpenMailbox();
    KQXboxMessage* request = nullptr;
    ASSERT_TRUE(messages_->CreateFriendRequest(request, KQUnicodeString(u"Hey"), nullptr));
    ASSERT_TRUE(messages_->SendMessage(0, request, plat::XUID{kessa2_.userID, 0}));
    // The flag is up as soon as the send is accepted, before any frame, and must be down again
    // once 1214 has come.
    EXPECT_TRUE(live_->IsFriendRequestPending());
    ASSERT_TRUE(PumpUntil([&] { return done->Count("1214") == 1; }));
    EXPECT_EQ(done->lines.back(), "1214 0");
    EXPECT_FALSE(live_->IsFriendRequestPending());
    // The service's friends notice refreshes the list: Kessa2 shows with the request sent.
    ASSERT_TRUE(PumpUntil([&] { return done->Count("1186") == 2 && live_->FriendsListGetSize() == 1; }));
    KQXbOnlineUserInfo friendInfo;
    ASSERT_TRUE(live_->FriendsListGetFriend(0, friendInfo));
    // The second pair of parentheses is needed: without it the preprocessor would split the
    // macro's argument at the comma inside the braces.
    EXPECT_TRUE((friendInfo == plat::XUID{kessa2_.userID, 0}));
    EXPECT_TRUE(friendInfo.HasRequestBit30());
    // The request has not been answered yet, but Kessa2 already counts as a friend here and,
    // below, as a potential recruit.
    EXPECT_TRUE(live_->IsFriend(friendInfo));
    EXPECT_FALSE(live_->FriendsListGetFriend(1, friendInfo));
    KQArray<KQXbOnlineUserInfo> recruits;
    EXPECT_EQ(live_->GetPotentialRecruits(0, recruits), 1u);
    // A request that cannot start frees its message at once.
    ASSERT_TRUE(messages_->CreateFriendRequest(request, KQUnicodeString(u"Hey"), nullptr));
    EXPECT_FALSE(live_->SendFriendRequest(3, plat::XUID{kessa2_.userID, 0}, request));
    EXPECT_FALSE(live_->IsFriendRequestPending());
}

TEST_F(XboxMailboxTest, ARequestAnotherUserSentIsOnTheListAndAnsweredYes) {
    // Kessa2 asks; Kessa1 holds no row of the request, yet finds it on the list and says yes.
    ASSERT_TRUE(live_->SendFriendRequest(1, plat::XUID{kessa1_.userID, 0}, nullptr));
    // The request has to be finished on the service before the mailbox opens and fetches the list.
    ASSERT_TRUE(PumpUntil([&] { return done->Count("1214") == 1; }));
    OpenMailbox();
    ASSERT_TRUE(PumpUntil([&] { return live_->FriendsListGetSize() == 1; }));
    KQXbOnlineUserInfo requester;
    ASSERT_TRUE(live_->FriendsListGetFriend(0, requester));
    EXPECT_TRUE((requester == plat::XUID{kessa2_.userID, 0}));
    // The receiving side of a request has bit 31, the sending side bit 30, as the test before this
    // one shows for Kessa1's own request.
    EXPECT_TRUE(requester.HasRequestBit31());
    EXPECT_FALSE(requester.HasRequestBit30());
    EXPECT_TRUE(live_->AnswerFriendRequest(0, plat::XUID{kessa2_.userID, 0}, 1));
    EXPECT_FALSE(Asserted("NULL != pToFriend"));
    // The answer shows in a later state of the list, so a fresh copy is read before each frame; an
    // empty list counts as not there yet.
    ASSERT_TRUE(PumpUntil([&] {
        KQXbOnlineUserInfo now;
        return live_->FriendsListGetFriend(0, now) && !now.HasRequestBit31();
    }));
    serving_ = false;
    thread_.join();
    LiveFriendState state{};
    // The friendship is stored once from each side, and a yes must turn both entries to accepted.
    ASSERT_TRUE(store_.FindFriend(kessa1_.userID, kessa2_.userID, state));
    EXPECT_EQ(state, LiveFriendState::kAccepted);
    ASSERT_TRUE(store_.FindFriend(kessa2_.userID, kessa1_.userID, state));
    EXPECT_EQ(state, LiveFriendState::kAccepted);
}

}  // namespace
