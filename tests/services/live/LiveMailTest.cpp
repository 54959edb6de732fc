// The mailbox, friends, feedback and string verification of the Live service, through the
// game's own client and its friends page: Kessa1 on port 0 and Kessa2 on port 1 of one
// console.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/online/LiveEngine.h"
#include "platform/online/LiveWire.h"
#include "platform/online/OnlineLogon.h"
#include "platform/online/OnlineMatch.h"
#include "platform/online/OnlineMessages.h"
#include "services/live/LiveServiceTestSupport.h"

namespace {

using live_test::LiveServiceTest;

// The fixture adds two accounts to the live service tests and wraps the client's calls. A test
// puts rows into store_ before SignInBoth when they must be in the copy made at sign-in, acts
// through the client, then checks both sides: Inbox for what the console holds and store_ for what
// the service keeps.
class LiveMailTest : public LiveServiceTest {
protected:
    // The base set-up runs first because store_ and service_ are used right after it. The blocked
    // word is given in lower case, while the verification test sends it in mixed case inside a
    // longer string.
    void SetUp() override {
        LiveServiceTest::SetUp();
        std::string error;
        ASSERT_TRUE(store_.AddAccount("Kessa1", kessa1_, error)) << error;
        ASSERT_TRUE(store_.AddAccount("Kessa2", kessa2_, error)) << error;
        service_->SetBlockedWords({u"badword"});
    }
    // The copy takes its length from the client's key, so the account's key must be at least that
    // long.
    static plat::OnlineLogonAccount Account(const LiveAccount& account) {
        plat::OnlineLogonAccount made;
        made.userID = account.userID;
        std::memcpy(made.key, account.key, sizeof made.key);
        return made;
    }
    // Both users signed in, their inboxes copied.
    void SignInBoth() {
        StartConsole();
        const plat::OnlineLogonAccount a = Account(kessa1_), b = Account(kessa2_);
        // The index in this array is the controller port, which is why the tests pass 0 for Kessa1
        // and 1 for Kessa2. A null entry leaves that port without a user.
        const plat::OnlineLogonAccount* ports[4] = {&a, &b, nullptr, nullptr};
        plat::OnlineTaskHandle task = nullptr;
        ASSERT_EQ(plat::OnlineLogon(ports, &task), 0);
        ASSERT_EQ(Finish(task), XONLINETASK_S_SUCCESS);
        plat::OnlineTaskClose(task);
        ASSERT_TRUE(plat::OnlineIsSignedIn(0) && plat::OnlineIsSignedIn(1));
        // Only port 0's copy is awaited here and its content is dropped. A test that reads port 1
        // calls Inbox(1), which does its own waiting.
        Inbox(0);
    }
    // The port's inbox once its copy is there: the summaries.
    std::vector<std::vector<std::uint8_t>> Inbox(std::uint32_t port) {
        std::uint8_t summaries[plat::kOnlineMaxMessageSummaries][plat::kOnlineMessageSummarySize];
        std::uint32_t count = 0;
        std::int32_t rc = XONLINE_S_MESSAGE_INBOX_NOT_READY;
        // The start value of rc lets the loop in. Each round runs the service and then the client,
        // and any answer other than "not ready" ends the wait, so a real error shows up in the
        // check below instead of using up the 100 rounds.
        for (int i = 0; i < 100 && rc == XONLINE_S_MESSAGE_INBOX_NOT_READY; ++i) {
            Step(1);
            plat::OnlineServiceUpdate();
            rc = plat::OnlineMessageEnumerate(port, &summaries[0][0], plat::kOnlineMaxMessageSummaries, &count);
        }
        EXPECT_EQ(rc, plat::kOnline_Ok);
        std::vector<std::vector<std::uint8_t>> out;
        // Each summary is cut to its first 64 bytes. The tests read the type at byte 12, the
        // message id at 32, the flags at 36 and the sender's gamertag at 48.
        for (std::uint32_t i = 0; i < count; ++i) out.emplace_back(summaries[i], summaries[i] + 64);
        return out;
    }
    // Lets the service's notices and replies arrive.
    void Settle() {
        // A fixed number of rounds, with no condition to end early. It serves where there is no
        // task to finish, such as a delete on its way to the store or a notice on its way to the
        // other port.
        for (int i = 0; i < 10; ++i) {
            Step(1);
            plat::OnlineServiceUpdate();
        }
    }
    // The task is taken by reference because callers start the call inside the argument list: the
    // handle is written before this body runs, whatever order the arguments are evaluated in. A
    // negative start code is returned as it is and the task is not waited for.
    std::int32_t Run(std::int32_t started, plat::OnlineTaskHandle& task) {
        if (started < 0) return started;
        return Finish(task);
    }
    LiveMessageRow Seeded(const LiveAccount& from, const LiveAccount& to, std::uint8_t type, const std::u16string& text) {
        LiveMessageRow row;
        row.recipient = to.userID;
        row.senderID = from.userID;
        row.senderGamertag = from.gamertag;
        row.type = type;
        // Bit 0x08 goes with a text, so a row seeded with an empty string has no flags at all.
        row.flags = text.empty() ? 0 : 0x08;
        row.text = text;
        row.titleID = plat::kLiveTitleID;
        EXPECT_TRUE(store_.AddMessage(row));
        // The row is returned after it was added, because callers go on to use the id it has in
        // the store.
        return row;
    }
    static std::uint32_t Word(const std::vector<std::uint8_t>& summary, std::size_t at) {
        std::uint32_t value = 0;
        // memcpy reads the four bytes without asking for alignment. The offset must leave four
        // bytes inside the summary, so 60 is the last one allowed.
        std::memcpy(&value, summary.data() + at, 4);
        return value;
    }

    LiveAccount kessa1_, kessa2_;
};

TEST_F(LiveMailTest, TheInboxIsCopiedAtSignInAndFollowsDetailsFlagsAndDeletes) {
    // These rows are stored before the sign-in, so the inbox copied at that moment must already
    // hold them.
    Seeded(kessa2_, kessa1_, 7, u"Meet at the pumphouse");
    Seeded(kessa2_, kessa1_, 7, u"");
    // A second message of the other user keeps its own ids.
    Seeded(kessa1_, kessa2_, 7, u"hello");
    SignInBoth();
    auto inbox = Inbox(0);
    ASSERT_EQ(inbox.size(), 2u);
    // Ids count from 1 for each recipient: Kessa1's two messages are 1 and 2, and Kessa2's is 1
    // again although it was the third one stored. A message is therefore found by user and id
    // together, as in FindMessage.
    EXPECT_EQ(Word(inbox[0], 32), 1u);
    EXPECT_EQ(Word(inbox[1], 32), 2u);
    EXPECT_STREQ(reinterpret_cast<const char*>(inbox[0].data() + 48), "Kessa2");
    EXPECT_EQ(inbox[0][12], 7);
    ASSERT_EQ(Inbox(1).size(), 1u);
    EXPECT_EQ(Word(Inbox(1)[0], 32), 1u);

    // The details mark it read and carry the text whole with its zero.
    plat::OnlineTaskHandle task = nullptr;
    // 0x10 is the read bit. It is handed to the details call here and looked for afterwards in two
    // places, the summary in the console's copy and the row in the store.
    ASSERT_EQ(Run(plat::OnlineMessageDetails(0, 1, 0x10, 0, &task), task), XONLINETASK_S_SUCCESS);
    std::uint8_t summary[64];
    // It starts at 99 so that the 0 expected below can only come from the call.
    std::uint64_t attachment = 99;
    ASSERT_EQ(plat::OnlineMessageDetailsGetResultsSummary(task, summary, nullptr, &attachment), 0);
    EXPECT_EQ(attachment, 0u);
    char16_t text[64] = {};
    std::uint32_t size = 0;
    // Eight bytes cannot hold the text, and the call says so instead of cutting it short. The same
    // task then serves the second try with a larger buffer, so a failed read does not use up the
    // result.
    EXPECT_EQ(plat::OnlineMessageDetailsGetResultsProperty(task, plat::XONLINE_MSG_PROP_TEXT, 8, text, &size, nullptr),
              plat::kOnline_BufferTooSmall);
    ASSERT_EQ(plat::OnlineMessageDetailsGetResultsProperty(task, plat::XONLINE_MSG_PROP_TEXT, sizeof text, text, &size,
                                                           nullptr),
              0);
    EXPECT_EQ(std::u16string(text), u"Meet at the pumphouse");
    // The size is in bytes and counts the closing zero: 21 characters and the zero make 22 units
    // of two bytes, 44 in all.
    EXPECT_EQ(size, 44u);
    EXPECT_EQ(plat::OnlineMessageDetailsGetResultsProperty(task, plat::XONLINE_MSG_PROP_SESSION_ID, 8, text, &size,
                                                           nullptr),
              XONLINE_E_MESSAGE_PROPERTY_NOT_FOUND);
    plat::OnlineTaskClose(task);
    EXPECT_TRUE(Word(Inbox(0)[0], 36) & 0x10);
    LiveMessageRow stored;
    ASSERT_TRUE(store_.FindMessage(kessa1_.userID, 1, stored));
    EXPECT_TRUE(stored.flags & 0x10);

    // An unknown id fails; a delete leaves the copy and the store at once.
    EXPECT_EQ(Run(plat::OnlineMessageSetFlags(0, 9, 0x10, 0, &task), task), XONLINE_E_MESSAGE_INVALID_MESSAGE_ID);
    plat::OnlineTaskClose(task);
    EXPECT_EQ(plat::OnlineMessageDelete(0, 9, 0), XONLINE_E_MESSAGE_INVALID_MESSAGE_ID);
    EXPECT_EQ(plat::OnlineMessageDelete(0, 1, 0), 0);
    EXPECT_EQ(Inbox(0).size(), 1u);
    // The delete returned no task, so the rounds run here give the request time to reach the store
    // before the store is asked.
    Settle();
    EXPECT_FALSE(store_.FindMessage(kessa1_.userID, 1, stored));
}

TEST_F(LiveMailTest, AnAttachmentIsNeverLargerThanTheBufferItIsReadInto) {
    // The row is filled in by hand because Seeded has no way to attach a voice recording.
    LiveMessageRow row;
    row.recipient = kessa1_.userID;
    row.senderID = kessa2_.userID;
    row.senderGamertag = "Kessa2";
    row.type = 7;
    row.flags = 0x04;
    row.voice.assign(3200, 0x5A);
    row.voiceDuration = 200;
    row.voiceCodec = 1;
    ASSERT_TRUE(store_.AddMessage(row));
    SignInBoth();
    plat::OnlineTaskHandle details = nullptr;
    ASSERT_EQ(Run(plat::OnlineMessageDetails(0, 1, 0, 0, &details), details), XONLINETASK_S_SUCCESS);
    // The flags start at 7 so that the 0 checked below proves they were written.
    std::uint32_t size = 0, flags = 7;
    EXPECT_EQ(plat::OnlineMessageDetailsGetResultsProperty(details, plat::XONLINE_MSG_PROP_VOICE_DATA, 0, nullptr,
                                                           &size, &flags),
              XONLINE_E_MESSAGE_PROPERTY_DOWNLOAD_REQUIRED);
    // The size is reported even though the data itself is refused, so a caller can learn how large
    // a buffer the download needs.
    EXPECT_EQ(size, 3200u);
    EXPECT_EQ(flags, 0u);
    std::uint32_t duration = 0;
    // The duration comes with the details and can be read at once; only the recording has to be
    // downloaded.
    EXPECT_EQ(plat::OnlineMessageDetailsGetResultsProperty(details, plat::XONLINE_MSG_PROP_VOICE_DATA_DURATION, 4,
                                                           &duration, &size, nullptr),
              0);
    EXPECT_EQ(duration, 200u);

    // The buffer is 800 bytes larger than the 3200-byte recording and starts as zeros. A byte
    // written past the end of the recording, at index 3200, would therefore be seen.
    std::vector<std::uint8_t> buffer(4000, 0);
    plat::OnlineTaskHandle download = nullptr;
    // The small buffer: the service refuses, nothing is written.
    ASSERT_EQ(Run(plat::OnlineMessageDownloadAttachmentToMemory(details, plat::XONLINE_MSG_PROP_VOICE_DATA,
                                                                buffer.data(), 1000, &download),
                  download),
              plat::kOnline_BufferTooSmall);
    EXPECT_LT(plat::OnlineMessageDownloadAttachmentGetResults(download, &size), 0);
    EXPECT_EQ(buffer[0], 0);
    plat::OnlineTaskClose(download);
    // The details task is still open and is the source of this second download, which is why it is
    // closed last. The buffer is exactly as large as the recording, and that is enough.
    ASSERT_EQ(Run(plat::OnlineMessageDownloadAttachmentToMemory(details, plat::XONLINE_MSG_PROP_VOICE_DATA,
                                                                buffer.data(), 3200, &download),
                  download),
              XONLINETASK_S_SUCCESS);
    ASSERT_EQ(plat::OnlineMessageDownloadAttachmentGetResults(download, &size), 0);
    EXPECT_EQ(size, 3200u);
    EXPECT_EQ(buffer[3199], 0x5A);
    EXPECT_EQ(buffer[3200], 0);
    plat::OnlineTaskClose(download);
    plat::OnlineTaskClose(details);
}

TEST_F(LiveMailTest, ASendAnswersEachRecipientAndTheMailNoticeRefreshesTheCopy) {
    SignInBoth();
    // The list holds a known user, an unknown one and the first one again. The send as a whole
    // succeeds, each entry gets its own result in the order of the list, and the repeated user
    // receives the message twice, as the inbox of two shows.
    const plat::XUID recipients[3] = {{kessa2_.userID, 0}, {0x1234, 0}, {kessa2_.userID, 0}};
    plat::OnlineMessageHandle message = nullptr;
    ASSERT_EQ(plat::OnlineMessageCreate(1, 2, 0, 0, 0x08000000, 10080, &message), 0);
    const char16_t text[] = u"gg";
    // The size of the array includes the closing zero, so "gg" is set as six bytes.
    ASSERT_EQ(plat::OnlineMessageSetProperty(message, plat::XONLINE_MSG_PROP_TEXT, sizeof text, text, 0), 0);
    plat::OnlineTaskHandle task = nullptr;
    ASSERT_EQ(Run(plat::OnlineMessageSend(0, message, 3, recipients, &task), task), XONLINETASK_S_SUCCESS);
    std::uint8_t records[3][plat::kOnlineSendResultSize];
    ASSERT_EQ(plat::OnlineMessageSendGetResults(task, 3, &records[0][0]), 0);
    std::int32_t results[3];
    // A record is a plain block of bytes with the result at offset 12, copied out rather than read
    // through a cast.
    for (int i = 0; i < 3; ++i) std::memcpy(&results[i], records[i] + 12, 4);
    EXPECT_EQ(results[0], 0);
    EXPECT_EQ(results[1], XONLINE_E_MESSAGE_INVALID_RECIPIENT);
    EXPECT_EQ(results[2], 0);
    plat::OnlineTaskClose(task);
    Settle();
    plat::OnlineServiceUpdate();
    std::uint8_t record[plat::kOnlineNotificationSize];
    // All bits start set, so the clear top bit checked below must have been written by the call.
    // The notice waits on the recipient's port only; the sender's port 0 has none.
    std::uint32_t flags = 0xFFFFFFFF;
    EXPECT_TRUE(plat::OnlineNotificationEnumerate(1, record, &flags));
    EXPECT_EQ(flags & 0x80000000u, 0u);
    EXPECT_FALSE(plat::OnlineNotificationEnumerate(0, record, &flags));
    const auto inbox = Inbox(1);
    ASSERT_EQ(inbox.size(), 2u);
    EXPECT_STREQ(reinterpret_cast<const char*>(inbox[0].data() + 48), "Kessa1");
    // The flags given at creation, 0x08000000, arrive joined with 0x08, the bit for a message that
    // has a text.
    EXPECT_EQ(Word(inbox[0], 36), 0x08000008u);

    // 101 recipients and none are refused before anything is sent; the handle goes either way.
    std::vector<plat::XUID> many(101, plat::XUID{kessa2_.userID, 0});
    ASSERT_EQ(plat::OnlineMessageCreate(1, 0, 0, 0, 0x08000000, 10080, &message), 0);
    EXPECT_EQ(plat::OnlineMessageSend(0, message, 101, many.data(), &task), plat::kOnline_Error);
    // The variable still held the handle of the task closed above, so null here shows that the
    // refused call cleared it and left nothing to close.
    EXPECT_EQ(task, nullptr);
    // The same count is now put into a frame by hand, past the client's own check: the count, then
    // two integers for each recipient, then eight empty fields. The frame writer must refuse it as
    // well, so the limit is kept in both places.
    plat::LiveFrame frame;
    frame.kind = plat::kLiveKind_MessageSend;
    frame.AddInteger(0);
    frame.AddInteger(101);
    for (int i = 0; i < 101; ++i) {
        frame.AddInteger(1);
        frame.AddInteger(0);
    }
    for (int i = 0; i < 8; ++i) frame.Add();
    std::vector<std::uint8_t> bytes;
    EXPECT_FALSE(plat::WriteLiveFrame(frame, bytes));
}

// One pair of users goes through the whole life of a friendship. Rows have a direction, owner
// first: a request makes a row for the requester only, a refusal removes that row and leaves one
// with the refuser, and an acceptance leaves an accepted row on each side. Each step starts from
// the rows the step before left behind, so the order matters.
TEST_F(LiveMailTest, FriendRequestsAndTheirAnswers) {
    SignInBoth();
    plat::OnlineTaskHandle task = nullptr;
    // Oneself and an unknown user are refused.
    EXPECT_EQ(Run(plat::OnlineFriendsRequest(0, plat::XUID{kessa1_.userID, 0}, nullptr, &task), task),
              XONLINE_E_LOGON_INVALID_USER);
    plat::OnlineTaskClose(task);
    EXPECT_EQ(Run(plat::OnlineFriendsRequest(0, plat::XUID{0, 0}, nullptr, &task), task),
              XONLINE_E_LOGON_INVALID_USER);
    plat::OnlineTaskClose(task);

    plat::OnlineMessageHandle message = nullptr;
    // Type 2 is the friend request, and the same number is read back at byte 12 of the recipient's
    // summary.
    ASSERT_EQ(plat::OnlineMessageCreate(2, 2, 0, 0, 0, 43200, &message), 0);
    const char16_t text[] = u"Be my friend";
    ASSERT_EQ(plat::OnlineMessageSetProperty(message, plat::XONLINE_MSG_PROP_TEXT, sizeof text, text, 0), 0);
    EXPECT_EQ(Run(plat::OnlineFriendsRequest(0, plat::XUID{kessa2_.userID, 0}, message, &task), task),
              XONLINETASK_S_SUCCESS);
    plat::OnlineTaskClose(task);
    Settle();
    EXPECT_TRUE(plat::OnlineFriendsHasChanged(1));
    // Asking clears the mark: the first call reports the change and the second has nothing new to
    // report.
    EXPECT_FALSE(plat::OnlineFriendsHasChanged(1));
    const auto inbox = Inbox(1);
    ASSERT_EQ(inbox.size(), 1u);
    EXPECT_EQ(inbox[0][12], 2);
    EXPECT_EQ(Word(inbox[0], 36), 0x08u);
    LiveFriendState state{};
    ASSERT_TRUE(store_.FindFriend(kessa1_.userID, kessa2_.userID, state));
    EXPECT_EQ(state, LiveFriendState::kRequested);
    // The requester's list shows the request sent.
    ASSERT_EQ(Run(plat::OnlineFriendsEnumerate(0, &task), task), XONLINETASK_S_SUCCESS);
    std::vector<plat::OnlineFriend> friends;
    ASSERT_EQ(plat::OnlineFriendsGetResults(task, friends), 0);
    plat::OnlineTaskClose(task);
    ASSERT_EQ(friends.size(), 1u);
    EXPECT_STREQ(friends[0].gamertag, "Kessa2");
    // Both bits of the mask must be set, so the whole mask is compared; a plain test for non-zero
    // would pass with one of them.
    EXPECT_EQ(friends[0].state & 0x40000001u, 0x40000001u);
    // The recipient, who holds no row of it, finds the request on its own list to answer.
    ASSERT_EQ(Run(plat::OnlineFriendsEnumerate(1, &task), task), XONLINETASK_S_SUCCESS);
    ASSERT_EQ(plat::OnlineFriendsGetResults(task, friends), 0);
    plat::OnlineTaskClose(task);
    ASSERT_EQ(friends.size(), 1u);
    EXPECT_STREQ(friends[0].gamertag, "Kessa1");
    // The mask covers the two top bits. The received bit 0x80000000 must be set and the sent bit
    // 0x40000000, which the requester's entry has, must be clear.
    EXPECT_EQ(friends[0].state & 0xC0000000u, 0x80000000u);

    // "Never": the row is refused for ever and a new request fails; the refused requester is
    // on neither list.
    EXPECT_EQ(Run(plat::OnlineFriendsAnswerRequest(1, plat::XUID{kessa1_.userID, 0}, 2, &task), task),
              XONLINETASK_S_SUCCESS);
    plat::OnlineTaskClose(task);
    EXPECT_FALSE(store_.FindFriend(kessa1_.userID, kessa2_.userID, state));
    ASSERT_TRUE(store_.FindFriend(kessa2_.userID, kessa1_.userID, state));
    EXPECT_EQ(state, LiveFriendState::kRefused);
    // The answered request left both the service's inbox and the console's copy.
    std::vector<LiveMessageRow> rows;
    ASSERT_TRUE(store_.ListMessages(kessa2_.userID, rows));
    EXPECT_TRUE(rows.empty());
    EXPECT_TRUE(Inbox(1).empty());
    for (const std::uint32_t port : {0u, 1u}) {
        ASSERT_EQ(Run(plat::OnlineFriendsEnumerate(port, &task), task), XONLINETASK_S_SUCCESS);
        ASSERT_EQ(plat::OnlineFriendsGetResults(task, friends), 0);
        plat::OnlineTaskClose(task);
        EXPECT_TRUE(friends.empty()) << "port " << port;
    }
    // The refused requester gets the same code as for a user who does not exist.
    EXPECT_EQ(Run(plat::OnlineFriendsRequest(0, plat::XUID{kessa2_.userID, 0}, nullptr, &task), task),
              XONLINE_E_LOGON_INVALID_USER);
    plat::OnlineTaskClose(task);

    // Kessa2 asks back and Kessa1 says yes: both rows are accepted.
    EXPECT_EQ(Run(plat::OnlineFriendsRequest(1, plat::XUID{kessa1_.userID, 0}, nullptr, &task), task),
              XONLINETASK_S_SUCCESS);
    plat::OnlineTaskClose(task);
    EXPECT_EQ(Run(plat::OnlineFriendsAnswerRequest(0, plat::XUID{kessa2_.userID, 0}, 1, &task), task),
              XONLINETASK_S_SUCCESS);
    plat::OnlineTaskClose(task);
    ASSERT_TRUE(store_.FindFriend(kessa1_.userID, kessa2_.userID, state));
    EXPECT_EQ(state, LiveFriendState::kAccepted);
    ASSERT_TRUE(store_.FindFriend(kessa2_.userID, kessa1_.userID, state));
    EXPECT_EQ(state, LiveFriendState::kAccepted);
    // An answer to no request fails.
    EXPECT_EQ(Run(plat::OnlineFriendsAnswerRequest(0, plat::XUID{kessa2_.userID, 0}, 0, &task), task),
              XONLINE_E_MESSAGE_INVALID_RECIPIENT);
    plat::OnlineTaskClose(task);
    char16_t name[40];
    EXPECT_EQ(plat::OnlineFriendsGetTitleName(plat::kLiveTitleID, 0, 40, name), 0);
    EXPECT_EQ(std::u16string(name), u"Tavrin");
    EXPECT_LT(plat::OnlineFriendsGetTitleName(1, 0, 40, name), 0);
}

TEST_F(LiveMailTest, VerificationFeedbackAndInvitationAnswers) {
    LiveMessageRow invite = Seeded(kessa2_, kessa1_, 3, u"");
    // The row is read back so that the test goes on with the id and session the store really
    // holds.
    ASSERT_TRUE(store_.FindMessage(kessa1_.userID, invite.id, invite));
    // Two more invitations to two other sessions.
    auto invitation = [&](std::uint64_t session) {
        // The copy starts with the id of the first invitation. The checks below need each added
        // row to have an id of its own, since removing the declined one must not remove the
        // accepted one.
        LiveMessageRow row = invite;
        row.sessionID = session;
        EXPECT_TRUE(store_.AddMessage(row));
        return row;
    };
    LiveMessageRow declined = invitation(0x5A7E0001), never = invitation(0x5A7E0002);
    SignInBoth();
    plat::OnlineTaskHandle task = nullptr;
    const char16_t* strings[] = {u"Ridge Runners", u"the BadWord squad", u"Mill Yard"};
    ASSERT_EQ(Run(plat::OnlineStringVerify(0, 3, strings, 1, &task), task), XONLINETASK_S_SUCCESS);
    // The results start at 1 so that each 0 must have been written. The second string has the
    // blocked word in other letter case and between other words, and the strings on either side of
    // it keep their own result.
    std::int32_t results[3] = {1, 1, 1};
    ASSERT_EQ(plat::OnlineStringVerifyGetResults(task, 3, results), 0);
    EXPECT_EQ(results[0], 0);
    EXPECT_EQ(results[1], XONLINE_E_STRING_OFFENSIVE);
    EXPECT_EQ(results[2], 0);
    plat::OnlineTaskClose(task);
    EXPECT_EQ(plat::OnlineStringVerify(0, 0, strings, 1, &task), plat::kOnline_Error);
    // The array has three entries, so a count of 5 must be refused before the strings are read.
    EXPECT_EQ(plat::OnlineStringVerify(0, 5, strings, 1, &task), plat::kOnline_Error);

    EXPECT_EQ(Run(plat::OnlineFeedbackSend(0, plat::XUID{kessa2_.userID, 0}, 6, u"", &task), task),
              XONLINE_E_SERVER_ERROR);
    plat::OnlineTaskClose(task);
    EXPECT_EQ(Run(plat::OnlineFeedbackSend(0, plat::XUID{kessa2_.userID, 0}, 20, u"rude", &task), task),
              XONLINETASK_S_SUCCESS);
    plat::OnlineTaskClose(task);
    // One row was stored, for kind 20. The refused kind 6 left nothing behind.
    EXPECT_EQ(store_.CountFeedback(), 1u);

    // The answer record names the inviter and the session; the row keeps the answer.
    std::uint8_t record[plat::kOnlineInviteAnswerSize] = {};
    // Only these two fields of the record are filled, the inviter's id at byte 0 and the session
    // at byte 32; the rest stays zero.
    std::memcpy(record, &kessa2_.userID, 8);
    std::memcpy(record + 32, &invite.sessionID, 8);
    EXPECT_EQ(Run(plat::OnlineGameInviteAnswer(0, record, 1, &task), task), XONLINETASK_S_SUCCESS);
    plat::OnlineTaskClose(task);
    ASSERT_TRUE(store_.FindMessage(kessa1_.userID, invite.id, invite));
    EXPECT_EQ(invite.answer, 1);
    // Kessa2 has no such invitation.
    EXPECT_EQ(Run(plat::OnlineGameInviteAnswer(1, record, 1, &task), task), XONLINE_E_MESSAGE_INVALID_MESSAGE_ID);
    plat::OnlineTaskClose(task);
    // No and never: the invitation is answered and leaves the inbox.
    for (LiveMessageRow* row : {&declined, &never}) {
        // The answer is chosen by which row the pointer refers to: 0 for the declined one and 2
        // for the other.
        const std::uint32_t answer = row == &declined ? 0 : 2;
        std::memcpy(record + 32, &row->sessionID, 8);
        EXPECT_EQ(Run(plat::OnlineGameInviteAnswer(0, record, answer, &task), task), XONLINETASK_S_SUCCESS);
        plat::OnlineTaskClose(task);
        EXPECT_FALSE(store_.FindMessage(kessa1_.userID, row->id, *row)) << "answer " << answer;
    }
    // The mail notice brings the console's copy along: the accepted invitation alone.
    Settle();
    const auto inbox = Inbox(0);
    ASSERT_EQ(inbox.size(), 1u);
    EXPECT_EQ(Word(inbox[0], 32), invite.id);
    ASSERT_TRUE(store_.FindMessage(kessa1_.userID, invite.id, invite));
}

}  // namespace

namespace {

// The released pad goes in first, so the button changes from up to down even when the call before
// left it pressed. One DoWork then handles the press, and flags holds what that single pass
// reported.
void Press(plat::LiveEngine& engine, std::uint32_t port, std::size_t button, std::uint32_t& flags) {
    plat::PadState pad;
    engine.SetInput(port, pad);
    pad.analogButtons[button] = 200;
    engine.SetInput(port, pad);
    engine.DoWork(flags);
}

}  // namespace

TEST_F(LiveMailTest, TheFriendsPageListsThePortsFriendsAndJoinsOnlyAJoinableOne) {
    // Friendship is stored as one row for each direction, so both are needed for an accepted pair.
    ASSERT_TRUE(store_.SetFriend(kessa1_.userID, kessa2_.userID, LiveFriendState::kAccepted));
    ASSERT_TRUE(store_.SetFriend(kessa2_.userID, kessa1_.userID, LiveFriendState::kAccepted));
    SignInBoth();
    plat::LiveEngine engine("/nonexistent");
    ASSERT_EQ(engine.EnableFeature(UIX_FRIENDS_FEATURE), 0);
    const std::uint32_t params[kLiveFriendsParamWords] = {24, 0, 0, 0, 0, 0};
    // Nobody is signed in on port 2; a record of the wrong size.
    EXPECT_LT(engine.StartFeature(UIX_FRIENDS_FEATURE, 2, params, kLiveFriendsParamWords), 0);
    EXPECT_LT(engine.StartFeature(UIX_FRIENDS_FEATURE, 0, params, kLiveFriendsParamWords - 1), 0);

    // Kessa2 online in a game that is not joinable (no session), then in a joinable one.
    struct Case {
        std::uint32_t state;
        std::uint64_t session;
        const char* line;
        bool joins;
    };
    // Being joinable takes both the 0x10 bit in the state and a session. The second case has the
    // bit with session 0 and is still listed by name alone; only 0x11 with session 0x77 gets the
    // longer line.
    const Case cases[] = {{0x01, 0, "Kessa2", false}, {0x11, 0, "Kessa2", false}, {0x11, 0x77, "Kessa2 - joinable", true}};
    for (const Case& c : cases) {
        ASSERT_TRUE(store_.SetPresence(LivePresenceRow{kessa2_.userID, c.state, c.session}));
        ASSERT_EQ(engine.StartFeature(UIX_FRIENDS_FEATURE, 0, params, kLiveFriendsParamWords), 0);
        // The friends list comes from the service, so the page has no lines at first. The service
        // and the engine are run in turn until it has some, for at most 100 rounds.
        for (int i = 0; i < 100 && engine.PageLines().empty(); ++i) {
            Step(1);
            engine.Pump();
        }
        ASSERT_EQ(engine.PageLines(), std::vector<std::string>{c.line});
        std::uint32_t flags = 0;
        Press(engine, 0, plat::kPadA, flags);
        UIXExitInfo exit;
        if (!c.joins) {
            // A on a friend who cannot be joined does nothing; B goes back.
            EXPECT_EQ(flags, kLiveWorkFlag_InputConsumed | kLiveWorkFlag_Draw) << c.state;
            // The page is still open after the A, so the B has to close it before the next case
            // starts the feature again.
            Press(engine, 0, plat::kPadB, flags);
            EXPECT_EQ(flags, kLiveWorkFlag_FeatureExited | kLiveWorkFlag_InputConsumed) << "the B is the page's";
            ASSERT_EQ(engine.GetExitInfo(exit), 0);
            EXPECT_EQ(exit.ExitReason, UIX_EXIT_BACK);
            EXPECT_EQ(exit.FriendData, nullptr);
            continue;
        }
        EXPECT_EQ(flags, kLiveWorkFlag_FeatureExited | kLiveWorkFlag_InputConsumed) << "the A is the page's";
        ASSERT_EQ(engine.GetExitInfo(exit), 0);
        EXPECT_EQ(exit.FeatureID, UIX_FRIENDS_FEATURE);
        EXPECT_EQ(exit.ExitReason, UIX_EXIT_JOIN_FRIEND);
        ASSERT_NE(exit.FriendData, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(exit.FriendData + 12)), "Kessa2");
        std::uint64_t session = 0;
        // In the friend record handed to the game the gamertag begins at byte 12 and the session
        // id at byte 40.
        std::memcpy(&session, exit.FriendData + 40, sizeof session);
        EXPECT_EQ(session, 0x77u);
        EXPECT_EQ(engine.RunningFeature(), 0u);
    }
}

TEST_F(LiveMailTest, TheSenderMayBeAmongTheRecipientsAndKeepsHisOwnCopy) {
    // A team's motto goes to the members and to its author: no recipient of the list refused.
    SignInBoth();
    const plat::XUID recipients[2] = {{kessa2_.userID, 0}, {kessa1_.userID, 0}};
    plat::OnlineMessageHandle message = nullptr;
    ASSERT_EQ(plat::OnlineMessageCreate(1, 2, 0, 0, 0x08000000, 10080, &message), 0);
    const char16_t text[] = u"Hold the line";
    ASSERT_EQ(plat::OnlineMessageSetProperty(message, plat::XONLINE_MSG_PROP_TEXT, sizeof text, text, 0), 0);
    plat::OnlineTaskHandle task = nullptr;
    ASSERT_EQ(Run(plat::OnlineMessageSend(0, message, 2, recipients, &task), task), XONLINETASK_S_SUCCESS);
    std::uint8_t records[2][plat::kOnlineSendResultSize];
    ASSERT_EQ(plat::OnlineMessageSendGetResults(task, 2, &records[0][0]), 0);
    for (int i = 0; i < 2; ++i) {
        // It starts at -1, so a record that was never filled in cannot pass as a success.
        std::int32_t result = -1;
        std::memcpy(&result, records[i] + 12, 4);
        EXPECT_EQ(result, 0) << "recipient " << i;
    }
    plat::OnlineTaskClose(task);
    Settle();
    for (std::uint32_t port : {0u, 1u}) {
        const auto inbox = Inbox(port);
        ASSERT_EQ(inbox.size(), 1u) << "port " << port;
        // Both inboxes name Kessa1 as the sender, his own included: the copy to oneself is an
        // ordinary message.
        EXPECT_STREQ(reinterpret_cast<const char*>(inbox[0].data() + 48), "Kessa1");
    }
}
